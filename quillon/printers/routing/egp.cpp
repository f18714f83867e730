// EGP: a 16-byte header (version, type, code, status, checksum, AS,
// sequence and a type-dependent part), and for updates the blocks of
// gateways with their distances and networks.
#include "printers/routing/egp.h"

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"

namespace {

const uint32_t HEADER_LEN = 16;

enum {
    EGP_UPDATE = 1,
    EGP_POLL = 2,
    EGP_ACQUIRE = 3,
    EGP_REACH = 5,
    EGP_ERROR = 8,
};

const char *const egp_acquire_codes[] = {"request", "confirm", "refuse", "cease", "cease_ack"};
const char *const egp_acquire_status[] = {"unspecified",
                                          "active_mode",
                                          "passive_mode",
                                          "insufficient_resources",
                                          "administratively_prohibited",
                                          "going_down",
                                          "parameter_violation",
                                          "protocol_violation"};
const char *const egp_reach_codes[] = {"hello", "i-h-u"};
const char *const egp_status_names[] = {"indeterminate", "up", "down"};
const char *const egp_error_reasons[] = {"unspecified",
                                         "bad_EGP_header_format",
                                         "bad_EGP_data_field_format",
                                         "reachability_info_unavailable",
                                         "excessive_polling_rate",
                                         "no_response",
                                         "unsupported_version"};

void print_status(const printer_out &out, uint8_t status)
{
    if (status <= 2)
        out(" state:%s", egp_status_names[status]);
    else
        out(" [status %d]", status);
}

} // namespace

void egpnrprint(print_context *ctx, const uint8_t *egp, uint32_t length)
{
    printer_out out{ctx, "egpnrprint"};
    packet_reader r = reader_of_captured(ctx, egp);
    const char TRUNC[] = "[|]";
    uint8_t source[4] = {0, 0, 0, 0};
    uint8_t n_int = 0, n_ext = 0;
    if (!rd_copy_at(&r, 12, source, 4) || !rd_u8_at(&r, 10, &n_int) ||
        !rd_u8_at(&r, 11, &n_ext) || length < HEADER_LEN) {
        out("%s", TRUNC);
        return;
    }
    // Network bytes of the source network by its class; the gateways
    // carry the other (host) bytes. Outside classes A to C a gateway
    // carries all four bytes.
    unsigned net_len = source[0] < 128 ? 1 : source[0] < 192 ? 2 : source[0] < 224 ? 3 : 0;
    unsigned host_len = 4 - net_len;
    rd_skip(&r, HEADER_LEN);
    uint32_t left = length - HEADER_LEN;
    unsigned gateways = (unsigned)n_int + n_ext;
    for (unsigned g = 0; g < gateways; g++) {
        uint8_t gw[4] = {0, 0, 0, 0};
        for (unsigned i = 0; i < net_len; i++)
            gw[i] = source[i];
        uint8_t distances = 0;
        if (left < host_len + 1 || !rd_copy_at(&r, 0, gw + net_len, host_len) ||
            !rd_u8_at(&r, host_len, &distances)) {
            out("%s", TRUNC);
            return;
        }
        rd_skip(&r, host_len + 1);
        left -= host_len + 1;
        out(" %s %s ", g < n_int ? "int" : "ext", getname(ctx, gw));
        out("(");
        for (unsigned d = 0; d < distances; d++) {
            uint8_t distance = 0, networks = 0;
            if (left < 2 || !rd_u8_at(&r, 0, &distance) || !rd_u8_at(&r, 1, &networks)) {
                out("%s", TRUNC);
                return;
            }
            out("%sd%d:", d == 0 ? "" : ", ", distance);
            rd_skip(&r, 2);
            left -= 2;
            for (unsigned n = 0; n < networks; n++) {
                uint8_t net[4] = {0, 0, 0, 0};
                if (left < 1 || !rd_u8_at(&r, 0, &net[0])) {
                    out("%s", TRUNC);
                    return;
                }
                unsigned len = (net[0] & 0x80) == 0 ? 1 : (net[0] & 0xc0) == 0x80 ? 2 : 3;
                if (left < len || !rd_copy_at(&r, 0, net, len)) {
                    out("%s", TRUNC);
                    return;
                }
                rd_skip(&r, len);
                left -= len;
                out(" %s", getname(ctx, net));
            }
        }
        out(")");
    }
}

void egp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "egp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    if (length < HEADER_LEN || !rd_has(&r, HEADER_LEN)) {
        out("[|egp]");
        return;
    }
    uint8_t version = 0, type = 0, code = 0, status = 0;
    uint16_t as = 0, seq = 0;
    rd_u8_at(&r, 0, &version);
    rd_u8_at(&r, 1, &type);
    rd_u8_at(&r, 2, &code);
    rd_u8_at(&r, 3, &status);
    rd_be16_at(&r, 6, &as);
    rd_be16_at(&r, 8, &seq);
    if (ctx->verbose < 1) {
        out("EGPv%u, AS %u, seq %u, length %u", version, as, seq, length);
        return;
    }
    out("EGPv%u, length %u", version, length);
    if (version != 2) {
        out("[version %d]", version);
        return;
    }
    switch (type) {
    case EGP_UPDATE: {
        out(" update");
        if (status & 0x80) {
            out(" unsolicited");
            status &= 0x7f;
        }
        print_status(out, status);
        const uint8_t *source = nullptr;
        uint8_t n_int = 0, n_ext = 0;
        rd_bytes_at(&r, 12, 4, &source);
        rd_u8_at(&r, 10, &n_int);
        rd_u8_at(&r, 11, &n_ext);
        out(" %s int %d ext %d", getname(ctx, source), n_int, n_ext);
        egpnrprint(ctx, bytes, length);
        break;
    }
    case EGP_POLL: {
        out(" poll");
        print_status(out, status);
        const uint8_t *source = nullptr;
        rd_bytes_at(&r, 12, 4, &source);
        out(" net:%s", getname(ctx, source));
        break;
    }
    case EGP_ACQUIRE: {
        out(" acquire");
        uint16_t hello = 0, poll = 0;
        rd_be16_at(&r, 10, &hello);
        rd_be16_at(&r, 12, &poll);
        if (code <= 1) {
            out(" %s", egp_acquire_codes[code]);
            if (status <= 2)
                out(" %s", egp_acquire_status[status]);
            else
                out(" [status %d]", status);
            out(" hello:%d poll:%d", hello, poll);
        } else if (code <= 4) {
            out(" %s", egp_acquire_codes[code]);
            if (status == 0 || (status >= 3 && status <= 7))
                out(" %s", egp_acquire_status[status]);
            else
                out("[status %d]", status);
        } else {
            out("[code %d]", code);
        }
        break;
    }
    case EGP_REACH:
        if (code <= 1) {
            out(" %s", egp_reach_codes[code]);
            print_status(out, status);
        } else {
            out("[reach code %d]", code);
        }
        break;
    case EGP_ERROR: {
        out(" error");
        print_status(out, status);
        uint16_t reason = 0;
        rd_be16_at(&r, 10, &reason);
        if (reason <= 6)
            out(" %s", egp_error_reasons[reason]);
        else
            out(" [reason %d]", reason);
        break;
    }
    default:
        out("[type %d]", type);
        break;
    }
}

void egp_protocol_print(print_context *ctx, const ip_payload *p)
{
    egp_print(ctx, p->bytes, p->length);
}
