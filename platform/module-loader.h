// Loading shared libraries at run time (our LoadLibrary/GetProcAddress).
// Only full paths are accepted: a bare name would be looked up along the
// loader's search path, where a planted library could be found first.
#ifndef PLATFORM_MODULE_LOADER_H
#define PLATFORM_MODULE_LOADER_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void *platform_module;

// Loads the library at the absolute path `path`. NULL on failure, with the
// last error set (EINVAL for a path that is not absolute, ENOENT for a
// missing file, ENOEXEC for a file the loader refuses) and, when `why` is
// given, the loader's text in it (at most `why_size` bytes).
platform_module module_load(const char *path, char *why, unsigned why_size);

// The address of the exported symbol `name`, or NULL.
void *module_symbol(platform_module module, const char *name);

// Unloads a library loaded by module_load.
void module_unload(platform_module module);

// The full path of the file that holds the code at `address` (a function
// of the calling module), or 0 when it cannot be told.
int module_path_of(const void *address, char *path, unsigned size);

#ifdef __cplusplus
}
#endif

#endif
