// Real traffic for the security printers, each test in a network
// namespace of its own (the test process enters a new one per test):
//   - an AoE target (vblade) on one end of a veth pair answers a Query
//     Config request sent into the other end;
//   - a Kerberos KDC (krb5kdc) on the namespace's loopback and kinit
//     getting a ticket: the version-5 messages;
//   - an 802.1X authenticator (hostapd, wired driver, its own EAP server)
//     and a supplicant (wpa_supplicant, wired driver) on the two ends of a
//     veth pair: EAPOL start, identity and an EAP-TTLS exchange;
//   - two strongSwan charon daemons (one in a second namespace) running an
//     IKEv2 exchange with a pre-shared key: the IKE_AUTH messages are
//     decrypted with the keys charon logs.
// Frames are read with packet sockets and printed as the analyser would.
// Skips without root; as root a failed set-up fails. Daemons are started
// in the foreground of a child and ended by the test.
#include <ctype.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "live_support/daemons.h"
#include "live_support/gate.h"
#include "printer_support/packet.h"
#include "printer_support/secrets.h"
#include "test_support/child.h"

using namespace live_daemons;

namespace {

typedef frame_t bytes_t;

packet_options verbose(int v)
{
    packet_options o;
    o.verbose = v;
    return o;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines)
        s += l;
    return s;
}

} // namespace

TEST(SecurityLive, AoeTargetAnswersQueryConfig)
{
    std::string why;
    if (!new_namespace(why))
        LIVE_SETUP_FAILED(why);
    if (run_shell("ip link add ae0 type veth peer name ae1 && "
                  "ip link set ae0 address 02:00:00:00:0a:01 && ip link set ae1 address 02:00:00:00:0a:02 && "
                  "ip link set ae0 up && ip link set ae1 up") != 0)
        LIVE_SETUP_FAILED("cannot make the veth pair");
    std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    std::string disk = dir + "/disk";
    {
        std::ofstream f(disk, std::ios::binary);
        std::vector<char> zeros(64 * 512);
        f.write(zeros.data(), (std::streamsize)zeros.size());
    }
    int fd = packet_socket("ae0");
    ASSERT_GE(fd, 0) << strerror(errno);
    daemon_process vblade;
    ASSERT_TRUE(vblade.start({"vblade", "7", "1", "ae1", disk}, dir + "/vblade.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Query Config Information, read config string, to every target.
    bytes_t q = hex_bytes("ffffffffffff 020000000a01 88a2 10 00 ffff ff 01 00000042 "
                          "0000 0000 00 00 0000");
    q.resize(60, 0);
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = (int)if_nametoindex("ae0");
    to.sll_halen = 6;
    memset(to.sll_addr, 0xff, 6);
    // Until the target answers (it may still be starting), a few seconds.
    std::vector<bytes_t> frames;
    for (int i = 0; i < 10; i++) {
        ASSERT_EQ(sendto(fd, q.data(), q.size(), 0, (sockaddr *)&to, sizeof to), (ssize_t)q.size());
        bool answered = false;
        for (bytes_t &f : read_frames(fd, 500, false)) {
            answered = answered || (f.size() > 15 && f[12] == 0x88 && f[13] == 0xa2 && (f[14] & 0x08));
            frames.push_back(f);
        }
        if (answered)
            break;
    }
    vblade.stop();
    close(fd);

    std::vector<std::string> lines;
    for (const bytes_t &f : frames)
        lines.push_back(print_packet(1, f, verbose(1)));
    std::string all = joined(lines);
    // The target's response to our tag, with its shelf and slot.
    EXPECT_NE(all.find("Flags: [Response]\n\tMajor: 0x0007, Minor: 0x01, Command: Query Config Information, "
                       "Tag: 0x00000042\n\tBuffer Count: "),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("[|aoe]"), std::string::npos) << all;
    EXPECT_EQ(all.find("(invalid)"), std::string::npos) << all;
    run_shell(("rm -rf " + dir).c_str());
}

TEST(SecurityLive, KerberosTicketExchange)
{
    std::string why;
    if (!new_namespace(why))
        LIVE_SETUP_FAILED(why);
    if (run_shell("ip link set lo up") != 0)
        LIVE_SETUP_FAILED("cannot bring up the loopback");
    std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/krb5.conf") << "[libdefaults]\n default_realm = QUILLON.TEST\n"
                                         " dns_lookup_kdc = false\n dns_lookup_realm = false\n rdns = false\n"
                                         " udp_preference_limit = 1465\n"
                                         "[realms]\n QUILLON.TEST = {\n  kdc = 127.0.0.1:88\n }\n";
    std::ofstream(dir + "/kdc.conf") << "[kdcdefaults]\n kdc_ports = 88\n kdc_tcp_ports = 88\n"
                                        "[realms]\n QUILLON.TEST = {\n  database_name = " << dir << "/principal\n"
                                        "  key_stash_file = " << dir << "/stash\n  acl_file = " << dir << "/kadm5.acl\n }\n"
                                        "[logging]\n kdc = FILE:" << dir << "/kdc.log\n";
    setenv("KRB5_CONFIG", (dir + "/krb5.conf").c_str(), 1);
    setenv("KRB5_KDC_PROFILE", (dir + "/kdc.conf").c_str(), 1);
    setenv("KRB5CCNAME", ("FILE:" + dir + "/ccache").c_str(), 1);
    if (run_shell(("kdb5_util create -s -r QUILLON.TEST -P masterpw >" + dir + "/create.log 2>&1 && "
                   "kadmin.local -r QUILLON.TEST -q 'addprinc -pw alicepw alice' >" + dir + "/addprinc.log 2>&1")
                   .c_str()) != 0)
        LIVE_SETUP_FAILED("cannot create the KDC database");
    int fd = packet_socket("lo");
    ASSERT_GE(fd, 0) << strerror(errno);
    daemon_process kdc;
    ASSERT_TRUE(kdc.start({"krb5kdc", "-n", "-r", "QUILLON.TEST"}, dir + "/krb5kdc.out"));
    wait_for_log(dir + "/kdc.log", "commencing operation", 5000);
    // The KDC may still be starting: a few tries.
    int rc = -1;
    for (int i = 0; i < 5 && rc != 0; i++) {
        if (i != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        rc = run_shell(("echo alicepw | timeout 10 kinit alice@QUILLON.TEST >>" + dir + "/kinit.log 2>&1").c_str());
    }
    std::vector<bytes_t> frames = read_frames(fd, 300, true);
    kdc.stop();
    close(fd);
    unsetenv("KRB5_CONFIG");
    unsetenv("KRB5_KDC_PROFILE");
    unsetenv("KRB5CCNAME");
    ASSERT_EQ(rc, 0) << "kinit failed";

    std::vector<std::string> lines;
    for (const bytes_t &f : frames)
        lines.push_back(print_packet(1, f, {}));
    std::string all = joined(lines);
    // Requests (0x6a) to the KDC and the ticket reply (0x6b) from it; the
    // pre-authentication error (0x7e) is not named.
    EXPECT_NE(all.find(" > 127.0.0.1.88:  v5\n"), std::string::npos) << all;
    EXPECT_NE(all.find("127.0.0.1.88 > 127.0.0.1."), std::string::npos) << all;
    size_t replies = 0;
    for (const std::string &l : lines)
        if (l.find("IP 127.0.0.1.88 > ") == 0 && l.find(":  v5\n") != std::string::npos)
            replies++;
    EXPECT_GE(replies, 1u) << all;
    EXPECT_EQ(all.find("[|kerberos]"), std::string::npos) << all;
    run_shell(("rm -rf " + dir).c_str());
}

TEST(SecurityLive, EapolAuthenticationOverWire)
{
    std::string why;
    if (!new_namespace(why))
        LIVE_SETUP_FAILED(why);
    if (run_shell("ip link add hw0 type veth peer name hw1 && "
                  "ip link set hw0 address 02:00:00:00:0b:01 && ip link set hw1 address 02:00:00:00:0b:02 && "
                  "ip link set hw0 up && ip link set hw1 up") != 0)
        LIVE_SETUP_FAILED("cannot make the veth pair");
    std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    // The authenticator's certificate for the TTLS tunnel.
    if (run_shell(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                   "-subj /CN=quillon-auth -keyout " + dir + "/server.key -out " + dir + "/server.pem "
                   ">" + dir + "/openssl.log 2>&1").c_str()) != 0)
        LIVE_SETUP_FAILED("cannot make the server certificate");
    std::ofstream(dir + "/users") << "* TTLS\n\"alice\" TTLS-PAP \"alicepw\" [2]\n";
    std::ofstream(dir + "/hostapd.conf") << "interface=hw0\ndriver=wired\nieee8021x=1\neap_server=1\n"
                                            "eapol_version=2\neap_user_file=" << dir << "/users\n"
                                            "server_cert=" << dir << "/server.pem\nprivate_key=" << dir << "/server.key\n";
    std::ofstream(dir + "/wpa.conf") << "ap_scan=0\nnetwork={\n key_mgmt=IEEE8021X\n eap=TTLS\n identity=\"alice\"\n"
                                        " anonymous_identity=\"alice\"\n password=\"alicepw\"\n phase2=\"auth=PAP\"\n"
                                        " eapol_flags=0\n}\n";
    int fd = packet_socket("hw0");
    ASSERT_GE(fd, 0) << strerror(errno);
    daemon_process authenticator, supplicant;
    ASSERT_TRUE(authenticator.start({"hostapd", dir + "/hostapd.conf"}, dir + "/hostapd.log"));
    // The supplicant's first EAPOL-Start must find the authenticator up.
    ASSERT_TRUE(wait_for_log(dir + "/hostapd.log", "ENABLED", 5000));
    ASSERT_TRUE(supplicant.start({"wpa_supplicant", "-D", "wired", "-i", "hw1", "-c", dir + "/wpa.conf"},
                                 dir + "/wpa.log"));
    std::vector<bytes_t> frames;
    // Until the exchange ends with a success, at most a few seconds.
    for (int i = 0; i < 10; i++) {
        for (bytes_t &f : read_frames(fd, 500, false))
            frames.push_back(f);
        bool done = false;
        for (const bytes_t &f : frames)
            if (f.size() >= 19 && f[12] == 0x88 && f[13] == 0x8e && f[15] == 0 && f[18] == 3)
                done = true;
        if (done)
            break;
    }
    supplicant.stop();
    authenticator.stop();
    close(fd);

    std::vector<std::string> lines;
    for (const bytes_t &f : frames)
        if (f.size() >= 14 && f[12] == 0x88 && f[13] == 0x8e)
            lines.push_back(print_packet(1, f, verbose(1)));
    std::string all = joined(lines);
    EXPECT_NE(all.find("EAPOL start (1) v"), std::string::npos) << all;
    EXPECT_NE(all.find(", Request (1), id "), std::string::npos) << all;
    EXPECT_NE(all.find("\n\t\t Type Identity (1)\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\n\t\t Type Identity (1), Identity: alice\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\n\t\t Type TTLS (21) TTLSv0 flags [Start bit] 0x20,\n"), std::string::npos) << all;
    EXPECT_NE(all.find(", Success (3), id "), std::string::npos) << all;
    EXPECT_EQ(all.find("[|EAP]"), std::string::npos) << all;
    EXPECT_EQ(all.find("(invalid)"), std::string::npos) << all;
    run_shell(("rm -rf " + dir).c_str());
}

namespace {

// The bytes of a key that charon logs at "ike 4" after `label`, as hex:
//     02[IKE] Sk_ei secret => 16 bytes @ 0x7f06b800424c
//     02[IKE]    0: CF 33 13 46 23 35 FB F0 97 4E 4E 17 44 26 41 2F  .3.F#5...
std::string logged_key(const std::string &log, const std::string &label)
{
    std::ifstream in(log);
    std::string line, hex;
    size_t want = 0;
    while (std::getline(in, line)) {
        size_t at = line.find(label + " secret => ");
        if (at != std::string::npos) {
            want = 2 * (size_t)atoi(line.c_str() + at + label.size() + 11);
            hex.clear();
            continue;
        }
        if (want == 0 || hex.size() >= want)
            continue;
        size_t colon = line.find(": ");
        if (line.find("[IKE]") == std::string::npos || colon == std::string::npos) {
            want = 0;
            continue;
        }
        for (size_t i = colon + 2; i + 1 < line.size() && hex.size() < want; i += 3) {
            if (!isxdigit((unsigned char)line[i]) || !isxdigit((unsigned char)line[i + 1]))
                break;
            hex += (char)tolower(line[i]);
            hex += (char)tolower(line[i + 1]);
        }
    }
    return hex.size() == want ? hex : std::string();
}

std::string hex_of(const bytes_t &b, size_t from, size_t n)
{
    std::string s;
    char h[3];
    for (size_t i = from; i < from + n && i < b.size(); i++) {
        snprintf(h, sizeof h, "%02x", b[i]);
        s += h;
    }
    return s;
}

} // namespace

TEST(SecurityLive, Ikev2ExchangeOfStrongswanDecrypts)
{
    std::string why;
    if (!new_namespace(why))
        LIVE_SETUP_FAILED(why);
    std::string peer = "quillon-ike-" + std::to_string(getpid());
    std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    if (run_shell(("ip netns add " + peer + " && ip link set lo up && "
                   "ip link add ik0 type veth peer name ik1 netns " + peer + " && "
                   "ip addr add 10.9.7.1/24 dev ik0 && ip link set ik0 up && "
                   "ip -n " + peer + " addr add 10.9.7.2/24 dev ik1 && ip -n " + peer + " link set ik1 up && "
                   "ip -n " + peer + " link set lo up").c_str()) != 0)
        LIVE_SETUP_FAILED("cannot make the peer namespace");
    // Each charon with its own settings, log, control socket and /run.
    for (const char *side : {"a", "b"}) {
        std::string d = dir + "/" + side;
        mkdir(d.c_str(), 0700);
        std::ofstream(d + "/strongswan.conf")
            << "charon {\n load = random nonce aes sha1 sha2 hmac kdf gmp pem pkcs1 x509 pubkey "
               "kernel-netlink socket-default vici\n install_routes = no\n"
               " filelog { main { path = " << d << "/charon.log\n  ike = 4\n  default = 1 } }\n"
               " plugins { vici { socket = unix://" << d << "/charon.vici } }\n}\n";
        bool a = side[0] == 'a';
        std::ofstream(d + "/swanctl.conf")
            << "connections { c { version = 2\n local_addrs = " << (a ? "10.9.7.1" : "10.9.7.2")
            << "\n remote_addrs = " << (a ? "10.9.7.2" : "10.9.7.1")
            << "\n proposals = aes128-sha1-modp2048\n local { auth = psk\n id = " << (a ? "alice@q" : "bob@q")
            << " }\n remote { auth = psk\n id = " << (a ? "bob@q" : "alice@q")
            << " }\n children { ch { esp_proposals = aes128-sha1\n mode = transport } } } }\n"
               "secrets { ike-1 { id-1 = alice@q\n id-2 = bob@q\n secret = \"quillon-psk\" } }\n";
    }
    int fd = packet_socket("ik0");
    ASSERT_GE(fd, 0) << strerror(errno);
    auto charon = [&](const char *side) {
        std::string d = dir + "/" + side;
        std::string inner = "mount -t tmpfs tmpfs /run && STRONGSWAN_CONF=" + d +
                            "/strongswan.conf exec /usr/lib/ipsec/charon";
        std::vector<std::string> args = {"unshare", "-m", "--propagation", "private", "sh", "-c", inner};
        if (side[0] == 'b')
            args.insert(args.begin(), {"ip", "netns", "exec", peer});
        return args;
    };
    daemon_process a, b;
    ASSERT_TRUE(a.start(charon("a"), dir + "/a/out.log"));
    ASSERT_TRUE(b.start(charon("b"), dir + "/b/out.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string load_a = "swanctl --load-all --file " + dir + "/a/swanctl.conf --uri unix://" + dir + "/a/charon.vici";
    std::string load_b = "ip netns exec " + peer + " swanctl --load-all --file " + dir +
                         "/b/swanctl.conf --uri unix://" + dir + "/b/charon.vici";
    std::string initiate = "timeout 10 swanctl --initiate --child ch --timeout 6 --uri unix://" + dir + "/a/charon.vici";
    // The daemons may still be starting: a few tries.
    int loaded = -1;
    for (int i = 0; i < 10 && loaded != 0; i++) {
        if (i != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        loaded = run_shell((load_a + " >>" + dir + "/load.log 2>&1 && " + load_b + " >>" + dir + "/load.log 2>&1").c_str());
    }
    // The child SA cannot be installed without the kernel's ESP; the IKE
    // exchange completes all the same.
    run_shell((initiate + " >" + dir + "/initiate.log 2>&1").c_str());
    std::vector<bytes_t> frames = read_frames(fd, 300, false);
    a.stop();
    b.stop();
    close(fd);
    run_shell(("ip netns del " + peer).c_str());
    ASSERT_EQ(loaded, 0) << "swanctl could not load the connections";

    std::string ei = logged_key(dir + "/a/charon.log", "Sk_ei");
    std::string er = logged_key(dir + "/a/charon.log", "Sk_er");
    ASSERT_EQ(ei.size(), 32u) << ei;
    ASSERT_EQ(er.size(), 32u) << er;
    // The cookies from the first message on port 4500 (behind its marker).
    std::string cookies;
    for (const bytes_t &f : frames)
        if (f.size() > 14 + 20 + 8 + 4 + 16 && f[12] == 0x08 && f[23] == 17 && f[36] == 0x11 && f[37] == 0x94 &&
            f[42] == 0 && f[43] == 0 && f[44] == 0 && f[45] == 0) {
            cookies = "0x" + hex_of(f, 46, 8) + " 0x" + hex_of(f, 54, 8);
            break;
        }
    ASSERT_FALSE(cookies.empty());
    std::string secrets = "ikev2 I " + cookies + " sha1:unused aes-128-cbc:0x" + ei + "\nikev2 R " + cookies +
                          " sha1:unused aes-128-cbc:0x" + er;
    std::vector<std::vector<uint8_t>> ike;
    for (const bytes_t &f : frames)
        if (f.size() > 14 && f[12] == 0x08)
            ike.push_back(f);
    std::string all = print_with_secrets(1, ike, secrets.c_str(), verbose(1)).text;
    // The first exchange in the clear, the second decrypted.
    EXPECT_NE(all.find("isakmp 2.0 msgid 00000000: parent_sa ikev2_init[I]:"), std::string::npos) << all;
    EXPECT_NE(all.find("NONESP-encap: isakmp 2.0 msgid 00000001: child_sa  ikev2_auth[I]:\n    (v2e: len="),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("(v2IDi: len=11 rfc822:alice@q)"), std::string::npos) << all;
    EXPECT_NE(all.find("(v2IDr: len=9 rfc822:bob@q)"), std::string::npos) << all;
    EXPECT_NE(all.find("(v2auth: len=24 method=shared-secret"), std::string::npos) << all;
    EXPECT_NE(all.find("type=14(no_protocol_chosen)"), std::string::npos) << all;
    EXPECT_EQ(all.find("[|"), std::string::npos) << all;
    run_shell(("rm -rf " + dir).c_str());
}
