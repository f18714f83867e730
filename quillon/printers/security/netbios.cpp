// NetBIOS transports of SMB: the session service (TCP 139), SMB directly
// over TCP (445), the name service (UDP 137), the datagram service (UDP
// 138), NetBIOS Frames over LLC and NetBIOS over IPX. Each prints its own
// header and hands an SMB message it finds to print_smb.
#include "printers/security/netbios.h"

#include "engine/names.h"
#include "engine/reader.h"
#include "printers/security/smb.h"
#include "printers/security/smb-template.h"

namespace {

const char TRUNCATED[] = "[|SMB]";

const value_name nbt_name_opcode_names[] = {
    {0, "QUERY"},
    {5, "REGISTRATION"},
    {6, "RELEASE"},
    {7, "WACK"},
    {8, "REFRESH(8)"},
    {9, "REFRESH"},
    {15, "MULTIHOMED REGISTRATION"},
    {0, nullptr},
};

// One NBF command: its name and the templates below -vv and at -vv.
struct nbf_command {
    const char *name;    // null: not a known command
    const char *brief;   // or null
    const char *verbose; // or null
};

const nbf_command nbf_command_table[32] = {
    /* 0x00 */ {"Add Group Name Query", ", [P23]Name to add=[n2]#",
                "[P5]ResponseCorrelator=[w]\n[P16]Name to add=[n2]\n"},
    /* 0x01 */ {"Add Name Query", ", [P23]Name to add=[n2]#",
                "[P5]ResponseCorrelator=[w]\n[P16]Name to add=[n2]\n"},
    /* 0x02 */ {"Name In Conflict", nullptr, nullptr},
    /* 0x03 */ {"Status Query", nullptr, nullptr},
    /* 0x04 */ {nullptr, nullptr, nullptr},
    /* 0x05 */ {nullptr, nullptr, nullptr},
    /* 0x06 */ {nullptr, nullptr, nullptr},
    /* 0x07 */ {"Terminate Trace", nullptr, nullptr},
    /* 0x08 */ {"Datagram", nullptr, "[P7]Destination=[n2]\nSource=[n2]\n"},
    /* 0x09 */ {"Broadcast Datagram", nullptr, "[P7]Destination=[n2]\nSource=[n2]\n"},
    /* 0x0A */ {"Name Query", ", [P7]Name=[n2]#",
                "[P1]SessionNumber=[B]\nNameType=[B][P2]\nResponseCorrelator=[w]\nName=[n2]\n"
                "Name of sender=[n2]\n"},
    /* 0x0B */ {nullptr, nullptr, nullptr},
    /* 0x0C */ {nullptr, nullptr, nullptr},
    /* 0x0D */ {"Add Name Response", ", [P1]GroupName=[w] [P4]Destination=[n2] Source=[n2]#",
                "AddNameInProcess=[B]\nGroupName=[w]\nTransmitCorrelator=[w][P2]\n"
                "Destination=[n2]\nSource=[n2]\n"},
    /* 0x0E */ {"Name Recognized", nullptr,
                "[P1]Data2=[w]\nTransmitCorrelator=[w]\nResponseCorelator=[w]\n"
                "Destination=[n2]\nSource=[n2]\n"},
    /* 0x0F */ {"Status Response", nullptr, nullptr},
    /* 0x10 */ {nullptr, nullptr, nullptr},
    /* 0x11 */ {nullptr, nullptr, nullptr},
    /* 0x12 */ {nullptr, nullptr, nullptr},
    /* 0x13 */ {"Terminate Trace", nullptr, nullptr},
    /* 0x14 */ {"Data Ack", nullptr,
                "[P3]TransmitCorrelator=[w][P2]\nRemoteSessionNumber=[B]\n"
                "LocalSessionNumber=[B]\n"},
    /* 0x15 */ {"Data First/Middle", nullptr,
                "Flags=[{RECEIVE_CONTINUE|NO_ACK||PIGGYBACK_ACK_INCLUDED|}]\n"
                "ResyncIndicator=[w][P2]\nResponseCorelator=[w]\nRemoteSessionNumber=[B]\n"
                "LocalSessionNumber=[B]\n"},
    /* 0x16 */ {"Data Only/Last", nullptr,
                "Flags=[{|NO_ACK|PIGGYBACK_ACK_ALLOWED|PIGGYBACK_ACK_INCLUDED|}]\n"
                "ResyncIndicator=[w][P2]\nResponseCorelator=[w]\nRemoteSessionNumber=[B]\n"
                "LocalSessionNumber=[B]\n"},
    /* 0x17 */ {"Session Confirm", nullptr,
                "Data1=[B]\nData2=[w]\nTransmitCorrelator=[w]\nResponseCorelator=[w]\n"
                "RemoteSessionNumber=[B]\nLocalSessionNumber=[B]\n"},
    /* 0x18 */ {"Session End", nullptr,
                "[P1]Data2=[w][P4]\nRemoteSessionNumber=[B]\nLocalSessionNumber=[B]\n"},
    /* 0x19 */ {"Session Initialize", nullptr,
                "Data1=[B]\nData2=[w]\nTransmitCorrelator=[w]\nResponseCorelator=[w]\n"
                "RemoteSessionNumber=[B]\nLocalSessionNumber=[B]\n"},
    /* 0x1A */ {"No Receive", nullptr,
                "Flags=[{|SEND_NO_ACK|}]\nDataBytesAccepted=[b][P4]\nRemoteSessionNumber=[B]\n"
                "LocalSessionNumber=[B]\n"},
    /* 0x1B */ {"Receive Outstanding", nullptr,
                "[P1]DataBytesAccepted=[b][P4]\nRemoteSessionNumber=[B]\nLocalSessionNumber=[B]\n"},
    /* 0x1C */ {"Receive Continue", nullptr,
                "[P2]TransmitCorrelator=[w]\n[P2]RemoteSessionNumber=[B]\nLocalSessionNumber=[B]\n"},
    /* 0x1D */ {nullptr, nullptr, nullptr},
    /* 0x1E */ {nullptr, nullptr, nullptr},
    /* 0x1F */ {"Session Alive", nullptr, nullptr},
};

// The reason texts of a session reject (0x80 to 0x83).
const char *reject_reason(uint8_t reason)
{
    switch (reason) {
    case 0x80:
        return "Not listening on called name";
    case 0x81:
        return "Not listening for calling name";
    case 0x82:
        return "Called name not present";
    case 0x83:
        return "Called name present, but insufficient resources";
    default:
        return nullptr;
    }
}

} // namespace

void nbt_tcp_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    printer_out out{ctx, "nbt_tcp_print"};
    smb_buffer_start = data;
    packet_reader r = reader_of_captured(ctx, data);
    uint32_t caplen = (uint32_t)rd_left(&r);
    uint8_t type;
    uint16_t nbt_len;
    if (length < 4 || caplen < 4 || !rd_u8_at(&r, 0, &type) || !rd_be16_at(&r, 2, &nbt_len)) {
        out("%s", TRUNCATED);
        return;
    }
    const uint8_t *captured_end = r.end;
    uint32_t remaining = length - 4;
    uint32_t captured_remaining = caplen - 4;

    if (ctx->verbose < 2) {
        out(" NBT Session Packet: ");
        switch (type) {
        case 0x00:
            out("Session Message");
            break;
        case 0x81:
            out("Session Request");
            break;
        case 0x82:
            out("Session Granted");
            break;
        case 0x85:
            out("Session Keepalive");
            break;
        case 0x83: {
            // The reject carries one reason byte after the header.
            uint8_t reason;
            if (nbt_len < 1 || remaining < 1 || captured_remaining < 1 ||
                !rd_u8_at(&r, 4, &reason)) {
                out("%s", TRUNCATED);
                return;
            }
            out("Session Reject, ");
            if (const char *text = reject_reason(reason))
                out("%s", text);
            else
                out("Unspecified error 0x%X", reason);
            break;
        }
        default:
            smb_fdata(ctx, data, "Unknown packet type [rB]", captured_end, 0);
            break;
        }
        return;
    }

    out("\n>>> NBT Session Packet\n");
    switch (type) {
    case 0x00: {
        const uint8_t *p =
            smb_fdata(ctx, data, "[P1]NBT Session Message\nFlags=[B]\nLength=[rd]\n", data + 4, 0);
        if (p == nullptr)
            break;
        if (nbt_len >= 4 && captured_remaining >= 4 && smb_header_at(ctx, p, captured_end)) {
            if (nbt_len > captured_remaining) {
                if (nbt_len > remaining)
                    out("WARNING: Packet is continued in later TCP segments\n");
                else
                    out("WARNING: Short packet. Try increasing the snap length by %d\n",
                        (int)(nbt_len - captured_remaining));
            }
            print_smb(ctx, p, smb_clip(p, nbt_len, captured_end));
        } else {
            out("Session packet:(raw data or continuation?)\n");
        }
        break;
    }
    case 0x81:
        smb_fdata(ctx, data,
                  "[P1]NBT Session Request\nFlags=[B]\nLength=[rd]\nDestination=[n1]\n"
                  "Source=[n1]\n",
                  captured_end, 0);
        break;
    case 0x82:
        smb_fdata(ctx, data, "[P1]NBT Session Granted\nFlags=[B]\nLength=[rd]\n", captured_end, 0);
        break;
    case 0x83: {
        const uint8_t *p = smb_fdata(
            ctx, data, "[P1]NBT SessionReject\nFlags=[B]\nLength=[rd]\nReason=[B]\n",
            captured_end, 0);
        uint8_t reason;
        if (p != nullptr && nbt_len >= 1 && captured_remaining >= 1 &&
            rd_u8_at(&r, 4, &reason)) {
            if (const char *text = reject_reason(reason))
                out("%s\n", text);
            else
                out("Unspecified error 0x%X\n", reason);
        }
        break;
    }
    case 0x85:
        smb_fdata(ctx, data, "[P1]NBT Session Keepalive\nFlags=[B]\nLength=[rd]\n", captured_end,
                  0);
        break;
    default:
        smb_fdata(ctx, data, "NBT - Unknown packet type\nType=[B]\n", captured_end, 0);
        break;
    }
    out("\n");
}

void smb_tcp_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    printer_out out{ctx, "smb_tcp_print"};
    smb_buffer_start = data;
    packet_reader r = reader_of_captured(ctx, data);
    uint32_t caplen = (uint32_t)rd_left(&r);
    uint32_t smb_len;
    if (length < 4 || caplen < 4 || !rd_be24_at(&r, 1, &smb_len)) {
        out("%s", TRUNCATED);
        return;
    }
    const uint8_t *captured_end = r.end;
    uint32_t remaining = length - 4;
    uint32_t captured_remaining = caplen - 4;
    const uint8_t *header = data + 4;
    if (smb_len >= 4 && captured_remaining >= 4 && smb_header_at(ctx, header, captured_end)) {
        if (smb_len <= captured_remaining)
            out(" ");
        else if (smb_len > remaining)
            out(" WARNING: Packet is continued in later TCP segments\n");
        else
            out(" WARNING: Short packet. Try increasing the snap length by %d\n",
                (int)(smb_len - captured_remaining));
        print_smb(ctx, header, smb_clip(header, smb_len, captured_end));
    } else {
        out(" SMB-over-TCP packet:(raw data or continuation?)\n");
    }
}

void nbt_udp137_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    printer_out out{ctx, "nbt_udp137_print"};
    if (length == 0)
        return;
    smb_buffer_start = data;
    packet_reader h = reader_of_captured(ctx, data);
    uint16_t id, qdcount, ancount, nscount, arcount;
    uint8_t b2, b3;
    if (!rd_has(&h, 12) || !rd_be16_at(&h, 0, &id) || !rd_u8_at(&h, 2, &b2) ||
        !rd_u8_at(&h, 3, &b3) || !rd_be16_at(&h, 4, &qdcount) || !rd_be16_at(&h, 6, &ancount) ||
        !rd_be16_at(&h, 8, &nscount) || !rd_be16_at(&h, 10, &arcount)) {
        out("%s", TRUNCATED);
        return;
    }
    const uint8_t *maxbuf = data + length;
    bool response = (b2 & 0x80) != 0;
    int opcode = (b2 >> 3) & 0xF;
    int rcode = b3 & 0xF;
    if (ctx->verbose > 1)
        out("\n>>> ");
    out("NBT UDP PACKET(137): %s", value_to_name(nbt_name_opcode_names, "OPUNKNOWN", (uint32_t)opcode));
    if (response)
        out("; %s", rcode != 0 ? "NEGATIVE" : "POSITIVE");
    out("; %s; %s", response ? "RESPONSE" : "REQUEST", (b3 & 0x10) != 0 ? "BROADCAST" : "UNICAST");
    if (ctx->verbose < 2)
        return;

    out("\nTrnID=0x%X\nOpCode=%d\nNmFlags=0x%X\nRcode=%d\nQueryCount=%d\nAnswerCount=%d\n"
        "AuthorityCount=%d\nAddressRecCount=%d\n",
        id, opcode, ((b2 & 7) << 4) + (b3 >> 4), rcode, qdcount, ancount, nscount, arcount);
    uint32_t total = (uint32_t)ancount + nscount + arcount;
    if (qdcount > 100 || total > 100) {
        out("Corrupt packet??\n");
        return;
    }

    // Readable bytes of the message from p: captured and before its end.
    auto fields = [&](const uint8_t *p) { return reader_of(ctx, p, smb_left(p, maxbuf)); };

    const uint8_t *p = data + 12;
    if (qdcount != 0) {
        out("QuestionRecords:\n");
        for (uint32_t i = 0; i < qdcount; i++) {
            p = smb_fdata(ctx, p, "|Name=[n1]\nQuestionType=[rw]\nQuestionClass=[rw]\n#", maxbuf, 0);
            if (p == nullptr) {
                out("\n");
                return;
            }
        }
    }
    if (total != 0) {
        out("\nResourceRecords:\n");
        for (uint32_t i = 0; i < total; i++) {
            p = smb_fdata(ctx, p, "Name=[n1]\n#", maxbuf, 0);
            if (p == nullptr) {
                out("\n");
                return;
            }
            packet_reader f = fields(p);
            uint16_t rtype;
            if (!rd_be16_at(&f, 0, &rtype)) {
                out("%s", TRUNCATED);
                return;
            }
            p = smb_fdata(ctx, p, "ResType=[rw]\nResClass=[rw]\nTTL=[rD]\n", smb_clip(p, 8, maxbuf), 0);
            if (p == nullptr) {
                out("\n");
                return;
            }
            f = fields(p);
            uint16_t rdlen;
            if (!rd_be16_at(&f, 0, &rdlen)) {
                out("%s", TRUNCATED);
                return;
            }
            out("ResourceLength=%d\nResourceData=\n", rdlen);
            p += 2;
            const uint8_t *rdata = p;
            const uint8_t *rdend = smb_clip(rdata, rdlen, maxbuf);
            if (rdlen == 6) {
                p = smb_fdata(ctx, p, "AddrType=[rw]\nAddress=[b.b.b.b]\n", rdend, 0);
                if (p == nullptr) {
                    out("\n");
                    return;
                }
            } else if (rtype == 0x21) {
                // Node status: the names, then statistics that are not
                // printed; the next record follows the record's data.
                f = fields(p);
                uint8_t numnames;
                if (!rd_u8_at(&f, 0, &numnames)) {
                    out("%s", TRUNCATED);
                    return;
                }
                p = smb_fdata(ctx, p, "NumNames=[B]\n", p + 1, 0);
                if (p == nullptr) {
                    out("\n");
                    return;
                }
                for (uint32_t n = 0; n < numnames && smb_left(p, rdend) >= 18; n++) {
                    p = smb_fdata(ctx, p, "Name=[n2]\t#", rdend, 0);
                    if (p == nullptr) {
                        out("\n");
                        return;
                    }
                    f = fields(p);
                    uint8_t nflags;
                    if (!rd_u8_at(&f, 0, &nflags)) {
                        out("%s", TRUNCATED);
                        return;
                    }
                    if (nflags & 0x80)
                        out("<GROUP> ");
                    switch (nflags & 0x60) {
                    case 0x00:
                        out("B ");
                        break;
                    case 0x20:
                        out("P ");
                        break;
                    case 0x40:
                        out("M ");
                        break;
                    default:
                        out("_ ");
                        break;
                    }
                    if (nflags & 0x10)
                        out("<DEREGISTERING> ");
                    if (nflags & 0x08)
                        out("<CONFLICT> ");
                    if (nflags & 0x04)
                        out("<ACTIVE> ");
                    if (nflags & 0x02)
                        out("<PERMANENT> ");
                    out("\n");
                    p += 2;
                }
                p = smb_clip(rdata, rdlen, maxbuf);
            } else {
                smb_print_data(ctx, p, (int32_t)smb_left(p, rdend));
                p = rdend;
            }
        }
    }
    if (smb_left(p, maxbuf) != 0)
        smb_fdata(ctx, p, "AdditionalData:\n", maxbuf, 0);
    out("\n");
}

void nbt_udp138_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    printer_out out{ctx, "nbt_udp138_print"};
    packet_reader r = reader_of(ctx, data, length);
    const uint8_t *end = r.end;
    if (rd_left(&r) == 0)
        return;
    smb_buffer_start = data;
    if (ctx->verbose < 2) {
        out("NBT UDP PACKET(138)");
        return;
    }
    const uint8_t *p = smb_fdata(ctx, data,
                                 "\n>>> NBT UDP PACKET(138) Res=[rw] ID=[rw] IP=[b.b.b.b] Port=[rd] "
                                 "Length=[rd] Res2=[rw]\nSourceName=[n1]\nDestName=[n1]\n#",
                                 end, 0);
    if (p != nullptr && smb_header_at(ctx, p, end))
        print_smb(ctx, p, end);
    out("\n");
}

void netbeui_print(print_context *ctx, uint16_t control, const uint8_t *data, uint32_t length)
{
    printer_out out{ctx, "netbeui_print"};
    packet_reader r = reader_of(ctx, data, length);
    const uint8_t *end = r.end;
    smb_buffer_start = data;
    uint16_t hlen;
    uint8_t command;
    if (!ctx_readable(ctx, data, 5) || !rd_le16_at(&r, 0, &hlen) || !rd_u8_at(&r, 4, &command)) {
        out("%s", TRUNCATED);
        return;
    }
    const uint8_t *payload = smb_clip(data, hlen, end);
    const uint8_t *p;
    if (ctx->verbose < 2) {
        out("NBF Packet: ");
        p = smb_fdata(ctx, data, "[P5]#", end, 0);
    } else {
        out("\n>>> NBF Packet\nType=0x%X ", control);
        p = smb_fdata(ctx, data, "Length=[d] Signature=[w] Command=[B]\n#", end, 0);
    }
    if (p == nullptr) {
        out("\n");
        return;
    }
    const nbf_command *c = command < 32 ? &nbf_command_table[command] : nullptr;
    if (c != nullptr && c->name != nullptr) {
        if (ctx->verbose < 2) {
            out("%s", c->name);
            if (c->brief != nullptr)
                p = smb_fdata(ctx, p, c->brief, payload, 0);
        } else {
            out("%s:\n", c->name);
            if (c->verbose != nullptr)
                p = smb_fdata(ctx, p, c->verbose, payload, 0);
            else
                out("\n");
        }
    } else {
        p = smb_fdata(ctx, p, ctx->verbose < 2 ? "Unknown NBF Command#" : "Unknown NBF Command\n",
                      payload, 0);
    }
    if (ctx->verbose < 2)
        return;
    if (p != nullptr && smb_left(payload, end) >= 4 &&
        (command == 0x08 || command == 0x09 || command == 0x15 || command == 0x16)) {
        if (smb_header_at(ctx, payload, end)) {
            print_smb(ctx, payload, end);
        } else {
            for (uint32_t i = 0; i < 128 && smb_left(payload + i, end) >= 4; i++) {
                if (smb_header_at(ctx, payload + i, end)) {
                    out("found SMB packet at %u\n", i);
                    print_smb(ctx, payload + i, end);
                    break;
                }
            }
        }
    }
    out("\n");
}

void ipx_netbios_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    printer_out out{ctx, "ipx_netbios_print"};
    packet_reader r = reader_of(ctx, data, length);
    const uint8_t *end = r.end;
    smb_buffer_start = data;
    for (uint32_t i = 0; i < 128; i++) {
        if (smb_left(data + i, end) < 4)
            return;
        if (smb_header_at(ctx, data + i, end)) {
            smb_fdata(ctx, data, "\n>>> IPX transport ", data + i, 0);
            print_smb(ctx, data + i, end);
            out("\n");
            return;
        }
    }
    smb_fdata(ctx, data, "\n>>> Unknown IPX ", end, 0);
}

void nbt_tcp_port_print(print_context *ctx, const port_payload *p)
{
    nbt_tcp_print(ctx, p->bytes, p->length);
}

void smb_tcp_port_print(print_context *ctx, const port_payload *p)
{
    smb_tcp_print(ctx, p->bytes, p->length);
}

void nbt_udp137_port_print(print_context *ctx, const port_payload *p)
{
    nbt_udp137_print(ctx, p->bytes, p->length);
}

void nbt_udp138_port_print(print_context *ctx, const port_payload *p)
{
    nbt_udp138_print(ctx, p->bytes, p->length);
}

bool netbeui_llc_print(print_context *ctx, const llc_payload *p)
{
    // Information frames (bit 0 clear) and UI frames carry NetBIOS Frames.
    if ((p->control & 1) != 0 && p->control != 3)
        return false;
    netbeui_print(ctx, p->control, p->bytes, p->length);
    return true;
}
