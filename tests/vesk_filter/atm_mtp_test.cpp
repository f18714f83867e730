// ATM (SunATM pseudo-header) and SS7 (MTP2/MTP3) primitives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesk-int.h"

namespace {

uint32_t verdict(int linktype, const char *filter, const std::vector<uint8_t> &pkt, int optimize = 1)
{
    bpf_program prog{};
    EXPECT_EQ(vesk_compile_novesk(65535, linktype, &prog, filter, optimize, 0xffffffff), 0) << filter;
    uint32_t r = bpf_filter(prog.instructions, pkt.data(), uint32_t(pkt.size()), uint32_t(pkt.size()));
    vesk_freecode(&prog);
    return r;
}

std::string error_of(int linktype, const char *filter)
{
    vesk_t h{};
    h.linktype = linktype;
    h.snapshot = 65535;
    h.activated = 1;
    bpf_program prog{};
    if (vesk_compile(&h, &prog, filter, 0, 0) == 0) {
        vesk_freecode(&prog);
        return "";
    }
    return h.errbuf;
}

// SunATM: protocol type, VPI, VCI (16 bits), then the payload.
std::vector<uint8_t> sunatm(uint8_t proto, uint8_t vpi, uint16_t vci, std::vector<uint8_t> payload)
{
    payload.insert(payload.begin(), {proto, vpi, uint8_t(vci >> 8), uint8_t(vci)});
    return payload;
}

TEST(atm, circuits_and_kinds)
{
    auto sc = sunatm(0, 0, 5, std::vector<uint8_t>(12, 0));
    auto other = sunatm(0, 11, 33, std::vector<uint8_t>(12, 0));
    struct row {
        const char *filter;
        bool on_sc, on_other;
    } rows[] = {
        {"sc", true, false},
        {"vpi 0 and vci 5", true, false},
        {"vpi > 10", false, true},
        {"vpi <= 10", true, false},
        {"vci (32 or 33)", false, true},
        {"metac", false, false},
        {"oamf4", false, false},
        {"not sc", false, true},
    };
    for (const row &r : rows) {
        EXPECT_EQ(verdict(123, r.filter, sc) != 0, r.on_sc) << r.filter;
        EXPECT_EQ(verdict(123, r.filter, other) != 0, r.on_other) << r.filter;
    }
    // A SETUP on the signalling circuit is a connect message; on another
    // circuit it is not. metaconnect does not take a CONNECT ACK.
    std::vector<uint8_t> setup(12, 0);
    setup[5] = 0x05;
    EXPECT_NE(verdict(123, "connectmsg", sunatm(0, 0, 5, setup)), 0u);
    EXPECT_EQ(verdict(123, "connectmsg", sunatm(0, 0, 6, setup)), 0u);
    std::vector<uint8_t> ack(12, 0);
    ack[5] = 0x0f;
    EXPECT_EQ(verdict(123, "metaconnect", sunatm(0, 0, 1, ack)), 0u);
    EXPECT_NE(verdict(123, "connectmsg", sunatm(0, 0, 5, ack)), 0u);
}

TEST(atm, llc_and_lane_payloads)
{
    // LLC/SNAP IPv4 on protocol type 2.
    std::vector<uint8_t> llc = {0xaa, 0xaa, 0x03, 0, 0, 0, 0x08, 0x00, 0x45, 0, 0, 20};
    EXPECT_NE(verdict(123, "ip", sunatm(2, 1, 100, llc)), 0u);
    EXPECT_EQ(verdict(123, "ip", sunatm(1, 1, 100, llc)), 0u);
    EXPECT_NE(verdict(123, "llc", sunatm(2, 1, 100, llc)), 0u);
    // LAN emulation (protocol type 1): a 2-byte header, then an Ethernet
    // frame.
    std::vector<uint8_t> lane = {0x00, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                 0x99, 0xaa, 0xbb, 0x08, 0x00, 0x45, 0, 0, 20};
    EXPECT_NE(verdict(123, "lane and ether dst 00:11:22:33:44:55", sunatm(1, 0, 40, lane)), 0u);
    EXPECT_NE(verdict(123, "lane and ip", sunatm(1, 0, 40, lane)), 0u);
    EXPECT_EQ(verdict(123, "lane and ip6", sunatm(1, 0, 40, lane)), 0u);
}

TEST(mtp, signal_units_and_fields)
{
    auto su = [](uint8_t li) {
        std::vector<uint8_t> b(16, 0);
        b[2] = li;
        return b;
    };
    struct row {
        const char *filter;
        uint8_t li;
        bool match;
    } rows[] = {
        {"fisu", 0, true},   {"fisu", 0x40, true}, {"fisu", 1, false}, {"lssu", 1, true},
        {"lssu", 2, true},   {"lssu", 3, false},   {"msu", 3, true},   {"msu", 2, false},
    };
    for (const row &r : rows)
        EXPECT_EQ(verdict(140, r.filter, su(r.li)) != 0, r.match) << r.filter << " li " << int(r.li);
    // SIO at 3, DPC at 4, SLS at 7.
    std::vector<uint8_t> msu(16, 0);
    msu[2] = 20;
    msu[3] = 0x83;
    msu[4] = 0x01;
    msu[7] = 0x50;
    EXPECT_NE(verdict(140, "sio 0x83", msu), 0u);
    EXPECT_NE(verdict(140, "dpc 1", msu), 0u);
    EXPECT_NE(verdict(140, "sls 5", msu), 0u);
    EXPECT_NE(verdict(140, "sio (1 or 0x83)", msu), 0u);
    EXPECT_EQ(verdict(140, "sio > 0x83", msu), 0u);
}

TEST(atm_mtp, errors)
{
    struct row {
        int linktype;
        const char *filter;
        const char *error;
    } rows[] = {
        {1, "vpi 1", "'vpi' supported only on raw ATM"},
        {1, "vci 1", "'vci' supported only on raw ATM"},
        {1, "sc", "'sc' supported only on raw ATM"},
        {1, "oamf4ec", "'oam4ec' supported only on raw ATM"},
        {1, "oam", "'oam' supported only on raw ATM"},
        {1, "connectmsg", "'connectmsg' supported only on raw ATM"},
        {1, "fisu", "'fisu' supported only on MTP2"},
        {1, "hmsu", "'hmsu' supported only on MTP2_HSL"},
        {1, "sio 1", "'sio' supported only on SS7"},
        {140, "sio 256", "sio value 256 too big; max value = 255"},
        {140, "opc 16384", "opc value 16384 too big; max value = 16383"},
        {140, "dpc 16384", "dpc value 16384 too big; max value = 16383"},
        {140, "sls 16", "sls value 16 too big; max value = 15"},
        {140, "ip", "MTP2 link-layer type filtering not implemented"},
    };
    for (const row &r : rows)
        EXPECT_EQ(error_of(r.linktype, r.filter), r.error) << r.filter;
}

} // namespace
