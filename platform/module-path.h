// The path of the running program's executable file.
#ifndef PLATFORM_MODULE_PATH_H
#define PLATFORM_MODULE_PATH_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Writes the executable's path into `buf` (terminated; cut to size - 1)
// and returns its length, or 0 when it cannot be found.
size_t platform_module_path(char *buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif
