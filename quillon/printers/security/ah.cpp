// IPsec AH, IPComp and the enc link type.
#include "printers/security/ah.h"

#include <string.h>

#include "engine/reader.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/core/null.h"

int ah_print(print_context *ctx, const uint8_t *bp)
{
    printer_out out{ctx, "ah_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t words;
    uint32_t spi, seq;
    if (!rd_u8_at(&r, 1, &words) || !rd_be32_at(&r, 4, &spi)) {
        out("[|AH]");
        return -1;
    }
    int sumlen = words * 4;
    out("AH(spi=0x%08x", spi);
    if (ctx->verbose)
        out(",sumlen=%d", sumlen);
    if (!rd_be32_at(&r, 8, &seq)) {
        out("[|AH]");
        return -1;
    }
    out(",seq=0x%x", seq);
    if (!rd_has(&r, (size_t)sumlen + 8)) {
        out("[truncated]):");
        return -1;
    }
    out("): ");
    return sumlen + 8;
}

int ah_ip_print(print_context *ctx, const ip_payload *p, int *, int *)
{
    return ah_print(ctx, p->bytes);
}

void ipcomp_print(print_context *ctx, const uint8_t *bp)
{
    printer_out out{ctx, "ipcomp_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint16_t cpi;
    if (!rd_be16_at(&r, 2, &cpi)) {
        out("[|IPCOMP]");
        return;
    }
    out("IPComp(cpi=0x%04x)", cpi);
}

void ipcomp_protocol_print(print_context *ctx, const ip_payload *p) { ipcomp_print(ctx, p->bytes); }

namespace {

const uint32_t ENC_CONFIDENTIAL = 0x0400;
const uint32_t ENC_AUTHENTIC = 0x0800;
const uint32_t ENC_HEADER_LENGTH = 12;

} // namespace

uint32_t enc_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "enc_if_print"};
    // The family and flags are in the byte order of the host that captured
    // (little-endian here, as on the systems that write these captures).
    packet_reader r = reader_of(ctx, bytes, h->captured_length);
    uint32_t family, spi, flags;
    if (!rd_le32_at(&r, 0, &family) || !rd_be32_at(&r, 4, &spi) || !rd_le32_at(&r, 8, &flags)) {
        out("[|enc]");
        return ENC_HEADER_LENGTH;
    }
    if (flags == 0) {
        out("(unprotected): ");
    } else {
        out("(");
        if (flags & ENC_AUTHENTIC) {
            out("authentic");
            out(flags == ENC_AUTHENTIC ? "): " : ",");
            flags &= ~ENC_AUTHENTIC;
        }
        if (flags & ENC_CONFIDENTIAL) {
            out("confidential");
            out(flags == ENC_CONFIDENTIAL ? "): " : ",");
        }
    }
    out("SPI 0x%08x: ", spi);

    const uint8_t *payload = bytes + ENC_HEADER_LENGTH;
    uint32_t length = h->wire_length > ENC_HEADER_LENGTH ? h->wire_length - ENC_HEADER_LENGTH : 0;
    // The BSD family numbers: IPv4 is 2, IPv6 is one of the numbers the
    // systems gave it (24, 28, 30).
    const char *family_name = value_to_name(bsd_af_names, nullptr, family);
    if (family == 2)
        ip_print(ctx, payload, length);
    else if (strcmp(family_name, "IPv6") == 0)
        ip6_print(ctx, payload, length);
    return ENC_HEADER_LENGTH;
}
