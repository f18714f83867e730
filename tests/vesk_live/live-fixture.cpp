#include "live-fixture.h"

#include <net/if.h>
#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <poll.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "packet/records.h"
#include "test_support/child.h"

namespace live {

namespace {

int64_t now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool ours(const uint8_t *frame, size_t length)
{
    if (length < 14)
        return false;
    uint16_t type = static_cast<uint16_t>(frame[12] << 8 | frame[13]);
    if ((type == 0x8100 || type == 0x88a8) && length >= 18)
        type = static_cast<uint16_t>(frame[16] << 8 | frame[17]);
    return type == kTestType || type == kOtherType;
}

} // namespace

int run(const std::string &command) { return run_shell(command + " >/dev/null 2>&1"); }

std::string output_of(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    return out;
}

bool namespace_ready(std::string &why)
{
    static int state = 0; // 0 not tried, 1 ready, -1 failed
    static std::string reason;
    if (state == 0) {
        state = -1;
        if (geteuid() != 0) {
            reason = "needs root for a network namespace";
        } else if (unshare(CLONE_NEWNET) != 0) {
            reason = std::string("unshare(CLONE_NEWNET): ") + strerror(errno);
        } else if (run("ip link set lo up") != 0 || run("ip link add vl0 type veth peer name vl1") != 0 ||
                   run("ip link set vl0 addrgenmode none") != 0 || run("ip link set vl1 addrgenmode none") != 0 ||
                   run("ip link set vl0 up") != 0 || run("ip link set vl1 up") != 0) {
            reason = "cannot set up the veth pair with ip(8)";
        } else {
            state = 1;
        }
    }
    why = reason;
    return state == 1;
}

raw_port::raw_port(const char *ifname)
{
    fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_ll where = {};
    where.sll_family = AF_PACKET;
    where.sll_protocol = htons(ETH_P_ALL);
    where.sll_ifindex = static_cast<int>(if_nametoindex(ifname));
    if (bind(fd, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0) {
        close(fd);
        fd = -1;
    }
}

raw_port::~raw_port()
{
    if (fd >= 0)
        close(fd);
}

bool raw_port::send(const std::vector<uint8_t> &frame) const
{
    return ::send(fd, frame.data(), frame.size(), 0) == static_cast<ssize_t>(frame.size());
}

std::vector<std::vector<uint8_t>> raw_port::receive(int ms, size_t want) const
{
    std::vector<std::vector<uint8_t>> got;
    int64_t end = now_ms() + ms;
    while (got.size() < want) {
        int64_t left = end - now_ms();
        if (left <= 0)
            break;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        std::vector<uint8_t> frame(70000);
        ssize_t n = recv(fd, frame.data(), frame.size(), MSG_DONTWAIT);
        if (n <= 0)
            continue;
        frame.resize(static_cast<size_t>(n));
        if (ours(frame.data(), frame.size()))
            got.push_back(std::move(frame));
    }
    return got;
}

std::vector<uint8_t> test_frame(uint16_t ethertype, uint8_t sequence, size_t length)
{
    std::vector<uint8_t> f(length, 0);
    memset(f.data(), 0xff, 6);
    const uint8_t source[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    memcpy(f.data() + 6, source, 6);
    f[12] = static_cast<uint8_t>(ethertype >> 8);
    f[13] = static_cast<uint8_t>(ethertype);
    f[14] = sequence;
    for (size_t i = 15; i < length; i++)
        f[i] = static_cast<uint8_t>(i * 7 + sequence);
    return f;
}

std::vector<uint8_t> tagged_frame(uint16_t vlan_tci, uint16_t ethertype, uint8_t sequence, size_t length)
{
    std::vector<uint8_t> inner = test_frame(ethertype, sequence, length - 4);
    std::vector<uint8_t> f(inner.begin(), inner.begin() + 12);
    f.push_back(0x81);
    f.push_back(0x00);
    f.push_back(static_cast<uint8_t>(vlan_tci >> 8));
    f.push_back(static_cast<uint8_t>(vlan_tci));
    f.insert(f.end(), inner.begin() + 12, inner.end());
    return f;
}

std::vector<record> read_records(PacketAdapter *adapter, size_t want, int ms)
{
    std::vector<record> got;
    std::vector<uint8_t> block(256000);
    PacketBuffer *buffer = PacketAllocatePacket();
    int64_t end = now_ms() + ms;
    while (got.size() < want && now_ms() < end) {
        PacketInitPacket(buffer, block.data(), static_cast<uint32_t>(block.size()));
        if (!PacketReceivePacket(adapter, buffer, 1))
            break;
        uint32_t at = 0;
        npf_record r;
        while (at < buffer->bytes_received && npf_record_at(block.data() + at, buffer->bytes_received - at, &r)) {
            EXPECT_EQ(at % 4, 0u);
            if (ours(r.data, r.captured_length)) {
                record out;
                memcpy(&out.header, r.header, sizeof out.header);
                out.header_length = static_cast<uint16_t>(r.header_length);
                out.bytes.assign(r.data, r.data + r.captured_length);
                got.push_back(std::move(out));
            }
            at += r.next;
        }
    }
    PacketFreePacket(buffer);
    return got;
}

PacketAdapter *open_reader()
{
    PacketAdapter *a = PacketOpenAdapter(adapter_name("vl1").c_str());
    if (a != nullptr) {
        PacketSetBuff(a, 1000000); // as a capture handle does: the receive ring takes over
        PacketSetMinToCopy(a, 0);
        PacketSetReadTimeout(a, 50);
    }
    return a;
}

} // namespace live
