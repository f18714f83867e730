// ISAKMP, IKEv1 and IKEv2: message lines at each verbosity, the cookie
// cache, NAT-traversal framing, IKEv2 decryption, bounds of payloads and
// nesting.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/sweep.h"
#include "printers/security/isakmp.h"
#include "quillon_printers_security/vectors/isakmp_vectors.h"
#include "printer_support/secrets.h"
#include "quillon_printers_security/vectors/esp_ah_vectors.h"
#include "quillon_printers_security/isakmp_support.h"

using namespace ikt;

namespace {

const std::string MAIN_SA_BODY =
    "\n    (sa: doi=ipsec situation=identity"
    "\n        (p: #1 protoid=isakmp transform=1"
    "\n            (t: #1 id=ike (type=enc value=aes)(type=keylen value=0080)(type=hash value=sha1)"
    "(type=auth value=preshared)(type=group desc value=modp1024)(type=lifetype value=sec)"
    "(type=lifeduration value=7080))))"
    "\n    (vid: len=16)\n";

} // namespace

TEST(Isakmp, Ikev1Messages)
{
    struct {
        const char *vector;
        int v;
        std::string expect;
    } cases[] = {
        {IKEV1_MAIN_SA, 0, "IP 10.0.0.1.500 > 10.0.0.2.500: isakmp: phase 1 I ident\n"},
        {IKEV1_MAIN_SA, 1, "10.0.0.1.500 > 10.0.0.2.500: isakmp 1.0 msgid 00000000: phase 1 I ident:" + MAIN_SA_BODY},
        {IKEV1_MAIN_KE, 1,
         "10.0.0.1.500 > 10.0.0.2.500: isakmp 1.0 msgid 00000000: phase 1 ? ident:"
         "\n    (ke: key len=16)\n    (nonce: n len=32)"
         "\n    (id: idtype=IPv4 protoid=17 port=500 len=4 10.0.0.1)\n    (hash: len=20)\n"},
        {IKEV1_MAIN_KE, 2,
         "10.0.0.1.500 > 10.0.0.2.500: [udp sum ok] isakmp 1.0 msgid 00000000 cookie "
         "0102030405060708->1112131415161718: phase 1 ? ident:"
         "\n    (ke: key len=16)"
         "\n    (nonce: n len=32  data=(40414243444546474849...4c4d4e4f505152535455565758595a5b5c5d5e5f))"
         "\n    (id: idtype=IPv4 protoid=17 port=500 len=4 10.0.0.1)\n    (hash: len=20)\n"},
        {IKEV1_MAIN_KE, 3,
         "10.0.0.1.500 > 10.0.0.2.500: [udp sum ok] isakmp 1.0 msgid 00000000 cookie "
         "0102030405060708->1112131415161718: phase 1 ? ident:"
         "\n    (ke: key len=16 000102030405060708090a0b0c0d0e0f)"
         "\n    (nonce: n len=32 404142434445464748494a4b4c4d4e4f505152535455565758595a5b5c5d5e5f)"
         "\n    (id: idtype=IPv4 protoid=17 port=500 len=4 10.0.0.1)"
         "\n    (hash: len=20 808182838485868788898a8b8c8d8e8f90919293)\n"},
        {IKEV1_QUICK, 1,
         "10.0.0.1.500 > 10.0.0.2.500: isakmp 1.0 msgid 01020304: phase 2/others ? oakley-quick:"
         "\n    (hash: len=20)"
         "\n    (sa: doi=ipsec situation=identity"
         "\n        (p: #1 protoid=ipsec-esp transform=1 spi=c0ffee01"
         "\n            (t: #1 id=aes (type=enc mode value=tunnel)(type=auth value=hmac-sha1)"
         "(type=keylen value=0080)(type=lifetype value=sec)(type=life len=4 value=00000e10))))"
         "\n    (nonce: n len=16)"
         "\n    (id: idtype=IPv4net protoid=0 port=0 len=8 192.168.1.0/255.255.255.0)"
         "\n    (id: idtype=FQDN protoid=6 port=80 len=11 vpn.example)\n"},
        {IKEV1_INFO, 1,
         "10.0.0.1.500 > 10.0.0.2.500: isakmp 1.0 msgid 0a0b0c0d: phase 2/others ? inf:"
         "\n    (n: doi=ipsec proto=isakmp type=INITIAL-CONTACT spi=01020304050607081112131415161718)"
         "\n    (d: doi=ipsec proto=ipsec-esp spilen=4 nspi=2 spi=aabbccdd,11223344)"
         "\n    (n: doi=ipsec proto=ipsec-esp type=REPLAY-STATUS spi=c0ffee01 status=(replay detection enabled))"
         "\n    (n: doi=ipsec proto=ipsec-esp type=RESPONDER-LIFETIME spi=c0ffee01 "
         "attrs=((type=lifetype value=sec)(type=lifeduration len=4 value=00000258)))\n"},
        // 16385 is "#1" above the status range's base; another DOI shows
        // no data.
        {IKEV1_NOTIFY_RANGES, 1,
         "10.0.0.1.500 > 10.0.0.2.500: isakmp 1.0 msgid 0a0b0c0e: phase 2/others ? inf:"
         "\n    (n: doi=ipsec proto=isakmp type=#1)\n    (n: doi=7 proto=3 type=INVALID-MESSAGE-ID)\n"},
        {IKEV1_ENCRYPTED, 0, "IP 10.0.0.1.500 > 10.0.0.2.500: isakmp: phase 2/others ? oakley-quick[EC]\n"},
        {IKEV1_ENCRYPTED, 1,
         "10.0.0.1.500 > 10.0.0.2.500: isakmp 1.0 msgid 01020304: phase 2/others ? oakley-quick[EC]: [encrypted hash]\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(message(c.vector, c.v), c.expect) << c.vector << " -v" << c.v;

    // Without -n the ID's protocol is named (addresses stay numbers: no
    // reverse lookup is made).
    name_resolver none = {[](const uint8_t *, char *, size_t) { return 0; },
                          [](const uint8_t *, char *, size_t) { return 0; }};
    name_resolver old = set_name_resolver(&none);
    isakmp_cookie_cache_reset();
    packet_options o = opts().v();
    o.numeric = 0;
    EXPECT_NE(print_with_secrets(RAW, hex_bytes(IKEV1_MAIN_KE), nullptr, o).text.find("protoid=udp port=500"),
              std::string::npos);
    set_name_resolver(&old);
}

TEST(Isakmp, CookieCache)
{
    isakmp_cookie_cache_reset();
    secret_print r = print_with_secrets(
        RAW, {hex_bytes(IKEV1_MAIN_SA), hex_bytes(IKEV1_MAIN_SA_REPLY), hex_bytes(IKEV1_MAIN_SA_THIRD),
              hex_bytes(IKEV1_QUICK)},
        nullptr, {});
    EXPECT_EQ(r.text, "IP 10.0.0.1.500 > 10.0.0.2.500: isakmp: phase 1 I ident\n"
                      "IP 10.0.0.2.500 > 10.0.0.1.500: isakmp: phase 1 R ident\n"
                      "IP 10.0.0.9.500 > 10.0.0.2.500: isakmp: phase 1 ? ident\n"
                      "IP 10.0.0.1.500 > 10.0.0.2.500: isakmp: phase 2/others I oakley-quick\n");

    // Twenty more exchanges reuse the oldest slot: the first exchange's
    // reply is then unknown.
    std::vector<std::vector<uint8_t>> frames{hex_bytes(IKEV1_MAIN_SA)};
    for (int i = 0; i < 20; i++) {
        std::vector<uint8_t> f = hex_bytes(IKEV1_MAIN_SA);
        f[28] = (uint8_t)(0x80 + i); // another initiator cookie
        frames.push_back(f);
    }
    frames.push_back(hex_bytes(IKEV1_MAIN_SA_REPLY));
    isakmp_cookie_cache_reset();
    r = print_with_secrets(RAW, frames, nullptr, {});
    EXPECT_EQ(r.text.substr(r.text.rfind("IP ")), "IP 10.0.0.2.500 > 10.0.0.1.500: isakmp: phase 1 ? ident\n");
    // With 19 more, it is still there.
    frames.erase(frames.begin() + 20);
    isakmp_cookie_cache_reset();
    r = print_with_secrets(RAW, frames, nullptr, {});
    EXPECT_EQ(r.text.substr(r.text.rfind("IP ")), "IP 10.0.0.2.500 > 10.0.0.1.500: isakmp: phase 1 R ident\n");
}

TEST(Isakmp, DecryptedPayloadsInTheDump)
{
    packet_options o = opts().v();
    o.hex_dump = 2;
    secret_print r = print_with_secrets(RAW, hex_bytes(IKEV2_AUTH), IKEV2_SECRET, o);
    // "alice.example" in the dump of the decrypted message.
    EXPECT_NE(r.text.find("616c 6963 652e 6578 616d 706c"), std::string::npos) << r.text;
}

TEST(Isakmp, NestedEncryptedPayloadsStop)
{
    secret_print r = print_with_secrets(RAW, hex_bytes(IKEV2_NESTED), IKEV2_SECRET, opts().v());
    EXPECT_NE(r.text.find("[|nesting too deep]"), std::string::npos);
    EXPECT_EQ(r.text.find("innermost"), std::string::npos);
}

TEST(Isakmp, NestedIkev1ChainsStop)
{
    // An SA whose transform chain names a further SA, 60 levels deep.
    std::vector<uint8_t> sa = hex_bytes("0d000008 00000000"); // a vendor id at the bottom
    for (int i = 0; i < 60; i++) {
        // T (next: SA), 8 bytes; then the inner SA inside the proposal.
        std::vector<uint8_t> p = hex_bytes("00000000 01010001 01000008 01010000");
        p.insert(p.end(), sa.begin(), sa.end());
        p[2] = (uint8_t)(p.size() >> 8);
        p[3] = (uint8_t)p.size();
        std::vector<uint8_t> s = hex_bytes("00000000 00000001 00000001");
        s.insert(s.end(), p.begin(), p.end());
        s[2] = (uint8_t)(s.size() >> 8);
        s[3] = (uint8_t)s.size();
        sa = s;
    }
    isakmp_cookie_cache_reset();
    std::string s = print_packet(RAW, ikev1_frame(1, sa), opts().v());
    EXPECT_NE(s.find("[|nesting too deep]"), std::string::npos);
}

TEST(Isakmp, Ikev1ChainGoesOnAfterTheSaAndProposalLengths)
{
    // A chain inside an SA may stop (next payload 0) before the count or
    // the length it was given: what follows is found from the proposal's
    // and the SA's own lengths.
    struct {
        const char *payloads;
        std::string expect;
    } cases[] = {
        // SA (next: vendor id) holding one proposal; then the vendor id.
        {"0d000024 00000001 00000001"
         "  00000018 01010002  00000008 01010000  00000008 02010000"
         "0000000c 71756c6c6c6f6e2d",
         "\n    (sa: doi=ipsec situation=identity"
         "\n        (p: #1 protoid=isakmp transform=2"
         "\n            (t: #1 id=ike )))"
         "\n    (vid: len=8)\n"},
        // The first of two proposals stops early; the second is read at
        // the first one's end.
        {"00000034 00000001 00000001"
         "  02000018 01010002  00000008 01010000  00000008 02010000"
         "  00000010 02010001  00000008 01010000",
         "\n    (sa: doi=ipsec situation=identity"
         "\n        (p: #1 protoid=isakmp transform=2"
         "\n            (t: #1 id=ike ))"
         "\n        (p: #2 protoid=isakmp transform=1"
         "\n            (t: #1 id=ike )))\n"},
        // The proposals end (next payload 0) before the SA does: the
        // vendor id after the SA is still found.
        {"0d00002c 00000001 00000001"
         "  00000010 01010001  00000008 01010000"
         "  00000010 02010001  00000008 01010000"
         "0000000c 71756c6c6c6f6e2d",
         "\n    (sa: doi=ipsec situation=identity"
         "\n        (p: #1 protoid=isakmp transform=1"
         "\n            (t: #1 id=ike )))"
         "\n    (vid: len=8)\n"},
    };
    for (const auto &c : cases) {
        isakmp_cookie_cache_reset();
        std::string s = print_packet(RAW, ikev1_frame(1, hex_bytes(c.payloads)), opts().v());
        size_t colon = s.find("ident:");
        ASSERT_NE(colon, std::string::npos) << s;
        EXPECT_EQ(s.substr(colon + 6), c.expect) << c.payloads;
    }
}

TEST(Isakmp, PayloadsBoundedByTheirLength)
{
    // An ID payload of length 6 (too short for its own fields) followed by
    // a hash: the ID's marker, and nothing of the hash read as ID data.
    std::vector<uint8_t> f = hex_bytes(IKEV1_MAIN_KE);
    // The ID payload starts after KE (20 bytes) and nonce (36 bytes).
    size_t id = 20 + 8 + 28 + 20 + 36;
    f[id + 2] = 0;
    f[id + 3] = 6;
    isakmp_cookie_cache_reset();
    std::string s = print_packet(RAW, f, opts().v());
    EXPECT_NE(s.find("(id: [|id])"), std::string::npos) << s;

    // IKEv2 KE of length 6: no wrapped "len=".
    std::vector<uint8_t> g = hex_bytes(IKEV2_INIT);
    size_t ke = 20 + 8 + 28 + 44;
    g[ke + 2] = 0;
    g[ke + 3] = 6;
    s = print_packet(RAW, g, opts().v());
    EXPECT_NE(s.find("(v2ke: [|v2ke])"), std::string::npos) << s;

    // A payload of length 4 ends the chain after "()".
    std::vector<uint8_t> h = hex_bytes(IKEV1_MAIN_KE);
    h[20 + 8 + 28 + 2] = 0;
    h[20 + 8 + 28 + 3] = 4;
    s = print_packet(RAW, h, opts().v());
    EXPECT_NE(s.find("phase 1 ? ident:\n    ()\n"), std::string::npos) << s;
}

TEST(Isakmp, NatTraversal)
{
    EXPECT_EQ(print_packet(RAW, hex_bytes(NAT_KEEPALIVE), {}),
              "IP 10.0.0.1.4500 > 10.0.0.2.4500: isakmp-nat-keep-alive\n");
    std::vector<uint8_t> other = hex_bytes(NAT_KEEPALIVE);
    other.back() = 0xfe;
    EXPECT_EQ(print_packet(RAW, other, {}), "IP 10.0.0.1.4500 > 10.0.0.2.4500: [|isakmp]\n");
    EXPECT_EQ(message(NONESP_INIT, 0),
              "IP 10.0.0.1.4500 > 10.0.0.2.4500: NONESP-encap: isakmp: parent_sa ikev2_init[I]\n");

    // ESP in UDP, decrypted with the association of its SPI.
    std::string sa = "0x1001@10.0.0.2 aes-128-cbc-hmac96:0x0102030405060708090a0b0c0d0e0f10";
    EXPECT_EQ(print_with_secrets(RAW, hex_bytes(ESP_IN_UDP), sa.c_str()).text,
              "IP 10.0.0.1.4500 > 10.0.0.2.4500: UDP-encap: ESP(spi=0x00001001,seq=0x1), length 68: "
              "10.0.0.1.1234 > 10.0.0.2.53: [|domain]\n");
    EXPECT_EQ(print_with_secrets(RAW, hex_bytes(ESP_IN_UDP), nullptr).text,
              "IP 10.0.0.1.4500 > 10.0.0.2.4500: UDP-encap: ESP(spi=0x00001001,seq=0x1), length 68\n");
}

TEST(Isakmp, TruncationSweep)
{
    const char *vectors[] = {IKEV1_MAIN_SA, IKEV1_MAIN_KE, IKEV1_QUICK, IKEV1_INFO, IKEV1_NOTIFY_RANGES,
                             IKEV2_INIT, IKEV2_COOKIE, IKEV2_AUTH, NONESP_INIT, ESP_IN_UDP};
    for (const char *v : vectors) {
        std::vector<uint8_t> f = hex_bytes(v);
        for (int level : {1, 4}) {
            isakmp_cookie_cache_reset();
            expect_sweep(RAW, f, opts().v(level));
        }
        // And with secrets, so the decryption runs at each length.
        for (size_t n = 0; n < f.size(); n++) {
            secret_print r = print_with_secrets(RAW, f, IKEV2_SECRET, opts().v(3), n);
            EXPECT_EQ(r.text.find("alice"), std::string::npos) << n;
        }
    }
    std::vector<uint8_t> f = hex_bytes(IKEV1_QUICK);
    EXPECT_NE(print_packet(RAW, f, opts().v(), 20 + 8 + 27).find("[|isakmp]"), std::string::npos);
    EXPECT_NE(print_packet(RAW, f, opts().v(), 20 + 8 + 40).find(" [|hash]"), std::string::npos);
}

namespace {

std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string hex_of(const std::vector<uint8_t> &v)
{
    std::string s;
    char b[3];
    for (uint8_t x : v) {
        snprintf(b, sizeof b, "%02x", x);
        s += b;
    }
    return s;
}

// An SA with one proposal of `protoid` holding one transform of `tid`
// with the attributes `attrs`.
std::vector<uint8_t> sa_with(uint8_t protoid, uint8_t tid, const std::string &attrs)
{
    char p_head[16], t_head[16];
    snprintf(p_head, sizeof p_head, "01%02x0001", protoid);
    snprintf(t_head, sizeof t_head, "01%02x0000", tid);
    std::vector<uint8_t> t = payload(0, t_head + attrs);
    std::vector<uint8_t> p = payload(0, p_head + hex_of(t));
    return payload(0, "00000001 00000001" + hex_of(p));
}

} // namespace

// Each check that guards a name table's index, a fixed-length address or
// the span of printed data, at its limit and one past it. The payload
// under test ends the captured packet, so a read past its data faults.
TEST(Isakmp, LengthAndIndexLimits)
{
    struct {
        uint8_t first;
        std::vector<uint8_t> payloads;
        int v;
        const char *expect; // after "ident:"
    } cases[] = {
        // ID data: the address lengths of each ID type.
        {5, payload(0, "01000000 0a000001"), 1, "\n    (id: idtype=IPv4 protoid=0 port=0 len=4 10.0.0.1)"},
        {5, payload(0, "01000000 0a0000"), 1, "\n    (id: idtype=IPv4 protoid=0 port=0 len=3 [bad: < 4])"},
        {5, payload(0, "04000000 0a000000 ffffff00"), 1,
         "\n    (id: idtype=IPv4net protoid=0 port=0 len=8 10.0.0.0/255.255.255.0)"},
        {5, payload(0, "04000000 0a000000 ffffff"), 1, "\n    (id: idtype=IPv4net protoid=0 port=0 len=7 [bad: < 8])"},
        {5, payload(0, "05000000 20010db8000000000000000000000001"), 1,
         "\n    (id: idtype=IPv6 protoid=0 port=0 len=16 2001:db8::1)"},
        {5, payload(0, "05000000 20010db80000000000000000000000"), 1,
         "\n    (id: idtype=IPv6 protoid=0 port=0 len=15 [bad: < 16])"},
        {5, payload(0, "06000000 20010db8000000000000000000000000 ffffffffffffffff0000000000000000"), 1,
         "\n    (id: idtype=IPv6net protoid=0 port=0 len=32 2001:db8::/0xffffffffffffffff0000000000000000)"},
        {5, payload(0, "06000000 20010db8000000000000000000000000 ffffffffffffffff00000000000000"), 1,
         "\n    (id: idtype=IPv6net protoid=0 port=0 len=31 [bad: < 32])"},
        {5, payload(0, "07000000 0a000001 0a000009"), 1,
         "\n    (id: idtype=IPv4range protoid=0 port=0 len=8 10.0.0.1-10.0.0.9)"},
        {5, payload(0, "07000000 0a000001 0a0000"), 1, "\n    (id: idtype=IPv4range protoid=0 port=0 len=7 [bad: < 8])"},
        {5, payload(0, "08000000 20010db8000000000000000000000001 20010db8000000000000000000000009"), 1,
         "\n    (id: idtype=IPv6range protoid=0 port=0 len=32 2001:db8::1-2001:db8::9)"},
        {5, payload(0, "08000000 20010db8000000000000000000000001 20010db80000000000000000000000"), 1,
         "\n    (id: idtype=IPv6range protoid=0 port=0 len=31 [bad: < 32])"},
        // Name tables: the last name and the first number past it.
        {5, payload(0, "0b000000 01"), 1, "\n    (id: idtype=keyid protoid=0 port=0 len=1)"},
        {5, payload(0, "0c000000 01"), 1, "\n    (id: idtype=#12 protoid=0 port=0 len=1)"},
        {6, payload(0, "0a 00"), 1, "\n    (cert: len=2 type=x509attr)"},
        {6, payload(0, "0b 00"), 1, "\n    (cert: len=2 type=#11)"},
        {13, joined(payload(14, "00"), payload(0, "00")), 1, "\n    (vid: len=1)\n    (pay14)"},
        {48, payload(0, "0000"), 1, "\n    (v2eap: len=2)"},
        {49, payload(0, "00"), 1, "\n    (#49)"},
        {11, payload(0, "00000001 04 00 0000"), 1, "\n    (n: doi=ipsec proto=ipcomp type=#0)"},
        {11, payload(0, "00000001 05 00 001e"), 1, "\n    (n: doi=ipsec proto=#5 type=UNEQUAL-PAYLOAD-LENGTHS)"},
        {11, payload(0, "00000001 01 00 001f"), 1, "\n    (n: doi=ipsec proto=isakmp type=#31)"},
        {11, payload(0, "00000001 01 00 2000"), 1, "\n    (n: doi=ipsec proto=isakmp type=RESERVED)"},
        {11, payload(0, "00000001 01 00 2001"), 1, "\n    (n: doi=ipsec proto=isakmp type=#1)"},
        {11, payload(0, "00000001 01 00 6002"), 1, "\n    (n: doi=ipsec proto=isakmp type=INITIAL-CONTACT)"},
        {11, payload(0, "00000001 01 00 6003"), 1, "\n    (n: doi=ipsec proto=isakmp type=#3)"},
        // Transform ids of each protocol.
        {1, sa_with(1, 1, ""), 1, "(t: #1 id=ike "},
        {1, sa_with(1, 2, ""), 1, "(t: #1 id=#2 "},
        {1, sa_with(2, 7, ""), 1, "(t: #1 id=sha2-512 "},
        {1, sa_with(2, 8, ""), 1, "(t: #1 id=#8 "},
        {1, sa_with(3, 12, ""), 1, "(t: #1 id=aes "},
        {1, sa_with(3, 13, ""), 1, "(t: #1 id=#13 "},
        {1, sa_with(4, 3, ""), 1, "(t: #1 id=lzs "},
        {1, sa_with(4, 4, ""), 1, "(t: #1 id=#4 "},
        // Attribute maps: the last type, the first past them; the last
        // value name of a type and the first past it.
        {1, sa_with(1, 1, "80100001"), 1, "(t: #1 id=ike (type=order value=0001"},
        {1, sa_with(1, 1, "80110001"), 1, "(t: #1 id=ike (type=#17 value=0001"},
        {1, sa_with(1, 1, "80010007 80010008"), 1, "(t: #1 id=ike (type=enc value=aes)(type=enc value=0008"},
        {1, sa_with(1, 1, "80040011 80040012"), 1,
         "(t: #1 id=ike (type=group desc value=modp6144)(type=group desc value=0012"},
        {1, sa_with(3, 12, "80090001"), 1, "(t: #1 id=aes (type=privalg value=0001"},
        {1, sa_with(3, 12, "800a0001"), 1, "(t: #1 id=aes (type=#10 value=0001"},
        {1, sa_with(3, 12, "80050004 80050005"), 1, "(t: #1 id=aes (type=auth value=keyed)(type=auth value=0005"},
        // A variable attribute's value: up to the transform's end, or one
        // byte past it.
        {1, sa_with(1, 1, "000e0002 0080"), 1, "(t: #1 id=ike (type=keylen len=2 value=0080"},
        {1, sa_with(1, 1, "000e0003 0080"), 1, "(t: #1 id=ike [|attr]"},
        // The nonce at -vv: its first 10 and last 20 bytes, without
        // overlap, from 30 bytes on.
        {10, payload(0, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c"), 2,
         "\n    (nonce: n len=29  data=(00010203040506070809...0a0b0c0d0e0f101112131415161718191a1b1c))"},
        {10, payload(0, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d"), 2,
         "\n    (nonce: n len=30  data=(00010203040506070809...0a0b0c0d0e0f101112131415161718191a1b1c1d))"},
        {10, payload(0, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e"), 2,
         "\n    (nonce: n len=31  data=(00010203040506070809...0b0c0d0e0f101112131415161718191a1b1c1d1e))"},
    };
    for (const auto &c : cases) {
        isakmp_cookie_cache_reset();
        std::string s = print_packet(RAW, ikev1_frame(c.first, c.payloads), opts().v(c.v));
        size_t colon = s.find("ident:");
        ASSERT_NE(colon, std::string::npos) << s;
        std::string got = s.substr(colon + 6);
        if (c.first == 1) { // the transform line alone, without the parentheses closing it
            size_t t = got.find("(t: ");
            got = t == std::string::npos ? got : got.substr(t, got.find_last_not_of(")\n") + 1 - t);
        } else {
            got = got.substr(0, got.size() - 1);
        }
        EXPECT_EQ(got, c.expect) << hex_of(c.payloads);
    }
}
