// Telnet commands at the start of a segment, and TFTP packets. A
// sub-negotiation is complete only with IAC SE inside the segment.
#include "printers/app/telnet.h"

#include <stdio.h>

#include "engine/dump.h"
#include "engine/reader.h"

const value_name tftp_opcode_names[] = {
    {1, "RRQ"}, {2, "WRQ"}, {3, "DATA"}, {4, "ACK"}, {5, "ERROR"}, {6, "OACK"}, {0, nullptr},
};

const value_name tftp_error_names[] = {
    {0, "EUNDEF"}, {1, "ENOTFOUND"}, {2, "EACCESS"}, {3, "ENOSPACE"}, {4, "EBADOP"},
    {5, "EBADID"}, {6, "EEXISTS"},   {7, "ENOUSER"}, {0, nullptr},
};

namespace {

const uint8_t IAC = 255, SE = 240, SB = 250, WILL = 251, WONT = 252, DO = 253, DONT = 254;
const uint8_t OPT_AUTHENTICATION = 37, OPT_ENCRYPT = 38;

const char *const telnet_command_names[] = {
    "EOF", "SUSP", "ABORT", "EOR", "SE", "NOP", "DMARK", "BRK", "IP", "AO",
    "AYT", "EC",   "EL",    "GA",  "SB", "WILL", "WONT", "DO",  "DONT", "IAC",
};
const char *const telnet_option_names[] = {
    "BINARY", "ECHO", "RCP", "SUPPRESS GO AHEAD", "NAME", "STATUS", "TIMING MARK", "RCTE", "NAOL",
    "NAOP", "NAOCRD", "NAOHTS", "NAOHTD", "NAOFFD", "NAOVTS", "NAOVTD", "NAOLFD", "EXTEND ASCII",
    "LOGOUT", "BYTE MACRO", "DATA ENTRY TERMINAL", "SUPDUP", "SUPDUP OUTPUT", "SEND LOCATION",
    "TERMINAL TYPE", "END OF RECORD", "TACACS UID", "OUTPUT MARKING", "TTYLOC", "3270 REGIME",
    "X.3 PAD", "NAWS", "TSPEED", "LFLOW", "LINEMODE", "XDISPLOC", "OLD-ENVIRON", "AUTHENTICATION",
    "ENCRYPT", "NEW-ENVIRON",
};
const char *const telnet_subopt_qualifier_names[] = {"IS", "SEND", "INFO"};
const char *const telnet_auth_qualifier_names[] = {"IS", "SEND", "REPLY", "NAME"};
const char *const telnet_auth_type_names[] = {
    "NULL", "KERBEROS_V4", "KERBEROS_V5", "SPX", "MINK", "SRP", "RSA", "SSL", nullptr, nullptr,
    "LOKI", "SSA", "KEA_SJ", "KEA_SJ_INTEG", "DSS", "NTLM",
};
const char *const telnet_encrypt_qualifier_names[] = {
    "IS", "SUPPORT", "REPLY", "START", "END", "REQUEST-START", "REQUEST-END", "END_KEYID", "DEC_KEYID",
};
const char *const telnet_encrypt_type_names[] = {
    "NULL", "DES_CFB64", "DES_OFB64", "DES3_CFB64", "DES3_OFB64", nullptr,
    "CAST5_40_CFB64", "CAST5_40_OFB64", "CAST128_CFB64", "CAST128_OFB64",
};

// The name at `value`, or the value as "%#x" in one static buffer.
template <size_t N> const char *name_or_id(const char *const (&names)[N], unsigned value)
{
    static char buf[20];
    if (value < N && names[value] != nullptr)
        return names[value];
    snprintf(buf, sizeof buf, "%#x", value);
    return buf;
}

const char *command_name(uint8_t c) { return name_or_id(telnet_command_names, (unsigned)c - 236); }

} // namespace

int telnet_parse(print_context *ctx, const uint8_t *bytes, uint32_t length, int print)
{
    printer_out out{ctx, "telnet_parse"};
    packet_reader r = reader_of_captured(ctx, bytes);
    // Byte i inside `length`: false with -1 due when it is not; *cut when
    // the capture ends first.
    bool cut = false;
    auto byte = [&](uint32_t i, uint8_t *c) {
        if (i >= length)
            return false;
        if (!rd_u8_at(&r, i, c)) {
            cut = true;
            return false;
        }
        return true;
    };
    auto fail = [&]() {
        if (cut)
            out(" [|telnet]");
        return -1;
    };
    uint8_t c, cmd, opt;
    if (!byte(0, &c) || c != IAC || !byte(1, &cmd))
        return fail();
    if (cmd == IAC) {
        if (print)
            out("IAC IAC");
        return 2;
    }
    if (cmd < 236)
        return -1;
    if (cmd != SB && cmd != WILL && cmd != WONT && cmd != DO && cmd != DONT) {
        if (print)
            out("%s", command_name(cmd));
        return 2;
    }
    if (!byte(2, &opt))
        return fail();
    if (print) {
        if (opt < 40)
            out("%s %s", command_name(cmd), telnet_option_names[opt]);
        else
            out("%s %#x", command_name(cmd), opt);
    }
    if (cmd != SB)
        return 3;
    // IAC SE inside `length`, every byte on the way captured.
    uint32_t p = 3;
    for (;; p++) {
        uint8_t a, b;
        if (p + 1 >= length)
            return -1;
        if (!byte(p, &a) || !byte(p + 1, &b))
            return fail();
        if (a == IAC && b == SE)
            break;
    }
    if (print) {
        uint32_t i = 3;
        uint8_t d;
        if (i < p) {
            byte(i++, &d);
            if (opt == OPT_AUTHENTICATION) {
                out(" %s", name_or_id(telnet_auth_qualifier_names, d));
                if (i < p) {
                    byte(i++, &d);
                    out(" %s", name_or_id(telnet_auth_type_names, d));
                }
            } else if (opt == OPT_ENCRYPT) {
                out(" %s", name_or_id(telnet_encrypt_qualifier_names, d));
                if (i < p) {
                    byte(i++, &d);
                    out(" %s", name_or_id(telnet_encrypt_type_names, d));
                }
            } else {
                out(" %s", name_or_id(telnet_subopt_qualifier_names, d));
            }
        }
        for (; i < p; i++) {
            byte(i, &d);
            out(" %#x", d);
        }
        out(" SE");
    }
    return (int)p + 2;
}

void telnet_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "telnet_print"};
    if (length == 0)
        return;
    if (!ctx_readable(ctx, bytes, 1)) {
        out(" [|telnet]");
        return;
    }
    bool hex = ctx->hex_ascii_dump && ctx->verbose > 2;
    bool first = true;
    uint32_t offset = 0;
    uint8_t c;
    packet_reader r = reader_of_captured(ctx, bytes);
    while (length > 0 && rd_u8_at(&r, offset, &c) && c == IAC) {
        int size = telnet_parse(ctx, bytes + offset, length, 0);
        if (size < 0)
            break;
        if (hex) {
            if (first)
                out("\nTelnet:");
            hex_print_with_offset(ctx, "\n", bytes + offset, (uint32_t)size, offset);
            if (size < 9)
                out("%*s\t", 24 - 3 * size, "");
            else
                out("\n\t\t\t\t");
        } else {
            out("%s", first ? " [telnet " : ", ");
        }
        telnet_parse(ctx, bytes + offset, length, 1);
        first = false;
        offset += (uint32_t)size;
        length -= (uint32_t)size;
    }
    if (!first)
        out("%s", hex ? "\n" : "]");
}

void tftp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "tftp_print"};
    const char TRUNC[] = " [|tftp]";
    out(" %d", (int)length);
    packet_reader r = reader_of(ctx, bytes, length);
    uint16_t opcode, v;
    if (length < 2 || !rd_be16(&r, &opcode)) {
        out("%s", TRUNC);
        return;
    }
    const char *name = value_to_name(tftp_opcode_names, nullptr, opcode);
    if (opcode < 1 || opcode > 6) {
        out(" %s", value_to_name(nullptr, "tftp-#%d", opcode));
        return;
    }
    out(" %s", name);
    // A NUL-ended field at the reader: false when it has no NUL.
    auto field = [&]() {
        uint32_t used = fn_printztn(ctx, r.cur, (uint32_t)rd_left(&r), r.end);
        if (used == 0)
            return false;
        rd_skip(&r, used);
        return true;
    };
    // Options while bytes of the packet remain (captured or not).
    auto options = [&]() {
        uint8_t c;
        while ((size_t)(r.cur - bytes) < length) {
            if (!rd_u8_at(&r, 0, &c)) {
                out("%s", TRUNC);
                return;
            }
            if (c != 0)
                out(" ");
            if (!field()) {
                out("%s", TRUNC);
                return;
            }
        }
    };
    switch (opcode) {
    case 3:
    case 4:
        if (!rd_be16(&r, &v)) {
            out("%s", TRUNC);
            return;
        }
        out(" block %d", v);
        return;
    case 5:
        if (!rd_be16(&r, &v)) {
            out("%s", TRUNC);
            return;
        }
        out(" %s", value_to_name(tftp_error_names, "tftp-err-#%d \"", v));
        if (rd_left(&r) == 0) {
            out("%s", TRUNC);
            return;
        }
        out(" \"");
        if (!field()) {
            out("\"");
            out("%s", TRUNC);
            return;
        }
        out("\"");
        return;
    case 1:
    case 2: {
        if (rd_left(&r) == 0) {
            out("%s", TRUNC);
            return;
        }
        out(" \"");
        bool ok = field();
        out("\"");
        if (!ok || rd_left(&r) == 0) {
            out("%s", TRUNC);
            return;
        }
        out(" ");
        if (!field()) {
            out("%s", TRUNC);
            return;
        }
        options();
        return;
    }
    default: // OACK
        options();
        return;
    }
}

void telnet_tcp_print(print_context *ctx, const port_payload *p) { telnet_print(ctx, p->bytes, p->length); }
void tftp_udp_print(print_context *ctx, const port_payload *p) { tftp_print(ctx, p->bytes, p->length); }
