// The system's "etc" directory of services, networks, ethers and similar
// files: $SYSTEMROOT/System32/drivers/etc when one of SYSTEMROOT, SystemRoot
// or WinDir is set (in that order), else /etc.
#ifndef PLATFORM_ETC_DIR_H
#define PLATFORM_ETC_DIR_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The path of `file` in the etc directory, into buf (always terminated when
// size > 0); 0, or -1 when it did not fit.
int platform_etc_path(const char *file, char *buf, size_t size);

// The variable that chose the directory and its value, or null for /etc.
const char *platform_etc_variable(const char **value);

#ifdef __cplusplus
}
#endif

#endif
