// BOOTP and DHCPv4 messages: the summary line, with -v the fixed header
// fields, the server and file names and the vendor area (the DHCP option
// list after the magic cookie, or the CMU layout).
//
// Everything is read inside the message (its UDP length), so padding or an
// IP trailer after the datagram never prints as fields or options.
#include "printers/app/bootp.h"

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"

const value_name bootp_op_names[] = {
    {1, "Request"}, {2, "Reply"}, {0, nullptr},
};

const value_name bootp_flag_names[] = {
    {0x8000, "Broadcast"}, {0, nullptr},
};

const value_name dhcp_msg_type_names[] = {
    {1, "Discover"}, {2, "Offer"}, {3, "Request"}, {4, "Decline"}, {5, "ACK"},
    {6, "NACK"},     {7, "Release"}, {8, "Inform"}, {0, nullptr},
};

const value_name netbios_node_names[] = {
    {1, "b-node"}, {2, "p-node"}, {4, "m-node"}, {8, "h-node"}, {0, nullptr},
};

const value_name option_overload_names[] = {
    {1, "file"}, {2, "sname"}, {3, "file+sname"}, {0, nullptr},
};

const value_name client_id_hardware_names[] = {
    {1, "ether"}, {6, "ieee802"}, {7, "arcnet"}, {15, "frelay"}, {23, "strip"}, {24, "ieee1394"},
    {0, nullptr},
};

const value_name agent_suboption_names[] = {
    {1, "Circuit-ID"}, {2, "Remote-ID"}, {6, "Subscriber-ID"}, {0, nullptr},
};

// No extended tag has a name yet: each shows as "?xT" and its number.
const value_name rfc1048_xtag_names[] = {
    {0, nullptr},
};

// Each name begins with the letter of how its data prints: ' ' special or
// bytes, 'i' IPv4 addresses, 'L' signed and 'l' unsigned 32-bit numbers,
// 's' 16-bit numbers, 'p' address pairs, 'B' booleans, 'b' bytes, 'a'
// text, '$' a decoder of its own.
const value_name rfc1048_tag_names[] = {
    {0, " PAD"},
    {1, "iSubnet-Mask"},
    {2, "LTime-Zone"},
    {3, "iDefault-Gateway"},
    {4, "iTime-Server"},
    {5, "iIEN-Name-Server"},
    {6, "iDomain-Name-Server"},
    {7, "iLOG"},
    {8, "iCS"},
    {9, "iLPR-Server"},
    {10, "iIM"},
    {11, "iRL"},
    {12, "aHostname"},
    {13, "sBS"},
    {14, "aDP"},
    {15, "aDomain-Name"},
    {16, "iSS"},
    {17, "aRP"},
    {18, "aEP"},
    {19, "BIPF"},
    {20, "BSRT"},
    {21, "pPF"},
    {22, "sRSZ"},
    {23, "bTTL"},
    {24, "lMTU-Timeout"},
    {25, "sMTU-Table"},
    {26, "sMTU"},
    {27, "BLSN"},
    {28, "iBR"},
    {29, "BMD"},
    {30, "BMS"},
    {31, "BRouter-Discovery"},
    {32, "iRSA"},
    {33, "pStatic-Route"},
    {34, "BUT"},
    {35, "lAT"},
    {36, "BIE"},
    {37, "bTT"},
    {38, "lKI"},
    {39, "BKG"},
    {40, "aYD"},
    {41, "iYS"},
    {42, "iNTP"},
    {43, "bVendor-Option"},
    {44, "iNetbios-Name-Server"},
    {45, "iWDD"},
    {46, "$Netbios-Node"},
    {47, "aNetbios-Scope"},
    {48, "iXFS"},
    {49, "iXDM"},
    {50, "iRequested-IP"},
    {51, "lLease-Time"},
    {52, "$OO"},
    {53, " DHCP-Message"},
    {54, "iServer-ID"},
    {55, "bParameter-Request"},
    {56, "aMSG"},
    {57, "sMSZ"},
    {58, "lRN"},
    {59, "lRB"},
    {60, "aVendor-Class"},
    {61, "$Client-ID"},
    {64, "sN+D"},
    {65, "iN+S"},
    {66, "aTFTP"},
    {67, "aBF"},
    {68, "iMH"},
    {69, "iSMTP"},
    {70, "iPOP3"},
    {71, "iNNTP"},
    {72, "iWWW"},
    {73, "iFG"},
    {74, "iIRC"},
    {75, "iSTS"},
    {76, "iSTDA"},
    {77, "$User-Class"},
    {78, "bSLP-DA"},
    {79, "bSLP-SCOPE"},
    {80, "aSLP-NA"},
    {81, "$FQDN"},
    {82, "$Agent-Information"},
    {83, "bARMT"},
    {84, "bAMSK"},
    {88, "aTZSTR"},
    {89, "bFQDNS"},
    {90, "bAUTH"},
    {91, "iVINES"},
    {92, "sRANK"},
    {93, "sARCH"},
    {94, "bNDI"},
    {95, "aLDAP"},
    {96, "i6o4"},
    {97, "bGUID"},
    {98, "aUAP"},
    {100, "aPOSIX-TZ"},
    {101, "aTZ-Name"},
    {110, "bIPX"},
    {112, "iNI"},
    {113, "aNITAG"},
    {114, "aURL"},
    {115, "bFAIL"},
    {116, "BNOAUTO"},
    {117, "sNSSEARCH"},
    {118, "iSUBNET"},
    {121, "$Classless-Static-Route"},
    {150, "iTFTP-Server-Address"},
    {161, "aMUD-URL"},
    {249, "$Classless-Static-Route-Microsoft"},
    {255, " END"},
    {0, nullptr},
};

namespace {

const char TRUNC[] = " [|bootp]";
const char TEXT_CUT[] = "|[rfc1048]";

const uint32_t MAGIC_COOKIE = 0x63825363;
const uint32_t CMU_MAGIC = 0x434d5500; // "CMU" and a zero byte
const size_t SNAME_AT = 44, SNAME_SIZE = 64;
const size_t FILE_AT = 108, FILE_SIZE = 128;
const size_t VENDOR_AT = 236;

enum {
    TAG_PAD = 0,
    TAG_NETBIOS_NODE = 46,
    TAG_OPT_OVERLOAD = 52,
    TAG_DHCP_MESSAGE = 53,
    TAG_PARM_REQUEST = 55,
    TAG_CLIENT_ID = 61,
    TAG_USER_CLASS = 77,
    TAG_CLIENT_FQDN = 81,
    TAG_AGENT_CIRCUIT = 82,
    TAG_CLASSLESS_STATIC_RT = 121,
    TAG_EXTENDED_REQUEST = 126,
    TAG_EXTENDED_OPTION = 127,
    TAG_END = 255,
    TAG_CLASSLESS_STA_RT_MS = 249,
};

// How an option's data went: on to the next option, or the list ends.
enum data_result { NEXT, STOP };

// A text field of the option data: quoted; false when the capture cut it
// (after "|[rfc1048]").
bool quoted_text(print_context *ctx, const printer_out &out, const uint8_t *p, uint32_t n,
                 const uint8_t *end)
{
    out("\"");
    int cut = fn_printn(ctx, p, n, end);
    out("\"");
    if (cut) {
        out("%s", TEXT_CUT);
        return false;
    }
    return true;
}

// The data of one option with a special decoder; *left is what it did not
// consume (printed as trailing data by the caller).
data_result special_print(print_context *ctx, const printer_out &out, uint16_t tag,
                          packet_reader d, uint32_t *left)
{
    uint32_t len = (uint32_t)rd_left(&d);
    *left = 0;
    uint8_t b = 0;
    switch (tag) {
    case TAG_NETBIOS_NODE:
    case TAG_OPT_OVERLOAD:
        if (!rd_u8(&d, &b)) {
            out("ERROR: length < 1 bytes");
            return NEXT;
        }
        out("%s", value_to_name(tag == TAG_NETBIOS_NODE ? netbios_node_names : option_overload_names,
                                nullptr, b));
        *left = len - 1;
        return NEXT;
    case TAG_CLIENT_ID: {
        if (!rd_u8(&d, &b)) {
            out("ERROR: length < 1 bytes");
            return NEXT;
        }
        if (b == 0)
            return quoted_text(ctx, out, d.cur, (uint32_t)rd_left(&d), d.end) ? NEXT : STOP;
        out("%s ", value_to_name(client_id_hardware_names, "hardware-type %u,", b));
        for (bool first = true; rd_u8(&d, &b); first = false)
            out(first ? "%02x" : ":%02x", b);
        return NEXT;
    }
    case TAG_USER_CLASS: {
        if (len < 2) {
            out("ERROR: length < 2 bytes");
            return NEXT;
        }
        for (uint32_t instance = 1; rd_left(&d) != 0; instance++) {
            uint8_t sublen = 0;
            rd_u8(&d, &sublen);
            out("\n\t      ");
            out("instance#%u: ", instance);
            if (sublen == 0) {
                out("ERROR: suboption length must be non-zero");
                return NEXT;
            }
            if (sublen > rd_left(&d)) {
                out("ERROR: invalid option");
                return NEXT;
            }
            if (!quoted_text(ctx, out, d.cur, sublen, d.end))
                return STOP;
            out(", length %d", sublen);
            rd_skip(&d, sublen);
        }
        return NEXT;
    }
    case TAG_CLIENT_FQDN: {
        uint8_t flags, rcode1, rcode2;
        if (len < 3 || !rd_u8(&d, &flags) || !rd_u8(&d, &rcode1) || !rd_u8(&d, &rcode2)) {
            out("ERROR: length < 3 bytes");
            return NEXT;
        }
        if (flags != 0)
            out("[%s%s%s%s] ", (flags & 0x01) ? "S" : "", (flags & 0x02) ? "O" : "",
                (flags & 0x04) ? "E" : "", (flags & 0x08) ? "N" : "");
        if (rcode1 != 0 || rcode2 != 0)
            out("%u/%u ", rcode1, rcode2);
        return quoted_text(ctx, out, d.cur, (uint32_t)rd_left(&d), d.end) ? NEXT : STOP;
    }
    case TAG_AGENT_CIRCUIT: {
        uint8_t type = 0, sublen = 0;
        while (rd_left(&d) >= 2) {
            rd_u8(&d, &type);
            rd_u8(&d, &sublen);
            const char *name = value_to_name(agent_suboption_names, "Unknown", type);
            if (sublen > rd_left(&d)) {
                out("\n\t      %s SubOption %u, length %u: length goes past end of option", name,
                    type, sublen);
                return NEXT;
            }
            out("\n\t      %s SubOption %u, length %u: ", name, type, sublen);
            switch (type) {
            case 1:
            case 2:
            case 6:
                if (fn_printn(ctx, d.cur, sublen, d.end)) {
                    out("%s", TEXT_CUT);
                    return STOP;
                }
                break;
            default:
                print_unknown_data(ctx, d.cur, "\n\t\t", sublen);
                break;
            }
            rd_skip(&d, sublen);
        }
        *left = (uint32_t)rd_left(&d);
        return NEXT;
    }
    case TAG_CLASSLESS_STATIC_RT:
    case TAG_CLASSLESS_STA_RT_MS: {
        if (len < 5) {
            out("ERROR: length < 5 bytes");
            return NEXT;
        }
        uint8_t width;
        while (rd_u8(&d, &width)) {
            if (width > 32) {
                out("[ERROR: Mask width (%d) > 32]", width);
                return NEXT;
            }
            uint32_t octets = (width + 7u) / 8u;
            if (rd_left(&d) < octets + 4) {
                out("[ERROR: Remaining length (%u) < %u bytes]", (uint32_t)rd_left(&d), octets + 4);
                return NEXT;
            }
            out("(");
            if (width == 0) {
                out("default");
            } else {
                for (uint32_t i = 0; i < octets; i++) {
                    rd_u8(&d, &b);
                    out(i == 0 ? "%d" : ".%d", b);
                }
                for (uint32_t i = octets; i < 4; i++)
                    out(".0");
                out("/%d", width);
            }
            const uint8_t *router = nullptr;
            if (!rd_bytes(&d, 4, &router))
                return NEXT;
            out(":%s)", getname(ctx, router));
        }
        return NEXT;
    }
    default:
        *left = len;
        return NEXT;
    }
}

// The data of one option by its tag and kind letter.
data_result option_data_print(print_context *ctx, const printer_out &out, uint16_t tag, char kind,
                              packet_reader d, uint32_t *left)
{
    uint32_t len = (uint32_t)rd_left(&d);
    *left = 0;
    uint8_t b = 0;
    if (tag == TAG_DHCP_MESSAGE && len == 1) {
        rd_u8(&d, &b);
        out("%s", value_to_name(dhcp_msg_type_names, "Unknown (%u)", b));
        return NEXT;
    }
    if (tag == TAG_PARM_REQUEST) {
        for (uint32_t i = 0; rd_u8(&d, &b); i++) {
            out(i % 4 == 0 ? "\n\t      " : ", ");
            out("%s", value_to_name(rfc1048_tag_names, "?Option %u", b) + 1);
        }
        return NEXT;
    }
    if (tag == TAG_EXTENDED_REQUEST) {
        uint16_t x;
        for (bool first = true; rd_be16(&d, &x); first = false)
            out("%s%s", first ? "" : "+", value_to_name(rfc1048_xtag_names, "?xT%u", x));
        return NEXT;
    }
    if (kind == '?')
        kind = (len & 1) ? 'b' : (len % 4 == 2) ? 's' : 'l';
    bool first = true;
    switch (kind) {
    case 'i':
    case 'l':
    case 'L':
        while (rd_left(&d) >= 4) {
            if (!first)
                out(",");
            first = false;
            if (kind == 'i') {
                const uint8_t *a = nullptr;
                if (!rd_bytes(&d, 4, &a))
                    break;
                out("%s", getname(ctx, a));
            } else {
                uint32_t v = 0;
                rd_be32(&d, &v);
                if (kind == 'l')
                    out("%u", v);
                else
                    out("%d", (int32_t)v);
            }
        }
        break;
    case 'p':
        while (rd_left(&d) >= 8) {
            if (!first)
                out(",");
            first = false;
            const uint8_t *a1 = nullptr, *a2 = nullptr;
            if (!rd_bytes(&d, 4, &a1) || !rd_bytes(&d, 4, &a2))
                break;
            out("(%s:", getname(ctx, a1));
            out("%s)", getname(ctx, a2));
        }
        break;
    case 's':
        while (rd_left(&d) >= 2) {
            if (!first)
                out(",");
            first = false;
            uint16_t v = 0;
            rd_be16(&d, &v);
            out("%u", v);
        }
        break;
    case 'B':
        while (rd_u8(&d, &b)) {
            if (!first)
                out(",");
            first = false;
            if (b <= 1)
                out("%s", b == 0 ? "N" : "Y");
            else
                out("%u?", b);
        }
        break;
    case 'a':
        if (!quoted_text(ctx, out, d.cur, len, d.end))
            return STOP;
        rd_skip(&d, len);
        break;
    case '$':
        return special_print(ctx, out, tag, d, left);
    default: // 'b', ' ' and any other letter
        while (rd_u8(&d, &b)) {
            out(first ? "%u" : ".%u", b);
            first = false;
        }
        break;
    }
    *left = (uint32_t)rd_left(&d);
    return NEXT;
}

// An address field of the CMU area, printed when not 0; false when cut.
bool cmu_address(print_context *ctx, const printer_out &out, const packet_reader &r, size_t off,
                 const char *label)
{
    const uint8_t *a;
    uint32_t v;
    if (!rd_bytes_at(&r, off, 4, &a) || !rd_be32_at(&r, off, &v)) {
        out("%s", TRUNC);
        return false;
    }
    if (v != 0)
        out(" %s:%s", label, getname(ctx, a));
    return true;
}

// A NUL-ended name field (sname, file) when its first byte is not 0; false
// when the message ends there.
bool name_field(print_context *ctx, const printer_out &out, const packet_reader &r, size_t off,
                size_t size, const char *label)
{
    uint8_t first;
    if (!rd_u8_at(&r, off, &first)) {
        out("%s", TRUNC);
        return false;
    }
    if (first == 0)
        return true;
    out("\n\t  %s \"", label);
    packet_reader f = rd_sub(&r, off, size);
    uint32_t used = fn_printztn(ctx, f.cur, (uint32_t)size, f.end);
    out("\"");
    if (used == 0) {
        out("[|bootp]");
        return false;
    }
    return true;
}

} // namespace

void rfc1048_print(print_context *ctx, const uint8_t *bytes, const uint8_t *end)
{
    printer_out out{ctx, "rfc1048_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    if (bytes_before(bytes, end) < rd_left(&r))
        r.end = end;
    uint32_t magic = 0;
    rd_be32(&r, &magic);
    out("\n\t  Vendor-rfc1048 Extensions");
    out("\n\t    Magic Cookie 0x%08x", magic);
    uint8_t tag8;
    while (rd_u8(&r, &tag8)) {
        uint16_t tag = tag8;
        if (tag == TAG_PAD && ctx->verbose < 3)
            continue;
        if (tag == TAG_END && ctx->verbose < 3)
            return;
        const char *name;
        if (tag == TAG_EXTENDED_OPTION) {
            if (!rd_be16_at(&r, 1, &tag)) {
                out("%s", TEXT_CUT);
                return;
            }
            name = value_to_name(rfc1048_xtag_names, "?xT%u", tag);
        } else {
            name = value_to_name(rfc1048_tag_names, "?T%u", tag);
        }
        char kind = name[0];
        name++;
        uint8_t len = 0;
        if (tag != TAG_PAD && tag != TAG_END && !rd_u8(&r, &len)) {
            out("%s", TEXT_CUT);
            return;
        }
        out("\n\t    %s Option %u, length %u%s", name, tag, len, len > 0 ? ": " : "");
        if (tag == TAG_PAD && ctx->verbose > 2) {
            uint32_t run = 1;
            uint8_t next;
            while (rd_u8_at(&r, 0, &next) && next == TAG_PAD) {
                rd_skip(&r, 1);
                run++;
            }
            if (run > 1)
                out(", occurs %u", run);
        }
        if (!rd_has(&r, len)) {
            out("[|rfc1048 %u]", len);
            return;
        }
        packet_reader d = rd_sub(&r, 0, len);
        rd_skip(&r, len);
        uint32_t left = 0;
        if (option_data_print(ctx, out, tag, kind, d, &left) == STOP)
            return;
        if (left != 0)
            out("\n\t  trailing data length %u", left);
    }
}

void cmu_print(print_context *ctx, const uint8_t *bytes, const uint8_t *end)
{
    printer_out out{ctx, "cmu_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    if (bytes_before(bytes, end) < rd_left(&r))
        r.end = end;
    out(" vend-cmu");
    uint32_t flags;
    if (!rd_le32_at(&r, 4, &flags)) {
        out("%s", TRUNC);
        return;
    }
    if (flags & ~1u)
        out(" F:0x%x", flags);
    cmu_address(ctx, out, r, 12, "DG") && cmu_address(ctx, out, r, 8, (flags & 1) ? "SM" : "SM*") &&
        cmu_address(ctx, out, r, 16, "NS1") && cmu_address(ctx, out, r, 20, "NS2") &&
        cmu_address(ctx, out, r, 24, "IEN1") && cmu_address(ctx, out, r, 28, "IEN2") &&
        cmu_address(ctx, out, r, 32, "TS1") && cmu_address(ctx, out, r, 36, "TS2");
}

void bootp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "bootp_print"};
    packet_reader r = reader_of(ctx, bytes, length);
    uint8_t op, htype, hlen, hops;
    if (!rd_u8_at(&r, 0, &op)) {
        out("%s", TRUNC);
        return;
    }
    out("BOOTP/DHCP, %s", value_to_name(bootp_op_names, "unknown (0x%02x)", op));
    if (!rd_u8_at(&r, 1, &htype) || !rd_u8_at(&r, 2, &hlen)) {
        out("%s", TRUNC);
        return;
    }
    const uint8_t *chaddr = nullptr;
    bool ether = htype == 1 && hlen == 6;
    if (ether && op == 1) {
        if (!rd_bytes_at(&r, 28, 6, &chaddr)) {
            out("%s", TRUNC);
            return;
        }
        out(" from %s", etheraddr_string(ctx, chaddr));
    }
    out(", length %u", length);
    if (!ctx->verbose)
        return;

    uint32_t xid;
    uint16_t secs, flags;
    if (!rd_u8_at(&r, 3, &hops) || !rd_be32_at(&r, 4, &xid) || !rd_be16_at(&r, 8, &secs)) {
        out("%s", TRUNC);
        return;
    }
    if (htype != 1)
        out(", htype %d", htype);
    if (htype != 1 || hlen != 6)
        out(", hlen %d", hlen);
    if (hops != 0)
        out(", hops %d", hops);
    if (xid != 0)
        out(", xid 0x%x", xid);
    if (secs != 0)
        out(", secs %d", secs);
    if (!rd_be16_at(&r, 10, &flags)) {
        out("%s", TRUNC);
        return;
    }
    out(", Flags [%s]", bits_to_names(bootp_flag_names, "none", flags));
    if (ctx->verbose > 1)
        out(" (0x%04x)", flags);

    static const struct {
        size_t off;
        const char *label;
    } addresses[] = {
        {12, "Client-IP"}, {16, "Your-IP"}, {20, "Server-IP"}, {24, "Gateway-IP"},
    };
    for (const auto &a : addresses) {
        const uint8_t *addr;
        uint32_t v;
        if (!rd_bytes_at(&r, a.off, 4, &addr) || !rd_be32_at(&r, a.off, &v)) {
            out("%s", TRUNC);
            return;
        }
        if (v != 0)
            out("\n\t  %s %s", a.label, getname(ctx, addr));
    }
    if (ether) {
        if (!rd_bytes_at(&r, 28, 6, &chaddr)) {
            out("%s", TRUNC);
            return;
        }
        out("\n\t  Client-Ethernet-Address %s", etheraddr_string(ctx, chaddr));
    }
    if (!name_field(ctx, out, r, SNAME_AT, SNAME_SIZE, "sname") ||
        !name_field(ctx, out, r, FILE_AT, FILE_SIZE, "file"))
        return;

    uint32_t magic;
    if (!rd_be32_at(&r, VENDOR_AT, &magic)) {
        out("%s", TRUNC);
        return;
    }
    const uint8_t *vendor = r.cur + VENDOR_AT;
    if (magic == MAGIC_COOKIE)
        rfc1048_print(ctx, vendor, r.end);
    else if (magic == CMU_MAGIC)
        cmu_print(ctx, vendor, r.end);
    else if (magic != 0)
        out("\n\t  Vendor-#0x%x", magic);
}

void bootp_udp_print(print_context *ctx, const port_payload *p)
{
    bootp_print(ctx, p->bytes, p->length);
}
