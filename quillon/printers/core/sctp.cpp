// SCTP packets: addresses and ports, then each chunk, with DATA, INIT,
// INIT ACK and SACK decoded and DATA payloads handed on.
#include "printers/core/sctp.h"

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = "[|sctp]";

const value_name sctp_chunk_names[] = {
    {0, "DATA"},          {1, "INIT"},         {2, "INIT ACK"},    {3, "SACK"},
    {4, "HB REQ"},        {5, "HB ACK"},       {6, "ABORT"},       {7, "SHUTDOWN"},
    {8, "SHUTDOWN ACK"},  {9, "OP ERR"},       {10, "COOKIE ECHO"}, {11, "COOKIE ACK"},
    {12, "ECN ECHO"},     {13, "ECN CWR"},     {14, "SHUTDOWN COMPLETE"},
    {192, "FOR CUM TSN"}, {193, "REL CTRL"},   {194, "REL CTRL ACK"}, {0, nullptr},
};

const value_name sctp_ppid_names[] = {
    {1, "ISDN Q.921"}, {2, "M2UA"},      {3, "M3UA"},      {4, "SUA"},       {5, "M2PA"},
    {6, "V5.2"},       {7, "H.248"},     {8, "BICC"},      {9, "TALI"},      {10, "DUA"},
    {11, "ASAP"},      {12, "ENRP"},     {13, "H.323"},    {14, "Q.IPC"},    {15, "SIMCO"},
    {16, "DDPSC"},     {17, "DDPSSC"},   {18, "S1AP"},     {19, "RUA"},      {20, "HNBAP"},
    {21, "ForCES HP"}, {22, "ForCES MP"}, {23, "ForCES LP"}, {24, "SBc-AP"}, {25, "NBAP"},
    {27, "X2AP"},      {0, nullptr},
};

const value_name forces_channel_names[] = {
    {6704, "ForCES HP"}, {6705, "ForCES MP"}, {6706, "ForCES LP"}, {0, nullptr},
};

bool is_forces_port(uint16_t port) { return port >= 6704 && port <= 6706; }

enum {
    SCTP_DATA = 0,
    SCTP_INITIATION = 1,
    SCTP_INITIATION_ACK = 2,
    SCTP_SELECTIVE_ACK = 3,
};

const uint8_t SCTP_DATA_UNORDERED = 0x04;
const uint8_t SCTP_DATA_FIRST_FRAG = 0x02;
const uint8_t SCTP_DATA_LAST_FRAG = 0x01;
const uint32_t PPID_M3UA = 3;

} // namespace

void sctp_print(print_context *ctx, const uint8_t *bytes, const uint8_t *ip_header,
                uint32_t length)
{
    printer_out out{ctx, "sctp_print"};
    if (length < 12) {
        out("truncated-sctp - %ld bytes missing!", (long)(12 - length));
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t sport, dport;
    if (!rd_has(&r, 12) || !rd_be16_at(&r, 0, &sport) || !rd_be16_at(&r, 2, &dport)) {
        out("%s", TRUNC);
        return;
    }
    packet_reader ip = reader_of_captured(ctx, ip_header);
    uint8_t vhl = 0;
    rd_u8_at(&ip, 0, &vhl);
    const uint8_t *src, *dst;
    if ((vhl >> 4) == 6) {
        if (!rd_bytes_at(&ip, 8, 16, &src) || !rd_bytes_at(&ip, 24, 16, &dst)) {
            out("%s", TRUNC);
            return;
        }
        out("%s.%d > %s.%d: sctp", getname6(ctx, src), sport, getname6(ctx, dst), dport);
    } else {
        if (!rd_bytes_at(&ip, 12, 4, &src) || !rd_bytes_at(&ip, 16, 4, &dst)) {
            out("%s", TRUNC);
            return;
        }
        out("%s.%d > %s.%d: sctp", getname(ctx, src), sport, getname(ctx, dst), dport);
    }
    bool forces = false;
    for (uint16_t port : {sport, dport}) {
        if (is_forces_port(port)) {
            out("[%s]", value_to_name(forces_channel_names, nullptr, port));
            forces = true;
        }
    }

    uint32_t remaining = length - 12;
    if (remaining == 0)
        return;
    const char *sep = ctx->verbose >= 2 ? "\n\t" : " (";
    rd_skip(&r, 12);
    int n = 0;
    while (remaining != 0) {
        n++;
        if (remaining < 4) {
            out("%s%d) [chunk descriptor cut off at end of packet]", sep, n);
            return;
        }
        uint8_t type, flags;
        uint16_t len;
        if (!rd_u8_at(&r, 0, &type) || !rd_u8_at(&r, 1, &flags) || !rd_be16_at(&r, 2, &len)) {
            out("%s", TRUNC);
            return;
        }
        if (len < 4) {
            out("%s%d) [Bad chunk length %u, < size of chunk descriptor]", sep, n, len);
            return;
        }
        if (len > remaining) {
            out("%s%d) [Bad chunk length %u, > remaining data in packet]", sep, n, len);
            return;
        }
        uint32_t pad = (4 - len % 4) % 4;
        if (!rd_has(&r, len)) {
            out("%s", TRUNC);
            return;
        }
        out("%s%d) ", sep, n);
        out("[%s] ", value_to_name(sctp_chunk_names, "Unknown chunk type: 0x%x", type));
        // The chunk's value, wholly captured.
        packet_reader v = rd_sub(&r, 4, len - 4u);
        rd_skip(&r, len);
        remaining -= len;
        auto bogus = [&] { out("bogus chunk length %u]", len); };

        switch (type) {
        case SCTP_DATA: {
            bool any = false;
            if (flags & SCTP_DATA_UNORDERED) {
                out("(U)");
                any = true;
            }
            if (flags & SCTP_DATA_FIRST_FRAG) {
                out("(B)");
                any = true;
            }
            if (flags & SCTP_DATA_LAST_FRAG) {
                out("(E)");
                any = true;
            }
            if (any)
                out(" ");
            uint32_t tsn, ppid;
            uint16_t sid, sseq;
            if (!rd_be32_at(&v, 0, &tsn) || !rd_be16_at(&v, 4, &sid) || !rd_be16_at(&v, 6, &sseq) ||
                !rd_be32_at(&v, 8, &ppid)) {
                bogus();
                return;
            }
            out("[TSN: %u] ", tsn);
            out("[SID: %u] ", sid);
            out("[SSEQ %u] ", sseq);
            out("[PPID %s] ", value_to_name(sctp_ppid_names, "0x%x", ppid));
            if (ppid >= 21 && ppid <= 23)
                forces = true;
            rd_skip(&v, 12);
            uint32_t plen = (uint32_t)rd_left(&v);
            if (plen == 0) {
                bogus();
                return;
            }
            const uint8_t *payload = v.cur;
            payload_fn forces_fn = forces ? find_payload_printer("forces") : nullptr;
            payload_fn m3ua_fn = ppid == PPID_M3UA ? find_payload_printer("m3ua") : nullptr;
            if (forces) {
                if (forces_fn != nullptr)
                    forces_fn(ctx, payload, plen);
            } else if (ctx->verbose >= 2) {
                if (m3ua_fn != nullptr) {
                    m3ua_fn(ctx, payload, plen);
                } else {
                    out("[Payload");
                    if (!ctx->suppress_default_print) {
                        out(":");
                        ctx->default_print_hook(ctx, payload, plen);
                    }
                    out("]");
                }
            }
            break;
        }
        case SCTP_INITIATION:
        case SCTP_INITIATION_ACK: {
            uint32_t tag, rwnd, tsn;
            uint16_t os, mis;
            if (!rd_has(&v, 16) || !rd_be32_at(&v, 0, &tag) || !rd_be32_at(&v, 4, &rwnd) ||
                !rd_be16_at(&v, 8, &os) || !rd_be16_at(&v, 10, &mis) || !rd_be32_at(&v, 12, &tsn)) {
                bogus();
                return;
            }
            out("[init tag: %u] ", tag);
            out("[rwnd: %u] ", rwnd);
            out("[OS: %u] ", os);
            out("[MIS: %u] ", mis);
            out("[init TSN: %u] ", tsn);
            break;
        }
        case SCTP_SELECTIVE_ACK: {
            uint32_t cum, rwnd;
            uint16_t ngaps, ndups;
            if (!rd_be32_at(&v, 0, &cum) || !rd_be32_at(&v, 4, &rwnd) ||
                !rd_be16_at(&v, 8, &ngaps) || !rd_be16_at(&v, 10, &ndups)) {
                bogus();
                return;
            }
            out("[cum ack %u] ", cum);
            out("[a_rwnd %u] ", rwnd);
            out("[#gap acks %u] ", ngaps);
            out("[#dup tsns %u] ", ndups);
            rd_skip(&v, 12);
            for (unsigned k = 1; k <= ngaps && rd_left(&v) != 0; k++) {
                uint16_t start, end;
                if (!rd_be16(&v, &start) || !rd_be16(&v, &end)) {
                    bogus();
                    return;
                }
                out("\n\t\t[gap ack block #%d: start = %u, end = %u] ", k, cum + start, cum + end);
            }
            for (unsigned k = 1; k <= ndups && rd_left(&v) != 0; k++) {
                uint32_t tsn;
                if (!rd_be32(&v, &tsn)) {
                    bogus();
                    return;
                }
                out("\n\t\t[dup TSN #%u: %u] ", k, tsn);
            }
            break;
        }
        default:
            break;
        }
        if (ctx->verbose < 2)
            sep = ", (";
        if (pad > 0) {
            // Padding that would run past the SCTP length ends the walk:
            // this was the last chunk.
            if (pad > remaining)
                return;
            if (!rd_skip(&r, pad)) {
                out("%s", TRUNC);
                return;
            }
            remaining -= pad;
        }
    }
}

void sctp_protocol_print(print_context *ctx, const ip_payload *p)
{
    sctp_print(ctx, p->bytes, p->ip_header, p->length);
}
