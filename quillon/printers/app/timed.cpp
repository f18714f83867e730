// TSP, the BSD time daemon's protocol: type, version and sequence number,
// the time of the time-setting messages, a LOOP message's hop count, and
// the host name. Every field lies within the datagram and the capture.
#include "printers/app/timed.h"
#include "printers/app/ntp.h"

#include "engine/names.h"
#include "engine/reader.h"

const char *const tsp_type_names[] = {
    "ANY",     "ADJTIME",  "ACK",     "MASTERREQ", "MASTERACK",  "SETTIME", "MASTERUP",
    "SLAVEUP", "ELECTION", "ACCEPT",  "REFUSE",    "CONFLICT",   "RESOLVE", "QUIT",
    "DATE",    "DATEREQ",  "DATEACK", "TRACEON",   "TRACEOFF",   "MSITE",   "MSITEREQ",
    "TEST",    "SETDATE",  "SETDATEREQ", "LOOP",
};

namespace {

const char TRUNC[] = " [|timed]";

enum {
    TSP_ADJTIME = 1,
    TSP_SETTIME = 5,
    TSP_SETDATE = 22,
    TSP_SETDATEREQ = 23,
    TSP_LOOP = 24,
};

const size_t TIME_OFFSET = 4;  // seconds and microseconds, or the hop count
const size_t NAME_OFFSET = 12; // the host name field
const size_t NAME_SIZE = 256;

} // namespace

void timed_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "timed_print"};
    packet_reader r = reader_of(ctx, bytes, length);
    uint8_t type, version;
    uint16_t sequence;
    if (!rd_u8_at(&r, 0, &type)) {
        out(" %s", TRUNC);
        return;
    }
    if (type < TSP_TYPE_COUNT)
        out("TSP_%s", tsp_type_names[type]);
    else
        out("(tsp_type %#x)", type);
    if (!rd_u8_at(&r, 1, &version)) {
        out(" %s", TRUNC);
        return;
    }
    out(" vers %u", version);
    if (!rd_le16_at(&r, 2, &sequence)) {
        out(" %s", TRUNC);
        return;
    }
    out(" seq %u", sequence);

    if (type == TSP_ADJTIME || type == TSP_SETTIME || type == TSP_SETDATE ||
        type == TSP_SETDATEREQ) {
        int32_t seconds, microseconds;
        if (!rd_be32s_at(&r, TIME_OFFSET, &seconds) ||
            !rd_be32s_at(&r, TIME_OFFSET + 4, &microseconds)) {
            out(" %s", TRUNC);
            return;
        }
        if (microseconds < 0)
            return;
        out(" time ");
        long sec = seconds, usec = microseconds;
        if (sec < 0 && usec != 0) {
            // A negative time: the seconds towards zero, the rest as the
            // microseconds below them.
            if (sec == -1)
                out("-");
            sec++;
            usec = 1000000 - usec;
        }
        out("%ld.%06ld", sec, usec);
    } else if (type == TSP_LOOP) {
        uint8_t hops;
        if (!rd_u8_at(&r, TIME_OFFSET, &hops)) {
            out(" %s", TRUNC);
            return;
        }
        out(" hopcnt %u", hops);
    }

    const uint8_t *name;
    if (!rd_bytes_at(&r, NAME_OFFSET, NAME_SIZE, &name)) {
        out(" %s", TRUNC);
        return;
    }
    out(" name ");
    if (fn_print(ctx, name, name + NAME_SIZE))
        out(" %s", TRUNC);
}

void timed_udp_print(print_context *ctx, const port_payload *p)
{
    timed_print(ctx, p->bytes, p->length);
}
