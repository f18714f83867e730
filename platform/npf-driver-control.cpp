// The packet driver's control calls (npf_device_control): the working
// mode, loopback, the number of writes, the minimum to copy, the read
// event, the dump file and its limits, the filter, statistics, the driver
// buffer, sending blocks of packets (at once or paced by their time
// stamps) and the OID requests that tell about the interface.
#include "platform/npf-driver.h"

#include <net/if.h>
#include <errno.h>
#include <linux/if_packet.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <algorithm>

#include "platform/ip-helper.h"
#include "platform/npf-driver-device.h"

namespace npf_driver {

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

} // namespace npf_driver

using namespace npf_driver;

namespace {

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

bool in_u32(const void *in, uint32_t in_size, uint32_t &value)
{
    if (in == nullptr || in_size < 4)
        return false;
    memcpy(&value, in, 4);
    return true;
}

} // namespace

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
