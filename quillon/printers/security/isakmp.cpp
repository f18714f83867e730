// ISAKMP header, NAT-traversal framing on UDP 4500, the IKEv1 payload
// chain and the helpers shared with IKEv2.
#include "printers/security/isakmp.h"

#include <stdio.h>
#include <string.h>

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/names.h"
#include "engine/nesting.h"
#include "engine/reader.h"
#include "printers/core/ip.h"
#include "printers/security/esp.h"
#include "printers/security/ikev2.h"

const char *ike_numstr(int x)
{
    static char buf[20];
    snprintf(buf, sizeof buf, "#%d", x);
    return buf;
}

const char *ike_str_or_id(uint32_t x, const char *const *table, uint32_t n)
{
    return x < n && table[x] != nullptr ? table[x] : ike_numstr((int)x);
}

namespace {

const char *numstr(int x) { return ike_numstr(x); }

const char *const payload_names[] = {
    "none",   "sa",      "p",      "t",     "ke",    "id",    "cert",  "cr",    "hash",  "sig",
    "nonce",  "n",       "d",      "vid",   "pay14", "pay15", "pay16", "pay17", "pay18", "pay19",
    "pay20",  "pay21",   "pay22",  "pay23", "pay24", "pay25", "pay26", "pay27", "pay28", "pay29",
    "pay30",  "pay31",   "pay32",  "v2sa",  "v2ke",  "v2IDi", "v2IDr", "v2cert", "v2cr", "v2auth",
    "v2nonce", "v2n",    "v2d",    "v2vid", "v2TSi", "v2TSr", "v2e",   "v2cp",  "v2eap",
};

const char *const exchange_names[] = {
    "none", "base", "ident", "auth", "agg", "inf", nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, "oakley-quick", "oakley-newgroup", "ikev2_init", "ikev2_auth", "child_sa",
    "inf2",
};

const char *const protoid_names[] = {nullptr, "isakmp", "ipsec-ah", "ipsec-esp", "ipcomp"};

// Transform ids by protocol.
const char *const isakmp_t_names[] = {nullptr, "ike"};
const char *const ah_t_names[] = {nullptr, "(reserved)", "md5", "sha", "1des", "sha2-256", "sha2-384", "sha2-512"};
const char *const esp_t_names[] = {nullptr, "1des-iv64", "1des", "3des", "rc5", "idea", "cast",
                                   "blowfish", "3idea", "1des-iv32", "rc4", "null", "aes"};
const char *const ipcomp_t_names[] = {nullptr, "oui", "deflate", "lzs"};

#define GROUP_NAMES                                                                            \
    "modp768", "modp1024", "EC2N 2^155", "EC2N 2^185", "modp1536", "iana-grp06", "iana-grp07", \
        "iana-grp08", "iana-grp09", "iana-grp10", "iana-grp11", "iana-grp12", "iana-grp13",    \
        "modp2048", "modp3072", "modp4096", "modp6144"

const ike_attr_map oakley_attr_map[17] = {
    {nullptr, 0, {}},
    {"enc", 8, {nullptr, "1des", "idea", "blowfish", "rc5", "3des", "cast", "aes"}},
    {"hash", 7, {nullptr, "md5", "sha1", "tiger", "sha2-256", "sha2-384", "sha2-512"}},
    {"auth", 6, {nullptr, "preshared", "dss", "rsa sig", "rsa enc", "rsa enc revised"}},
    {"group desc", 18, {nullptr, GROUP_NAMES}},
    {"group type", 4, {nullptr, "MODP", "ECP", "EC2N"}},
    {"group prime", 0, {}},
    {"group gen1", 0, {}},
    {"group gen2", 0, {}},
    {"group curve A", 0, {}},
    {"group curve B", 0, {}},
    {"lifetype", 3, {nullptr, "sec", "kb"}},
    {"lifeduration", 0, {}},
    {"prf", 0, {}},
    {"keylen", 0, {}},
    {"field", 0, {}},
    {"order", 0, {}},
};

const ike_attr_map ipsec_attr_map[10] = {
    {nullptr, 0, {}},
    {"lifetype", 3, {nullptr, "sec", "kb"}},
    {"life", 0, {}},
    {"group desc", 18, {nullptr, GROUP_NAMES}},
    {"enc mode", 3, {nullptr, "tunnel", "transport"}},
    {"auth", 5, {nullptr, "hmac-md5", "hmac-sha1", "1des-mac", "keyed"}},
    {"keylen", 0, {}},
    {"rounds", 0, {}},
    {"dictsize", 0, {}},
    {"privalg", 0, {}},
};

const char *const id_type_names[] = {nullptr,   "IPv4",      "FQDN",      "user FQDN",
                                     "IPv4net", "IPv6",      "IPv6net",   "IPv4range",
                                     "IPv6range", "ASN1 DN", "ASN1 GN",   "keyid"};

const char *const cert_names[] = {"none", "pkcs7", "pgp", "dns", "x509sign", "x509ke",
                                  "kerberos", "crl", "arl", "spki", "x509attr"};

const char *const notify_error_names[] = {
    nullptr,
    "INVALID-PAYLOAD-TYPE", "DOI-NOT-SUPPORTED", "SITUATION-NOT-SUPPORTED", "INVALID-COOKIE",
    "INVALID-MAJOR-VERSION", "INVALID-MINOR-VERSION", "INVALID-EXCHANGE-TYPE", "INVALID-FLAGS",
    "INVALID-MESSAGE-ID", "INVALID-PROTOCOL-ID", "INVALID-SPI", "INVALID-TRANSFORM-ID",
    "ATTRIBUTES-NOT-SUPPORTED", "NO-PROPOSAL-CHOSEN", "BAD-PROPOSAL-SYNTAX", "PAYLOAD-MALFORMED",
    "INVALID-KEY-INFORMATION", "INVALID-ID-INFORMATION", "INVALID-CERT-ENCODING",
    "INVALID-CERTIFICATE", "CERT-TYPE-UNSUPPORTED", "INVALID-CERT-AUTHORITY",
    "INVALID-HASH-INFORMATION", "AUTHENTICATION-FAILED", "INVALID-SIGNATURE",
    "ADDRESS-NOTIFICATION", "NOTIFY-SA-LIFETIME", "CERTIFICATE-UNAVAILABLE",
    "UNSUPPORTED-EXCHANGE-TYPE", "UNEQUAL-PAYLOAD-LENGTHS",
};
const char *const notify_reserved_names[] = {"RESERVED"};          // from 8192
const char *const notify_status_names[] = {"CONNECTED"};           // from 16384
const char *const notify_ipsec_names[] = {"RESPONDER-LIFETIME", "REPLAY-STATUS",
                                          "INITIAL-CONTACT"};      // from 24576

const uint32_t DOI_IPSEC = 1;
const uint8_t ISAKMP_FLAG_E = 0x01;
const uint8_t ISAKMP_FLAG_C = 0x02;

// The initiator-cookie cache: which side of an exchange sent a message.
struct cookie_slot {
    uint8_t cookie[8];
    int version; // 4 or 6; 0 while the slot is empty
    uint8_t initiator[16];
    uint8_t responder[16];
};
const int COOKIE_SLOTS = 20;
cookie_slot isakmp_cookie_cache[COOKIE_SLOTS];
int isakmp_cookie_next;

struct ip_addresses {
    int version; // 4, 6, or 0 when not readable
    uint8_t src[16];
    uint8_t dst[16];
};

ip_addresses addresses_of(print_context *ctx, const uint8_t *ip_header)
{
    ip_addresses a;
    memset(&a, 0, sizeof a);
    if (ip_header == nullptr)
        return a;
    packet_reader r = reader_of_captured(ctx, ip_header);
    uint8_t v;
    if (!rd_u8_at(&r, 0, &v))
        return a;
    if (v >> 4 == 4 && rd_copy_at(&r, 12, a.src, 4) && rd_copy_at(&r, 16, a.dst, 4))
        a.version = 4;
    else if (v >> 4 == 6 && rd_copy_at(&r, 8, a.src, 16) && rd_copy_at(&r, 24, a.dst, 16))
        a.version = 6;
    return a;
}

// " I", " R" or " ?" for a phase-1 message, recording a new initiator.
const char *initiator_text(print_context *ctx, const isakmp_header *base, const uint8_t *ip_header)
{
    ip_addresses a = addresses_of(ctx, ip_header);
    size_t alen = a.version == 4 ? 4 : 16;
    for (const cookie_slot &s : isakmp_cookie_cache) {
        if (s.version == 0 || memcmp(s.cookie, base->initiator_cookie, 8) != 0)
            continue;
        if (a.version == 0 || a.version != s.version)
            return " ?";
        if (memcmp(a.src, s.initiator, alen) == 0)
            return " I";
        if (memcmp(a.src, s.responder, alen) == 0)
            return " R";
        return " ?";
    }
    static const uint8_t zero[8] = {};
    if (memcmp(base->responder_cookie, zero, 8) != 0)
        return " ?";
    if (a.version != 0) {
        cookie_slot &s = isakmp_cookie_cache[isakmp_cookie_next];
        memset(&s, 0, sizeof s);
        memcpy(s.cookie, base->initiator_cookie, 8);
        s.version = a.version;
        memcpy(s.initiator, a.src, alen);
        memcpy(s.responder, a.dst, alen);
        isakmp_cookie_next = (isakmp_cookie_next + 1) % COOKIE_SLOTS;
    }
    return " I";
}

// A payload printer's truncation marker; the chain stops.
const uint8_t *payload_trunc(print_context *ctx, const char *printer, uint32_t type)
{
    printer_out out{ctx, printer};
    out(" [|%s]", isakmp_payload_name(type));
    return nullptr;
}

const uint8_t *ikev1_sa_print(print_context *ctx, const isakmp_header *, uint8_t, const uint8_t *ext,
                              uint32_t item_len, const uint8_t *, uint32_t phase, uint32_t,
                              uint32_t proto, int depth)
{
    printer_out out{ctx, "ikev1_sa_print"};
    out("%s:", isakmp_payload_name(ISAKMP_NPTYPE_SA));
    packet_reader r = reader_of(ctx, ext, item_len);
    uint32_t doi, sit, ident;
    if (!rd_be32_at(&r, 4, &doi) || !rd_be32_at(&r, 8, &sit))
        return payload_trunc(ctx, "ikev1_sa_print", ISAKMP_NPTYPE_SA);
    if (doi != DOI_IPSEC) {
        out(" doi=%d", (int)doi);
        out(" situation=%u", sit);
        return ext + item_len;
    }
    out(" doi=ipsec");
    out(" situation=");
    bool any = false;
    if (sit & 0x01) {
        out("identity");
        any = true;
    }
    if (sit & 0x02) {
        out("%ssecrecy", any ? "+" : "");
        any = true;
    }
    if (sit & 0x04)
        out("%sintegrity", any ? "+" : "");
    size_t off = 12;
    if (sit != 0x01) {
        if (!rd_be32_at(&r, 12, &ident))
            return payload_trunc(ctx, "ikev1_sa_print", ISAKMP_NPTYPE_SA);
        out(" ident=%u", ident);
        off = 16;
    }
    if (!rd_has(&r, off))
        return payload_trunc(ctx, "ikev1_sa_print", ISAKMP_NPTYPE_SA);
    // The proposals may end before the SA does: the next payload starts
    // at the SA's end.
    if (ikev1_sub_print(ctx, ISAKMP_NPTYPE_P, ext + off, ext + item_len, phase, DOI_IPSEC, proto,
                        depth) == nullptr)
        return nullptr;
    return ext + item_len;
}

const uint8_t *ikev1_p_print(print_context *ctx, const isakmp_header *, uint8_t, const uint8_t *ext,
                             uint32_t item_len, const uint8_t *, uint32_t phase, uint32_t doi,
                             uint32_t, int depth)
{
    printer_out out{ctx, "ikev1_p_print"};
    out("%s:", isakmp_payload_name(ISAKMP_NPTYPE_P));
    packet_reader r = reader_of(ctx, ext, item_len);
    uint8_t p_no, prot_id, spi_size, num_t;
    if (!rd_u8_at(&r, 4, &p_no) || !rd_u8_at(&r, 5, &prot_id) || !rd_u8_at(&r, 6, &spi_size) ||
        !rd_u8_at(&r, 7, &num_t))
        return payload_trunc(ctx, "ikev1_p_print", ISAKMP_NPTYPE_P);
    out(" #%d protoid=%s transform=%d", p_no, isakmp_protoid_name(prot_id), num_t);
    const uint8_t *spi;
    if (!rd_bytes_at(&r, 8, spi_size, &spi))
        return payload_trunc(ctx, "ikev1_p_print", ISAKMP_NPTYPE_P);
    if (spi_size != 0) {
        out(" spi=");
        hexprint(ctx, spi, spi_size);
    }
    // Likewise the transforms within the proposal.
    if (ikev1_sub_print(ctx, ISAKMP_NPTYPE_T, spi + spi_size, ext + item_len, phase, doi, prot_id,
                        depth) == nullptr)
        return nullptr;
    return ext + item_len;
}

const uint8_t *ikev1_t_print(print_context *ctx, const isakmp_header *, uint8_t, const uint8_t *ext,
                             uint32_t item_len, const uint8_t *end, uint32_t, uint32_t,
                             uint32_t proto, int)
{
    printer_out out{ctx, "ikev1_t_print"};
    out("%s:", isakmp_payload_name(ISAKMP_NPTYPE_T));
    packet_reader r = reader_of(ctx, ext, item_len);
    uint8_t t_no, t_id;
    if (!rd_u8_at(&r, 4, &t_no) || !rd_u8_at(&r, 5, &t_id) || !rd_has(&r, 8))
        return payload_trunc(ctx, "ikev1_t_print", ISAKMP_NPTYPE_T);
    const char *idstr = nullptr;
    const ike_attr_map *map = nullptr;
    int nmap = 0;
    switch (proto) {
    case 1:
        idstr = STR_OR_ID(t_id, isakmp_t_names);
        map = oakley_attr_map;
        nmap = 17;
        break;
    case 2:
        idstr = STR_OR_ID(t_id, ah_t_names);
        map = ipsec_attr_map;
        nmap = 10;
        break;
    case 3:
        idstr = STR_OR_ID(t_id, esp_t_names);
        map = ipsec_attr_map;
        nmap = 10;
        break;
    case 4:
        idstr = STR_OR_ID(t_id, ipcomp_t_names);
        map = ipsec_attr_map;
        nmap = 10;
        break;
    default:
        break;
    }
    if (idstr != nullptr)
        out(" #%d id=%s ", t_no, idstr);
    else
        out(" #%d id=%d ", t_no, t_id);
    const uint8_t *cp = ext + 8;
    const uint8_t *ep2 = ext + item_len;
    while (bytes_before(cp, ep2) != 0 && ctx_captured(ctx, cp) != 0) {
        cp = map != nullptr ? ikev1_attrmap_print(ctx, cp, ep2, map, nmap)
                            : ikev1_attr_print(ctx, cp, ep2);
        if (cp == nullptr)
            return payload_trunc(ctx, "ikev1_t_print", ISAKMP_NPTYPE_T);
    }
    (void)end;
    if (bytes_before(cp, ep2) != 0)
        out("...");
    return cp;
}

// " len=%d" and, at -vvv, the payload's data.
const uint8_t *data_payload(print_context *ctx, const char *printer, const char *lenfmt,
                            uint8_t type, const uint8_t *ext, uint32_t item_len)
{
    printer_out out{ctx, printer};
    out("%s:", isakmp_payload_name(type));
    out(lenfmt, (int)item_len - 4);
    if (ctx->verbose > 2 && item_len > 4) {
        out(" ");
        if (!hexprint_captured(ctx, ext + 4, item_len - 4))
            return payload_trunc(ctx, printer, type);
    }
    return ext + item_len;
}

const uint8_t *ikev1_ke_print(print_context *ctx, const isakmp_header *, uint8_t type,
                              const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                              uint32_t, uint32_t, int)
{
    return data_payload(ctx, "ikev1_ke_print", " key len=%d", type, ext, item_len);
}

const uint8_t *ikev1_hash_print(print_context *ctx, const isakmp_header *, uint8_t type,
                                const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                                uint32_t, uint32_t, int)
{
    return data_payload(ctx, "ikev1_hash_print", " len=%d", type, ext, item_len);
}

const uint8_t *ikev1_sig_print(print_context *ctx, const isakmp_header *, uint8_t type,
                               const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                               uint32_t, uint32_t, int)
{
    return data_payload(ctx, "ikev1_sig_print", " len=%d", type, ext, item_len);
}

const uint8_t *ikev1_vid_print(print_context *ctx, const isakmp_header *, uint8_t type,
                               const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                               uint32_t, uint32_t, int)
{
    return data_payload(ctx, "ikev1_vid_print", " len=%d", type, ext, item_len);
}

const uint8_t *cert_payload(print_context *ctx, const char *printer, uint8_t type,
                            const uint8_t *ext, uint32_t item_len)
{
    printer_out out{ctx, printer};
    out("%s:", isakmp_payload_name(type));
    packet_reader r = reader_of(ctx, ext, item_len);
    uint8_t encoding;
    if (!rd_u8_at(&r, 4, &encoding))
        return payload_trunc(ctx, printer, type);
    out(" len=%d", (int)item_len - 4);
    out(" type=%s", STR_OR_ID(encoding, cert_names));
    if (ctx->verbose > 2 && item_len > 4) {
        out(" ");
        if (!hexprint_captured(ctx, ext + 4, item_len - 4))
            return payload_trunc(ctx, printer, type);
    }
    return ext + item_len;
}

const uint8_t *ikev1_cert_print(print_context *ctx, const isakmp_header *, uint8_t type,
                                const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                                uint32_t, uint32_t, int)
{
    return cert_payload(ctx, "ikev1_cert_print", type, ext, item_len);
}

const uint8_t *ikev1_cr_print(print_context *ctx, const isakmp_header *, uint8_t type,
                              const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                              uint32_t, uint32_t, int)
{
    return cert_payload(ctx, "ikev1_cr_print", type, ext, item_len);
}

const uint8_t *ikev1_nonce_print(print_context *ctx, const isakmp_header *, uint8_t type,
                                 const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                                 uint32_t, uint32_t, int)
{
    printer_out out{ctx, "ikev1_nonce_print"};
    out("%s:", isakmp_payload_name(type));
    out(" n len=%u", item_len - 4);
    if (item_len > 4) {
        if (ctx->verbose > 2) {
            out(" ");
            if (!hexprint_captured(ctx, ext + 4, item_len - 4))
                return payload_trunc(ctx, "ikev1_nonce_print", type);
        } else if (ctx->verbose == 2) {
            out(" ");
            if (!ike_show_somedata(ctx, ext + 4, ext + item_len))
                return payload_trunc(ctx, "ikev1_nonce_print", type);
        }
    }
    return ext + item_len;
}

// Two addresses of `alen` bytes at `data`, "%s-%s".
void address_range(print_context *ctx, const printer_out &out, const uint8_t *data, size_t alen)
{
    if (alen == 4) {
        out("%s", getname(ctx, data));
        out("-%s", getname(ctx, data + 4));
    } else {
        out("%s", getname6(ctx, data));
        out("-%s", getname6(ctx, data + 16));
    }
}

const uint8_t *ikev1_id_print(print_context *ctx, const isakmp_header *, uint8_t type,
                              const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                              uint32_t, uint32_t, int)
{
    printer_out out{ctx, "ikev1_id_print"};
    out("%s:", isakmp_payload_name(type));
    packet_reader r = reader_of(ctx, ext, item_len);
    uint8_t id_type, proto_id;
    uint16_t port;
    if (item_len < 8 || !rd_u8_at(&r, 4, &id_type) || !rd_u8_at(&r, 5, &proto_id) ||
        !rd_be16_at(&r, 6, &port))
        return payload_trunc(ctx, "ikev1_id_print", type);
    out(" idtype=%s", STR_OR_ID(id_type, id_type_names));
    const char *pname = ip_protocol_name(proto_id);
    if (ctx->numeric || proto_id == 0 || pname == nullptr)
        out(" protoid=%u", proto_id);
    else
        out(" protoid=%s", pname);
    out(" port=%d", port);

    int len = (int)item_len - 8;
    const uint8_t *data;
    if (!rd_bytes_at(&r, 8, (size_t)len, &data))
        return payload_trunc(ctx, "ikev1_id_print", type);
    switch (id_type) {
    case 1:
        if (len < 4)
            out(" len=%d [bad: < 4]", len);
        else
            out(" len=%d %s", len, getname(ctx, data));
        break;
    case 4:
        if (len < 8) {
            out(" len=%d [bad: < 8]", len);
        } else {
            out(" len=%d %s", len, getname(ctx, data));
            packet_reader m = reader_of(ctx, data + 4, 4);
            uint8_t b[4];
            rd_copy_at(&m, 0, b, 4);
            out("/%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
        }
        break;
    case 5:
        if (len < 16)
            out(" len=%d [bad: < 16]", len);
        else
            out(" len=%d %s", len, getname6(ctx, data));
        break;
    case 6:
        if (len < 32) {
            out(" len=%d [bad: < 32]", len);
        } else {
            out(" len=%d %s/0x", len, getname6(ctx, data));
            hexprint(ctx, data + 16, 16);
        }
        break;
    case 7:
        if (len < 8) {
            out(" len=%d [bad: < 8]", len);
        } else {
            out(" len=%d ", len);
            address_range(ctx, out, data, 4);
        }
        break;
    case 8:
        if (len < 32) {
            out(" len=%d [bad: < 32]", len);
        } else {
            out(" len=%d ", len);
            address_range(ctx, out, data, 16);
        }
        break;
    case 2:
    case 3: {
        out(" len=%d ", len);
        packet_reader d = reader_of(ctx, data, (size_t)len);
        for (int i = 0; i < len; i++) {
            uint8_t c = 0;
            rd_u8_at(&d, (size_t)i, &c);
            safeputchar(ctx, c);
        }
        break;
    }
    default:
        out(" len=%d", len);
        if (ctx->verbose > 2) {
            out(" ");
            if (!hexprint_captured(ctx, data, (uint32_t)len))
                return payload_trunc(ctx, "ikev1_id_print", type);
        }
        break;
    }
    return ext + item_len;
}

const char *notify_type_name(uint32_t doi, uint32_t type)
{
    if (type < 8192)
        return STR_OR_ID(type, notify_error_names);
    if (type < 16384)
        return doi == DOI_IPSEC ? STR_OR_ID(type - 8192, notify_reserved_names) : numstr((int)type);
    if (type < 24576)
        return STR_OR_ID(type - 16384, notify_status_names);
    if (type < 32768 && doi == DOI_IPSEC)
        return STR_OR_ID(type - 24576, notify_ipsec_names);
    return numstr((int)type);
}

const uint8_t *ikev1_n_print(print_context *ctx, const isakmp_header *, uint8_t type,
                             const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                             uint32_t, uint32_t, int)
{
    printer_out out{ctx, "ikev1_n_print"};
    out("%s:", isakmp_payload_name(type));
    packet_reader r = reader_of(ctx, ext, item_len);
    uint32_t doi;
    uint8_t prot_id, spi_size;
    uint16_t ntype;
    if (!rd_be32_at(&r, 4, &doi) || !rd_u8_at(&r, 8, &prot_id) || !rd_u8_at(&r, 9, &spi_size) ||
        !rd_be16_at(&r, 10, &ntype))
        return payload_trunc(ctx, "ikev1_n_print", type);
    if (doi == DOI_IPSEC) {
        out(" doi=ipsec");
        out(" proto=%s", isakmp_protoid_name(prot_id));
    } else {
        out(" doi=%d", (int)doi);
        out(" proto=%d", prot_id);
    }
    out(" type=%s", notify_type_name(doi, ntype));
    const uint8_t *spi;
    if (!rd_bytes_at(&r, 12, spi_size, &spi))
        return payload_trunc(ctx, "ikev1_n_print", type);
    if (spi_size != 0) {
        out(" spi=");
        hexprint(ctx, spi, spi_size);
    }
    const uint8_t *cp = spi + spi_size;
    const uint8_t *ep2 = ext + item_len;
    if (doi != DOI_IPSEC || bytes_before(cp, ep2) == 0)
        return ep2;
    switch (ntype) {
    case 24576:
        out(" attrs=(");
        while (bytes_before(cp, ep2) != 0) {
            cp = ikev1_attrmap_print(ctx, cp, ep2, oakley_attr_map, 17);
            if (cp == nullptr) {
                out(")");
                return payload_trunc(ctx, "ikev1_n_print", type);
            }
        }
        out(")");
        break;
    case 24577: {
        packet_reader d = reader_of(ctx, cp, bytes_before(cp, ep2));
        uint32_t v;
        if (!rd_be32_at(&d, 0, &v))
            return payload_trunc(ctx, "ikev1_n_print", type);
        out(" status=(");
        out("replay detection %sabled", v != 0 ? "en" : "dis");
        out(")");
        break;
    }
    default:
        if (ctx->verbose > 3) {
            out(" data=(");
            if (!hexprint_captured(ctx, cp, (uint32_t)bytes_before(cp, ep2))) {
                out(")");
                return payload_trunc(ctx, "ikev1_n_print", type);
            }
            out(")");
        } else if (!ike_show_somedata(ctx, cp, ep2)) {
            return payload_trunc(ctx, "ikev1_n_print", type);
        }
        break;
    }
    return ep2;
}

const uint8_t *ikev1_d_print(print_context *ctx, const isakmp_header *, uint8_t type,
                             const uint8_t *ext, uint32_t item_len, const uint8_t *, uint32_t,
                             uint32_t, uint32_t, int)
{
    printer_out out{ctx, "ikev1_d_print"};
    out("%s:", isakmp_payload_name(type));
    packet_reader r = reader_of(ctx, ext, item_len);
    uint32_t doi;
    uint8_t prot_id, spi_size;
    uint16_t num_spi;
    if (!rd_be32_at(&r, 4, &doi) || !rd_u8_at(&r, 8, &prot_id) || !rd_u8_at(&r, 9, &spi_size) ||
        !rd_be16_at(&r, 10, &num_spi))
        return payload_trunc(ctx, "ikev1_d_print", type);
    if (doi == DOI_IPSEC) {
        out(" doi=ipsec");
        out(" proto=%s", isakmp_protoid_name(prot_id));
    } else {
        out(" doi=%u", doi);
        out(" proto=%u", prot_id);
    }
    out(" spilen=%u", spi_size);
    out(" nspi=%u", num_spi);
    out(" spi=");
    size_t off = 12;
    for (uint32_t i = 0; i < num_spi; i++) {
        const uint8_t *spi;
        if (!rd_bytes_at(&r, off, spi_size, &spi))
            return payload_trunc(ctx, "ikev1_d_print", type);
        if (i != 0)
            out(",");
        hexprint(ctx, spi, spi_size);
        off += spi_size;
    }
    return ext + item_len;
}

const isakmp_payload_fn ikev1_printers[14] = {
    nullptr,         ikev1_sa_print,   ikev1_p_print,    ikev1_t_print, ikev1_ke_print,
    ikev1_id_print,  ikev1_cert_print, ikev1_cr_print,   ikev1_hash_print, ikev1_sig_print,
    ikev1_nonce_print, ikev1_n_print,  ikev1_d_print,    ikev1_vid_print,
};

// The fields of an attribute at p: type word and total length.
bool attr_header(print_context *ctx, const uint8_t *p, uint16_t *type, uint32_t *total)
{
    packet_reader r = reader_of_captured(ctx, p);
    if (!rd_be16_at(&r, 0, type))
        return false;
    if (*type & 0x8000) {
        *total = 4;
        return true;
    }
    uint16_t len;
    if (!rd_be16_at(&r, 2, &len))
        return false;
    *total = 4u + len;
    return true;
}

} // namespace

const char *isakmp_payload_name(uint32_t type) { return STR_OR_ID(type, payload_names); }

isakmp_payload_fn isakmp_payload_printer(uint32_t type)
{
    if (type < 14)
        return ikev1_printers[type];
    return ikev2_payload_printer(type);
}

const char *isakmp_exchange_name(uint32_t type) { return STR_OR_ID(type, exchange_names); }
const char *isakmp_protoid_name(uint32_t id) { return STR_OR_ID(id, protoid_names); }

void hexprint(print_context *ctx, const uint8_t *bytes, uint32_t n)
{
    printer_out out{ctx, "hexprint"};
    packet_reader r = reader_of(ctx, bytes, n);
    for (uint32_t i = 0; i < n; i++) {
        uint8_t b;
        if (!rd_u8_at(&r, i, &b))
            return;
        out("%02x", b);
    }
}

int hexprint_captured(print_context *ctx, const uint8_t *bytes, uint32_t n)
{
    if (!ctx_readable(ctx, bytes, n))
        return 0;
    hexprint(ctx, bytes, n);
    return 1;
}

int ike_show_somedata(print_context *ctx, const uint8_t *from, const uint8_t *end)
{
    printer_out out{ctx, "ike_show_somedata"};
    size_t total = bytes_before(from, end);
    size_t first = total < 10 ? total : 10;
    size_t tail = total >= first + 20 ? total - 20 : first;
    out(" data=(");
    if (!hexprint_captured(ctx, from, (uint32_t)first))
        return 0;
    out("...");
    if (total > tail && !hexprint_captured(ctx, from + tail, (uint32_t)(total - tail)))
        return 0;
    out(")");
    return 1;
}

const uint8_t *ikev1_attr_print(print_context *ctx, const uint8_t *p, const uint8_t *end)
{
    return ikev1_attrmap_print(ctx, p, end, nullptr, 0);
}

const uint8_t *ikev1_attrmap_print(print_context *ctx, const uint8_t *p, const uint8_t *end,
                                   const ike_attr_map *map, int nmap)
{
    printer_out out{ctx, map != nullptr ? "ikev1_attrmap_print" : "ikev1_attr_print"};
    uint16_t type;
    uint32_t total;
    if (!attr_header(ctx, p, &type, &total))
        return nullptr;
    if (bytes_before(p, end) < total) {
        out("[|attr]");
        return end;
    }
    packet_reader r = reader_of(ctx, p, total);
    uint32_t t = type & 0x7fff;
    out("(");
    if (map != nullptr && t < (uint32_t)nmap && map[t].type != nullptr)
        out("type=%s ", map[t].type);
    else
        out("type=#%d ", (int)t);
    if (type & 0x8000) {
        out("value=");
        uint16_t v;
        if (!rd_be16_at(&r, 2, &v))
            return nullptr;
        if (map != nullptr && t < (uint32_t)nmap && v < map[t].nvalue && map[t].value[v] != nullptr)
            out("%s", map[t].value[v]);
        else
            hexprint(ctx, p + 2, 2);
    } else {
        out("len=%d value=", (int)(total - 4));
        if (!hexprint_captured(ctx, p + 4, total - 4)) {
            out(")");
            return nullptr;
        }
    }
    out(")");
    return p + total;
}

const uint8_t *ike_chain_print(print_context *ctx, const ike_chain_names &names,
                               const isakmp_header *base, uint8_t np, const uint8_t *ext,
                               const uint8_t *end, uint32_t phase, uint32_t doi, uint32_t proto,
                               int depth)
{
    printer_out out{ctx, names.walker};
    nesting_guard guard;
    if (!guard.ok()) {
        out("%s", nesting_marker);
        return nullptr;
    }
    while (np != ISAKMP_NPTYPE_NONE) {
        packet_reader r = reader_of(ctx, ext, bytes_before(ext, end));
        uint16_t item_len;
        if (!rd_be16_at(&r, 2, &item_len) || !rd_has(&r, item_len)) {
            out(" [|%s]", isakmp_payload_name(np));
            return nullptr;
        }
        out("\n");
        for (int i = 0; i <= depth; i++)
            out("    ");
        out("(");
        const uint8_t *cp;
        isakmp_payload_fn fn = names.v2 && np == ISAKMP_NPTYPE_v2E ? ikev2_e_print
                                                                   : isakmp_payload_printer(np);
        if (item_len <= 4) {
            cp = nullptr;
        } else if (fn != nullptr) {
            cp = fn(ctx, base, np, ext, item_len, end, phase, doi, proto, depth + 1);
        } else {
            printer_out sub0{ctx, names.sub0};
            sub0("%s", isakmp_payload_name(np));
            cp = ext + item_len;
        }
        out(")");
        if (cp == nullptr)
            return nullptr;
        rd_u8_at(&r, 0, &np);
        ext = cp;
    }
    return ext;
}

const uint8_t *ikev1_sub_print(print_context *ctx, uint8_t np, const uint8_t *ext,
                               const uint8_t *end, uint32_t phase, uint32_t doi, uint32_t proto,
                               int depth)
{
    static const ike_chain_names names = {"ikev1_sub_print", "ike_sub0_print", false};
    return ike_chain_print(ctx, names, nullptr, np, ext, end, phase, doi, proto, depth);
}

void ikev1_print(print_context *ctx, const uint8_t *bp, uint32_t length,
                 const uint8_t *ip_header, const isakmp_header *base)
{
    printer_out out{ctx, "ikev1_print"};
    uint32_t phase = base->message_id == 0 ? 1 : 2;
    if (phase == 1)
        out(" phase %d", phase);
    else
        out(" phase %d/others", phase);
    out("%s", initiator_text(ctx, base, ip_header));
    out(" %s", isakmp_exchange_name(base->exchange));
    if (base->flags != 0)
        out("[%s%s]", base->flags & ISAKMP_FLAG_E ? "E" : "", base->flags & ISAKMP_FLAG_C ? "C" : "");
    if (!ctx->verbose)
        return;
    out(":");
    const uint8_t *first = bp + ISAKMP_HEADER_LENGTH;
    if (base->flags & ISAKMP_FLAG_E)
        out(" [encrypted %s]", isakmp_payload_name(base->next_payload));
    else if (ctx_captured(ctx, first) == 0)
        out(" [|%s]", isakmp_payload_name(base->next_payload));
    else
        ikev1_sub_print(ctx, base->next_payload, first, ctx->snapend, phase, 0, 0, 0);
    if (base->length != length)
        out(" (len mismatch: isakmp %u/ip %u)", base->length, length);
}

void isakmp_print(print_context *ctx, const uint8_t *bp, uint32_t length,
                  const uint8_t *ip_header)
{
    printer_out out{ctx, "isakmp_print"};
    if (ctx->esp_sa_list == nullptr && ctx->esp_secret != nullptr)
        esp_sa_list_build(ctx);
    packet_reader r = reader_of_captured(ctx, bp);
    isakmp_header h;
    if (!rd_copy_at(&r, 0, h.initiator_cookie, 8) || !rd_copy_at(&r, 8, h.responder_cookie, 8) ||
        !rd_u8_at(&r, 16, &h.next_payload) || !rd_u8_at(&r, 17, &h.version) ||
        !rd_u8_at(&r, 18, &h.exchange) || !rd_u8_at(&r, 19, &h.flags) ||
        !rd_be32_at(&r, 20, &h.message_id) || !rd_be32_at(&r, 24, &h.length)) {
        out("[|isakmp]");
        return;
    }
    int major = h.version >> 4, minor = h.version & 0x0f;
    out("isakmp");
    if (ctx->verbose) {
        out(" %d.%d", major, minor);
        out(" msgid ");
        hexprint(ctx, bp + 20, 4);
    }
    if (ctx->verbose > 1) {
        out(" cookie ");
        hexprint(ctx, bp, 8);
        out("->");
        hexprint(ctx, bp + 8, 8);
    }
    out(":");
    if (major == 1)
        ikev1_print(ctx, bp, length, ip_header, &h);
    else if (major == 2)
        ikev2_print(ctx, bp, length, ip_header, &h);
}

void isakmp_rfc3948_print(print_context *ctx, const uint8_t *bp, uint32_t length,
                          const uint8_t *ip_header)
{
    printer_out out{ctx, "isakmp_rfc3948_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t first;
    if (!rd_u8_at(&r, 0, &first)) {
        out("[|isakmp]");
        return;
    }
    if (length == 1) {
        out(first == 0xff ? "isakmp-nat-keep-alive" : "[|isakmp]");
        return;
    }
    uint32_t marker;
    if (length < 4 || !rd_be32_at(&r, 0, &marker)) {
        out("[|isakmp]");
        return;
    }
    if (marker == 0) {
        out("NONESP-encap: ");
        isakmp_print(ctx, bp + 4, length - 4, ip_header);
        return;
    }
    out("UDP-encap: ");
    int next = 0, trailer = 0;
    int advance = esp_print(ctx, bp, length, ip_header, &next, &trailer);
    if (advance <= 0)
        return;
    // The trailer and the ESP header lie inside the datagram.
    if ((uint64_t)advance + (uint64_t)trailer > length)
        return;
    ip_payload_demux_print(ctx, bp + advance, length - (uint32_t)trailer - (uint32_t)advance,
                           (uint8_t)next, ip_header);
}

void isakmp_udp_print(print_context *ctx, const port_payload *p)
{
    isakmp_print(ctx, p->bytes, p->length, p->ip_header);
}

void isakmp_rfc3948_udp_print(print_context *ctx, const port_payload *p)
{
    isakmp_rfc3948_print(ctx, p->bytes, p->length, p->ip_header);
}

void isakmp_cookie_cache_reset(void)
{
    memset(isakmp_cookie_cache, 0, sizeof isakmp_cookie_cache);
    isakmp_cookie_next = 0;
}
