// Address text and string helpers.
#include "engine/addrtext.h"

#include <errno.h>
#include <stdio.h>

char *ipaddr_to_text(const uint8_t *addr, char *buf, size_t size)
{
    if (size < 22) {
        errno = ENOSPC;
        return nullptr;
    }
    snprintf(buf, size, "%u.%u.%u.%u", addr[0], addr[1], addr[2], addr[3]);
    return buf;
}

char *ip6addr_to_text(const uint8_t *addr, char *buf, size_t size)
{
    uint16_t piece[8];
    for (int i = 0; i < 8; i++)
        piece[i] = (uint16_t)(addr[2 * i] << 8 | addr[2 * i + 1]);

    // The longest run of zero pieces (the first of equal runs), at least 2.
    int best = -1, best_len = 0;
    for (int i = 0; i < 8;) {
        if (piece[i] != 0) {
            i++;
            continue;
        }
        int j = i;
        while (j < 8 && piece[j] == 0)
            j++;
        if (j - i > best_len) {
            best = i;
            best_len = j - i;
        }
        i = j;
    }
    if (best_len < 2)
        best = -1;

    size_t used = 0;
    auto put = [&](const char *text) {
        size_t n = strlen(text);
        if (used + n + 1 > size)
            return false;
        memcpy(buf + used, text, n + 1);
        used += n;
        return true;
    };
    if (size == 0) {
        errno = ENOSPC;
        return nullptr;
    }
    buf[0] = '\0';
    for (int i = 0; i < 8; i++) {
        if (i == best) {
            if (!put(":"))
                goto nospace;
            i += best_len - 1;
            if (i == 7 && !put(":"))
                goto nospace;
            continue;
        }
        if (i != 0 && !put(":"))
            goto nospace;
        if (i == 6 && best == 0 && (best_len == 6 || (best_len == 5 && piece[5] == 0xffff))) {
            if (size - used < 22)
                goto nospace;
            ipaddr_to_text(addr + 12, buf + used, size - used);
            return buf;
        }
        char text[8];
        snprintf(text, sizeof text, "%x", piece[i]);
        if (!put(text))
            goto nospace;
    }
    return buf;
nospace:
    errno = ENOSPC;
    return nullptr;
}

namespace {

// One decimal part of a dotted quad: 1 to 3 digits, no leading zero unless
// the part is just "0". Returns the position after it, or null.
const char *parse_octet(const char *p, unsigned *out)
{
    if (*p < '0' || *p > '9')
        return nullptr;
    unsigned v = 0;
    int digits = 0;
    if (*p == '0' && p[1] >= '0' && p[1] <= '9')
        return nullptr;
    while (*p >= '0' && *p <= '9') {
        if (++digits > 3)
            return nullptr;
        v = v * 10 + (unsigned)(*p - '0');
        p++;
    }
    if (v > 255)
        return nullptr;
    *out = v;
    return p;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

int text_to_ipaddr(const char *text, uint8_t *out)
{
    uint8_t addr[4];
    const char *p = text;
    for (int i = 0; i < 4; i++) {
        unsigned v;
        p = parse_octet(p, &v);
        if (p == nullptr)
            return 0;
        addr[i] = (uint8_t)v;
        if (i < 3) {
            if (*p != '.')
                return 0;
            p++;
        }
    }
    if (*p != '\0' && !is_blank(*p))
        return 0;
    if (out != nullptr)
        memcpy(out, addr, 4);
    return 1;
}

int text_to_ip6addr(const char *text, uint8_t *out)
{
    uint8_t tmp[16] = {};
    int filled = 0;
    int gap = -1; // byte index of the zero run
    const char *p = text;
    if (*p == ':') {
        if (p[1] != ':')
            return 0;
        p++;
    }
    const char *piece_start = p;
    unsigned val = 0;
    int digits = 0;
    for (;;) {
        char c = *p;
        int h = -1;
        if (c >= '0' && c <= '9')
            h = c - '0';
        else if (c >= 'a' && c <= 'f')
            h = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            h = c - 'A' + 10;
        if (h >= 0) {
            if (++digits > 4)
                return 0;
            val = val << 4 | (unsigned)h;
            p++;
            continue;
        }
        if (c == ':') {
            p++;
            if (digits == 0) {
                if (gap >= 0)
                    return 0;
                gap = filled;
                piece_start = p;
                continue;
            }
            if (*p == '\0')
                return 0;
            if (filled + 2 > 16)
                return 0;
            tmp[filled++] = (uint8_t)(val >> 8);
            tmp[filled++] = (uint8_t)val;
            val = 0;
            digits = 0;
            piece_start = p;
            continue;
        }
        if (c == '.') {
            if (filled + 4 > 16)
                return 0;
            if (!text_to_ipaddr(piece_start, tmp + filled))
                return 0;
            filled += 4;
            digits = 0;
            break;
        }
        if (c != '\0')
            return 0;
        break;
    }
    if (digits > 0) {
        if (filled + 2 > 16)
            return 0;
        tmp[filled++] = (uint8_t)(val >> 8);
        tmp[filled++] = (uint8_t)val;
    }
    if (gap >= 0) {
        if (filled == 16)
            return 0;
        int tail = filled - gap;
        memmove(tmp + 16 - tail, tmp + gap, (size_t)tail);
        memset(tmp + gap, 0, (size_t)(16 - tail - gap));
    } else if (filled != 16) {
        return 0;
    }
    memcpy(out, tmp, 16);
    return 1;
}

namespace {
int fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }
} // namespace

int ascii_nocase_compare(const char *a, const char *b)
{
    for (;; a++, b++) {
        int x = fold((unsigned char)*a), y = fold((unsigned char)*b);
        if (x != y)
            return x - y;
        if (x == 0)
            return 0;
    }
}

int ascii_nocase_compare_n(const char *a, const char *b, size_t n)
{
    for (; n > 0; n--, a++, b++) {
        int x = fold((unsigned char)*a), y = fold((unsigned char)*b);
        if (x != y)
            return x - y;
        if (x == 0)
            return 0;
    }
    return 0;
}

size_t strlcpy(char *dst, const char *src, size_t size)
{
    size_t n = strlen(src);
    if (size != 0) {
        size_t k = n < size - 1 ? n : size - 1;
        memcpy(dst, src, k);
        dst[k] = '\0';
    }
    return n;
}
