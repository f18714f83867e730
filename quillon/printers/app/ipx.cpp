// Novell IPX. The header's length field counts the header itself; the
// payload printers get what it says lies behind the header, and stay
// bounded by the captured bytes.
#include "printers/app/ipx.h"

#include <arpa/inet.h>
#include <stdio.h>

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "printers/routing/eigrp.h"
#include "printers/security/netbios.h"

namespace {

const uint32_t HEADER_LEN = 30;
const uint32_t RIP_ENTRY_LEN = 8;
const uint32_t SAP_ENTRY_LEN = 64;
const unsigned RIP_MAX_ENTRIES = 50;
const unsigned SAP_MAX_ENTRIES = 8;
const uint32_t SAP_NAME_LEN = 48;

enum {
    SOCKET_NCP = 0x0451,
    SOCKET_SAP = 0x0452,
    SOCKET_RIP = 0x0453,
    SOCKET_NETBIOS = 0x0455,
    SOCKET_DIAGNOSTICS = 0x0456,
    SOCKET_NWLINK_DGM = 0x0553,
    SOCKET_EIGRP = 0x85be,
};

// Network, node and socket of one end of the header, at `off`.
struct ipx_end {
    uint32_t network = 0;
    const uint8_t *node = nullptr;
    uint16_t socket = 0;
};

ipx_end end_at(const packet_reader *r, size_t off)
{
    ipx_end e;
    rd_be32_at(r, off, &e.network);
    rd_bytes_at(r, off + 4, 6, &e.node);
    rd_be16_at(r, off + 10, &e.socket);
    return e;
}

void print_trunc(const printer_out &out, uint32_t length) { out("[|ipx %d]", (int)length); }

} // namespace

const char *ipx_address_string(uint32_t network, const uint8_t *node)
{
    static char buf[256];
    packet_reader r = {node, node + 6};
    uint8_t n[6] = {0, 0, 0, 0, 0, 0};
    rd_copy_at(&r, 0, n, 6);
    snprintf(buf, sizeof buf, "%08x.%02x:%02x:%02x:%02x:%02x:%02x", network, n[0], n[1], n[2],
             n[3], n[4], n[5]);
    return buf;
}

void ipx_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "ipx_print"};
    if (!ctx->print_link_header)
        out("IPX ");
    packet_reader r = reader_of_captured(ctx, bytes);
    if (!rd_has(&r, HEADER_LEN)) {
        print_trunc(out, length);
        return;
    }
    uint16_t field = 0;
    rd_be16_at(&r, 2, &field);
    ipx_end dst = end_at(&r, 6), src = end_at(&r, 18);
    out("%s.%04x > ", ipx_address_string(src.network, src.node), src.socket);
    out("%s.%04x", ipx_address_string(dst.network, dst.node), dst.socket);
    // A length field shorter than the header leaves no payload to hand on.
    if (field < HEADER_LEN) {
        out(" (invalid)");
        return;
    }
    out(": ");
    ipx_decode(ctx, bytes, bytes + HEADER_LEN, field - HEADER_LEN);
}

void ipx_decode(print_context *ctx, const uint8_t *header, const uint8_t *payload,
                uint32_t length)
{
    printer_out out{ctx, "ipx_decode"};
    packet_reader r = reader_of_captured(ctx, header);
    uint16_t socket = 0;
    rd_be16_at(&r, 16, &socket);
    switch (socket) {
    case SOCKET_NCP:
        out("ipx-ncp %d", (int)length);
        break;
    case SOCKET_SAP:
        ipx_sap_print(ctx, payload, length);
        break;
    case SOCKET_RIP:
        ipx_rip_print(ctx, payload, length);
        break;
    case SOCKET_NETBIOS:
        out("ipx-netbios %d", (int)length);
        ipx_netbios_print(ctx, payload, length);
        break;
    case SOCKET_DIAGNOSTICS:
        out("ipx-diags %d", (int)length);
        break;
    case SOCKET_NWLINK_DGM:
        out("ipx-nwlink-dgm %d", (int)length);
        ipx_netbios_print(ctx, payload, length);
        break;
    case SOCKET_EIGRP:
        eigrp_print(ctx, payload, length);
        break;
    default:
        out("ipx-#%x %d", socket, (int)length);
        break;
    }
}

void ipx_rip_print(print_context *ctx, const uint8_t *payload, uint32_t length)
{
    printer_out out{ctx, "ipx_rip_print"};
    packet_reader r = reader_of_captured(ctx, payload);
    uint16_t op = 0;
    if (!rd_be16(&r, &op)) {
        print_trunc(out, length);
        return;
    }
    // Entry i: network, hops, ticks.
    auto entry = [&](unsigned i, uint32_t left) {
        size_t at = (size_t)i * RIP_ENTRY_LEN;
        uint32_t network = 0;
        uint16_t hops = 0, ticks = 0;
        if (!rd_be32_at(&r, at, &network) || !rd_be16_at(&r, at + 4, &hops) ||
            !rd_be16_at(&r, at + 6, &ticks)) {
            print_trunc(out, left);
            return false;
        }
        out(" %08x/%d.%d", network, hops, ticks);
        return true;
    };
    switch (op) {
    case 1:
        out("ipx-rip-req");
        if (length == 2)
            return;
        entry(0, length - 2);
        return;
    case 2: {
        out("ipx-rip-resp");
        // Whole entries only: a length that is not a number of entries
        // leaves its last bytes unprinted.
        uint32_t left = length >= 2 ? length - 2 : 0;
        for (unsigned i = 0; i < RIP_MAX_ENTRIES && left >= RIP_ENTRY_LEN; i++) {
            if (!entry(i, left))
                return;
            left -= RIP_ENTRY_LEN;
        }
        return;
    }
    default:
        out("ipx-rip-?%x", op);
        return;
    }
}

void ipx_sap_print(print_context *ctx, const uint8_t *payload, uint32_t length)
{
    printer_out out{ctx, "ipx_sap_print"};
    packet_reader r = reader_of_captured(ctx, payload);
    uint16_t op = 0;
    if (!rd_be16(&r, &op)) {
        print_trunc(out, length);
        return;
    }
    switch (op) {
    case 1:
    case 3: {
        out(op == 1 ? "ipx-sap-req" : "ipx-sap-nearest-req");
        uint16_t type = 0;
        if (!rd_be16_at(&r, 0, &type)) {
            print_trunc(out, length - 2);
            return;
        }
        out(" %s", ipxsap_string(ctx, htons(type)));
        return;
    }
    case 2:
    case 4: {
        out(op == 2 ? "ipx-sap-resp" : "ipx-sap-nearest-resp");
        // Whole entries only, as for RIP.
        uint32_t left = length >= 2 ? length - 2 : 0;
        for (unsigned i = 0; i < SAP_MAX_ENTRIES && left >= SAP_ENTRY_LEN; i++) {
            size_t at = (size_t)i * SAP_ENTRY_LEN;
            uint16_t type = 0;
            const uint8_t *name = nullptr;
            if (!rd_be16_at(&r, at, &type) || !rd_bytes_at(&r, at + 2, 0, &name)) {
                print_trunc(out, left);
                return;
            }
            out(" %s '", ipxsap_string(ctx, htons(type)));
            if (fn_printzp(ctx, name, SAP_NAME_LEN, ctx->snapend)) {
                out("'");
                print_trunc(out, left);
                return;
            }
            uint32_t network = 0;
            const uint8_t *node = nullptr;
            if (!rd_be32_at(&r, at + 2 + SAP_NAME_LEN, &network) ||
                !rd_bytes_at(&r, at + 2 + SAP_NAME_LEN + 4, 6, &node)) {
                print_trunc(out, left);
                return;
            }
            out("' addr %s", ipx_address_string(network, node));
            left -= SAP_ENTRY_LEN;
        }
        return;
    }
    default:
        out("ipx-sap-?%x", op);
        return;
    }
}

void ipx_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    printer_out out{ctx, "ipx_print"};
    out("(NOV-ETHII) ");
    ipx_print(ctx, p->bytes, p->length);
}

bool ipx_llc_print(print_context *ctx, const llc_payload *p)
{
    if (p->control != 0x03)
        return false;
    ipx_print(ctx, p->bytes, p->length);
    return true;
}
