// Dispatch rows of the file-sharing and security printers: one line per row.
#include "engine/dispatch.h"
#include "engine/ip-security.h"
#include "engine/transport-hooks.h"
#include "printers/security/ah.h"
#include "printers/security/aoe.h"
#include "printers/security/eap.h"
#include "printers/security/esp.h"
#include "printers/security/netbios.h"
#include "printers/security/isakmp.h"
#include "printers/security/nfs.h"
#include "printers/security/krb.h"
#include "printers/security/radius.h"
#include "printers/security/rx.h"

void register_security_printers(printer_registry *r)
{
    add_ip_security_header(r, 50, "esp", esp_ip_print);
    add_ip_security_header(r, 51, "ah", ah_ip_print);
    add_ip_protocol(r, 108, "ipcomp", ipcomp_protocol_print, ON_IPV4 | ON_IPV6);
    add_link_type(r, 109, "enc", enc_if_print);
    add_tcp_port(r, 139, "nbt", nbt_tcp_port_print, {.order = 7});
    add_tcp_port(r, 445, "smb", smb_tcp_port_print, {.order = 8});
    add_udp_port(r, 137, "nbt-ns", nbt_udp137_port_print, {.order = 16});
    add_udp_port(r, 138, "nbt-dgm", nbt_udp138_port_print, {.order = 17});
    add_llc_sap(r, 0xf0, "netbeui", netbeui_llc_print);
    add_payload_printer(r, "ipx_netbios", ipx_netbios_print);
    add_udp_port(r, 500, "isakmp", isakmp_udp_print, {.order = 8});
    add_udp_port(r, 4500, "isakmp-nat-t", isakmp_rfc3948_udp_print, {.order = 9});
    add_udp_port(r, 7500, "isakmp", isakmp_udp_print, {.order = 10});
    add_udp_port(r, 8500, "isakmp", isakmp_udp_print, {.order = 11});
    add_rpc_printer(r, "sunrpc", sunrpc_print);
    add_rpc_printer(r, "nfsreq_noaddr", nfsreq_noaddr_print);
    add_rpc_printer(r, "nfsreply_noaddr", nfsreply_noaddr_print);
    add_rpc_printer(r, "nfsreply", nfsreply_print);
    add_udp_port(r, 88, "kerberos", krb_udp_print, {.order = 14});
    add_udp_port(r, 750, "kerberos-iv", krb_udp_print, {.order = 14});
    add_udp_port(r, 1645, "radius", radius_udp_print, {.order = 28});
    add_udp_port(r, 1646, "radius-acct", radius_udp_print, {.order = 28});
    add_udp_port(r, 1812, "radius", radius_udp_print, {.order = 28});
    add_udp_port(r, 1813, "radius-acct", radius_udp_print, {.order = 28});
    add_udp_port(r, 1700, "radius-dynauth", radius_udp_print, {.order = 28});
    add_udp_port(r, 3799, "radius-dynauth", radius_udp_print, {.order = 28});
    add_udp_packet_type(r, PACKET_TYPE_RADIUS, "radius", radius_udp_print);
    add_ethertype(r, 0x888e, "eapol", eap_ethertype_print);
    add_ethertype(r, 0x88a2, "aoe", aoe_ethertype_print);
    add_udp_port(r, 7000, "rx", rx_udp_print, {.order = 20, .last = 7009});
}
