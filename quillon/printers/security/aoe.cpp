// ATA over Ethernet: the common header, the version-1 header and its four
// commands.
#include "printers/security/aoe.h"

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = " [|aoe]";

const value_name aoev1_flag_names[] = {
    {0x8, "Response"}, {0x4, "Error"}, {0x2, "MBZ-0x02"}, {0x1, "MBZ-0x01"}, {0, nullptr},
};
const uint8_t AOEV1_FLAG_E = 0x4;

const value_name aoev1_errcode_names[] = {
    {1, "Unrecognized command code"}, {2, "Bad argument parameter"}, {3, "Device unavailable"},
    {4, "Config string present"},     {5, "Unsupported version"},   {6, "Target is reserved"},
    {0, nullptr},
};

enum { AOEV1_CMD_ISSUE = 0, AOEV1_CMD_QUERY = 1, AOEV1_CMD_MAC = 2, AOEV1_CMD_RESERVE = 3 };

const value_name aoev1_cmd_names[] = {
    {0, "Issue ATA Command"}, {1, "Query Config Information"}, {2, "MAC Mask List"},
    {3, "Reserve/Release"},   {0, nullptr},
};

const value_name aoev1_aflag_names[] = {
    {0x08, "MBZ-0x08"}, {0x40, "Ext48"}, {0x10, "Device"}, {0x04, "MBZ-0x04"},
    {0x02, "Async"},    {0x01, "Write"}, {0, nullptr},
};

const value_name aoev1_ccmd_names[] = {
    {0, "read config string"},         {1, "test config string"},
    {2, "test config string prefix"},  {3, "set config string"},
    {4, "force set config string"},    {0, nullptr},
};

const value_name aoev1_mcmd_names[] = {
    {0, "Read Mac Mask List"}, {1, "Edit Mac Mask List"}, {0, nullptr},
};

const value_name aoev1_merror_names[] = {
    {1, "Unspecified Error"}, {2, "Bad DCmd directive"}, {3, "Mask list full"}, {0, nullptr},
};

const value_name aoev1_dcmd_names[] = {
    {0, "No Directive"},
    {1, "Add mac address to mask list"},
    {2, "Delete mac address from mask list"},
    {0, nullptr},
};

const value_name aoev1_rcmd_names[] = {
    {0, "Read reserve list"}, {1, "Set reserve list"}, {2, "Force set reserve list"},
    {0, nullptr},
};

const char UNKNOWN[] = "Unknown (0x%02x)";

const uint32_t AOEV1_COMMON_HDR_LEN = 10;
const uint32_t AOEV1_ISSUE_ARG_LEN = 12;
const uint32_t AOEV1_QUERY_ARG_LEN = 8;
const uint32_t AOEV1_MAX_CONFSTR_LEN = 1024;
const uint32_t AOEV1_MAC_ARG_LEN = 4;
const uint32_t AOEV1_MAC_DIR_LEN = 8;
const uint32_t AOEV1_RESERVE_ARG_LEN = 2;
const uint32_t ETHER_ADDR_LEN = 6;

// A length that contradicts the format: " (invalid)", and the marker when
// the region tested is not all captured.
void invalid(print_context *ctx, const printer_out &out, const uint8_t *region, uint32_t n)
{
    out(" (invalid)");
    if (!ctx_readable(ctx, region, n))
        out("%s", TRUNC);
}

} // namespace

void aoev1_issue_print(print_context *ctx, const uint8_t *arg, uint32_t length)
{
    printer_out out{ctx, "aoev1_issue_print"};
    if (length < AOEV1_ISSUE_ARG_LEN) {
        invalid(ctx, out, arg, length);
        return;
    }
    packet_reader r = reader_of_captured(ctx, arg);
    static const char *const formats[] = {
        nullptr, ", Err/Feature: %u", ", Sector Count: %u", ", Cmd/Status: %u", "\n\tlba0: %u",
        ", lba1: %u", ", lba2: %u", ", lba3: %u", ", lba4: %u", ", lba5: %u",
    };
    for (size_t i = 0; i < 10; i++) {
        uint8_t b;
        if (!rd_u8_at(&r, i, &b)) {
            out("%s", TRUNC);
            return;
        }
        if (i == 0)
            out("\n\tAFlags: [%s]", bits_to_names(aoev1_aflag_names, "none", b));
        else
            out(formats[i], b);
    }
    if (!rd_has(&r, AOEV1_ISSUE_ARG_LEN)) {
        out("%s", TRUNC);
        return;
    }
    if (length > AOEV1_ISSUE_ARG_LEN)
        out("\n\tData: %u bytes", length - AOEV1_ISSUE_ARG_LEN);
}

void aoev1_query_print(print_context *ctx, const uint8_t *arg, uint32_t length)
{
    printer_out out{ctx, "aoev1_query_print"};
    if (length < AOEV1_QUERY_ARG_LEN) {
        invalid(ctx, out, arg, length);
        return;
    }
    packet_reader r = reader_of_captured(ctx, arg);
    uint16_t buffers, firmware, cslen;
    uint8_t sectors, ver_ccmd;
    if (!rd_be16_at(&r, 0, &buffers)) {
        out("%s", TRUNC);
        return;
    }
    out("\n\tBuffer Count: %u", buffers);
    if (!rd_be16_at(&r, 2, &firmware)) {
        out("%s", TRUNC);
        return;
    }
    out(", Firmware Version: %u", firmware);
    if (!rd_u8_at(&r, 4, &sectors)) {
        out("%s", TRUNC);
        return;
    }
    out(", Sector Count: %u", sectors);
    if (!rd_u8_at(&r, 5, &ver_ccmd)) {
        out("%s", TRUNC);
        return;
    }
    out(", AoE: %u, CCmd: %s", ver_ccmd >> 4, value_to_name(aoev1_ccmd_names, UNKNOWN, ver_ccmd & 0x0f));
    if (!rd_be16_at(&r, 6, &cslen)) {
        out("%s", TRUNC);
        return;
    }
    if (cslen > AOEV1_MAX_CONFSTR_LEN || cslen > length - AOEV1_QUERY_ARG_LEN) {
        invalid(ctx, out, arg + AOEV1_QUERY_ARG_LEN, length - AOEV1_QUERY_ARG_LEN);
        return;
    }
    if (!rd_has(&r, AOEV1_QUERY_ARG_LEN + (size_t)cslen)) {
        out("%s", TRUNC);
        return;
    }
    if (cslen == 0)
        return;
    out("\n\tConfig String (length %u): ", cslen);
    if (fn_printn(ctx, arg + AOEV1_QUERY_ARG_LEN, cslen, ctx->snapend))
        out("%s", TRUNC);
}

void aoev1_mac_print(print_context *ctx, const uint8_t *arg, uint32_t length)
{
    printer_out out{ctx, "aoev1_mac_print"};
    if (length < AOEV1_MAC_ARG_LEN) {
        invalid(ctx, out, arg, length);
        return;
    }
    packet_reader r = reader_of_captured(ctx, arg);
    uint8_t mcmd, merror, count;
    if (!rd_u8_at(&r, 1, &mcmd)) {
        out("%s", TRUNC);
        return;
    }
    out("\n\tMCmd: %s", value_to_name(aoev1_mcmd_names, UNKNOWN, mcmd));
    if (!rd_u8_at(&r, 2, &merror)) {
        out("%s", TRUNC);
        return;
    }
    out(", MError: %s", value_to_name(aoev1_merror_names, UNKNOWN, merror));
    if (!rd_u8_at(&r, 3, &count)) {
        out("%s", TRUNC);
        return;
    }
    out(", Dir Count: %u", count);
    if (length < AOEV1_MAC_ARG_LEN + AOEV1_MAC_DIR_LEN * count) {
        invalid(ctx, out, arg + AOEV1_MAC_ARG_LEN, length - AOEV1_MAC_ARG_LEN);
        return;
    }
    for (uint32_t i = 0; i < count; i++) {
        size_t off = AOEV1_MAC_ARG_LEN + AOEV1_MAC_DIR_LEN * i;
        uint8_t dcmd;
        const uint8_t *mac;
        if (!rd_u8_at(&r, off + 1, &dcmd)) {
            out("%s", TRUNC);
            return;
        }
        out("\n\t DCmd: %s", value_to_name(aoev1_dcmd_names, UNKNOWN, dcmd));
        if (!rd_bytes_at(&r, off + 2, ETHER_ADDR_LEN, &mac)) {
            out("%s", TRUNC);
            return;
        }
        out(", Ethernet Address: %s", etheraddr_string(ctx, mac));
    }
}

void aoev1_reserve_print(print_context *ctx, const uint8_t *arg, uint32_t length)
{
    printer_out out{ctx, "aoev1_reserve_print"};
    if (length < AOEV1_RESERVE_ARG_LEN || (length - AOEV1_RESERVE_ARG_LEN) % ETHER_ADDR_LEN != 0) {
        invalid(ctx, out, arg, length);
        return;
    }
    packet_reader r = reader_of_captured(ctx, arg);
    uint8_t rcmd, count;
    if (!rd_u8_at(&r, 0, &rcmd)) {
        out("%s", TRUNC);
        return;
    }
    out("\n\tRCmd: %s", value_to_name(aoev1_rcmd_names, UNKNOWN, rcmd));
    if (!rd_u8_at(&r, 1, &count)) {
        out("%s", TRUNC);
        return;
    }
    out(", NMacs: %u", count);
    if (length != AOEV1_RESERVE_ARG_LEN + ETHER_ADDR_LEN * count) {
        invalid(ctx, out, arg + AOEV1_RESERVE_ARG_LEN, length - AOEV1_RESERVE_ARG_LEN);
        return;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *mac;
        if (!rd_bytes_at(&r, AOEV1_RESERVE_ARG_LEN + ETHER_ADDR_LEN * i, ETHER_ADDR_LEN, &mac)) {
            out("%s", TRUNC);
            return;
        }
        out("\n\tEthernet Address %u: %s", i, etheraddr_string(ctx, mac));
    }
}

void aoev1_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "aoev1_print"};
    if (length < AOEV1_COMMON_HDR_LEN) {
        invalid(ctx, out, bp, length);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t ver_flags = 0, error, minor, command;
    uint16_t major;
    uint32_t tag;
    rd_u8_at(&r, 0, &ver_flags); // captured: the caller read it
    out(", Flags: [%s]", bits_to_names(aoev1_flag_names, "none", ver_flags & 0x0f));
    if (!ctx->verbose)
        return;
    if (!rd_u8_at(&r, 1, &error)) {
        out("%s", TRUNC);
        return;
    }
    if (ver_flags & AOEV1_FLAG_E)
        out("\n\tError: %s", value_to_name(aoev1_errcode_names, "Invalid (%u)", error));
    if (!rd_be16_at(&r, 2, &major)) {
        out("%s", TRUNC);
        return;
    }
    out("\n\tMajor: 0x%04x", major);
    if (!rd_u8_at(&r, 4, &minor)) {
        out("%s", TRUNC);
        return;
    }
    out(", Minor: 0x%02x", minor);
    if (!rd_u8_at(&r, 5, &command)) {
        out("%s", TRUNC);
        return;
    }
    out(", Command: %s", value_to_name(aoev1_cmd_names, UNKNOWN, command));
    if (!rd_be32_at(&r, 6, &tag)) {
        out("%s", TRUNC);
        return;
    }
    out(", Tag: 0x%08x", tag);
    const uint8_t *arg = bp + AOEV1_COMMON_HDR_LEN;
    uint32_t arglen = length - AOEV1_COMMON_HDR_LEN;
    switch (command) {
    case AOEV1_CMD_ISSUE: aoev1_issue_print(ctx, arg, arglen); break;
    case AOEV1_CMD_QUERY: aoev1_query_print(ctx, arg, arglen); break;
    case AOEV1_CMD_MAC: aoev1_mac_print(ctx, arg, arglen); break;
    case AOEV1_CMD_RESERVE: aoev1_reserve_print(ctx, arg, arglen); break;
    default: break;
    }
}

void aoe_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "aoe_print"};
    out("AoE length %u", length);
    if (length == 0) {
        invalid(ctx, out, bp, length);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t first;
    if (!rd_u8_at(&r, 0, &first)) {
        out("%s", TRUNC);
        return;
    }
    out(", Ver %u", first >> 4);
    if (first >> 4 == 1)
        aoev1_print(ctx, bp, length);
}

void aoe_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    aoe_print(ctx, p->bytes, p->length);
}
