// OpenFlow on TCP ports 6633 and 6653: the segment walk and common header
// of every version, and the messages of version 1.0 with their match,
// action, port and queue structures. The version 1.0 statistics and the
// Big Switch Networks messages are in openflow-stats.h.
//
// Every printer takes the position and the segment end and returns the
// position after what it consumed. Bytes that are not captured print
// " [|openflow]" and return the segment end, which ends the walk; a length
// that breaks a rule prints " (invalid)" and skips what the length covers.
#ifndef QUILLON_PRINTERS_LINK_OPENFLOW_H
#define QUILLON_PRINTERS_LINK_OPENFLOW_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name of10_msg_type_names[];
extern const value_name of10_port_names[];
extern const value_name onf_experimenter_names[];

void openflow_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
const uint8_t *of_header_body_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep);
const uint8_t *of10_header_body_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep,
                                      uint8_t type, uint16_t length, uint32_t xid);
const uint8_t *of10_data_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t length);
const uint8_t *of10_packet_data_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep,
                                      uint32_t length);
void of10_bitmap_print(print_context *ctx, const value_name *table, uint32_t value, uint32_t unassigned);
const char *of10_vid_string(uint16_t vid);
const char *of10_pcp_string(uint8_t pcp);
const char *of_vendor_string(uint32_t vendor);

const uint8_t *of10_match_print(print_context *ctx, const char *prefix, const uint8_t *cp,
                                const uint8_t *ep);
const uint8_t *of10_actions_print(print_context *ctx, const char *prefix, const uint8_t *cp,
                                  const uint8_t *ep, uint32_t length);
const uint8_t *of10_phy_ports_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep,
                                    uint32_t length);
const uint8_t *of10_queues_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t length);

// Table row: TCP ports 6633 and 6653.
void openflow_tcp_print(print_context *ctx, const port_payload *p);

#endif
