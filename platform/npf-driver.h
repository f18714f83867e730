// Our packet driver: one device per network interface, opened as a file,
// read in blocks of packet records, written with packets and controlled with
// numbered requests. It captures with an AF_PACKET socket bound to the
// interface; a worker thread per open device plays the driver's part:
// it takes packets from the socket, filters them (in the kernel where the
// kernel runs the program as we do, otherwise here), puts the VLAN tags
// the kernel took off back into the frames, and keeps them in the driver
// buffer until they are read, counts them, or writes them to a dump file.
//
// Device path: "\\.\Global\NPF_<interface>" (or "\\.\NPF_<interface>").
//
// Read block: records of a 20-byte header (seconds, microseconds, captured
// length, length on the wire, all 32-bit; header length 16-bit; 2 bytes of
// padding) and the captured bytes; each record starts at a multiple of 4.
// Send block: records of a 16-byte header (seconds, microseconds, captured
// length, length on the wire) and the captured bytes, back to back.
#ifndef PLATFORM_NPF_DRIVER_H
#define PLATFORM_NPF_DRIVER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Control codes.
#define NPF_IOCTL_SET_LOOPBACK 7410u      // in 4 bytes: 1 = skip the machine's own sent packets
#define NPF_IOCTL_DUMP_ENDED 7411u        // out 4 bytes
#define NPF_IOCTL_SET_MODE 7412u          // in 4 bytes: NPF_MODE_*
#define NPF_IOCTL_SET_NUM_WRITES 7413u    // in 4 bytes
#define NPF_IOCTL_SET_MIN_TO_COPY 7414u   // in 4 bytes
#define NPF_IOCTL_SET_EVENT 7920u         // in 4 bytes: an event of npf_event_create
#define NPF_IOCTL_SET_DUMP_FILE 9029u     // in: full path, UTF-16 with its terminator
#define NPF_IOCTL_SET_FILTER 9030u        // in: instructions, 8 bytes each
#define NPF_IOCTL_GET_STATS 9031u         // out 16 bytes
#define NPF_IOCTL_SEND_PACKETS 9032u      // in: send block; returned: bytes taken
#define NPF_IOCTL_SEND_PACKETS_SYNC 9033u // in: send block; returned: bytes taken
#define NPF_IOCTL_SET_DUMP_LIMITS 9034u   // in 8 bytes: maximum file size, maximum packets
#define NPF_IOCTL_SET_BUFFER 9592u        // in 4 bytes
#define NPF_IOCTL_OID_SET 0x80000000u     // in/out: OID request
#define NPF_IOCTL_OID_QUERY 0x80000004u   // in/out: OID request

#define NPF_MODE_CAPTURE 0
#define NPF_MODE_STATISTICS 1
#define NPF_MODE_DUMP 16

#define NPF_RECORD_HEADER_LENGTH 20
#define NPF_SEND_HEADER_LENGTH 16

// NDIS OIDs the driver answers.
#define OID_GEN_SUPPORTED_LIST 0x00010101u
#define OID_GEN_MEDIA_IN_USE 0x00010104u
#define OID_GEN_MAXIMUM_LOOKAHEAD 0x00010105u
#define OID_GEN_MAXIMUM_FRAME_SIZE 0x00010106u
#define OID_GEN_LINK_SPEED 0x00010107u
#define OID_GEN_VENDOR_DESCRIPTION 0x0001010Du
#define OID_GEN_CURRENT_PACKET_FILTER 0x0001010Eu
#define OID_GEN_CURRENT_LOOKAHEAD 0x0001010Fu
#define OID_GEN_DRIVER_VERSION 0x00010110u
#define OID_GEN_MAXIMUM_TOTAL_SIZE 0x00010111u
#define OID_GEN_MEDIA_CONNECT_STATUS 0x00010114u
#define OID_GEN_VENDOR_DRIVER_VERSION 0x00010116u
#define OID_GEN_PHYSICAL_MEDIUM 0x00010202u
#define OID_802_3_PERMANENT_ADDRESS 0x01010101u
#define OID_802_3_CURRENT_ADDRESS 0x01010102u

#define NDIS_PACKET_TYPE_DIRECTED 0x01u
#define NDIS_PACKET_TYPE_MULTICAST 0x02u
#define NDIS_PACKET_TYPE_ALL_MULTICAST 0x04u
#define NDIS_PACKET_TYPE_BROADCAST 0x08u
#define NDIS_PACKET_TYPE_PROMISCUOUS 0x20u
#define NDIS_PACKET_TYPE_ALL_LOCAL 0x80u

// NDIS media.
#define NDIS_MEDIUM_802_3 0
#define NDIS_MEDIUM_802_5 1
#define NDIS_MEDIUM_FDDI 2
#define NDIS_MEDIUM_ARCNET_878_2 7
#define NDIS_MEDIUM_ATM 8

// OID request: OID, data length, then the data.
typedef struct npf_oid_request {
    uint32_t oid;
    uint32_t length;
    uint8_t data[1];
} npf_oid_request;
#define NPF_OID_REQUEST_HEAD 8

// Events: manual-reset, made not signalled; their handle is an eventfd, so
// it can also be polled for reading. npf_event_wait: 1 signalled, 0 timed
// out, -1 failure. A time-out of NPF_WAIT_FOREVER waits without limit.
#define NPF_WAIT_FOREVER 0xFFFFFFFFu
int npf_event_create(void);
int npf_event_set(int event);
int npf_event_reset(int event);
int npf_event_wait(int event, uint32_t timeout_ms);
void npf_event_close(int event);

// Device calls: non-zero on success; a failure leaves its error number as
// the platform's last error. A device handle is never negative.
int npf_device_open(const char *path);
int npf_device_close(int device);
// Copies whole records from the driver buffer, without waiting.
int npf_device_read(int device, void *buffer, uint32_t size, uint32_t *bytes_read);
// Sends one packet, as many times as NPF_IOCTL_SET_NUM_WRITES says.
int npf_device_write(int device, const void *packet, uint32_t size, uint32_t *bytes_written);
int npf_device_control(int device, uint32_t code, const void *in, uint32_t in_size, void *out,
                       uint32_t out_size, uint32_t *returned);

// The device's socket, for callers that want a file descriptor to poll.
int npf_device_socket(int device);

// The user-space BPF machine the driver runs programs with that the kernel
// refuses or would run differently. Until it is given, such programs are
// refused.
typedef int (*npf_bpf_validate_fn)(const void *instructions, int count);
typedef uint32_t (*npf_bpf_filter_fn)(const void *instructions, const uint8_t *packet, uint32_t wire_length,
                                      uint32_t captured_length);
void npf_driver_set_bpf_machine(npf_bpf_validate_fn validate, npf_bpf_filter_fn filter);

// Whether buffer sizes set from now on (NPF_IOCTL_SET_BUFFER, from 256 KB)
// make the device take frames through a memory-mapped receive ring (the
// default) or, with 0, leave it taking them one by one from the socket's
// queue (as every device does until a buffer size is set).
void npf_driver_use_ring(int on);

// Whether the kernel can run this program exactly as the BPF machine does
// (1) or it must run in user space (0).
int npf_kernel_can_run(const void *instructions, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif
