// BER elements for the SNMP printer: one element decoded at a time into a
// `ber_element`, values printed by kind, object identifiers named through
// a built-in tree of MIB names.
#ifndef QUILLON_PRINTERS_APP_BER_H
#define QUILLON_PRINTERS_APP_BER_H

#include <stdint.h>

#include "engine/print-context.h"

// What an element is.
enum ber_kind {
    BE_ANY,              // not decoded
    BE_NULL,
    BE_OCTETS,
    BE_OID,
    BE_INT,
    BE_UNSIGNED,
    BE_STR,
    BE_SEQ,
    BE_INETADDR,
    BE_PDU,
    BE_UNSIGNED64,
    BE_NO_SUCH_OBJECT,
    BE_NO_SUCH_INSTANCE,
    BE_END_OF_MIB_VIEW,
};

struct ber_element {
    uint32_t length;         // contents length
    union {
        int32_t integer;     // BE_INT
        uint32_t uns;        // BE_UNSIGNED
        struct {
            uint32_t high;
            uint32_t low;
        } uns64;             // BE_UNSIGNED64
        const uint8_t *raw;  // contents in the packet (strings, sequences, ...)
    } data;
    uint16_t id;             // tag number
    uint8_t form;            // 0 primitive, 1 constructed
    uint8_t ber_class;       // 0 universal, 1 application, 2 context, 3 private
    ber_kind kind;
};

// Classes, and the tags of each that have names.
enum { BER_UNIVERSAL = 0, BER_APPLICATION = 1, BER_CONTEXT = 2, BER_PRIVATE = 3 };

// The element at p within `length` bytes: its whole size, or -1 after a
// message.
int asn1_parse(print_context *ctx, const uint8_t *p, uint32_t length, ber_element *elem);
// The element's value; 0, or -1 when its contents are not captured.
int asn1_print(print_context *ctx, const ber_element *elem);
int asn1_print_octets(print_context *ctx, const ber_element *elem);
int asn1_print_string(print_context *ctx, const ber_element *elem);

// Name of a context tag (the PDU types), or null.
const char *ber_context_name(unsigned id);

#endif
