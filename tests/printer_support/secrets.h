// Printing packets with -E secrets: the context of print_packet plus the
// secrets text, with the warnings collected, and the association list
// released afterwards.
#ifndef TESTS_PRINTER_SUPPORT_SECRETS_H
#define TESTS_PRINTER_SUPPORT_SECRETS_H

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "printer_support/packet.h"
#include "printers/security/esp.h"

struct secret_print {
    std::string text;     // what the packets printed, one line each
    std::string warnings; // warning texts, each ended by '\n'
};

inline std::string &collected_warnings()
{
    static std::string w;
    return w;
}

inline void collect_warning(print_context *, const char *format, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::string s = buf;
    if (s.empty() || s.back() != '\n')
        s += '\n';
    collected_warnings() += s;
}

// Prints each frame (captured to `caplen` bytes when given, else whole)
// with one context, so the list built on the first packet serves the rest.
inline secret_print print_with_secrets(int link_type, const std::vector<std::vector<uint8_t>> &frames,
                                       const char *secrets, const packet_options &o,
                                       size_t caplen = (size_t)-1)
{
    reset_name_caches();
    collected_warnings().clear();
    captured_context c;
    c.ctx.print_link_header = o.print_link_header;
    c.ctx.numeric = o.numeric;
    c.ctx.verbose = o.verbose;
    c.ctx.hex_dump = o.hex_dump;
    c.ctx.hex_ascii_dump = o.hex_ascii_dump;
    c.ctx.timestamp_mode = o.timestamp_mode;
    c.ctx.suppress_default_print = o.quiet + o.hex_dump + o.hex_ascii_dump;
    c.ctx.warning_hook = collect_warning;
    c.ctx.esp_secret = secrets != nullptr ? strdup(secrets) : nullptr;
    init_name_caches(&c.ctx, 0, 0);
    c.ctx.link_printer = find_link_printer(link_type);
    for (const std::vector<uint8_t> &frame : frames) {
        size_t n = caplen < frame.size() ? caplen : frame.size();
        guarded_buffer buf(frame.size() + 1);
        const uint8_t *p = buf.place(frame.data(), n);
        vesk_packet_header h;
        h.ts_seconds = 0;
        h.ts_microseconds = 0;
        h.captured_length = (uint32_t)n;
        h.wire_length = o.wire_length >= 0 ? (uint32_t)o.wire_length : (uint32_t)frame.size();
        pretty_print_packet(&c.ctx, &h, p, 1);
    }
    secret_print r;
    r.text = c.text;
    r.warnings = collected_warnings();
    esp_sa_list_free(&c.ctx);
    free(c.ctx.esp_secret);
    return r;
}

inline secret_print print_with_secrets(int link_type, const std::vector<uint8_t> &frame,
                                       const char *secrets, const packet_options &o = {},
                                       size_t caplen = (size_t)-1)
{
    return print_with_secrets(link_type, std::vector<std::vector<uint8_t>>{frame}, secrets, o,
                              caplen);
}

#endif
