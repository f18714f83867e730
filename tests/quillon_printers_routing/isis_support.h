// PDUs for the IS-IS tests: a PDU in hex behind Cisco HDLC's OSI type, its
// text without the closing newline, and an LSP around TLVs given by hand.
#ifndef TESTS_QUILLON_PRINTERS_ROUTING_ISIS_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_ROUTING_ISIS_SUPPORT_H

#include <stdint.h>

#include <string>
#include <vector>

#include "printer_support/options.h"
#include "printer_support/packet.h"

namespace isist {

constexpr int CHDLC = 104;

// A PDU behind Cisco HDLC's OSI type.
inline std::vector<uint8_t> frame(const std::string &pdu) { return hex_bytes(("0f00fefe" + pdu).c_str()); }

inline std::string isis(const std::string &pdu, int e = 0, int v = 0, const char *secret = nullptr)
{
    std::string s = print_packet(CHDLC, frame(pdu), opts().e(e).v(v).M(secret));
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

// An LSP header (type 18, PDU length 0x00ff) for TLVs given by hand.
inline std::string lsp_with(const std::string &tlvs)
{
    std::string h = "831b01001201000000ff04af1921680010010000000000010000 01";
    return h + tlvs;
}

// Its TLV lines at -v.
inline std::string tlv_text(const std::string &tlvs)
{
    std::string s = isis(lsp_with(tlvs), 0, 1);
    size_t at = s.find("\n\t    ");
    return at == std::string::npos ? s : s.substr(at);
}

} // namespace isist

#endif
