// Local-adapter handles on a veth pair in the test's own network
// namespace: activation, capture with the driver's filter, the Windows
// extensions, sending, the device list and the network of a device.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <limits.h>
#include <netinet/in.h>
#include <string.h>

#include <memory>
#include <thread>
#include <vector>

#include "npf-fixture.h"
#include "vesk-int.h"

using namespace npf_test;

namespace {

struct closer {
    void operator()(vesk_t *p) const { vesk_close(p); }
};
using handle_ptr = std::unique_ptr<vesk_t, closer>;

handle_ptr open_capture(const std::string &ifname, int timeout = 100)
{
    char errbuf[VESK_ERRBUF_SIZE];
    handle_ptr p(vesk_create(adapter_of(ifname).c_str(), errbuf));
    EXPECT_TRUE(p) << errbuf;
    if (!p)
        return p;
    vesk_set_timeout(p.get(), timeout);
    vesk_set_immediate_mode(p.get(), 1);
    EXPECT_EQ(vesk_activate(p.get()), 0) << vesk_geterr(p.get());
    return p;
}

void install(vesk_t *p, const char *text)
{
    bpf_program program = {};
    ASSERT_EQ(vesk_compile(p, &program, text, 1, 0), 0) << vesk_geterr(p);
    ASSERT_EQ(vesk_setfilter(p, &program), 0) << vesk_geterr(p);
    vesk_freecode(&program);
}

struct frame {
    vesk_packet_header header;
    std::vector<uint8_t> bytes;
};

void keep(unsigned char *user, const vesk_packet_header *h, const unsigned char *bytes)
{
    reinterpret_cast<std::vector<frame> *>(user)->push_back({*h, std::vector<uint8_t>(bytes, bytes + h->captured_length)});
}

// Dispatches until `want` frames came or about two seconds passed.
std::vector<frame> capture(vesk_t *p, size_t want)
{
    std::vector<frame> got;
    for (int i = 0; i < 40 && got.size() < want; i++)
        if (vesk_dispatch(p, static_cast<int>(want - got.size()), keep, reinterpret_cast<unsigned char *>(&got)) < 0)
            break;
    return got;
}

TEST(NpfLive, ActivationOnAnEthernetAdapter)
{
    REQUIRE_NAMESPACE();
    struct row {
        int asked, got;
    } rows[] = {{0, 262144}, {-5, 262144}, {262145, 262144}, {65535, 65535}, {262144, 262144}};
    for (const row &r : rows) {
        char errbuf[VESK_ERRBUF_SIZE];
        handle_ptr p(vesk_create(adapter_of(capture_if()).c_str(), errbuf));
        ASSERT_TRUE(p) << errbuf;
        vesk_set_snaplen(p.get(), r.asked);
        ASSERT_EQ(vesk_activate(p.get()), 0) << vesk_geterr(p.get());
        EXPECT_EQ(vesk_snapshot(p.get()), r.got) << r.asked;
        EXPECT_EQ(vesk_bufsize(p.get()), 256000);
        EXPECT_EQ(p->opt.buffer_size, 1000000); // the driver buffer by default
        EXPECT_GE(vesk_fileno(p.get()), 0);
        ASSERT_NE(vesk_get_adapter(p.get()), nullptr);
        EXPECT_EQ(vesk_get_adapter(p.get())->kind_flags, PACKET_ADAPTER_NPF);
    }
    handle_ptr p = open_capture(capture_if());
    ASSERT_TRUE(p);
    EXPECT_EQ(vesk_datalink(p.get()), 1);
    int *types = nullptr;
    ASSERT_EQ(vesk_list_datalinks(p.get(), &types), 2);
    EXPECT_EQ(types[0], 1);
    EXPECT_EQ(types[1], 143);
    vesk_free_datalinks(types);
    EXPECT_EQ(vesk_set_datalink(p.get(), 143), -1);
    EXPECT_EQ(vesk_set_datalink(p.get(), 1), 0);
    EXPECT_EQ(vesk_setdirection(p.get(), VESK_DIRECTION_IN), -1);
    EXPECT_EQ(vesk_get_airvesk_handle(p.get()), nullptr);
}

TEST(NpfLive, CleanupMayRunAgain)
{
    REQUIRE_NAMESPACE();
    // A failed activation cleans up, and closing the handle cleans up
    // again; every run after the first finds nothing left to release.
    handle_ptr p = open_capture(capture_if());
    ASSERT_TRUE(p);
    p->cleanup_op(p.get());
    EXPECT_EQ(static_cast<npf_private *>(p->priv)->adapter, nullptr);
    EXPECT_EQ(p->buffer, nullptr);
    EXPECT_EQ(p->dlt_list, nullptr);
    EXPECT_EQ(vesk_fileno(p.get()), -1);
    p->cleanup_op(p.get());
    // vesk_close runs it a third time.
}

TEST(NpfLive, CapturesWhatTheOtherEndSendsThroughTheDriverFilter)
{
    REQUIRE_NAMESPACE();
    handle_ptr p = open_capture(capture_if());
    ASSERT_TRUE(p);
    install(p.get(), "ether proto 0x88b5");
    EXPECT_EQ(static_cast<npf_private *>(p->priv)->filtering_in_kernel, 1);
    send_frames(kOtherType, 100, 2);
    send_frames(kTestType, 0, 3, 90);
    std::vector<frame> got = capture(p.get(), 3);
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(got[i].header.captured_length, 90u);
        EXPECT_EQ(got[i].header.wire_length, 90u);
        EXPECT_EQ(got[i].bytes[14], i);
        EXPECT_EQ(got[i].bytes[13], 0xb5);
        EXPECT_GT(got[i].header.ts_seconds, 1700000000u);
        EXPECT_LT(got[i].header.ts_microseconds, 1000000u);
    }
    vesk_stat st = {};
    ASSERT_EQ(vesk_stats(p.get(), &st), 0) << vesk_geterr(p.get());
    // The driver's count may take in a frame that came while the filter
    // was being installed.
    EXPECT_GE(st.ps_recv, 3u);
    EXPECT_LE(st.ps_recv, 5u);
    EXPECT_EQ(st.ps_drop, 0u);
    int size = 0;
    vesk_stat *ex = vesk_stats_ex(p.get(), &size);
    ASSERT_NE(ex, nullptr) << vesk_geterr(p.get());
    EXPECT_EQ(size, 24);
    EXPECT_EQ(ex->ps_recv, st.ps_recv);

    // The snapshot cuts what the filter would keep.
    handle_ptr q;
    {
        char errbuf[VESK_ERRBUF_SIZE];
        q.reset(vesk_create(adapter_of(capture_if()).c_str(), errbuf));
        vesk_set_snaplen(q.get(), 40);
        vesk_set_timeout(q.get(), 100);
        vesk_set_immediate_mode(q.get(), 1);
        ASSERT_EQ(vesk_activate(q.get()), 0) << vesk_geterr(q.get());
    }
    install(q.get(), "ether proto 0x88b5");
    send_frames(kTestType, 7, 1, 90);
    got = capture(q.get(), 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header.captured_length, 40u);
    EXPECT_EQ(got[0].header.wire_length, 90u);
}

TEST(NpfLive, TimeOutNonBlockingModeAndBreak)
{
    REQUIRE_NAMESPACE();
    handle_ptr p = open_capture(capture_if());
    ASSERT_TRUE(p);
    install(p.get(), "ether proto 0x88b6 and ether[14] = 0xee");
    std::vector<frame> got;
    EXPECT_EQ(vesk_dispatch(p.get(), -1, keep, reinterpret_cast<unsigned char *>(&got)), 0);
    char errbuf[VESK_ERRBUF_SIZE];
    EXPECT_EQ(vesk_getnonblock(p.get(), errbuf), 0);
    EXPECT_EQ(vesk_setnonblock(p.get(), 1, errbuf), 0);
    EXPECT_EQ(vesk_getnonblock(p.get(), errbuf), 1);
    EXPECT_EQ(vesk_loop(p.get(), -1, keep, reinterpret_cast<unsigned char *>(&got)), 0);
    EXPECT_EQ(vesk_setnonblock(p.get(), 0, errbuf), 0);
    EXPECT_EQ(vesk_getnonblock(p.get(), errbuf), 0);

    // A break from another thread ends a loop that waits for packets.
    std::thread breaker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        vesk_breakloop(p.get());
    });
    EXPECT_EQ(vesk_loop(p.get(), -1, keep, reinterpret_cast<unsigned char *>(&got)), VESK_ERROR_BREAK);
    breaker.join();
    EXPECT_TRUE(got.empty());
}

TEST(NpfLive, InjectAndSendQueuesReachTheOtherEnd)
{
    REQUIRE_NAMESPACE();
    handle_ptr sender = open_capture(sender_if());
    handle_ptr receiver = open_capture(capture_if());
    ASSERT_TRUE(sender && receiver);
    install(receiver.get(), "ether proto 0x88b5");
    std::vector<uint8_t> bytes(70, 0);
    memset(bytes.data(), 0xff, 6);
    bytes[12] = 0x88;
    bytes[13] = 0xb5;
    bytes[14] = 0x42;
    EXPECT_EQ(vesk_inject(sender.get(), bytes.data(), static_cast<int>(bytes.size())), 70);
    EXPECT_EQ(vesk_sendpacket(sender.get(), bytes.data(), 60), 0);

    vesk_sendqueue *queue = vesk_sendqueue_alloc(1000);
    ASSERT_NE(queue, nullptr);
    vesk_packet_header h = {0, 0, 64, 64};
    bytes[14] = 0x43;
    ASSERT_EQ(vesk_sendqueue_queue(queue, &h, bytes.data()), 0);
    bytes[14] = 0x44;
    ASSERT_EQ(vesk_sendqueue_queue(queue, &h, bytes.data()), 0);
    EXPECT_EQ(vesk_sendqueue_transmit(sender.get(), queue, 0), queue->used);
    vesk_sendqueue_destroy(queue);

    std::vector<frame> got = capture(receiver.get(), 4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].header.captured_length, 70u);
    EXPECT_EQ(got[1].header.captured_length, 60u);
    EXPECT_EQ(got[2].bytes[14], 0x43);
    EXPECT_EQ(got[3].bytes[14], 0x44);
}

TEST(NpfLive, WindowsExtensionsReachTheDriver)
{
    REQUIRE_NAMESPACE();
    handle_ptr p = open_capture(capture_if());
    ASSERT_TRUE(p);
    uint32_t medium = 99;
    size_t length = sizeof medium;
    ASSERT_EQ(vesk_oid_get_request(p.get(), OID_GEN_MEDIA_IN_USE, &medium, &length), 0) << vesk_geterr(p.get());
    EXPECT_EQ(medium, 0u);
    EXPECT_EQ(length, 4u);
    uint32_t filter = NDIS_PACKET_TYPE_PROMISCUOUS;
    length = sizeof filter;
    EXPECT_EQ(vesk_oid_set_request(p.get(), OID_GEN_CURRENT_PACKET_FILTER, &filter, &length), 0);
    uint32_t now = 0;
    length = sizeof now;
    ASSERT_EQ(vesk_oid_get_request(p.get(), OID_GEN_CURRENT_PACKET_FILTER, &now, &length), 0);
    EXPECT_EQ(now, NDIS_PACKET_TYPE_PROMISCUOUS);
    length = 4;
    EXPECT_EQ(vesk_oid_get_request(p.get(), 0x7777, &now, &length), -1);
    EXPECT_EQ(strncmp(vesk_geterr(p.get()), "Error calling PacketRequest: ", 29), 0) << vesk_geterr(p.get());

    EXPECT_EQ(vesk_setbuff(p.get(), 2000000), 0);
    EXPECT_EQ(vesk_setmintocopy(p.get(), 100), 0);
    EXPECT_EQ(vesk_setmode(p.get(), 77), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "driver error: working mode not recognized");
    EXPECT_GE(vesk_getevent(p.get()), 0);
    EXPECT_EQ(vesk_setuserbuffer(p.get(), 0), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "Error: invalid size 0");
    ASSERT_EQ(vesk_setuserbuffer(p.get(), 4096), 0);
    EXPECT_EQ(p->bufsize, 4096u);

    // Capture into the smaller buffer still works.
    install(p.get(), "ether proto 0x88b5");
    send_frames(kTestType, 0, 2);
    EXPECT_EQ(capture(p.get(), 2).size(), 2u);

    // Statistics mode counts instead of capturing.
    EXPECT_EQ(vesk_setmode(p.get(), VESK_MODE_STATISTICS), 0) << vesk_geterr(p.get());
    EXPECT_EQ(vesk_setmode(p.get(), VESK_MODE_CAPTURE), 0);
}

TEST(NpfLive, DeviceListAndNetworks)
{
    REQUIRE_NAMESPACE();
    char errbuf[VESK_ERRBUF_SIZE] = "";
    vesk_device *devices = nullptr;
    ASSERT_EQ(vesk_findalldevs(&devices, errbuf), 0) << errbuf;
    const vesk_device *sender = nullptr, *capture = nullptr;
    for (const vesk_device *d = devices; d != nullptr; d = d->next) {
        if (adapter_of(sender_if()) == d->name)
            sender = d;
        if (adapter_of(capture_if()) == d->name)
            capture = d;
    }
    ASSERT_NE(sender, nullptr);
    ASSERT_NE(capture, nullptr);
    EXPECT_NE(sender->description, nullptr);
    bool found_ipv4 = false;
    for (const vesk_device_address *a = sender->addresses; a != nullptr; a = a->next) {
        if (a->address == nullptr || a->address->sa_family != AF_INET)
            continue;
        found_ipv4 = true;
        EXPECT_EQ(reinterpret_cast<const sockaddr_in *>(a->address)->sin_addr.s_addr, inet_addr("10.77.5.1"));
        ASSERT_NE(a->netmask, nullptr);
        EXPECT_EQ(reinterpret_cast<const sockaddr_in *>(a->netmask)->sin_addr.s_addr, inet_addr("255.255.255.0"));
    }
    EXPECT_TRUE(found_ipv4);
    bool found_ipv6 = false;
    for (const vesk_device_address *a = capture->addresses; a != nullptr; a = a->next)
        if (a->address != nullptr && a->address->sa_family == AF_INET6)
            found_ipv6 = true;
    EXPECT_TRUE(found_ipv6);
    vesk_freealldevs(devices);

    // A one-character interface name ("z") is an 8-bit name like any
    // other: its second byte is its end, which must not make it a UTF-16
    // name. Its copy is exactly two bytes, so a read past it shows.
    ASSERT_EQ(system("ip link add z type veth peer name z-peer && ip addr add 10.78.0.9/16 dev z"), 0);
    struct lookup_row {
        std::string device;
        int result;
        const char *net, *mask;
        std::string message; /* the start of the error text */
    } rows[] = {
        {adapter_of(sender_if()), 0, "10.77.5.0", "255.255.255.0", ""},
        {"z", 0, "10.78.0.0", "255.255.0.0", ""},
        // No IPv4 address, or no such device: a failure, not a network of 0.
        {adapter_of(capture_if()), -1, "0.0.0.0", "0.0.0.0", adapter_of(capture_if()) + ": no IPv4 address assigned"},
        {"\\Device\\NPF_none-such", -1, "0.0.0.0", "0.0.0.0", "\\Device\\NPF_none-such: PacketGetNetInfoEx failed"},
        {"q", -1, "0.0.0.0", "0.0.0.0", "q: PacketGetNetInfoEx failed"},
    };
    for (const lookup_row &row : rows) {
        SCOPED_TRACE(row.device);
        std::unique_ptr<char[]> device(new char[row.device.size() + 1]);
        memcpy(device.get(), row.device.c_str(), row.device.size() + 1);
        uint32_t net = 1, mask = 1;
        errbuf[0] = '\0';
        EXPECT_EQ(vesk_lookupnet(device.get(), &net, &mask, errbuf), row.result) << errbuf;
        EXPECT_EQ(net, inet_addr(row.net));
        EXPECT_EQ(mask, inet_addr(row.mask));
        EXPECT_EQ(std::string(errbuf).substr(0, row.message.size()), row.message);
    }
    EXPECT_EQ(system("ip link del z"), 0);

    // The default device: the first name, in 16-bit characters.
    char *first = vesk_lookupdev(errbuf);
    ASSERT_NE(first, nullptr) << errbuf;
    EXPECT_EQ(first[0], '\\');
    EXPECT_EQ(first[1], '\0');
}

} // namespace

namespace {

TEST(NpfLive, KernelDumpWritesACaptureFileUpToItsLimit)
{
    REQUIRE_NAMESPACE();
    handle_ptr p = open_capture(capture_if());
    ASSERT_TRUE(p);
    install(p.get(), "ether proto 0x88b5");
    char path[] = "/tmp/npf-dump-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(vesk_live_dump(p.get(), path, 0, 2), 0) << vesk_geterr(p.get());
    EXPECT_EQ(vesk_live_dump_ended(p.get(), 0), 0);
    send_frames(kTestType, 0, 3, 70);
    int ended = 0;
    for (int i = 0; i < 100 && !ended; i++) {
        ended = vesk_live_dump_ended(p.get(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ended, 1);
    char errbuf[VESK_ERRBUF_SIZE];
    p.reset();
    vesk_t *file = vesk_open_offline(path, errbuf);
    ASSERT_NE(file, nullptr) << errbuf;
    std::vector<frame> got;
    while (vesk_dispatch(file, -1, keep, reinterpret_cast<unsigned char *>(&got)) > 0) {
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].header.captured_length, 70u);
    vesk_close(file);
    unlink(path);
}

} // namespace
