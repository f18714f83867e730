// BFD: the 24-byte control packet of versions 0 and 1 with its timers and
// the version 1 authentication section; echo packets are named and dumped.
#include "printers/routing/bfd.h"

#include "engine/reader.h"

namespace {

const char BFD_TRUNC[] = "[|BFD]";
const uint32_t CONTROL_PORT = 3784, ECHO_PORT = 3785;
const uint8_t FLAG_AUTH = 0x04;

} // namespace

const value_name bfd_port_names[] = {{CONTROL_PORT, "Control"}, {ECHO_PORT, "Echo"}, {0, nullptr}};

const value_name bfd_diag_names[] = {
    {0, "No Diagnostic"}, {1, "Control Detection Time Expired"}, {2, "Echo Function Failed"},
    {3, "Neighbor Signaled Session Down"}, {4, "Forwarding Plane Reset"}, {5, "Path Down"},
    {6, "Concatenated Path Down"}, {7, "Administratively Down"}, {8, "Reverse Concatenated Path Down"},
    {0, nullptr},
};

const value_name bfd_v0_flag_names[] = {
    {0x80, "I Hear You"}, {0x40, "Demand"}, {0x20, "Poll"}, {0x10, "Final"}, {0x08, "Reserved"},
    {0x04, "Reserved"}, {0x02, "Reserved"}, {0x01, "Reserved"}, {0, nullptr},
};

const value_name bfd_v1_flag_names[] = {
    {0x20, "Poll"}, {0x10, "Final"}, {0x08, "Control Plane Independent"}, {0x04, "Authentication Present"},
    {0x02, "Demand"}, {0x01, "Multipoint"}, {0, nullptr},
};

const value_name bfd_state_names[] = {{0, "AdminDown"}, {1, "Down"}, {2, "Init"}, {3, "Up"}, {0, nullptr}};

const value_name bfd_auth_type_names[] = {
    {1, "Simple Password"}, {2, "Keyed MD5"}, {3, "Meticulous Keyed MD5"}, {4, "Keyed SHA1"},
    {5, "Meticulous Keyed SHA1"}, {0, nullptr},
};

int auth_print(print_context *ctx, const uint8_t *bp)
{
    printer_out out{ctx, "auth_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t type, len, key_id;
    if (!rd_u8_at(&r, 0, &type) || !rd_u8_at(&r, 1, &len) || !rd_u8_at(&r, 2, &key_id) || !rd_has(&r, 4))
        return 1;
    out("\n\tAuthentication: %s (%u), length: %u", value_to_name(bfd_auth_type_names, "Unknown", type), type, len);
    out("\n\t  Auth Key ID: %d", key_id);
    size_t digest_len;
    switch (type) {
    case 1:
        if (len < 4 || len > 19) {
            out("[invalid length %d]", len);
            return 0;
        }
        out(", Password: ");
        return fn_printn(ctx, bp + 3, len - 3u, ctx->snapend) ? 1 : 0;
    case 2:
    case 3:
    case 4:
    case 5: {
        size_t want = type <= 3 ? 24 : 28;
        digest_len = type <= 3 ? 16 : 20;
        if (len != want) {
            out("[invalid length %d]", len);
            return 0;
        }
        uint32_t seq;
        if (!rd_be32_at(&r, 4, &seq))
            return 1;
        out(", Sequence Number: 0x%08x", seq);
        if (!rd_has_at(&r, 8, digest_len))
            return 1;
        out(type <= 3 ? "\n\t  Digest: " : "\n\t  Hash: ");
        for (size_t i = 0; i < digest_len; i++) {
            uint8_t b = 0;
            rd_u8_at(&r, 8 + i, &b);
            out("%02x", b);
        }
        return 0;
    }
    default:
        return 0;
    }
}

void bfd_print(print_context *ctx, const uint8_t *bp, uint32_t length, uint32_t port)
{
    printer_out out{ctx, "bfd_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    unsigned version;
    if (port == CONTROL_PORT) {
        if (!rd_has(&r, 24)) {
            out("%s", BFD_TRUNC);
            return;
        }
        uint8_t b0 = 0;
        rd_u8_at(&r, 0, &b0);
        version = b0 >> 5;
    } else {
        version = port == ECHO_PORT ? 1 : 0;
    }
    const char *port_text = value_to_name(bfd_port_names, "unknown (%u)", port);
    if (port != CONTROL_PORT || version > 1) {
        out("BFD, %s, length: %u", port_text, length);
        if (ctx->verbose)
            print_unknown_data(ctx, bp, "\n\t", (int)length);
        return;
    }
    uint8_t b0 = 0, b1 = 0, mult = 0, plen = 0;
    uint32_t my_disc = 0, your_disc = 0, tx = 0, rx = 0, echo = 0;
    rd_u8_at(&r, 0, &b0);
    rd_u8_at(&r, 1, &b1);
    rd_u8_at(&r, 2, &mult);
    rd_u8_at(&r, 3, &plen);
    rd_be32_at(&r, 4, &my_disc);
    rd_be32_at(&r, 8, &your_disc);
    rd_be32_at(&r, 12, &tx);
    rd_be32_at(&r, 16, &rx);
    rd_be32_at(&r, 20, &echo);
    unsigned diag = b0 & 0x1f;
    const char *flags = version == 0 ? bits_to_names(bfd_v0_flag_names, "none", b1)
                                     : bits_to_names(bfd_v1_flag_names, "none", b1 & 0x3f);
    const char *state = value_to_name(bfd_state_names, "unknown (%u)", b1 >> 6);
    if (!ctx->verbose) {
        if (version == 0)
            out("BFDv%u, %s, Flags: [%s], length: %u", version, port_text, flags, length);
        else
            out("BFDv%u, %s, State %s, Flags: [%s], length: %u", version, port_text, state, flags, length);
        return;
    }
    if (version == 0)
        out("BFDv%u, length: %u\n\t%s, Flags: [%s], Diagnostic: %s (0x%02x)", version, length, port_text, flags,
            value_to_name(bfd_diag_names, "unknown", diag), diag);
    else
        out("BFDv%u, length: %u\n\t%s, State %s, Flags: [%s], Diagnostic: %s (0x%02x)", version, length, port_text,
            state, flags, value_to_name(bfd_diag_names, "unknown", diag), diag);
    out("\n\tDetection Timer Multiplier: %u (%u ms Detection time), BFD Length: %u", mult,
        (uint32_t)(mult * tx) / 1000, plen);
    out("\n\tMy Discriminator: 0x%08x", my_disc);
    out(", Your Discriminator: 0x%08x", your_disc);
    out("\n\t  Desired min Tx Interval:    %4u ms", tx / 1000);
    out("\n\t  Required min Rx Interval:   %4u ms", rx / 1000);
    out("\n\t  Required min Echo Interval: %4u ms", echo / 1000);
    if (version == 1 && (b1 & FLAG_AUTH) && auth_print(ctx, bp + 24) != 0)
        out("%s", BFD_TRUNC);
}

void bfd_udp_print(print_context *ctx, const port_payload *p)
{
    bfd_print(ctx, p->bytes, p->length, p->dport);
}
