// Spanning-tree BPDUs: configuration and topology change (802.1D), rapid
// (802.1w), multiple (802.1s) with its MSTI records, and shortest path
// bridging (802.1aq).
#include "printers/link/stp.h"

#include <stdio.h>

#include "engine/reader.h"

const value_name stp_protocol_version_names[] = {
    {0, "802.1d"}, {2, "802.1w"}, {3, "802.1s"}, {4, "802.1aq"}, {0, nullptr},
};

const value_name stp_bpdu_type_names[] = {
    {0x00, "Config"}, {0x02, "Rapid STP"}, {0x80, "Topology Change"}, {0, nullptr},
};

const value_name stp_flag_names[] = {
    {0x01, "Topology change"}, {0x02, "Proposal"},  {0x10, "Learn"},
    {0x20, "Forward"},         {0x40, "Agreement"}, {0x80, "Topology change ACK"},
    {0, nullptr},
};

const value_name stp_port_role_names[] = {
    {0x00, "Unknown"}, {0x01, "Alternate"}, {0x02, "Root"}, {0x03, "Designated"}, {0, nullptr},
};

namespace {

#define STP_PROTO_REGULAR 0x00
#define STP_PROTO_RAPID 0x02
#define STP_PROTO_MULTI 0x03
#define STP_PROTO_SPB 0x04

#define STP_BPDU_TYPE_CONFIG 0x00
#define STP_BPDU_TYPE_RSTP 0x02

// BPDU offsets.
#define BPDU_FLAGS 4
#define BPDU_ROOT_ID 5
#define BPDU_ROOT_PATH_COST 13
#define BPDU_BRIDGE_ID 17
#define BPDU_PORT_ID 25
#define BPDU_MESSAGE_AGE 27
#define BPDU_MAX_AGE 29
#define BPDU_HELLO_TIME 31
#define BPDU_FORWARD_DELAY 33
#define BPDU_V1_LENGTH 35
#define BPDU_V3_LENGTH 36
#define MST_FORMAT_SELECTOR 38
#define MST_CONFIG_NAME 39
#define MST_REVISION 71
#define MST_DIGEST 73
#define MST_CIST_INT_ROOT_PATH_COST 89
#define MST_CIST_BRIDGE_ID 93
#define MST_CIST_REMAINING_HOPS 101
#define MST_MSTI_START 102
#define MST_MSTI_LENGTH 16

#define STP_BPDU_CONFIG_LEN 35
#define STP_BPDU_RSTP_LEN 36
#define STP_BPDU_MSTP_MIN_LEN 102
#define SPB_BPDU_MIN_LEN 87

// SPB record offsets from its start.
#define SPB_V4_LENGTH 0
#define SPB_AUX_NAME 3
#define SPB_REVISION 35
#define SPB_DIGEST 37
#define SPB_AGREEMENT 53
#define SPB_FORMAT 55
#define SPB_CONVENTION 56
#define SPB_EDGE_COUNT 57
#define SPB_AGREEMENT_DIGEST 67

const char *port_role(uint8_t flags)
{
    return value_to_name(stp_port_role_names, "Unknown", (flags >> 2) & 0x3);
}

// The four timers, in 1/256 s.
bool print_timers(const printer_out &out, const packet_reader *r)
{
    uint16_t age, max_age, hello, fwd;
    if (!rd_be16_at(r, BPDU_MESSAGE_AGE, &age) || !rd_be16_at(r, BPDU_MAX_AGE, &max_age) ||
        !rd_be16_at(r, BPDU_HELLO_TIME, &hello) || !rd_be16_at(r, BPDU_FORWARD_DELAY, &fwd))
        return false;
    const float tick = 1.0f / 256;
    out("\n\tmessage-age %.2fs, max-age %.2fs, hello-time %.2fs, forwarding-delay %.2fs",
        (double)(age * tick), (double)(max_age * tick), (double)(hello * tick), (double)(fwd * tick));
    return true;
}

const char *bridge_id_at(const packet_reader *r, size_t off, bool *ok)
{
    const uint8_t *id = nullptr;
    if (!rd_bytes_at(r, off, 8, &id)) {
        *ok = false;
        return "";
    }
    return stp_bridge_id_string(id);
}

} // namespace

const char *stp_bridge_id_string(const uint8_t *id)
{
    static char buf[sizeof "0000.00:00:00:00:00:00"];
    packet_reader r{id, id + 8};
    uint8_t b[8] = {0};
    rd_copy_at(&r, 0, b, 8);
    snprintf(buf, sizeof buf, "%.2x%.2x.%.2x:%.2x:%.2x:%.2x:%.2x:%.2x", b[0], b[1], b[2], b[3],
             b[4], b[5], b[6], b[7]);
    return buf;
}

int stp_print_config_bpdu(print_context *ctx, const uint8_t *bpdu, uint32_t length)
{
    printer_out out{ctx, "stp_print_config_bpdu"};
    packet_reader r = reader_of(ctx, bpdu, length);
    uint8_t flags = 0, version = 0;
    uint16_t port = 0;
    uint32_t cost = 0;
    bool ok = true;
    if (!rd_u8_at(&r, BPDU_FLAGS, &flags))
        return 0;
    out(", Flags [%s]", bits_to_names(stp_flag_names, "none", flags));
    if (!rd_be16_at(&r, BPDU_PORT_ID, &port))
        return 0;
    out(", bridge-id %s.%04x, length %u", bridge_id_at(&r, BPDU_BRIDGE_ID, &ok), port, length);
    if (!ctx->verbose)
        return 1;
    if (!print_timers(out, &r))
        return 0;
    rd_be32_at(&r, BPDU_ROOT_PATH_COST, &cost);
    out("\n\troot-id %s, root-pathcost %u", bridge_id_at(&r, BPDU_ROOT_ID, &ok), cost);
    rd_u8_at(&r, 2, &version);
    if (version == STP_PROTO_RAPID)
        out(", port-role %s", port_role(flags));
    return 1;
}

int stp_print_mstp_bpdu(print_context *ctx, const uint8_t *bpdu, uint32_t length)
{
    printer_out out{ctx, "stp_print_mstp_bpdu"};
    packet_reader r = reader_of(ctx, bpdu, length);
    uint8_t flags = 0, hops = 0;
    uint16_t v3len = 0, port = 0, revision = 0;
    uint32_t cost = 0, digest[4];
    bool ok = true;
    if (!rd_u8_at(&r, BPDU_FLAGS, &flags))
        return 0;
    out(", CIST Flags [%s], length %u", bits_to_names(stp_flag_names, "none", flags), length);
    if (!ctx->verbose)
        return 1;
    out("\n\tport-role %s, ", port_role(flags));
    if (!rd_be32_at(&r, BPDU_ROOT_PATH_COST, &cost) || !rd_has_at(&r, BPDU_ROOT_ID, 8))
        return 0;
    out("CIST root-id %s, CIST ext-pathcost %u", bridge_id_at(&r, BPDU_ROOT_ID, &ok), cost);
    if (!rd_has_at(&r, BPDU_BRIDGE_ID, 8))
        return 0;
    out("\n\tCIST regional-root-id %s, ", bridge_id_at(&r, BPDU_BRIDGE_ID, &ok));
    if (!rd_be16_at(&r, BPDU_PORT_ID, &port))
        return 0;
    out("CIST port-id %04x,", port);
    if (!print_timers(out, &r))
        return 0;
    if (!rd_be16_at(&r, BPDU_V3_LENGTH, &v3len))
        return 0;
    out("\n\tv3len %d, ", v3len);
    if (rd_has_at(&r, MST_DIGEST, 16)) {
        out("MCID Name ");
        const uint8_t *name = nullptr;
        rd_bytes_at(&r, MST_CONFIG_NAME, 32, &name);
        if (fn_printzp(ctx, name, 32, ctx->snapend))
            return 0;
        rd_be16_at(&r, MST_REVISION, &revision);
        for (int i = 0; i < 4; i++)
            rd_be32_at(&r, MST_DIGEST + 4 * (size_t)i, &digest[i]);
        out(", rev %u,\n\t\tdigest %08x%08x%08x%08x, ", revision, digest[0], digest[1], digest[2],
            digest[3]);
    }
    if (!rd_be32_at(&r, MST_CIST_INT_ROOT_PATH_COST, &cost))
        return 0;
    out("CIST int-root-pathcost %u,", cost);
    if (!rd_has_at(&r, MST_CIST_BRIDGE_ID, 8))
        return 0;
    out("\n\tCIST bridge-id %s, ", bridge_id_at(&r, MST_CIST_BRIDGE_ID, &ok));
    if (!rd_u8_at(&r, MST_CIST_REMAINING_HOPS, &hops))
        return 0;
    out("CIST remaining-hops %d", hops);

    if (v3len <= 64)
        return 1;
    uint16_t left = (uint16_t)(v3len - 64);
    size_t off = MST_MSTI_START;
    while (left >= MST_MSTI_LENGTH) {
        packet_reader m = rd_sub(&r, off, MST_MSTI_LENGTH);
        if (!rd_has(&m, MST_MSTI_LENGTH))
            return 0;
        uint8_t mflags = 0, bprio = 0, pprio = 0, mhops = 0;
        uint16_t msti = 0;
        uint32_t mcost = 0;
        rd_u8_at(&m, 0, &mflags);
        rd_be16_at(&m, 1, &msti);
        rd_be32_at(&m, 9, &mcost);
        rd_u8_at(&m, 13, &bprio);
        rd_u8_at(&m, 14, &pprio);
        rd_u8_at(&m, 15, &mhops);
        out("\n\tMSTI %d, Flags [%s], port-role %s", msti & 0xfff,
            bits_to_names(stp_flag_names, "none", mflags), port_role(mflags));
        out("\n\t\tMSTI regional-root-id %s, pathcost %u", bridge_id_at(&m, 1, &ok), mcost);
        out("\n\t\tMSTI bridge-prio %d, port-prio %d, hops %d", bprio >> 4, pprio >> 4, mhops);
        off += MST_MSTI_LENGTH;
        left -= MST_MSTI_LENGTH;
    }
    return 1;
}

int stp_print_spb_bpdu(print_context *ctx, const uint8_t *bpdu, uint32_t offset)
{
    printer_out out{ctx, "stp_print_spb_bpdu"};
    if (!ctx->verbose)
        return 1;
    packet_reader all = reader_of_captured(ctx, bpdu);
    packet_reader r = rd_sub(&all, offset, 87);
    if (!rd_has_at(&r, 83, 4))
        return 0;
    uint16_t v4len = 0, revision = 0, edges = 0;
    uint8_t agreement = 0, format = 0, convention = 0;
    uint32_t digest[4], adigest[5];
    rd_be16_at(&r, SPB_V4_LENGTH, &v4len);
    out("\n\tv4len %d, ", v4len);
    out("AUXMCID Name ");
    const uint8_t *name = nullptr;
    rd_bytes_at(&r, SPB_AUX_NAME, 32, &name);
    if (fn_printzp(ctx, name, 32, ctx->snapend))
        return 0;
    rd_be16_at(&r, SPB_REVISION, &revision);
    for (int i = 0; i < 4; i++)
        rd_be32_at(&r, SPB_DIGEST + 4 * (size_t)i, &digest[i]);
    out(", Rev %u,\n\t\tdigest %08x%08x%08x%08x", revision, digest[0], digest[1], digest[2],
        digest[3]);
    rd_u8_at(&r, SPB_AGREEMENT, &agreement);
    rd_u8_at(&r, SPB_FORMAT, &format);
    rd_u8_at(&r, SPB_CONVENTION, &convention);
    rd_be16_at(&r, SPB_EDGE_COUNT, &edges);
    for (int i = 0; i < 5; i++)
        rd_be32_at(&r, SPB_AGREEMENT_DIGEST + 4 * (size_t)i, &adigest[i]);
    out("\n\tAgreement num %d, Discarded Agreement num %d, Agreement valid-flag %d,\n\tRestricted "
        "role-flag: %d, Format id %d cap %d, Convention id %d cap %d,\n\tEdge count %d, "
        "Agreement digest %08x%08x%08x%08x%08x\n",
        agreement >> 6, (agreement >> 4) & 0x3, (agreement >> 3) & 0x1, (agreement >> 2) & 0x1,
        format >> 4, format & 0xf, convention >> 4, convention & 0xf, edges, adigest[0],
        adigest[1], adigest[2], adigest[3], adigest[4]);
    return 1;
}

void stp_print(print_context *ctx, const uint8_t *bpdu, uint32_t length)
{
    printer_out out{ctx, "stp_print"};
    packet_reader r = reader_of(ctx, bpdu, length);
    uint16_t proto = 0, v3len = 0, v4len = 0;
    uint8_t version = 0, type = 0, v1len = 0;
    int ok = 1;

    if (length < 4 || !rd_be16_at(&r, 0, &proto))
        goto trunc;
    if (proto != 0) {
        out("unknown STP version, length %u", length);
        return;
    }
    if (!rd_u8_at(&r, 2, &version))
        goto trunc;
    out("STP %s", value_to_name(stp_protocol_version_names, "Unknown STP protocol (0x%02x)",
                                version));
    if (version == 1 || version > STP_PROTO_SPB)
        return;
    if (!rd_u8_at(&r, 3, &type))
        goto trunc;
    out(", %s", value_to_name(stp_bpdu_type_names, "Unknown BPDU Type (0x%02x)", type));

    switch (type) {
    case STP_BPDU_TYPE_CONFIG:
        if (length < STP_BPDU_CONFIG_LEN)
            goto trunc;
        ok = stp_print_config_bpdu(ctx, bpdu, length);
        break;
    case STP_BPDU_TYPE_RSTP:
        if (version == STP_PROTO_RAPID) {
            if (length < STP_BPDU_RSTP_LEN)
                goto trunc;
            ok = stp_print_config_bpdu(ctx, bpdu, length);
        } else if (version == STP_PROTO_MULTI || version == STP_PROTO_SPB) {
            if (length < STP_BPDU_MSTP_MIN_LEN || !rd_u8_at(&r, BPDU_V1_LENGTH, &v1len) ||
                v1len != 0 || !rd_be16_at(&r, BPDU_V3_LENGTH, &v3len) ||
                length < 36u + v3len + 2)
                goto trunc;
            ok = stp_print_mstp_bpdu(ctx, bpdu, length);
            if (ok && version == STP_PROTO_SPB) {
                uint32_t spb = MST_FORMAT_SELECTOR + (uint32_t)v3len;
                if (!rd_be16_at(&r, spb, &v4len))
                    goto trunc;
                uint32_t s = (uint32_t)v4len + 2;
                if (length < spb + s || s < SPB_BPDU_MIN_LEN)
                    goto trunc;
                ok = stp_print_spb_bpdu(ctx, bpdu, spb);
            }
        }
        break;
    default:
        break;
    }
    if (ok)
        return;
trunc:
    out("[|stp %d]", length);
}

bool stp_llc_print(print_context *ctx, const llc_payload *p)
{
    // Only UI frames carry BPDUs; others are left to the LLC printer.
    if (p->control != 0x03)
        return false;
    stp_print(ctx, p->bytes, p->length);
    return true;
}

void stp_snap_print(print_context *ctx, const snap_payload *p)
{
    stp_print(ctx, p->bytes, p->length);
}
