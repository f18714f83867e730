// IKEv2: the message after the ISAKMP header, its payload chain, and the
// encrypted payload decrypted with an "ikev2" -E line.
#include <string.h>

#include "printers/security/ikev2.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "printers/security/esp.h"
#include "printers/security/isakmp.h"

namespace {

const uint8_t IKEV2_FLAG_ENCRYPTED = 0x01;
const uint8_t IKEV2_FLAG_I = 0x08;
const uint8_t IKEV2_FLAG_V = 0x10;
const uint8_t IKEV2_FLAG_R = 0x20;

const char *const transform_type_names[] = {nullptr, "encr", "prf", "integ", "dh", "esn"};
const char *const encr_names[] = {nullptr, "1des-iv64", "1des", "3des", "rc5", "idea", "cast",
                                  "blowfish", "3idea", "1des-iv32", "rc4", "null", "aes"};
const char *const prf_names[] = {nullptr, "hmac-md5", "hmac-sha", "hmac-tiger", "aes128_xcbc"};
const char *const integ_names[] = {nullptr, "hmac-md5", "hmac-sha", "dec-mac", "kpdk-md5", "aes-xcbc"};
const char *const dh_names[] = {nullptr, "modp768", "modp1024", "EC2N 2^155", "EC2N 2^185",
                                "modp1536", "iana-grp06", "iana-grp07", "iana-grp08",
                                "iana-grp09", "iana-grp10", "iana-grp11", "iana-grp12",
                                "iana-grp13", "modp2048", "modp3072", "modp4096", "modp6144",
                                "modp8192"};
const char *const esn_names[] = {"no-esn", "esn"};
const char *const auth_method_names[] = {"invalid", "rsasig", "shared-secret", "dsssig"};

// Notify types: name, whether the SPI and the data are shown.
struct notify_type {
    uint16_t type;
    const char *name;
    bool show_spi;
    bool show_data;
};
const notify_type notify_types[] = {
    {1, "unsupported_critical_payload", false, false},
    {4, "invalid_ike_spi", true, false},
    {5, "invalid_major_version", false, false},
    {7, "invalid_syntax", true, false},
    {9, "invalid_message_id", true, false},
    {11, "invalid_spi", true, false},
    {14, "no_protocol_chosen", true, false},
    {17, "invalid_ke_payload", true, false},
    {24, "authentication_failed", true, false},
    {34, "single_pair_required", true, false},
    {35, "no_additional_sas", false, false},
    {36, "internal_address_failure", false, false},
    {37, "failed:cp_required", false, false},
    {39, "invalid_selectors", false, false},
    {16384, "initial_contact", false, false},
    {16385, "set_window_size", false, false},
    {16386, "additional_ts_possible", false, false},
    {16387, "ipcomp_supported", false, false},
    {16388, "nat_detection_source_ip", true, false},
    {16389, "nat_detection_destination_ip", true, false},
    {16390, "cookie", true, true},
    {16391, "use_transport_mode", false, false},
    {16392, "http_cert_lookup_supported", false, false},
    {16393, "rekey_sa", true, false},
    {16394, "tfc_padding_not_supported", false, false},
    {16395, "non_first_fragment_also", false, false},
};

const uint8_t *payload_trunc(print_context *ctx, const char *printer, const char *name)
{
    printer_out out{ctx, printer};
    out(" [|%s]", name);
    return nullptr;
}

// "%s%s:" with the payload's name and "[C]" for a critical payload.
void ikev2_pay_print(print_context *ctx, const char *name, uint8_t flags)
{
    printer_out out{ctx, "ikev2_pay_print"};
    out("%s%s:", name, (flags & 0x80) ? "[C]" : "");
}

uint8_t payload_flags(print_context *ctx, const uint8_t *ext)
{
    packet_reader r = reader_of_captured(ctx, ext);
    uint8_t f = 0;
    rd_u8_at(&r, 1, &f);
    return f;
}

// At -vvv (and when the payload is longer than `min`), " " and the
// payload's data from `skip` bytes in; false when they are not captured.
bool verbose_data(print_context *ctx, const char *printer, const uint8_t *ext,
                  uint32_t item_len, uint32_t min, uint32_t skip)
{
    printer_out out{ctx, printer};
    if (ctx->verbose > 2 && item_len > min) {
        out(" ");
        return hexprint_captured(ctx, ext + skip, item_len - skip) != 0;
    }
    return true;
}

const uint8_t *ikev2_t_print(print_context *ctx, int tcount, const uint8_t *ext, uint32_t item_len)
{
    printer_out out{ctx, "ikev2_t_print"};
    ikev2_pay_print(ctx, isakmp_payload_name(ISAKMP_NPTYPE_T), payload_flags(ctx, ext));
    packet_reader r = reader_of(ctx, ext, item_len);
    uint8_t t_type;
    uint16_t t_id;
    if (!rd_u8_at(&r, 4, &t_type) || !rd_be16_at(&r, 6, &t_id))
        return payload_trunc(ctx, "ikev2_t_print", isakmp_payload_name(ISAKMP_NPTYPE_T));
    const char *idstr = nullptr;
    switch (t_type) {
    case 1: idstr = STR_OR_ID(t_id, encr_names); break;
    case 2: idstr = STR_OR_ID(t_id, prf_names); break;
    case 3: idstr = STR_OR_ID(t_id, integ_names); break;
    case 4: idstr = STR_OR_ID(t_id, dh_names); break;
    case 5: idstr = STR_OR_ID(t_id, esn_names); break;
    default: break;
    }
    if (idstr != nullptr) {
        out(" #%u type=%s", (unsigned)tcount, STR_OR_ID(t_type, transform_type_names));
        out(" id=%s ", idstr);
    } else {
        out(" #%u type=%s id=%u ", (unsigned)tcount, STR_OR_ID(t_type, transform_type_names), t_id);
    }
    const uint8_t *cp = ext + 8;
    const uint8_t *ep2 = ext + item_len;
    while (bytes_before(cp, ep2) != 0 && ctx_captured(ctx, cp) != 0) {
        cp = t_type == 1 ? ikev1_attrmap_print(ctx, cp, ep2, ikev2_encr_attr_map, 15)
                         : ikev1_attr_print(ctx, cp, ep2);
        if (cp == nullptr)
            return payload_trunc(ctx, "ikev2_t_print", isakmp_payload_name(ISAKMP_NPTYPE_T));
    }
    if (bytes_before(cp, ep2) != 0)
        out("...");
    return cp;
}

// The items inside an SA payload or a proposal: each with its 4-byte
// header, a length above 4 that fits what is left, all captured. Prints
// "\n", the indentation and "(" ... ")" around each; `item` prints one.
// The position after the items; `bad` is set for a malformed item.
template <typename Item>
const uint8_t *ikev2_items(print_context *ctx, const char *printer, uint8_t np, const uint8_t *cp,
                           const uint8_t *end, int depth, bool *bad, Item item)
{
    printer_out out{ctx, printer};
    *bad = false;
    while (bytes_before(cp, end) > 3 && np != ISAKMP_NPTYPE_NONE) {
        packet_reader r = reader_of(ctx, cp, bytes_before(cp, end));
        uint16_t len;
        uint8_t next;
        if (!rd_u8_at(&r, 0, &next) || !rd_be16_at(&r, 2, &len) || len <= 4 || !rd_has(&r, len)) {
            *bad = true;
            return end;
        }
        out("\n");
        for (int i = 0; i <= depth; i++)
            out("    ");
        out("(");
        const uint8_t *after = item(np, cp, len);
        out(")");
        if (after == nullptr)
            return nullptr;
        cp += len;
        np = next;
    }
    return cp;
}

const uint8_t *ikev2_p_print(print_context *ctx, uint8_t np, const uint8_t *ext, uint32_t item_len,
                             int depth)
{
    printer_out out{ctx, "ikev2_p_print"};
    ikev2_pay_print(ctx, isakmp_payload_name(ISAKMP_NPTYPE_P), payload_flags(ctx, ext));
    (void)np;
    packet_reader r = reader_of(ctx, ext, item_len);
    uint8_t p_no, prot_id, spi_size, num_t;
    if (!rd_u8_at(&r, 4, &p_no) || !rd_u8_at(&r, 5, &prot_id) || !rd_u8_at(&r, 6, &spi_size) ||
        !rd_u8_at(&r, 7, &num_t))
        return payload_trunc(ctx, "ikev2_p_print", isakmp_payload_name(ISAKMP_NPTYPE_P));
    out(" #%u protoid=%s transform=%d len=%u", p_no, isakmp_protoid_name(prot_id), num_t, item_len);
    const uint8_t *spi;
    if (spi_size != 0) {
        if (!rd_bytes_at(&r, 8, spi_size, &spi))
            return payload_trunc(ctx, "ikev2_p_print", isakmp_payload_name(ISAKMP_NPTYPE_P));
        out(" spi=");
        hexprint(ctx, spi, spi_size);
    }
    int tcount = 0;
    bool bad;
    const uint8_t *cp = ikev2_items(
        ctx, "ikev2_p_print", ISAKMP_NPTYPE_T, ext + 8 + spi_size, ext + item_len, depth, &bad,
        [&](uint8_t type, const uint8_t *t, uint32_t len) -> const uint8_t * {
            if (type == ISAKMP_NPTYPE_T)
                return ikev2_t_print(ctx, ++tcount, t, len);
            printer_out name{ctx, "ikev2_p_print"};
            name("%s", isakmp_payload_name(type));
            return t + len;
        });
    if (bad)
        out(" [|%s]", isakmp_payload_name(ISAKMP_NPTYPE_P));
    return cp;
}

const uint8_t *ikev2_sa_print(print_context *ctx, const isakmp_header *, uint8_t type,
                              const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                              uint32_t, uint32_t, int depth)
{
    printer_out out{ctx, "ikev2_sa_print"};
    ikev2_pay_print(ctx, isakmp_payload_name(type), payload_flags(ctx, ext));
    out(" len=%d", (int)item_len - 4);
    bool bad;
    const uint8_t *cp = ikev2_items(
        ctx, "ikev2_sa_print", ISAKMP_NPTYPE_P, ext + 4, ext + item_len, depth, &bad,
        [&](uint8_t np, const uint8_t *p, uint32_t len) -> const uint8_t * {
            if (np == ISAKMP_NPTYPE_P)
                return ikev2_p_print(ctx, np, p, len, depth + 1);
            printer_out name{ctx, "ikev2_sa_print"};
            name("%s", isakmp_payload_name(np));
            return p + len;
        });
    if (bad) {
        out(" [|%s]", isakmp_payload_name(ISAKMP_NPTYPE_SA));
        return ext + item_len;
    }
    return cp == nullptr ? nullptr : ext + item_len;
}

const uint8_t *ikev2_ke_print(print_context *ctx, const isakmp_header *, uint8_t type,
                              const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                              uint32_t, uint32_t, int)
{
    printer_out out{ctx, "ikev2_ke_print"};
    ikev2_pay_print(ctx, isakmp_payload_name(type), payload_flags(ctx, ext));
    packet_reader r = reader_of(ctx, ext, item_len);
    uint16_t group;
    if (item_len < 8 || !rd_be16_at(&r, 4, &group))
        return payload_trunc(ctx, "ikev2_ke_print", isakmp_payload_name(type));
    out(" len=%u group=%s", item_len - 8, STR_OR_ID(group, dh_names));
    if (!verbose_data(ctx, "ikev2_ke_print", ext, item_len, 8, 8))
        return payload_trunc(ctx, "ikev2_ke_print", isakmp_payload_name(type));
    return ext + item_len;
}

const uint8_t *ikev2_ID_print(print_context *ctx, const isakmp_header *, uint8_t type,
                              const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                              uint32_t, uint32_t, int)
{
    printer_out out{ctx, "ikev2_ID_print"};
    const char *name = isakmp_payload_name(type);
    ikev2_pay_print(ctx, name, payload_flags(ctx, ext));
    out(" len=%d", (int)item_len - 4);
    if (!verbose_data(ctx, "ikev2_ID_print", ext, item_len, 4, 4))
        return payload_trunc(ctx, "ikev2_ID_print", name);
    packet_reader r = reader_of(ctx, ext, item_len);
    uint8_t id_type;
    if (!rd_u8_at(&r, 4, &id_type))
        return payload_trunc(ctx, "ikev2_ID_print", name);
    const char *label = nullptr;
    bool text = false;
    switch (id_type) {
    case 1: label = " ipv4:"; break;
    case 5: label = " ipv6:"; break;
    case 9: label = " dn:"; break;
    case 10: label = " gn:"; break;
    case 11: label = " keyid:"; break;
    case 2: label = " fqdn:"; text = true; break;
    case 3: label = " rfc822:"; text = true; break;
    default: break;
    }
    if (label == nullptr)
        return ext + item_len;
    out("%s", label);
    if (item_len < 8)
        return text ? ext + item_len : payload_trunc(ctx, "ikev2_ID_print", name);
    uint32_t len = item_len - 8;
    if (!text) {
        if (!hexprint_captured(ctx, ext + 8, len))
            return payload_trunc(ctx, "ikev2_ID_print", name);
        return ext + item_len;
    }
    for (uint32_t i = 0; i < len; i++) {
        uint8_t c;
        if (!rd_u8_at(&r, 8 + i, &c))
            break;
        out("%c", c >= 0x20 && c <= 0x7e ? c : '.');
    }
    return ext + item_len;
}

const uint8_t *ikev2_auth_print(print_context *ctx, const isakmp_header *, uint8_t type,
                                const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                                uint32_t, uint32_t, int)
{
    printer_out out{ctx, "ikev2_auth_print"};
    const char *name = isakmp_payload_name(type);
    ikev2_pay_print(ctx, name, payload_flags(ctx, ext));
    packet_reader r = reader_of(ctx, ext, item_len);
    uint8_t method;
    if (!rd_u8_at(&r, 4, &method))
        return payload_trunc(ctx, "ikev2_auth_print", name);
    out(" len=%u method=%s", item_len - 4, STR_OR_ID(method, auth_method_names));
    if (item_len > 4) {
        if (item_len < 8)
            return payload_trunc(ctx, "ikev2_auth_print", name);
        if (ctx->verbose > 1) {
            out(" authdata=(");
            if (!hexprint_captured(ctx, ext + 8, item_len - 8))
                return payload_trunc(ctx, "ikev2_auth_print", name);
            out(") ");
        } else if (ctx->verbose) {
            if (!ike_show_somedata(ctx, ext + 8, ext + item_len))
                return payload_trunc(ctx, "ikev2_auth_print", name);
        }
    }
    return ext + item_len;
}

const uint8_t *ikev2_nonce_print(print_context *ctx, const isakmp_header *, uint8_t,
                                 const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                                 uint32_t, uint32_t, int)
{
    printer_out out{ctx, "ikev2_nonce_print"};
    ikev2_pay_print(ctx, "nonce", payload_flags(ctx, ext));
    out(" len=%d", (int)item_len - 4);
    if (item_len > 4 && ctx->verbose > 1) {
        out(" nonce=(");
        if (!hexprint_captured(ctx, ext + 4, item_len - 4))
            return payload_trunc(ctx, "ikev2_nonce_print", "nonce");
        out(") ");
    } else if (item_len > 4 && ctx->verbose) {
        if (!ike_show_somedata(ctx, ext + 4, ext + item_len))
            return payload_trunc(ctx, "ikev2_nonce_print", "nonce");
    }
    return ext + item_len;
}

const uint8_t *ikev2_n_print(print_context *ctx, const isakmp_header *, uint8_t,
                             const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                             uint32_t, uint32_t, int)
{
    printer_out out{ctx, "ikev2_n_print"};
    ikev2_pay_print(ctx, "n", payload_flags(ctx, ext));
    packet_reader r = reader_of(ctx, ext, item_len);
    uint8_t prot_id, spi_size;
    uint16_t ntype;
    if (!rd_u8_at(&r, 4, &prot_id) || !rd_u8_at(&r, 5, &spi_size) || !rd_be16_at(&r, 6, &ntype))
        return payload_trunc(ctx, "ikev2_n_print", "n");
    out(" prot_id=%s", isakmp_protoid_name(prot_id));
    const char *name = nullptr;
    bool show_spi = true, show_data = false;
    for (const notify_type &t : notify_types) {
        if (t.type == ntype) {
            name = t.name;
            show_spi = t.show_spi;
            show_data = t.show_data;
            break;
        }
    }
    if (name == nullptr)
        name = ntype < 8192    ? "error"
               : ntype < 16384 ? "private-error"
               : ntype < 40960 ? "status"
                               : "private-status";
    out(" type=%u(%s)", ntype, name);
    const uint8_t *spi;
    if (!rd_bytes_at(&r, 8, spi_size, &spi))
        return payload_trunc(ctx, "ikev2_n_print", "n");
    if (show_spi && spi_size != 0) {
        out(" spi=");
        hexprint(ctx, spi, spi_size);
    }
    const uint8_t *cp = spi + spi_size;
    const uint8_t *ep2 = ext + item_len;
    size_t left = bytes_before(cp, ep2);
    if (left != 0) {
        if (ctx->verbose > 3 || (show_data && left <= 29)) {
            out(" data=(");
            if (!hexprint_captured(ctx, cp, (uint32_t)left))
                return payload_trunc(ctx, "ikev2_n_print", "n");
            out(")");
        } else if (show_data) {
            if (!ike_show_somedata(ctx, cp, ep2))
                return payload_trunc(ctx, "ikev2_n_print", "n");
        }
    }
    return ep2;
}

const uint8_t *ikev2_vid_print(print_context *ctx, const isakmp_header *, uint8_t type,
                               const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                               uint32_t, uint32_t, int)
{
    printer_out out{ctx, "ikev2_vid_print"};
    const char *name = isakmp_payload_name(type);
    ikev2_pay_print(ctx, name, payload_flags(ctx, ext));
    out(" len=%d vid=", (int)item_len - 4);
    packet_reader r = reader_of(ctx, ext, item_len);
    for (uint32_t i = 4; i < item_len; i++) {
        uint8_t c;
        if (!rd_u8_at(&r, i, &c))
            return payload_trunc(ctx, "ikev2_vid_print", name);
        out("%c", c >= 0x20 && c <= 0x7e ? c : '.');
    }
    if (!verbose_data(ctx, "ikev2_vid_print", ext, item_len, 8, 4))
        return payload_trunc(ctx, "ikev2_vid_print", name);
    return ext + item_len;
}

const uint8_t *ikev2_gen_print(print_context *ctx, const isakmp_header *, uint8_t type,
                               const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                               uint32_t, uint32_t, int)
{
    printer_out out{ctx, "ikev2_gen_print"};
    const char *name = isakmp_payload_name(type);
    ikev2_pay_print(ctx, name, payload_flags(ctx, ext));
    out(" len=%d", (int)item_len - 4);
    if (!verbose_data(ctx, "ikev2_gen_print", ext, item_len, 4, 4))
        return payload_trunc(ctx, "ikev2_gen_print", name);
    return ext + item_len;
}

const isakmp_payload_fn ikev2_printers[16] = {
    ikev2_sa_print,    // 33
    ikev2_ke_print,    // 34
    ikev2_ID_print,    // 35
    ikev2_ID_print,    // 36
    ikev2_gen_print,   // 37
    ikev2_gen_print,   // 38
    ikev2_auth_print,  // 39
    ikev2_nonce_print, // 40
    ikev2_n_print,     // 41
    ikev2_gen_print,   // 42
    ikev2_vid_print,   // 43
    ikev2_gen_print,   // 44
    ikev2_gen_print,   // 45
    nullptr,           // 46: ikev2_e_print, reached by type
    ikev2_gen_print,   // 47
    ikev2_gen_print,   // 48
};

} // namespace

const ike_attr_map ikev2_encr_attr_map[15] = {
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {"keylen", 0, {}},
};

isakmp_payload_fn ikev2_payload_printer(uint32_t type)
{
    return type >= 33 && type <= 48 ? ikev2_printers[type - 33] : nullptr;
}

const uint8_t *ikev2_e_print(print_context *ctx, const isakmp_header *base, uint8_t type,
                             const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t phase,
                             uint32_t doi, uint32_t proto, int depth)
{
    printer_out out{ctx, "ikev2_e_print"};
    const char *name = isakmp_payload_name(type);
    ikev2_pay_print(ctx, name, payload_flags(ctx, ext));
    out(" len=%d", (int)item_len - 4);
    if (!verbose_data(ctx, "ikev2_e_print", ext, item_len, 8, 4))
        return payload_trunc(ctx, "ikev2_e_print", name);
    packet_reader r = reader_of(ctx, ext, item_len);
    uint8_t np;
    if (base == nullptr || !rd_u8_at(&r, 0, &np) || !rd_has(&r, item_len))
        return nullptr;
    if (esp_ikev2_decrypt(ctx, (base->flags & IKEV2_FLAG_I) != 0, base->initiator_cookie,
                          base->responder_cookie, ext + 4, ext + item_len))
        ikev2_sub_print(ctx, base, np, ctx->decrypted_start, ctx->snapend, phase, doi, proto,
                        depth + 1);
    return nullptr;
}

const uint8_t *ikev2_sub_print(print_context *ctx, const isakmp_header *base, uint8_t np,
                               const uint8_t *ext, const uint8_t *end, uint32_t phase,
                               uint32_t doi, uint32_t proto, int depth)
{
    static const ike_chain_names names = {"ikev2_sub_print", "ikev2_sub0_print", true};
    return ike_chain_print(ctx, names, base, np, ext, end, phase, doi, proto, depth);
}

void ikev2_print(print_context *ctx, const uint8_t *bp, uint32_t length, const uint8_t *,
                 const isakmp_header *base)
{
    printer_out out{ctx, "ikev2_print"};
    uint32_t phase = base->message_id == 0 ? 1 : 2;
    out(phase == 1 ? " parent_sa" : " child_sa ");
    out(" %s", isakmp_exchange_name(base->exchange));
    if (base->flags != 0)
        out("[%s%s%s]", base->flags & IKEV2_FLAG_I ? "I" : "", base->flags & IKEV2_FLAG_V ? "V" : "",
            base->flags & IKEV2_FLAG_R ? "R" : "");
    if (!ctx->verbose)
        return;
    out(":");
    const uint8_t *first = bp + ISAKMP_HEADER_LENGTH;
    if (base->flags & IKEV2_FLAG_ENCRYPTED)
        out(" [encrypted %s]", isakmp_payload_name(base->next_payload));
    else if (ctx_captured(ctx, first) == 0)
        out(" [|%s]", isakmp_payload_name(base->next_payload));
    else
        ikev2_sub_print(ctx, base, base->next_payload, first, ctx->snapend, phase, 0, 0, 0);
    if (base->length != length)
        out(" (len mismatch: isakmp %u/ip %u)", base->length, length);
}
