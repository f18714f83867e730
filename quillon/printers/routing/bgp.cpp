// BGP-4 messages: each message of a segment is found by its marker, its
// header printed, and OPEN, UPDATE, NOTIFICATION and ROUTE-REFRESH bodies
// decoded. Without -v only ": BGP" is printed.
#include "printers/routing/bgp.h"

#include "engine/addrtoname.h"
#include "engine/dump.h"
#include "engine/names.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"
#include "engine/snapend-limit.h"
#include "printers/routing/bgp-nlri.h"
#include "printers/routing/bgp-attr.h"

const value_name bgp_safi_names[] = {
    {0, "Reserved"},
    {1, "Unicast"},
    {2, "Multicast"},
    {3, "Unicast+Multicast"},
    {4, "labeled Unicast"},
    {64, "Tunnel"},
    {65, "VPLS"},
    {66, "MDT"},
    {128, "labeled VPN Unicast"},
    {129, "labeled VPN Multicast"},
    {130, "labeled VPN Unicast+Multicast"},
    {132, "Route Target Routing Information"},
    {5, "Multicast VPN"},
    {0, nullptr},
};

namespace {

const char TRUNC[] = "[|BGP]";
const uint32_t HEADER_LEN = 19;
const uint32_t MARKER_LEN = 16;

enum {
    MSG_OPEN = 1,
    MSG_UPDATE = 2,
    MSG_NOTIFICATION = 3,
    MSG_KEEPALIVE = 4,
    MSG_ROUTE_REFRESH = 5,
};

const value_name bgp_msg_type_names[] = {
    {MSG_OPEN, "Open"},
    {MSG_UPDATE, "Update"},
    {MSG_NOTIFICATION, "Notification"},
    {MSG_KEEPALIVE, "Keepalive"},
    {MSG_ROUTE_REFRESH, "Route Refresh"},
    {0, nullptr},
};

const value_name bgp_open_option_names[] = {
    {1, "Authentication Information"},
    {2, "Capabilities Advertisement"},
    {0, nullptr},
};

const value_name bgp_capability_names[] = {
    {1, "Multiprotocol Extensions"},
    {2, "Route Refresh"},
    {3, "Cooperative Route Filtering"},
    {4, "Multiple Routes to a Destination"},
    {5, "Extended Next Hop Encoding"},
    {64, "Graceful Restart"},
    {65, "32-Bit AS Number"},
    {67, "Dynamic Capability"},
    {68, "Multisession BGP"},
    {69, "Multiple Paths"},
    {70, "Enhanced Route Refresh"},
    {128, "Route Refresh (Cisco)"},
    {0, nullptr},
};

const value_name bgp_add_path_names[] = {
    {1, "Receive"},
    {2, "Send"},
    {3, "Both"},
    {0, nullptr},
};

const value_name bgp_notify_major_names[] = {
    {1, "Message Header Error"},
    {2, "OPEN Message Error"},
    {3, "UPDATE Message Error"},
    {4, "Hold Timer Expired"},
    {5, "Finite State Machine Error"},
    {6, "Cease"},
    {7, "Capability Message Error"},
    {0, nullptr},
};

const value_name bgp_notify_header_error_names[] = {
    {1, "Connection Not Synchronized"},
    {2, "Bad Message Length"},
    {3, "Bad Message Type"},
    {0, nullptr},
};

const value_name bgp_notify_open_error_names[] = {
    {1, "Unsupported Version Number"},
    {2, "Bad Peer AS"},
    {3, "Bad BGP Identifier"},
    {4, "Unsupported Optional Parameter"},
    {5, "Authentication Failure"},
    {6, "Unacceptable Hold Time"},
    {7, "Capability Message Error"},
    {0, nullptr},
};

const value_name bgp_notify_update_error_names[] = {
    {1, "Malformed Attribute List"},
    {2, "Unrecognized Well-known Attribute"},
    {3, "Missing Well-known Attribute"},
    {4, "Attribute Flags Error"},
    {5, "Attribute Length Error"},
    {6, "Invalid ORIGIN Attribute"},
    {7, "AS Routing Loop"},
    {8, "Invalid NEXT_HOP Attribute"},
    {9, "Optional Attribute Error"},
    {10, "Invalid Network Field"},
    {11, "Malformed AS_PATH"},
    {0, nullptr},
};

const value_name bgp_notify_fsm_error_names[] = {
    {0, "Unspecified Error"},
    {1, "In OpenSent State"},
    {2, "In OpenConfirm State"},
    {3, "In Established State"},
    {0, nullptr},
};

const value_name bgp_notify_cease_names[] = {
    {1, "Maximum Number of Prefixes Reached"},
    {2, "Administrative Shutdown"},
    {3, "Peer Unconfigured"},
    {4, "Administrative Reset"},
    {5, "Connection Rejected"},
    {6, "Other Configuration Change"},
    {7, "Connection Collision Resolution"},
    {0, nullptr},
};

const value_name bgp_notify_capability_error_names[] = {
    {1, "Invalid Action Value"},
    {2, "Invalid Capability Length"},
    {3, "Malformed Capability Value"},
    {4, "Unsupported Capability Code"},
    {0, nullptr},
};

const char *afi_name(uint16_t afi) { return value_to_name(address_family_names, "Unknown", afi); }
const char *safi_name(uint8_t safi) { return value_to_name(bgp_safi_names, "Unknown", safi); }

const char INVALID_CAPABILITY[] = "\n\t\t(invalid)";

} // namespace

void bgp_capabilities_print(print_context *ctx, const uint8_t *caps, uint32_t length)
{
    printer_out out{ctx, "bgp_capabilities_print"};
    packet_reader r = reader_of_captured(ctx, caps);
    uint32_t at = 0;
    while (at < length) {
        uint8_t code = 0, len = 0;
        if (!rd_u8_at(&r, at, &code) || !rd_u8_at(&r, at + 1, &len)) {
            out("%s", TRUNC);
            return;
        }
        out("\n\t      %s (%u), length: %u", value_to_name(bgp_capability_names, "Unknown", code),
            code, len);
        if (!rd_has_at(&r, at + 2, len)) {
            out("%s", TRUNC);
            return;
        }
        // A capability longer than its parameter ends the walk.
        if (at + 2 + len > length) {
            out("%s", INVALID_CAPABILITY);
            return;
        }
        packet_reader v = rd_sub(&r, at + 2, len);
        const uint8_t *value = v.cur;
        switch (code) {
        case 1: {
            uint16_t afi = 0;
            uint8_t safi = 0;
            if (len < 4) {
                out("%s", INVALID_CAPABILITY);
                break;
            }
            rd_be16_at(&v, 0, &afi);
            rd_u8_at(&v, 3, &safi);
            out("\n\t\tAFI %s (%u), SAFI %s (%u)", afi_name(afi), afi, safi_name(safi), safi);
            break;
        }
        case 2:
        case 128:
            break;
        case 64: {
            uint16_t word = 0;
            if (len < 2) {
                out("%s", INVALID_CAPABILITY);
                break;
            }
            rd_be16_at(&v, 0, &word);
            out("\n\t\tRestart Flags: [%s], Restart Time %us", (word & 0x8000) ? "R" : "none",
                word & 0x0fff);
            if (len >= 6) {
                for (unsigned i = 0; i < (len - 2u) / 4; i++) {
                    uint16_t afi = 0;
                    uint8_t safi = 0, flags = 0;
                    rd_be16_at(&v, 2 + 4 * i, &afi);
                    rd_u8_at(&v, 4 + 4 * i, &safi);
                    rd_u8_at(&v, 5 + 4 * i, &flags);
                    out("\n\t\t  AFI %s (%u), SAFI %s (%u), Forwarding state preserved: %s",
                        afi_name(afi), afi, safi_name(safi), safi, (flags & 0x80) ? "yes" : "no");
                }
            }
            break;
        }
        case 65:
            if (len == 4) {
                uint32_t as = 0;
                rd_be32_at(&v, 0, &as);
                out("\n\t\t 4 Byte AS %s", bgp_as_string(ctx, as));
            }
            break;
        case 69:
            if (len == 0) {
                out(" (bogus)");
                break;
            }
            for (uint32_t i = 0; i < len; i += 4) {
                if (len - i < 4) {
                    out("%s", INVALID_CAPABILITY);
                    break;
                }
                uint16_t afi = 0;
                uint8_t safi = 0, sr = 0;
                rd_be16_at(&v, i, &afi);
                rd_u8_at(&v, i + 2, &safi);
                rd_u8_at(&v, i + 3, &sr);
                out("\n\t\tAFI %s (%u), SAFI %s (%u), Send/Receive: %s", afi_name(afi), afi,
                    safi_name(safi), safi, value_to_name(bgp_add_path_names, "Bogus (0x%02x)", sr));
            }
            break;
        default:
            out("\n\t\tno decoder for Capability %u", code);
            if (ctx->verbose == 1)
                print_unknown_data(ctx, value, "\n\t\t", len);
            break;
        }
        if (ctx->verbose > 1 && len > 0)
            print_unknown_data(ctx, value, "\n\t\t", len);
        at += 2u + len;
    }
}

void bgp_open_print(print_context *ctx, const uint8_t *msg, uint32_t length)
{
    printer_out out{ctx, "bgp_open_print"};
    packet_reader r = reader_of_captured(ctx, msg);
    uint8_t version = 0, opt_len = 0;
    uint16_t as = 0, holdtime = 0;
    const uint8_t *id = nullptr;
    if (!rd_has(&r, 29)) {
        out("%s", TRUNC);
        return;
    }
    rd_u8_at(&r, 19, &version);
    rd_be16_at(&r, 20, &as);
    rd_be16_at(&r, 22, &holdtime);
    rd_bytes_at(&r, 24, 4, &id);
    rd_u8_at(&r, 28, &opt_len);
    out("\n\t  Version %d, ", version);
    out("my AS %s, ", bgp_as_string(ctx, as));
    out("Holdtime %us, ", holdtime);
    out("ID %s", getname(ctx, id));
    out("\n\t  Optional parameters, length: %u", opt_len);
    if (length < 29u + opt_len)
        return;
    uint32_t i = 0;
    while (i < opt_len) {
        uint8_t type = 0, len = 0;
        if (!rd_u8_at(&r, 29 + i, &type) || !rd_u8_at(&r, 30 + i, &len)) {
            out("%s", TRUNC);
            return;
        }
        if (i + 2 + len > opt_len) {
            out("\n\t     Option %d, length: %u", type, len);
            return;
        }
        out("\n\t    Option %s (%u), length: %u", value_to_name(bgp_open_option_names, "Unknown", type),
            type, len);
        if (type == 2)
            bgp_capabilities_print(ctx, r.cur + 31 + i, len);
        else
            out("\n\t      no decoder for option %u", type);
        i += len + 2u;
    }
}

void bgp_notification_print(print_context *ctx, const uint8_t *msg, uint32_t length)
{
    printer_out out{ctx, "bgp_notification_print"};
    packet_reader r = reader_of_captured(ctx, msg);
    uint8_t code = 0, subcode = 0;
    if (!rd_u8_at(&r, 19, &code) || !rd_u8_at(&r, 20, &subcode)) {
        out("%s", TRUNC);
        return;
    }
    if (length < 21)
        return;
    out(", %s (%u)", value_to_name(bgp_notify_major_names, "Unknown Error", code), code);
    switch (code) {
    case 1:
        out(", subcode %s (%u)", value_to_name(bgp_notify_header_error_names, "Unknown", subcode),
            subcode);
        break;
    case 2:
        out(", subcode %s (%u)", value_to_name(bgp_notify_open_error_names, "Unknown", subcode),
            subcode);
        break;
    case 3:
        out(", subcode %s (%u)", value_to_name(bgp_notify_update_error_names, "Unknown", subcode),
            subcode);
        break;
    case 5:
        out(" subcode %s (%u)", value_to_name(bgp_notify_fsm_error_names, "Unknown", subcode),
            subcode);
        break;
    case 7:
        out(" subcode %s (%u)", value_to_name(bgp_notify_capability_error_names, "Unknown", subcode),
            subcode);
        break;
    case 6: {
        out(", subcode %s (%u)", value_to_name(bgp_notify_cease_names, "Unknown", subcode), subcode);
        if (subcode == 1 && length >= 28) {
            uint16_t afi = 0;
            uint8_t safi = 0;
            uint32_t max = 0;
            if (!rd_be16_at(&r, 21, &afi) || !rd_u8_at(&r, 23, &safi) || !rd_be32_at(&r, 24, &max)) {
                out("%s", TRUNC);
                return;
            }
            out(", AFI %s (%u), SAFI %s (%u), Max Prefixes: %u", afi_name(afi), afi,
                safi_name(safi), safi, max);
        } else if ((subcode == 2 || subcode == 4) && length >= 22) {
            uint8_t text_len = 0;
            if (!rd_u8_at(&r, 21, &text_len)) {
                out("%s", TRUNC);
                return;
            }
            uint32_t consumed;
            if (text_len > 128 || text_len > length - 22) {
                out(", invalid Shutdown Communication length");
                consumed = 0;
            } else if (text_len == 0) {
                out(", empty Shutdown Communication");
                consumed = 1;
            } else {
                if (!rd_has_at(&r, 22, text_len)) {
                    out("%s", TRUNC);
                    return;
                }
                out(", Shutdown Communication (length: %u): \"", text_len);
                fn_printn(ctx, r.cur + 22, text_len, ctx->snapend);
                out("\"");
                consumed = text_len + 1u;
            }
            uint32_t rest = length - 21 - consumed;
            if (rest > 0) {
                out(", Data: (length: %u)", rest);
                hex_print_from_start(ctx, "\n\t\t", r.cur + 21 + consumed, rest);
            }
        }
        break;
    }
    default:
        break;
    }
}

void bgp_route_refresh_print(print_context *ctx, const uint8_t *msg, uint32_t length)
{
    printer_out out{ctx, "bgp_route_refresh_print"};
    packet_reader r = reader_of_captured(ctx, msg);
    uint16_t afi = 0;
    uint8_t safi = 0;
    if (!rd_be16_at(&r, 19, &afi) || !rd_u8_at(&r, 22, &safi)) {
        out("%s", TRUNC);
        return;
    }
    if (length < 23)
        return;
    out("\n\t  AFI %s (%u), SAFI %s (%u)", afi_name(afi), afi, safi_name(safi), safi);
    if (ctx->verbose > 1) {
        if (!rd_has(&r, length)) {
            out("%s", TRUNC);
            return;
        }
        print_unknown_data(ctx, msg, "\n\t  ", (int)length);
    }
}

void bgp_update_print(print_context *ctx, const uint8_t *msg, uint32_t length)
{
    printer_out out{ctx, "bgp_update_print"};
    packet_reader r = reader_of_captured(ctx, msg);
    if (!rd_has(&r, HEADER_LEN) || length < HEADER_LEN) {
        out("%s", TRUNC);
        return;
    }
    rd_skip(&r, HEADER_LEN);
    uint32_t left = length - HEADER_LEN;
    uint16_t withdrawn = 0, attr_len = 0;
    if (left < 2 || !rd_be16(&r, &withdrawn)) {
        out("%s", TRUNC);
        return;
    }
    left -= 2;
    if (withdrawn != 0) {
        if (left < withdrawn || !rd_skip(&r, withdrawn)) {
            out("%s", TRUNC);
            return;
        }
        out("\n\t  Withdrawn routes: %d bytes", withdrawn);
        left -= withdrawn;
    }
    if (left < 2 || !rd_be16(&r, &attr_len)) {
        out("%s", TRUNC);
        return;
    }
    left -= 2;
    if (withdrawn == 0 && attr_len == 0 && left == 0) {
        out("\n\t  End-of-Rib Marker (empty NLRI)");
        return;
    }
    uint32_t attrs = attr_len;
    if (attrs > 0) {
        while (attrs > 0) {
            uint8_t flags = 0, type = 0;
            if (attrs < 2 || left < 2 || !rd_u8(&r, &flags) || !rd_u8(&r, &type)) {
                out("%s", TRUNC);
                return;
            }
            attrs -= 2;
            left -= 2;
            uint32_t alen = 0;
            uint32_t field = (flags & 0x10) ? 2 : 1;
            bool got;
            if (field == 2) {
                uint16_t l = 0;
                got = attrs >= 2 && left >= 2 && rd_be16(&r, &l);
                alen = l;
            } else {
                uint8_t l = 0;
                got = attrs >= 1 && left >= 1 && rd_u8(&r, &l);
                alen = l;
            }
            if (!got) {
                out("%s", TRUNC);
                return;
            }
            attrs -= field;
            left -= field;
            out("\n\t  %s (%u), length: %u", value_to_name(bgp_attr_names, "Unknown Attribute", type),
                type, alen);
            bgp_attr_flags_print(ctx, flags);
            if (alen > attrs || alen > left) {
                out("%s", TRUNC);
                return;
            }
            if (!bgp_attr_print(ctx, type, r.cur, alen)) {
                out("%s", TRUNC);
                return;
            }
            // The value lies within the message; it may pass the capture
            // only when the printer needed none of it.
            if (!rd_skip(&r, alen)) {
                out("%s", TRUNC);
                return;
            }
            attrs -= alen;
            left -= alen;
        }
        if (left == 0)
            return;
    }
    out("\n\t  Updated routes:");
    char buf[164];
    while (left > 0) {
        int n = format_ipv4_prefix(ctx, r.cur, left, buf, sizeof buf);
        if (n == NLRI_ILLEGAL_LENGTH) {
            out("\n\t    (illegal prefix length)");
            return;
        }
        if (n < 0) {
            out("%s", TRUNC);
            return;
        }
        out("\n\t    %s", buf);
        rd_skip(&r, (size_t)n);
        left -= (uint32_t)n;
    }
}

int bgp_header_print(print_context *ctx, const uint8_t *msg, uint32_t length)
{
    printer_out out{ctx, "bgp_header_print"};
    packet_reader r = reader_of_captured(ctx, msg);
    uint8_t type = 0;
    if (!rd_has(&r, HEADER_LEN)) {
        out("%s", TRUNC);
        return 0;
    }
    rd_u8_at(&r, 18, &type);
    out("\n\t%s Message (%u), length: %u", value_to_name(bgp_msg_type_names, "Unknown", type), type,
        length);
    switch (type) {
    case MSG_OPEN:
        bgp_open_print(ctx, msg, length);
        break;
    case MSG_UPDATE:
        bgp_update_print(ctx, msg, length);
        break;
    case MSG_NOTIFICATION:
        bgp_notification_print(ctx, msg, length);
        break;
    case MSG_KEEPALIVE:
        break;
    case MSG_ROUTE_REFRESH:
        bgp_route_refresh_print(ctx, msg, length);
        break;
    default:
        if (!rd_has(&r, length)) {
            out("%s", TRUNC);
            return 0;
        }
        out("\n\t  no Message %u decoder", type);
        print_unknown_data(ctx, msg, "\n\t  ", (int)length);
        break;
    }
    return 1;
}

void bgp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "bgp_print"};
    out(": BGP");
    if (ctx->verbose == 0)
        return;
    // The segment's own end bounds every message in it.
    snapend_limit limit(ctx, bytes + length);
    packet_reader seg = reader_of(ctx, bytes, length);
    size_t at = 0, expected = 0;
    for (;;) {
        uint8_t b = 0;
        if (!rd_u8_at(&seg, at, &b))
            break;
        if (b != 0xff) {
            at++;
            continue;
        }
        uint8_t marker[MARKER_LEN];
        if (!rd_copy_at(&seg, at, marker, MARKER_LEN))
            break;
        bool all = true;
        for (uint8_t m : marker)
            all = all && m == 0xff;
        if (!all) {
            at++;
            continue;
        }
        uint16_t msg_len = 0;
        uint8_t type = 0;
        if (!rd_be16_at(&seg, at + 16, &msg_len) || !rd_u8_at(&seg, at + 18, &type)) {
            out(" %s", TRUNC);
            break;
        }
        if (at > expected)
            out(" %s", TRUNC);
        if (msg_len < HEADER_LEN) {
            out("\n[|BGP Bogus header length %u < %u]", msg_len, HEADER_LEN);
            break;
        }
        if (!rd_has_at(&seg, at, msg_len)) {
            out("\n[|BGP %s]", value_to_name(bgp_msg_type_names, "Unknown Message Type", type));
            break;
        }
        if (!bgp_header_print(ctx, seg.cur + at, msg_len))
            break;
        at += msg_len;
        expected = at;
    }
}

void bgp_tcp_port_print(print_context *ctx, const port_payload *p)
{
    bgp_print(ctx, p->bytes, p->length);
}
