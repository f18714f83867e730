// Text of a platform error number (the system message text of an error).
// Our error numbers are errno values; the text is the C library's.
#ifndef PLATFORM_ERROR_TEXT_H
#define PLATFORM_ERROR_TEXT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Writes the text of error number `code` into `buf` (always terminated when
// size > 0) and returns buf.
char *platform_error_text(int code, char *buf, size_t size);

// 1 when the C library knows error number `code` (has its own text for it),
// else 0.
int platform_has_error_text(int code);

// The calling thread's last platform error number, and setting it.
int platform_last_error(void);
void platform_set_last_error(int code);

#ifdef __cplusplus
}
#endif

#endif
