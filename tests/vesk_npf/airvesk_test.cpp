// An AirVesk adapter as a local-adapter handle, against the simulated
// AirVesk library: its link types, selecting one, and reading its records.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "npf-fixture.h"
#include "packet/packet-int.h"
#include "vesk-int.h"

namespace {

struct closer {
    void operator()(vesk_t *p) const { vesk_close(p); }
};
using handle_ptr = std::unique_ptr<vesk_t, closer>;

struct simulated {
    void *module = nullptr;
    simulated()
    {
        module = dlopen(SIM_AIRVESK_FULL, RTLD_NOW | RTLD_LOCAL);
        auto script = reinterpret_cast<void (*)(const char *)>(dlsym(module, "SimAirveskScript"));
        script("device \\\\.\\airvesk7 2 Simulated\n"
               "packet \\\\.\\airvesk7 000008000000000008000000ffffffffffff01\n"
               "packet \\\\.\\airvesk7 000008000000000008000000ffffffffffff0203\n"
               "stats \\\\.\\airvesk7 9 1 0 2\n");
        bind_runtime_libraries();
        std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
        airvesk_bind_library(SIM_AIRVESK_FULL);
        adapter_list_free();
    }
    ~simulated()
    {
        std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
        airvesk_bind_library(nullptr);
        adapter_list_free();
        dlclose(module);
    }
};

std::vector<uint32_t> lengths;
void keep(unsigned char *, const vesk_packet_header *h, const unsigned char *) { lengths.push_back(h->captured_length); }

TEST(NpfAirvesk, LinkTypesSelectionAndRecords)
{
    // As root, stay in the test namespace: opening an adapter lists them all.
    std::string why;
    if (geteuid() == 0 && !npf_test::namespace_ready(why))
        LIVE_SETUP_FAILED(why);
    simulated sim;
    char errbuf[VESK_ERRBUF_SIZE];
    handle_ptr p(vesk_create("\\\\.\\airvesk7", errbuf));
    ASSERT_TRUE(p) << errbuf;
    vesk_set_timeout(p.get(), 50);
    ASSERT_EQ(vesk_activate(p.get()), 0) << vesk_geterr(p.get());
    ASSERT_NE(vesk_get_adapter(p.get()), nullptr);
    EXPECT_EQ(vesk_get_adapter(p.get())->kind_flags, PACKET_ADAPTER_AIRVESK);
    EXPECT_NE(vesk_get_airvesk_handle(p.get()), nullptr);
    EXPECT_EQ(vesk_datalink(p.get()), 127);
    int *types = nullptr;
    ASSERT_EQ(vesk_list_datalinks(p.get(), &types), 4);
    EXPECT_EQ(std::vector<int>(types, types + 4), (std::vector<int>{143, 105, 127, 192}));
    vesk_free_datalinks(types);

    EXPECT_EQ(vesk_set_datalink(p.get(), 192), 0) << vesk_geterr(p.get());
    EXPECT_EQ(vesk_datalink(p.get()), 192);
    uint32_t type = 0;
    ASSERT_TRUE(g_airvesk.AirveskGetLinkType(vesk_get_airvesk_handle(p.get()), &type));
    EXPECT_EQ(type, AIRVESK_LT_802_11_PLUS_PPI);
    EXPECT_EQ(vesk_set_datalink(p.get(), 143), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "Unsupported dlt: 143\n");
    EXPECT_EQ(vesk_datalink(p.get()), 192);

    lengths.clear();
    EXPECT_EQ(vesk_dispatch(p.get(), -1, keep, nullptr), 2);
    EXPECT_EQ(lengths, (std::vector<uint32_t>{19, 20}));
    vesk_stat st;
    ASSERT_EQ(vesk_stats(p.get(), &st), 0) << vesk_geterr(p.get());
    EXPECT_EQ(st.ps_recv, 11u); // 9 scripted, 2 read
}

} // namespace
