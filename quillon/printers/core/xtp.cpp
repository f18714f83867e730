// XTP packets in one item: addresses (with ports for FIRST), key, type
// letter and command options, sequence numbers and lengths, the control
// fields of control packets, and the synchronisation number.
#include "printers/core/xtp.h"

#include <string>

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = "[|xtp]";
const uint32_t XTP_HDR = 32;
const uint64_t RETURN_FLAG = 1ull << 63;

const char *const xtp_option_abbreviations[15] = {
    "Bt", "En", "Eo", "Wc", "Rc", "Dr", "Sr", "Fn", "Nf", "So", "Re", "Mc", "Ne", "Eg", "Nc",
};

enum {
    XTP_DATA = 0x20,
    XTP_CNTL = 0x21,
    XTP_FIRST = 0x22,
    XTP_ECNTL = 0x23,
    XTP_TCNTL = 0x25,
    XTP_JCNTL = 0x27,
    XTP_DIAG = 0x28,
};

} // namespace

void print_cmd_opt(print_context *ctx, char letter, uint16_t options)
{
    printer_out out{ctx, "print_cmd_opt"};
    safeputchar(ctx, (uint8_t)letter);
    if (options == 0)
        return;
    std::string list;
    for (int bit = 0; bit < 15; bit++) {
        if (options & (1u << bit)) {
            if (!list.empty())
                list += ",";
            list += xtp_option_abbreviations[bit];
        }
    }
    out("(%s)", list.c_str());
}

void xtp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, const uint8_t *ip_header)
{
    printer_out out{ctx, "xtp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint64_t key, seq;
    uint16_t cmd;
    uint8_t type;
    uint32_t dlen, sync;
    if (!rd_has(&r, XTP_HDR) || !rd_be64_at(&r, 0, &key) || !rd_be16_at(&r, 8, &cmd) ||
        !rd_u8_at(&r, 11, &type) || !rd_be32_at(&r, 12, &dlen) || !rd_be32_at(&r, 20, &sync) ||
        !rd_be64_at(&r, 24, &seq)) {
        out("%s", TRUNC);
        return;
    }
    if (length < XTP_HDR) {
        out("truncated-xtp %d", (int)length);
        return;
    }
    packet_reader ip = reader_of_captured(ctx, ip_header);
    const uint8_t *src, *dst;
    if (!rd_bytes_at(&ip, 12, 4, &src) || !rd_bytes_at(&ip, 16, 4, &dst)) {
        out("%s", TRUNC);
        return;
    }
    if (type == XTP_FIRST) {
        uint16_t dport, sport;
        if (!rd_be16_at(&r, 44, &dport) || !rd_be16_at(&r, 46, &sport)) {
            out("%s > %s.", getname(ctx, src), getname(ctx, dst));
            out("%s", TRUNC);
            return;
        }
        out("%s.%s > %s.%s.", getname(ctx, src), tcpport_string(ctx, sport), getname(ctx, dst),
            tcpport_string(ctx, dport));
    } else {
        out("%s > %s.", getname(ctx, src), getname(ctx, dst));
    }
    out("0x%llx", (unsigned long long)(key & ~RETURN_FLAG));
    out((key & RETURN_FLAG) ? "(r): " : ": ");
    if (ctx->quiet) {
        out("xtp %lu", (unsigned long)dlen);
        return;
    }

    // The control fields, read only once known to be there.
    uint64_t rseq = 0, alloc = 0;
    uint32_t echo = 0;
    auto control = [&] {
        if (rd_be64_at(&r, 32, &rseq) && rd_be64_at(&r, 40, &alloc) && rd_be32_at(&r, 48, &echo))
            return true;
        out("%s", TRUNC);
        return false;
    };
    long long s = (long long)seq;
    int d = (int)dlen;
    switch (type) {
    case XTP_DATA:
        print_cmd_opt(ctx, '.', cmd);
        out(" %lld:%lld(%d)", s, (long long)(seq + dlen), d);
        break;
    case XTP_CNTL:
    case XTP_ECNTL:
    case XTP_TCNTL: {
        print_cmd_opt(ctx, type == XTP_CNTL ? 'C' : type == XTP_ECNTL ? 'E' : 'T', cmd);
        if (!control())
            return;
        out(" %lld(%d)", s, d);
        out(" rseq %lld alloc %lld echo %lu", (long long)rseq, (long long)alloc, (unsigned long)echo);
        uint64_t xkey;
        if (type == XTP_TCNTL && rd_be64_at(&r, 56, &xkey)) {
            out(" 0x%llx", (unsigned long long)(xkey & ~RETURN_FLAG));
            if (xkey & RETURN_FLAG)
                out("(r)");
        }
        break;
    }
    case XTP_FIRST:
        print_cmd_opt(ctx, 'F', cmd);
        out(" 0:%d(%d)", d, d);
        break;
    case XTP_JCNTL:
        print_cmd_opt(ctx, 'J', cmd);
        if (!control())
            return;
        out(" %lld(%d)", s, d);
        out(" rseq %llu alloc %lld echo %lu", (unsigned long long)rseq, (long long)alloc,
            (unsigned long)echo);
        break;
    case XTP_DIAG:
        print_cmd_opt(ctx, 'D', cmd);
        out(" %lld(%d)", s, d);
        break;
    default:
        out("Error: unknown packet type: %d\n", type);
        return;
    }
    out(" sync %lu", (unsigned long)sync);
}

void xtp_protocol_print(print_context *ctx, const ip_payload *p)
{
    xtp_print(ctx, p->bytes, p->length, p->ip_header);
}
