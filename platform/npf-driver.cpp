#include "platform/npf-driver.h"

#include <net/if.h>
#include <arpa/inet.h>
#include <errno.h>
#include <linux/filter.h>
#include <linux/if_arp.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/error-text.h"
#include "platform/ip-helper.h"
#include "platform/service-manager.h"

namespace {

std::atomic<npf_bpf_validate_fn> bpf_validate_hook{nullptr};
std::atomic<npf_bpf_filter_fn> bpf_filter_hook{nullptr};

constexpr uint32_t default_buffer_size = 1000000;
constexpr uint32_t default_min_to_copy = 16000;
constexpr uint64_t socket_queue_minimum = 16u << 20;
// The receive ring, made when a driver buffer from 256 KB up is set: at
// least 4 MB in blocks of 128 KB (a block holds the largest frame), handed
// over when full or after 2 ms.
constexpr uint32_t ring_minimum_buffer = 256u << 10;
constexpr uint64_t ring_minimum_size = 4u << 20;
constexpr uint32_t ring_block_bytes = 128u << 10;
constexpr unsigned ring_retire_ms = 2;
std::atomic<bool> ring_enabled{true};
constexpr size_t batch_size = 32;
constexpr size_t slot_size = 65536 + 256; // the largest frame (loopback) and room for a VLAN tag
constexpr uint32_t max_kernel_instructions = 4096;
constexpr uint32_t dump_snapshot = 262144;

int fail(int code)
{
    platform_set_last_error(code);
    return 0;
}

struct record_header {
    uint32_t seconds;
    uint32_t microseconds;
    uint32_t captured_length;
    uint32_t wire_length;
    uint16_t header_length;
    uint16_t padding;
};
static_assert(sizeof(record_header) == NPF_RECORD_HEADER_LENGTH, "driver record header");

struct device {
    int sock = -1;
    int stop_event = -1;
    int ifindex = 0;
    std::string ifname;
    uint32_t arp_type = ARPHRD_ETHER;
    std::thread worker;

    std::mutex lock; // everything below
    std::vector<uint8_t> buffer;
    size_t head = 0, tail = 0; // unread records are [head, tail)
    uint32_t min_to_copy = default_min_to_copy;
    int read_event = -1;
    bool event_signalled = false;
    uint32_t mode = NPF_MODE_CAPTURE;
    bool skip_outgoing = false;
    uint32_t num_writes = 1;

    std::vector<sock_filter> user_program; // run here on every packet, or on tagged ones
    bool filter_in_user_space = false;
    bool recheck_tagged = false;
    uint64_t generation = 0;
    std::vector<uint8_t> scratch; // a frame with its tag put back

    uint8_t *ring = nullptr; // receive ring, when in use
    uint32_t ring_block_size = 0, ring_block_count = 0, ring_next = 0;

    uint64_t kernel_packets = 0, kernel_drops = 0, buffer_drops = 0, captured = 0;
    uint64_t interface_drops_at_open = 0;
    uint64_t stat_packets = 0, stat_bytes = 0;

    FILE *dump = nullptr;
    uint64_t dump_max_size = 0, dump_max_packets = 0, dump_bytes = 0, dump_packets = 0;
    bool dump_ended = false;

    uint32_t packet_filter = 0;
    bool promiscuous = false;
    uint32_t lookahead = 0;
};

// Never destroyed: a program may exit with devices open, whose worker
// threads still run then.
std::mutex &devices_lock = *new std::mutex;
std::map<int, std::shared_ptr<device>> &devices = *new std::map<int, std::shared_ptr<device>>;

std::shared_ptr<device> find_device(int handle)
{
    std::lock_guard<std::mutex> hold(devices_lock);
    auto where = devices.find(handle);
    return where == devices.end() ? nullptr : where->second;
}

bool ethernet_framed(const device &d) { return d.arp_type == ARPHRD_ETHER || d.arp_type == ARPHRD_LOOPBACK; }

size_t buffered(const device &d) { return d.tail - d.head; }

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

void end_dump(device &d)
{
    if (d.dump != nullptr) {
        fclose(d.dump);
        d.dump = nullptr;
    }
    d.dump_ended = true;
    if (d.read_event >= 0) {
        npf_event_set(d.read_event);
        d.event_signalled = true;
    }
}

void dump_packet(device &d, const record_header &h, const uint8_t *data)
{
    if (d.dump == nullptr || d.dump_ended)
        return;
    uint64_t size = 16 + h.captured_length;
    if (d.dump_max_size != 0 && d.dump_bytes + size > d.dump_max_size) {
        end_dump(d);
        return;
    }
    uint32_t head[4] = {h.seconds, h.microseconds, h.captured_length, h.wire_length};
    if (fwrite(head, sizeof head, 1, d.dump) != 1 || fwrite(data, 1, h.captured_length, d.dump) != h.captured_length) {
        end_dump(d);
        return;
    }
    d.dump_bytes += size;
    d.dump_packets++;
    if (d.dump_max_packets != 0 && d.dump_packets >= d.dump_max_packets)
        end_dump(d);
}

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

uint32_t run_user_filter(const device &d, const uint8_t *frame, uint32_t wire, uint32_t captured)
{
    npf_bpf_filter_fn filter = bpf_filter_hook.load();
    if (filter == nullptr)
        return 0xFFFFFFFFu;
    return filter(d.user_program.data(), frame, wire, captured);
}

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

// Takes every block the kernel has handed over; `keep` false throws
// their frames away.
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

void ring_teardown(device &d)
{
    if (d.ring == nullptr)
        return;
    munmap(d.ring, size_t{d.ring_block_size} * d.ring_block_count);
    d.ring = nullptr;
    tpacket_req3 none = {};
    setsockopt(d.sock, SOL_PACKET, PACKET_RX_RING, &none, sizeof none);
}

// A ring for a driver buffer of `driver_size` bytes; false leaves the
// socket's own queue in use.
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

// Kernel statistics reset at each query; we keep running totals.
void poll_kernel_stats(device &d)
{
    tpacket_stats_v3 st = {};
    socklen_t len = sizeof st;
    if (getsockopt(d.sock, SOL_PACKET, PACKET_STATISTICS, &st, &len) == 0) {
        d.kernel_packets += st.tp_packets;
        d.kernel_drops += st.tp_drops;
    }
}

bool attach(int sock, const sock_filter *program, size_t count)
{
    sock_fprog fprog = {};
    fprog.len = static_cast<unsigned short>(count);
    fprog.filter = const_cast<sock_filter *>(program);
    return setsockopt(sock, SOL_SOCKET, SO_ATTACH_FILTER, &fprog, sizeof fprog) == 0;
}

// Whether the kernel's checker takes the program (tried on a throw-away
// socket, so nothing is half-installed on the device).
bool kernel_accepts(const std::vector<sock_filter> &program)
{
    int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    bool ok = attach(probe, program.data(), program.size());
    close(probe);
    return ok;
}

bool detach(int sock)
{
    int unused = 0;
    return setsockopt(sock, SOL_SOCKET, SO_DETACH_FILTER, &unused, sizeof unused) == 0 || errno == ENOENT;
}

void drain_socket(int sock)
{
    uint8_t scratch[64];
    while (recv(sock, scratch, sizeof scratch, MSG_DONTWAIT | MSG_TRUNC) >= 0) {
    }
}

int set_filter(device &d, const void *in, uint32_t in_size)
{
    if (in_size % 8 != 0)
        return fail(EINVAL);
    uint32_t count = in_size / 8;
    std::vector<sock_filter> program(count);
    if (count != 0)
        memcpy(program.data(), in, in_size);
    npf_bpf_validate_fn validate = bpf_validate_hook.load();
    npf_bpf_filter_fn filter = bpf_filter_hook.load();
    bool have_machine = validate != nullptr && filter != nullptr;
    if (count != 0 && validate != nullptr && validate(program.data(), static_cast<int>(count)) == 0)
        return fail(EINVAL);

    // What goes into the kernel: the program, behind a test that passes
    // every tagged frame up to us (the kernel has taken the tag off, so the
    // program would judge another frame); we judge those here.
    std::vector<sock_filter> kernel;
    bool in_kernel = count != 0 && npf_kernel_can_run(program.data(), count) != 0;
    bool recheck = false;
    if (in_kernel && have_machine && ethernet_framed(d) && count + 3 <= max_kernel_instructions) {
        kernel.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<uint32_t>(SKF_AD_OFF + SKF_AD_VLAN_TAG_PRESENT)));
        kernel.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0));
        kernel.push_back(BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu));
        recheck = true;
    } else if (in_kernel && have_machine && ethernet_framed(d)) {
        in_kernel = false;
    }
    if (in_kernel) {
        kernel.insert(kernel.end(), program.begin(), program.end());
        if (!kernel_accepts(kernel)) {
            in_kernel = false;
            recheck = false;
        }
    }
    if (count != 0 && !in_kernel && !have_machine)
        return fail(EINVAL);

    std::lock_guard<std::mutex> hold(d.lock);
    // Close the socket to everything, throw away what the old filter let
    // through, then open it with the new program.
    sock_filter drop_all = BPF_STMT(BPF_RET | BPF_K, 0);
    if (!attach(d.sock, &drop_all, 1))
        return fail(errno);
    if (d.ring != nullptr) {
        // The block being filled is handed over within the retire time.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * ring_retire_ms + 1));
        take_ring_blocks(d, false);
    }
    drain_socket(d.sock);
    d.generation++;
    d.head = d.tail = 0;
    update_event(d);
    if (in_kernel) {
        if (!attach(d.sock, kernel.data(), kernel.size())) {
            int code = errno;
            detach(d.sock);
            d.user_program.clear();
            d.filter_in_user_space = false;
            d.recheck_tagged = false;
            return fail(code);
        }
    } else if (!detach(d.sock)) {
        return fail(errno);
    }
    d.user_program = std::move(program);
    d.filter_in_user_space = count != 0 && !in_kernel;
    d.recheck_tagged = recheck;
    return 1;
}

uint32_t medium_of(uint32_t arp_type)
{
    switch (arp_type) {
    case ARPHRD_IEEE802_TR:
    case ARPHRD_IEEE802:
        return NDIS_MEDIUM_802_5;
    case ARPHRD_FDDI:
        return NDIS_MEDIUM_FDDI;
    case ARPHRD_ARCNET:
        return NDIS_MEDIUM_ARCNET_878_2;
    case ARPHRD_ATM:
        return NDIS_MEDIUM_ATM;
    default:
        return NDIS_MEDIUM_802_3;
    }
}

uint32_t version_word(const char *text)
{
    unsigned major = 0, minor = 0;
    if (text == nullptr || sscanf(text, "%u.%u", &major, &minor) != 2 || major > 0xFFFE || minor > 0xFFFE)
        return 0xFFFFFFFFu;
    return (major << 16) | minor;
}

const uint32_t supported_oids[] = {
    OID_GEN_SUPPORTED_LIST,       OID_GEN_MEDIA_IN_USE,       OID_GEN_MAXIMUM_LOOKAHEAD,
    OID_GEN_MAXIMUM_FRAME_SIZE,   OID_GEN_LINK_SPEED,         OID_GEN_VENDOR_DESCRIPTION,
    OID_GEN_CURRENT_PACKET_FILTER, OID_GEN_CURRENT_LOOKAHEAD, OID_GEN_DRIVER_VERSION,
    OID_GEN_MAXIMUM_TOTAL_SIZE,   OID_GEN_MEDIA_CONNECT_STATUS, OID_GEN_VENDOR_DRIVER_VERSION,
    OID_GEN_PHYSICAL_MEDIUM,      OID_802_3_PERMANENT_ADDRESS, OID_802_3_CURRENT_ADDRESS,
};

bool set_promiscuous(device &d, bool on)
{
    if (on == d.promiscuous)
        return true;
    packet_mreq request = {};
    request.mr_ifindex = d.ifindex;
    request.mr_type = PACKET_MR_PROMISC;
    if (setsockopt(d.sock, SOL_PACKET, on ? PACKET_ADD_MEMBERSHIP : PACKET_DROP_MEMBERSHIP, &request,
                   sizeof request) != 0)
        return false;
    d.promiscuous = on;
    return true;
}

int oid_request(device &d, bool set, const void *in, uint32_t in_size, void *out, uint32_t out_size,
                uint32_t *returned)
{
    if (in == nullptr || in_size < NPF_OID_REQUEST_HEAD)
        return fail(EINVAL);
    uint32_t head[2];
    memcpy(head, in, sizeof head);
    uint32_t oid = head[0], length = head[1];
    if (length > in_size - NPF_OID_REQUEST_HEAD || out == nullptr || out_size < NPF_OID_REQUEST_HEAD + length)
        return fail(EINVAL);
    std::vector<uint8_t> data(static_cast<const uint8_t *>(in) + NPF_OID_REQUEST_HEAD,
                              static_cast<const uint8_t *>(in) + NPF_OID_REQUEST_HEAD + length);
    auto u32_in = [&](uint32_t &value) {
        if (length < 4)
            return false;
        memcpy(&value, data.data(), 4);
        return true;
    };
    std::vector<uint8_t> answer;
    auto give_u32 = [&](uint32_t value) {
        answer.resize(4);
        memcpy(answer.data(), &value, 4);
    };

    if (set) {
        uint32_t value;
        std::lock_guard<std::mutex> hold(d.lock);
        switch (oid) {
        case OID_GEN_CURRENT_PACKET_FILTER:
            if (!u32_in(value))
                return fail(EINVAL);
            if (!set_promiscuous(d, (value & NDIS_PACKET_TYPE_PROMISCUOUS) != 0))
                return fail(errno);
            d.packet_filter = value;
            break;
        case OID_GEN_CURRENT_LOOKAHEAD:
            if (!u32_in(value))
                return fail(EINVAL);
            d.lookahead = value;
            break;
        default:
            return fail(EOPNOTSUPP);
        }
        memcpy(out, in, NPF_OID_REQUEST_HEAD + length);
        if (returned != nullptr)
            *returned = NPF_OID_REQUEST_HEAD + length;
        return 1;
    }

    kernel_interface itf;
    if (int rc = kernel_interface_by_name(d.ifname.c_str(), itf); rc != 0)
        return fail(rc);
    switch (oid) {
    case OID_GEN_SUPPORTED_LIST:
        answer.resize(sizeof supported_oids);
        memcpy(answer.data(), supported_oids, sizeof supported_oids);
        break;
    case OID_GEN_MEDIA_IN_USE:
        give_u32(medium_of(itf.arp_type));
        break;
    case OID_GEN_MAXIMUM_LOOKAHEAD:
    case OID_GEN_MAXIMUM_FRAME_SIZE:
        give_u32(itf.mtu);
        break;
    case OID_GEN_MAXIMUM_TOTAL_SIZE:
        give_u32(itf.mtu + 14);
        break;
    case OID_GEN_LINK_SPEED:
        give_u32(static_cast<uint32_t>(std::min<uint64_t>(itf.speed_bps / 100, 0xFFFFFFFFu)));
        break;
    case OID_GEN_VENDOR_DESCRIPTION: {
        std::string text = kernel_interface_description(itf);
        answer.assign(text.begin(), text.end());
        answer.push_back(0);
        break;
    }
    case OID_GEN_CURRENT_PACKET_FILTER: {
        std::lock_guard<std::mutex> hold(d.lock);
        give_u32(d.packet_filter);
        break;
    }
    case OID_GEN_CURRENT_LOOKAHEAD: {
        std::lock_guard<std::mutex> hold(d.lock);
        give_u32(d.lookahead != 0 ? d.lookahead : itf.mtu);
        break;
    }
    case OID_GEN_DRIVER_VERSION: {
        utsname names;
        give_u32(uname(&names) == 0 ? version_word(names.release) : 0xFFFFFFFFu);
        break;
    }
    case OID_GEN_VENDOR_DRIVER_VERSION:
        give_u32(version_word(itf.driver_version.c_str()));
        break;
    case OID_GEN_MEDIA_CONNECT_STATUS:
        give_u32((itf.flags & IFF_RUNNING) != 0 ? 0 : 1);
        break;
    case OID_GEN_PHYSICAL_MEDIUM:
        give_u32(itf.arp_type == ARPHRD_ETHER ? 14 : 0);
        break;
    case OID_802_3_PERMANENT_ADDRESS:
    case OID_802_3_CURRENT_ADDRESS:
        if (itf.mac.empty())
            return fail(EOPNOTSUPP);
        answer = itf.mac;
        break;
    default:
        return fail(EOPNOTSUPP);
    }
    if (answer.size() > length)
        return fail(ENOBUFS);
    uint32_t reply_head[2] = {oid, static_cast<uint32_t>(answer.size())};
    auto *o = static_cast<uint8_t *>(out);
    memcpy(o, reply_head, sizeof reply_head);
    memset(o + NPF_OID_REQUEST_HEAD, 0, length);
    memcpy(o + NPF_OID_REQUEST_HEAD, answer.data(), answer.size());
    if (returned != nullptr)
        *returned = NPF_OID_REQUEST_HEAD + static_cast<uint32_t>(answer.size());
    return 1;
}

int64_t now_microseconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

bool send_frame(int sock, const void *bytes, size_t size)
{
    for (int tries = 0;; tries++) {
        if (send(sock, bytes, size, 0) == static_cast<ssize_t>(size))
            return true;
        if ((errno != ENOBUFS && errno != EAGAIN && errno != EINTR) || tries >= 1000)
            return false;
        std::this_thread::yield();
    }
}

// Sends the records of a send block. Synchronised: the first record goes
// at once, each later one only when as much time has passed since the call
// began as its time stamp is after the first one's; the call returns at the
// first record that is not due yet. *returned is the bytes taken.
int send_block(device &d, const uint8_t *block, uint32_t size, bool synchronised, uint32_t *returned)
{
    uint32_t at = 0;
    int64_t start = now_microseconds();
    int64_t first_stamp = 0;
    while (size - at >= NPF_SEND_HEADER_LENGTH) {
        uint32_t head[4];
        memcpy(head, block + at, sizeof head);
        uint32_t captured = head[2];
        if (captured > size - at - NPF_SEND_HEADER_LENGTH)
            break; // a record that runs past the block: stop before it
        int64_t stamp = static_cast<int64_t>(head[0]) * 1000000 + head[1];
        if (at == 0)
            first_stamp = stamp;
        else if (synchronised && stamp - first_stamp > now_microseconds() - start)
            break;
        if (!send_frame(d.sock, block + at + NPF_SEND_HEADER_LENGTH, captured)) {
            if (at == 0)
                return fail(errno);
            break;
        }
        at += NPF_SEND_HEADER_LENGTH + captured;
    }
    if (at == 0 && size != 0)
        return fail(EINVAL);
    if (returned != nullptr)
        *returned = at;
    return 1;
}

std::string utf16_path(const uint8_t *bytes, uint32_t size)
{
    std::string out;
    for (uint32_t i = 0; i + 1 < size; i += 2) {
        uint32_t c = bytes[i] | (bytes[i + 1] << 8);
        if (c == 0)
            break;
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < size) {
            uint32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

uint32_t dump_link_type(uint32_t arp_type)
{
    switch (arp_type) {
    case ARPHRD_IEEE802_TR:
    case ARPHRD_IEEE802:
        return 6;
    case ARPHRD_FDDI:
        return 10;
    case ARPHRD_ARCNET:
        return 7;
    case ARPHRD_ATM:
        return 11;
    default:
        return 1;
    }
}

int open_dump(device &d, const uint8_t *in, uint32_t in_size)
{
    if (in == nullptr || in_size < 2)
        return fail(EINVAL);
    std::string path = utf16_path(in, in_size);
    if (path.empty())
        return fail(EINVAL);
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return fail(errno);
    struct {
        uint32_t magic;
        uint16_t major, minor;
        int32_t zone;
        uint32_t sigfigs, snaplen, linktype;
    } header = {0xa1b2c3d4u, 2, 4, 0, 0, dump_snapshot, dump_link_type(d.arp_type)};
    static_assert(sizeof header == 24, "classic file header");
    if (fwrite(&header, sizeof header, 1, file) != 1) {
        int code = errno;
        fclose(file);
        return fail(code);
    }
    std::lock_guard<std::mutex> hold(d.lock);
    if (d.dump != nullptr)
        fclose(d.dump);
    d.dump = file;
    d.dump_bytes = sizeof header;
    d.dump_packets = 0;
    d.dump_ended = false;
    return 1;
}

// The socket's queue feeds the driver buffer. The kernel charges each
// queued frame its whole allocation (about 1 KB for a small frame), so the
// queue gets room for bursts well beyond the driver buffer's bytes.
void set_socket_buffer(int sock, uint32_t driver_size)
{
    uint64_t want = std::max<uint64_t>(uint64_t{driver_size} * 2, socket_queue_minimum);
    int size = static_cast<int>(std::min<uint64_t>(want, 0x40000000));
    if (setsockopt(sock, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

bool in_u32(const void *in, uint32_t in_size, uint32_t &value)
{
    if (in == nullptr || in_size < 4)
        return false;
    memcpy(&value, in, 4);
    return true;
}

} // namespace

extern "C" void npf_driver_set_bpf_machine(npf_bpf_validate_fn validate, npf_bpf_filter_fn filter)
{
    bpf_validate_hook.store(validate);
    bpf_filter_hook.store(filter);
}

extern "C" void npf_driver_use_ring(int on) { ring_enabled.store(on != 0); }

extern "C" int npf_kernel_can_run(const void *instructions, uint32_t count)
{
    if (instructions == nullptr || count == 0 || count > max_kernel_instructions)
        return 0;
    std::vector<sock_filter> program(count);
    memcpy(program.data(), instructions, count * sizeof(sock_filter));
    bool indexed = false, wide_x = false;
    for (uint32_t i = 0; i < count; i++) {
        const sock_filter &f = program[i];
        uint16_t cls = BPF_CLASS(f.code);
        if (cls == BPF_LD || cls == BPF_LDX) {
            uint16_t mode = BPF_MODE(f.code);
            // The kernel reads offsets from 0x80000000 up as its own
            // ancillary data or as negative offsets, not as the packet.
            if ((mode == BPF_ABS || mode == BPF_IND) && f.k >= 0x80000000u)
                return 0;
            if (mode == BPF_IND)
                indexed = true;
            if (cls == BPF_LDX && (mode == BPF_MEM || (mode == BPF_IMM && f.k >= 0x80000000u)))
                wide_x = true;
        } else if (cls == BPF_MISC && BPF_MISCOP(f.code) == BPF_TAX) {
            wide_x = true;
        } else if (cls == BPF_ALU) {
            uint16_t op = BPF_OP(f.code);
            if ((op == BPF_LSH || op == BPF_RSH) && (BPF_SRC(f.code) == BPF_X || f.k >= 32))
                return 0;
        } else if (cls == BPF_JMP && BPF_OP(f.code) == BPF_JA) {
            if (f.k >= count - i - 1)
                return 0; // backward, or past the end
        }
    }
    // An index that may be large: the kernel's sum may turn negative.
    if (indexed && wide_x)
        return 0;
    return 1;
}

extern "C" int npf_event_create(void)
{
    int event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (event < 0)
        platform_set_last_error(errno);
    return event;
}

extern "C" int npf_event_set(int event)
{
    uint64_t one = 1;
    if (write(event, &one, sizeof one) != sizeof one && errno != EAGAIN)
        return fail(errno);
    return 1;
}

extern "C" int npf_event_reset(int event)
{
    uint64_t value;
    if (read(event, &value, sizeof value) < 0 && errno != EAGAIN)
        return fail(errno);
    return 1;
}

extern "C" int npf_event_wait(int event, uint32_t timeout_ms)
{
    pollfd wait = {event, POLLIN, 0};
    int64_t deadline = timeout_ms == NPF_WAIT_FOREVER ? -1 : now_microseconds() + int64_t{timeout_ms} * 1000;
    for (;;) {
        int left = -1;
        if (deadline >= 0) {
            int64_t rest = deadline - now_microseconds();
            left = rest <= 0 ? 0 : static_cast<int>(std::min<int64_t>((rest + 999) / 1000, 0x7FFFFFFF));
        }
        int ready = poll(&wait, 1, left);
        if (ready > 0)
            return (wait.revents & POLLIN) != 0 ? 1 : (platform_set_last_error(EBADF), -1);
        if (ready == 0)
            return 0;
        if (errno != EINTR) {
            platform_set_last_error(errno);
            return -1;
        }
    }
}

extern "C" void npf_event_close(int event)
{
    if (event >= 0)
        close(event);
}

// The driver's threads take no signals: a signal meant for the program
// (Ctrl-C) must reach the thread the program set up for it.
template <typename F>
std::thread start_driver_thread(F &&body)
{
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    struct restore {
        sigset_t *mask;
        ~restore() { pthread_sigmask(SIG_SETMASK, mask, nullptr); }
    } restore_mask{&old};
    return std::thread(std::forward<F>(body));
}

extern "C" int npf_device_open(const char *path)
{
    static const char global[] = "\\\\.\\Global\\";
    static const char local[] = "\\\\.\\";
    if (path == nullptr)
        return fail(EINVAL), -1;
    const char *rest = nullptr;
    if (strncmp(path, global, sizeof global - 1) == 0)
        rest = path + sizeof global - 1;
    else if (strncmp(path, local, sizeof local - 1) == 0)
        rest = path + sizeof local - 1;
    if (rest == nullptr || strncmp(rest, "NPF_", 4) != 0 || rest[4] == '\0' || strlen(rest + 4) >= IFNAMSIZ)
        return fail(ENOENT), -1;
    if (!scm_service_running("NPF"))
        return fail(ENOENT), -1; // the driver is not loaded: no such device
    auto d = std::make_shared<device>();
    d->ifname = rest + 4;
    d->ifindex = static_cast<int>(if_nametoindex(d->ifname.c_str()));
    if (d->ifindex == 0)
        return fail(ENOENT), -1;
    // Protocol 0 until bound, so no other interface's frames slip in.
    d->sock = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
    if (d->sock < 0)
        return fail(errno), -1;
    auto give_up = [&](int code) {
        ring_unmap(*d);
        if (d->stop_event >= 0)
            close(d->stop_event);
        close(d->sock);
        return fail(code), -1;
    };
    int one = 1;
    if (setsockopt(d->sock, SOL_PACKET, PACKET_AUXDATA, &one, sizeof one) != 0 ||
        setsockopt(d->sock, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one) != 0)
        return give_up(errno);
    // Frames come from the socket's queue until a buffer size is set; then
    // a receive ring may take over (see NPF_IOCTL_SET_BUFFER).
    d->buffer.resize(default_buffer_size);
    sockaddr_ll where = {};
    where.sll_family = AF_PACKET;
    where.sll_protocol = htons(ETH_P_ALL);
    where.sll_ifindex = d->ifindex;
    if (bind(d->sock, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0)
        return give_up(errno);
    sockaddr_ll bound = {};
    socklen_t bound_size = sizeof bound;
    if (getsockname(d->sock, reinterpret_cast<sockaddr *>(&bound), &bound_size) == 0)
        d->arp_type = bound.sll_hatype;
    set_socket_buffer(d->sock, default_buffer_size);
    kernel_interface itf;
    if (kernel_interface_by_name(d->ifname.c_str(), itf) == 0)
        d->interface_drops_at_open = itf.receive_drops;
    d->packet_filter = NDIS_PACKET_TYPE_DIRECTED | NDIS_PACKET_TYPE_MULTICAST | NDIS_PACKET_TYPE_BROADCAST;
    d->stop_event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->stop_event < 0)
        return give_up(errno);
    try {
        d->worker = start_driver_thread([dev = d.get()] { worker_main(dev); });
    } catch (...) {
        return give_up(EAGAIN);
    }
    int handle = d->sock;
    std::lock_guard<std::mutex> hold(devices_lock);
    devices[handle] = d;
    return handle;
}

extern "C" int npf_device_close(int handle)
{
    std::shared_ptr<device> d;
    {
        std::lock_guard<std::mutex> hold(devices_lock);
        auto where = devices.find(handle);
        if (where == devices.end())
            return fail(EBADF);
        d = where->second;
        devices.erase(where);
    }
    npf_event_set(d->stop_event);
    if (d->worker.joinable())
        d->worker.join();
    {
        std::lock_guard<std::mutex> hold(d->lock);
        ring_unmap(*d); // closing the socket frees the ring itself
        if (d->dump != nullptr)
            fclose(d->dump);
        d->dump = nullptr;
    }
    close(d->stop_event);
    // Closing a packet socket waits for the network stack to quiesce
    // (tens of milliseconds); nobody needs to wait for that.
    int sock = d->sock;
    try {
        start_driver_thread([sock] { close(sock); }).detach();
    } catch (...) {
        close(sock);
    }
    return 1;
}

extern "C" int npf_device_socket(int handle)
{
    auto d = find_device(handle);
    return d == nullptr ? -1 : d->sock;
}

extern "C" int npf_device_read(int handle, void *out, uint32_t size, uint32_t *bytes_read)
{
    auto d = find_device(handle);
    if (d == nullptr)
        return fail(EBADF);
    if (out == nullptr && size != 0)
        return fail(EINVAL);
    std::lock_guard<std::mutex> hold(d->lock);
    uint32_t done = 0;
    if (d->mode == NPF_MODE_STATISTICS) {
        // One record: packets and bytes seen since the last read.
        if (size < NPF_RECORD_HEADER_LENGTH + 16)
            return fail(ENOBUFS);
        timespec stamp;
        clock_gettime(CLOCK_REALTIME, &stamp);
        record_header h = {static_cast<uint32_t>(stamp.tv_sec), static_cast<uint32_t>(stamp.tv_nsec / 1000), 16, 16,
                           NPF_RECORD_HEADER_LENGTH, 0};
        uint64_t counts[2] = {d->stat_packets, d->stat_bytes};
        memcpy(out, &h, sizeof h);
        memcpy(static_cast<uint8_t *>(out) + NPF_RECORD_HEADER_LENGTH, counts, sizeof counts);
        d->stat_packets = d->stat_bytes = 0;
        done = NPF_RECORD_HEADER_LENGTH + 16;
    } else {
        size_t at = d->head;
        while (at < d->tail) {
            record_header h;
            memcpy(&h, d->buffer.data() + at, sizeof h);
            size_t length = (NPF_RECORD_HEADER_LENGTH + h.captured_length + 3u) & ~size_t{3};
            if (at - d->head + length > size)
                break;
            at += length;
        }
        done = static_cast<uint32_t>(at - d->head);
        if (done != 0) {
            memcpy(out, d->buffer.data() + d->head, done);
        } else if (at < d->tail && size != 0) {
            // Not even the first record fits: it is handed out cut to the
            // buffer, its captured length saying how much came, so that
            // reading goes on (a record that never fits would stop every
            // later read). A buffer without room for a header is refused.
            if (size < NPF_RECORD_HEADER_LENGTH)
                return fail(ENOBUFS);
            record_header h;
            memcpy(&h, d->buffer.data() + at, sizeof h);
            size_t length = (NPF_RECORD_HEADER_LENGTH + h.captured_length + 3u) & ~size_t{3};
            h.captured_length = (size & ~uint32_t{3}) - NPF_RECORD_HEADER_LENGTH;
            memcpy(out, &h, sizeof h);
            memcpy(static_cast<uint8_t *>(out) + NPF_RECORD_HEADER_LENGTH,
                   d->buffer.data() + at + NPF_RECORD_HEADER_LENGTH, h.captured_length);
            done = NPF_RECORD_HEADER_LENGTH + h.captured_length;
            at += length;
        }
        d->head = at;
        if (d->head == d->tail)
            d->head = d->tail = 0;
        update_event(*d);
    }
    if (bytes_read != nullptr)
        *bytes_read = done;
    return 1;
}

extern "C" int npf_device_write(int handle, const void *packet, uint32_t size, uint32_t *bytes_written)
{
    auto d = find_device(handle);
    if (d == nullptr)
        return fail(EBADF);
    uint32_t times;
    {
        std::lock_guard<std::mutex> hold(d->lock);
        times = d->num_writes;
    }
    for (uint32_t i = 0; i < times; i++)
        if (!send_frame(d->sock, packet, size))
            return fail(errno);
    if (bytes_written != nullptr)
        *bytes_written = size;
    return 1;
}

extern "C" int npf_device_control(int handle, uint32_t code, const void *in, uint32_t in_size, void *out,
                                  uint32_t out_size, uint32_t *returned)
{
    auto d = find_device(handle);
    if (d == nullptr)
        return fail(EBADF);
    if (returned != nullptr)
        *returned = 0;
    uint32_t value = 0;
    switch (code) {
    case NPF_IOCTL_SET_LOOPBACK: {
        if (!in_u32(in, in_size, value))
            return fail(EINVAL);
        std::lock_guard<std::mutex> hold(d->lock);
        d->skip_outgoing = value == 1;
        return 1;
    }
    case NPF_IOCTL_DUMP_ENDED: {
        if (out == nullptr || out_size < 4)
            return fail(EINVAL);
        std::lock_guard<std::mutex> hold(d->lock);
        uint32_t ended = d->dump_ended ? 1 : 0;
        memcpy(out, &ended, 4);
        if (returned != nullptr)
            *returned = 4;
        return 1;
    }
    case NPF_IOCTL_SET_MODE: {
        if (!in_u32(in, in_size, value))
            return fail(EINVAL);
        if (value != NPF_MODE_CAPTURE && value != NPF_MODE_STATISTICS && value != NPF_MODE_DUMP)
            return fail(EINVAL);
        std::lock_guard<std::mutex> hold(d->lock);
        d->mode = value;
        d->stat_packets = d->stat_bytes = 0;
        return 1;
    }
    case NPF_IOCTL_SET_NUM_WRITES: {
        if (!in_u32(in, in_size, value))
            return fail(EINVAL);
        std::lock_guard<std::mutex> hold(d->lock);
        d->num_writes = value;
        return 1;
    }
    case NPF_IOCTL_SET_MIN_TO_COPY: {
        if (!in_u32(in, in_size, value))
            return fail(EINVAL);
        std::lock_guard<std::mutex> hold(d->lock);
        d->min_to_copy = value;
        update_event(*d);
        return 1;
    }
    case NPF_IOCTL_SET_EVENT: {
        if (!in_u32(in, in_size, value))
            return fail(EINVAL);
        std::lock_guard<std::mutex> hold(d->lock);
        d->read_event = static_cast<int>(value);
        d->event_signalled = false;
        npf_event_reset(d->read_event);
        update_event(*d);
        return 1;
    }
    case NPF_IOCTL_SET_DUMP_FILE:
        return open_dump(*d, static_cast<const uint8_t *>(in), in_size);
    case NPF_IOCTL_SET_FILTER:
        if (in == nullptr && in_size != 0)
            return fail(EINVAL);
        return set_filter(*d, in, in_size);
    case NPF_IOCTL_GET_STATS: {
        if (out == nullptr || out_size < 16)
            return fail(EINVAL);
        // Interface drops: what the interface dropped since the device opened.
        kernel_interface itf;
        uint64_t interface_drops = 0;
        if (kernel_interface_by_name(d->ifname.c_str(), itf) == 0 && itf.receive_drops >= d->interface_drops_at_open)
            interface_drops = itf.receive_drops - d->interface_drops_at_open;
        std::lock_guard<std::mutex> hold(d->lock);
        poll_kernel_stats(*d);
        uint32_t counts[4] = {static_cast<uint32_t>(d->kernel_packets),
                              static_cast<uint32_t>(d->kernel_drops + d->buffer_drops),
                              static_cast<uint32_t>(interface_drops), static_cast<uint32_t>(d->captured)};
        memcpy(out, counts, sizeof counts);
        if (returned != nullptr)
            *returned = 16;
        return 1;
    }
    case NPF_IOCTL_SEND_PACKETS:
    case NPF_IOCTL_SEND_PACKETS_SYNC:
        if (in == nullptr && in_size != 0)
            return fail(EINVAL);
        return send_block(*d, static_cast<const uint8_t *>(in), in_size, code == NPF_IOCTL_SEND_PACKETS_SYNC,
                          returned);
    case NPF_IOCTL_SET_DUMP_LIMITS: {
        if (in == nullptr || in_size < 8)
            return fail(EINVAL);
        uint32_t limits[2];
        memcpy(limits, in, sizeof limits);
        std::lock_guard<std::mutex> hold(d->lock);
        d->dump_max_size = limits[0];
        d->dump_max_packets = limits[1];
        return 1;
    }
    case NPF_IOCTL_SET_BUFFER: {
        if (!in_u32(in, in_size, value))
            return fail(EINVAL);
        std::vector<uint8_t> fresh;
        try {
            fresh.resize(value);
        } catch (...) {
            return fail(ENOMEM);
        }
        set_socket_buffer(d->sock, value);
        // A new buffer starts empty: what was buffered or queued is dropped.
        std::lock_guard<std::mutex> hold(d->lock);
        ring_setup(*d, value);
        drain_socket(d->sock);
        d->generation++;
        d->buffer.swap(fresh);
        d->head = d->tail = 0;
        update_event(*d);
        return 1;
    }
    case NPF_IOCTL_OID_SET:
    case NPF_IOCTL_OID_QUERY:
        return oid_request(*d, code == NPF_IOCTL_OID_SET, in, in_size, out, out_size, returned);
    default:
        return fail(EINVAL);
    }
}
