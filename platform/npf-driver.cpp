// The packet driver (npf-driver.h): the table of open devices, and opening,
// closing, reading and writing a device. A device is an AF_PACKET socket
// bound to its interface with a worker thread (npf-driver-ring.cpp) that
// fills the device's driver buffer; a read hands out the whole records that
// fit the caller's block. npf-driver-device.h lists the other parts.
#include "platform/npf-driver.h"

#include <net/if.h>
#include <arpa/inet.h>
#include <errno.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <signal.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/ip-helper.h"
#include "platform/npf-driver-device.h"
#include "platform/service-manager.h"

namespace npf_driver {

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

} // namespace npf_driver

using namespace npf_driver;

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
