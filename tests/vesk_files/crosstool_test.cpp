// Capture files exchanged with independent tools (Debian's python3-dpkt and
// python3-scapy, through tests/tools/crosscheck.py): what they write opens
// here, and what is written here opens there. Skipped when the tools are
// not installed.
#include <stdlib.h>

#include <sstream>

#include <gtest/gtest.h>

#include "files_util.h"

using namespace files_test;

namespace {

const char python[] = "/usr/bin/python3";

std::string script()
{
    return std::string(TEST_SOURCE_DIR) + "/tools/crosscheck.py";
}

bool have_module(const char *module)
{
    std::string cmd = std::string(python) + " -c 'import " + module + "' >/dev/null 2>&1";
    return access(python, X_OK) == 0 && system(cmd.c_str()) == 0;
}

#define SKIP_WITHOUT(module)                                                  \
    do {                                                                      \
        if (!have_module(module))                                             \
            GTEST_SKIP() << "/usr/bin/python3 has no module " << module;      \
    } while (0)

int run(const std::string &args, std::string *output = nullptr)
{
    std::string cmd = "timeout -k 5 120 " + std::string(python) + " " + script() + " " + args + " 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return -1;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    if (output)
        *output = out;
    return status;
}

// The packets crosscheck.py writes: (seconds, nanoseconds, bytes).
struct known_packet {
    uint32_t seconds, nanoseconds;
    std::vector<unsigned char> bytes;
};

std::vector<known_packet> known_packets()
{
    std::vector<known_packet> out;
    for (uint32_t i = 0; i < 5; ++i) {
        known_packet p{1000 + i, i * 123457000 + 999 * (i % 2), {}};
        for (uint32_t j = 0; j < 20 + 7 * i; ++j)
            p.bytes.push_back((unsigned char)((i * 3 + j) & 0xFF));
        out.push_back(p);
    }
    return out;
}

std::string hex(const std::vector<unsigned char> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// What crosscheck.py read prints for the known packets with the fraction in
// the given unit.
std::string tool_listing(bool nano, uint32_t snaplen)
{
    std::ostringstream out;
    out << "1 " << snaplen << "\n";
    for (const auto &p : known_packets())
        out << p.seconds << " " << (nano ? p.nanoseconds : p.nanoseconds / 1000) << " " << p.bytes.size() << " "
            << p.bytes.size() << " " << hex(p.bytes) << "\n";
    return out.str();
}

void dump_known(vesk_dumper *d, size_t from, size_t to, bool nano)
{
    auto packets = known_packets();
    for (size_t i = from; i < to; ++i) {
        const auto &p = packets[i];
        vesk_packet_header h{p.seconds, nano ? p.nanoseconds : p.nanoseconds / 1000, (uint32_t)p.bytes.size(),
                             (uint32_t)p.bytes.size()};
        vesk_dump(reinterpret_cast<unsigned char *>(d), &h, p.bytes.data());
    }
}

} // namespace

TEST(CrossTool, TheyWriteWeRead)
{
    SKIP_WITHOUT("dpkt");
    SKIP_WITHOUT("scapy");
    auto packets = known_packets();
    for (const char *tool : {"dpkt", "scapy"}) {
        for (const char *form : {"micro", "nano", "ng"}) {
            bool nano_in_file = std::string(form) == "nano";
            temp_file t;
            ASSERT_EQ(run(std::string("write ") + tool + " " + form + " " + t.path()), 0) << tool << " " << form;
            for (unsigned precision : {VESK_TSTAMP_PRECISION_MICRO, VESK_TSTAMP_PRECISION_NANO}) {
                char errbuf[VESK_ERRBUF_SIZE];
                vesk_t *h = vesk_open_offline_with_tstamp_precision(t.c_str(), precision, errbuf);
                ASSERT_NE(h, nullptr) << tool << " " << form << ": " << errbuf;
                EXPECT_EQ(vesk_datalink(h), 1);
                int status;
                auto recs = read_all(h, &status);
                EXPECT_EQ(status, 0) << h->errbuf;
                ASSERT_EQ(recs.size(), packets.size()) << tool << " " << form;
                for (size_t i = 0; i < recs.size(); ++i) {
                    uint32_t ns = nano_in_file ? packets[i].nanoseconds : packets[i].nanoseconds / 1000 * 1000;
                    EXPECT_EQ(recs[i].seconds, packets[i].seconds) << tool << " " << form << " #" << i;
                    EXPECT_EQ(recs[i].fraction, precision ? ns : ns / 1000) << tool << " " << form << " #" << i;
                    EXPECT_EQ(recs[i].wire, packets[i].bytes.size());
                    EXPECT_EQ(recs[i].bytes, packets[i].bytes) << tool << " " << form << " #" << i;
                }
                vesk_close(h);
            }
        }
    }
}

TEST(CrossTool, WeWriteTheyRead)
{
    SKIP_WITHOUT("dpkt");
    SKIP_WITHOUT("scapy");
    for (bool nano : {false, true}) {
        vesk_t *dead = vesk_open_dead_with_tstamp_precision(1, 65535, nano ? 1 : 0);
        ASSERT_NE(dead, nullptr);
        temp_file t;
        vesk_dumper *d = vesk_dump_open(dead, t.c_str());
        ASSERT_NE(d, nullptr) << vesk_geterr(dead);
        dump_known(d, 0, 5, nano);
        EXPECT_EQ(vesk_dump_flush(d), 0);
        vesk_dump_close(d);
        vesk_close(dead);
        for (const char *tool : {"dpkt", "scapy"}) {
            std::string out;
            ASSERT_EQ(run(std::string("read ") + tool + " " + t.path(), &out), 0) << tool;
            EXPECT_EQ(out, tool_listing(nano, 65535)) << tool << (nano ? " nano" : " micro");
        }
    }
}

TEST(CrossTool, AppendedFilesStillOpenThere)
{
    SKIP_WITHOUT("dpkt");
    SKIP_WITHOUT("scapy");
    // Ours, appended to by us; and scapy's, appended to by us.
    for (bool start_with_scapy : {false, true}) {
        vesk_t *dead = vesk_open_dead(1, 65535);
        ASSERT_NE(dead, nullptr);
        temp_file t;
        size_t first = 2;
        if (start_with_scapy) {
            ASSERT_EQ(run("write scapy micro " + t.path()), 0);
            // scapy wrote all five: append them again after it.
            first = 0;
        } else {
            vesk_dumper *d = vesk_dump_open(dead, t.c_str());
            ASSERT_NE(d, nullptr) << vesk_geterr(dead);
            dump_known(d, 0, first, false);
            vesk_dump_close(d);
        }
        vesk_dumper *d = vesk_dump_open_append(dead, t.c_str());
        ASSERT_NE(d, nullptr) << vesk_geterr(dead);
        dump_known(d, first, 5, false);
        EXPECT_EQ(vesk_dump_flush(d), 0);
        vesk_dump_close(d);
        vesk_close(dead);

        std::string want = tool_listing(false, 65535);
        if (start_with_scapy)
            want += want.substr(want.find('\n') + 1);
        for (const char *tool : {"dpkt", "scapy"}) {
            std::string out;
            ASSERT_EQ(run(std::string("read ") + tool + " " + t.path(), &out), 0) << tool;
            EXPECT_EQ(out, want) << tool;
        }
    }
}
