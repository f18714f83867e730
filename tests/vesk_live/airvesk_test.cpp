// AirVesk adapters through the adapter layer, against the simulated
// AirVesk library in its three builds.
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "live-fixture.h"
#include "packet/packet-int.h"
#include "packet/records.h"
#include "platform/error-text.h"

using namespace live;

namespace {

const char script[] =
    "device airvesk0 2 Simulated AirVesk adapter\n"
    "device airvesk1 1 Second simulated adapter\n"
    "packet airvesk0 080000000102030405060708090a0b0c0d0e0f1011121314151617\n"
    "packet airvesk0 d4000000ffffffffffff\n"
    "stats airvesk0 10 2 1 8\n";

// Loads the simulated library (the same instance the layer binds), hands
// it the script, and binds the layer to it.
struct bound_library {
    void *module = nullptr;
    int bound = 0;
    explicit bound_library(const char *path)
    {
        // As root, stay inside the test namespace: listing adapters opens
        // every interface's device.
        std::string why;
        if (geteuid() == 0)
            namespace_ready(why);
        module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) {
            auto set = reinterpret_cast<void (*)(const char *)>(dlsym(module, "SimAirveskScript"));
            if (set != nullptr)
                set(script);
        }
        bind_runtime_libraries();
        std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
        bound = airvesk_bind_library(path);
        adapter_list_free();
    }
    ~bound_library()
    {
        std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
        airvesk_bind_library(nullptr);
        adapter_list_free();
        if (module != nullptr)
            dlclose(module);
    }
    std::string sent(const char *device)
    {
        auto get = reinterpret_cast<int (*)(const char *, char *, size_t)>(dlsym(module, "SimAirveskSent"));
        char text[4096] = "";
        get(device, text, sizeof text);
        return text;
    }
};

std::vector<std::string> adapter_names()
{
    std::vector<std::string> out;
    uint32_t size = 0;
    PacketGetAdapterNames(nullptr, &size);
    std::vector<char> names(size + 1);
    if (size == 0 || !PacketGetAdapterNames(names.data(), &size))
        return out;
    for (const char *p = names.data(); *p != '\0'; p += strlen(p) + 1)
        out.emplace_back(p);
    return out;
}

bool listed(const std::vector<std::string> &names, const char *name)
{
    for (const auto &n : names)
        if (n == name)
            return true;
    return false;
}

} // namespace

TEST(AirVesk, AdaptersAreListedOpenedReadAndWritten)
{
    bound_library library(SIM_AIRVESK_FULL);
    ASSERT_NE(library.module, nullptr) << dlerror();
    ASSERT_EQ(library.bound, 1);
    auto names = adapter_names();
    EXPECT_TRUE(listed(names, "airvesk0"));
    EXPECT_TRUE(listed(names, "airvesk1"));
    {
        std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
        struct {
            const char *name;
            int32_t medium;
            const char *description;
        } expected[] = {{"airvesk0", -5, "Simulated AirVesk adapter"}, {"airvesk1", -4, "Second simulated adapter"}};
        for (const auto &e : expected) {
            PacketAdapterInfo *info = PacketFindAdInfo(e.name);
            ASSERT_NE(info, nullptr) << e.name;
            EXPECT_EQ(info->kind_flags, PACKET_ADAPTER_AIRVESK);
            EXPECT_EQ(info->net_type.medium, e.medium);
            EXPECT_EQ(info->net_type.link_speed, 54000000u);
            EXPECT_STREQ(info->description, e.description);
        }
    }

    PacketAdapter *a = PacketOpenAdapter("airvesk0");
    ASSERT_NE(a, nullptr) << platform_last_error();
    EXPECT_EQ(a->kind_flags, PACKET_ADAPTER_AIRVESK);
    EXPECT_NE(PacketGetAirVeskHandle(a), nullptr);
    EXPECT_GE(PacketGetReadEvent(a), 0);
    EXPECT_TRUE(PacketSetMode(a, PACKET_MODE_CAPTURE));
    EXPECT_FALSE(PacketSetMode(a, PACKET_MODE_STATISTICS));
    EXPECT_TRUE(PacketSetBuff(a, 100000));
    EXPECT_TRUE(PacketSetMinToCopy(a, 0));
    EXPECT_TRUE(PacketSetHwFilter(a, NDIS_PACKET_TYPE_PROMISCUOUS));
    EXPECT_TRUE(PacketSetReadTimeout(a, 100));
    bpf_instruction accept = {0x06, 0, 0, 0xFFFF};
    bpf_program program = {1, &accept};
    EXPECT_TRUE(PacketSetBpf(a, &program));
    PacketNetType type;
    ASSERT_TRUE(PacketGetNetType(a, &type));
    EXPECT_EQ(type.medium, -5);

    uint8_t block[4096];
    PacketBuffer buffer = {};
    PacketInitPacket(&buffer, block, sizeof block);
    ASSERT_TRUE(PacketReceivePacket(a, &buffer, 1));
    npf_record r;
    ASSERT_TRUE(npf_record_at(block, buffer.bytes_received, &r));
    EXPECT_EQ(r.captured_length, 27u);
    EXPECT_EQ(r.data[0], 0x08);
    ASSERT_TRUE(npf_record_at(block + r.next, buffer.bytes_received - r.next, &r));
    EXPECT_EQ(r.captured_length, 10u);

    PacketStats stats = {};
    ASSERT_TRUE(PacketGetStats(a, &stats));
    EXPECT_EQ(stats.received, 12u); // 10 scripted + the 2 read
    EXPECT_EQ(stats.dropped, 2u);
    EXPECT_EQ(stats.if_dropped, 1u);
    EXPECT_EQ(stats.captured, 0u);
    ASSERT_TRUE(PacketGetStatsEx(a, &stats));
    EXPECT_EQ(stats.captured, 10u);

    uint8_t frame[] = {0x08, 0x02, 0x00, 0x00, 0xaa, 0xbb};
    PacketInitPacket(&buffer, frame, sizeof frame);
    EXPECT_TRUE(PacketSendPacket(a, &buffer, 1));
    EXPECT_EQ(library.sent("airvesk0"), "08020000aabb\n");
    // What AirVesk adapters do not offer.
    uint8_t queue[32] = {};
    EXPECT_EQ(PacketSendPackets(a, queue, sizeof queue, 0), 0u);
    EXPECT_FALSE(PacketSetNumWrites(a, 2));
    EXPECT_FALSE(PacketSetLoopbackBehavior(a, 1));
    EXPECT_FALSE(PacketSetDumpLimits(a, 1, 1));
    uint8_t oid_block[32] = {};
    EXPECT_FALSE(PacketRequest(a, 0, reinterpret_cast<PacketOidRequestData *>(oid_block)));
    PacketCloseAdapter(a);
}

TEST(AirVesk, LibraryWithoutWriteCannotSend)
{
    bound_library library(SIM_AIRVESK_NO_WRITE);
    ASSERT_EQ(library.bound, 1);
    PacketAdapter *a = PacketOpenAdapter("airvesk1");
    ASSERT_NE(a, nullptr);
    uint8_t frame[] = {1, 2, 3, 4};
    PacketBuffer buffer = {};
    PacketInitPacket(&buffer, frame, sizeof frame);
    EXPECT_FALSE(PacketSendPacket(a, &buffer, 1));
    PacketCloseAdapter(a);
}

TEST(AirVesk, LibraryWithoutStatisticsIsNotUsed)
{
    bound_library library(SIM_AIRVESK_NO_STATS);
    EXPECT_EQ(library.bound, 0);
    EXPECT_FALSE(listed(adapter_names(), "airvesk0"));
    platform_set_last_error(0);
    EXPECT_EQ(PacketOpenAdapter("airvesk0"), nullptr);
    EXPECT_EQ(platform_last_error(), ERROR_BAD_UNIT);
}

TEST(AirVesk, LoadedFromFullPathsOnly)
{
    EXPECT_EQ(airvesk_bind_library("libsim_airvesk_full.so"), 0);
    EXPECT_EQ(airvesk_bind_library("./libsim_airvesk_full.so"), 0);
    const char *saved = getenv(VESK_AIRVESK_LIBRARY_VARIABLE);
    std::string keep = saved != nullptr ? saved : "";
    setenv(VESK_AIRVESK_LIBRARY_VARIABLE, "airvesk.so", 1);
    EXPECT_STREQ(airvesk_library_path(), "");
    setenv(VESK_AIRVESK_LIBRARY_VARIABLE, SIM_AIRVESK_FULL, 1);
    EXPECT_STREQ(airvesk_library_path(), SIM_AIRVESK_FULL);
    unsetenv(VESK_AIRVESK_LIBRARY_VARIABLE);
    EXPECT_EQ(airvesk_library_path()[0], '/'); // the installation's default
    if (saved != nullptr)
        setenv(VESK_AIRVESK_LIBRARY_VARIABLE, keep.c_str(), 1);
}
