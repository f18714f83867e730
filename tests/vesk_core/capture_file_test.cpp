// Delivery through the handle API over real capture files: sample.vesk
// holds 8 Ethernet packets, 6 IPv4 then 2 ARP, one second apart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filter/bpf-int.h"
#include "vesk-int.h"

namespace {

struct closer {
    void operator()(vesk_t *p) const { vesk_close(p); }
};
using handle_ptr = std::unique_ptr<vesk_t, closer>;

handle_ptr open_sample()
{
    char errbuf[VESK_ERRBUF_SIZE];
    handle_ptr p(vesk_open_offline((std::string(TEST_DATA_DIR) + "/sample.vesk").c_str(), errbuf));
    EXPECT_TRUE(p) << errbuf;
    return p;
}

struct seen {
    std::vector<uint32_t> seconds;
    vesk_t *breaker = nullptr;
    size_t break_after = 0;
};

void record(unsigned char *user, const vesk_packet_header *h, const unsigned char *)
{
    seen *s = reinterpret_cast<seen *>(user);
    s->seconds.push_back(h->ts_seconds - 1700000000u);
    if (s->breaker != nullptr && s->seconds.size() == s->break_after)
        vesk_breakloop(s->breaker);
}

unsigned char *as_user(seen &s) { return reinterpret_cast<unsigned char *>(&s); }

// "ether type ip", by hand.
const bpf_instruction ip_only[] = {
    bpf_stmt(BPF_LD | BPF_H | BPF_ABS, 12),
    bpf_jump(BPF_JMP | BPF_JEQ | BPF_K, 0x0800, 0, 1),
    bpf_stmt(BPF_RET | BPF_K, 262144),
    bpf_stmt(BPF_RET | BPF_K, 0),
};

void set_ip_filter(vesk_t *p)
{
    bpf_program prog{4, const_cast<bpf_instruction *>(ip_only)};
    ASSERT_EQ(vesk_setfilter(p, &prog), 0) << vesk_geterr(p);
}

TEST(CaptureFile, LoopCounts)
{
    const struct {
        int count;
        bool filtered;
        size_t delivered;
    } cases[] = {{0, false, 8}, {-1, false, 8}, {5, false, 5}, {8, false, 8}, {20, false, 8},
                 {0, true, 6},  {3, true, 3},   {7, true, 6}};
    for (const auto &c : cases) {
        handle_ptr p = open_sample();
        if (c.filtered)
            set_ip_filter(p.get());
        seen s;
        EXPECT_EQ(vesk_loop(p.get(), c.count, record, as_user(s)), 0) << c.count;
        EXPECT_EQ(s.seconds.size(), c.delivered) << c.count << (c.filtered ? " filtered" : "");
        // and after the end, nothing more
        EXPECT_EQ(vesk_loop(p.get(), 0, record, as_user(s)), 0);
    }
}

TEST(CaptureFile, DispatchCountsUpToTheEnd)
{
    handle_ptr p = open_sample();
    seen s;
    EXPECT_EQ(vesk_dispatch(p.get(), 5, record, as_user(s)), 5);
    EXPECT_EQ(vesk_dispatch(p.get(), 5, record, as_user(s)), 3); // the end came after 3
    EXPECT_EQ(vesk_dispatch(p.get(), 5, record, as_user(s)), 0);
    EXPECT_EQ(s.seconds, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));

    handle_ptr q = open_sample();
    set_ip_filter(q.get());
    seen t;
    EXPECT_EQ(vesk_dispatch(q.get(), 0, record, as_user(t)), 6);
    EXPECT_EQ(vesk_dispatch(q.get(), 0, record, as_user(t)), 0);
}

TEST(CaptureFile, BreakFromTheCallback)
{
    handle_ptr p = open_sample();
    seen s{{}, p.get(), 5};
    EXPECT_EQ(vesk_loop(p.get(), 0, record, as_user(s)), VESK_ERROR_BREAK);
    EXPECT_EQ(s.seconds.size(), 5u);
    s.breaker = nullptr;
    EXPECT_EQ(vesk_loop(p.get(), 0, record, as_user(s)), 0);
    EXPECT_EQ(s.seconds, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(CaptureFile, NextAndNextEx)
{
    handle_ptr p = open_sample();
    vesk_packet_header h{};
    const unsigned char *data = vesk_next(p.get(), &h);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(h.ts_seconds, 1700000000u);
    EXPECT_EQ(h.captured_length, 54u);
    EXPECT_EQ(data[12], 0x08);
    const bpf_program ip_prog{4, const_cast<bpf_instruction *>(ip_only)};
    for (uint32_t i = 1; i < 8; i++) {
        vesk_packet_header *hp = nullptr;
        const unsigned char *dp = nullptr;
        ASSERT_EQ(vesk_next_ex(p.get(), &hp, &dp), 1);
        EXPECT_EQ(hp, &p->packet_header);
        EXPECT_EQ(hp->ts_seconds, 1700000000u + i);
        EXPECT_EQ(hp->ts_microseconds, i * 1001u);
        // vesk_offline_filter agrees with the handle's filter
        EXPECT_EQ(vesk_offline_filter(&ip_prog, hp, dp) != 0, i < 6);
    }
    vesk_packet_header *hp = nullptr;
    const unsigned char *dp = nullptr;
    EXPECT_EQ(vesk_next_ex(p.get(), &hp, &dp), -2);
    EXPECT_EQ(hp, &p->packet_header);
    EXPECT_EQ(vesk_next(p.get(), &h), nullptr);
}

TEST(CaptureFile, HandleOperations)
{
    handle_ptr p = open_sample();
    EXPECT_EQ(vesk_datalink(p.get()), 1);
    int *list = nullptr;
    ASSERT_EQ(vesk_list_datalinks(p.get(), &list), 1);
    EXPECT_EQ(list[0], 1);
    vesk_free_datalinks(list);
    EXPECT_EQ(vesk_set_datalink(p.get(), 1), 0);
    EXPECT_EQ(vesk_set_datalink(p.get(), 143), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "DOCSIS is not one of the DLTs supported by this device");

    EXPECT_EQ(vesk_setdirection(p.get(), VESK_DIRECTION_IN), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "Setting direction is not supported on savefiles");
    EXPECT_EQ(vesk_setbuff(p.get(), 1 << 20), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "The kernel buffer size cannot be set while reading from a file");
    int size = 0;
    EXPECT_EQ(vesk_stats_ex(p.get(), &size), nullptr);
    EXPECT_STREQ(vesk_geterr(p.get()), "Statistics aren't available from savefiles");
    EXPECT_EQ(vesk_get_airvesk_handle(p.get()), nullptr);
    EXPECT_STREQ(vesk_geterr(p.get()), "This isn't an AirVesk device");
    char errbuf[VESK_ERRBUF_SIZE] = "";
    EXPECT_EQ(vesk_setnonblock(p.get(), 1, errbuf), -1);
    EXPECT_STREQ(errbuf, "Savefiles cannot be put into non-blocking mode");
    EXPECT_EQ(vesk_getnonblock(p.get(), errbuf), 0);
    EXPECT_EQ(vesk_can_set_rfmon(p.get()), 0);
    EXPECT_EQ(vesk_set_snaplen(p.get(), 10), VESK_ERROR_ALREADY_ACTIVATED);
}

} // namespace
