// IEEE 802.2 LLC frames and SNAP headers.
#include "printers/core/llc.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "printers/core/ether.h"
#include "printers/core/ip.h"

const value_name llc_sap_names[] = {
    {0x00, "Null"},      {0xff, "Global"},    {0x02, "802.1B I"}, {0x03, "802.1B G"},
    {0x06, "IP"},        {0x04, "SNA"},       {0x0e, "ProWay NM"}, {0x42, "STP"},
    {0x4e, "RS511"},     {0x7e, "ISO8208"},   {0x8e, "ProWay"},   {0xaa, "SNAP"},
    {0xe0, "IPX"},       {0xf0, "NetBeui"},   {0xfe, "OSI"},      {0, nullptr},
};

const value_name llc_cmd_names[] = {
    {0x03, "ui"}, {0xe3, "test"},  {0xaf, "xid"},  {0x63, "ua"},
    {0x43, "disc"}, {0x0f, "dm"}, {0x6f, "sabme"}, {0x87, "frmr"},
    {0, nullptr},
};

const value_name llc_flag_names[] = {
    {0x000, "Command"}, {0x001, "Response"}, {0x010, "Poll"},
    {0x011, "Final"},   {0x100, "Poll"},     {0x101, "Final"},
    {0, nullptr},
};

const value_name llc_ig_flag_names[] = {
    {0, "Individual"},
    {1, "Group"},
    {0, nullptr},
};

const value_name llc_supervisory_names[] = {
    {0, "Receiver Ready"},
    {1, "Receiver not Ready"},
    {2, "Reject"},
    {0, nullptr},
};

const value_name cisco_pid_names[] = {
    {0x2000, "CDP"}, {0x2003, "VTP"},  {0x2004, "DTP"},
    {0x0111, "UDLD"}, {0x010b, "PVST"}, {0x010c, "VLAN Bridge"},
    {0, nullptr},
};

const value_name bridged_pid_names[] = {
    {0x01, "Ethernet + FCS"},    {0x07, "Ethernet w/o FCS"},
    {0x02, "802.4 + FCS"},       {0x08, "802.4 w/o FCS"},
    {0x03, "Token Ring + FCS"},  {0x09, "Token Ring w/o FCS"},
    {0x04, "FDDI + FCS"},        {0x0a, "FDDI w/o FCS"},
    {0x05, "802.6 + FCS"},       {0x0b, "802.6 w/o FCS"},
    {0x0e, "BPDU"},              {0, nullptr},
};

namespace {

enum {
    SAP_IP = 0x06,
    SAP_SNAP = 0xaa,
    SAP_IPX = 0xe0,
    SAP_GLOBAL = 0xff,
};

enum {
    OUI_ENCAP_ETHER = 0x000000,
    OUI_CISCO = 0x00000c,
    OUI_CISCO_90 = 0x0000f8,
    OUI_BRIDGED = 0x0080c2,
    OUI_APPLETALK = 0x080007,
};

const uint8_t U_FRAME_UI = 0x03;
const uint8_t U_FRAME_XID = 0xaf;

// Protocol-identifier names of an organisation code, or none.
const value_name *pid_names_of(uint32_t oui)
{
    switch (oui) {
    case OUI_ENCAP_ETHER:
    case OUI_CISCO_90:
    case OUI_APPLETALK:
        return ethertype_names;
    case OUI_CISCO:
        return cisco_pid_names;
    case OUI_BRIDGED:
        return bridged_pid_names;
    default:
        return nullptr;
    }
}

const char *addr_text(print_context *ctx, const link_address_info *a)
{
    return a->formatter(ctx, a->address);
}

// Undecoded bytes, unless the options keep them back.
void dump(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    if (!ctx->suppress_default_print)
        ctx->default_print_hook(ctx, bytes, length);
}

} // namespace

int snap_print(print_context *ctx, const uint8_t *bp, uint32_t length, uint32_t caplen,
               const link_address_info *src, const link_address_info *dst, uint32_t bridge_pad)
{
    printer_out out{ctx, "snap_print"};
    packet_reader r = reader_of(ctx, bp, caplen);
    uint32_t oui;
    uint16_t pid;
    if (caplen < 5 || length < 5 || !rd_be24_at(&r, 0, &oui) || !rd_be16_at(&r, 3, &pid)) {
        out("[|snap]");
        return 1;
    }
    const value_name *pids = pid_names_of(oui);
    if (ctx->print_link_header)
        out("oui %s (0x%06x), %s %s (0x%04x), length %u: ",
            value_to_name(oui_names, "Unknown", oui), oui, oui == 0 ? "ethertype" : "pid",
            value_to_name(pids, "Unknown", pid), pid, length - 5);
    const uint8_t *payload = bp + 5;
    length -= 5;
    caplen -= 5;

    if (oui == OUI_ENCAP_ETHER || oui == OUI_CISCO_90 || (oui == OUI_APPLETALK && pid == 0x809b)) {
        // The identifier is an ethertype.
        int rc = ethertype_print(ctx, pid, payload, length, caplen, src, dst);
        if (rc != 0)
            return rc;
    } else if (snap_fn fn = find_snap_printer(oui, pid)) {
        snap_payload p = {oui, pid, payload, length, caplen, src, dst, bridge_pad};
        fn(ctx, &p);
        return 1;
    }

    if (ctx->print_link_header)
        return 0;
    if (src != nullptr && dst != nullptr)
        out("%s > %s ", addr_text(ctx, src), addr_text(ctx, dst));
    if (oui == 0)
        out("SNAP, ethertype %s (0x%04x), length %u: ",
            value_to_name(ethertype_names, "Unknown", pid), pid, length);
    else
        out("SNAP, oui %s (0x%06x), pid %s (0x%04x), length %u: ",
            value_to_name(oui_names, "Unknown", oui), oui, value_to_name(pids, "Unknown", pid),
            pid, length);
    return 0;
}

int llc_print(print_context *ctx, const uint8_t *bp, uint32_t length, uint32_t caplen,
              const link_address_info *src, const link_address_info *dst)
{
    printer_out out{ctx, "llc_print"};
    // Only bytes that are both captured and in the frame count.
    size_t avail = ctx_captured(ctx, bp);
    if (caplen > avail)
        caplen = (uint32_t)avail;
    packet_reader r = reader_of(ctx, bp, caplen);
    if (caplen < 3) {
        out("[|llc]");
        dump(ctx, bp, caplen);
        return (int)caplen;
    }
    if (length < 3) {
        out("[|llc]");
        dump(ctx, bp, caplen);
        return (int)length;
    }
    uint8_t dsap_field = 0, ssap_field = 0, c = 0;
    rd_u8_at(&r, 0, &dsap_field);
    rd_u8_at(&r, 1, &ssap_field);
    rd_u8_at(&r, 2, &c);
    uint16_t control = 0;
    uint32_t hdrlen;
    bool u_frame = (c & 0x03) == 0x03;
    if (u_frame) {
        control = c;
        hdrlen = 3;
    } else {
        if (caplen < 4) {
            out("[|llc]");
            dump(ctx, bp, caplen);
            return (int)caplen;
        }
        if (length < 4) {
            out("[|llc]");
            dump(ctx, bp, caplen);
            return (int)length;
        }
        rd_le16_at(&r, 2, &control);
        hdrlen = 4;
    }

    if (dsap_field == SAP_GLOBAL && ssap_field == SAP_GLOBAL) {
        // Novell's raw 802.3: IPX right after the length field.
        if (ctx->print_link_header)
            out("IPX 802.3: ");
        if (payload_fn ipx = find_payload_printer("ipx"))
            ipx(ctx, bp, length);
        else
            dump(ctx, bp, caplen);
        return 0;
    }

    uint8_t dsap = dsap_field & 0xfe;
    uint8_t ssap = ssap_field & 0xfe;
    if (ctx->print_link_header) {
        out("LLC, dsap %s (0x%02x) %s, ssap %s (0x%02x) %s",
            value_to_name(llc_sap_names, "Unknown", dsap), dsap,
            value_to_name(llc_ig_flag_names, "Unknown", dsap_field & 0x01),
            value_to_name(llc_sap_names, "Unknown", ssap), ssap,
            value_to_name(llc_flag_names, "Unknown", ssap_field & 0x01));
        if (u_frame)
            out(", ctrl 0x%02x: ", control);
        else
            out(", ctrl 0x%04x: ", control);
    }

    const uint8_t *payload = bp + hdrlen;
    uint32_t frame_length = length;
    length -= hdrlen;
    caplen -= hdrlen;

    if (dsap == ssap) {
        if (dsap == SAP_SNAP && control == U_FRAME_UI) {
            int rc = snap_print(ctx, payload, length, caplen, src, dst, 2);
            return rc != 0 ? (int)hdrlen + 5 : -((int)hdrlen + 5);
        }
        if (llc_sap_fn fn = find_llc_sap_printer(dsap)) {
            if (dsap == SAP_IPX && control == U_FRAME_UI && ctx->print_link_header)
                out("IPX 802.2: ");
            llc_payload p = {control, payload, length, caplen, src, dst};
            if (fn(ctx, &p))
                return (int)hdrlen;
        }
    }

    if (!ctx->print_link_header) {
        if (dsap == ssap) {
            const char *name = value_to_name(llc_sap_names, "Unknown DSAP 0x%02x", dsap);
            if (src == nullptr || dst == nullptr)
                out("%s ", name);
            else
                out("%s > %s %s ", addr_text(ctx, src), addr_text(ctx, dst), name);
        } else {
            const char *sname = value_to_name(llc_sap_names, "Unknown SSAP 0x%02x", ssap);
            const char *dname = value_to_name(llc_sap_names, "Unknown DSAP 0x%02x", dsap);
            if (src == nullptr || dst == nullptr)
                out("%s > %s ", sname, dname);
            else
                out("%s %s > %s %s ", addr_text(ctx, src), sname, addr_text(ctx, dst), dname);
        }
    }

    if (u_frame) {
        uint8_t cmd = control & 0xef;
        out("Unnumbered, %s, Flags [%s], length %u", value_to_name(llc_cmd_names, "%02x", cmd),
            value_to_name(llc_flag_names, "?", (ssap_field & 0x01) | (control & 0x10)),
            frame_length);
        if (cmd == U_FRAME_XID) {
            if (length == 0)
                return (int)hdrlen;
            packet_reader x = reader_of(ctx, payload, caplen);
            uint8_t format;
            if (caplen < 1 || !rd_u8_at(&x, 0, &format)) {
                out("[|llc]");
                return (int)hdrlen;
            }
            if (format == 0x81) {
                uint8_t b1, b2;
                if (caplen >= 3 && length >= 3 && rd_u8_at(&x, 1, &b1) && rd_u8_at(&x, 2, &b2)) {
                    out(": %02x %02x", b1, b2);
                } else {
                    out("[|llc]");
                    dump(ctx, payload, caplen);
                }
                return (int)hdrlen;
            }
        }
        return -(int)hdrlen;
    }
    if ((control & 0x01) == 0x01) {
        out("Supervisory, %s, rcv seq %u, Flags [%s], length %u",
            value_to_name(llc_supervisory_names, "?", (control >> 2) & 0x03), control >> 9,
            value_to_name(llc_flag_names, "?", (ssap_field & 0x01) | (control & 0x100)),
            frame_length);
        return (int)hdrlen;
    }
    out("Information, send seq %u, rcv seq %u, Flags [%s], length %u", (control >> 1) & 0x7f,
        control >> 9, value_to_name(llc_flag_names, "?", (ssap_field & 0x01) | (control & 0x100)),
        frame_length);
    return -(int)hdrlen;
}

bool ip_llc_print(print_context *ctx, const llc_payload *p)
{
    if (p->control != U_FRAME_UI)
        return false;
    ip_print(ctx, p->bytes, p->length);
    return true;
}

void bridged_ether_snap_print(print_context *ctx, const snap_payload *p)
{
    printer_out out{ctx, "snap_print"};
    if (p->caplen < p->bridge_pad || p->length < p->bridge_pad ||
        !ctx_readable(ctx, p->bytes, p->bridge_pad)) {
        out("[|snap]");
        return;
    }
    ether_print(ctx, p->bytes + p->bridge_pad, p->length - p->bridge_pad,
                p->caplen - p->bridge_pad, nullptr, nullptr);
}
