// Network load-balancing heartbeat: bytes 0-7 are not printed; the host
// priority (little-endian) at 8, the cluster address at 12, the host
// address at 16.
#include "printers/app/msnlb.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"

void msnlb_print(print_context *ctx, const uint8_t *bp)
{
    printer_out out{ctx, "msnlb_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint32_t priority;
    const uint8_t *cluster, *host;
    if (!rd_has(&r, 20) || !rd_le32_at(&r, 8, &priority) || !rd_bytes_at(&r, 12, 4, &cluster) ||
        !rd_bytes_at(&r, 16, 4, &host)) {
        out("[|MS NLB]");
        return;
    }
    out("MS NLB heartbeat, host priority: %u,", priority);
    out(" cluster IP: %s,", getname(ctx, cluster));
    out(" host IP: %s", getname(ctx, host));
}

void msnlb_ethertype_print(print_context *ctx, const ethertype_payload *p) { msnlb_print(ctx, p->bytes); }
