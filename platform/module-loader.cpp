#include "platform/module-loader.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/error-text.h"

extern "C" platform_module module_load(const char *path, char *why, unsigned why_size)
{
    auto fail = [&](int code, const char *text) -> platform_module {
        if (why != nullptr && why_size > 0)
            snprintf(why, why_size, "%s", text);
        platform_set_last_error(code);
        return nullptr;
    };
    if (path == nullptr || path[0] != '/')
        return fail(EINVAL, "not a full path");
    struct stat st;
    if (stat(path, &st) != 0) {
        int code = errno;
        char text[256];
        return fail(code, platform_error_text(code, text, sizeof text));
    }
    if (!S_ISREG(st.st_mode))
        return fail(EINVAL, "not a regular file");
    void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char *text = dlerror();
        return fail(ENOEXEC, text != nullptr ? text : "cannot be loaded");
    }
    return module;
}

extern "C" void *module_symbol(platform_module module, const char *name)
{
    if (module == nullptr || name == nullptr)
        return nullptr;
    return dlsym(module, name);
}

extern "C" void module_unload(platform_module module)
{
    if (module != nullptr)
        dlclose(module);
}

extern "C" int module_path_of(const void *address, char *path, unsigned size)
{
    Dl_info info;
    if (size == 0 || dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return 0;
    char resolved[4096];
    const char *name = info.dli_fname;
    if (realpath(name, resolved) != nullptr)
        name = resolved;
    if (strlen(name) >= size)
        return 0;
    snprintf(path, size, "%s", name);
    return 1;
}
