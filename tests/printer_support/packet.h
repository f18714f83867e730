// Printing whole packets in tests: a packet placed so that its last
// captured byte touches an inaccessible page, printed through
// pretty_print_packet with the options a test sets, and the truncation
// sweep that prints a fixture at every captured length.
//
//     packet_options o;           // -e, -n, -q, -x ... as fields
//     o.print_link_header = 1;
//     std::string line = print_packet(1, frame, o);
//     line = print_packet(1, frame, opts().e().v(2)); // the same as flags
//                                                     // (printer_support/options.h)
//
//     // every captured length 0..n: no fault, and the results to check
//     auto lines = truncation_sweep(1, frame, o);
#ifndef TESTS_PRINTER_SUPPORT_PACKET_H
#define TESTS_PRINTER_SUPPORT_PACKET_H

#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/addrtoname.h"
#include "engine/print-packet.h"
#include "engine/timestamp.h"
#include "printer_support/capture.h"
#include "printer_support/printable_output.h"
#include "printer_support/watchdog.h"

// Options of one print, as the command line would set them.
struct packet_options {
    int print_link_header = 0; // -e
    int numeric = 1;           // -n (on by default: tests never resolve)
    int quiet = 0;             // -q count
    int verbose = 0;           // -v count
    int hex_dump = 0;          // -x count
    int hex_ascii_dump = 0;    // -X count
    int ascii_dump = 0;        // -A count
    int packet_number = 0;     // --number
    int timestamp_mode = 1;    // -t count (1: no time stamp)
    uint32_t ts_seconds = 0;   // time stamp
    uint32_t ts_fraction = 0;
    uint32_t number = 1;       // packet number printed with --number
    int64_t wire_length = -1;  // -1: the fixture's length
    int absolute_tcp_seq = 0;  // -S
    int no_checksum_verify = 0; // -K
    int packet_type = 0;       // -T (PACKET_TYPE_*)
    int mesh_header = 0;       // -H
    const char *sig_secret = nullptr; // -M
};

// Two pages, the second inaccessible: bytes placed with place() end
// exactly at the inaccessible page, so a read past them faults.
class guarded_buffer {
  public:
    explicit guarded_buffer(size_t max_len)
    {
        page_ = (size_t)sysconf(_SC_PAGESIZE);
        size_ = (max_len + page_ - 1) / page_ * page_ + page_;
        base_ = (uint8_t *)mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base_ == MAP_FAILED)
            abort();
        mprotect(base_ + size_ - page_, page_, PROT_NONE);
    }
    ~guarded_buffer() { munmap(base_, size_); }
    guarded_buffer(const guarded_buffer &) = delete;
    guarded_buffer &operator=(const guarded_buffer &) = delete;

    // Copies n bytes so that they end at the guard page.
    uint8_t *place(const uint8_t *bytes, size_t n)
    {
        uint8_t *p = base_ + size_ - page_ - n;
        if (n != 0)
            memcpy(p, bytes, n);
        return p;
    }

  private:
    uint8_t *base_;
    size_t size_;
    size_t page_;
};

// Prints one packet of `link_type` whose first `caplen` bytes of `frame`
// are captured; returns what pretty_print_packet printed.
inline std::string print_packet(int link_type, const std::vector<uint8_t> &frame,
                                const packet_options &o, size_t caplen)
{
    reset_name_caches(); // -n and the ethers file change the cached texts
    captured_context c;
    c.ctx.print_link_header = o.print_link_header;
    c.ctx.numeric = o.numeric;
    c.ctx.quiet = o.quiet;
    c.ctx.verbose = o.verbose;
    c.ctx.hex_dump = o.hex_dump;
    c.ctx.hex_ascii_dump = o.hex_ascii_dump;
    c.ctx.ascii_dump = o.ascii_dump;
    c.ctx.packet_number = o.packet_number;
    c.ctx.timestamp_mode = o.timestamp_mode;
    c.ctx.absolute_tcp_seq = o.absolute_tcp_seq;
    c.ctx.no_checksum_verify = o.no_checksum_verify;
    c.ctx.packet_type = o.packet_type;
    c.ctx.mesh_header = o.mesh_header;
    c.ctx.sig_secret = const_cast<char *>(o.sig_secret);
    c.ctx.suppress_default_print = o.quiet + o.hex_dump + o.hex_ascii_dump;
    init_name_caches(&c.ctx, 0, 0);
    c.ctx.link_printer = find_link_printer(link_type);
    if (c.ctx.link_printer == nullptr)
        return "(no printer)";
    guarded_buffer buf(frame.size() + 1);
    const uint8_t *p = buf.place(frame.data(), caplen);
    vesk_packet_header h;
    h.ts_seconds = o.ts_seconds;
    h.ts_microseconds = o.ts_fraction;
    h.captured_length = (uint32_t)caplen;
    h.wire_length = o.wire_length >= 0 ? (uint32_t)o.wire_length : (uint32_t)frame.size();
    print_watchdog watch(c); // a printer that loops fails within seconds
    pretty_print_packet(&c.ctx, &h, p, o.number);
    printable_output::check_printed_text(c.text, link_type, frame, caplen, o, print_packet);
    return c.text;
}

inline std::string print_packet(int link_type, const std::vector<uint8_t> &frame,
                                const packet_options &o)
{
    return print_packet(link_type, frame, o, frame.size());
}

// The fixture printed at every captured length from 0 to its size.
inline std::vector<std::string> truncation_sweep(int link_type, const std::vector<uint8_t> &frame,
                                                 const packet_options &o)
{
    std::vector<std::string> out;
    for (size_t n = 0; n <= frame.size(); n++)
        out.push_back(print_packet(link_type, frame, o, n));
    return out;
}

// The printed text without its hex dump lines (those starting "\t0x"):
// what a sweep compares between a cut and the whole packet.
inline std::string text_without_dump(const std::string &text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, 3, "\t0x") != 0)
            out += text.substr(at, end - at);
        at = end;
    }
    return out;
}

// Sets the header checksum of the IPv4 header at the start of `p`
// (20 bytes, no options).
inline void set_ipv4_checksum(std::vector<uint8_t> &p)
{
    p[10] = p[11] = 0;
    uint32_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum += (uint32_t)(p[i] << 8 | p[i + 1]);
    sum = (sum & 0xffff) + (sum >> 16);
    sum = ~((sum & 0xffff) + (sum >> 16)) & 0xffff;
    p[10] = (uint8_t)(sum >> 8);
    p[11] = (uint8_t)sum;
}

// Bytes from a hex text ("00 1b 21" or "001b21").
inline std::vector<uint8_t> hex_bytes(const char *text)
{
    std::vector<uint8_t> v;
    int hi = -1;
    for (const char *p = text; *p != '\0'; p++) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            continue;
        if (hi < 0) {
            hi = d;
        } else {
            v.push_back((uint8_t)(hi << 4 | d));
            hi = -1;
        }
    }
    return v;
}

// A fixture of a test's table: its name and its bytes as hex text.
struct vector_row {
    const char *name;
    const char *hex;
};

// The bytes of the row called `name`; a test failure, and no bytes, when
// no row is.
template <size_t N>
std::vector<uint8_t> named_vector(const vector_row (&rows)[N], const char *name)
{
    for (const vector_row &v : rows)
        if (strcmp(v.name, name) == 0)
            return hex_bytes(v.hex);
    ADD_FAILURE() << name;
    return {};
}

#endif
