// Real IS-IS from FRR: two level-1 routers on a veth pair (frr.h) with
// HMAC-MD5 on hellos and LSPs; quillon captures with -M and must check the
// signed hellos and LSPs of both routers "valid". Skips without root or
// without FRR; as root with FRR, a failed set-up fails.
#include <gtest/gtest.h>

#include "frr.h"

using namespace frr_test;

namespace {

std::string config(const std::string &ifname, const std::string &net)
{
    return "interface " + ifname + "\n"
           " ip router isis 1\n"
           " isis circuit-type level-1\n"
           " isis hello-interval 1\n"
           " isis password md5 secret\n"
           "router isis 1\n"
           " net " + net + "\n"
           " is-type level-1\n"
           " area-password md5 secret\n"
           " lsp-gen-interval 1\n";
}

// A signed PDU of `kind` naming `who`, and its verdict in the output.
bool signed_valid(const std::string &out, const std::string &kind, const std::string &who)
{
    for (size_t at = out.find(kind); at != std::string::npos; at = out.find(kind, at + 1)) {
        size_t end = out.find("\nIS-IS", at);
        std::string pdu = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (pdu.find(who) != std::string::npos && pdu.find("HMAC-MD5 password: ") != std::string::npos)
            return pdu.find(" (valid)") != std::string::npos;
    }
    return false;
}

} // namespace

TEST(IsisLive, SignedHellosAndLspsFromFrr)
{
    std::string why = skip_reason("isisd");
    if (!why.empty())
        LIVE_SETUP_FAILED(why);
    router_pair pair;
    const std::string near_end = "is" + std::to_string(getpid()) + "a";
    const std::string far_end = "is" + std::to_string(getpid()) + "b";
    const std::string a = "lsp-id: 1921.6800.1001.00-00", b = "lsp-id: 1921.6800.1002.00-00";
    const std::string ha = "source-id: 1921.6800.1001,", hb = "source-id: 1921.6800.1002,";
    auto all_seen = [&](const std::string &out) {
        return signed_valid(out, "L1 LSP", a) && signed_valid(out, "L1 LSP", b) &&
               signed_valid(out, "L1 Lan IIH", ha) && signed_valid(out, "L1 Lan IIH", hb);
    };
    bool started = pair.begin("is", "", {"-M", "secret"}, "isisd",
                              config(near_end, "49.0001.1921.6800.1002.00"),
                              config(far_end, "49.0001.1921.6800.1001.00"));
    if (started)
        wait_output(pair.capture, 40000, all_seen);
    run_result r = pair.end();
    ASSERT_TRUE(started) << r.err;

    const std::string &out = r.out;
    EXPECT_TRUE(signed_valid(out, "L1 Lan IIH", ha)) << out;
    EXPECT_TRUE(signed_valid(out, "L1 Lan IIH", hb)) << out;
    EXPECT_TRUE(signed_valid(out, "L1 LSP", a)) << out;
    EXPECT_TRUE(signed_valid(out, "L1 LSP", b)) << out;
    EXPECT_NE(out.find("\n\t    Area address(es) TLV #1, length: 4\n\t      Area address (length: 3): 49.0001"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("chksum: 0x"), std::string::npos) << out;
    EXPECT_EQ(out.find("(incorrect"), std::string::npos) << out;
    EXPECT_EQ(out.find("(invalid)"), std::string::npos) << out;
    EXPECT_EQ(out.find("[|isis]"), std::string::npos) << out;
}
