// BEEP: the frame type named by the keyword that starts the segment.
#include "printers/app/beep.h"
#include "printers/app/textproto.h"

#include <string.h>

#include "engine/reader.h"

bool beep_prefix_match(print_context *ctx, const char *keyword, uint32_t keyword_length,
                       const uint8_t *bytes, uint32_t length)
{
    if (length < keyword_length)
        return false;
    packet_reader r = reader_of(ctx, bytes, keyword_length);
    const uint8_t *at;
    if (!rd_bytes_at(&r, 0, keyword_length, &at))
        return false;
    return memcmp(at, keyword, keyword_length) == 0;
}

void beep_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "beep_print"};
    // The frame headers carry their trailing blank. The END trailer is a
    // line of its own: it is taken only with its CR LF.
    static const struct {
        const char *keyword;
        const char *text;
    } frames[] = {
        {"MSG ", " BEEP MSG"}, {"RPY ", " BEEP RPY"}, {"ERR ", " BEEP ERR"},
        {"ANS ", " BEEP ANS"}, {"NUL ", " BEEP NUL"}, {"SEQ ", " BEEP SEQ"},
        {"END\r\n", " BEEP END"},
    };
    for (const auto &f : frames)
        if (beep_prefix_match(ctx, f.keyword, (uint32_t)strlen(f.keyword), bytes, length)) {
            out("%s", f.text);
            return;
        }
    out(" BEEP (payload or undecoded)");
}

void beep_tcp_print(print_context *ctx, const port_payload *p) { beep_print(ctx, p->bytes, p->length); }
