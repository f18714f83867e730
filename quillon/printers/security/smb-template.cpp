// The SMB field-template interpreter and the helpers its letters use:
// string reading, NetBIOS names, DOS and NT times, bit names and the
// hexadecimal dump.
//
// Letters of a field list (between '[' and ']'):
//   a A          attribute bits of a byte / 16-bit word
//   b B d w D W  byte, 16-bit and 32-bit numbers
//   L M          64-bit numbers (M: high word first)
//   lb ld lD     a length, remembered for c and C
//   c sN hN PN   counted text, fixed text, hex bytes, skipped bytes
//   r            network byte order for the rest of the list
//   R S C Y Z    strings (ASCII, message charset, counted, buffer-format)
//   n1 n2        encoded and raw NetBIOS names
//   T1 T2 T3     DOS time, DOS time with halves swapped, NT time
//   {names}      bit names of a byte
// Outside brackets: '|' and '*' stop at the limit ('*' repeats the rest),
// '%' jumps to the limit, '#' ends without the trailing data dump.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "printers/security/smb-template.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "printers/security/smb.h"

const uint8_t *smb_buffer_start = nullptr;
uint32_t smb_counted_length = 0;
int smb_repeat_depth = 0;

namespace {

char smb_text_buffer[1001];

const char SHORT_PACKET[] = "WARNING: Short packet. Try increasing the snap length\n";
const char ATTRIB_NAMES[] = "READONLY|HIDDEN|SYSTEM|VOLUME|DIR|ARCHIVE|";

bool before(const uint8_t *a, const uint8_t *b)
{
    return (uintptr_t)a < (uintptr_t)b;
}

// A reader over n captured bytes at p, or false.
bool grab(print_context *ctx, const uint8_t *p, size_t n, packet_reader *r)
{
    if (!ctx_readable(ctx, p, n))
        return false;
    *r = reader_of(ctx, p, n);
    return true;
}

uint32_t offset_in_message(const uint8_t *p)
{
    return (uint32_t)((uintptr_t)p - (uintptr_t)smb_buffer_start);
}

const char *const WEEKDAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A time in the calendar form "Wed Jun 30 21:49:08 1993\n", local time.
void print_time(const printer_out &out, int64_t t)
{
    if (t == 0) {
        out("NULL\n");
        return;
    }
    time_t tt = (time_t)t;
    struct tm tm;
    if (localtime_r(&tt, &tm) == nullptr || tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 ||
        tm.tm_mon > 11) {
        out("(Can't convert time)\n");
        return;
    }
    out("%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", WEEKDAYS[tm.tm_wday], MONTHS[tm.tm_mon], tm.tm_mday,
        tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
}

// The size of the encoded name at p (2 for a pointer), or -1.
int name_field_size(print_context *ctx, const uint8_t *p, const uint8_t *limit)
{
    packet_reader r;
    uint8_t c;
    if (!grab(ctx, p, 1, &r) || !rd_u8_at(&r, 0, &c))
        return -1;
    if ((c & 0xC0) == 0xC0)
        return 2;
    const uint8_t *s = p;
    while (c != 0) {
        uint32_t step = (uint32_t)c + 1;
        if (smb_left(s, limit) <= step)
            return -1;
        s += step;
        if (!grab(ctx, s, 1, &r) || !rd_u8_at(&r, 0, &c))
            return -1;
    }
    return (int)(offset_in_message(s) - offset_in_message(p)) + 1;
}

// The decimal count after a letter; false when it does not fit an int.
bool read_count(const char **fmt, uint32_t *n)
{
    uint64_t v = 0;
    bool any = false;
    while (**fmt >= '0' && **fmt <= '9') {
        v = v * 10 + (uint64_t)(**fmt - '0');
        if (v > 0x7fffffff)
            v = 0x80000000; // reads as negative: a short packet
        (*fmt)++;
        any = true;
    }
    *n = (uint32_t)v;
    return !any || v <= 0x7fffffff;
}

} // namespace

uint32_t smb_left(const uint8_t *p, const uint8_t *end)
{
    size_t n = bytes_before(p, end);
    return n > 0xffffffffu ? 0xffffffffu : (uint32_t)n;
}

const uint8_t *smb_clip(const uint8_t *p, uint32_t n, const uint8_t *end)
{
    if (!before(p, end))
        return end;
    return smb_left(p, end) < n ? end : p + n;
}

bool smb_header_at(print_context *ctx, const uint8_t *p, const uint8_t *end)
{
    packet_reader r;
    uint32_t magic;
    return smb_left(p, end) >= 4 && grab(ctx, p, 4, &r) && rd_be32_at(&r, 0, &magic) &&
           magic == 0xff534d42;
}

void write_bits(print_context *ctx, uint32_t value, const char *names)
{
    printer_out out{ctx, "write_bits"};
    const char *p = names;
    for (int n = 0;; n++) {
        const char *q = strchr(p, '|');
        if (q == nullptr)
            break;
        int len = (int)(q - p);
        if (len > 0 && n < 32 && (value & (1u << n)) != 0)
            out("%.*s ", len, p);
        p = q + 1;
    }
}

void smb_print_data(print_context *ctx, const uint8_t *bytes, int32_t length)
{
    printer_out out{ctx, "smb_print_data"};
    if (length < 1)
        return;
    packet_reader r = reader_of_captured(ctx, bytes);
    out("[%03X] ", 0);
    uint8_t line[16];
    int32_t i;
    for (i = 0; i < length; i++) {
        uint8_t c;
        if (!rd_u8_at(&r, (size_t)i, &c)) {
            out("\n");
            out("%s", SHORT_PACKET);
            return;
        }
        line[i % 16] = c;
        out("%02X ", c);
        if (i % 8 == 7)
            out(" ");
        if (i % 16 == 15) {
            for (int k = 0; k < 8; k++)
                safeputchar(ctx, line[k]);
            out(" ");
            for (int k = 8; k < 16; k++)
                safeputchar(ctx, line[k]);
            out("\n");
            if (i + 1 < length)
                out("[%03X] ", i + 1);
        }
    }
    int n = i % 16;
    if (n != 0) {
        out(" ");
        if (n < 8)
            out(" ");
        for (int k = n; k < 16; k++)
            out("   ");
        int first = n < 8 ? n : 8;
        for (int k = 0; k < first; k++)
            safeputchar(ctx, line[k]);
        out(" ");
        for (int k = first; k < n; k++)
            safeputchar(ctx, line[k]);
        out("\n");
    }
}

const char *smb_string_text(print_context *ctx, const uint8_t *pos, uint32_t *length, int unicode,
                            uint32_t *align)
{
    packet_reader r;
    uint32_t skip = 0;
    if (unicode && (offset_in_message(pos) & 1) != 0) {
        if (!ctx_readable(ctx, pos, 1))
            return nullptr;
        pos++;
        skip = 1;
    }
    if (align != nullptr)
        *align = skip;
    r = reader_of_captured(ctx, pos);
    uint32_t size = *length;
    if (size == 0) {
        // NUL-ended: count up to and including the terminator.
        uint32_t n = 0;
        if (!unicode) {
            for (;;) {
                uint8_t c;
                if (!rd_u8_at(&r, n, &c))
                    return nullptr;
                n++;
                if (c == 0)
                    break;
            }
        } else {
            for (;;) {
                uint16_t u;
                if (!rd_le16_at(&r, n, &u))
                    return nullptr;
                n += 2;
                if (u == 0)
                    break;
            }
        }
        *length = n;
        size = n;
    }
    size_t out = 0;
    size_t at = 0;
    if (!unicode) {
        while (size > 0 && out < sizeof smb_text_buffer - 1) {
            uint8_t c;
            if (!rd_u8_at(&r, at, &c))
                return nullptr;
            if (c == 0)
                break;
            smb_text_buffer[out++] = (c >= 0x20 && c <= 0x7e) ? (char)c : '.';
            at++;
            size--;
        }
    } else {
        while (size > 1 && out < sizeof smb_text_buffer - 1) {
            uint16_t u;
            if (!rd_le16_at(&r, at, &u))
                return nullptr;
            if (u == 0)
                break;
            smb_text_buffer[out++] = (u >= 0x20 && u <= 0x7e) ? (char)u : '.';
            at += 2;
            size -= 2;
        }
    }
    smb_text_buffer[out] = '\0';
    return smb_text_buffer;
}

int netbios_decode_name(print_context *ctx, const uint8_t *base, uint32_t offset,
                        const uint8_t *limit, char *out)
{
    out[0] = '\0';
    if (smb_left(base, limit) <= offset)
        return -1;
    const uint8_t *p = base + offset;
    packet_reader r;
    uint8_t c;
    if (!grab(ctx, p, 1, &r) || !rd_u8_at(&r, 0, &c))
        return -1;
    if ((c & 0xC0) == 0xC0) {
        uint16_t ptr;
        if (smb_left(p, limit) < 2 || !grab(ctx, p, 2, &r) || !rd_be16_at(&r, 0, &ptr))
            return -1;
        ptr &= 0x3FFF;
        if (ptr == 0 || smb_left(base, limit) <= ptr)
            return -1;
        p = base + ptr;
        if (!grab(ctx, p, 1, &r) || !rd_u8_at(&r, 0, &c))
            return -1;
    }
    int n = c / 2;
    if (n < 1 || n > 30)
        return 0;
    r = reader_of_captured(ctx, p + 1);
    for (int i = 0; i < n; i++) {
        uint8_t hi, lo;
        if (!rd_u8_at(&r, 2 * (size_t)i, &hi) || !rd_u8_at(&r, 2 * (size_t)i + 1, &lo))
            return -1;
        if (hi < 'A' || hi > 'P' || lo < 'A' || lo > 'P') {
            out[i] = '\0';
            return 0;
        }
        out[i] = (char)(((hi - 'A') << 4) | (lo - 'A'));
    }
    out[n] = '\0';
    return (uint8_t)out[n - 1];
}

const char *netbios_name_type_text(int type)
{
    switch (type) {
    case 0x00:
        return "Workstation";
    case 0x03:
        return "Client?";
    case 0x1B:
        return "Domain Controller";
    case 0x1D:
        return "Master Browser";
    case 0x1E:
        return "Browser Server";
    case 0x20:
        return "Server";
    default:
        return "Unknown";
    }
}

int64_t dos_datetime_to_time(uint32_t value)
{
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    tm.tm_sec = (int)(value & 0x1F) * 2;
    tm.tm_min = (int)((value >> 5) & 0x3F);
    tm.tm_hour = (int)((value >> 11) & 0x1F);
    tm.tm_mday = (int)((value >> 16) & 0x1F);
    tm.tm_mon = (int)((value >> 21) & 0x0F) - 1;
    tm.tm_year = (int)((value >> 25) & 0x7F) + 80;
    tm.tm_isdst = 0;
    tm.tm_wday = 1;
    tm.tm_yday = 1;
    time_t t = mktime(&tm);
    return t == (time_t)-1 ? 0 : (int64_t)t;
}

int64_t nt_filetime_to_time(const uint8_t *filetime)
{
    // 100-nanosecond units since 1601-01-01 UTC; 11644473600 seconds lie
    // between that day and 1970-01-01.
    uint8_t b[8];
    memcpy(b, filetime, sizeof b);
    uint64_t le = 0;
    for (int i = 7; i >= 0; i--)
        le = (le << 8) | b[i];
    int64_t seconds = (int64_t)(le / 10000000u) - INT64_C(11644473600);
    return seconds < 0 ? 0 : seconds;
}

const uint8_t *smb_fdata1(print_context *ctx, const uint8_t *pos, const char *fmt,
                          const uint8_t *limit, int unicode)
{
    printer_out out{ctx, "smb_fdata1"};
    bool reverse = false;
    packet_reader r;
    auto short_packet = [&]() -> const uint8_t * {
        out("\n");
        out("%s", SHORT_PACKET);
        return nullptr;
    };

    while (*fmt != '\0' && before(pos, limit)) {
        char letter = *fmt++;
        switch (letter) {
        case 'a':
        case 'A': {
            uint32_t v;
            if (letter == 'a') {
                uint8_t b;
                if (!grab(ctx, pos, 1, &r) || !rd_u8_at(&r, 0, &b))
                    return short_packet();
                v = b;
                pos += 1;
            } else {
                uint16_t w;
                if (!grab(ctx, pos, 2, &r) || !rd_le16_at(&r, 0, &w))
                    return short_packet();
                v = w;
                pos += 2;
            }
            write_bits(ctx, v, ATTRIB_NAMES);
            break;
        }
        case '{': {
            const char *close = strchr(fmt, '}');
            size_t n = close == nullptr ? strlen(fmt) : (size_t)(close - fmt);
            if (n > 127)
                n = 127;
            std::string names(fmt, n);
            fmt = close == nullptr ? fmt + strlen(fmt) : close + 1;
            uint8_t b;
            if (!grab(ctx, pos, 1, &r) || !rd_u8_at(&r, 0, &b))
                return short_packet();
            write_bits(ctx, b, names.c_str());
            pos += 1;
            break;
        }
        case 'b':
        case 'B': {
            uint8_t b;
            if (!grab(ctx, pos, 1, &r) || !rd_u8_at(&r, 0, &b))
                return short_packet();
            if (letter == 'b')
                out("%u (0x%x)", b, b);
            else
                out("0x%X", b);
            pos += 1;
            break;
        }
        case 'd':
        case 'w': {
            uint16_t w;
            if (!grab(ctx, pos, 2, &r) ||
                !(reverse ? rd_be16_at(&r, 0, &w) : rd_le16_at(&r, 0, &w)))
                return short_packet();
            if (letter == 'd')
                out("%d (0x%x)", w, w);
            else
                out("0x%X", w);
            pos += 2;
            break;
        }
        case 'D':
        case 'W': {
            uint32_t v;
            if (!grab(ctx, pos, 4, &r) ||
                !(reverse ? rd_be32_at(&r, 0, &v) : rd_le32_at(&r, 0, &v)))
                return short_packet();
            if (letter == 'D')
                out("%d (0x%x)", (int32_t)v, v);
            else
                out("0x%X", v);
            pos += 4;
            break;
        }
        case 'L':
        case 'M': {
            uint64_t v;
            if (!grab(ctx, pos, 8, &r))
                return short_packet();
            if (letter == 'L') {
                if (!(reverse ? rd_be64_at(&r, 0, &v) : rd_le64_at(&r, 0, &v)))
                    return short_packet();
            } else {
                uint32_t hi, lo;
                if (!(reverse ? rd_be32_at(&r, 0, &hi) : rd_le32_at(&r, 0, &hi)) ||
                    !(reverse ? rd_be32_at(&r, 4, &lo) : rd_le32_at(&r, 4, &lo)))
                    return short_packet();
                v = (uint64_t)hi << 32 | lo;
            }
            out("%llu (0x%llx)", (unsigned long long)v, (unsigned long long)v);
            pos += 8;
            break;
        }
        case 'l': {
            char kind = *fmt;
            if (kind == '\0')
                break;
            fmt++;
            uint32_t v;
            if (kind == 'b') {
                uint8_t b;
                if (!grab(ctx, pos, 1, &r) || !rd_u8_at(&r, 0, &b))
                    return short_packet();
                v = b;
                pos += 1;
            } else if (kind == 'd') {
                uint16_t w;
                if (!grab(ctx, pos, 2, &r) ||
                    !(reverse ? rd_be16_at(&r, 0, &w) : rd_le16_at(&r, 0, &w)))
                    return short_packet();
                v = w;
                pos += 2;
            } else if (kind == 'D') {
                if (!grab(ctx, pos, 4, &r) ||
                    !(reverse ? rd_be32_at(&r, 0, &v) : rd_le32_at(&r, 0, &v)))
                    return short_packet();
                pos += 4;
            } else {
                break;
            }
            out("%u", v);
            smb_counted_length = v;
            break;
        }
        case 'c':
        case 's': {
            uint32_t n = smb_counted_length;
            if (letter == 's' && !read_count(&fmt, &n))
                return short_packet();
            if (!grab(ctx, pos, n, &r))
                return short_packet();
            const uint8_t *text;
            if (!rd_bytes_at(&r, 0, n, &text))
                return short_packet();
            // Escaped, a byte may take up to four places.
            std::string s(4 * (size_t)n + 1, '\0');
            out("%-*s", (int)n, fn_escape(&s[0], s.size(), (const char *)text, n));
            pos += n;
            break;
        }
        case 'h': {
            uint32_t n;
            if (!read_count(&fmt, &n) || !grab(ctx, pos, n, &r))
                return short_packet();
            for (uint32_t i = 0; i < n; i++) {
                uint8_t b;
                if (!rd_u8_at(&r, i, &b))
                    return short_packet();
                out("%02x", b);
            }
            pos += n;
            break;
        }
        case 'P': {
            uint32_t n;
            if (!read_count(&fmt, &n) || !ctx_readable(ctx, pos, n))
                return short_packet();
            pos += n;
            break;
        }
        case 'r':
            reverse = !reverse;
            break;
        case 'R':
        case 'S':
        case 'C':
        case 'Y':
        case 'Z': {
            int charset = (letter == 'R' || letter == 'Y') ? 0 : unicode;
            if (letter == 'Y' || letter == 'Z') {
                uint8_t kind;
                if (!grab(ctx, pos, 1, &r) || !rd_u8_at(&r, 0, &kind))
                    return short_packet();
                if (kind != 4 && kind != 2) {
                    out("Error! ASCIIZ buffer of type %u", kind);
                    return limit;
                }
                pos += 1;
            }
            uint32_t len = letter == 'C' ? smb_counted_length : 0;
            uint32_t align = 0;
            const char *text = smb_string_text(ctx, pos, &len, charset, &align);
            if (text == nullptr)
                return short_packet();
            out("%s", text);
            // Past the alignment byte and the string (a counted string may
            // reach beyond the limit: reading then stops there).
            pos = smb_clip(pos, align + len, limit);
            break;
        }
        case 'n': {
            char kind = *fmt;
            if (kind == '\0')
                break;
            fmt++;
            if (kind == '1') {
                char name[33];
                int type = netbios_decode_name(ctx, smb_buffer_start, offset_in_message(pos), limit,
                                               name);
                int size = type < 0 ? -1 : name_field_size(ctx, pos, limit);
                if (type < 0 || size < 0)
                    return short_packet();
                char text[61];
                out("%-15s NameType=0x%02X (%s)", fn_escape(text, sizeof text, name, 15), type,
                    netbios_name_type_text(type));
                pos += size;
            } else if (kind == '2') {
                const uint8_t *raw;
                uint8_t type;
                if (!grab(ctx, pos, 16, &r) || !rd_bytes_at(&r, 0, 15, &raw) ||
                    !rd_u8_at(&r, 15, &type))
                    return short_packet();
                char text[61];
                out("%-15s NameType=0x%02X (%s)", fn_escape(text, sizeof text, (const char *)raw, 15),
                    type, netbios_name_type_text(type));
                pos += 16;
            }
            break;
        }
        case 'T': {
            char kind = *fmt;
            if (kind == '1' || kind == '2') {
                fmt++;
                uint32_t v;
                if (!grab(ctx, pos, 4, &r) || !rd_le32_at(&r, 0, &v))
                    return short_packet();
                pos += 4;
                if (v == 0 || v == 0xFFFFFFFF) {
                    print_time(out, 0);
                    break;
                }
                if (kind == '2')
                    v = (v << 16) | (v >> 16);
                print_time(out, dos_datetime_to_time(v));
            } else if (kind == '3') {
                fmt++;
                const uint8_t *ft;
                if (!grab(ctx, pos, 8, &r) || !rd_bytes_at(&r, 0, 8, &ft))
                    return short_packet();
                pos += 8;
                print_time(out, nt_filetime_to_time(ft));
            } else {
                if (kind != '\0')
                    fmt++;
                out("NULL\n");
            }
            break;
        }
        default:
            out("%c", letter);
            break;
        }
    }
    if (*fmt != '\0')
        out("END OF BUFFER\n");
    return pos;
}

const uint8_t *smb_fdata(print_context *ctx, const uint8_t *pos, const char *fmt,
                         const uint8_t *limit, int unicode)
{
    printer_out out{ctx, "smb_fdata"};
    while (*fmt != '\0') {
        switch (*fmt) {
        case '[': {
            if (!before(pos, limit))
                return pos;
            fmt++;
            const char *close = strchr(fmt, ']');
            if (close == nullptr || close - fmt > 127)
                return pos;
            std::string list(fmt, (size_t)(close - fmt));
            fmt = close + 1;
            pos = smb_fdata1(ctx, pos, list.c_str(), limit, unicode);
            if (pos == nullptr)
                return nullptr;
            break;
        }
        case '|':
            fmt++;
            if (!before(pos, limit))
                return pos;
            break;
        case '*': {
            fmt++;
            if (!before(pos, limit))
                return pos;
            while (before(pos, limit)) {
                smb_repeat_depth++;
                const uint8_t *next = smb_fdata(ctx, pos, fmt, limit, unicode);
                smb_repeat_depth--;
                if (next == nullptr)
                    return nullptr;
                if (!before(pos, next))
                    return pos;
                pos = next;
            }
            return pos;
        }
        case '%':
            fmt++;
            pos = limit;
            break;
        case '#':
            return pos;
        default:
            out("%c", *fmt);
            fmt++;
            break;
        }
    }
    if (smb_repeat_depth == 0 && before(pos, limit)) {
        uint32_t n = smb_left(pos, limit);
        out("Data: (%lu bytes)\n", (unsigned long)n);
        smb_print_data(ctx, pos, n > 0x7fffffff ? 0x7fffffff : (int32_t)n);
        return limit;
    }
    return pos;
}
