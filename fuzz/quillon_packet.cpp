// pretty_print_packet on arbitrary bytes, for every link type in the
// printer table. The first two bytes pick the link type's row and the
// options; the rest is the packet, its captured length the rest of the
// input and its wire length taken from the options.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "engine/addrtoname.h"
#include "engine/dispatch.h"
#include "engine/print-packet.h"

namespace {

int discard_printf(print_context *, const char *, ...) { return 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const printer_registry *r = printers();
    if (r->link_types.rows.empty())
        return 0;
    const auto &row = r->link_types.rows[data[0] % r->link_types.rows.size()];
    uint8_t opt = data[1];
    std::vector<uint8_t> packet(data + 2, data + size);

    static bool initialised;
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    ctx.printf_hook = discard_printf;
    ctx.numeric = 1;
    if (!initialised) {
        init_name_caches(&ctx, 0, 0);
        initialised = true;
    }
    ctx.print_link_header = opt & 1;
    ctx.quiet = (opt >> 1) & 1;
    ctx.verbose = (opt >> 2) & 3;
    ctx.hex_ascii_dump = (opt >> 4) & 3;
    // -H shares bits with -q and -X, so every pairing of the two is reached.
    ctx.mesh_header = ((opt >> 1) ^ (opt >> 4)) & 1;
    ctx.suppress_default_print = ctx.quiet + ctx.hex_ascii_dump;
    ctx.timestamp_mode = 1;
    ctx.link_printer = row.fn;

    vesk_packet_header h;
    h.ts_seconds = 0;
    h.ts_microseconds = 0;
    h.captured_length = (uint32_t)packet.size();
    // Wire lengths below, at and above the captured length.
    h.wire_length = (opt & 0x40) ? h.captured_length / 2 : h.captured_length + (opt >> 7) * 1000;
    pretty_print_packet(&ctx, &h, packet.data(), 1);
    return 0;
}
