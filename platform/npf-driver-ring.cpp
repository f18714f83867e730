// The packet driver's receive path: a worker thread per open device takes
// frames from the socket, in batches from its queue (recvmmsg) or in whole
// blocks of the receive ring once a driver buffer of 256 KB or more is
// set, puts back the VLAN tag the kernel took off, runs the filter where the
// kernel could not, and hands each frame to the working mode: the driver
// buffer (capture), the counters (statistics) or the dump file (dump).
#include "platform/npf-driver.h"

#include <arpa/inet.h>
#include <errno.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <poll.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <atomic>

#include "platform/npf-driver-device.h"

namespace npf_driver {

namespace {

std::atomic<bool> ring_enabled{true};

void buffer_packet(device &d, const record_header &h, const uint8_t *data)
{
    size_t need = (NPF_RECORD_HEADER_LENGTH + h.captured_length + 3u) & ~size_t{3};
    if (d.buffer.size() - buffered(d) < need) {
        d.buffer_drops++;
        return;
    }
    if (d.tail + need > d.buffer.size()) {
        memmove(d.buffer.data(), d.buffer.data() + d.head, buffered(d));
        d.tail -= d.head;
        d.head = 0;
    }
    uint8_t *at = d.buffer.data() + d.tail;
    memcpy(at, &h, sizeof h);
    memcpy(at + NPF_RECORD_HEADER_LENGTH, data, h.captured_length);
    size_t used = NPF_RECORD_HEADER_LENGTH + h.captured_length;
    memset(at + used, 0, need - used);
    d.tail += need;
    d.captured++;
}


struct receive_slot {
    alignas(8) uint8_t frame[slot_size];
    alignas(8) uint8_t control[CMSG_SPACE(sizeof(tpacket_auxdata)) + CMSG_SPACE(sizeof(timespec)) + 64];
    sockaddr_ll from;
};

// What the kernel told about one frame.
struct frame_info {
    uint32_t captured = 0, wire = 0;
    timespec stamp = {};
    bool tagged = false;
    uint16_t tci = 0, tpid = ETH_P_8021Q;
    uint8_t packet_type = PACKET_HOST;
};

// Filters one frame and hands it to the working mode. A tag the kernel
// took off is put back after the addresses first.
void deliver(device &d, const uint8_t *frame, frame_info f)
{
    if (f.packet_type == PACKET_OUTGOING && d.skip_outgoing)
        return;
    if (f.wire < f.captured)
        f.wire = f.captured;
    if (f.tagged && ethernet_framed(d) && f.captured >= 12) {
        d.scratch.resize(f.captured + 4);
        memcpy(d.scratch.data(), frame, 12);
        uint16_t tag[2] = {htons(f.tpid), htons(f.tci)};
        memcpy(d.scratch.data() + 12, tag, 4);
        memcpy(d.scratch.data() + 16, frame + 12, f.captured - 12);
        frame = d.scratch.data();
        f.captured += 4;
        f.wire += 4;
    } else {
        f.tagged = false;
    }
    uint32_t keep = f.captured;
    if (d.filter_in_user_space || (f.tagged && d.recheck_tagged)) {
        uint32_t verdict = run_user_filter(d, frame, f.wire, f.captured);
        if (verdict == 0)
            return;
        keep = std::min(verdict, f.captured);
    }
    record_header h = {};
    h.seconds = static_cast<uint32_t>(f.stamp.tv_sec);
    h.microseconds = static_cast<uint32_t>(f.stamp.tv_nsec / 1000);
    h.captured_length = keep;
    h.wire_length = f.wire;
    h.header_length = NPF_RECORD_HEADER_LENGTH;
    switch (d.mode) {
    case NPF_MODE_STATISTICS:
        d.stat_packets++;
        d.stat_bytes += f.wire;
        break;
    case NPF_MODE_DUMP:
        dump_packet(d, h, frame);
        break;
    default:
        buffer_packet(d, h, frame);
        break;
    }
}

// One frame taken with recvmmsg.
void handle_frame(device &d, receive_slot &slot, const msghdr &msg, uint32_t received_length)
{
    frame_info f;
    f.packet_type = slot.from.sll_pkttype;
    f.captured = std::min<uint32_t>(received_length, slot_size);
    f.wire = received_length;
    bool have_stamp = false;
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(const_cast<msghdr *>(&msg), c)) {
        if (c->cmsg_level == SOL_PACKET && c->cmsg_type == PACKET_AUXDATA &&
            c->cmsg_len >= CMSG_LEN(sizeof(tpacket_auxdata))) {
            tpacket_auxdata aux;
            memcpy(&aux, CMSG_DATA(c), sizeof aux);
            f.wire = aux.tp_len;
            if ((aux.tp_status & TP_STATUS_VLAN_VALID) != 0 || aux.tp_vlan_tci != 0) {
                f.tagged = true;
                f.tci = aux.tp_vlan_tci;
                if ((aux.tp_status & TP_STATUS_VLAN_TPID_VALID) != 0 && aux.tp_vlan_tpid != 0)
                    f.tpid = aux.tp_vlan_tpid;
            }
        } else if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS &&
                   c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
            memcpy(&f.stamp, CMSG_DATA(c), sizeof f.stamp);
            have_stamp = true;
        }
    }
    if (!have_stamp)
        clock_gettime(CLOCK_REALTIME, &f.stamp);
    deliver(d, slot.frame, f);
}

// The receive ring: blocks the kernel fills and hands over whole.
tpacket_block_desc *ring_block(device &d, uint32_t i)
{
    return reinterpret_cast<tpacket_block_desc *>(d.ring + size_t{i} * d.ring_block_size);
}

bool block_ready(device &d, uint32_t i)
{
    return (__atomic_load_n(&ring_block(d, i)->hdr.bh1.block_status, __ATOMIC_ACQUIRE) & TP_STATUS_USER) != 0;
}

void give_block_back(device &d, uint32_t i)
{
    __atomic_store_n(&ring_block(d, i)->hdr.bh1.block_status, TP_STATUS_KERNEL, __ATOMIC_RELEASE);
}

} // namespace

// The read event follows the driver buffer: signalled while at least the
// minimum to copy (at least one byte) is waiting.
void update_event(device &d)
{
    if (d.read_event < 0)
        return;
    bool ready = buffered(d) >= std::max<uint32_t>(d.min_to_copy, 1);
    if (ready && !d.event_signalled) {
        npf_event_set(d.read_event);
        d.event_signalled = true;
    } else if (!ready && d.event_signalled && !d.dump_ended) {
        npf_event_reset(d.read_event);
        d.event_signalled = false;
    }
}

void take_ring_blocks(device &d, bool keep)
{
    while (d.ring != nullptr && block_ready(d, d.ring_next)) {
        tpacket_block_desc *block = ring_block(d, d.ring_next);
        const uint8_t *base = reinterpret_cast<const uint8_t *>(block);
        uint32_t count = block->hdr.bh1.num_pkts;
        uint32_t offset = block->hdr.bh1.offset_to_first_pkt;
        for (uint32_t i = 0; keep && i < count && offset + sizeof(tpacket3_hdr) <= d.ring_block_size; i++) {
            const auto *h = reinterpret_cast<const tpacket3_hdr *>(base + offset);
            if (h->tp_mac + uint64_t{h->tp_snaplen} <= d.ring_block_size - offset) {
                frame_info f;
                f.captured = h->tp_snaplen;
                f.wire = h->tp_len;
                f.stamp.tv_sec = h->tp_sec;
                f.stamp.tv_nsec = h->tp_nsec;
                const auto *from =
                    reinterpret_cast<const sockaddr_ll *>(base + offset + TPACKET_ALIGN(sizeof(tpacket3_hdr)));
                f.packet_type = from->sll_pkttype;
                if ((h->tp_status & TP_STATUS_VLAN_VALID) != 0) {
                    f.tagged = true;
                    f.tci = static_cast<uint16_t>(h->hv1.tp_vlan_tci);
                    if ((h->tp_status & TP_STATUS_VLAN_TPID_VALID) != 0 && h->hv1.tp_vlan_tpid != 0)
                        f.tpid = h->hv1.tp_vlan_tpid;
                }
                deliver(d, base + offset + h->tp_mac, f);
            }
            if (h->tp_next_offset == 0)
                break;
            offset += h->tp_next_offset;
        }
        give_block_back(d, d.ring_next);
        d.ring_next = (d.ring_next + 1) % d.ring_block_count;
    }
}

void ring_unmap(device &d)
{
    if (d.ring != nullptr)
        munmap(d.ring, size_t{d.ring_block_size} * d.ring_block_count);
    d.ring = nullptr;
}

namespace {

void ring_teardown(device &d)
{
    if (d.ring == nullptr)
        return;
    munmap(d.ring, size_t{d.ring_block_size} * d.ring_block_count);
    d.ring = nullptr;
    tpacket_req3 none = {};
    setsockopt(d.sock, SOL_PACKET, PACKET_RX_RING, &none, sizeof none);
}

} // namespace

bool ring_setup(device &d, uint32_t driver_size)
{
    ring_teardown(d);
    if (!ring_enabled.load() || driver_size < ring_minimum_buffer)
        return false;
    int version = TPACKET_V3;
    if (setsockopt(d.sock, SOL_PACKET, PACKET_VERSION, &version, sizeof version) != 0)
        return false;
    uint64_t bytes = std::min<uint64_t>(std::max<uint64_t>(uint64_t{driver_size} * 2, ring_minimum_size), 1u << 30);
    tpacket_req3 request = {};
    request.tp_block_size = ring_block_bytes;
    request.tp_block_nr = static_cast<unsigned>(bytes / ring_block_bytes);
    request.tp_frame_size = 2048;
    request.tp_frame_nr = request.tp_block_nr * (ring_block_bytes / 2048);
    request.tp_retire_blk_tov = ring_retire_ms;
    if (setsockopt(d.sock, SOL_PACKET, PACKET_RX_RING, &request, sizeof request) != 0)
        return false;
    size_t size = size_t{request.tp_block_size} * request.tp_block_nr;
    void *map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, d.sock, 0);
    if (map == MAP_FAILED) {
        tpacket_req3 none = {};
        setsockopt(d.sock, SOL_PACKET, PACKET_RX_RING, &none, sizeof none);
        return false;
    }
    d.ring = static_cast<uint8_t *>(map);
    d.ring_block_size = request.tp_block_size;
    d.ring_block_count = request.tp_block_nr;
    d.ring_next = 0;
    return true;
}

void worker_main(device *d)
{
    std::vector<receive_slot> slots(batch_size);
    std::vector<mmsghdr> messages(batch_size);
    std::vector<iovec> io(batch_size);
    pollfd waits[2] = {{d->sock, POLLIN, 0}, {d->stop_event, POLLIN, 0}};
    for (;;) {
        int ready = poll(waits, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if ((waits[1].revents & POLLIN) != 0)
            break;
        if ((waits[0].revents & (POLLERR | POLLNVAL)) != 0 && (waits[0].revents & POLLIN) == 0)
            break;
        uint64_t generation;
        {
            std::lock_guard<std::mutex> hold(d->lock);
            if (d->ring != nullptr) {
                take_ring_blocks(*d, true);
                update_event(*d);
                continue;
            }
            generation = d->generation;
        }
        for (size_t i = 0; i < batch_size; i++) {
            io[i].iov_base = slots[i].frame;
            io[i].iov_len = slot_size;
            msghdr &m = messages[i].msg_hdr;
            m = msghdr{};
            m.msg_name = &slots[i].from;
            m.msg_namelen = sizeof slots[i].from;
            m.msg_iov = &io[i];
            m.msg_iovlen = 1;
            m.msg_control = slots[i].control;
            m.msg_controllen = sizeof slots[i].control;
            messages[i].msg_len = 0;
        }
        int got = recvmmsg(d->sock, messages.data(), batch_size, MSG_DONTWAIT | MSG_TRUNC, nullptr);
        if (got <= 0)
            continue;
        std::lock_guard<std::mutex> hold(d->lock);
        if (generation != d->generation || d->ring != nullptr)
            continue; // taken under a filter that has been replaced
        for (int i = 0; i < got; i++)
            handle_frame(*d, slots[i], messages[i].msg_hdr, messages[i].msg_len);
        update_event(*d);
    }
}

} // namespace npf_driver

using namespace npf_driver;

extern "C" void npf_driver_use_ring(int on) { ring_enabled.store(on != 0); }
