// The system folder: where the system's own shared libraries (capture
// plug-ins) are installed. A fixed folder under the installation; the
// environment variable VESK_SYSTEM_DIR may name another one by its full
// path (for tests). Callers still check what they find there.
#ifndef PLATFORM_SYSTEM_DIR_H
#define PLATFORM_SYSTEM_DIR_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLATFORM_SYSTEM_DIR_VARIABLE "VESK_SYSTEM_DIR"

// The folder's full path into buf; 0, or -1 when it did not fit.
int platform_system_dir(char *buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif
