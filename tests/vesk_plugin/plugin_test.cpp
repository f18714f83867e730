// Capture plug-ins loaded from the test folder of plug-ins (named as the
// system folder before anything is loaded): which are accepted, their
// devices in the device list, and handles that capture through them.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/system-dir.h"
#include "vesk-int.h"

namespace {

// Before the first load, and (as root) inside a network namespace of our
// own, since the device list also opens every local adapter.
const int environment_ready = [] {
    setenv(PLATFORM_SYSTEM_DIR_VARIABLE, TEST_PLUGIN_DIR, 1);
    if (geteuid() == 0)
        unshare(CLONE_NEWNET);
    return 1;
}();

struct closer {
    void operator()(vesk_t *p) const { vesk_close(p); }
};
using handle_ptr = std::unique_ptr<vesk_t, closer>;

handle_ptr open_plugin_device(const char *name, int timeout = 200)
{
    char errbuf[VESK_ERRBUF_SIZE];
    handle_ptr p(vesk_create(name, errbuf));
    EXPECT_TRUE(p) << errbuf;
    if (p) {
        vesk_set_timeout(p.get(), timeout);
        EXPECT_EQ(vesk_activate(p.get()), 0) << vesk_geterr(p.get());
    }
    return p;
}

std::vector<std::string> device_names()
{
    char errbuf[VESK_ERRBUF_SIZE] = "";
    vesk_device *list = nullptr;
    EXPECT_EQ(vesk_findalldevs(&list, errbuf), 0) << errbuf;
    std::vector<std::string> names;
    for (vesk_device *d = list; d != nullptr; d = d->next)
        names.emplace_back(d->name);
    vesk_freealldevs(list);
    return names;
}

std::vector<vesk_packet_header> headers;
std::vector<int> numbers;
void keep(unsigned char *, const vesk_packet_header *h, const unsigned char *bytes)
{
    headers.push_back(*h);
    numbers.push_back(bytes[0]);
}
int dispatch(vesk_t *p, int count)
{
    return vesk_dispatch(p, count, keep, nullptr);
}

int64_t now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

TEST(Plugins, OnlySoundTrustedPluginsOfferDevicesAfterTheLocalAdapters)
{
    ASSERT_TRUE(environment_ready);
    std::vector<std::string> names = device_names();
    auto has = [&](const std::string &n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(has("plugA-0"));
    EXPECT_TRUE(has("plugA-1"));
    EXPECT_TRUE(has("plugR-0"));
    for (int i = 0; i < 10; i++)
        EXPECT_TRUE(has("plugM-" + std::to_string(i))) << i;
    EXPECT_FALSE(has("plugM-10")); // ten devices at most
    EXPECT_FALSE(has("plugM-11"));
    EXPECT_FALSE(has("plugV-0")); // interface version 2
    EXPECT_FALSE(has("plugH-0")); // SetDatalink without GetSupportedDlts
    EXPECT_FALSE(has("plugU-0")); // a file others may write
    // Rejected libraries are unloaded again.
    EXPECT_EQ(dlopen(TEST_PLUGIN_DIR "/winvesk_version2.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(dlopen(TEST_PLUGIN_DIR "/winvesk_halfdlt.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
    // Plug-in devices come after the local adapters.
    size_t first_plugin = names.size();
    for (size_t i = 0; i < names.size(); i++)
        if (names[i].compare(0, 4, "plug") == 0 && first_plugin == names.size())
            first_plugin = i;
    for (size_t i = first_plugin; i < names.size(); i++)
        EXPECT_EQ(names[i].compare(0, 4, "plug"), 0) << names[i];
}

TEST(Plugins, CaptureThroughEveryExport)
{
    handle_ptr p = open_plugin_device("plugA-0");
    ASSERT_TRUE(p);
    EXPECT_EQ(vesk_datalink(p.get()), 1);
    EXPECT_EQ(vesk_snapshot(p.get()), 262144);
    int *types = nullptr;
    ASSERT_EQ(vesk_list_datalinks(p.get(), &types), 3);
    EXPECT_EQ(types[1], 105);
    vesk_free_datalinks(types);
    EXPECT_EQ(vesk_set_datalink(p.get(), 105), 0);
    EXPECT_EQ(vesk_datalink(p.get()), 105);
    EXPECT_EQ(vesk_set_datalink(p.get(), 127), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "link type 127 refused");

    headers.clear();
    numbers.clear();
    EXPECT_EQ(dispatch(p.get(), 3), 3);
    EXPECT_EQ(dispatch(p.get(), 0), 3); // 0: no limit, as for the other kinds
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(headers[2].ts_seconds, 1002u);
    EXPECT_EQ(headers[2].captured_length, 60u);
    EXPECT_EQ(headers[2].wire_length, 64u);

    vesk_stat st;
    memset(&st, 0xff, sizeof st);
    ASSERT_EQ(vesk_stats(p.get(), &st), 0);
    EXPECT_EQ(st.ps_recv, 6u);
    EXPECT_EQ(st.ps_drop, 1u);
    EXPECT_EQ(st.ps_ifdrop, 0u);
    EXPECT_EQ(st.ps_capt, 0u);

    unsigned char frame[42] = {};
    EXPECT_EQ(vesk_inject(p.get(), frame, sizeof frame), 42); // the bytes sent
    EXPECT_EQ(vesk_inject(p.get(), frame, 0), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "nothing to send");
    EXPECT_EQ(vesk_setdirection(p.get(), 1), 0);
    EXPECT_EQ(vesk_setdirection(p.get(), 5), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "Unknown vesk direction encountered");
    EXPECT_EQ(vesk_setmode(p.get(), 3), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "Unknown vesk mode encountered");
    EXPECT_EQ(vesk_setmode(p.get(), 1), 0);
    EXPECT_EQ(vesk_setbuff(p.get(), 100000), 0);
    EXPECT_EQ(vesk_setmintocopy(p.get(), 10), 0);
    EXPECT_GE(vesk_getevent(p.get()), 0);
    bpf_program none = {0, nullptr};
    EXPECT_EQ(vesk_setfilter(p.get(), nullptr), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "No filter specified");
    EXPECT_EQ(vesk_setfilter(p.get(), &none), 0);
}

TEST(Plugins, AnEmptyReadWaitsForTheTimeOutWithoutSpinning)
{
    handle_ptr p = open_plugin_device("plugA-0", 300);
    ASSERT_TRUE(p);
    headers.clear();
    numbers.clear();
    EXPECT_EQ(dispatch(p.get(), -1), 6);
    auto calls = reinterpret_cast<int (*)()>(
        dlsym(dlopen(TEST_PLUGIN_DIR "/winvesk_full.so", RTLD_NOW | RTLD_NOLOAD), "TestPluginNextPacketCalls"));
    ASSERT_NE(calls, nullptr);
    int before = calls();
    int64_t start = now_ms();
    EXPECT_EQ(dispatch(p.get(), -1), 0);
    int64_t took = now_ms() - start;
    EXPECT_GE(took, 250);
    EXPECT_LT(took, 2000);
    EXPECT_LT(calls() - before, 100) << "the read polled the plug-in in a busy loop";

    // Non-blocking: at once.
    char errbuf[VESK_ERRBUF_SIZE];
    ASSERT_EQ(vesk_setnonblock(p.get(), 1, errbuf), 0);
    EXPECT_EQ(vesk_getnonblock(p.get(), errbuf), 1);
    start = now_ms();
    EXPECT_EQ(dispatch(p.get(), -1), 0);
    EXPECT_LT(now_ms() - start, 100);
}

TEST(Plugins, UserSpaceFilterDropsAndCuts)
{
    // No SetPacketFilter: the program runs here.
    handle_ptr p = open_plugin_device("plugM-3");
    ASSERT_TRUE(p);
    bpf_program program = {};
    ASSERT_EQ(vesk_compile(p.get(), &program, "ether[0] & 1 = 0", 1, 0), 0) << vesk_geterr(p.get());
    ASSERT_EQ(vesk_setfilter(p.get(), &program), 0);
    vesk_freecode(&program);
    headers.clear();
    numbers.clear();
    EXPECT_EQ(dispatch(p.get(), 3), 3); // from five offered
    EXPECT_EQ(numbers, (std::vector<int>{0, 2, 4}));

    handle_ptr q = open_plugin_device("plugM-4");
    ASSERT_TRUE(q);
    bpf_instruction ret = {0x06, 0, 0, 10};
    bpf_program cut = {1, &ret};
    ASSERT_EQ(vesk_setfilter(q.get(), &cut), 0);
    headers.clear();
    EXPECT_EQ(dispatch(q.get(), 1), 1);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].captured_length, 10u);
    EXPECT_EQ(headers[0].wire_length, 64u);
}

TEST(Plugins, RequiredExportsOnly)
{
    handle_ptr p = open_plugin_device("plugR-0");
    ASSERT_TRUE(p);
    int *types = nullptr;
    ASSERT_EQ(vesk_list_datalinks(p.get(), &types), 1);
    EXPECT_EQ(types[0], 1);
    vesk_free_datalinks(types);
    strcpy(p->errbuf, "untouched");
    vesk_stat st;
    EXPECT_EQ(vesk_stats(p.get(), &st), -1);
    EXPECT_EQ(dispatch(p.get(), 1), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "untouched");
    EXPECT_EQ(vesk_getevent(p.get()), 0);
    EXPECT_STREQ(vesk_geterr(p.get()), "This device does not support the retrieval of a read event");
    char errbuf[VESK_ERRBUF_SIZE];
    EXPECT_EQ(vesk_setnonblock(p.get(), 1, errbuf), 0); // nothing to do
}

TEST(Plugins, OpenFailureAndClosingOneOfTwoHandles)
{
    char errbuf[VESK_ERRBUF_SIZE];
    handle_ptr busy(vesk_create("plugA-1", errbuf));
    ASSERT_TRUE(busy);
    EXPECT_EQ(vesk_activate(busy.get()), -1);
    EXPECT_STREQ(vesk_geterr(busy.get()), "device plugA-1 is busy");
    busy.reset();

    handle_ptr a = open_plugin_device("plugM-1");
    handle_ptr b = open_plugin_device("plugM-1");
    ASSERT_TRUE(a && b);
    bpf_instruction ret = {0x06, 0, 0, 20};
    bpf_program cut = {1, &ret};
    ASSERT_EQ(vesk_setfilter(b.get(), &cut), 0);
    a.reset();
    // The other handle and the plug-in's devices live on.
    headers.clear();
    EXPECT_EQ(dispatch(b.get(), 2), 2);
    EXPECT_EQ(headers[1].captured_length, 20u);
    std::vector<std::string> names = device_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "plugM-1"), names.end());
    handle_ptr again = open_plugin_device("plugM-1");
    ASSERT_TRUE(again);
    EXPECT_EQ(vesk_get_adapter(again.get()), nullptr); // a plug-in handle, not a local adapter
}

} // namespace
