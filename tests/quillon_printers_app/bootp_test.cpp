// BOOTP and DHCPv4: scapy-made Discover and Offer at every verbosity, the
// option kinds and special decoders on hand-made options, the CMU area,
// the message bounded by its datagram, and truncation.
#include <gtest/gtest.h>

#include "quillon_printers_app/bootp_builders.h"
#include "quillon_printers_app/vectors/bootp_dhcp6_vectors.h"

namespace {

std::string vector_text(const char *hex, int verbose)
{
    return text_from(print_packet(RAW_IP, hex_bytes(hex), opts().v(verbose).K()), "BOOTP/DHCP");
}

const std::string DISCOVER_OPTIONS =
    "\n\t  Client-Ethernet-Address 02:00:00:00:00:01"
    "\n\t  Vendor-rfc1048 Extensions"
    "\n\t    Magic Cookie 0x63825363"
    "\n\t    DHCP-Message Option 53, length 1: Discover"
    "\n\t    Client-ID Option 61, length 7: ether 02:00:00:00:00:01"
    "\n\t    Parameter-Request Option 55, length 6: "
    "\n\t      Subnet-Mask, Default-Gateway, Domain-Name-Server, Domain-Name"
    "\n\t      Lease-Time, Classless-Static-Route"
    "\n\t    Hostname Option 12, length 5: \"host1\""
    "\n\t    MSZ Option 57, length 2: 1500"
    "\n\t    Agent-Information Option 82, length 11: "
    "\n\t      Circuit-ID SubOption 1, length 4: eth0"
    "\n\t      Remote-ID SubOption 2, length 3: abc"
    "\n\t    Classless-Static-Route Option 121, length 13: (default:10.0.0.1)(10.1.2.0/24:10.0.0.254)";

const std::string OFFER_BODY =
    "\n\t  Your-IP 10.0.0.50"
    "\n\t  Server-IP 10.0.0.1"
    "\n\t  Client-Ethernet-Address 02:00:00:00:00:01"
    "\n\t  sname \"srv\""
    "\n\t  file \"boot.img\""
    "\n\t  Vendor-rfc1048 Extensions"
    "\n\t    Magic Cookie 0x63825363"
    "\n\t    DHCP-Message Option 53, length 1: Offer"
    "\n\t    Server-ID Option 54, length 4: 10.0.0.1"
    "\n\t    Lease-Time Option 51, length 4: 3600"
    "\n\t    Subnet-Mask Option 1, length 4: 255.255.255.0"
    "\n\t    Default-Gateway Option 3, length 4: 10.0.0.1"
    "\n\t    Domain-Name-Server Option 6, length 8: 10.0.0.2,10.0.0.3"
    "\n\t    Domain-Name Option 15, length 12: \"example.test\""
    "\n\t    Netbios-Node Option 46, length 1: h-node";

} // namespace

TEST(Bootp, ScapyMessagesAtEveryVerbosity)
{
    const std::string d = "BOOTP/DHCP, Request from 02:00:00:00:00:01, length 300";
    EXPECT_EQ(vector_text(DISCOVER, 0), d);
    EXPECT_EQ(vector_text(DISCOVER, 1), d + ", xid 0x1234abcd, Flags [Broadcast]" + DISCOVER_OPTIONS);
    EXPECT_EQ(vector_text(DISCOVER, 2),
              d + ", xid 0x1234abcd, Flags [Broadcast] (0x8000)" + DISCOVER_OPTIONS);
    EXPECT_EQ(vector_text(DISCOVER, 3), d + ", xid 0x1234abcd, Flags [Broadcast] (0x8000)" +
                                            DISCOVER_OPTIONS + "\n\t    END Option 255, length 0");
    const std::string o = "BOOTP/DHCP, Reply, length 295";
    EXPECT_EQ(vector_text(OFFER, 0), o);
    EXPECT_EQ(vector_text(OFFER, 1), o + ", xid 0x1234abcd, Flags [none]" + OFFER_BODY);
    EXPECT_EQ(vector_text(OFFER, 2), o + ", xid 0x1234abcd, Flags [none] (0x0000)" + OFFER_BODY);
    EXPECT_EQ(vector_text(OFFER, 3), o + ", xid 0x1234abcd, Flags [none] (0x0000)" + OFFER_BODY +
                                         "\n\t    END Option 255, length 0");
    packet_options q;
    q.quiet = 1;
    EXPECT_EQ(print_packet(RAW_IP, hex_bytes(DISCOVER), q), "IP 10.0.0.1.68 > 10.0.0.2.67: UDP, length 300\n");
}

TEST(Bootp, OptionKinds)
{
    struct {
        const char *what;
        bytes_t options;
        std::string expect;
        int verbose;
    } cases[] = {
        {"message type of length 2", {53, 2, 1, 2, 255}, "\n\t    DHCP-Message Option 53, length 2: 1.2"},
        {"unknown message type", {53, 1, 9, 255}, "\n\t    DHCP-Message Option 53, length 1: Unknown (9)"},
        {"lease time with trailing bytes", {51, 6, 0, 0, 0, 60, 1, 2, 255},
         "\n\t    Lease-Time Option 51, length 6: 60\n\t  trailing data length 2"},
        {"signed time zone", {2, 4, 0xff, 0xff, 0xff, 0xf0, 255}, "\n\t    Time-Zone Option 2, length 4: -16"},
        {"booleans", {19, 3, 0, 1, 7, 255}, "\n\t    IPF Option 19, length 3: N,Y,7?"},
        {"address pairs", {33, 8, 10, 0, 0, 0, 10, 0, 0, 1, 255},
         "\n\t    Static-Route Option 33, length 8: (10.0.0.0:10.0.0.1)"},
        {"16-bit numbers", {25, 4, 0, 68, 1, 0, 255}, "\n\t    MTU-Table Option 25, length 4: 68,256"},
        {"no row, length 4", {200, 4, 0, 0, 1, 0, 255}, "\n\t    T200 Option 200, length 4: 256"},
        {"no row, length 3", {200, 3, 1, 2, 3, 255}, "\n\t    T200 Option 200, length 3: 1.2.3"},
        {"no row, length 6", {200, 6, 0, 1, 0, 2, 0, 3, 255}, "\n\t    T200 Option 200, length 6: 1,2,3"},
        {"parameter request of 5", {55, 5, 1, 3, 6, 15, 200, 255},
         "\n\t    Parameter-Request Option 55, length 5: \n\t      Subnet-Mask, Default-Gateway, "
         "Domain-Name-Server, Domain-Name\n\t      Option 200"},
        {"extended request", {126, 5, 0, 1, 0x12, 0x34, 9, 255},
         "\n\t    T126 Option 126, length 5: ?xT1+?xT4660"},
        {"extended option", {127, 4, 0x01, 0x02, 0xaa, 0xbb, 255},
         "\n\t    xT258 Option 258, length 4: 16951995"},
        {"extended option cut", {127, 1}, "|[rfc1048]"},
        {"netbios node empty", {46, 0, 255}, "\n\t    Netbios-Node Option 46, length 0ERROR: length < 1 bytes"},
        {"overload", {52, 2, 3, 9, 255},
         "\n\t    OO Option 52, length 2: file+sname\n\t  trailing data length 1"},
        {"client id of type 0", {61, 4, 0, 'a', 'b', 'c', 255}, "\n\t    Client-ID Option 61, length 4: \"abc\""},
        {"client id of type 9", {61, 3, 9, 0xab, 0xcd, 255},
         "\n\t    Client-ID Option 61, length 3: hardware-type 9, ab:cd"},
        {"user class", {77, 6, 2, 'a', 'b', 2, 'c', 'd', 255},
         "\n\t    User-Class Option 77, length 6: \n\t      instance#1: \"ab\", length 2\n\t      "
         "instance#2: \"cd\", length 2"},
        {"user class too short", {77, 1, 0, 12, 1, 'x', 255},
         "\n\t    User-Class Option 77, length 1: ERROR: length < 2 bytes"
         "\n\t    Hostname Option 12, length 1: \"x\""},
        {"user class zero sub-length", {77, 2, 0, 0, 255},
         "\n\t    User-Class Option 77, length 2: \n\t      instance#1: ERROR: suboption length must be non-zero"},
        {"user class sub-length too long", {77, 2, 5, 'a', 255},
         "\n\t    User-Class Option 77, length 2: \n\t      instance#1: ERROR: invalid option"},
        {"fqdn", {81, 6, 0x05, 0, 0, 'h', '.', 'x', 255}, "\n\t    FQDN Option 81, length 6: [SE] \"h.x\""},
        {"fqdn codes and unknown flag", {81, 4, 0x10, 1, 2, 'h', 255},
         "\n\t    FQDN Option 81, length 4: [] 1/2 \"h\""},
        {"fqdn too short", {81, 2, 0, 0, 255}, "\n\t    FQDN Option 81, length 2: ERROR: length < 3 bytes"},
        {"agent sub-option past the option", {82, 4, 1, 5, 'a', 'b', 255},
         "\n\t    Agent-Information Option 82, length 4: \n\t      Circuit-ID SubOption 1, length 5: "
         "length goes past end of option"},
        {"agent sub-option dumped", {82, 5, 9, 2, 0xde, 0xad, 7, 255},
         "\n\t    Agent-Information Option 82, length 5: \n\t      Unknown SubOption 9, length 2: "
         "\n\t\t0x0000:  dead\n\t  trailing data length 1"},
        {"route of width 33", {121, 5, 33, 1, 2, 3, 4, 255},
         "\n\t    Classless-Static-Route Option 121, length 5: [ERROR: Mask width (33) > 32]"},
        {"route cut", {249, 6, 24, 10, 1, 2, 9, 9, 255},
         "\n\t    Classless-Static-Route-Microsoft Option 249, length 6: [ERROR: Remaining length (5) < 7 bytes]"},
        {"route too short", {121, 4, 0, 1, 2, 3, 255},
         "\n\t    Classless-Static-Route Option 121, length 4: ERROR: length < 5 bytes"},
        // Sub-lengths that fill their option and one byte more, each
        // minimum length met exactly, the widest route and a route one
        // byte short.
        {"user class sub-length one past", {77, 3, 3, 'a', 'b', 255},
         "\n\t    User-Class Option 77, length 3: \n\t      instance#1: ERROR: invalid option"},
        {"fqdn of 3", {81, 3, 0, 0, 0, 255}, "\n\t    FQDN Option 81, length 3: \"\""},
        {"agent sub-option filling the option", {82, 4, 1, 2, 'a', 'b', 255},
         "\n\t    Agent-Information Option 82, length 4: \n\t      Circuit-ID SubOption 1, length 2: ab"},
        {"agent sub-option one past", {82, 4, 1, 3, 'a', 'b', 255},
         "\n\t    Agent-Information Option 82, length 4: \n\t      Circuit-ID SubOption 1, length 3: "
         "length goes past end of option"},
        {"agent sub-option header alone", {82, 2, 9, 0, 255},
         "\n\t    Agent-Information Option 82, length 2: \n\t      Unknown SubOption 9, length 0: "},
        {"route of width 32", {121, 9, 32, 10, 0, 0, 1, 10, 0, 0, 254, 255},
         "\n\t    Classless-Static-Route Option 121, length 9: (10.0.0.1/32:10.0.0.254)"},
        {"default route filling the option", {121, 5, 0, 10, 0, 0, 1, 255},
         "\n\t    Classless-Static-Route Option 121, length 5: (default:10.0.0.1)"},
        {"route one byte short", {121, 7, 24, 10, 1, 2, 9, 9, 9, 255},
         "\n\t    Classless-Static-Route Option 121, length 7: [ERROR: Remaining length (6) < 7 bytes]"},
        // Lists of whole items: a part item after them is trailing data.
        {"addresses and 3 bytes", {6, 7, 10, 0, 0, 1, 1, 2, 3, 255},
         "\n\t    Domain-Name-Server Option 6, length 7: 10.0.0.1\n\t  trailing data length 3"},
        {"address pairs and 7 bytes", {33, 15, 10, 0, 0, 0, 10, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 255},
         "\n\t    Static-Route Option 33, length 15: (10.0.0.0:10.0.0.1)\n\t  trailing data length 7"},
        {"16-bit numbers and 1 byte", {25, 5, 0, 68, 1, 0, 9, 255},
         "\n\t    MTU-Table Option 25, length 5: 68,256\n\t  trailing data length 1"},
        {"boolean 2", {19, 1, 2, 255}, "\n\t    IPF Option 19, length 1: 2?"},
        {"data past the capture", {12, 9, 'a'}, "\n\t    Hostname Option 12, length 9: [|rfc1048 9]"},
        {"pads and end at -vvv", {0, 0, 0, 0, 0, 255, 12, 1, 'z'},
         "\n\t    PAD Option 0, length 0, occurs 5\n\t    END Option 255, length 0"
         "\n\t    Hostname Option 12, length 1: \"z\"",
         3},
        {"pads below -vvv", {0, 0, 12, 1, 'z', 255, 12, 1, 'y'}, "\n\t    Hostname Option 12, length 1: \"z\""},
    };
    for (const auto &k : cases)
        EXPECT_EQ(options_text(k.options, k.verbose ? k.verbose : 1), k.expect) << k.what;
}

TEST(Bootp, HeaderFieldsAndCmuArea)
{
    // A reply never prints " from ".
    EXPECT_EQ(bootp_text(bootp(2, {0, 0, 0, 0}), 0), "BOOTP/DHCP, Reply, length 240");
    EXPECT_EQ(bootp_text(bootp(7, {0, 0, 0, 0}), 0), "BOOTP/DHCP, unknown (0x07), length 240");
    // Another hardware type: htype and hlen, and no Ethernet address.
    bytes_t tr = bootp(1, {0, 0, 0, 1});
    tr[1] = 6;
    tr[3] = 2;
    EXPECT_EQ(bootp_text(tr, 1), "BOOTP/DHCP, Request, length 240, htype 6, hlen 6, hops 2, xid 0x1, "
                                 "Flags [none]\n\t  Vendor-#0x1");
    // A file name of 127 bytes and its NUL fills the field; one of 128
    // has no NUL within it.
    bytes_t file = bootp(2, {0, 0, 0, 0});
    for (size_t i = 108; i < 235; i++)
        file[i] = 'f';
    EXPECT_EQ(bootp_text(file, 1), "BOOTP/DHCP, Reply, length 240, xid 0x1, Flags [none]\n\t  "
                                   "Client-Ethernet-Address 02:00:00:00:00:01\n\t  file \"" +
                                       std::string(127, 'f') + "\"");
    file[235] = 'f';
    EXPECT_EQ(bootp_text(file, 1), "BOOTP/DHCP, Reply, length 240, xid 0x1, Flags [none]\n\t  "
                                   "Client-Ethernet-Address 02:00:00:00:00:01\n\t  file \"" +
                                       std::string(128, 'f') + "\"[|bootp]");
    // A server name without its NUL within 64 bytes.
    bytes_t sname = bootp(2, {0, 0, 0, 0});
    for (size_t i = 44; i < 108; i++)
        sname[i] = 'n';
    EXPECT_EQ(bootp_text(sname, 1), "BOOTP/DHCP, Reply, length 240, xid 0x1, Flags [none]\n\t  "
                                    "Client-Ethernet-Address 02:00:00:00:00:01\n\t  sname \"" +
                                        std::string(64, 'n') + "\"[|bootp]");

    bytes_t cmu = cat({{'C', 'M', 'U', 0}, {1, 0, 0, 0}, {255, 255, 255, 0}, {10, 0, 0, 1},
                       {10, 0, 0, 2}, zeros(4), zeros(8), {10, 0, 0, 3}, zeros(4)});
    const std::string head = "BOOTP/DHCP, Reply, length 276, xid 0x1, Flags [none]\n\t  "
                             "Client-Ethernet-Address 02:00:00:00:00:01";
    EXPECT_EQ(bootp_text(bootp(2, cmu), 1), head + " vend-cmu DG:10.0.0.1 SM:255.255.255.0 NS1:10.0.0.2 TS1:10.0.0.3");
    bytes_t cmu2 = cmu;
    cmu2[4] = 0x02;
    cmu2[7] = 0x80;
    EXPECT_EQ(bootp_text(bootp(2, cmu2), 1),
              head + " vend-cmu F:0x80000002 DG:10.0.0.1 SM*:255.255.255.0 NS1:10.0.0.2 TS1:10.0.0.3");
    bytes_t cmu_short(cmu.begin(), cmu.begin() + 20);
    EXPECT_EQ(bootp_text(bootp(2, cmu_short), 1),
              "BOOTP/DHCP, Reply, length 256, xid 0x1, Flags [none]\n\t  Client-Ethernet-Address "
              "02:00:00:00:00:01 vend-cmu DG:10.0.0.1 SM:255.255.255.0 NS1:10.0.0.2 [|bootp]");
}

// The message ends with its datagram: bytes after it are not options.
TEST(Bootp, BoundedByTheDatagram)
{
    bytes_t msg = bootp(1, dhcp_options({53, 1, 1}));
    bytes_t trailer = {12, 3, 'b', 'a', 'd', 255};
    std::string s = bootp_text(msg, 1, trailer);
    EXPECT_EQ(s.substr(s.rfind('\n')), "\n\t    DHCP-Message Option 53, length 1: Discover") << s;
    // A fixed header cut by the datagram's end.
    bytes_t header_only(msg.begin(), msg.begin() + 100);
    EXPECT_EQ(bootp_text(header_only, 1, bytes_t(200, 0)),
              "BOOTP/DHCP, Request from 02:00:00:00:00:01, length 100, xid 0x1, Flags [none]\n\t  "
              "Client-Ethernet-Address 02:00:00:00:00:01 [|bootp]");
}

TEST(Bootp, TruncationSweepOfADiscover)
{
    bytes_t frame = hex_bytes(DISCOVER);
    std::vector<std::string> lines = truncation_sweep(RAW_IP, frame, opts().v(3).K());
    const size_t start = 28; // the message, after the IPv4 and UDP headers
    // Every field up to the magic cookie is needed: a cut there is marked.
    for (size_t n = start; n < start + 240; n++)
        EXPECT_NE(lines[n].find("[|bootp]"), std::string::npos) << n << ": " << lines[n];
    // In the options a cut never reaches the END option at the last byte.
    for (size_t n = start + 240; n < frame.size(); n++)
        EXPECT_EQ(lines[n].find("END Option"), std::string::npos) << n << ": " << lines[n];
    EXPECT_NE(lines[frame.size()].find("END Option 255"), std::string::npos);
    // Cut inside an option's data.
    EXPECT_NE(lines[start + 236 + 4 + 3 + 4].find("Client-ID Option 61, length 7: [|rfc1048 7]"),
              std::string::npos)
        << lines[start + 236 + 4 + 3 + 4];
}
