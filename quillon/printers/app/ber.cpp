// BER parser and printer, and the built-in MIB tree.
#include "printers/app/ber.h"

#include <string.h>

#include <vector>

#include "engine/names.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = "[|snmp]";

struct ber_class_names {
    const char *name;
    const char *const *ids;
    unsigned count;
};

const char *const universal_names[] = {"U-0",   "Boolean", "Integer", "Bitstring", "String",
                                       "Null",  "ObjID",   "ObjectDes", "U-8",     "U-9",
                                       "U-10",  "U-11",    "U-12",    "U-13",      "U-14",
                                       "U-15",  "Sequence", "Set"};
const char *const application_names[] = {"IpAddress", "Counter", "Gauge", "TimeTicks",
                                         "Opaque",    "C-5",     "Counter64"};
const char *const context_names[] = {"GetRequest", "GetNextRequest", "GetResponse",
                                     "SetRequest", "Trap",           "GetBulk",
                                     "Inform",     "V2Trap",         "Report"};
const char *const private_names[] = {"P-0"};
const char *const exception_names[] = {"noSuchObject", "noSuchInstance", "endOfMibView"};

const ber_class_names ber_class_table[] = {
    {"x", universal_names, 18}, {"x", application_names, 7}, {"x", context_names, 9},
    {"x", private_names, 1},    {"x", exception_names, 3},
};

const char *const form_names[] = {"Primitive", "Constructed"};

enum {
    U_INTEGER = 2,
    U_STRING = 4,
    U_NULL = 5,
    U_OBJID = 6,
    U_SEQUENCE = 16,
    A_IPADDRESS = 0,
    A_COUNTER = 1,
    A_GAUGE = 2,
    A_TIMETICKS = 3,
    A_COUNTER64 = 6,
    C_NOSUCHOBJECT = 0,
    C_NOSUCHINSTANCE = 1,
    C_ENDOFMIBVIEW = 2,
};

// The built-in MIB tree.
struct mib_node {
    const char *name;
    unsigned number;
    const mib_node *child;
    const mib_node *next;
};

struct mib_row {
    const char *parent; // null for the root list
    const char *name;
    unsigned number;
};

const mib_row mib_rows[] = {
#include "printers/app/mib-tree.inc"
};

const size_t MIB_ROWS = sizeof mib_rows / sizeof mib_rows[0];

// The nodes, linked once: children in the order of the rows.
struct mib_tree_t {
    mib_node nodes[MIB_ROWS];
    const mib_node *root = nullptr;

    mib_tree_t()
    {
        mib_node *last_child[MIB_ROWS] = {};
        mib_node *last_root = nullptr;
        for (size_t i = 0; i < MIB_ROWS; i++) {
            nodes[i] = {mib_rows[i].name, mib_rows[i].number, nullptr, nullptr};
            size_t parent = MIB_ROWS;
            if (mib_rows[i].parent != nullptr)
                for (size_t j = 0; j < i; j++)
                    if (strcmp(mib_rows[j].name, mib_rows[i].parent) == 0)
                        parent = j;
            if (parent == MIB_ROWS) {
                if (last_root != nullptr)
                    last_root->next = &nodes[i];
                else
                    root = &nodes[i];
                last_root = &nodes[i];
            } else {
                if (last_child[parent] != nullptr)
                    last_child[parent]->next = &nodes[i];
                else
                    nodes[parent].child = &nodes[i];
                last_child[parent] = &nodes[i];
            }
        }
    }

    const mib_node *find(const char *name) const
    {
        for (const mib_node &n : nodes)
            if (strcmp(n.name, name) == 0)
                return &n;
        return nullptr;
    }
};

const mib_tree_t &mib_tree()
{
    static const mib_tree_t tree;
    return tree;
}

struct oid_abbreviation {
    const char *text;
    const char *node;
    uint8_t prefix[5];
    unsigned prefix_length;
};

const oid_abbreviation oid_abbreviations[] = {
    {"", "mib", {0x2b, 0x06, 0x01, 0x02, 0x01}, 5},
    {"E:", "enterprises", {0x2b, 0x06, 0x01, 0x04, 0x01}, 5},
    {"X:", "experimental", {0x2b, 0x06, 0x01, 0x03}, 4},
    {"S:", "snmpModules", {0x2b, 0x06, 0x01, 0x06, 0x03}, 5},
};

// Where an identifier being printed stands in the tree.
const mib_node *tree_position;

// The identifier's text is built in one piece: a name or a number a step.
void tree_step(text_out &text, unsigned number, bool *first)
{
    const mib_node *found = nullptr;
    for (const mib_node *n = tree_position; n != nullptr; n = n->next)
        if (n->number == number) {
            found = n;
            break;
        }
    if (!*first)
        text.add('.');
    if (found != nullptr)
        text.add(found->name);
    else
        text.add_unsigned(number);
    *first = false;
    tree_position = found != nullptr ? found->child : nullptr;
}

int print_oid(print_context *ctx, const ber_element *elem)
{
    printer_out out{ctx, "asn1_print"};
    text_out text(out);
    const uint8_t *p = elem->data.raw;
    uint32_t len = elem->length;
    packet_reader r = reader_of(ctx, p, len);
    bool first_printed = false; // the next step follows an abbreviation
    bool first_sub = true;      // the next sub-identifier is the first encoded
    if (!ctx->numeric && len > 2) {
        for (const oid_abbreviation &a : oid_abbreviations) {
            uint8_t head[5];
            if (a.prefix_length <= len && rd_copy_at(&r, 0, head, a.prefix_length) &&
                memcmp(head, a.prefix, a.prefix_length) == 0) {
                text.add(a.text);
                rd_skip(&r, a.prefix_length);
                const mib_node *n = mib_tree().find(a.node);
                tree_position = n != nullptr ? n->child : nullptr;
                first_printed = true;
                first_sub = false;
                break;
            }
        }
    }
    size_t left = len - (uint32_t)(r.cur - p);
    while (left > 0) {
        uint32_t o = 0;
        uint8_t b;
        do {
            if (!rd_u8(&r, &b)) {
                text.add(TRUNC);
                return -1;
            }
            left--;
            o = (o << 7) | (b & 0x7f);
        } while ((b & 0x80) && left > 0);
        if (first_sub) {
            first_sub = false;
            tree_position = ctx->numeric ? nullptr : mib_tree().root;
            unsigned x = o / 40 > 2 ? 2 : o / 40;
            tree_step(text, x, &first_printed);
            o -= x * 40;
        }
        tree_step(text, o, &first_printed);
    }
    tree_position = nullptr;
    return 0;
}

} // namespace

const char *ber_context_name(unsigned id) { return id < 9 ? context_names[id] : nullptr; }

int asn1_parse(print_context *ctx, const uint8_t *p, uint32_t len, ber_element *elem)
{
    printer_out out{ctx, "asn1_parse"};
    elem->length = 0;
    elem->kind = BE_ANY;
    if (len == 0) {
        out("[nothing to parse]");
        return -1;
    }
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t b;
    if (!rd_u8(&r, &b)) {
        out("%s", TRUNC);
        return -1;
    }
    uint32_t hdr = 1;
    len--;
    elem->form = (b & 0x20) >> 5;
    elem->ber_class = (b & 0xc0) >> 6;
    uint32_t id = b & 0x1f;
    if (id == 31) {
        id = 0;
        for (;;) {
            if (len == 0) {
                out("[Xtagfield?]");
                return -1;
            }
            if (!rd_u8(&r, &b)) {
                out("%s", TRUNC);
                return -1;
            }
            len--;
            hdr++;
            id = (id << 7) | (b & 0x7f);
            if (!(b & 0x80))
                break;
        }
    }
    elem->id = (uint16_t)id;

    if (len < 1) {
        out("[no asnlen]");
        return -1;
    }
    if (!rd_u8(&r, &b)) {
        out("%s", TRUNC);
        return -1;
    }
    len--;
    hdr++;
    uint64_t asnlen = b;
    if (b & 0x80) {
        uint32_t n = b & 0x7f;
        if (len < n) {
            out("[asnlen? %d<%d]", (int)len, (int)n);
            return -1;
        }
        if (!rd_has(&r, n)) {
            out("%s", TRUNC);
            return -1;
        }
        // A length of more than 32 bits can never fit what is left; it is
        // kept whole (saturated), so that it cannot wrap to a small one.
        asnlen = 0;
        for (uint32_t i = 0; i < n; i++) {
            rd_u8(&r, &b);
            asnlen = asnlen > (UINT64_MAX >> 8) ? UINT64_MAX : (asnlen << 8) | b;
        }
        len -= n;
        hdr += n;
    }
    if (asnlen > len) {
        out("[len%d<asnlen%llu]", (int)len, (unsigned long long)asnlen);
        return -1;
    }
    elem->length = (uint32_t)asnlen;
    if (elem->form >= 2 || elem->ber_class >= 4 || id >= ber_class_table[elem->ber_class].count) {
        out("[id?%c/%s/%d]", form_names[elem->form][0], ber_class_table[elem->ber_class].name,
            (int)id);
        return -1;
    }
    const uint8_t *contents = r.cur;
    packet_reader c = reader_of(ctx, contents, elem->length);
    if (!rd_has(&c, elem->length)) {
        out("%s", TRUNC);
        return -1;
    }
    elem->data.raw = contents;
    const char *tag_name = ber_class_table[elem->ber_class].ids[id];

    if (elem->form == 0) {
        switch (elem->ber_class) {
        case BER_UNIVERSAL:
            switch (id) {
            case U_INTEGER: {
                elem->kind = BE_INT;
                if (elem->length == 0) {
                    out("[asnlen=0]");
                    return -1;
                }
                uint8_t first = 0;
                rd_u8_at(&c, 0, &first);
                uint32_t v = (first & 0x80) ? 0xffffffffu : 0;
                for (uint32_t i = 0; i < elem->length; i++) {
                    rd_u8_at(&c, i, &b);
                    v = (v << 8) | b;
                }
                elem->data.integer = (int32_t)v;
                break;
            }
            case U_STRING:
                elem->kind = BE_STR;
                break;
            case U_NULL:
                elem->kind = BE_NULL;
                break;
            case U_OBJID:
                elem->kind = BE_OID;
                break;
            default:
                elem->kind = BE_OCTETS;
                out("[P/U/%s]", tag_name);
                break;
            }
            break;
        case BER_APPLICATION:
            switch (id) {
            case A_IPADDRESS:
                elem->kind = BE_INETADDR;
                break;
            case A_COUNTER:
            case A_GAUGE:
            case A_TIMETICKS: {
                elem->kind = BE_UNSIGNED;
                uint32_t v = 0;
                for (uint32_t i = 0; i < elem->length; i++) {
                    rd_u8_at(&c, i, &b);
                    v = (v << 8) + b;
                }
                elem->data.uns = v;
                break;
            }
            case A_COUNTER64: {
                elem->kind = BE_UNSIGNED64;
                uint64_t v = 0;
                for (uint32_t i = 0; i < elem->length; i++) {
                    rd_u8_at(&c, i, &b);
                    v = (v << 8) + b;
                }
                elem->data.uns64.high = (uint32_t)(v >> 32);
                elem->data.uns64.low = (uint32_t)v;
                break;
            }
            default:
                elem->kind = BE_OCTETS;
                out("[P/A/%s]", tag_name);
                break;
            }
            break;
        case BER_CONTEXT:
            switch (id) {
            case C_NOSUCHOBJECT: elem->kind = BE_NO_SUCH_OBJECT; break;
            case C_NOSUCHINSTANCE: elem->kind = BE_NO_SUCH_INSTANCE; break;
            case C_ENDOFMIBVIEW: elem->kind = BE_END_OF_MIB_VIEW; break;
            default: break;
            }
            break;
        default:
            elem->kind = BE_OCTETS;
            out("[P/%s/%s]", ber_class_table[elem->ber_class].name, tag_name);
            break;
        }
    } else {
        switch (elem->ber_class) {
        case BER_UNIVERSAL:
            if (id == U_SEQUENCE) {
                elem->kind = BE_SEQ;
            } else {
                elem->kind = BE_OCTETS;
                out("C/U/%s", tag_name);
            }
            break;
        case BER_CONTEXT:
            elem->kind = BE_PDU;
            break;
        default:
            elem->kind = BE_OCTETS;
            out("C/%s/%s", ber_class_table[elem->ber_class].name, tag_name);
            break;
        }
    }
    return (int)(hdr + elem->length);
}

int asn1_print_octets(print_context *ctx, const ber_element *elem)
{
    printer_out out{ctx, "asn1_print_octets"};
    packet_reader r = reader_of(ctx, elem->data.raw, elem->length);
    if (!rd_has(&r, elem->length)) {
        out("%s", TRUNC);
        return -1;
    }
    text_out text(out);
    for (uint32_t i = 0; i < elem->length; i++) {
        uint8_t b = 0;
        rd_u8_at(&r, i, &b);
        text.add('_');
        text.add_hex(b, 2);
    }
    return 0;
}

int asn1_print_string(print_context *ctx, const ber_element *elem)
{
    printer_out out{ctx, "asn1_print_string"};
    packet_reader r = reader_of(ctx, elem->data.raw, elem->length);
    if (!rd_has(&r, elem->length)) {
        out("%s", TRUNC);
        return -1;
    }
    bool printable = true;
    for (uint32_t i = 0; i < elem->length && printable; i++) {
        uint8_t b = 0;
        rd_u8_at(&r, i, &b);
        printable = b >= 0x20 && b <= 0x7e;
    }
    if (printable) {
        out("\"");
        if (fn_printn(ctx, elem->data.raw, elem->length, ctx->snapend)) {
            out("\"");
            out("%s", TRUNC);
            return -1;
        }
        out("\"");
    } else {
        text_out text(out);
        for (uint32_t i = 0; i < elem->length; i++) {
            uint8_t b = 0;
            rd_u8_at(&r, i, &b);
            if (i != 0)
                text.add('_');
            text.add_hex(b, 2);
        }
    }
    return 0;
}

int asn1_print(print_context *ctx, const ber_element *elem)
{
    printer_out out{ctx, "asn1_print"};
    switch (elem->kind) {
    case BE_OCTETS:
        return asn1_print_octets(ctx, elem);
    case BE_NULL:
        return 0;
    case BE_OID:
        return print_oid(ctx, elem);
    case BE_INT: {
        // As "%d" prints it.
        text_out text(out);
        int32_t v = elem->data.integer;
        if (v < 0)
            text.add('-');
        text.add_unsigned(v < 0 ? 0u - (uint32_t)v : (uint32_t)v);
        return 0;
    }
    case BE_UNSIGNED: {
        text_out text(out);
        text.add_unsigned(elem->data.uns);
        return 0;
    }
    case BE_UNSIGNED64:
        out("%llu", (unsigned long long)elem->data.uns64.high << 32 | elem->data.uns64.low);
        return 0;
    case BE_STR:
        return asn1_print_string(ctx, elem);
    case BE_SEQ:
        out("Seq(%u)", elem->length);
        return 0;
    case BE_INETADDR: {
        if (elem->length != 4)
            out("[inetaddr len!=%d]", 4);
        packet_reader r = reader_of(ctx, elem->data.raw, elem->length);
        if (!rd_has(&r, elem->length)) {
            out("%s", TRUNC);
            return -1;
        }
        text_out text(out);
        for (uint32_t i = 0; i < elem->length; i++) {
            uint8_t b = 0;
            rd_u8_at(&r, i, &b);
            if (i != 0)
                text.add('.');
            text.add_unsigned(b);
        }
        return 0;
    }
    case BE_PDU:
        out("%s(%u)", context_names[elem->id < 9 ? elem->id : 0], elem->length);
        return 0;
    case BE_NO_SUCH_OBJECT:
    case BE_NO_SUCH_INSTANCE:
    case BE_END_OF_MIB_VIEW:
        out("[%s]", exception_names[elem->kind - BE_NO_SUCH_OBJECT]);
        return 0;
    case BE_ANY:
        out("[BE_ANY!?]");
        return 0;
    default:
        out("[be!?]");
        return 0;
    }
}
