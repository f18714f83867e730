// GeoNetworking and CALM FAST.
#include "printers/app/geonet.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = "[|geonet]";
const char MALFORMED[] = " Malformed (small) ";
const uint32_t FIXED_PART = 36;

const char *next_header_name(unsigned nh)
{
    static const char *const names[] = {"Any", "BTP-A", "BTP-B", "IPv6"};
    return nh < 4 ? names[nh] : "Unknown";
}

const char *header_type_name(unsigned type, unsigned subtype)
{
    switch (type) {
    case 0: return "Any";
    case 1: return "Beacon";
    case 2: return "GeoUnicast";
    case 3:
        switch (subtype) {
        case 0: return "GeoAnycastCircle";
        case 1: return "GeoAnycastRect";
        case 2: return "GeoAnycastElipse";
        default: return "Unknown";
        }
    case 4:
        switch (subtype) {
        case 0: return "GeoBroadcastCircle";
        case 1: return "GeoBroadcastRect";
        case 2: return "GeoBroadcastElipse";
        default: return "Unknown";
        }
    case 5:
        switch (subtype) {
        case 0: return "TopoScopeBcast-SH";
        case 1: return "TopoScopeBcast-MH";
        default: return "Unknown";
        }
    case 6:
        switch (subtype) {
        case 0: return "LocService-Request";
        case 1: return "LocService-Reply";
        default: return "Unknown";
        }
    default: return "Unknown";
    }
}

// The source address and position: false after the marker.
bool print_long_pos_vector(print_context *ctx, const packet_reader *r)
{
    printer_out out{ctx, "print_long_pos_vector"};
    const uint8_t *address;
    int32_t lat, lon;
    if (!rd_bytes_at(r, 8, 8, &address))
        return false;
    out("GN_ADDR:%s ", linkaddr_string(ctx, address, 0, 8));
    if (!rd_be32s_at(r, 20, &lat) || !rd_be32s_at(r, 24, &lon))
        return false;
    out("lat:%d ", lat);
    out("lon:%d", lon);
    return true;
}

// The BTP header and the ITS PDU header after it (at `at`, `left` bytes
// remaining): -1 after a truncation, 0 when malformed, else the bytes read.
int print_btp(print_context *ctx, const packet_reader *r, size_t at, uint32_t left)
{
    printer_out out{ctx, "print_btp"};
    if (left < 4) {
        out("%s", MALFORMED);
        return 0;
    }
    uint16_t dst, src;
    if (!rd_be16_at(r, at, &dst) || !rd_be16_at(r, at + 2, &src))
        return -1;
    out("; BTP Dst:%u Src:%u", dst, src);
    if (left - 4 < 2)
        return 4;
    uint8_t version, id;
    if (!rd_u8_at(r, at + 4, &version) || !rd_u8_at(r, at + 5, &id))
        return -1;
    printer_out{ctx, "print_btp_body"}("; ItsPduHeader v:%d t:%d-%s", version, id,
                                       value_to_name(its_message_names, "unknown (%u)", id));
    return 6;
}

void hand_to_default(print_context *ctx, const uint8_t *bp, size_t at, uint32_t left)
{
    if (ctx->verbose && !ctx->suppress_default_print && ctx->default_print_hook != nullptr) {
        const uint8_t *rest = ctx_advance(ctx, bp, at);
        if (rest != nullptr)
            ctx->default_print_hook(ctx, rest, left);
    }
}

} // namespace

const value_name its_message_names[] = {
    {0, "CAM"},   {1, "DENM"},   {101, "TPEGM"}, {102, "TSPDM"}, {103, "VPM"},
    {104, "SRM"}, {105, "SLAM"}, {106, "ecoCAM"}, {107, "ITM"},  {150, "SA"},
    {0, nullptr},
};

void geonet_print(print_context *ctx, const uint8_t *bp, uint32_t length, const link_address_info *src)
{
    printer_out out{ctx, "geonet_print"};
    out("GeoNet ");
    if (src != nullptr && src->address != nullptr)
        out("src:%s", src->formatter(ctx, src->address));
    out("; ");
    if (length < FIXED_PART) {
        out("%s", MALFORMED);
        return;
    }
    packet_reader r = reader_of(ctx, bp, length);
    uint8_t b0, b1, hop_limit;
    uint16_t payload;
    if (!rd_has(&r, 8) || !rd_u8_at(&r, 0, &b0) || !rd_u8_at(&r, 1, &b1) || !rd_be16_at(&r, 4, &payload) ||
        !rd_u8_at(&r, 7, &hop_limit)) {
        out("%s", TRUNC);
        return;
    }
    unsigned version = b0 >> 4, nh = b0 & 0x0f, type = b1 >> 4, subtype = b1 & 0x0f;
    out("v:%d ", version);
    out("NH:%d-%s ", nh, next_header_name(nh));
    out("HT:%d-%d-%s ", type, subtype, header_type_name(type, subtype));
    out("HopLim:%d ", hop_limit);
    out("Payload:%d ", payload);
    if (!print_long_pos_vector(ctx, &r)) {
        out("%s", TRUNC);
        return;
    }
    size_t at = FIXED_PART;
    uint32_t left = length - FIXED_PART;
    bool decode_btp = true;
    if (type == 0 || type == 1 || (type == 5 && subtype == 0)) {
        // no extended header
    } else if (type == 5 && subtype == 1) {
        if (left < 32) {
            out("%s", MALFORMED);
            return;
        }
        if (!rd_has_at(&r, at, 32)) {
            out("%s", TRUNC);
            return;
        }
        at += 32;
        left -= 32;
    } else {
        decode_btp = false;
    }
    if (decode_btp && (nh == 1 || nh == 2)) {
        int used = print_btp(ctx, &r, at, left);
        if (used < 0) {
            out("%s", TRUNC);
            return;
        }
        if (used == 0)
            return;
        at += (size_t)used;
        left -= (uint32_t)used;
    }
    hand_to_default(ctx, bp, at, left);
}

void calm_fast_print(print_context *ctx, const uint8_t *bp, uint32_t length, const link_address_info *src)
{
    printer_out out{ctx, "calm_fast_print"};
    packet_reader r = reader_of(ctx, bp, length);
    uint8_t src_ref, dst_ref;
    if (length < 2 || !rd_u8_at(&r, 0, &src_ref) || !rd_u8_at(&r, 1, &dst_ref)) {
        out("[|calm fast]");
        return;
    }
    out("CALM FAST");
    if (src != nullptr && src->address != nullptr)
        out(" src:%s", src->formatter(ctx, src->address));
    out("; ");
    out("SrcNwref:%d; ", src_ref);
    out("DstNwref:%d; ", dst_ref);
    hand_to_default(ctx, bp, 2, length - 2);
}

void geonet_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    geonet_print(ctx, p->bytes, p->length, p->src);
}

void calm_fast_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    calm_fast_print(ctx, p->bytes, p->length, p->src);
}
