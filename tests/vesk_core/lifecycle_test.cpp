// Handle life cycle: creation, options, activation, dead handles, link
// types, the Windows extensions, send queues, device lists.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <string.h>

#include <memory>
#include <string>

#include "fake_kind.h"
#include "filter/bpf-int.h"

namespace {

struct closer {
    void operator()(vesk_t *p) const { vesk_close(p); }
};
using handle_ptr = std::unique_ptr<vesk_t, closer>;

const char already_activated[] = "can't perform  operation on activated capture";

TEST(Create, UnknownDeviceIsNotFound)
{
    // A name no capture source claims is a local adapter's; one the adapter
    // layer does not know fails when it is opened, at activation.
    char errbuf[VESK_ERRBUF_SIZE];
    for (const char *name : {"eth-nonexistent", static_cast<const char *>(nullptr)}) {
        handle_ptr p(vesk_create(name, errbuf));
        ASSERT_TRUE(p) << errbuf;
        EXPECT_EQ(vesk_activate(p.get()), VESK_ERROR_NO_DEVICE);
        EXPECT_STREQ(vesk_geterr(p.get()), "Error opening adapter: No such device (19)");
    }
}

TEST(OpenLive, SourceForms)
{
    char errbuf[VESK_ERRBUF_SIZE];
    EXPECT_EQ(vesk_open_live("file://capture.vsk", 100, 0, 10, errbuf), nullptr);
    EXPECT_STREQ(errbuf, "unknown URL scheme \"file\"");
    EXPECT_EQ(vesk_open_live("rvesk://eth9", 100, 0, 10, errbuf), nullptr);
    EXPECT_STREQ(errbuf, "eth9: No such device exists (Error opening adapter: No such device (19))"); // the scheme is dropped
    EXPECT_EQ(vesk_open_live("eth9", 100, 0, 10, errbuf), nullptr);
    EXPECT_STREQ(errbuf, "eth9: No such device exists (Error opening adapter: No such device (19))");
    // A remote source goes to the remote client (nothing listens on
    // loopback port 1).
    errbuf[0] = '\0';
    EXPECT_EQ(vesk_open_live("rvesk://127.0.0.1:1/eth0", 100, 0, 10, errbuf), nullptr);
    EXPECT_NE(errbuf[0], '\0');
    EXPECT_EQ(strstr(errbuf, "Error opening adapter"), nullptr) << errbuf;
}

TEST(Setters, StoreBeforeActivationRefuseAfter)
{
    fake_kind f;
    handle_ptr p(fake_create(&f));
    ASSERT_TRUE(p);
    EXPECT_EQ(vesk_set_snaplen(p.get(), 96), 0);
    EXPECT_EQ(vesk_set_promisc(p.get(), 1), 0);
    EXPECT_EQ(vesk_set_rfmon(p.get(), 1), 0);
    EXPECT_EQ(vesk_set_timeout(p.get(), 250), 0);
    EXPECT_EQ(vesk_set_immediate_mode(p.get(), 1), 0);
    EXPECT_EQ(vesk_set_buffer_size(p.get(), 4096), 0);
    EXPECT_EQ(vesk_set_buffer_size(p.get(), -5), 0); // ignored
    EXPECT_EQ(vesk_set_buffer_size(p.get(), 0), 0);  // ignored
    EXPECT_EQ(p->snapshot, 96);
    EXPECT_EQ(p->opt.promisc, 1);
    EXPECT_EQ(p->opt.rfmon, 1);
    EXPECT_EQ(p->opt.timeout, 250);
    EXPECT_EQ(p->opt.immediate_mode, 1);
    EXPECT_EQ(p->opt.buffer_size, 4096);

    EXPECT_EQ(vesk_set_tstamp_type(p.get(), 1), VESK_WARNING_TSTAMP_TYPE_UNSUPPORTED);
    EXPECT_EQ(p->opt.tstamp_type, -1);
    EXPECT_EQ(vesk_set_tstamp_type(p.get(), -1), VESK_WARNING_TSTAMP_TYPE_UNSUPPORTED);
    EXPECT_EQ(vesk_set_tstamp_type(p.get(), 0), 0);
    EXPECT_EQ(p->opt.tstamp_type, 0);
    EXPECT_EQ(vesk_set_tstamp_precision(p.get(), 1), VESK_ERROR_TSTAMP_PRECISION_UNSUPPORTED);
    EXPECT_EQ(vesk_set_tstamp_precision(p.get(), 0), 0);
    EXPECT_EQ(vesk_get_tstamp_precision(p.get()), 0);

    // A device that offers types: only those.
    int types[] = {3, 4};
    p->tstamp_type_list = static_cast<int *>(malloc(sizeof types));
    memcpy(p->tstamp_type_list, types, sizeof types);
    p->tstamp_type_count = 2;
    EXPECT_EQ(vesk_set_tstamp_type(p.get(), 0), VESK_WARNING_TSTAMP_TYPE_UNSUPPORTED);
    EXPECT_EQ(vesk_set_tstamp_type(p.get(), 4), 0);
    int *list = nullptr;
    EXPECT_EQ(vesk_list_tstamp_types(p.get(), &list), 2);
    EXPECT_EQ(list[1], 4);
    vesk_free_tstamp_types(list);

    EXPECT_EQ(vesk_snapshot(p.get()), VESK_ERROR_NOT_ACTIVATED);
    EXPECT_EQ(vesk_datalink(p.get()), VESK_ERROR_NOT_ACTIVATED);
    EXPECT_EQ(vesk_activate(p.get()), 0);
    EXPECT_EQ(vesk_snapshot(p.get()), 96);

    int (*setters[])(vesk_t *, int) = {vesk_set_snaplen, vesk_set_promisc, vesk_set_rfmon,
                                       vesk_set_timeout, vesk_set_immediate_mode, vesk_set_buffer_size,
                                       vesk_set_tstamp_type, vesk_set_tstamp_precision};
    for (auto setter : setters) {
        p->errbuf[0] = '\0';
        EXPECT_EQ(setter(p.get(), 1), VESK_ERROR_ALREADY_ACTIVATED);
        EXPECT_STREQ(p->errbuf, already_activated);
    }
    EXPECT_EQ(p->snapshot, 96);
    EXPECT_EQ(vesk_activate(p.get()), VESK_ERROR_ALREADY_ACTIVATED);
}

TEST(Activate, NonblockWishAppliedByTheKind)
{
    fake_kind f;
    handle_ptr p(fake_create(&f));
    char errbuf[VESK_ERRBUF_SIZE];
    EXPECT_EQ(vesk_setnonblock(p.get(), 1, errbuf), 0); // recorded only
    EXPECT_EQ(f.setnonblock_calls, 0);
    EXPECT_EQ(vesk_activate(p.get()), 0);
    EXPECT_EQ(f.setnonblock_calls, 1);
    EXPECT_EQ(vesk_getnonblock(p.get(), errbuf), 1);
}

TEST(Activate, NonblockWishAfterAWarningAndOnFailure)
{
    fake_kind f;
    f.activate_result = VESK_WARNING_PROMISC_UNSUPPORTED;
    handle_ptr p(fake_create(&f));
    char errbuf[VESK_ERRBUF_SIZE];
    ASSERT_EQ(vesk_setnonblock(p.get(), 1, errbuf), 0);
    EXPECT_EQ(vesk_activate(p.get()), VESK_WARNING_PROMISC_UNSUPPORTED); // the warning stays
    EXPECT_EQ(f.nonblock, 1);

    fake_kind g;
    g.setnonblock_result = -1;
    handle_ptr q(fake_create(&g));
    ASSERT_EQ(vesk_setnonblock(q.get(), 1, errbuf), 0);
    EXPECT_EQ(vesk_activate(q.get()), -1);
    EXPECT_STREQ(q->errbuf, "cannot go non-blocking");
    EXPECT_EQ(g.cleanups, 1); // the kind released what activation made
    EXPECT_EQ(q->activated, 0);
    EXPECT_EQ(vesk_dispatch(q.get(), 1, nullptr, nullptr), VESK_ERROR_NOT_ACTIVATED);
}

TEST(Activate, FailureReturnsToCreated)
{
    const struct {
        int status;
        const char *text;
    } cases[] = {
        {VESK_ERROR_NO_DEVICE, "No such device exists"},
        {VESK_ERROR_PERMISSION, "You don't have permission to capture on that device"},
        {VESK_ERROR, "Generic error"},
    };
    for (const auto &c : cases) {
        fake_kind f;
        f.activate_result = c.status;
        handle_ptr p(fake_create(&f));
        p->errbuf[0] = 'x'; // left from an earlier call
        p->errbuf[1] = '\0';
        EXPECT_EQ(vesk_activate(p.get()), c.status);
        EXPECT_STREQ(p->errbuf, c.text);
        EXPECT_EQ(p->activated, 0);
        vesk_stat st;
        EXPECT_EQ(vesk_stats(p.get(), &st), VESK_ERROR_NOT_ACTIVATED);
        EXPECT_STREQ(p->errbuf, "This handle hasn't been activated yet");
        // and can be activated again
        f.activate_result = 0;
        EXPECT_EQ(vesk_activate(p.get()), 0);
        EXPECT_EQ(vesk_datalink(p.get()), 1);
    }
}

TEST(Activate, WarningCountsAsSuccess)
{
    fake_kind f;
    f.activate_result = VESK_WARNING_PROMISC_UNSUPPORTED;
    handle_ptr p(fake_create(&f));
    EXPECT_EQ(vesk_activate(p.get()), VESK_WARNING_PROMISC_UNSUPPORTED);
    EXPECT_EQ(p->activated, 1);
}

TEST(DeadHandle, RefusalTexts)
{
    EXPECT_EQ(vesk_open_dead_with_tstamp_precision(1, 100, 2), nullptr);
    handle_ptr p(vesk_open_dead(1, 1500));
    ASSERT_TRUE(p);
    EXPECT_EQ(vesk_datalink(p.get()), 1);
    EXPECT_EQ(vesk_snapshot(p.get()), 1500);
    EXPECT_EQ(vesk_fileno(p.get()), -1);
    EXPECT_EQ(p->priv, nullptr);
    const struct {
        const char *what;
        long (*call)(vesk_t *);
        long expected;
        const char *text;
    } cases[] = {
        {"stats", [](vesk_t *h) -> long { vesk_stat st; return vesk_stats(h, &st); }, -1,
         "Statistics aren't available from a vesk_open_dead vesk_t"},
        {"setbuff", [](vesk_t *h) -> long { return vesk_setbuff(h, 1); }, -1,
         "The kernel buffer size cannot be set on a vesk_open_dead vesk_t"},
        {"setmode", [](vesk_t *h) -> long { return vesk_setmode(h, 1); }, -1,
         "impossible to set mode on a vesk_open_dead vesk_t"},
        {"setmintocopy", [](vesk_t *h) -> long { return vesk_setmintocopy(h, 1); }, -1,
         "The mintocopy parameter cannot be set on a vesk_open_dead vesk_t"},
        {"getevent", [](vesk_t *h) -> long { return vesk_getevent(h); }, VESK_INVALID_HANDLE,
         "A vesk_open_dead vesk_t has no event handle"},
        {"oid get", [](vesk_t *h) -> long { char d[4]; size_t n = 4; return vesk_oid_get_request(h, 1, d, &n); },
         -1, "An OID get request cannot be performed on a vesk_open_dead vesk_t"},
        {"oid set", [](vesk_t *h) -> long { char d[4] = {}; size_t n = 4; return vesk_oid_set_request(h, 1, d, &n); },
         -1, "An OID set request cannot be performed on a vesk_open_dead vesk_t"},
        {"sendqueue", [](vesk_t *h) -> long { vesk_sendqueue q{}; return vesk_sendqueue_transmit(h, &q, 0); }, 0,
         "Packets cannot be transmitted on a vesk_open_dead vesk_t"},
        {"setuserbuffer", [](vesk_t *h) -> long { return vesk_setuserbuffer(h, 1); }, -1,
         "The user buffer cannot be set on a vesk_open_dead vesk_t"},
        {"live dump", [](vesk_t *h) -> long { char f[] = "x"; return vesk_live_dump(h, f, 1, 1); }, -1,
         "Live packet dumping cannot be performed on a vesk_open_dead vesk_t"},
        {"live dump ended", [](vesk_t *h) -> long { return vesk_live_dump_ended(h, 0); }, -1,
         "Live packet dumping cannot be performed on a vesk_open_dead vesk_t"},
        {"stats_ex", [](vesk_t *h) -> long { int n = 0; return vesk_stats_ex(h, &n) == nullptr ? 0 : 1; }, 0,
         "This operation isn't properly handled by that device"},
        {"airvesk", [](vesk_t *h) -> long { return vesk_get_airvesk_handle(h) == nullptr ? 0 : 1; }, 0,
         "This isn't an AirVesk device"},
        {"setdirection", [](vesk_t *h) -> long { return vesk_setdirection(h, 1); }, -1,
         "Setting direction is not implemented on this platform"},
    };
    for (const auto &c : cases) {
        p->errbuf[0] = '\0';
        EXPECT_EQ(c.call(p.get()), c.expected) << c.what;
        EXPECT_STREQ(p->errbuf, c.text) << c.what;
    }
}

TEST(DeadHandle, SourceOperationsRefuseInsteadOfCrashing)
{
    handle_ptr p(vesk_open_dead(1, 100));
    const char *unsupported = "This operation isn't properly handled by that device";
    char errbuf[VESK_ERRBUF_SIZE];
    auto ignore = [](unsigned char *, const vesk_packet_header *, const unsigned char *) {};
    EXPECT_EQ(vesk_dispatch(p.get(), 1, ignore, nullptr), -1);
    EXPECT_STREQ(p->errbuf, unsupported);
    EXPECT_EQ(vesk_loop(p.get(), 1, ignore, nullptr), -1);
    vesk_packet_header h;
    EXPECT_EQ(vesk_next(p.get(), &h), nullptr);
    vesk_packet_header *hp;
    const unsigned char *dp;
    EXPECT_EQ(vesk_next_ex(p.get(), &hp, &dp), -1);
    EXPECT_EQ(vesk_inject(p.get(), "ab", 2), -1);
    EXPECT_EQ(vesk_sendpacket(p.get(), reinterpret_cast<const unsigned char *>("ab"), 2), -1);
    bpf_program prog{};
    EXPECT_EQ(vesk_setfilter(p.get(), &prog), -1);
    errbuf[0] = '\0';
    EXPECT_EQ(vesk_getnonblock(p.get(), errbuf), -1);
    EXPECT_STREQ(errbuf, unsupported);
    errbuf[0] = '\0';
    EXPECT_EQ(vesk_setnonblock(p.get(), 1, errbuf), -1);
    EXPECT_STREQ(errbuf, unsupported);
    EXPECT_EQ(vesk_can_set_rfmon(p.get()), 0);
    // Link types: only its own.
    EXPECT_EQ(vesk_set_datalink(p.get(), 1), 0);
    EXPECT_EQ(vesk_set_datalink(p.get(), 105), -1);
    EXPECT_STREQ(p->errbuf, "IEEE802_11 is not one of the DLTs supported by this device");
    int *list = nullptr;
    EXPECT_EQ(vesk_list_datalinks(p.get(), &list), 1);
    EXPECT_EQ(list[0], 1);
    vesk_free_datalinks(list);
}

int set_datalink_calls = 0;
int record_set_datalink(vesk_t *, int dlt)
{
    set_datalink_calls++;
    return dlt == 105 ? -1 : 0;
}

TEST(SetDatalink, Rules)
{
    fake_kind f;
    handle_ptr p(fake_create(&f));
    ASSERT_EQ(vesk_activate(p.get()), 0);
    auto set_list = [&](std::initializer_list<uint32_t> dlts) {
        free(p->dlt_list);
        p->dlt_list = static_cast<uint32_t *>(malloc(sizeof(uint32_t) * dlts.size()));
        std::copy(dlts.begin(), dlts.end(), p->dlt_list);
        p->dlt_count = static_cast<int>(dlts.size());
    };
    set_list({1, 143});
    p->set_datalink_op = nullptr;
    EXPECT_EQ(vesk_set_datalink(p.get(), 1), 0);
    EXPECT_EQ(vesk_set_datalink(p.get(), 143), -1);
    EXPECT_STREQ(p->errbuf, "DOCSIS is not one of the DLTs supported by this device");
    EXPECT_EQ(vesk_set_datalink(p.get(), -1), -1);
    EXPECT_STREQ(p->errbuf, "DLT -1 is not one of the DLTs supported by this device");

    p->set_datalink_op = record_set_datalink;
    set_datalink_calls = 0;
    EXPECT_EQ(vesk_set_datalink(p.get(), 143), 0); // DOCSIS over Ethernet: no device call
    EXPECT_EQ(p->linktype, 143);
    EXPECT_EQ(set_datalink_calls, 0);
    EXPECT_EQ(vesk_set_datalink(p.get(), 2), -1);
    EXPECT_STREQ(p->errbuf, "DLT 2 is not one of the DLTs supported by this device");

    set_list({143, 105, 127, 192});
    EXPECT_EQ(vesk_set_datalink(p.get(), 127), 0);
    EXPECT_EQ(set_datalink_calls, 1);
    EXPECT_EQ(p->linktype, 127);
    EXPECT_EQ(vesk_set_datalink(p.get(), 105), -1); // the device refused
    EXPECT_EQ(p->linktype, 127);

    int *list = nullptr;
    EXPECT_EQ(vesk_list_datalinks(p.get(), &list), 4);
    EXPECT_EQ(list[3], 192);
    vesk_free_datalinks(list);
}

TEST(OfflineFilter, EmptyRejectsProgramsRun)
{
    vesk_packet_header h{0, 0, 4, 100};
    const unsigned char bytes[4] = {0x08, 0x00, 1, 2};
    bpf_program empty{};
    EXPECT_EQ(vesk_offline_filter(&empty, &h, bytes), 0);
    bpf_instruction accept_ip[] = {
        bpf_stmt(BPF_LD | BPF_H | BPF_ABS, 0),
        bpf_jump(BPF_JMP | BPF_JEQ | BPF_K, 0x0800, 0, 1),
        bpf_stmt(BPF_RET | BPF_K, 96),
        bpf_stmt(BPF_RET | BPF_K, 0),
    };
    bpf_program prog{4, accept_ip};
    EXPECT_EQ(vesk_offline_filter(&prog, &h, bytes), 96);
    // A jump past the end of an unvalidated program rejects.
    bpf_instruction runaway[] = {bpf_jump(BPF_JMP | BPF_JA, 5, 0, 0)};
    bpf_program bad{1, runaway};
    EXPECT_EQ(vesk_offline_filter(&bad, &h, bytes), 0);
}

// Recording operations for the pass-through of the Windows extensions.
struct calls {
    int last = 0;
};
calls ext;
int ext_setbuff(vesk_t *, int v) { ext.last = v; return 0; }
int ext_setmode(vesk_t *, int v) { ext.last = v + 1000; return 0; }
int ext_setmintocopy(vesk_t *, int v) { ext.last = v + 2000; return 0; }
vesk_os_handle ext_getevent(vesk_t *) { return 42; }
int ext_oid_get(vesk_t *, uint32_t oid, void *, size_t *len) { *len = oid; return 0; }
int ext_oid_set(vesk_t *, uint32_t oid, const void *, size_t *len) { *len = oid + 1; return 0; }
unsigned ext_transmit(vesk_t *, vesk_sendqueue *q, int) { return q->used; }
vesk_stat *ext_stats_ex(vesk_t *p, int *size) { *size = sizeof(vesk_stat); return &p->stat_block; }
int ext_setuserbuffer(vesk_t *, int v) { ext.last = v + 3000; return 0; }
int ext_live_dump(vesk_t *, char *, int max_size, int) { ext.last = max_size; return 0; }
int ext_live_dump_ended(vesk_t *, int wait) { return wait ? 1 : 0; }
void *ext_airvesk(vesk_t *p) { return p; }

TEST(WindowsExtensions, PassThroughAndRefuseBeforeActivation)
{
    fake_kind f;
    handle_ptr p(fake_create(&f));
    // Not activated: the default refusals.
    EXPECT_EQ(vesk_setbuff(p.get(), 1), VESK_ERROR_NOT_ACTIVATED);
    EXPECT_STREQ(p->errbuf, "This handle hasn't been activated yet");
    EXPECT_EQ(vesk_get_airvesk_handle(p.get()), nullptr);
    EXPECT_STREQ(p->errbuf, "This isn't an AirVesk device");
    ASSERT_EQ(vesk_activate(p.get()), 0);
    EXPECT_EQ(vesk_setbuff(p.get(), 1), -1);
    EXPECT_STREQ(p->errbuf, "This operation isn't properly handled by that device");

    p->setbuff_op = ext_setbuff;
    p->setmode_op = ext_setmode;
    p->setmintocopy_op = ext_setmintocopy;
    p->getevent_op = ext_getevent;
    p->oid_get_request_op = ext_oid_get;
    p->oid_set_request_op = ext_oid_set;
    p->sendqueue_transmit_op = ext_transmit;
    p->stats_ex_op = ext_stats_ex;
    p->setuserbuffer_op = ext_setuserbuffer;
    p->live_dump_op = ext_live_dump;
    p->live_dump_ended_op = ext_live_dump_ended;
    p->get_airvesk_handle_op = ext_airvesk;
    EXPECT_EQ(vesk_setbuff(p.get(), 7), 0);
    EXPECT_EQ(ext.last, 7);
    EXPECT_EQ(vesk_setmode(p.get(), VESK_MODE_STATISTICS), 0);
    EXPECT_EQ(ext.last, 1001);
    EXPECT_EQ(vesk_setmintocopy(p.get(), 5), 0);
    EXPECT_EQ(ext.last, 2005);
    EXPECT_EQ(vesk_getevent(p.get()), 42);
    size_t len = 0;
    EXPECT_EQ(vesk_oid_get_request(p.get(), 9, nullptr, &len), 0);
    EXPECT_EQ(len, 9u);
    EXPECT_EQ(vesk_oid_set_request(p.get(), 9, nullptr, &len), 0);
    EXPECT_EQ(len, 10u);
    vesk_sendqueue q{100, 33, nullptr};
    EXPECT_EQ(vesk_sendqueue_transmit(p.get(), &q, 1), 33u);
    int size = 0;
    EXPECT_EQ(vesk_stats_ex(p.get(), &size), &p->stat_block);
    EXPECT_EQ(size, 24);
    EXPECT_EQ(vesk_setuserbuffer(p.get(), 1), 0);
    EXPECT_EQ(ext.last, 3001);
    char file[] = "dump";
    EXPECT_EQ(vesk_live_dump(p.get(), file, 77, 1), 0);
    EXPECT_EQ(ext.last, 77);
    EXPECT_EQ(vesk_live_dump_ended(p.get(), 1), 1);
    EXPECT_EQ(vesk_get_airvesk_handle(p.get()), p.get());
}

TEST(SendQueue, Bounds)
{
    std::unique_ptr<vesk_sendqueue, void (*)(vesk_sendqueue *)> q(vesk_sendqueue_alloc(100),
                                                                 vesk_sendqueue_destroy);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->capacity, 100u);
    EXPECT_EQ(q->used, 0u);
    unsigned char bytes[84];
    for (size_t i = 0; i < sizeof bytes; i++)
        bytes[i] = static_cast<unsigned char>(i);
    vesk_packet_header h{1, 2, 84, 1500};
    EXPECT_EQ(vesk_sendqueue_queue(q.get(), &h, bytes), 0);
    EXPECT_EQ(q->used, 100u);
    EXPECT_EQ(memcmp(q->buffer, &h, 16), 0);
    EXPECT_EQ(memcmp(q->buffer + 16, bytes, 84), 0);
    vesk_packet_header empty{0, 0, 0, 0};
    EXPECT_EQ(vesk_sendqueue_queue(q.get(), &empty, bytes), -1);
    EXPECT_EQ(q->used, 100u);

    // A length that wraps used + 16 + length in 32 bits is refused, and
    // the queue is unchanged.
    std::unique_ptr<vesk_sendqueue, void (*)(vesk_sendqueue *)> r(vesk_sendqueue_alloc(64),
                                                                 vesk_sendqueue_destroy);
    vesk_packet_header small{0, 0, 4, 4};
    ASSERT_EQ(vesk_sendqueue_queue(r.get(), &small, bytes), 0);
    const uint32_t wraps[] = {0xFFFFFFFFu, 0xFFFFFFFFu - 19, 0xFFFFFFFFu - 35, 0x80000000u};
    for (uint32_t len : wraps) {
        vesk_packet_header huge{0, 0, len, len};
        EXPECT_EQ(vesk_sendqueue_queue(r.get(), &huge, bytes), -1) << len;
        EXPECT_EQ(r->used, 20u);
    }
    std::unique_ptr<vesk_sendqueue, void (*)(vesk_sendqueue *)> z(vesk_sendqueue_alloc(0),
                                                                 vesk_sendqueue_destroy);
    ASSERT_TRUE(z);
    EXPECT_EQ(vesk_sendqueue_queue(z.get(), &empty, bytes), -1);
}

TEST(DeviceList, SortKey)
{
    const struct {
        const char *name;
        uint32_t flags;
        uint32_t key;
    } cases[] = {
        {"eth10", VESK_DEVICE_UP | VESK_DEVICE_RUNNING, 11},
        {"eth10", 0, 11 + 0x80000000u + 0x40000000u},
        {"lo", VESK_DEVICE_LOOPBACK | VESK_DEVICE_UP | VESK_DEVICE_RUNNING, 0x20000000u},
        {"lo", VESK_DEVICE_LOOPBACK, 0xE0000000u},
        {"any", VESK_DEVICE_UP | VESK_DEVICE_RUNNING, 0x1FFFFFFFu},
        {"eth0", VESK_DEVICE_UP | VESK_DEVICE_RUNNING, 1},
        {"9", VESK_DEVICE_UP | VESK_DEVICE_RUNNING, 10},
        {"br0x", VESK_DEVICE_UP | VESK_DEVICE_RUNNING, 0},
        {"", VESK_DEVICE_UP | VESK_DEVICE_RUNNING, 0},
        {"u99999999999", VESK_DEVICE_UP | VESK_DEVICE_RUNNING, 0x1FFFFFFFu}, // held below the flags
    };
    for (const auto &c : cases) {
        vesk_device dev{};
        dev.name = const_cast<char *>(c.name);
        dev.flags = c.flags;
        EXPECT_EQ(dev_sort_key(&dev), c.key) << c.name << " " << c.flags;
    }
}

TEST(DeviceList, SortedStableWithAddresses)
{
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_device *list = nullptr;
    const uint32_t up = VESK_DEVICE_UP | VESK_DEVICE_RUNNING;
    ASSERT_NE(add_dev(&list, "a4", up, "first five", errbuf), nullptr);
    ASSERT_NE(add_dev(&list, "b2", up, nullptr, errbuf), nullptr);
    ASSERT_NE(add_dev(&list, "c4", up, "second five", errbuf), nullptr);
    ASSERT_NE(add_dev(&list, "lo", up | VESK_DEVICE_LOOPBACK, nullptr, errbuf), nullptr);
    ASSERT_NE(add_dev(&list, "down0", 0, nullptr, errbuf), nullptr);
    std::string order;
    for (vesk_device *d = list; d != nullptr; d = d->next)
        order += std::string(d->name) + " ";
    EXPECT_EQ(order, "b2 a4 c4 lo down0 ");
    EXPECT_EQ(find_dev(&list, "c4")->description, std::string("second five"));
    EXPECT_EQ(find_dev(&list, "b2")->description, nullptr);
    EXPECT_EQ(find_dev(&list, "C4"), nullptr);
    EXPECT_EQ(find_or_add_dev(&list, "a4", 0, nullptr, errbuf), find_dev(&list, "a4"));
    vesk_device *e = find_or_add_dev(&list, "e1", up, "new", errbuf);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(find_dev(&list, "e1"), e);

    sockaddr_in addr{}, mask{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(0x0A000001);
    mask.sin_family = AF_INET;
    mask.sin_addr.s_addr = htonl(0xFFFFFF00);
    ASSERT_EQ(add_dev_address(e, reinterpret_cast<sockaddr *>(&addr), sizeof addr,
                              reinterpret_cast<sockaddr *>(&mask), sizeof mask, nullptr, 0,
                              reinterpret_cast<sockaddr *>(&addr), 0, errbuf),
              0);
    ASSERT_EQ(add_dev_address(e, reinterpret_cast<sockaddr *>(&mask), sizeof mask, nullptr, 0, nullptr, 0,
                              nullptr, 0, errbuf),
              0);
    vesk_device_address *a = e->addresses;
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->address, reinterpret_cast<sockaddr *>(&addr)); // a copy
    EXPECT_EQ(memcmp(a->address, &addr, sizeof addr), 0);
    EXPECT_EQ(memcmp(a->netmask, &mask, sizeof mask), 0);
    EXPECT_EQ(a->broadcast, nullptr);
    EXPECT_EQ(a->destination, nullptr); // length 0: absent
    ASSERT_NE(a->next, nullptr);         // appended at the end
    EXPECT_EQ(memcmp(a->next->address, &mask, sizeof mask), 0);
    vesk_freealldevs(list);
}

TEST(DeviceList, FindAllDevsEmptyIsSuccess)
{
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_device *list = reinterpret_cast<vesk_device *>(1);
    EXPECT_EQ(vesk_findalldevs(&list, errbuf), 0);
    vesk_freealldevs(list);
}

TEST(Wsockinit, OnceSameResult)
{
    EXPECT_EQ(vesk_wsockinit(), 0);
    EXPECT_EQ(vesk_wsockinit(), 0);
}

} // namespace
