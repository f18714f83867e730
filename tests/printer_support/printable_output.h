// What a packet prints reaches a terminal: outside the -x, -X and -A dumps
// it holds no control byte other than tab and newline, and no DEL,
// whatever bytes the packet carries. print_packet checks every text it
// prints without a dump, and remembers each whole frame it printed; when
// the test program ends, a few deterministic mutated copies of each are
// printed with the same options and checked the same way. Text fields in
// fixtures are mostly printable runs, so the copies put control bytes into
// those runs, and make runs of letters 'A' to 'P' (two letters per byte,
// as NetBIOS names are encoded) decode to control bytes.
//
// A failure names the frame (link type, options, bytes) and the mutation.
// Each test's first 256 distinct whole frames are remembered.
// The copies are printed after the tests, so the state printers keep from
// packet to packet (TCP conversations, the NFS and RX call tables, the
// ISAKMP cookies) cannot change what a test sees.
#ifndef TESTS_PRINTER_SUPPORT_PRINTABLE_OUTPUT_H
#define TESTS_PRINTER_SUPPORT_PRINTABLE_OUTPUT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace printable_output {

// Where the first byte a terminal would act on is, or npos.
inline size_t first_control_byte(const std::string &text)
{
    for (size_t i = 0; i < text.size(); i++) {
        uint8_t c = (uint8_t)text[i];
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f)
            return i;
    }
    return std::string::npos;
}

inline std::string hex_of(const std::vector<uint8_t> &bytes)
{
    std::string s;
    char b[4];
    for (uint8_t c : bytes) {
        snprintf(b, sizeof b, "%02x", c);
        s += b;
    }
    return s;
}

// The line of `text` around `at`, control bytes shown as \xNN.
inline std::string line_around(const std::string &text, size_t at)
{
    size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end;
    std::string s;
    char b[8];
    for (size_t i = start; i < end; i++) {
        uint8_t c = (uint8_t)text[i];
        if (c < 0x20 || c >= 0x7f) {
            snprintf(b, sizeof b, "\\x%02x", c);
            s += b;
        } else {
            s += (char)c;
        }
    }
    return s;
}

// One deterministic change of a frame.
struct mutation {
    const char *name;
    void (*apply)(std::vector<uint8_t> &);
};

inline bool printable(uint8_t c) { return c >= 0x20 && c <= 0x7e; }
inline bool nibble_letter(uint8_t c) { return c >= 'A' && c <= 'P'; }

// Calls f(start, length) for each run of at least `min` bytes that pass
// `in_run`.
template <typename P, typename F>
void each_run(const std::vector<uint8_t> &v, size_t min, P in_run, F f)
{
    size_t i = 0;
    while (i < v.size()) {
        if (!in_run(v[i])) {
            i++;
            continue;
        }
        size_t start = i;
        while (i < v.size() && in_run(v[i]))
            i++;
        if (i - start >= min)
            f(start, i - start);
    }
}

inline const std::vector<mutation> &mutations()
{
    static const std::vector<mutation> all = {
        {"escape in the middle of each text run",
         [](std::vector<uint8_t> &v) {
             each_run(v, 3, printable, [&](size_t s, size_t n) { v[s + n / 2] = 0x1b; });
         }},
        {"control bytes at the ends of each text run",
         [](std::vector<uint8_t> &v) {
             each_run(v, 3, printable, [&](size_t s, size_t n) {
                 v[s] = 0x7f;
                 v[s + n - 1] = 0x0d;
             });
         }},
        {"each text run's bytes made 0x01 to 0x1f",
         [](std::vector<uint8_t> &v) {
             each_run(v, 3, printable, [&](size_t s, size_t n) {
                 for (size_t i = 0; i < n; i++)
                     v[s + i] = (uint8_t)(1 + i % 31);
             });
         }},
        {"each run of 'A' to 'P' decoding to control bytes",
         [](std::vector<uint8_t> &v) {
             each_run(v, 4, nibble_letter, [&](size_t s, size_t n) {
                 for (size_t i = 0; i + 1 < n; i += 2)
                     v[s + i] = 'A';
                 // One pair to DEL (0x7f: "HP").
                 if (n >= 6) {
                     v[s + 2] = 'H';
                     v[s + 3] = 'P';
                 }
             });
         }},
    };
    return all;
}

// A whole frame printed by a test, and how to print it again.
struct printed_frame {
    std::string name; // link type, options and bytes
    std::vector<uint8_t> frame;
    std::function<std::string(const std::vector<uint8_t> &)> print;
};

struct registry {
    std::vector<printed_frame> frames;
    std::set<std::string> seen;
    bool replaying = false;
    // A test that prints thousands of frames prints one frame built many
    // times over (a load test): its first frames stand for it.
    static constexpr size_t PER_TEST = 256;
    const testing::TestInfo *test = nullptr;
    size_t of_this_test = 0;
};

inline registry &frames()
{
    static registry r;
    return r;
}

inline void expect_printable(const std::string &text, const std::string &what)
{
    size_t at = first_control_byte(text);
    if (at != std::string::npos)
        ADD_FAILURE() << "control byte 0x" << std::hex << (unsigned)(uint8_t)text[at] << std::dec
                      << " printed, in the line \"" << line_around(text, at) << "\"\n  " << what;
}

// Prints the mutated copies of every remembered frame once the tests are
// done.
class mutated_copies : public testing::Environment {
  public:
    void TearDown() override
    {
        registry &r = frames();
        r.replaying = true;
        for (const printed_frame &f : r.frames) {
            for (const mutation &m : mutations()) {
                std::vector<uint8_t> copy = f.frame;
                m.apply(copy);
                if (copy == f.frame)
                    continue;
                expect_printable(f.print(copy), f.name + "\n  mutated (" + m.name +
                                                     "): " + hex_of(copy));
            }
        }
        r.replaying = false;
        r.frames.clear();
        r.seen.clear();
    }
};

inline testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(new mutated_copies);

// Called by print_packet with what it printed. `options` (packet_options)
// is copied for the mutated copies, with -n set (they print after the
// tests, outside any name resolver a test set) and the -M secret kept.
template <typename O>
void check_printed_text(const std::string &text, int link_type, const std::vector<uint8_t> &frame,
                        size_t caplen, const O &options,
                        std::string (*print)(int, const std::vector<uint8_t> &, const O &, size_t))
{
    registry &r = frames();
    if (r.replaying || options.hex_dump + options.hex_ascii_dump + options.ascii_dump != 0)
        return;
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    if (test != r.test) {
        r.test = test;
        r.of_this_test = 0;
    }
    bool remember = caplen == frame.size() && r.of_this_test < registry::PER_TEST;
    size_t bad = first_control_byte(text);
    if (bad == std::string::npos && !remember)
        return;
    char desc[160];
    snprintf(desc, sizeof desc, "link type %d, -e %d -q %d -v %d -H %d -T %d -K %d -S %d%s, ",
             link_type, options.print_link_header, options.quiet, options.verbose,
             options.mesh_header, options.packet_type, options.no_checksum_verify,
             options.absolute_tcp_seq, options.sig_secret != nullptr ? " -M" : "");
    std::string name = desc + std::to_string(caplen) + " of " + std::to_string(frame.size()) +
                       " bytes: " + hex_of(frame);
    if (bad != std::string::npos)
        expect_printable(text, name);
    if (!remember || !r.seen.insert(name).second)
        return;
    r.of_this_test++;
    O o = options;
    o.numeric = 1;
    std::string secret = o.sig_secret != nullptr ? o.sig_secret : "";
    bool has_secret = o.sig_secret != nullptr;
    r.frames.push_back({name, frame, [=](const std::vector<uint8_t> &f) {
                            O copy = o;
                            copy.sig_secret = has_secret ? secret.c_str() : nullptr;
                            return print(link_type, f, copy, f.size());
                        }});
}

} // namespace printable_output

#endif
