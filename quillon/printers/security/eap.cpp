// EAPOL frames and the EAP packets they carry.
#include "printers/security/eap.h"

#include "engine/names.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = "\n\t[|EAP]";

const value_name eapol_type_names[] = {
    {0, "EAP packet"}, {1, "EAPOL start"}, {2, "EAPOL logoff"}, {3, "EAPOL key"},
    {4, "Encapsulated ASF alert"}, {0, nullptr},
};

const value_name eap_code_names[] = {
    {1, "Request"}, {2, "Response"}, {3, "Success"}, {4, "Failure"}, {0, nullptr},
};

enum {
    EAP_TYPE_IDENTITY = 1,
    EAP_TYPE_NOTIFICATION = 2,
    EAP_TYPE_NAK = 3,
    EAP_TYPE_TLS = 13,
    EAP_TYPE_SIM = 18,
    EAP_TYPE_TTLS = 21,
    EAP_TYPE_AKA = 23,
    EAP_TYPE_FAST = 43,
};

const value_name eap_type_names[] = {
    {0, "No proposed"}, {1, "Identity"}, {2, "Notification"}, {3, "Nak"},
    {4, "MD5-challenge"}, {5, "OTP"}, {6, "GTC"}, {13, "TLS"}, {18, "SIM"}, {21, "TTLS"},
    {23, "AKA"}, {43, "FAST"}, {254, "Expanded types"}, {255, "Experimental"}, {0, nullptr},
};

const uint8_t EAP_TLS_L_BIT = 0x80;

const value_name eap_tls_flag_names[] = {
    {0x80, "L bit"}, {0x40, "More fragments bit"}, {0x20, "Start bit"}, {0, nullptr},
};

const value_name eap_aka_subtype_names[] = {
    {1, "Challenge"}, {2, "Auth reject"}, {4, "Sync failure"}, {5, "Identity"},
    {10, "Start"}, {11, "Challenge"}, {12, "Notification"}, {13, "Reauth"},
    {14, "Client error"}, {0, nullptr},
};

} // namespace

void eap_print(print_context *ctx, const uint8_t *bp)
{
    printer_out out{ctx, "eap_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t version, type;
    uint16_t body_length;
    if (!rd_u8_at(&r, 0, &version) || !rd_u8_at(&r, 1, &type) || !rd_be16_at(&r, 2, &body_length)) {
        out("%s", TRUNC);
        return;
    }
    out("%s (%u) v%u, len %u", value_to_name(eapol_type_names, "unknown", type), type, version,
        body_length);
    if (!ctx->verbose || type != 0)
        return;

    uint8_t code, id;
    uint16_t len;
    if (!rd_u8_at(&r, 4, &code) || !rd_u8_at(&r, 5, &id) || !rd_be16_at(&r, 6, &len)) {
        out("%s", TRUNC);
        return;
    }
    out(", %s (%u), id %u, len %u", value_to_name(eap_code_names, "unknown", code), code, id, len);
    // What follows the EAPOL body (Ethernet padding) is no EAP data.
    if (len > body_length) {
        out(" (invalid)");
        return;
    }
    packet_reader eap = rd_sub(&r, 4, len);
    if (!rd_has(&eap, len)) {
        out("%s", TRUNC);
        return;
    }
    if (code > 2 || len < 5)
        return;
    uint8_t eap_type = 0;
    rd_u8_at(&eap, 4, &eap_type); // inside the EAP packet, which is captured
    out("\n\t\t Type %s (%u)", value_to_name(eap_type_names, "unknown", eap_type), eap_type);
    switch (eap_type) {
    case EAP_TYPE_IDENTITY:
    case EAP_TYPE_NOTIFICATION:
        if (len >= 6) {
            const uint8_t *text = nullptr;
            if (!rd_bytes_at(&eap, 5, len - 5u, &text))
                break;
            out(eap_type == EAP_TYPE_IDENTITY ? ", Identity: " : ", Notification: ");
            safeputchar_n(ctx, text, len - 5u);
        }
        break;
    case EAP_TYPE_NAK:
        for (uint32_t i = 5; i < len; i++) {
            uint8_t t;
            if (!rd_u8_at(&eap, i, &t)) {
                out("%s", TRUNC);
                return;
            }
            out(" %s (%u),", value_to_name(eap_type_names, "unknown", t), t);
        }
        break;
    case EAP_TYPE_TLS:
    case EAP_TYPE_TTLS:
    case EAP_TYPE_FAST: {
        uint8_t flags = 0;
        if (len < 6)
            break;
        rd_u8_at(&eap, 5, &flags);
        if (eap_type == EAP_TYPE_TTLS)
            out(" TTLSv%u", flags & 0x07);
        if (eap_type == EAP_TYPE_FAST)
            out(" FASTv%u", flags & 0x07);
        out(" flags [%s] 0x%02x,", bits_to_names(eap_tls_flag_names, "none", flags), flags);
        uint32_t message_length;
        if ((flags & EAP_TLS_L_BIT) && rd_be32_at(&eap, 6, &message_length))
            out(" len %u", message_length);
        break;
    }
    case EAP_TYPE_SIM:
    case EAP_TYPE_AKA: {
        uint8_t subtype = 0;
        if (len < 6)
            break;
        rd_u8_at(&eap, 5, &subtype);
        out(" subtype [%s] 0x%02x,", value_to_name(eap_aka_subtype_names, "unknown", subtype),
            subtype);
        break;
    }
    default:
        break;
    }
}

void eap_ethertype_print(print_context *ctx, const ethertype_payload *p) { eap_print(ctx, p->bytes); }
