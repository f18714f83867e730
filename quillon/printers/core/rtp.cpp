// Media over UDP: RTP (versions 1 and 2), RTCP reports and vat/vt.
#include "printers/core/rtp.h"
#include "printers/core/tcp.h"

#include "engine/reader.h"

void rtp_print(print_context *ctx, const uint8_t *payload, uint32_t len, const uint8_t *udp_header)
{
    printer_out out{ctx, "rtp_print"};
    packet_reader r = reader_of_captured(ctx, payload);
    packet_reader u = reader_of_captured(ctx, udp_header);
    uint32_t w0, w1;
    uint16_t ulen;
    if (!rd_be32_at(&r, 0, &w0) || !rd_be32_at(&r, 4, &w1) || !rd_be16_at(&u, 4, &ulen)) {
        out(" [|rtp]");
        return;
    }
    int dlen = (int)ulen - 16;
    int words = (int)(len / 4) - 2;
    const char *name;
    bool hasopt = false, hasext = false, marker;
    uint32_t ct;
    size_t pos; // word index of the option walk
    if ((w0 >> 30) == 1) {
        name = "rtpv1";
        hasopt = (w0 & 0x800000) != 0;
        ct = (w0 >> 16) & 0x3f;
        marker = (w0 & 0x400000) != 0;
        pos = 2;
    } else {
        name = "rtp";
        hasext = (w0 & 0x10000000) != 0;
        ct = (w0 >> 16) & 0x7f;
        marker = (w0 & 0x800000) != 0;
        dlen -= 4;
        pos = 3;
        words -= 1;
    }
    out("udp/%s %d c%d %s%s %d %u", name, dlen, (int)ct, hasopt || hasext ? "+" : "",
        marker ? "*" : "", (int)(w0 & 0xffff), w1);
    if (!ctx->verbose)
        return;
    uint32_t w2;
    if (!rd_be32_at(&r, 8, &w2)) {
        out(" [|rtp]");
        return;
    }
    out(" %u", w2);
    uint32_t w;
    if (hasopt) {
        do {
            if (!rd_be32_at(&r, pos * 4, &w)) {
                out(" [|rtp]");
                return;
            }
            int optlen = (int)((w >> 16) & 0xff);
            if (optlen == 0 || optlen > words) {
                out(" !opt");
                return;
            }
            words -= optlen;
            pos += (size_t)optlen;
        } while ((w & 0x80000000) == 0);
    }
    if (hasext) {
        if (!rd_be32_at(&r, pos * 4, &w)) {
            out(" [|rtp]");
            return;
        }
        int extlen = (int)(w & 0xffff) + 1;
        if (extlen > words) {
            out(" !ext");
            return;
        }
        pos += (size_t)extlen;
    }
    if (!rd_be32_at(&r, pos * 4, &w)) {
        out(" [|rtp]");
        return;
    }
    if (ct == 0x1f)
        out(" 0x%04x", w >> 16);
}

const uint8_t *rtcp_print(print_context *ctx, const uint8_t *packet, const uint8_t *end)
{
    printer_out out{ctx, "rtcp_print"};
    // Everything read lies below `end` and in the capture.
    size_t room = bytes_before(packet, end);
    packet_reader r = reader_of(ctx, packet, room);
    uint8_t flags, type;
    uint16_t lenfield;
    uint32_t ssrc;
    if (!rd_has(&r, 8) || !rd_u8_at(&r, 0, &flags) || !rd_u8_at(&r, 1, &type) ||
        !rd_be16_at(&r, 2, &lenfield) || !rd_be32_at(&r, 4, &ssrc)) {
        out(" [|rtcp]");
        return end;
    }
    int bytelen = ((int)lenfield + 1) * 4;
    int count = flags & 0x1f;
    size_t off = 8;
    switch (type) {
    case 200: {
        out(" sr");
        if (bytelen != count * 24 + 28)
            out(" [%d]", bytelen);
        if (ctx->verbose)
            out(" %u", ssrc);
        uint32_t secs, frac, ts, pkts, octets;
        if (!rd_be32_at(&r, 8, &secs) || !rd_be32_at(&r, 12, &frac) ||
            !rd_be32_at(&r, 16, &ts) || !rd_be32_at(&r, 20, &pkts) ||
            !rd_be32_at(&r, 24, &octets)) {
            out(" [|rtcp]");
            return end;
        }
        double t = (double)secs + (double)frac * (1.0 / 4294967296.0);
        out(" @%.2f %u %up %ub", t, ts, pkts, octets);
        off = 28;
        break;
    }
    case 201:
        out(" rr");
        if (bytelen != count * 24 + 8)
            out(" [%d]", bytelen);
        if (ctx->verbose)
            out(" %u", ssrc);
        break;
    case 202:
        out(" sdes %d", bytelen);
        if (ctx->verbose)
            out(" %u", ssrc);
        count = 0;
        break;
    case 203:
        out(" bye %d", bytelen);
        if (ctx->verbose)
            out(" %u", ssrc);
        count = 0;
        break;
    default:
        out(" type-0x%x %d", type, bytelen);
        count = 0;
        break;
    }
    if (count > 1)
        out(" c%d", count);
    for (int i = 0; i < count; i++, off += 24) {
        uint32_t bssrc, lost, highest, jitter, lsr, dlsr;
        if (!rd_be32_at(&r, off, &bssrc) || !rd_be32_at(&r, off + 4, &lost) ||
            !rd_be32_at(&r, off + 8, &highest) || !rd_be32_at(&r, off + 12, &jitter) ||
            !rd_be32_at(&r, off + 16, &lsr) || !rd_be32_at(&r, off + 20, &dlsr)) {
            out(" [|rtcp]");
            return end;
        }
        if (ctx->verbose)
            out(" %u", bssrc);
        out(" %ul %us %uj @%.2f+%.2f", lost & 0xffffff, highest, jitter,
            (double)lsr * (1.0 / 65536.0), (double)dlsr * (1.0 / 65536.0));
    }
    // The next packet; one whose length runs past `end` ends the caller's loop.
    if ((size_t)bytelen >= room)
        return end;
    return packet + bytelen;
}

void vat_print(print_context *ctx, const uint8_t *payload, const uint8_t *udp_header)
{
    printer_out out{ctx, "vat_print"};
    packet_reader r = reader_of_captured(ctx, payload);
    packet_reader u = reader_of_captured(ctx, udp_header);
    uint16_t ts, ulen;
    if (!rd_be16_at(&r, 0, &ts)) {
        out(" [|vat]");
        return;
    }
    if (ts & 0xf060) {
        if (!rd_be16_at(&u, 4, &ulen)) {
            out(" [|vat]");
            return;
        }
        out("udp/vt %u %d / %d", (unsigned)(ulen - 8), ts & 0x3ff, ts >> 10);
        return;
    }
    uint32_t w0, w1;
    if (!rd_be32_at(&r, 0, &w0) || !rd_be32_at(&r, 4, &w1) || !rd_be16_at(&u, 4, &ulen)) {
        out(" [|vat]");
        return;
    }
    out("udp/vat %u c%d %u%s", (unsigned)(ulen - 16), (int)(w0 & 0xffff), w1,
        (w0 & 0x800000) ? "*" : "");
    if (w0 & 0x1f0000)
        out(" f%d", (int)((w0 >> 16) & 0x1f));
    if (w0 & 0x3f000000)
        out(" s%d", (int)((w0 >> 24) & 0x3f));
}

void vat_udp_print(print_context *ctx, const port_payload *p)
{
    vat_print(ctx, p->bytes, p->transport_header);
}
