// Dumps and text printers on arbitrary bytes, their output formatted
// through the default hooks into memory. The first byte picks options; the
// rest is the "packet", ending where the input ends.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "engine/dump.h"
#include "engine/names.h"
#include "engine/print-context.h"
#include "memory_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    uint8_t sel = data[0];
    // A copy of exactly the input, so reads past it are caught (never a
    // null pointer: a null end means "no end" to the fn_print family).
    uint32_t n = (uint32_t)(size - 1);
    std::vector<uint8_t> copy(data + 1, data + size);
    copy.reserve(1);
    const uint8_t *p = copy.data();
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    ctx.snapend = p + n;
    ctx.verbose = sel & 1;
    uint32_t asked = (sel & 2) ? n + 100 : n; // lengths beyond the capture
    memory_output output;

    hex_and_ascii_print_with_offset(&ctx, "\n\t", p, asked, sel);
    hex_print_with_offset(&ctx, "\n\t", p, asked, 0);
    ascii_print(&ctx, p, asked);
    fn_print(&ctx, p, ctx.snapend);
    fn_printn(&ctx, p, asked, ctx.snapend);
    fn_printzp(&ctx, p, asked, ctx.snapend);
    fn_printztn(&ctx, p, asked, ctx.snapend);
    print_unknown_data(&ctx, p, "\n\t", (int)asked);
    static const char *const cmds[] = {"GET", "POST", "USER", nullptr};
    txtproto_print(&ctx, p, asked, "http", (sel & 4) ? cmds : nullptr,
                   (sel & 8) ? TXTPROTO_RESP_CODE_SECOND_TOKEN : 0);
    if (n >= 4) {
        uint32_t v;
        memcpy(&v, p, 4);
        static const value_name t[] = {{1, "a"}, {0, "zero"}, {0x80000000u, "top"}, {0, nullptr}};
        bits_to_names(t, nullptr, v);
        value_to_name(t, "#%u", v);
    }
    return 0;
}
