// MSDP: messages of type (1) and length (2, the whole message) in a TCP
// payload. A message longer than what remains of the payload ends the walk
// with the marker, and an SA's encapsulated datagram is given only the
// bytes inside its message.
#include "printers/routing/msdp.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "engine/snapend-limit.h"
#include "printers/core/ip.h"

namespace {

const char MSDP_TRUNC[] = " [|msdp]";

} // namespace

void msdp_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "msdp_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t type;
    uint16_t len;
    if (!rd_u8_at(&r, 0, &type) || !rd_be16_at(&r, 1, &len) || len < 3 || len > 1500 || type < 1 || type > 7) {
        out("%s", MSDP_TRUNC);
        return;
    }
    out(" msdp:");
    uint32_t left = length;
    const uint8_t *msg = bp;
    while (left != 0) {
        packet_reader m = reader_of_captured(ctx, msg);
        if (!rd_u8_at(&m, 0, &type) || !rd_be16_at(&m, 1, &len)) {
            out("%s", MSDP_TRUNC);
            return;
        }
        if (len > 1400 || ctx->verbose)
            out(" [len %u]", len);
        if (len < 3 || len > left) {
            out("%s", MSDP_TRUNC);
            return;
        }
        switch (type) {
        case 1:
        case 3: {
            out(type == 1 ? " SA" : " SA-Response");
            uint8_t entries;
            if (!rd_u8_at(&m, 3, &entries)) {
                out("%s", MSDP_TRUNC);
                return;
            }
            out(" %u entries", entries);
            uint32_t data_at = (uint32_t)entries * 12 + 8;
            if (data_at < len) {
                out(" [w/data]");
                if (ctx->verbose > 1) {
                    // The datagram sees no byte past its message; the walk
                    // goes on with the capture as it was.
                    snapend_limit limit(ctx, msg + len);
                    out(" ");
                    ip_print(ctx, msg + data_at, len - data_at);
                }
            }
            break;
        }
        case 2: {
            out(" SA-Request");
            const uint8_t *group;
            if (!rd_bytes_at(&m, 4, 4, &group)) {
                out("%s", MSDP_TRUNC);
                return;
            }
            out(" for %s", getname(ctx, group));
            break;
        }
        case 4:
            out(" Keepalive");
            if (len != 3)
                out("[len=%d] ", len);
            break;
        case 5:
            out(" Notification");
            break;
        default:
            out(" [type=%d len=%d]", type, len);
            break;
        }
        msg += len;
        left -= len;
    }
}

void msdp_tcp_print(print_context *ctx, const port_payload *p)
{
    msdp_print(ctx, p->bytes, p->length);
}
