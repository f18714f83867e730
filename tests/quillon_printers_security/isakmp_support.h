// Messages for the ISAKMP and IKEv2 tests: one message's line with the
// cookie cache empty, IKEv1 messages over IPv4 and UDP and their payloads,
// and the IKEv2 secret the decryption tests use.
#ifndef TESTS_QUILLON_PRINTERS_SECURITY_ISAKMP_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_SECURITY_ISAKMP_SUPPORT_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "printer_support/options.h"
#include "printer_support/secrets.h"
#include "printers/security/isakmp.h"

namespace ikt {

constexpr int RAW = 12;
inline const char *const IKEV2_SECRET =
    "ikev2 I 0x0102030405060708 0x1112131415161718 sha1:secret aes-128-cbc:0xd0d1d2d3d4d5d6d7d8d9dadbdcdddedf";

// The line of one message with the cookie cache empty, without the -v IP
// header line.
inline std::string message(const char *vector, int v, const char *secrets = nullptr)
{
    isakmp_cookie_cache_reset();
    std::string s = print_with_secrets(RAW, hex_bytes(vector), secrets, opts().v(v)).text;
    if (v > 0) {
        size_t nl = s.find("\n    ");
        if (nl != std::string::npos)
            s = s.substr(nl + 5);
    }
    return s;
}

// An IKEv1 message (main mode, phase 1) over IPv4 and UDP whose payload
// chain, starting with `first`, is `payloads`; the lengths are set.
inline std::vector<uint8_t> ikev1_frame(uint8_t first, const std::vector<uint8_t> &payloads)
{
    std::vector<uint8_t> msg = hex_bytes("0102030405060708 0000000000000000 00 10 02 00 00000000 00000000");
    msg[16] = first;
    uint32_t len = (uint32_t)(msg.size() + payloads.size());
    msg[24] = (uint8_t)(len >> 24);
    msg[25] = (uint8_t)(len >> 16);
    msg[26] = (uint8_t)(len >> 8);
    msg[27] = (uint8_t)len;
    msg.insert(msg.end(), payloads.begin(), payloads.end());
    std::vector<uint8_t> f = hex_bytes("45000000 00010000 4011 0000 0a000001 0a000002 01f4 01f4 0000 0000");
    size_t total = f.size() + msg.size();
    f[2] = (uint8_t)(total >> 8);
    f[3] = (uint8_t)total;
    f[24] = (uint8_t)((total - 20) >> 8);
    f[25] = (uint8_t)(total - 20);
    f.insert(f.end(), msg.begin(), msg.end());
    return f;
}

// One IKEv1 payload: next payload, reserved, length, body.
inline std::vector<uint8_t> payload(uint8_t next, const std::string &body_hex)
{
    std::vector<uint8_t> body = hex_bytes(body_hex.c_str());
    std::vector<uint8_t> p = {next, 0, (uint8_t)((body.size() + 4) >> 8), (uint8_t)(body.size() + 4)};
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

} // namespace ikt

#endif
