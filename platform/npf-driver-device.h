// The packet driver's insides that its files share: the device record of
// an open device, the record header of the read block, the driver's sizes,
// and the calls one part makes into another. The parts:
//
//     npf-driver.cpp          the device table; open, close, read and write
//     npf-driver-ring.cpp     the receive path: the worker thread, batches
//                             from the socket's queue or blocks of the
//                             receive ring, delivery by working mode
//     npf-driver-filter.cpp   the filter, in the kernel or here
//     npf-driver-dump.cpp     dump mode: the capture file a device writes
//     npf-driver-events.cpp   the events a reader waits on
//     npf-driver-control.cpp  the control calls (npf_device_control)
//
// Every field of a device below `lock` is read and written under it.
#ifndef PLATFORM_NPF_DRIVER_DEVICE_H
#define PLATFORM_NPF_DRIVER_DEVICE_H

#include <linux/filter.h>
#include <linux/if_arp.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/error-text.h"
#include "platform/npf-driver.h"

namespace npf_driver {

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
constexpr size_t batch_size = 32;
constexpr size_t slot_size = 65536 + 256; // the largest frame (loopback) and room for a VLAN tag
constexpr uint32_t max_kernel_instructions = 4096;
constexpr uint32_t dump_snapshot = 262144;

inline int fail(int code)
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

// npf-driver.cpp: the open device of a handle, or null.
std::shared_ptr<device> find_device(int handle);
void set_socket_buffer(int sock, uint32_t driver_size);

inline bool ethernet_framed(const device &d) { return d.arp_type == ARPHRD_ETHER || d.arp_type == ARPHRD_LOOPBACK; }

inline size_t buffered(const device &d) { return d.tail - d.head; }

// npf-driver-ring.cpp.
void update_event(device &d);
void worker_main(device *d);
// Takes every block the kernel has handed over; `keep` false throws
// their frames away.
void take_ring_blocks(device &d, bool keep);
void ring_unmap(device &d);
// A ring for a driver buffer of `driver_size` bytes; false leaves the
// socket's own queue in use.
bool ring_setup(device &d, uint32_t driver_size);

// npf-driver-filter.cpp.
uint32_t run_user_filter(const device &d, const uint8_t *frame, uint32_t wire, uint32_t captured);
void drain_socket(int sock);
int set_filter(device &d, const void *in, uint32_t in_size);

// npf-driver-dump.cpp.
void dump_packet(device &d, const record_header &h, const uint8_t *data);
int open_dump(device &d, const uint8_t *in, uint32_t in_size);

// npf-driver-events.cpp.
int64_t now_microseconds();

// npf-driver-control.cpp.
bool send_frame(int sock, const void *bytes, size_t size);

} // namespace npf_driver

#endif
