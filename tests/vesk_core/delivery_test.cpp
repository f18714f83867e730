// Packet delivery through the handle API over a scripted kind and over a
// capture-file-like handle: loop, dispatch, next, next_ex, break, counts.
#include <gtest/gtest.h>

#include <memory>

#include "fake_kind.h"

namespace {

struct closer {
    void operator()(vesk_t *p) const { vesk_close(p); }
};
using handle_ptr = std::unique_ptr<vesk_t, closer>;

handle_ptr activated(fake_kind &f)
{
    handle_ptr p(fake_create(&f));
    EXPECT_TRUE(p);
    EXPECT_EQ(vesk_activate(p.get()), 0);
    return p;
}

unsigned char *as_user(seen &s) { return reinterpret_cast<unsigned char *>(&s); }

TEST(Loop, CountsTimeoutsErrorsAndBreaks)
{
    const struct {
        const char *what;
        std::deque<int> script;
        int count;
        size_t break_after; // 0: never
        int nonblock;
        int result;
        size_t delivered;
    } cases[] = {
        {"time-outs never end a blocking loop", {3, 0, 0, 2, -1}, 0, 0, 0, -1, 5},
        {"count reached inside a batch", {3, 3}, 4, 0, 0, 0, 4},
        {"count reached exactly", {2, 0, 2}, 4, 0, 0, 0, 4},
        {"break after 2 of 5", {5}, 0, 2, 0, -2, 2},
        {"break on the last packet of the count", {5}, 3, 3, 0, 0, 3},
        {"non-blocking: nothing there ends the loop", {2, 0, 5}, 0, 0, 1, 0, 2},
        {"non-blocking with a count", {2, 0, 5}, 10, 0, 1, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fake_kind f;
        f.script = c.script;
        f.nonblock = c.nonblock;
        handle_ptr p = activated(f);
        seen s;
        if (c.break_after != 0) {
            s.breaker = p.get();
            s.break_after = c.break_after;
        }
        EXPECT_EQ(vesk_loop(p.get(), c.count, record_packet, as_user(s)), c.result);
        EXPECT_EQ(s.seqs.size(), c.delivered);
    }
}

TEST(Loop, BreakThenGoOn)
{
    fake_kind f;
    f.script = {6};
    handle_ptr p = activated(f);
    seen s{{}, p.get(), 2};
    EXPECT_EQ(vesk_loop(p.get(), 0, record_packet, as_user(s)), VESK_ERROR_BREAK);
    s.breaker = nullptr;
    EXPECT_EQ(vesk_loop(p.get(), 3, record_packet, as_user(s)), 0); // flag was cleared
    EXPECT_EQ(s.seqs, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

TEST(Dispatch, OneRead)
{
    fake_kind f;
    f.script = {3, 0, -1};
    handle_ptr p = activated(f);
    seen s;
    EXPECT_EQ(vesk_dispatch(p.get(), 0, record_packet, as_user(s)), 3);
    EXPECT_EQ(vesk_dispatch(p.get(), 0, record_packet, as_user(s)), 0); // time-out
    EXPECT_EQ(vesk_dispatch(p.get(), 0, record_packet, as_user(s)), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "read failed");
}

TEST(Next, HeaderAndData)
{
    fake_kind f;
    f.script = {2, 0};
    handle_ptr p = activated(f);
    vesk_packet_header h{};
    const unsigned char *data = vesk_next(p.get(), &h);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(h.ts_seconds, 0u);
    EXPECT_EQ(h.captured_length, 8u);
    EXPECT_EQ(h.wire_length, 60u);
    EXPECT_EQ(data[0], 0);

    vesk_packet_header *hp = nullptr;
    const unsigned char *dp = nullptr;
    EXPECT_EQ(vesk_next_ex(p.get(), &hp, &dp), 1);
    EXPECT_EQ(hp, &p->packet_header);
    EXPECT_EQ(hp->ts_seconds, 1u);
    EXPECT_EQ(dp[0], 1);

    hp = nullptr;
    EXPECT_EQ(vesk_next_ex(p.get(), &hp, &dp), 0); // time-out on a live handle
    EXPECT_EQ(hp, &p->packet_header);              // set whatever the result
    EXPECT_EQ(vesk_next(p.get(), &h), nullptr);    // script ended: error
}

// A capture-file-like handle: savefile set, and a read that returns 0 at
// the end of the file even when it delivered packets in the same call.
struct file_like {
    int remaining;
    uint32_t next = 0;
};

int file_like_read(vesk_t *p, int count, vesk_handler callback, unsigned char *user)
{
    file_like *f = *static_cast<file_like **>(p->priv);
    int n = 0;
    for (;;) {
        if (p->break_loop) {
            if (n == 0) {
                p->break_loop = 0;
                return -2;
            }
            return n;
        }
        if (f->remaining == 0)
            return 0; // end of the file
        f->remaining--;
        vesk_packet_header h{f->next++, 0, 1, 1};
        static const unsigned char byte = 0x42;
        callback(user, &h, &byte);
        n++;
        if (count > 0 && n >= count)
            return n;
    }
}

struct file_fixture {
    file_like state{7};
    FILE *stream = tmpfile();
    handle_ptr p;
    file_fixture()
    {
        char errbuf[VESK_ERRBUF_SIZE];
        p.reset(create_file_handle(errbuf, sizeof(file_like *)));
        *static_cast<file_like **>(p->priv) = &state;
        install_default_ops(p.get());
        p->read_op = file_like_read;
        p->savefile = stream;
        p->activated = 1;
    }
    ~file_fixture()
    {
        p.reset();
        fclose(stream);
    }
};

TEST(FileDelivery, LoopCounts)
{
    const struct {
        int count;
        size_t delivered;
    } cases[] = {{0, 7}, {-1, 7}, {5, 5}, {7, 7}, {9, 7}};
    for (const auto &c : cases) {
        file_fixture fx;
        seen s;
        EXPECT_EQ(vesk_loop(fx.p.get(), c.count, record_packet, as_user(s)), 0) << c.count;
        EXPECT_EQ(s.seqs.size(), c.delivered) << c.count;
    }
}

TEST(FileDelivery, DispatchReportsPacketsBeforeTheEnd)
{
    file_fixture fx;
    seen s;
    EXPECT_EQ(vesk_dispatch(fx.p.get(), 5, record_packet, as_user(s)), 5);
    EXPECT_EQ(vesk_dispatch(fx.p.get(), 0, record_packet, as_user(s)), 2); // reached the end
    EXPECT_EQ(vesk_dispatch(fx.p.get(), 0, record_packet, as_user(s)), 0); // and then says so
    EXPECT_EQ(s.seqs.size(), 7u);
}

TEST(FileDelivery, NextExEndIsMinusTwo)
{
    file_fixture fx;
    fx.state.remaining = 1;
    vesk_packet_header *h = nullptr;
    const unsigned char *d = nullptr;
    EXPECT_EQ(vesk_next_ex(fx.p.get(), &h, &d), 1);
    EXPECT_EQ(*d, 0x42);
    EXPECT_EQ(vesk_next_ex(fx.p.get(), &h, &d), -2);
    vesk_packet_header ph;
    EXPECT_EQ(vesk_next(fx.p.get(), &ph), nullptr);
}

TEST(FileDelivery, BreakFromCallback)
{
    file_fixture fx;
    fx.state.remaining = 10;
    seen s{{}, fx.p.get(), 5};
    EXPECT_EQ(vesk_dispatch(fx.p.get(), 0, record_packet, as_user(s)), 5);
    EXPECT_EQ(vesk_dispatch(fx.p.get(), 0, record_packet, as_user(s)), -2);
    s.breaker = nullptr;
    EXPECT_EQ(vesk_dispatch(fx.p.get(), 1, record_packet, as_user(s)), 1);
    EXPECT_EQ(s.seqs.back(), 5u); // the sixth packet
}

} // namespace
