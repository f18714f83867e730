// NetBIOS transports of SMB: the entry printers that the TCP, UDP, LLC and
// IPX printers hand their payloads to. Each prints its transport header
// and passes an SMB message it finds to print_smb (smb.h).
//
//     ipx_netbios_print(ctx, data, length);  // from the IPX printer
//
// The IPX printer may also reach ipx_netbios_print as the payload printer
// "ipx_netbios" (find_payload_printer, engine/dispatch.h).
#ifndef QUILLON_PRINTERS_SECURITY_NETBIOS_H
#define QUILLON_PRINTERS_SECURITY_NETBIOS_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// NetBIOS session service (TCP port 139).
void nbt_tcp_print(print_context *ctx, const uint8_t *data, uint32_t length);
// SMB directly over TCP (port 445).
void smb_tcp_print(print_context *ctx, const uint8_t *data, uint32_t length);
// NetBIOS name service (UDP port 137).
void nbt_udp137_print(print_context *ctx, const uint8_t *data, uint32_t length);
// NetBIOS datagram service (UDP port 138).
void nbt_udp138_print(print_context *ctx, const uint8_t *data, uint32_t length);
// NetBIOS Frames over LLC SAP 0xF0; `control` is the LLC control value.
void netbeui_print(print_context *ctx, uint16_t control, const uint8_t *data, uint32_t length);
// NetBIOS over IPX (the NetBIOS and NWLink datagram sockets).
void ipx_netbios_print(print_context *ctx, const uint8_t *data, uint32_t length);

// The dispatch rows' forms of the entry printers.
void nbt_tcp_port_print(print_context *ctx, const port_payload *p);
void smb_tcp_port_print(print_context *ctx, const port_payload *p);
void nbt_udp137_port_print(print_context *ctx, const port_payload *p);
void nbt_udp138_port_print(print_context *ctx, const port_payload *p);
// LLC SAP 0xF0: false (frame not taken) for frames other than I and UI.
bool netbeui_llc_print(print_context *ctx, const llc_payload *p);

#endif
