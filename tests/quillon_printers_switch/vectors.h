// Frames of the LLDP, CDP and spanning-tree tests, from make_vectors.py
// (scapy), and builders for the parts made by hand.
#ifndef TESTS_SWITCH_VECTORS_H
#define TESTS_SWITCH_VECTORS_H

#include <stdio.h>

#include <string>
#include <vector>

#include "printer_support/packet.h"

#define DLT_EN10MB 1

namespace vec {
inline const char *lldp_base = "0180c200000e00112233445588cc02070400112233445504050565746830060200780a07737769746368310000000000000000000000000000000000";
inline const char *lldp_more = "0180c200000e00112233445588cc0209076c6f63616c2d696404070300aabbccddee0602003c080675706c696e6b0c094c696e757820362e310e0400140010100f05010a0000010200000003032b06010000";
inline const char *cdp = "01000ccccccc001122334455008caaaa0300000c200002b4f0160001000b726f75746572310002002d000000020101cc00040a0000010208aaaa0300000086dd001020010db8000000000000000000000001000300094769302f31000400080000002900050014494f532031352e320a52656c6561736500060009433239363000070009c0a8010018000a0006000a000b000501001000061f40";
inline const char *stp_config = "0180c200000000112233445500264242030000000001800000112233445500000004800100aabbccddee80020100140002000f00";
} // namespace vec

inline packet_options verbosity(int v)
{
    packet_options o;
    o.verbose = v;
    return o;
}

// One LLDP TLV: the 7-bit type and 9-bit length header, then the value.
inline std::string lldp_tlv(unsigned type, const std::string &value_hex)
{
    size_t n = hex_bytes(value_hex.c_str()).size();
    char h[8];
    snprintf(h, sizeof h, "%04x", (unsigned)(type << 9 | n));
    return std::string(h) + value_hex;
}

// An LLDP frame in Ethernet: the TLVs given, then an End TLV.
inline std::vector<uint8_t> lldp_frame(std::initializer_list<std::string> tlvs, bool end = true)
{
    std::string s = "0180c200000e 001122334455 88cc";
    for (const std::string &t : tlvs)
        s += t;
    if (end)
        s += "0000";
    return hex_bytes(s.c_str());
}

#endif
