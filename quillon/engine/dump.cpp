// Hex and ASCII dumps.
#include "engine/dump.h"

#include <stdio.h>

#include "engine/reader.h"

namespace {

uint32_t captured_part(const print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    size_t avail = ctx_captured(ctx, bytes);
    return length > avail ? (uint32_t)avail : length;
}

char ascii_of(uint8_t c) { return (c >= 0x21 && c <= 0x7e) ? (char)c : '.'; }

const char HEX[] = "0123456789abcdef";

} // namespace

void hex_and_ascii_print_with_offset(print_context *ctx, const char *prefix, const uint8_t *bytes,
                                     uint32_t length, uint32_t offset)
{
    printer_out out{ctx, "hex_and_ascii_print_with_offset"};
    length = captured_part(ctx, bytes, length);
    char hex[41];
    char ascii[17];
    size_t hn = 0, an = 0;
    auto flush_line = [&]() {
        hex[hn] = '\0';
        ascii[an] = '\0';
        out("%s0x%04x: %-*s  %s", prefix, offset, 40, hex, ascii);
        offset += 16;
        hn = an = 0;
    };
    for (uint32_t i = 0; i < length; i++) {
        uint8_t c = bytes[i];
        if ((i & 1) == 0)
            hex[hn++] = ' ';
        hex[hn++] = HEX[c >> 4];
        hex[hn++] = HEX[c & 0xf];
        ascii[an++] = ascii_of(c);
        if (an == 16)
            flush_line();
    }
    if (an != 0)
        flush_line();
}

void hex_and_ascii_print_from_start(print_context *ctx, const char *prefix, const uint8_t *bytes,
                                    uint32_t length)
{
    hex_and_ascii_print_with_offset(ctx, prefix, bytes, length, 0);
}

void hex_print_with_offset(print_context *ctx, const char *prefix, const uint8_t *bytes,
                           uint32_t length, uint32_t offset)
{
    printer_out out{ctx, "hex_print_with_offset"};
    length = captured_part(ctx, bytes, length);
    uint32_t i = 0;
    for (; i + 1 < length; i += 2) {
        if (i % 16 == 0) {
            out("%s0x%04x: ", prefix, offset);
            offset += 16;
        }
        out(" %02x%02x", bytes[i], bytes[i + 1]);
    }
    if (i < length) {
        if (i % 16 == 0)
            out("%s0x%04x: ", prefix, offset);
        out(" %02x", bytes[i]);
    }
}

void hex_print_from_start(print_context *ctx, const char *prefix, const uint8_t *bytes,
                          uint32_t length)
{
    hex_print_with_offset(ctx, prefix, bytes, length, 0);
}

void ascii_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "ascii_print"};
    out("\n");
    length = captured_part(ctx, bytes, length);
    for (uint32_t i = 0; i < length; i++) {
        uint8_t c = bytes[i];
        if (c == '\r') {
            // A CR before LF, or with at most one byte after it, is dropped.
            if (length - i <= 2 || bytes[i + 1] == '\n')
                continue;
            out(".");
            continue;
        }
        if ((c >= 0x21 && c <= 0x7e) || c == '\t' || c == '\n' || c == ' ')
            out("%c", c);
        else
            out(".");
    }
}
