// Handle allocation, the defaults of a live handle, the default refusals and
// the status texts.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "vesk-int.h"

namespace {

struct handle_deleter {
    void operator()(vesk_t *p) const
    {
        if (p->cleanup_op != nullptr)
            p->cleanup_op(p);
        free(p);
    }
};
using handle_ptr = std::unique_ptr<vesk_t, handle_deleter>;

const char not_activated[] = "This handle hasn't been activated yet";
const char unsupported[] = "This operation isn't properly handled by that device";

TEST(AllocHandle, PrivateRecordFollowsHandleZeroed)
{
    char errbuf[VESK_ERRBUF_SIZE];
    handle_ptr none(alloc_handle(errbuf, 0));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->priv, nullptr);
    EXPECT_EQ(none->adapter_handle, -1);

    handle_ptr some(alloc_handle(errbuf, 40));
    ASSERT_TRUE(some);
    ASSERT_NE(some->priv, nullptr);
    EXPECT_EQ(static_cast<unsigned char *>(some->priv), reinterpret_cast<unsigned char *>(some.get() + 1));
    unsigned char zero[40] = {};
    EXPECT_EQ(memcmp(some->priv, zero, sizeof zero), 0);
    EXPECT_EQ(some->activated, 0);
    EXPECT_EQ(some->errbuf[0], '\0');
}

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer an impossible allocation would stop the
// program; let it fail as the C library's does, so the test below runs in
// the sanitizer build too.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
#endif

TEST(AllocHandle, FailureLeavesMallocText)
{
    char errbuf[VESK_ERRBUF_SIZE];
    memset(errbuf, 'x', sizeof errbuf);
    EXPECT_EQ(alloc_handle(errbuf, SIZE_MAX - sizeof(vesk_t)), nullptr);
    EXPECT_EQ(std::string(errbuf), std::string("malloc: ") + strerror(ENOMEM));
}

TEST(CreateLiveHandle, Defaults)
{
    char errbuf[VESK_ERRBUF_SIZE];
    handle_ptr p(create_live_handle(errbuf, 16));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->opt.tstamp_type, -1);
    EXPECT_EQ(p->opt.tstamp_precision, VESK_TSTAMP_PRECISION_MICRO);
    EXPECT_EQ(p->snapshot, 0);
    EXPECT_EQ(p->opt.timeout, 0);
    EXPECT_EQ(p->opt.buffer_size, 0);
    EXPECT_EQ(p->activate_op, nullptr);          // the kind sets it
    EXPECT_EQ(p->next_packet_op, nullptr);
    EXPECT_EQ(p->save_current_filter_op, nullptr);
    EXPECT_EQ(p->can_set_rfmon_op(p.get()), 0);
    EXPECT_EQ(p->setnonblock_op(p.get(), 1), 0); // recorded for activation
    EXPECT_EQ(p->opt.nonblock, 1);
    EXPECT_EQ(p->single_packet_callback, &store_single_packet);
    EXPECT_EQ(p->cleanup_op, &cleanup_live_handle);
}

// Every defaulted slot, called once; returns the slot's result as an int.
struct slot_case {
    const char *slot;
    long (*call)(vesk_t *);
    bool status_result; // -3/-1 by state; otherwise a fixed "nothing" result
};

long call_read(vesk_t *p) { return p->read_op(p, 1, nullptr, nullptr); }
long call_inject(vesk_t *p) { return p->inject_op(p, "x", 1); }
long call_setfilter(vesk_t *p) { bpf_program prog{}; return p->setfilter_op(p, &prog); }
long call_setdirection(vesk_t *p) { return p->setdirection_op(p, 1); }
long call_set_datalink(vesk_t *p) { return p->set_datalink_op(p, 1); }
long call_getnonblock(vesk_t *p) { return p->getnonblock_op(p); }
long call_stats(vesk_t *p) { vesk_stat s{}; return p->stats_op(p, &s); }
long call_setbuff(vesk_t *p) { return p->setbuff_op(p, 1000); }
long call_setmode(vesk_t *p) { return p->setmode_op(p, 1); }
long call_setmintocopy(vesk_t *p) { return p->setmintocopy_op(p, 1); }
long call_oid_get(vesk_t *p) { char d[4]; size_t n = 4; return p->oid_get_request_op(p, 1, d, &n); }
long call_oid_set(vesk_t *p) { char d[4] = {}; size_t n = 4; return p->oid_set_request_op(p, 1, d, &n); }
long call_setuserbuffer(vesk_t *p) { return p->setuserbuffer_op(p, 1); }
long call_live_dump(vesk_t *p) { char f[] = "x"; return p->live_dump_op(p, f, 1, 1); }
long call_live_dump_ended(vesk_t *p) { return p->live_dump_ended_op(p, 0); }
long call_stats_ex(vesk_t *p) { int n = 0; return p->stats_ex_op(p, &n) == nullptr ? 0 : 1; }
long call_getevent(vesk_t *p) { return p->getevent_op(p); }
long call_sendqueue(vesk_t *p) { vesk_sendqueue q{}; return static_cast<long>(p->sendqueue_transmit_op(p, &q, 0)); }
long call_airvesk(vesk_t *p) { return p->get_airvesk_handle_op(p) == nullptr ? 0 : 1; }

const slot_case slot_cases[] = {
    {"read_op", call_read, true},
    {"inject_op", call_inject, true},
    {"setfilter_op", call_setfilter, true},
    {"setdirection_op", call_setdirection, true},
    {"set_datalink_op", call_set_datalink, true},
    {"getnonblock_op", call_getnonblock, true},
    {"stats_op", call_stats, true},
    {"setbuff_op", call_setbuff, true},
    {"setmode_op", call_setmode, true},
    {"setmintocopy_op", call_setmintocopy, true},
    {"oid_get_request_op", call_oid_get, true},
    {"oid_set_request_op", call_oid_set, true},
    {"setuserbuffer_op", call_setuserbuffer, true},
    {"live_dump_op", call_live_dump, true},
    {"live_dump_ended_op", call_live_dump_ended, true},
    {"stats_ex_op", call_stats_ex, false},         // NULL
    {"getevent_op", call_getevent, false},         // invalid handle (-1)
    {"sendqueue_transmit_op", call_sendqueue, false}, // 0 bytes
    {"get_airvesk_handle_op", call_airvesk, false},   // NULL
};

TEST(DefaultOps, RefuseByActivationState)
{
    char errbuf[VESK_ERRBUF_SIZE];
    for (const slot_case &c : slot_cases) {
        SCOPED_TRACE(c.slot);
        handle_ptr p(create_live_handle(errbuf, 0));
        ASSERT_TRUE(p);
        long before = c.call(p.get());
        EXPECT_STREQ(p->errbuf, not_activated);
        p->errbuf[0] = '\0';
        p->activated = 1;
        long after = c.call(p.get());
        EXPECT_STREQ(p->errbuf, unsupported);
        if (c.status_result) {
            EXPECT_EQ(before, VESK_ERROR_NOT_ACTIVATED);
            EXPECT_EQ(after, VESK_ERROR);
        } else {
            long nothing = std::string(c.slot) == "getevent_op" ? VESK_INVALID_HANDLE : 0;
            EXPECT_EQ(before, nothing);
            EXPECT_EQ(after, nothing);
        }
    }
}

TEST(DefaultOps, ReinstallKeepsKindSlots)
{
    char errbuf[VESK_ERRBUF_SIZE];
    handle_ptr p(create_live_handle(errbuf, 0));
    ASSERT_TRUE(p);
    auto activate = [](vesk_t *) { return 0; };
    auto setnonblock = [](vesk_t *, int) { return 7; };
    auto read = [](vesk_t *, int, vesk_handler, unsigned char *) { return 5; };
    p->activate_op = activate;
    p->setnonblock_op = setnonblock;
    p->read_op = read;
    install_default_ops(p.get());
    EXPECT_EQ(p->activate_op, static_cast<activate_op_t>(activate));
    EXPECT_EQ(p->setnonblock_op, static_cast<setnonblock_op_t>(setnonblock));
    EXPECT_EQ(p->read_op(p.get(), 1, nullptr, nullptr), VESK_ERROR_NOT_ACTIVATED);
}

TEST(CleanupLiveHandle, FreesListsAndClearsCounts)
{
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *p = create_live_handle(errbuf, 0);
    ASSERT_NE(p, nullptr);
    p->buffer = static_cast<unsigned char *>(malloc(64));
    p->dlt_list = static_cast<uint32_t *>(malloc(8));
    p->dlt_count = 2;
    p->tstamp_type_list = static_cast<int *>(malloc(8));
    p->tstamp_type_count = 2;
    p->tstamp_precision_list = static_cast<int *>(malloc(8));
    p->tstamp_precision_count = 2;
    cleanup_live_handle(p);
    EXPECT_EQ(p->buffer, nullptr);
    EXPECT_EQ(p->dlt_list, nullptr);
    EXPECT_EQ(p->dlt_count, 0);
    EXPECT_EQ(p->tstamp_type_count, 0);
    EXPECT_EQ(p->tstamp_precision_count, 0);
    cleanup_live_handle(p); // twice is harmless
    free(p);
}

TEST(StoreSinglePacket, CopiesHeaderAndDataPointer)
{
    vesk_packet_header out{};
    const unsigned char *data = nullptr;
    single_packet_record record{&out, &data, nullptr};
    const vesk_packet_header in{1, 2, 3, 4};
    const unsigned char bytes[3] = {9, 8, 7};
    store_single_packet(reinterpret_cast<unsigned char *>(&record), &in, bytes);
    EXPECT_EQ(memcmp(&out, &in, sizeof in), 0);
    EXPECT_EQ(data, bytes);
}

TEST(StatusToStr, EveryCode)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {1, "Generic warning"},
        {2, "That device doesn't support promiscuous mode"},
        {3, "That type of time stamp is not supported by that device"},
        {-1, "Generic error"},
        {-2, "Loop terminated by vesk_breakloop"},
        {-3, "The vesk_t has not been activated"},
        {-4, "The setting can't be changed after the vesk_t is activated"},
        {-5, "No such device exists"},
        {-6, "That device doesn't support monitor mode"},
        {-7, "That operation is supported only in monitor mode"},
        {-8, "You don't have permission to capture on that device"},
        {-9, "That device is not up"},
        {-10, "That device doesn't support setting the time stamp type"},
        {-11, "You don't have permission to capture in promiscuous mode on that device"},
        {-12, "That device doesn't support that time stamp precision"},
        {0, "Unknown error: 0"},
        {4, "Unknown error: 4"},
        {-13, "Unknown error: -13"},
        {INT32_MIN, "Unknown error: -2147483648"}, // fills the buffer exactly
    };
    for (const auto &c : cases)
        EXPECT_STREQ(vesk_statustostr(c.code), c.text) << c.code;
}

} // namespace
