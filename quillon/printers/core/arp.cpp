// ARP, RARP and inverse ARP packets, and ATM ARP packets with their
// number/subaddress pairs.
#include "printers/core/arp.h"

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "printers/core/ether.h"

namespace {

const char TRUNC[] = "[|ARP]";

const value_name arp_op_names[] = {
    {1, "Request"},         {2, "Reply"},         {3, "Reverse Request"}, {4, "Reverse Reply"},
    {8, "Inverse Request"}, {9, "Inverse Reply"}, {10, "NACK Reply"},     {0, nullptr},
};

const value_name arp_hardware_names[] = {
    {1, "Ethernet"}, {6, "TokenRing"}, {7, "ArcNet"}, {15, "FrameRelay"},
    {23, "Strip"},   {24, "IEEE 1394"}, {19, "ATM"},  {0, nullptr},
};

enum {
    ARPOP_REQUEST = 1,
    ARPOP_REPLY = 2,
    ARPOP_REVREQUEST = 3,
    ARPOP_REVREPLY = 4,
    ARPOP_INVREQUEST = 8,
    ARPOP_INVREPLY = 9,
    ARPOP_NAK = 10,
};

const uint16_t ARPHRD_FRELAY = 15;
const uint16_t ARPHRD_ATM2225 = 19;

bool is_ip_type(uint16_t pro) { return pro == 0x0800 || pro == 0x1000; }

// Sender or target protocol address of a plain ARP packet.
void paddr_print_ip(print_context *ctx, const char *name, const uint8_t *addr, uint16_t pro,
                    uint8_t pln)
{
    printer_out out{ctx, name};
    if (!is_ip_type(pro))
        out("<wrong proto type>");
    else if (pln != 4)
        out("<wrong len>");
    else
        out("%s", getname(ctx, addr));
}

bool all_zero(const packet_reader *r, size_t off, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        uint8_t b = 0;
        if (rd_u8_at(r, off + i, &b) && b != 0)
            return false;
    }
    return true;
}

// An ATM number with its subaddress.
void atmarp_addr_print(print_context *ctx, const uint8_t *num, unsigned num_len,
                       const uint8_t *sub, unsigned sub_len)
{
    printer_out out{ctx, "atmarp_addr_print"};
    if (num_len == 0) {
        out("<No address>");
        return;
    }
    out("%s", linkaddr_string(ctx, num, ADDR_KIND_ATM, num_len));
    if (sub_len != 0)
        out(",%s", linkaddr_string(ctx, sub, ADDR_KIND_ATM, sub_len));
}

void atmarp_paddr_print(print_context *ctx, const char *name, const char *wrong_len,
                        const uint8_t *addr, uint16_t pro, uint8_t len)
{
    printer_out out{ctx, name};
    if (!is_ip_type(pro))
        out("<wrong proto type>");
    else if (len != 4)
        out("%s", wrong_len);
    else
        out("%s", getname(ctx, addr));
}

} // namespace

void atmarp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen)
{
    printer_out out{ctx, "atmarp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t hrd, pro, op;
    uint8_t shtl, sstl, spln, thtl, tstl, tpln;
    if (!rd_be16_at(&r, 0, &hrd) || !rd_be16_at(&r, 2, &pro) || !rd_u8_at(&r, 4, &shtl) ||
        !rd_u8_at(&r, 5, &sstl) || !rd_be16_at(&r, 6, &op) || !rd_u8_at(&r, 8, &spln) ||
        !rd_u8_at(&r, 9, &thtl) || !rd_u8_at(&r, 10, &tstl) || !rd_u8_at(&r, 11, &tpln)) {
        out("%s", TRUNC);
        return;
    }
    // Lengths are the low 6 bits of the type/length bytes.
    unsigned shln = shtl & 0x3f, ssln = sstl & 0x3f, thln = thtl & 0x3f, tsln = tstl & 0x3f;
    size_t sha = 12, ssa = sha + shln, spa = ssa + ssln, tha = spa + spln, tsa = tha + thln,
           tpa = tsa + tsln;
    const uint8_t *p_sha, *p_ssa, *p_spa, *p_tha, *p_tsa, *p_tpa;
    if (!rd_bytes_at(&r, tpa, tpln, &p_tpa) || !rd_bytes_at(&r, sha, shln, &p_sha) ||
        !rd_bytes_at(&r, ssa, ssln, &p_ssa) || !rd_bytes_at(&r, spa, spln, &p_spa) ||
        !rd_bytes_at(&r, tha, thln, &p_tha) || !rd_bytes_at(&r, tsa, tsln, &p_tsa)) {
        out("%s", TRUNC);
        ctx->default_print_hook(ctx, bytes, length);
        return;
    }
    if (!ctx->print_link_header)
        out("ARP, ");
    if (!is_ip_type(pro) || spln != 4 || tpln != 4 || ctx->verbose) {
        out("%s, %s (len %u/%u)", value_to_name(arp_hardware_names, "Unknown Hardware (%u)", hrd),
            value_to_name(ethertype_names, "Unknown Protocol (0x%04x)", pro), spln, tpln);
        if (!ctx->verbose) {
            out(", length %u", length);
            return;
        }
    }
    out("%s%s ", ctx->verbose ? ", " : "", value_to_name(arp_op_names, "Unknown (%u)", op));
    auto spaddr = [&] {
        atmarp_paddr_print(ctx, "atmarp_spaddr_print", "<wrong splen>", p_spa, pro, spln);
    };
    auto tpaddr = [&] {
        atmarp_paddr_print(ctx, "atmarp_tpaddr_print", "<wrong tplen>", p_tpa, pro, tpln);
    };
    switch (op) {
    case ARPOP_REQUEST:
        out("who-has ");
        tpaddr();
        if (thln != 0) {
            out(" (");
            atmarp_addr_print(ctx, p_tha, thln, p_tsa, tsln);
            out(")");
        }
        out(" tell ");
        spaddr();
        break;
    case ARPOP_REPLY:
        spaddr();
        out(" is-at ");
        atmarp_addr_print(ctx, p_sha, shln, p_ssa, ssln);
        break;
    case ARPOP_INVREQUEST:
        out("who-is ");
        atmarp_addr_print(ctx, p_tha, thln, p_tsa, tsln);
        out(" tell ");
        atmarp_addr_print(ctx, p_sha, shln, p_ssa, ssln);
        break;
    case ARPOP_INVREPLY:
        atmarp_addr_print(ctx, p_sha, shln, p_ssa, ssln);
        out("at ");
        spaddr();
        break;
    case ARPOP_NAK:
        out("for ");
        spaddr();
        break;
    default:
        ctx->default_print_hook(ctx, bytes, caplen);
        return;
    }
    out(", length %u", length);
}

void arp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen)
{
    printer_out out{ctx, "arp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t hrd, pro, op;
    uint8_t hln, pln;
    if (!rd_be16_at(&r, 0, &hrd) || !rd_be16_at(&r, 2, &pro) || !rd_u8_at(&r, 4, &hln) ||
        !rd_u8_at(&r, 5, &pln) || !rd_be16_at(&r, 6, &op)) {
        out("%s", TRUNC);
        return;
    }
    if (hrd == ARPHRD_ATM2225) {
        atmarp_print(ctx, bytes, length, caplen);
        return;
    }
    unsigned kind = hrd == ARPHRD_FRELAY ? ADDR_KIND_Q922 : ADDR_KIND_MAC;
    size_t sha = 8, spa = sha + hln, tha = spa + pln, tpa = tha + hln;
    const uint8_t *p_sha, *p_spa, *p_tha, *p_tpa;
    if (!rd_bytes_at(&r, tpa, pln, &p_tpa) || !rd_bytes_at(&r, sha, hln, &p_sha) ||
        !rd_bytes_at(&r, spa, pln, &p_spa) || !rd_bytes_at(&r, tha, hln, &p_tha)) {
        out("%s", TRUNC);
        ctx->default_print_hook(ctx, bytes, length);
        return;
    }
    if (!ctx->print_link_header)
        out("ARP, ");
    if (!is_ip_type(pro) || pln != 4 || hln == 0 || ctx->verbose) {
        out("%s (len %u), %s (len %u)",
            value_to_name(arp_hardware_names, "Unknown Hardware (%u)", hrd), hln,
            value_to_name(ethertype_names, "Unknown Protocol (0x%04x)", pro), pln);
        if (!ctx->verbose) {
            out(", length %u", length);
            return;
        }
    }
    out("%s%s ", ctx->verbose ? ", " : "", value_to_name(arp_op_names, "Unknown (%u)", op));
    auto spaddr = [&] { paddr_print_ip(ctx, "spaddr_print_ip", p_spa, pro, pln); };
    auto tpaddr = [&] { paddr_print_ip(ctx, "tpaddr_print_ip", p_tpa, pro, pln); };
    auto hwaddr = [&](const uint8_t *a) { return linkaddr_string(ctx, a, kind, hln); };
    switch (op) {
    case ARPOP_REQUEST:
        out("who-has ");
        tpaddr();
        if (!all_zero(&r, tha, hln))
            out(" (%s)", hwaddr(p_tha));
        out(" tell ");
        spaddr();
        break;
    case ARPOP_REPLY:
        spaddr();
        out(" is-at %s", hwaddr(p_sha));
        break;
    case ARPOP_REVREQUEST:
    case ARPOP_INVREQUEST:
        out("who-is %s tell %s", hwaddr(p_tha), hwaddr(p_sha));
        break;
    case ARPOP_REVREPLY:
        out("%s at ", hwaddr(p_tha));
        tpaddr();
        break;
    case ARPOP_INVREPLY:
        out("%s at ", hwaddr(p_sha));
        spaddr();
        break;
    default:
        ctx->default_print_hook(ctx, bytes, caplen);
        return;
    }
    out(", length %u", length);
}

void arp_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    arp_print(ctx, p->bytes, p->length, p->caplen);
}
