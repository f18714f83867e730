// AppleTalk: LocalTalk frames with short and long DDP headers, DDP over
// Ethernet (also in SNAP), the null link and KIP, AARP, ATP, NBP, the
// names file and -n.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "engine/addrtoname.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"

namespace {

const int LTALK = 114, ETHER = 1, NULL_LINK = 0, RAW = 12;

std::vector<uint8_t> cat(std::initializer_list<const char *> parts)
{
    std::vector<uint8_t> v;
    for (const char *p : parts) {
        auto b = hex_bytes(p);
        v.insert(v.end(), b.begin(), b.end());
    }
    return v;
}

// A long DDP header 2.11 socket 253 > 2.10 socket 4 of `type`.
const char *DDP_NBP = "0000 0000 0002 0002 0a 0b 04 fd 02";
const char *DDP_ATP = "0000 0000 0002 0002 0a 0b 04 fd 03";
const char *ETH = "020000000002 020000000001 809b";

// NBP lookup 5 of "=:AFPServer@*" from the DDP source itself.
const char *NBP_LKUP = "21 05 0002 0b fd 00 01 3d 09 414650536572766572 01 2a";
// NBP reply 5 announcing three tuples; the first is 2.12 socket 128.
const char *NBP_REPLY = "33 05 0002 0c 80 01 01 61 01 62 01 63";

// LocalTalk in UDP 10.0.0.1.768 > 10.0.0.2.768.
std::vector<uint8_t> kip_frame(const std::vector<uint8_t> &body)
{
    std::vector<uint8_t> kip = cat({"45000000 0001 0000 4011 0000 0a000001 0a000002", "0300 0300 0000 0000"});
    kip.insert(kip.end(), body.begin(), body.end());
    kip[3] = (uint8_t)kip.size();
    kip[25] = (uint8_t)(kip.size() - 20);
    return kip;
}

} // namespace

TEST(Atalk, LocalTalkFrames)
{
    struct {
        std::vector<uint8_t> frame;
        std::string expect;
    } cases[] = {
        // Short DDP: network 0, the LLAP nodes.
        {cat({"0a 0b 01", "0009 04 fd 04", "41424344"}), "0.11.253 > 0.10.4: at-echo 4"},
        {cat({"0a 0b 01", "0009 04 fd 63", "41424344"}), "0.11.253 > 0.10.4: at-#99 4"},
        {cat({"0a 0b 02", DDP_NBP, NBP_LKUP}), "2.11.253 > 2.10.4: nbp-lkup 5: \"=:AFPServer@*\""},
        // Other LLAP types: the nodes, the type and the length.
        {cat({"0a 0b 80", "0102"}), "11 > 10 at-lap#128 2"},
        // Too short for the DDP header: the marker and nothing else.
        {cat({"0a 0b 01", "0009"}), " [|sddp 2]"},
        {cat({"0a 0b 02", "0000 0000 0002"}), " [|ddp 6]"},
        {cat({"0a 0b"}), " [|llap 2]"},
        // Each header at its length and one byte short (the marker shows
        // the length, not a cut capture).
        {cat({"0a 0b 01", "0009 04 fd"}), " [|sddp 4]"},
        {cat({"0a 0b 01", "0009 04 fd 04"}), "0.11.253 > 0.10.4: at-echo 0"},
        {cat({"0a 0b 02", "0000 0000 0002 0002 0a 0b 04 fd"}), " [|ddp 12]"},
        {cat({"0a 0b 02", "0000 0000 0002 0002 0a 0b 04 fd 04"}), "2.11.253 > 2.10.4: at-echo 0"},
        {cat({"0a 0b 80"}), "11 > 10 at-lap#128 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(LTALK, c.frame, opts()), c.expect + "\n") << c.expect;
    // A DDP header that is not captured.
    std::vector<uint8_t> f = cat({"0a 0b 02", DDP_NBP, NBP_LKUP});
    EXPECT_EQ(print_packet(LTALK, f, opts(), 10), " [|ddp]\n");
    EXPECT_EQ(print_packet(LTALK, f, opts(), 2), " [|llap]\n");
    // Socket names without -n.
    EXPECT_EQ(print_packet(LTALK, cat({"0a 0b 01", "0009 04 06 04", "41424344"}), opts().n(0)),
              "0.11.zip > 0.10.echo: at-echo 4\n");
}

TEST(Atalk, CarriedByOtherLinks)
{
    // After a long header alone the address ends with a blank.
    std::string nbp = "2.11.253 > 2.10.4:  nbp-lkup 5: \"=:AFPServer@*\"\n";
    EXPECT_EQ(print_packet(ETHER, cat({ETH, DDP_NBP, NBP_LKUP}), opts()), "AT " + nbp);
    EXPECT_EQ(print_packet(ETHER, cat({ETH, DDP_NBP, NBP_LKUP}), opts().v()), "et1 AT " + nbp);
    // -e drops "AT ".
    EXPECT_EQ(print_packet(ETHER, cat({ETH, DDP_NBP, NBP_LKUP}), opts().e()),
              "02:00:00:00:00:01 > 02:00:00:00:00:02, ethertype Appletalk (0x809b), length 48: " + nbp);
    // In SNAP with Apple's code.
    std::vector<uint8_t> snap = cat({"020000000002 020000000001 0028", "aaaa03 080007 809b", DDP_NBP, NBP_LKUP});
    EXPECT_EQ(print_packet(ETHER, snap, opts()), "AT " + nbp);
    // The null link's family 16.
    EXPECT_EQ(print_packet(NULL_LINK, cat({"10000000", DDP_NBP, NBP_LKUP}), opts()), "AT " + nbp);
    // KIP: LocalTalk in UDP on port 768.
    std::vector<uint8_t> body = cat({"0a 0b 02", DDP_NBP, NBP_LKUP});
    std::vector<uint8_t> kip = kip_frame(body);
    EXPECT_EQ(print_packet(RAW, kip, opts()),
              "IP 10.0.0.1.768 > 10.0.0.2.768: 2.11.253 > 2.10.4: nbp-lkup 5: \"=:AFPServer@*\"\n");
    // A short DDP header in Ethernet.
    EXPECT_EQ(print_packet(ETHER, cat({ETH, "0000 0000 00"}), opts()), "AT  [|ddp 5]\n");
    EXPECT_EQ(print_packet(ETHER, cat({ETH, "0000 0000 0002 0002 0a 0b 04 fd"}), opts()), "AT  [|ddp 12]\n");
    EXPECT_EQ(print_packet(ETHER, cat({ETH, "0000 0000 0002 0002 0a 0b 04 fd 04"}), opts()),
              "AT 2.11.253 > 2.10.4:  at-echo 0\n");
}

TEST(Atalk, Aarp)
{
    const char *eth = "ffffffffffff 020000000001 80f3";
    const char *head = "0001 809b 06 04";
    struct {
        std::vector<uint8_t> frame;
        std::string expect;
    } cases[] = {
        {cat({eth, head, "0001 020000000001 0000010a 000000000000 0000010b"}), "aarp who-has 1.11 tell 1.10"},
        {cat({eth, head, "0002 020000000001 0000010a 020000000002 0000010b"}),
         "aarp reply 1.10 is-at 02:00:00:00:00:01"},
        {cat({eth, head, "0003 020000000001 0000010a 000000000000 0000010a"}), "aarp probe 1.10 tell 1.10"},
        {cat({eth, head, "0009 020000000001 0000010a 000000000000 0000010b"}),
         "aarp len 28 op 9 htype 1 ptype 0x809b halen 6 palen 4"},
        {cat({eth, "0006 809b 06 04 0001 020000000001 0000010a 000000000000 0000010b"}),
         "aarp len 28 op 1 htype 6 ptype 0x809b halen 6 palen 4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(ETHER, c.frame, opts()), c.expect + "\n");
    // Not captured, or shorter than the packet: the marker, no fields.
    std::vector<uint8_t> f = cases[0].frame;
    EXPECT_EQ(print_packet(ETHER, f, opts(), f.size() - 1), "aarp  [|aarp]\n");
}

TEST(Atalk, Atp)
{
    struct {
        const char *atp;
        std::string expect;
    } cases[] = {
        {"60 07 1234 00000000", " atp-req  4660<0-2>"},
        {"40 01 1234 00000000 4142", " atp-req* 4660<0> [len=2]"},
        {"58 05 1234 00000000", " atp-req* 4660<0,2> [EOM,STS]"},
        {"50 00 1234 00000000", " atp-req* 4660<0> [EOM]"},
        {"48 ff 1234 00000000", " atp-req* 4660<0-7> [STS]"},
        {"90 02 1234 01020304 41424344", " atp-resp*4660:2 (4) 0x1020304"},
        {"a8 02 1234 00000000", " atp-resp 4660:2 (0) [XO,STS]"},
        {"a0 02 1234 00000000", " atp-resp 4660:2 (0) [XO]"},
        {"e8 05 1234 00000000", " atp-rel  4660<0,2>[XO,STS]"},
        {"d0 07 1234 00000000 41", " atp-rel  4660<0-2> [len=1][EOM]"},
        {"c0 01 1234 00000000", " atp-rel  4660<0>"},
        {"05 01 1234 00000000", " atp-0x5  4660 (0)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(LTALK, cat({"0a 0b 02", DDP_ATP, c.atp}), opts()),
                  std::string("2.11.253 > 2.10.4:") + c.expect + "\n")
            << c.atp;
    // Shorter than the header: the marker alone (the length is not taken
    // below zero).
    EXPECT_EQ(print_packet(LTALK, cat({"0a 0b 02", DDP_ATP, "60 07 1234 00000000"}), opts(), 16 + 7),
              "2.11.253 > 2.10.4:[|atalk]\n");
    // KIP whose UDP length ends inside the ATP header.
    std::vector<uint8_t> kip = kip_frame(cat({"0a 0b 02", DDP_ATP, "60 07 1234 00000000"}));
    kip[25] = 8 + 16 + 7;
    EXPECT_EQ(print_packet(RAW, kip, opts()), "IP 10.0.0.1.768 > 10.0.0.2.768: 2.11.253 > 2.10.4: [|atp 7]\n");
}

TEST(Atalk, Nbp)
{
    auto nbp = [](const char *body, size_t cut = 0) {
        std::vector<uint8_t> f = cat({"0a 0b 02", DDP_NBP, body});
        return print_packet(LTALK, f, opts(), cut != 0 ? cut : f.size());
    };
    std::string a = "2.11.253 > 2.10.4:";
    EXPECT_EQ(nbp("11 05 0002 0b fd 00 01 3d 09 414650536572766572 01 2a"),
              a + " nbp-brRq 5: \"=:AFPServer@*\"\n");
    // Another address, an enumerator and a tuple count.
    EXPECT_EQ(nbp("23 05 0003 0c 80 02 01 3d 01 3d 01 2a"),
              a + " nbp-lkup 5: \"=:=@*\" [ntup=3] [enum=2] [addr=3.12.128]\n");
    EXPECT_EQ(nbp("32 05 0002 0c 80 01 01 61 01 62 01 63 0002 0b fd 02 01 64 01 65 01 66"),
              a + " nbp-reply 5: \"a:b@c\" 128 [addr=2.12] \"d:e@f\"(2)\n");
    // Three tuples announced, one captured.
    std::vector<uint8_t> three = cat({"0a 0b 02", DDP_NBP, NBP_REPLY});
    EXPECT_EQ(nbp(NBP_REPLY), a + " nbp-reply 5: \"a:b@c\" 128 [addr=2.12][|atalk]\n");
    // A string over 32 bytes, one cut short, one holding an escape byte.
    EXPECT_EQ(nbp("21 05 0002 0b fd 00 21 3d 01 3d 01 2a"), a + " nbp-lkup 5: \"[len=33]\n");
    EXPECT_EQ(nbp(("21 05 0002 0b fd 00 20 " + std::string(64, '6') + " 01 3d 01 2a").c_str()),
              a + " nbp-lkup 5: \"" + std::string(32, 'f') + ":=@*\"\n");
    EXPECT_EQ(nbp("21 05 0002 0b fd 00 01 3d 05 41424344 45", 16 + 12), a + " nbp-lkup 5: \"=:AB[|atalk]\n");
    EXPECT_EQ(nbp("21 05 0002 0b fd 00 03 611b62 01 3d 01 2a"), a + " nbp-lkup 5: \"a^[b:=@*\"\n");
    EXPECT_EQ(nbp("21 05 0002 0b fd 00 01 3d 01 9b 01 2a"), a + " nbp-lkup 5: \"=:M-^[@*\"\n");
    // Other functions, and a packet too short for a tuple.
    EXPECT_EQ(nbp("41 05 0002 0b fd 00 01 3d 00"), a + " nbp-0x41  5 (8)\n");
    EXPECT_EQ(nbp("21 05 0002 0b fd 00 01"), a + " truncated-nbp 8\n");
    EXPECT_EQ(nbp("21 05 0002 0b fd 00 01 3d"), a + " truncated-nbp 9\n");
}

namespace {

// An etc directory under SYSTEMROOT holding atalk.names.
struct names_file {
    std::string root;
    explicit names_file(const std::string &text)
    {
        char tmpl[] = "/tmp/quillon-atalk-XXXXXX";
        root = mkdtemp(tmpl);
        std::string dir = root;
        for (const char *part : {"/System32", "/drivers", "/etc"}) {
            dir += part;
            mkdir(dir.c_str(), 0755);
        }
        FILE *f = fopen((dir + "/atalk.names").c_str(), "w");
        fputs(text.c_str(), f);
        fclose(f);
        setenv("SYSTEMROOT", root.c_str(), 1);
    }
    ~names_file()
    {
        unsetenv("SYSTEMROOT");
        reset_name_caches();
        std::string cmd = "rm -rf '" + root + "'";
        if (system(cmd.c_str()) != 0)
            ADD_FAILURE() << cmd;
    }
};

} // namespace

TEST(Atalk, NamesFile)
{
    names_file f("# AppleTalk names\n\n1.10 server\n2 backbone\n1.11 bad\x1bname\n70000.1 toolong\n"
                 "3.300 toobig\n1.10 second\nnonsense\n");
    const char *eth = "ffffffffffff 020000000001 80f3";
    std::vector<uint8_t> aarp =
        cat({eth, "0001 809b 06 04 0001 020000000001 0000010a 000000000000 0000010b"});
    // A name holding an escape byte prints escaped; the first of two lines
    // for one address wins.
    EXPECT_EQ(print_packet(ETHER, aarp, opts().n(0)), "aarp who-has bad^[name tell server\n");
    // A named network with an unnamed node; an unnamed network with node
    // 255; numbers too large for a network or node were not taken.
    std::vector<uint8_t> ddp = cat({ETH, "0000 0000 0005 0002 ff 0c 04 fd 04", "41"});
    EXPECT_EQ(print_packet(ETHER, ddp, opts().n(0)), "AT backbone.12.253 > 5.echo:  at-echo 1\n");
    std::vector<uint8_t> big = cat({ETH, "0000 0000 0003 1170 2c 01 04 fd 04", "41"});
    EXPECT_EQ(print_packet(ETHER, big, opts().n(0)), "AT 4464.1.253 > 3.44.echo:  at-echo 1\n");
    // With -n the file is never read.
    EXPECT_EQ(print_packet(ETHER, aarp, opts()), "aarp who-has 1.11 tell 1.10\n");
}

// Thousands of names, each address listed twice: the first line of each
// still wins after the table has grown many times while the file loaded.
TEST(Atalk, NamesFileFirstLineWinsAfterGrowth)
{
    std::string text;
    for (int pass = 0; pass < 2; pass++)
        for (int net = 1; net <= 12000; net++)
            text += std::to_string(net) + ".7 " + (pass == 0 ? "first" : "second") +
                    std::to_string(net) + "\n";
    names_file f(text);
    reset_name_caches();
    captured_context c;
    for (int net = 1; net <= 12000; net++)
        ASSERT_STREQ(ataddr_string(&c.ctx, uint16_t(net), 7), ("first" + std::to_string(net)).c_str());
    EXPECT_STREQ(ataddr_string(&c.ctx, 12001, 7), "12001.7");
}
