// quillon applies the filter on its command line to what it reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void put32le(std::string &s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xff));
}

std::vector<uint8_t> ipv4(uint8_t proto, uint16_t dport)
{
    std::vector<uint8_t> b = {2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1, 0x08, 0x00};
    std::vector<uint8_t> ip(28, 0);
    ip[0] = 0x45, ip[3] = 28, ip[8] = 64, ip[9] = proto;
    ip[12] = 10, ip[15] = 1, ip[16] = 10, ip[19] = 2;
    ip[20] = 0x30, ip[21] = 0x39;
    ip[22] = uint8_t(dport >> 8), ip[23] = uint8_t(dport);
    b.insert(b.end(), ip.begin(), ip.end());
    return b;
}

// A classic capture file of Ethernet packets.
std::string write_capture(const std::vector<std::vector<uint8_t>> &packets)
{
    char path[] = "/tmp/quillon-filter-XXXXXX";
    int fd = mkstemp(path);
    std::string s;
    put32le(s, 0xa1b2c3d4);
    s += std::string("\x02\x00\x04\x00", 4);
    put32le(s, 0);
    put32le(s, 0);
    put32le(s, 65535);
    put32le(s, 1);
    uint32_t t = 1000;
    for (const auto &p : packets) {
        put32le(s, t++);
        put32le(s, 0);
        put32le(s, uint32_t(p.size()));
        put32le(s, uint32_t(p.size()));
        s.append(reinterpret_cast<const char *>(p.data()), p.size());
    }
    (void)!write(fd, s.data(), s.size());
    close(fd);
    return path;
}

// Lines quillon prints on standard output, and its exit status.
std::pair<int, int> run_quillon(const std::string &file, const std::string &filter, std::string *err = nullptr)
{
    std::string err_path = "/tmp/quillon-filter-err-" + std::to_string(getpid());
    // A run that does not end is ended: timeout's status 124 fails the test.
    std::string cmd = "timeout -k 5 60 " + std::string(QUILLON_BIN) + " -n -r " + file + " '" + filter + "' 2>" + err_path;
    FILE *p = popen(cmd.c_str(), "r");
    int lines = 0;
    char buf[4096];
    while (fgets(buf, sizeof buf, p) != nullptr)
        if (buf[0] != '\t' && buf[0] != ' ')
            ++lines;
    int status = pclose(p);
    if (err != nullptr) {
        FILE *e = fopen(err_path.c_str(), "r");
        err->clear();
        while (e != nullptr && fgets(buf, sizeof buf, e) != nullptr)
            *err += buf;
        if (e != nullptr)
            fclose(e);
    }
    unlink(err_path.c_str());
    return {lines, WEXITSTATUS(status)};
}

TEST(quillon_filter, prints_only_the_packets_that_pass)
{
    std::string file = write_capture({ipv4(6, 80), ipv4(17, 53), ipv4(6, 443), ipv4(17, 80)});
    struct row {
        const char *filter;
        int lines;
    } rows[] = {{"", 4}, {"tcp", 2}, {"udp port 53", 1}, {"port 80", 2}, {"tcp and port 443", 1}, {"icmp", 0}};
    for (const row &r : rows)
        EXPECT_EQ(run_quillon(file, r.filter).first, r.lines) << r.filter;
    std::string err;
    auto [lines, status] = run_quillon(file, "port 09", &err);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("number 09 is not a valid octal number"), std::string::npos) << err;
    unlink(file.c_str());
}

} // namespace
