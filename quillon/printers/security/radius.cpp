// RADIUS packets and their attributes.
#include "printers/security/radius.h"

#include <string.h>
#include <time.h>

#include "engine/addrtoname.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"

const value_name radius_command_names[] = {
    {1, "Access-Request"},      {2, "Access-Accept"},      {3, "Access-Reject"},
    {4, "Accounting-Request"},  {5, "Accounting-Response"}, {11, "Access-Challenge"},
    {12, "Status-Server"},      {13, "Status-Client"},     {40, "Disconnect-Request"},
    {41, "Disconnect-ACK"},     {42, "Disconnect-NAK"},    {43, "CoA-Request"},
    {44, "CoA-ACK"},            {45, "CoA-NAK"},           {255, "Reserved"},
    {0, nullptr},
};

const value_name radius_tag_names[] = {{0x31, "Tagged"}, {0x32, "Untagged"}, {0, nullptr}};

const value_name radius_error_causes[] = {
    {201, "Residual Session Context Removed"},
    {202, "Invalid EAP Packet (Ignored)"},
    {401, "Unsupported Attribute"},
    {402, "Missing Attribute"},
    {403, "NAS Identification Mismatch"},
    {404, "Invalid Request"},
    {405, "Unsupported Service"},
    {406, "Unsupported Extension"},
    {407, "Invalid Attribute Value"},
    {501, "Administratively Prohibited"},
    {502, "Request Not Routable (Proxy)"},
    {503, "Session Context Not Found"},
    {504, "Session Context Not Removable"},
    {505, "Other Proxy Processing Error"},
    {506, "Resources Unavailable"},
    {507, "Request Initiated"},
    {508, "Multiple Session Selection Unsupported"},
    {509, "Location Info Required"},
    {0, nullptr},
};

namespace {

const char TRUNC[] = " [|radius]";

// Value names, from the first value on.
const char *const serv_type[] = {"Login", "Framed", "Callback Login", "Callback Framed",
                                 "Outbound", "Administrative", "NAS Prompt",
                                 "Authenticate Only", "Callback NAS Prompt", "Call Check",
                                 "Callback Administrative"};
const char *const frm_proto[] = {"PPP", "SLIP", "ARAP", "Gandalf proprietary",
                                 "Xylogics IPX/SLIP", "X.75 Synchronous"};
const char *const frm_routing[] = {"None", "Send", "Listen", "Send&Listen"};
const char *const frm_comp[] = {"None", "VJ TCP/IP", "IPX", "Stac-LZS"};
const char *const login_serv[] = {"Telnet", "Rlogin", "TCP Clear", "PortMaster(proprietary)",
                                  "LAT", "X.25-PAD", "X.25-T3POS", "Unassigned",
                                  "TCP Clear Quiet"};
const char *const term_action[] = {"Default", "RADIUS-Request"};
const char *const acct_status[] = {"Start", "Stop", "Interim-Update", "Unassigned", "Unassigned",
                                   "Unassigned", "Accounting-On", "Accounting-Off",
                                   "Tunnel-Start", "Tunnel-Stop", "Tunnel-Reject",
                                   "Tunnel-Link-Start", "Tunnel-Link-Stop", "Tunnel-Link-Reject",
                                   "Failed"};
const char *const acct_auth[] = {"RADIUS", "Local", "Remote"};
const char *const acct_term[] = {"User Request", "Lost Carrier", "Lost Service", "Idle Timeout",
                                 "Session Timeout", "Admin Reset", "Admin Reboot", "Port Error",
                                 "NAS Error", "NAS Request", "NAS Reboot", "Port Unneeded",
                                 "Port Preempted", "Port Suspended", "Service Unavailable",
                                 "Callback", "User Error", "Host Request"};
const char *const ingress_filters[] = {"Enabled", "Disabled"};
const char *const nas_port_type[] = {"Async", "Sync", "ISDN Sync", "ISDN Async V.120",
                                     "ISDN Async V.110", "Virtual", "PIAFS",
                                     "HDLC Clear Channel", "X.25", "X.75", "G.3 Fax", "SDSL",
                                     "ADSL-CAP", "ADSL-DMT", "ISDN-DSL", "Ethernet", "xDSL",
                                     "Cable", "Wireless - Other", "Wireless - IEEE 802.11"};
const char *const tunnel_type[] = {"PPTP", "L2F", "L2TP", "ATMP", "VTP", "AH", "IP-IP",
                                   "MIN-IP-IP", "ESP", "GRE", "DVS", "IP-in-IP Tunneling",
                                   "VLAN"};
const char *const tunnel_medium[] = {"IPv4", "IPv6", "NSAP", "HDLC", "BBN 1822", "802", "E.163",
                                     "E.164", "F.69", "X.121", "IPX", "Appletalk", "Decnet IV",
                                     "Banyan Vines", "E.164 with NSAP subaddress"};
const char *const arap_zone[] = {"Only access to dfl zone", "Use zone filter inc.", "Not used",
                                 "Use zone filter exc."};
const char *const prompt[] = {"No Echo", "Echo"};

#define VALUES(a, first) a, (uint8_t)(sizeof(a) / sizeof(a[0])), first

} // namespace

#define S print_attr_string
#define N print_attr_num
#define V print_vendor_attr
#define A print_attr_address
#define A6 print_attr_address6
#define P6 print_attr_netmask6
#define T print_attr_time
#define X print_attr_strange

const radius_attr_type radius_attr_table[124] = {
    {nullptr, nullptr, 0, 0, nullptr},
    {"User-Name", nullptr, 0, 0, S},
    {"User-Password", nullptr, 0, 0, nullptr},
    {"CHAP-Password", nullptr, 0, 0, nullptr},
    {"NAS-IP-Address", nullptr, 0, 0, A},
    {"NAS-Port", nullptr, 0, 0, N},
    {"Service-Type", VALUES(serv_type, 1), N},
    {"Framed-Protocol", VALUES(frm_proto, 1), N},
    {"Framed-IP-Address", nullptr, 0, 0, A},
    {"Framed-IP-Netmask", nullptr, 0, 0, A},
    {"Framed-Routing", VALUES(frm_routing, 0), N},
    {"Filter-Id", nullptr, 0, 0, S},
    {"Framed-MTU", nullptr, 0, 0, N},
    {"Framed-Compression", VALUES(frm_comp, 0), N},
    {"Login-IP-Host", nullptr, 0, 0, A},
    {"Login-Service", VALUES(login_serv, 0), N},
    {"Login-TCP-Port", nullptr, 0, 0, N},
    {"Unassigned", nullptr, 0, 0, nullptr},
    {"Reply-Message", nullptr, 0, 0, S},
    {"Callback-Number", nullptr, 0, 0, S},
    {"Callback-Id", nullptr, 0, 0, S},
    {"Unassigned", nullptr, 0, 0, nullptr},
    {"Framed-Route", nullptr, 0, 0, S},
    {"Framed-IPX-Network", nullptr, 0, 0, N},
    {"State", nullptr, 0, 0, S},
    {"Class", nullptr, 0, 0, S},
    {"Vendor-Specific", nullptr, 0, 0, V},
    {"Session-Timeout", nullptr, 0, 0, N},
    {"Idle-Timeout", nullptr, 0, 0, N},
    {"Termination-Action", VALUES(term_action, 0), N},
    {"Called-Station-Id", nullptr, 0, 0, S},
    {"Calling-Station-Id", nullptr, 0, 0, S},
    {"NAS-Identifier", nullptr, 0, 0, S},
    {"Proxy-State", nullptr, 0, 0, S},
    {"Login-LAT-Service", nullptr, 0, 0, S},
    {"Login-LAT-Node", nullptr, 0, 0, S},
    {"Login-LAT-Group", nullptr, 0, 0, S},
    {"Framed-AppleTalk-Link", nullptr, 0, 0, N},
    {"Framed-AppleTalk-Network", nullptr, 0, 0, N},
    {"Framed-AppleTalk-Zone", nullptr, 0, 0, S},
    {"Acct-Status-Type", VALUES(acct_status, 1), N},
    {"Acct-Delay-Time", nullptr, 0, 0, N},
    {"Acct-Input-Octets", nullptr, 0, 0, N},
    {"Acct-Output-Octets", nullptr, 0, 0, N},
    {"Acct-Session-Id", nullptr, 0, 0, S},
    {"Acct-Authentic", VALUES(acct_auth, 1), N},
    {"Acct-Session-Time", nullptr, 0, 0, N},
    {"Acct-Input-Packets", nullptr, 0, 0, N},
    {"Acct-Output-Packets", nullptr, 0, 0, N},
    {"Acct-Terminate-Cause", VALUES(acct_term, 1), N},
    {"Acct-Multi-Session-Id", nullptr, 0, 0, S},
    {"Acct-Link-Count", nullptr, 0, 0, N},
    {"Acct-Input-Gigawords", nullptr, 0, 0, N},
    {"Acct-Output-Gigawords", nullptr, 0, 0, N},
    {"Unassigned", nullptr, 0, 0, nullptr},
    {"Event-Timestamp", nullptr, 0, 0, T},
    {"Egress-VLANID", nullptr, 0, 0, N},
    {"Ingress-Filters", VALUES(ingress_filters, 1), N},
    {"Egress-VLAN-Name", nullptr, 0, 0, S},
    {"User-Priority-Table", nullptr, 0, 0, nullptr},
    {"CHAP-Challenge", nullptr, 0, 0, S},
    {"NAS-Port-Type", VALUES(nas_port_type, 0), N},
    {"Port-Limit", nullptr, 0, 0, N},
    {"Login-LAT-Port", nullptr, 0, 0, S},
    {"Tunnel-Type", VALUES(tunnel_type, 1), N},
    {"Tunnel-Medium-Type", VALUES(tunnel_medium, 1), N},
    {"Tunnel-Client-Endpoint", nullptr, 0, 0, S},
    {"Tunnel-Server-Endpoint", nullptr, 0, 0, S},
    {"Acct-Tunnel-Connection", nullptr, 0, 0, S},
    {"Tunnel-Password", nullptr, 0, 0, S},
    {"ARAP-Password", nullptr, 0, 0, X},
    {"ARAP-Features", nullptr, 0, 0, X},
    {"ARAP-Zone-Access", VALUES(arap_zone, 1), N},
    {"ARAP-Security", nullptr, 0, 0, S},
    {"ARAP-Security-Data", nullptr, 0, 0, S},
    {"Password-Retry", nullptr, 0, 0, N},
    {"Prompt", VALUES(prompt, 0), N},
    {"Connect-Info", nullptr, 0, 0, S},
    {"Configuration-Token", nullptr, 0, 0, S},
    {"EAP-Message", nullptr, 0, 0, S},
    {"Message-Authenticator", nullptr, 0, 0, S},
    {"Tunnel-Private-Group-ID", nullptr, 0, 0, S},
    {"Tunnel-Assignment-ID", nullptr, 0, 0, S},
    {"Tunnel-Preference", nullptr, 0, 0, N},
    {"ARAP-Challenge-Response", nullptr, 0, 0, X},
    {"Acct-Interim-Interval", nullptr, 0, 0, N},
    {"Acct-Tunnel-Packets-Lost", nullptr, 0, 0, N},
    {"NAS-Port-Id", nullptr, 0, 0, S},
    {"Framed-Pool", nullptr, 0, 0, S},
    {"CUI", nullptr, 0, 0, S},
    {"Tunnel-Client-Auth-ID", nullptr, 0, 0, S},
    {"Tunnel-Server-Auth-ID", nullptr, 0, 0, S},
    {"NAS-Filter-Rule", nullptr, 0, 0, S},
    {"Unassigned", nullptr, 0, 0, nullptr},
    {"Originating-Line-Info", nullptr, 0, 0, nullptr},
    {"NAS-IPv6-Address", nullptr, 0, 0, A6},
    {"Framed-Interface-ID", nullptr, 0, 0, nullptr},
    {"Framed-IPv6-Prefix", nullptr, 0, 0, P6},
    {"Login-IPv6-Host", nullptr, 0, 0, A6},
    {"Framed-IPv6-Route", nullptr, 0, 0, S},
    {"Framed-IPv6-Pool", nullptr, 0, 0, S},
    {"Error-Cause", nullptr, 0, 0, X},
    {"EAP-Key-Name", nullptr, 0, 0, nullptr},
    {"Digest-Response", nullptr, 0, 0, S},
    {"Digest-Realm", nullptr, 0, 0, S},
    {"Digest-Nonce", nullptr, 0, 0, S},
    {"Digest-Response-Auth", nullptr, 0, 0, S},
    {"Digest-Nextnonce", nullptr, 0, 0, S},
    {"Digest-Method", nullptr, 0, 0, S},
    {"Digest-URI", nullptr, 0, 0, S},
    {"Digest-Qop", nullptr, 0, 0, S},
    {"Digest-Algorithm", nullptr, 0, 0, S},
    {"Digest-Entity-Body-Hash", nullptr, 0, 0, S},
    {"Digest-CNonce", nullptr, 0, 0, S},
    {"Digest-Nonce-Count", nullptr, 0, 0, S},
    {"Digest-Username", nullptr, 0, 0, S},
    {"Digest-Opaque", nullptr, 0, 0, S},
    {"Digest-Auth-Param", nullptr, 0, 0, S},
    {"Digest-AKA-Auts", nullptr, 0, 0, S},
    {"Digest-Domain", nullptr, 0, 0, S},
    {"Digest-Stale", nullptr, 0, 0, S},
    {"Digest-HA1", nullptr, 0, 0, S},
    {"SIP-AOR", nullptr, 0, 0, S},
    {"Delegated-IPv6-Prefix", nullptr, 0, 0, P6},
};

#undef S
#undef N
#undef V
#undef A
#undef A6
#undef P6
#undef T
#undef X

namespace {

// Attribute types.
enum {
    FRM_IPX = 23,
    SESSION_TIMEOUT = 27,
    IDLE_TIMEOUT = 28,
    FRM_ATALK_LINK = 37,
    FRM_ATALK_NETWORK = 38,
    ACCT_DELAY = 41,
    ACCT_SESSION_TIME = 46,
    EGRESS_VLAN_ID = 56,
    EGRESS_VLAN_NAME = 58,
    TUNNEL_TYPE = 64,
    TUNNEL_MEDIUM = 65,
    TUNNEL_CLIENT_END = 66,
    TUNNEL_SERVER_END = 67,
    TUNNEL_PASS = 69,
    ARAP_PASS = 70,
    ARAP_FEATURES = 71,
    TUNNEL_PRIV_GROUP = 81,
    TUNNEL_ASSIGN_ID = 82,
    TUNNEL_PREFERENCE = 83,
    ARAP_CHALLENGE_RESP = 84,
    ACCT_INT_INTERVAL = 85,
    TUNNEL_CLIENT_AUTH = 90,
    TUNNEL_SERVER_AUTH = 91,
    ERROR_CAUSE = 101,
    FRM_IPADDR = 8,
    LOGIN_IPHOST = 14,
};

void tag_text(const printer_out &out, uint8_t tag)
{
    if (tag != 0)
        out("Tag[%d] ", tag);
    else
        out("Tag[Unused] ");
}

// "%02X" of n bytes known to be captured.
void upper_hex(const printer_out &out, const packet_reader *r, size_t off, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        uint8_t b = 0;
        rd_u8_at(r, off + i, &b);
        out("%02X", b);
    }
}

} // namespace

void print_attr_string(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type)
{
    printer_out out{ctx, "print_attr_string"};
    packet_reader r = reader_of(ctx, value, length);
    if (!rd_has(&r, length)) {
        out("%s", TRUNC);
        return;
    }
    uint8_t first = 0;
    switch (type) {
    case EGRESS_VLAN_NAME:
        if (!rd_u8(&r, &first)) {
            out("%s", TRUNC);
            return;
        }
        out("%s (0x%02x) ", value_to_name(radius_tag_names, "Unknown tag", first), first);
        break;
    case TUNNEL_PASS: {
        uint16_t salt;
        if (length < 3 || !rd_u8_at(&r, 0, &first) || !rd_be16_at(&r, 1, &salt)) {
            out("%s", TRUNC);
            return;
        }
        if (first >= 1 && first <= 0x1f)
            out("Tag[%u] ", first);
        else
            out("Tag[Unused] ");
        out("Salt %u ", salt);
        rd_skip(&r, 3);
        break;
    }
    case TUNNEL_CLIENT_END:
    case TUNNEL_SERVER_END:
    case TUNNEL_PRIV_GROUP:
    case TUNNEL_ASSIGN_ID:
    case TUNNEL_CLIENT_AUTH:
    case TUNNEL_SERVER_AUTH:
        if (!rd_u8_at(&r, 0, &first)) {
            out("%s", TRUNC);
            return;
        }
        if (first <= 0x1f) {
            if (first != 0)
                out("Tag[%u] ", first);
            else
                out("Tag[Unused] ");
            rd_skip(&r, 1);
        }
        break;
    default:
        break;
    }
    uint8_t c;
    while (rd_u8(&r, &c) && c != '\0')
        out("%c", c >= 0x20 && c <= 0x7e ? c : '.');
}

void print_attr_num(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type)
{
    printer_out out{ctx, "print_attr_num"};
    if (length != 4) {
        out("ERROR: length %u != 4", length);
        return;
    }
    packet_reader r = reader_of(ctx, value, length);
    uint32_t v;
    uint8_t tag;
    if (!rd_be32_at(&r, 0, &v) || !rd_u8_at(&r, 0, &tag)) {
        out("%s", TRUNC);
        return;
    }
    const radius_attr_type &row = radius_attr_table[type < 124 ? type : 0];
    if (type < 124 && row.values != nullptr) {
        if (type == TUNNEL_TYPE || type == TUNNEL_MEDIUM) {
            tag_text(out, tag);
            v &= 0xffffff;
        }
        if (v >= row.first && v - row.first < row.count)
            out("%s", row.values[v - row.first]);
        else
            out("#%u", v);
        return;
    }
    switch (type) {
    case FRM_IPX:
        if (v == 0xfffffffe)
            out("NAS Select");
        else
            out("%d", (int)v);
        break;
    case SESSION_TIMEOUT:
    case IDLE_TIMEOUT:
    case ACCT_DELAY:
    case ACCT_SESSION_TIME:
    case ACCT_INT_INTERVAL:
        if (v < 60)
            out("%02d secs", (int)v);
        else if (v < 3600)
            out("%02d:%02d min", (int)(v / 60), (int)(v % 60));
        else
            out("%02d:%02d:%02d hours", (int)(v / 3600), (int)(v % 3600 / 60), (int)(v % 60));
        break;
    case FRM_ATALK_LINK:
        if (v == 0)
            out("Unnumbered");
        else
            out("%d", (int)v);
        break;
    case FRM_ATALK_NETWORK:
        if (v == 0)
            out("NAS assigned");
        else
            out("%d", (int)v);
        break;
    case EGRESS_VLAN_ID:
        out("%s (0x%02x) ", value_to_name(radius_tag_names, "Unknown tag", tag), tag);
        out("%d", (int)(v & 0xffffff));
        break;
    case TUNNEL_PREFERENCE:
        tag_text(out, tag);
        out("%d", (int)(v & 0xffffff));
        break;
    default:
        out("%d", (int)v);
        break;
    }
}

void print_vendor_attr(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t)
{
    printer_out out{ctx, "print_vendor_attr"};
    packet_reader r = reader_of(ctx, value, length);
    uint32_t vendor;
    if (length < 4 || !rd_be32(&r, &vendor)) {
        out("%s", TRUNC);
        return;
    }
    out("Vendor: %s (%u)", value_to_name(enterprise_names, "Unknown", vendor), vendor);
    uint32_t left = length - 4;
    while (left >= 2) {
        uint8_t vtype, vlen;
        if (!rd_u8_at(&r, 0, &vtype) || !rd_u8_at(&r, 1, &vlen)) {
            out("%s", TRUNC);
            return;
        }
        if (vlen < 2) {
            out("\n\t    Vendor Attribute: %u, Length: %u (bogus, must be >= 2)", vtype, vlen);
            return;
        }
        if (vlen > left) {
            out("\n\t    Vendor Attribute: %u, Length: %u (bogus, goes past end of vendor-specific "
                "attribute)",
                vtype, vlen);
            return;
        }
        if (!rd_has(&r, vlen)) {
            out("%s", TRUNC);
            return;
        }
        out("\n\t    Vendor Attribute: %u, Length: %u, Value: ", vtype, vlen - 2);
        for (uint32_t i = 2; i < vlen; i++) {
            uint8_t c = 0;
            rd_u8_at(&r, i, &c);
            out("%c", c >= 0x20 && c <= 0x7e ? c : '.');
        }
        rd_skip(&r, vlen);
        left -= vlen;
    }
}

void print_attr_address(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type)
{
    printer_out out{ctx, "print_attr_address"};
    if (length != 4) {
        out("ERROR: length %u != 4", length);
        return;
    }
    packet_reader r = reader_of(ctx, value, length);
    uint32_t v;
    if (!rd_be32_at(&r, 0, &v)) {
        out("%s", TRUNC);
        return;
    }
    if ((type == FRM_IPADDR || type == LOGIN_IPHOST) && v == 0xffffffff)
        out("User Selected");
    else if ((type == FRM_IPADDR || type == LOGIN_IPHOST) && v == 0xfffffffe)
        out("NAS Select");
    else
        out("%s", getname(ctx, value));
}

void print_attr_address6(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t)
{
    printer_out out{ctx, "print_attr_address6"};
    if (length != 16) {
        out("ERROR: length %u != 16", length);
        return;
    }
    if (!ctx_readable(ctx, value, 16)) {
        out("%s", TRUNC);
        return;
    }
    out("%s", getname6(ctx, value));
}

void print_attr_netmask6(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t)
{
    printer_out out{ctx, "print_attr_netmask6"};
    if (length < 2 || length > 18) {
        out("ERROR: length %u not in range (2..18)", length);
        return;
    }
    packet_reader r = reader_of(ctx, value, length);
    uint8_t prefix;
    if (!rd_has(&r, length) || !rd_u8_at(&r, 1, &prefix)) {
        out("%s", TRUNC);
        return;
    }
    if (prefix > 128) {
        out("ERROR: netmask %u not in range (0..128)", prefix);
        return;
    }
    uint8_t addr[16];
    memset(addr, 0, sizeof addr);
    rd_copy_at(&r, 2, addr, length - 2);
    out("%s/%u", getname6(ctx, addr), prefix);
    if (prefix > 8 * (length - 2))
        out(" (inconsistent prefix length)");
}

void print_attr_time(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t)
{
    printer_out out{ctx, "print_attr_time"};
    if (length != 4) {
        out("ERROR: length %u != 4", length);
        return;
    }
    packet_reader r = reader_of(ctx, value, length);
    uint32_t seconds;
    if (!rd_be32_at(&r, 0, &seconds)) {
        out("%s", TRUNC);
        return;
    }
    time_t t = (time_t)seconds;
    struct tm tm;
    char text[64];
    // A time the platform cannot convert gets a fixed text.
    if (localtime_r(&t, &tm) == nullptr || strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &tm) == 0) {
        out("[time not convertible]");
        return;
    }
    out("%.24s", text);
}

void print_attr_strange(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type)
{
    printer_out out{ctx, "print_attr_strange"};
    packet_reader r = reader_of(ctx, value, length);
    switch (type) {
    case ARAP_PASS:
        if (length != 16) {
            out("ERROR: length %u != 16", length);
            return;
        }
        if (!rd_has(&r, 16))
            break;
        out("User_challenge (");
        upper_hex(out, &r, 0, 8);
        out(") User_resp(");
        upper_hex(out, &r, 8, 8);
        out(")");
        return;
    case ARAP_FEATURES: {
        if (length != 14) {
            out("ERROR: length %u != 14", length);
            return;
        }
        uint8_t change, minlen;
        if (!rd_has(&r, 14) || !rd_u8_at(&r, 0, &change) || !rd_u8_at(&r, 1, &minlen))
            break;
        out(change ? "User can change password" : "User cannot change password");
        out(", Min password length: %d", minlen);
        out(", created at: ");
        upper_hex(out, &r, 2, 4);
        out(", expires in: ");
        upper_hex(out, &r, 6, 4);
        out(", Current Time: ");
        upper_hex(out, &r, 10, 4);
        return;
    }
    case ARAP_CHALLENGE_RESP:
        if (length < 8) {
            out("ERROR: length %u != 8", length);
            return;
        }
        if (!rd_has(&r, 8))
            break;
        upper_hex(out, &r, 0, 8);
        return;
    case ERROR_CAUSE: {
        if (length != 4) {
            out("Error: length %u != 4", length);
            return;
        }
        uint32_t cause;
        if (!rd_be32_at(&r, 0, &cause))
            break;
        out("Error cause %u: %s", cause,
            value_to_name(radius_error_causes, "Error-Cause %u not known", cause));
        return;
    }
    default:
        return;
    }
    out("%s", TRUNC);
}

void radius_attrs_print(print_context *ctx, const uint8_t *attr, uint32_t length)
{
    printer_out out{ctx, "radius_attrs_print"};
    const uint8_t *cp = attr;
    while (length > 1) {
        packet_reader r = reader_of_captured(ctx, cp);
        uint8_t type, len;
        if (!rd_u8_at(&r, 0, &type) || !rd_u8_at(&r, 1, &len)) {
            out("%s", TRUNC);
            return;
        }
        const char *name = type >= 1 && type <= 123 ? radius_attr_table[type].name : "Unknown";
        if (len < 2) {
            out("\n\t  %s Attribute (%u), length: %u (bogus, must be >= 2)", name, type, len);
            return;
        }
        if (len > length) {
            out("\n\t  %s Attribute (%u), length: %u (bogus, goes past end of packet)", name, type,
                len);
            return;
        }
        out("\n\t  %s Attribute (%u), length: %u, Value: ", name, type, len);
        if (type < 124 && radius_attr_table[type].printer != nullptr && len > 2)
            radius_attr_table[type].printer(ctx, cp + 2, len - 2u, type);
        if (ctx->verbose > 1)
            print_unknown_data(ctx, cp + 2, "\n\t    ", len - 2);
        if (len == length)
            return;
        cp += len;
        length -= len;
    }
}

void radius_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "radius_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t code, id;
    uint16_t field;
    if (!rd_has(&r, 20) || !rd_u8_at(&r, 0, &code) || !rd_u8_at(&r, 1, &id) ||
        !rd_be16_at(&r, 2, &field) || field < 20) {
        out("%s", TRUNC);
        return;
    }
    uint32_t len = field < length ? field : length;
    const char *command = value_to_name(radius_command_names, "Unknown Command", code);
    if (!ctx->verbose) {
        out("RADIUS, %s (%u), id: 0x%02x length: %u", command, code, id, len);
        return;
    }
    out("RADIUS, length: %u\n\t%s (%u), id: 0x%02x, Authenticator: ", len, command, code, id);
    for (size_t i = 4; i < 20; i++) {
        uint8_t b = 0;
        rd_u8_at(&r, i, &b);
        out("%02x", b);
    }
    if (len > 20)
        radius_attrs_print(ctx, bp + 20, len - 20);
}

void radius_udp_print(print_context *ctx, const port_payload *p)
{
    radius_print(ctx, p->bytes, p->length);
}
