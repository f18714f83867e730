// A small remote-capture server for the tests: it speaks the server side
// of the protocol over loopback, serves interfaces whose packets come from
// the test (or from capture files), records what the client sent, and has
// switches that make it misbehave in the ways a client must survive.
#ifndef TESTS_RVESK_SERVER_H
#define TESTS_RVESK_SERVER_H

#include <stdint.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rvesk_test {

struct packet {
    uint32_t sec = 0, usec = 0;
    uint32_t wire_length = 0; // 0: the length of bytes
    std::string bytes;
};

// One address entry: four 128-byte records (address, netmask, broadcast,
// destination) as they go on the wire.
struct address_entry {
    std::string records[4];
};
// A 128-byte record of an IPv4 or IPv6 address (family as sent), or of an
// unknown family.
std::string ipv4_record(const char *text, uint16_t family = 2);
std::string ipv6_record(const char *text, uint16_t family = 23);
std::string empty_record(uint16_t family = 0);

struct interface {
    std::string name, description;
    uint32_t flags = 0;
    std::vector<address_entry> addresses;
    uint32_t linktype = 1;
    int32_t tz_offset = 0;
    std::vector<packet> packets;
};

// Fills an interface's packets and link type from a capture file; false
// with the library's message in *error when it does not open.
bool load_capture(const char *path, interface *iface, std::string *error);

struct faults {
    // Reply to a request type with this message type instead.
    std::map<uint8_t, uint8_t> reply_type_for;
    // Answer a request type with an error message carrying this text.
    std::map<uint8_t, std::string> error_for;
    // Version byte of the replies to a request type.
    std::map<uint8_t, uint8_t> reply_version_for;
    // Authentication: answer every request with a wrong-version error
    // offering this version (-1: off).
    int offer_version = -1;
    // Authentication: the first request gets a wrong-version error
    // offering version 0, the next is accepted.
    bool renegotiate_once = false;
    // Data: stop after this many packet messages (-1: send them all), and
    // end the stream in the middle of the next message.
    int end_after = -1;
    bool cut_mid_message = false;
    // Data: the captured length claims this many bytes more than the
    // message holds (0: honest).
    uint32_t caplen_excess = 0;
    // Data: payload shorter than the packet header.
    bool short_packet_payload = false;
    // Data: sequence numbers to use instead of 1, 2, 3...
    std::vector<uint32_t> sequences;
    // Data: version byte and type of the packet messages.
    uint8_t packet_version = 0;
    uint8_t packet_type = 7;
    // Data: send these byte strings (one datagram each over UDP) instead
    // of the packet messages.
    std::vector<std::string> raw_data;
    // Data over UDP: datagrams come from another address of ours too.
    bool udp_from_stranger = false;
    // Interface list: claim this many interfaces more than are sent.
    uint16_t extra_interface_count = 0;
    // Control: answer this many STARTCAP requests with an error (after
    // logging them) before accepting one.
    int refuse_startcap = 0;
    // Control: close the control connection on this request type.
    int close_on = -1;
};

struct config {
    int family = 2; // AF_INET; AF_INET6 serves on ::1
    std::vector<interface> interfaces;
    bool require_password = false;
    std::string username, password;
    faults fault;
    uint32_t stats[4] = {100, 1, 2, 97}; // received, interface drops, kernel drops, captured
    uint32_t buffer_size = 1 << 20;
};

// What the server saw.
struct filter {
    uint16_t type = 0;
    std::vector<uint8_t> raw; // the instructions as sent (8 bytes each)
    uint32_t count = 0;
};

struct log {
    std::vector<uint8_t> requests;  // request types in order
    std::vector<uint8_t> versions;  // header versions in order
    int auth_count = 0;
    uint16_t auth_type = 0xFFFF;
    std::string auth_user, auth_password;
    std::string opened;
    uint32_t snaplen = 0, timeout = 0;
    std::vector<uint32_t> timeouts; // of every STARTCAP
    uint16_t error_code = 0;        // of the last error message received
    std::string error_text;
    uint16_t startcap_flags = 0, data_port = 0;
    uint32_t startcap_plen = 0;
    std::vector<filter> filters;    // STARTCAP's first, then each update
    int sampling_method = -1;
    uint32_t sampling_value = 0;
    int sessions = 0;
    uint16_t control_peer_port = 0, control_local_port = 0; // of the last session
    int packets_sent = 0;
    bool saw_close = false, saw_endcap = false;
};

class server {
  public:
    explicit server(config c);
    ~server();
    server(const server &) = delete;
    server &operator=(const server &) = delete;

    // Listens on 127.0.0.1 (or ::1), port chosen by the system; returns
    // the port.
    uint16_t start_passive();
    // Connects to a client waiting in active mode on 127.0.0.1:port (or ::1)
    // (retrying for a while until the client listens) and serves it.
    void start_active(uint16_t client_port);
    // Ends everything.
    void stop();

    struct log log_copy();
    // Waits until the server's log satisfies a condition (up to 5 s).
    bool wait_for(const std::function<bool(const struct log &)> &condition);

  private:
    void accept_loop();
    void session(int control);
    void send_packets(int data, bool udp, const struct sockaddr_storage &to, const interface *iface);
    void track(int fd);
    void untrack(int fd);

    config cfg_;
    std::mutex mu_;
    std::condition_variable changed_;
    struct log log_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread accept_thread_;
    std::vector<std::thread> threads_;
    std::vector<int> open_fds_;
};

} // namespace rvesk_test

#endif
