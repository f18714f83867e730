// Address text and string helpers that behave the same on every platform.
#ifndef QUILLON_ENGINE_ADDRTEXT_H
#define QUILLON_ENGINE_ADDRTEXT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// Dotted quad of 4 bytes; null with errno ENOSPC when size < 22.
char *ipaddr_to_text(const uint8_t *addr, char *buf, size_t size);
// RFC 4291 text of 16 bytes; null with errno ENOSPC when it does not fit.
char *ip6addr_to_text(const uint8_t *addr, char *buf, size_t size);

// 1 and the address in network order (when out is given), or 0. Each part
// is decimal, at most 255 and at most three digits.
int text_to_ipaddr(const char *text, uint8_t *out);
int text_to_ip6addr(const char *text, uint8_t *out);

// ASCII-only case-insensitive comparisons.
int ascii_nocase_compare(const char *a, const char *b);
int ascii_nocase_compare_n(const char *a, const char *b, size_t n);

// Bounded copy: at most size - 1 bytes, terminated when size is not 0;
// returns the length of src. (The C library here has none; strsep is the C
// library's, which behaves as ours must.)
size_t strlcpy(char *dst, const char *src, size_t size);

#endif
