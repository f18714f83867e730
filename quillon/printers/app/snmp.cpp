// SNMP messages: version, community or the SNMPv3 header with its USM
// parameters, PDUs and variable bindings, through the BER printer; with a
// MIB module loaded, names, enumerations and checks from libsmi.
#include "printers/app/snmp.h"

#include <stdio.h>
#include <string.h>

#include "engine/print-packet.h"
#include "engine/reader.h"
#include "engine/smi-include.h"
#include "printers/app/ber.h"

namespace {

const char *const version_names[] = {"SNMPv1", "SNMPv2c", "SNMPv2u", "SNMPv3"};

const char *const snmp_error_status_names[] = {
    "noError",      "tooBig",          "noSuchName",        "badValue",
    "readOnly",     "genErr",          "noAccess",          "wrongType",
    "wrongLength",  "wrongEncoding",   "wrongValue",        "noCreation",
    "inconsistentValue", "resourceUnavailable", "commitFailed", "undoFailed",
    "authorizationError", "notWritable", "inconsistentName",
};

const char *const snmp_generic_trap_names[] = {
    "coldStart", "warmStart", "linkDown", "linkUp", "authenticationFailure",
    "egpNeighborLoss", "enterpriseSpecific",
};

enum {
    GETREQ = 0,
    GETNEXTREQ = 1,
    GETRESP = 2,
    SETREQ = 3,
    TRAP = 4,
    GETBULKREQ = 5,
    INFORMREQ = 6,
    V2TRAP = 7,
    REPORT = 8,
};

bool is_request(int id) { return id == GETREQ || id == GETNEXTREQ || id == GETBULKREQ; }
bool is_notification(int id) { return id == TRAP || id == INFORMREQ || id == V2TRAP; }
// PDUs whose error fields must be zero.
bool errors_must_be_zero(int id)
{
    return id == GETREQ || id == GETNEXTREQ || id == SETREQ || id == INFORMREQ || id == V2TRAP ||
           id == REPORT;
}

const char *error_status_text(int32_t v, char *buf, size_t size)
{
    if (v >= 0 && v <= 18)
        return snmp_error_status_names[v];
    snprintf(buf, size, "err=%u", (unsigned)v);
    return buf;
}

struct smi_ber_pair {
    SmiBasetype basetype;
    ber_kind kind;
};

const smi_ber_pair smi_ber_type_pairs[] = {
    {SMI_BASETYPE_INTEGER32, BE_INT},        {SMI_BASETYPE_OCTETSTRING, BE_STR},
    {SMI_BASETYPE_OCTETSTRING, BE_INETADDR}, {SMI_BASETYPE_OBJECTIDENTIFIER, BE_OID},
    {SMI_BASETYPE_UNSIGNED32, BE_UNSIGNED},  {SMI_BASETYPE_UNSIGNED64, BE_UNSIGNED64},
    {SMI_BASETYPE_ENUM, BE_INT},             {SMI_BASETYPE_BITS, BE_STR},
};

bool smi_type_agrees(SmiBasetype basetype, ber_kind kind)
{
    for (const smi_ber_pair &p : smi_ber_type_pairs)
        if (p.basetype == basetype && p.kind == kind)
            return true;
    return false;
}

// Prints the bracketed message and the element; the caller stops.
void wrong_kind(print_context *ctx, const char *printer, const char *message, const ber_element *e)
{
    printer_out out{ctx, printer};
    out("%s", message);
    asn1_print(ctx, e);
}

const unsigned SMI_OID_MAX = 128;

} // namespace

int smi_decode_oid(print_context *ctx, const ber_element *elem, unsigned *oid, unsigned size,
                   unsigned *count)
{
    printer_out out{ctx, "smi_decode_oid"};
    packet_reader r = reader_of(ctx, elem->data.raw, elem->length);
    bool first = true;
    *count = 0;
    uint32_t left = elem->length;
    while (left > 0) {
        uint32_t o = 0;
        uint8_t b;
        do {
            if (!rd_u8(&r, &b)) {
                out("[|snmp]");
                return -1;
            }
            left--;
            o = (o << 7) | (b & 0x7f);
        } while ((b & 0x80) && left > 0);
        if (first) {
            first = false;
            unsigned x = o / 40 > 2 ? 2 : o / 40;
            if (*count < size)
                oid[(*count)++] = x;
            o -= x * 40;
        }
        if (*count < size)
            oid[(*count)++] = o;
    }
    return 0;
}

// The node's name (with its module at -v) and the sub-identifiers past it.
static void print_node_name(print_context *ctx, const printer_out &out, SmiNode *node,
                            const unsigned *oid, unsigned count)
{
    if (ctx->verbose) {
        SmiModule *module = smiGetNodeModule(node);
        if (module != nullptr)
            out("%s::", module->name);
    }
    out("%s", node->name);
    for (unsigned i = node->oidlen; i < count; i++)
        out(".%u", oid[i]);
}

SmiNode *smi_print_variable(print_context *ctx, const ber_element *elem, int *status)
{
    printer_out out{ctx, "smi_print_variable"};
    unsigned oid[SMI_OID_MAX];
    unsigned count;
    *status = smi_decode_oid(ctx, elem, oid, SMI_OID_MAX, &count);
    if (*status < 0)
        return nullptr;
    SmiNode *node = smiGetNodeByOID(count, oid);
    if (node == nullptr) {
        *status = asn1_print(ctx, elem);
        return nullptr;
    }
    print_node_name(ctx, out, node, oid, count);
    *status = 0;
    return node;
}

bool smi_check_range(SmiType *type, const ber_element *elem)
{
    bool ok = true;
    bool any = false;
    for (SmiRange *range = smiGetFirstRange(type); range != nullptr; range = smiGetNextRange(range)) {
        any = true;
        switch (type->basetype) {
        case SMI_BASETYPE_OBJECTIDENTIFIER:
        case SMI_BASETYPE_OCTETSTRING:
            if (range->minValue.value.unsigned32 == range->maxValue.value.unsigned32)
                ok = elem->length == range->minValue.value.unsigned32;
            else
                ok = elem->length >= range->minValue.value.unsigned32 &&
                     elem->length <= range->maxValue.value.unsigned32;
            break;
        // A value of another kind (already reported as of the wrong type)
        // holds no number to test.
        case SMI_BASETYPE_INTEGER32:
            ok = elem->kind != BE_INT || (elem->data.integer >= range->minValue.value.integer32 &&
                                          elem->data.integer <= range->maxValue.value.integer32);
            break;
        case SMI_BASETYPE_UNSIGNED32:
            ok = elem->kind != BE_UNSIGNED || (elem->data.uns >= range->minValue.value.unsigned32 &&
                                               elem->data.uns <= range->maxValue.value.unsigned32);
            break;
        case SMI_BASETYPE_UNSIGNED64:
        case SMI_BASETYPE_ENUM:
        case SMI_BASETYPE_BITS:
        case SMI_BASETYPE_UNKNOWN:
            ok = true;
            break;
        default:
            ok = false;
            break;
        }
        if (ok)
            break;
    }
    if (any && !ok)
        return false;
    SmiType *parent = smiGetParentType(type);
    return parent == nullptr || smi_check_range(parent, elem);
}

int smi_print_value(print_context *ctx, SmiNode *node, int pduid, const ber_element *elem)
{
    printer_out out{ctx, "smi_print_value"};
    if (node == nullptr || !(node->nodekind & (SMI_NODEKIND_SCALAR | SMI_NODEKIND_COLUMN)) ||
        elem->kind == BE_NO_SUCH_OBJECT || elem->kind == BE_NO_SUCH_INSTANCE ||
        elem->kind == BE_END_OF_MIB_VIEW)
        return asn1_print(ctx, elem);
    if (is_notification(pduid) && node->access < SMI_ACCESS_NOTIFY)
        out("[notNotifyable]");
    if (is_request(pduid) && node->access < SMI_ACCESS_READ_ONLY)
        out("[notReadable]");
    if (pduid == SETREQ && node->access < SMI_ACCESS_READ_WRITE)
        out("[notWritable]");
    if (pduid == GETRESP && node->access == SMI_ACCESS_NOT_ACCESSIBLE)
        out("[noAccess]");
    SmiType *type = smiGetNodeType(node);
    if (type == nullptr)
        return asn1_print(ctx, elem);
    if (!smi_type_agrees(type->basetype, elem->kind))
        out("[wrongType]");
    if (!smi_check_range(type, elem))
        out("[outOfRange]");
    if (elem->kind == BE_OID && type->basetype != SMI_BASETYPE_BITS) {
        unsigned oid[SMI_OID_MAX];
        unsigned count;
        if (smi_decode_oid(ctx, elem, oid, SMI_OID_MAX, &count) < 0)
            return -1;
        SmiNode *value_node = smiGetNodeByOID(count, oid);
        if (value_node != nullptr) {
            print_node_name(ctx, out, value_node, oid, count);
            return 0;
        }
    } else if (elem->kind == BE_INT && type->basetype == SMI_BASETYPE_ENUM) {
        for (SmiNamedNumber *nn = smiGetFirstNamedNumber(type); nn != nullptr;
             nn = smiGetNextNamedNumber(nn)) {
            if (nn->value.value.integer32 == elem->data.integer) {
                out("%s", nn->name);
                out("(%d)", elem->data.integer);
                return 0;
            }
        }
    }
    return asn1_print(ctx, elem);
}

namespace {

void varbind_print(print_context *ctx, int pduid, const uint8_t *np, uint32_t length)
{
    printer_out out{ctx, "varbind_print"};
    ber_element elem;
    int count = asn1_parse(ctx, np, length, &elem);
    if (count < 0)
        return;
    if (elem.kind != BE_SEQ) {
        wrong_kind(ctx, "varbind_print", "[!SEQ of varbind]", &elem);
        return;
    }
    if ((uint32_t)count < length)
        out("[%d extra after SEQ of varbind]", (int)(length - (uint32_t)count));
    length = elem.length;
    np = elem.data.raw;
    while (length > 0) {
        out(" ");
        count = asn1_parse(ctx, np, length, &elem);
        if (count < 0)
            return;
        if (elem.kind != BE_SEQ) {
            wrong_kind(ctx, "varbind_print", "[!varbind]", &elem);
            return;
        }
        const uint8_t *vbend = np + count;
        uint32_t vblength = length - (uint32_t)count;
        np = elem.data.raw;
        length = elem.length;

        count = asn1_parse(ctx, np, length, &elem);
        if (count < 0)
            return;
        if (elem.kind != BE_OID) {
            wrong_kind(ctx, "varbind_print", "[objName!=OID]", &elem);
            return;
        }
        SmiNode *node = nullptr;
        if (mib_module_loaded) {
            int status;
            node = smi_print_variable(ctx, &elem, &status);
            if (status < 0)
                return;
        } else if (asn1_print(ctx, &elem) < 0) {
            return;
        }
        np += count;
        length -= (uint32_t)count;

        if (!is_request(pduid))
            out("=");
        count = asn1_parse(ctx, np, length, &elem);
        if (count < 0)
            return;
        if (is_request(pduid)) {
            if (elem.kind != BE_NULL) {
                out("[objVal!=NULL]");
                if (asn1_print(ctx, &elem) < 0)
                    return;
            }
        } else if (elem.kind != BE_NULL) {
            int status = mib_module_loaded ? smi_print_value(ctx, node, pduid, &elem)
                                           : asn1_print(ctx, &elem);
            if (status < 0)
                return;
        }
        length = vblength;
        np = vbend;
    }
}

// Parses the next element of a sequence into `elem`, stepping over it; a
// wrong kind prints its message and the element. False to stop.
bool next_of_kind(print_context *ctx, const char *printer, const uint8_t **np, uint32_t *length,
                  ber_element *elem, ber_kind kind, const char *message)
{
    int count = asn1_parse(ctx, *np, *length, elem);
    if (count < 0)
        return false;
    if (elem->kind != kind) {
        wrong_kind(ctx, printer, message, elem);
        return false;
    }
    *np += count;
    *length -= (uint32_t)count;
    return true;
}

void snmppdu_print(print_context *ctx, int pduid, const uint8_t *np, uint32_t length)
{
    printer_out out{ctx, "snmppdu_print"};
    ber_element elem;
    char buf[32];
    if (!next_of_kind(ctx, "snmppdu_print", &np, &length, &elem, BE_INT, "[reqId!=INT]"))
        return;
    if (ctx->verbose)
        out("R=%d ", elem.data.integer);

    if (!next_of_kind(ctx, "snmppdu_print", &np, &length, &elem, BE_INT, "[errorStatus!=INT]"))
        return;
    int32_t error = 0;
    if (errors_must_be_zero(pduid) && elem.data.integer != 0) {
        out("[errorStatus(%s)!=0]", error_status_text(elem.data.integer, buf, sizeof buf));
    } else if (pduid == GETBULKREQ) {
        out(" N=%d", elem.data.integer);
    } else if (elem.data.integer != 0) {
        out(" %s", error_status_text(elem.data.integer, buf, sizeof buf));
        error = elem.data.integer;
    }

    if (!next_of_kind(ctx, "snmppdu_print", &np, &length, &elem, BE_INT, "[errorIndex!=INT]"))
        return;
    if (errors_must_be_zero(pduid) && elem.data.integer != 0) {
        out("[errorIndex(%d)!=0]", elem.data.integer);
    } else if (pduid == GETBULKREQ) {
        out(" M=%d", elem.data.integer);
    } else if (elem.data.integer != 0) {
        if (!error)
            out("[errorIndex(%d) w/o errorStatus]", elem.data.integer);
        else
            out("@%d", elem.data.integer);
    } else if (error) {
        out("[errorIndex==0]");
    }
    varbind_print(ctx, pduid, np, length);
}

void trappdu_print(print_context *ctx, const uint8_t *np, uint32_t length)
{
    printer_out out{ctx, "trappdu_print"};
    ber_element elem;
    out(" ");
    if (!next_of_kind(ctx, "trappdu_print", &np, &length, &elem, BE_OID, "[enterprise!=OID]") ||
        asn1_print(ctx, &elem) < 0)
        return;
    out(" ");
    if (!next_of_kind(ctx, "trappdu_print", &np, &length, &elem, BE_INETADDR, "[agent-addr!=INETADDR]") ||
        asn1_print(ctx, &elem) < 0)
        return;
    if (!next_of_kind(ctx, "trappdu_print", &np, &length, &elem, BE_INT, "[generic-trap!=INT]"))
        return;
    int32_t generic = elem.data.integer;
    if (generic >= 0 && generic <= 6)
        out(" %s", snmp_generic_trap_names[generic]);
    else
        out(" gt=%d", generic);
    if (!next_of_kind(ctx, "trappdu_print", &np, &length, &elem, BE_INT, "[specific-trap!=INT]"))
        return;
    if (generic == 6)
        out(" s=%d", elem.data.integer);
    else if (elem.data.integer != 0)
        out("[specific-trap(%d)!=0]", elem.data.integer);
    out(" ");
    if (!next_of_kind(ctx, "trappdu_print", &np, &length, &elem, BE_UNSIGNED, "[time-stamp!=TIMETICKS]") ||
        asn1_print(ctx, &elem) < 0)
        return;
    varbind_print(ctx, TRAP, np, length);
}

void pdu_print(print_context *ctx, const uint8_t *np, uint32_t length, int version)
{
    printer_out out{ctx, "pdu_print"};
    ber_element pdu;
    int count = asn1_parse(ctx, np, length, &pdu);
    if (count < 0)
        return;
    if (pdu.kind != BE_PDU) {
        out("[no PDU]");
        return;
    }
    if ((uint32_t)count < length)
        out("[%d extra after PDU]", (int)(length - (uint32_t)count));
    if (ctx->verbose)
        out("{ ");
    if (asn1_print(ctx, &pdu) < 0)
        return;
    out(" ");
    if (version == 0 && pdu.id >= GETBULKREQ && pdu.id <= REPORT) {
        out("[v2 PDU in v1 message]");
        return;
    }
    if (version == 1 && pdu.id == TRAP) {
        out("[v1 PDU in v2 message]");
        return;
    }
    if (pdu.id == TRAP)
        trappdu_print(ctx, pdu.data.raw, pdu.length);
    else if (pdu.id <= REPORT)
        snmppdu_print(ctx, pdu.id, pdu.data.raw, pdu.length);
    if (ctx->verbose)
        out(" } ");
}

void scopedpdu_print(print_context *ctx, const uint8_t *np, uint32_t length, int version)
{
    printer_out out{ctx, "scopedpdu_print"};
    ber_element elem;
    int count = asn1_parse(ctx, np, length, &elem);
    if (count < 0)
        return;
    if (elem.kind != BE_SEQ) {
        wrong_kind(ctx, "scopedpdu_print", "[!scoped PDU]", &elem);
        return;
    }
    np = elem.data.raw;
    length = elem.length;
    if (!next_of_kind(ctx, "scopedpdu_print", &np, &length, &elem, BE_STR, "[contextEngineID!=STR]"))
        return;
    out("E=");
    if (asn1_print_octets(ctx, &elem) < 0)
        return;
    out(" ");
    if (!next_of_kind(ctx, "scopedpdu_print", &np, &length, &elem, BE_STR, "[contextName!=STR]"))
        return;
    out("C=");
    if (asn1_print_string(ctx, &elem) < 0)
        return;
    out(" ");
    pdu_print(ctx, np, length, version);
}

void community_print(print_context *ctx, const uint8_t *np, uint32_t length, int version)
{
    printer_out out{ctx, "community_print"};
    ber_element elem;
    if (!next_of_kind(ctx, "community_print", &np, &length, &elem, BE_STR, "[comm!=STR]"))
        return;
    static const char DEFAULT_COMMUNITY[] = "public";
    packet_reader r = reader_of(ctx, elem.data.raw, elem.length);
    char text[6];
    if (!(elem.length == 6 && rd_copy_at(&r, 0, text, 6) && memcmp(text, DEFAULT_COMMUNITY, 6) == 0)) {
        out("C=");
        if (asn1_print_string(ctx, &elem) < 0)
            return;
        out(" ");
    }
    pdu_print(ctx, np, length, version);
}

void usm_print(print_context *ctx, const uint8_t *np, uint32_t length)
{
    printer_out out{ctx, "usm_print"};
    ber_element elem;
    int count = asn1_parse(ctx, np, length, &elem);
    if (count < 0)
        return;
    if (elem.kind != BE_SEQ) {
        wrong_kind(ctx, "usm_print", "[!usm]", &elem);
        return;
    }
    np = elem.data.raw;
    length = elem.length;
    if (!next_of_kind(ctx, "usm_print", &np, &length, &elem, BE_STR, "[msgAuthoritativeEngineID!=STR]"))
        return;
    if (!next_of_kind(ctx, "usm_print", &np, &length, &elem, BE_INT, "[msgAuthoritativeEngineBoots!=INT]"))
        return;
    out("B=%d ", elem.data.integer);
    if (!next_of_kind(ctx, "usm_print", &np, &length, &elem, BE_INT, "[msgAuthoritativeEngineTime!=INT]"))
        return;
    out("T=%d ", elem.data.integer);
    if (!next_of_kind(ctx, "usm_print", &np, &length, &elem, BE_STR, "[msgUserName!=STR]"))
        return;
    out("U=");
    if (asn1_print_string(ctx, &elem) < 0)
        return;
    out(" ");
    if (!next_of_kind(ctx, "usm_print", &np, &length, &elem, BE_STR, "[msgAuthenticationParameters!=STR]"))
        return;
    if (!next_of_kind(ctx, "usm_print", &np, &length, &elem, BE_STR, "[msgPrivacyParameters!=STR]"))
        return;
    if (length != 0)
        out("[%d extra after usm SEQ]", (int)length);
}

void v3msg_print(print_context *ctx, const uint8_t *np, uint32_t length)
{
    printer_out out{ctx, "v3msg_print"};
    ber_element elem;
    int count = asn1_parse(ctx, np, length, &elem);
    if (count < 0)
        return;
    if (elem.kind != BE_SEQ) {
        wrong_kind(ctx, "v3msg_print", "[!message]", &elem);
        return;
    }
    if (ctx->verbose)
        out("{ ");
    const uint8_t *xnp = np + count;
    uint32_t xlength = length - (uint32_t)count;
    np = elem.data.raw;
    length = elem.length;
    if (!next_of_kind(ctx, "v3msg_print", &np, &length, &elem, BE_INT, "[msgID!=INT]"))
        return;
    if (!next_of_kind(ctx, "v3msg_print", &np, &length, &elem, BE_INT, "[msgMaxSize!=INT]"))
        return;
    if (!next_of_kind(ctx, "v3msg_print", &np, &length, &elem, BE_STR, "[msgFlags!=STR]"))
        return;
    if (elem.length != 1) {
        out("[msgFlags size %d]", (int)elem.length);
        return;
    }
    packet_reader fr = reader_of(ctx, elem.data.raw, 1);
    uint8_t flags = 0;
    rd_u8_at(&fr, 0, &flags); // captured: the parser checked the contents
    if ((flags & ~0x07) || (flags & 0x03) == 0x02) {
        out("[msgFlags=0x%02X]", flags);
        return;
    }
    out("F=%s%s%s ", flags & 0x01 ? "a" : "", flags & 0x02 ? "p" : "", flags & 0x04 ? "r" : "");
    if (!next_of_kind(ctx, "v3msg_print", &np, &length, &elem, BE_INT, "[msgSecurityModel!=INT]"))
        return;
    int32_t model = elem.data.integer;
    if (length != 0)
        out("[%d extra after message SEQ]", (int)length);
    if (ctx->verbose)
        out("} ");
    if (model != 3) {
        out("[security model %d]", model);
        return;
    }
    np = xnp;
    length = xlength;
    if (ctx->verbose)
        out("{ USM ");
    if (!next_of_kind(ctx, "v3msg_print", &np, &length, &elem, BE_STR, "[msgSecurityParameters!=STR]"))
        return;
    usm_print(ctx, elem.data.raw, elem.length);
    if (ctx->verbose) {
        out("} ");
        out("{ ScopedPDU ");
    }
    scopedpdu_print(ctx, np, length, 3);
    if (ctx->verbose)
        out("} ");
}

} // namespace

void snmp_print(print_context *ctx, const uint8_t *np, uint32_t length)
{
    printer_out out{ctx, "snmp_print"};
    out(" ");
    ber_element elem;
    int count = asn1_parse(ctx, np, length, &elem);
    if (count < 0)
        return;
    if (elem.kind != BE_SEQ) {
        wrong_kind(ctx, "snmp_print", "[!init SEQ]", &elem);
        return;
    }
    if ((uint32_t)count < length)
        out("[%d extra after iSEQ]", (int)(length - (uint32_t)count));
    length = elem.length;
    np = elem.data.raw;
    if (!next_of_kind(ctx, "snmp_print", &np, &length, &elem, BE_INT, "[version!=INT]"))
        return;
    int32_t version = elem.data.integer;
    if (version != 0 && version != 1 && version != 3) {
        out("SNMP [version = %d]", version);
        return;
    }
    if (ctx->verbose)
        out("{ %s ", version_names[version]);
    if (version == 3)
        v3msg_print(ctx, np, length);
    else
        community_print(ctx, np, length, version);
    if (ctx->verbose)
        out("} ");
}

void snmp_udp_print(print_context *ctx, const port_payload *p) { snmp_print(ctx, p->bytes, p->length); }
