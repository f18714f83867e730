// quillon capturing live and listing adapters, on a veth pair in a network
// namespace of the test process (the program runs in it too): -i by name
// and by number, -c, -w, filters run by the kernel and in user space,
// Ctrl-C with the statistics, -D, -L, -J. Skips without root.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "live_support/gate.h"
#include "test_support/child.h"
#include "run_helpers.h"

using namespace frontend_test;

namespace {

const std::string sender = "ql" + std::to_string(getpid()) + "s";
const std::string receiver = "ql" + std::to_string(getpid()) + "r";
const std::string device = "\\Device\\NPF_" + receiver;

int sh(const std::string &command) { return run_shell(command + " >/dev/null 2>&1"); }

bool namespace_ready(std::string &why)
{
    static int state = 0;
    static std::string reason;
    if (state == 0) {
        if (geteuid() != 0)
            reason = "needs root";
        else if (unshare(CLONE_NEWNET) != 0)
            reason = std::string("unshare: ") + strerror(errno);
        else if (sh("ip link set lo up") != 0 || sh("ip link add " + sender + " type veth peer name " + receiver) != 0 ||
                 sh("ip link set " + sender + " addrgenmode none") != 0 ||
                 sh("ip link set " + receiver + " addrgenmode none") != 0 ||
                 sh("ip addr add 10.78.1.2/24 dev " + receiver) != 0 || sh("ip link set " + sender + " up") != 0 ||
                 sh("ip link set " + receiver + " up") != 0)
            reason = "cannot make the veth pair";
        state = reason.empty() ? 1 : -1;
    }
    why = reason;
    return state == 1;
}

#define REQUIRE_NAMESPACE()                 \
    do {                                    \
        std::string why_;                   \
        if (!namespace_ready(why_))         \
            LIVE_SETUP_FAILED(why_);        \
    } while (0)

// Frames of a local experimental ethertype from the sender end; byte 14
// holds first, first + 1, ...
void send_frames(int first, int count, size_t length = 60)
{
    int fd = socket(AF_PACKET, SOCK_RAW, htons(0x88b5));
    if (fd < 0)
        return;
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = static_cast<int>(if_nametoindex(sender.c_str()));
    to.sll_halen = 6;
    memset(to.sll_addr, 0xff, 6);
    for (int i = 0; i < count; i++) {
        std::vector<unsigned char> frame(length, 0);
        memset(frame.data(), 0xff, 6);
        frame[6] = 2;
        frame[11] = 1;
        frame[12] = 0x88;
        frame[13] = 0xb5;
        frame[14] = static_cast<unsigned char>(first + i);
        sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(fd);
}

// Whether the program ended (without reaping it) within `ms`.
bool ended_within(pid_t pid, int ms)
{
    for (int i = 0; i < ms / 20; i++) {
        std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
        size_t close_paren = stat.rfind(')');
        if (stat.empty() || (close_paren != std::string::npos && stat.compare(close_paren + 2, 1, "Z") == 0))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits until quillon announces the capture; false (and the program
// ended) when it does not.
bool wait_listening(const running &q)
{
    for (int i = 0; i < 300; i++) {
        if (read_file(q.err_path).find("listening on") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(q.pid, SIGKILL);
    return false;
}

TEST(QuillonLive, CountEndsTheCaptureIntoAFile)
{
    REQUIRE_NAMESPACE();
    temp_dir dir;
    running q = start_quillon({"-i", device, "-c", "3", "-w", dir.file("out.vsk"), "ether", "proto", "0x88b5"},
                              dir.path);
    ASSERT_TRUE(wait_listening(q)) << read_file(q.err_path);
    send_frames(0, 5, 80);
    // It ends by itself after the third frame.
    bool ended = ended_within(q.pid, 3000);
    if (!ended)
        kill(q.pid, SIGKILL);
    run_result r = wait_quillon(q);
    EXPECT_TRUE(ended);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("quillon: listening on " + device + ", link-type EN10MB (Ethernet), capture size 262144 bytes\n"), 0u)
        << r.err;
    // The driver may have taken all five frames before the count ended
    // the capture.
    EXPECT_NE(r.err.find("\n3 packets captured\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" packets received by filter\n0 packets dropped by kernel\n"), std::string::npos) << r.err;
    capture c = read_capture(dir.file("out.vsk"));
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.link_type, 1u);
    EXPECT_EQ(c.snaplen, 262144u);
    ASSERT_EQ(c.records.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(c.records[i].captured, 80u);
        EXPECT_EQ(c.records[i].wire, 80u);
        EXPECT_EQ(static_cast<unsigned char>(c.records[i].bytes[14]), i);
    }
}

TEST(QuillonLive, FiltersInTheKernelAndInUserSpaceChooseTheSameFrames)
{
    REQUIRE_NAMESPACE();
    // The second expression loads at an offset the kernel reads otherwise,
    // so the driver runs it in user space; both keep only frame 2.
    const std::vector<std::vector<std::string>> filters = {
        {"ether", "proto", "0x88b5", "and", "ether[14]", "=", "2"},
        {"ether", "proto", "0x88b5", "and", "(ether[14]", "=", "2", "or", "ether[0x80000000]", "=", "1)"},
    };
    for (const auto &filter : filters) {
        temp_dir dir;
        std::vector<std::string> args = {"-n", "-e", "-i", device};
        args.insert(args.end(), filter.begin(), filter.end());
        running q = start_quillon(args, dir.path);
        ASSERT_TRUE(wait_listening(q)) << read_file(q.err_path);
        send_frames(0, 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        kill(q.pid, SIGINT);
        run_result r = wait_quillon(q);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines = packet_lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << r.out;
        EXPECT_NE(lines[0].find("02:00:00:00:00:01 > ff:ff:ff:ff:ff:ff, ethertype Unknown (0x88b5), length 60"),
                  std::string::npos)
            << lines[0];
        EXPECT_NE(r.err.find("\n1 packet captured\n"), std::string::npos) << r.err;
    }
}

TEST(QuillonLive, CtrlCWhileWritingPrintsTheStatistics)
{
    REQUIRE_NAMESPACE();
    temp_dir dir;
    running q = start_quillon({"-i", device, "-w", dir.file("all.vsk"), "ether", "proto", "0x88b5"}, dir.path);
    ASSERT_TRUE(wait_listening(q)) << read_file(q.err_path);
    send_frames(10, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    kill(q.pid, SIGINT);
    run_result r = wait_quillon(q);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("\n2 packets captured\n2 packets received by filter\n0 packets dropped by kernel\n"),
              std::string::npos)
        << r.err;
    capture c = read_capture(dir.file("all.vsk"));
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.records.size(), 2u);
}

// The 1-based number of a device in the -D listing, or 0.
int device_number(const std::string &listing, const std::string &name)
{
    for (const std::string &line : lines_of(listing)) {
        size_t dot = line.find(". ");
        if (dot != std::string::npos && line.substr(dot + 2) == name)
            return atoi(line.c_str());
    }
    return 0;
}

TEST(QuillonLive, ListsTheAdaptersAndOpensOneByNumber)
{
    REQUIRE_NAMESPACE();
    run_result list = run_quillon({"-D"});
    EXPECT_EQ(list.status, 0) << list.err;
    int number = device_number(list.out, device);
    ASSERT_GT(number, 0) << list.out;
    EXPECT_GT(device_number(list.out, "\\Device\\NPF_" + sender), 0) << list.out;
    EXPECT_GT(device_number(list.out, "\\Device\\NPF_lo"), 0) << list.out;

    temp_dir dir;
    running q = start_quillon({"-n", "-i", std::to_string(number), "-c", "1", "ether", "proto", "0x88b5"}, dir.path);
    ASSERT_TRUE(wait_listening(q)) << read_file(q.err_path);
    send_frames(0, 1);
    if (!ended_within(q.pid, 3000))
        kill(q.pid, SIGKILL);
    run_result r = wait_quillon(q);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("listening on " + device + ","), std::string::npos) << r.err;
    EXPECT_EQ(packet_lines(r.out).size(), 1u) << r.out;

    // A number past the list, and a name nobody knows.
    run_result bad = run_quillon({"-i", "999"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "quillon: Invalid adapter index\n");
    bad = run_quillon({"-i", "\\Device\\NPF_none-such"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "quillon: \\Device\\NPF_none-such: No such device exists\n(Error opening adapter: No such "
                       "device (19))\n");
}

TEST(QuillonLive, LinkTypesAndTimeStampTypes)
{
    REQUIRE_NAMESPACE();
    run_result r = run_quillon({"-L", "-i", device});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Data link types for " + device + " (use option -y to set):\n  EN10MB (Ethernet)\n"
                         "  DOCSIS (DOCSIS)"),
              0u)
        << r.err;
    r = run_quillon({"-J", "-i", device});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Device " + device + " has no Time stamp types\n");
    // -y with the type the adapter has.
    r = run_quillon({"-y", "EN10MB", "-c", "1", "-i", device, "-d", "ip"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "quillon: data link type EN10MB\n");
    r = run_quillon({"-y", "DOCSIS", "-i", device});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillon: DOCSIS is not one of the DLTs supported by this device\n");
}

TEST(QuillonLive, ForeignFlagTakesTheAdaptersNetwork)
{
    REQUIRE_NAMESPACE();
    // With -f the local network is the adapter's; an adapter without IPv4
    // warns and goes on.
    run_result r = run_quillon({"-f", "-i", device, "-d", "net", "10.78.1.0/24"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << r.err;
    r = run_quillon({"-f", "-i", "\\Device\\NPF_" + sender, "-d", "ip"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "quillon: WARNING: foreign (-f) flag used but: \\Device\\NPF_" + sender +
                         ": no IPv4 address assigned\n");
}

} // namespace

namespace {

TEST(QuillonLive, PluginDevicesAreListedAndCapturedFrom)
{
    REQUIRE_NAMESPACE();
    const std::string setting = std::string("VESK_SYSTEM_DIR=") + TEST_PLUGIN_DIR;
    run_result list = run_quillon({"-D"}, "", {setting});
    EXPECT_EQ(list.status, 0) << list.err;
    int local = device_number(list.out, device);
    int plugin = device_number(list.out, "plugM-2");
    EXPECT_GT(local, 0) << list.out;
    EXPECT_GT(plugin, local) << list.out;
    EXPECT_GT(device_number(list.out, "plugA-0"), 0) << list.out;

    run_result r = run_quillon({"-n", "-i", "plugA-0", "-c", "4"}, "", {setting});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("listening on plugA-0, link-type EN10MB (Ethernet), capture size 262144 bytes\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(packet_lines(r.out).size(), 4u) << r.out;
    EXPECT_NE(r.err.find("\n4 packets captured\n4 packets received by filter\n1 packet dropped by kernel\n"),
              std::string::npos)
        << r.err;
}

} // namespace

namespace {

TEST(QuillonLive, AdapterDetailsAndDriverVersions)
{
    REQUIRE_NAMESPACE();
    run_result r = run_quillon({"-D", "-v"});
    EXPECT_EQ(r.status, 0) << r.err;
    size_t at = r.out.find(". " + device + "\n    Description:    veth");
    ASSERT_NE(at, std::string::npos) << r.out;
    std::string block = r.out.substr(at, r.out.find("\n\n", at) - at);
    for (const char *line : {"\n    Unicast Addr:   10.78.1.2\n", "\n    Anycast Addr:   <None>\n",
                             "\n    IfType:         Ethernet (6)\n", "\n    OperStatus:     Up (1)\n",
                             "\n    MTU:            1500\n", "\n    Tx speed:       10 Gbit/s\n",
                             "\n    Adapter Flag:   NDIS\n", "\n    Phys media:     802_3\n", "\n    NDIS ver:       "})
        EXPECT_NE(block.find(line), std::string::npos) << line << "\n" << block;
    EXPECT_EQ(block.find("Available OIDs"), std::string::npos);

    r = run_quillon({"-D", "-vv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("    Available OIDs for this adapter:\n    0x00010101 OID_GEN_SUPPORTED_LIST\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" OIDs (0 unknown, 0 duplicates).\n"), std::string::npos) << r.out;

    r = run_quillon({"--version"});
    EXPECT_NE(r.err.find("\nNPF.SYS version "), std::string::npos) << r.err;
}

struct airvesk_setup {
    temp_dir dir;
    std::vector<std::string> env;
    airvesk_setup()
    {
        write_file(dir.file("script"),
                   "device \\\\.\\airvesk0 2 Simulated AirVesk adapter\n"
                   "packet \\\\.\\airvesk0 000008000000000008000000ffffffffffff\n"
                   "packet \\\\.\\airvesk0 000008000000000008000000ffffffffffff\n");
        env = {std::string("VESK_AIRVESK_LIBRARY=") + SIM_AIRVESK_FULL, "SIM_AIRVESK_SCRIPT=" + dir.file("script"),
               "SIM_AIRVESK_LOG=" + dir.file("log")};
    }
    std::string log() { return read_file(dir.file("log")); }
};

TEST(QuillonLive, AirveskChannelIsSetAndGivenBack)
{
    REQUIRE_NAMESPACE();
    struct row {
        const char *device;
        const char *banner;
        const char *log;
    } rows[] = {
        {"\\\\.\\airvesk0/11", " (channel: 11)", "channel \\\\.\\airvesk0 11\nfcs \\\\.\\airvesk0 2\nchannel \\\\.\\airvesk0 6\n"},
        // Already on the channel: nothing is set, at the start or the end.
        {"\\\\.\\airvesk0/6", " (channel: 6)", "fcs \\\\.\\airvesk0 2\n"},
        {"\\\\.\\airvesk0", " (channel: 6)", ""},
    };
    for (const row &r : rows) {
        airvesk_setup setup;
        run_result q = run_quillon({"-i", r.device, "-c", "2", "-w", setup.dir.file("out.vsk")}, "", setup.env);
        EXPECT_EQ(q.status, 0) << r.device << "\n" << q.err;
        EXPECT_NE(q.err.find(std::string("listening on \\\\.\\airvesk0") + r.banner +
                             ", link-type IEEE802_11_RADIO"),
                  std::string::npos)
            << q.err;
        EXPECT_EQ(setup.log(), r.log) << r.device;
        EXPECT_EQ(read_capture(setup.dir.file("out.vsk")).records.size(), 2u) << r.device;
    }
    // With -vv every frame is accepted, whatever its FCS.
    airvesk_setup setup;
    run_result q = run_quillon({"-vv", "-i", "\\\\.\\airvesk0/3", "-c", "1", "-w", setup.dir.file("out.vsk")}, "",
                               setup.env);
    EXPECT_EQ(q.status, 0) << q.err;
    EXPECT_EQ(setup.log(), "channel \\\\.\\airvesk0 3\nfcs \\\\.\\airvesk0 1\nchannel \\\\.\\airvesk0 6\n");
}

TEST(QuillonLive, AirveskDetailsAndVersion)
{
    REQUIRE_NAMESPACE();
    airvesk_setup setup;
    run_result r = run_quillon({"-D", "-vv"}, "", setup.env);
    EXPECT_EQ(r.status, 0) << r.err;
    size_t at = r.out.find(". \\\\.\\airvesk0\n");
    ASSERT_NE(at, std::string::npos) << r.out;
    std::string block = r.out.substr(at);
    const char *want = "\n    Description:    Simulated AirVesk adapter\n"
                       "    Adapter Flag:   AirVesk\n"
                       "    MAC address:    ";
    EXPECT_NE(block.find(want), std::string::npos) << block;
    for (const char *line : {"\n    Link type:      AIRVESK_LT_802_11_PLUS_RADIO\n",
                             "\n    Encryption:     0?, name \"Simulated AirVesk\", PCI-Express bus, TX, No ext-ant\n",
                             "\n    Media:          802.11/a/b/g, band: 2GHz 5GHz\n",
                             "\n    Mode:           monitor ON, ACK: OFF\n", "\n    Validation:     Accept all\n",
                             "\n    Supported CH:   2412 MHz. Ch:  1, Ext: 0  (Tx)\n"
                             "                    2437 MHz. Ch:  6, Ext: 0  (Tx)\n",
                             "\n                    5200 MHz. Ch: 40, Ext: -1  \n",
                             "\n    Current CH:     2437 MHz. Ch:  6, Ext: 0  (Tx)\n",
                             "\n    Available OIDs for this adapter:\n    <None>\n"})
        EXPECT_NE(block.find(line), std::string::npos) << line << "\n" << block;

    r = run_quillon({"--version"}, "", setup.env);
    EXPECT_NE(r.err.find("\nAirVesk version 2.1.0.7\n"), std::string::npos) << r.err;
}

} // namespace

namespace {

TEST(QuillonLive, AirveskChannelHopping)
{
    REQUIRE_NAMESPACE();
    // From channel 13: 14, then 1, every two seconds; the adapter's own
    // channel (6) comes back at the end.
    airvesk_setup setup;
    for (const std::string &e : setup.env)
        setenv(e.substr(0, e.find('=')).c_str(), e.substr(e.find('=') + 1).c_str(), 1);
    running q = start_quillon({"-i", "\\\\.\\airvesk0/13", "-w", setup.dir.file("out.vsk")}, setup.dir.path);
    ASSERT_TRUE(wait_listening(q)) << read_file(q.err_path);
    std::this_thread::sleep_for(std::chrono::milliseconds(4600));
    kill(q.pid, SIGINT);
    run_result r = wait_quillon(q);
    for (const std::string &e : setup.env)
        unsetenv(e.substr(0, e.find('=')).c_str());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(setup.log(), "channel \\\\.\\airvesk0 13\nfcs \\\\.\\airvesk0 2\nchannel \\\\.\\airvesk0 14\n"
                           "channel \\\\.\\airvesk0 1\nchannel \\\\.\\airvesk0 6\n");
}

} // namespace
