// RADIUS on UDP 1645, 1646, 1812, 1813, 1700, 3799 and -T radius.
#ifndef QUILLON_PRINTERS_SECURITY_RADIUS_H
#define QUILLON_PRINTERS_SECURITY_RADIUS_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

typedef void (*radius_value_fn)(print_context *ctx, const uint8_t *value, uint32_t length,
                                uint32_t type);

// One attribute type: its name, the names of values first .. first +
// count - 1, and the printer of its value (or none).
struct radius_attr_type {
    const char *name;
    const char *const *values;
    uint8_t count;
    uint8_t first;
    radius_value_fn printer;
};

extern const radius_attr_type radius_attr_table[124];
extern const value_name radius_command_names[];
extern const value_name radius_tag_names[];
extern const value_name radius_error_causes[];

void radius_print(print_context *ctx, const uint8_t *bp, uint32_t length);
void radius_attrs_print(print_context *ctx, const uint8_t *attr, uint32_t length);

void print_attr_string(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type);
void print_attr_num(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type);
void print_vendor_attr(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type);
void print_attr_address(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type);
void print_attr_address6(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type);
void print_attr_netmask6(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type);
void print_attr_time(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type);
void print_attr_strange(print_context *ctx, const uint8_t *value, uint32_t length, uint32_t type);

void radius_udp_print(print_context *ctx, const port_payload *p);

#endif
