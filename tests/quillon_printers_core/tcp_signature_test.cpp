// Signature checks against vectors computed outside this code (Python's
// hashlib and hmac, see vectors/make_tcp_udp_vectors.py): the TCP MD5
// option in whole segments, and the HMAC-MD5 PDU check called directly,
// including PDU bounds for the signature and the clear position.
#include <gtest/gtest.h>

#include <string.h>

#include "printer_support/capture.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printers/core/tcp-signature.h"
#include "segments.h"

namespace {

// 10.2.0.1.3000 > 10.2.0.2.40000, ACK+PSH, MD5 option then nop,nop, "data";
// signed with "s3cret".
const char *const MD5_V4 = "4500004000010000400666b10a0200010a0200020bb89c40000003e8000007d0a0180200"
                           "000000001312 2d7aa85517eef91422d7ebc5d485cf63 0101 64617461";
const char *const SIG_V4 = "2d7aa85517eef91422d7ebc5d485cf63";
// The same segment over IPv6 behind a hop-by-hop header.
const char *const MD5_V6 = "600000000034004020010db800000000000000000000000120010db8000000000000000000000002"
                           "0600010400000000"
                           "0bb89c40000003e8000007d0a0180200000000001312 f5537efba3ca08b4b82e3dfb73f10fbc 0101 64617461";

} // namespace

TEST(TcpMd5, VerdictsOnIndependentVectors)
{
    auto d = hex_bytes(MD5_V4);
    const std::string head = "IP 10.2.0.1.3000 > 10.2.0.2.40000: Flags [P.], seq 1000:1004, ack 2000, win 512, options [md5 ";
    const std::string tail = ",nop,nop], length 4\n";
    struct {
        const char *what;
        packet_options o;
        size_t cut;
        std::string expect;
    } cases[] = {
        {"right secret", opts().S().M("s3cret"), 0, "valid"},
        {"wrong secret", opts().S().M("s3cre7"), 0, "invalid"},
        {"empty secret", opts().S().M(""), 0, "invalid"},
        {"no secret", opts().S(), 0,
         std::string("shared secret not supplied with -M, can't check - ") + SIG_V4},
        {"payload cut", opts().S().M("s3cret"), 1, std::string("snaplen too short, can't check - ") + SIG_V4},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print_packet(RAW, d, k.o, d.size() - k.cut), head + k.expect + tail) << k.what;

    // The options are not covered: other bytes after the signature leave
    // the verdict alone.
    auto eol = hex_bytes(MD5_V4);
    eol[eol.size() - 6] = 0;
    eol[eol.size() - 5] = 0;
    EXPECT_EQ(print_packet(RAW, eol, opts().S().M("s3cret")), head + "valid,eol], length 4\n");
    // The payload is.
    auto changed = d;
    changed.back() ^= 1;
    EXPECT_EQ(print_packet(RAW, changed, opts().S().M("s3cret")),
              head + "invalid" + tail);
}

// The IPv6 pseudo-header carries the TCP length (44 here), not the IPv6
// payload length, which also counts the 8-byte hop-by-hop header.
TEST(TcpMd5, Ipv6UsesTheSegmentLength)
{
    std::string line = print_packet(RAW, hex_bytes(MD5_V6), opts().S().M("s3cret"));
    EXPECT_NE(line.find("options [md5 valid,nop,nop], length 4"), std::string::npos) << line;
    line = print_packet(RAW, hex_bytes(MD5_V6), opts().S().M("other"));
    EXPECT_NE(line.find("options [md5 invalid,nop,nop], length 4"), std::string::npos) << line;
}

TEST(TcpMd5, OtherIpVersionIsUnchecked)
{
    auto d = hex_bytes(MD5_V4);
    d[0] = 0x55; // version 5
    captured_context c;
    c.packet(d.data(), d.size());
    c.ctx.sig_secret = const_cast<char *>("s3cret");
    uint8_t sig[16];
    memcpy(sig, hex_bytes(SIG_V4).data(), 16);
    EXPECT_EQ(tcp_verify_signature(&c.ctx, d.data(), d.data() + 20, d.data() + 60, 4, sig), SIG_UNCHECKED);
    EXPECT_EQ(c.text, "IP version not 4 or 6, ");
    ASSERT_FALSE(c.names.empty());
    EXPECT_EQ(c.names[0], "tcp_verify_signature");
}

namespace {

// A 40-byte PDU (bytes 0x40..0x67) inside a larger captured buffer, its
// signature at PDU offset 8, its bytes 30 and 31 blanked by the clear
// function.
struct pdu_fixture {
    std::vector<uint8_t> buf = std::vector<uint8_t>(64, 0xee);
    uint8_t *pdu = buf.data() + 12;
    captured_context c;

    explicit pdu_fixture(const char *sig_hex)
    {
        for (int i = 0; i < 40; i++)
            pdu[i] = (uint8_t)(0x40 + i);
        auto sig = hex_bytes(sig_hex);
        memcpy(pdu + 8, sig.data(), 16);
        c.packet(buf.data(), buf.size());
    }
    int verify(const char *secret, const uint8_t *sig, signature_clear_fn clear, const uint8_t *arg)
    {
        c.ctx.sig_secret = const_cast<char *>(secret);
        return signature_verify(&c.ctx, pdu, 40, sig, clear, arg);
    }
};

void clear_two(uint8_t *p)
{
    p[0] = 0;
    p[1] = 0;
}

} // namespace

TEST(PduSignature, HmacMd5Vectors)
{
    struct {
        std::string secret;
        const char *digest;
    } cases[] = {
        {"key", "bf78804e55c15866a57ac48a4e926f24"},
        {std::string(64, 'k'), "bccc62a757dd85ca279f8f9dcff6a28d"}, // the key itself
        {std::string(65, 'k'), "7b07f8352ddc5a7434133075377d00a6"}, // the MD5 of the key
        {"", "c38393b8afbbaddc40ec0f751a3f725f"},
    };
    for (const auto &k : cases) {
        pdu_fixture f(k.digest);
        std::vector<uint8_t> before = f.buf;
        EXPECT_EQ(f.verify(k.secret.c_str(), f.pdu + 8, clear_two, f.pdu + 30), SIG_VALID) << k.secret;
        EXPECT_EQ(f.c.text, "") << k.secret;
        EXPECT_EQ(f.buf, before) << "the PDU itself is not written";
    }
    // Wrong signature: the computed one is printed.
    pdu_fixture f("bccc62a757dd85ca279f8f9dcff6a28d");
    EXPECT_EQ(f.verify("key", f.pdu + 8, clear_two, f.pdu + 30), SIG_INVALID);
    EXPECT_EQ(f.c.text, "bf78804e55c15866a57ac48a4e926f24");
    EXPECT_EQ(f.c.names.back(), "signature_verify");
    // Without the clear function the blanked bytes count.
    pdu_fixture g("bf78804e55c15866a57ac48a4e926f24");
    EXPECT_EQ(g.verify("key", g.pdu + 8, nullptr, nullptr), SIG_INVALID);
}

TEST(PduSignature, UncheckedCases)
{
    pdu_fixture f("bf78804e55c15866a57ac48a4e926f24");
    EXPECT_EQ(f.verify(nullptr, f.pdu + 8, clear_two, f.pdu + 30), SIG_UNCHECKED);
    // Signature running past the PDU's end by a byte (ending at it, it is
    // checked), or starting before it.
    EXPECT_EQ(f.verify("key", f.pdu + 24, nullptr, nullptr), SIG_INVALID);
    f.c.text.clear();
    EXPECT_EQ(f.verify("key", f.pdu + 25, clear_two, f.pdu + 30), SIG_UNCHECKED);
    EXPECT_EQ(f.verify("key", f.pdu + 25, nullptr, nullptr), SIG_UNCHECKED);
    EXPECT_EQ(f.verify("key", f.pdu - 4, clear_two, f.pdu + 30), SIG_UNCHECKED);
    // Clear position outside the PDU: the copy would be written there.
    EXPECT_EQ(f.verify("key", f.pdu + 8, clear_two, f.pdu + 40), SIG_UNCHECKED);
    EXPECT_EQ(f.verify("key", f.pdu + 8, clear_two, f.pdu - 1), SIG_UNCHECKED);
    // PDU not wholly captured.
    f.c.packet(f.buf.data(), 12 + 39);
    EXPECT_EQ(f.verify("key", f.pdu + 8, clear_two, f.pdu + 30), SIG_UNCHECKED);
    EXPECT_EQ(f.c.text, "");
}

TEST(PduSignature, VerdictNames)
{
    EXPECT_STREQ(value_to_name(signature_verdict_names, "%u", SIG_VALID), "valid");
    EXPECT_STREQ(value_to_name(signature_verdict_names, "%u", SIG_INVALID), "invalid");
    EXPECT_STREQ(value_to_name(signature_verdict_names, "%u", SIG_NO_MEMORY), "can't allocate memory");
    EXPECT_STREQ(value_to_name(signature_verdict_names, "%u", SIG_UNCHECKED), "unchecked");
}
