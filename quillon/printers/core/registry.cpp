// Dispatch rows of the core printers: one line per row.
#include "engine/dispatch.h"
#include "engine/ip-security.h"
#include "engine/transport-hooks.h"
#include "printers/core/arp.h"
#include "printers/core/dccp.h"
#include "printers/core/ether.h"
#include "printers/core/icmp.h"
#include "printers/core/icmp6.h"
#include "printers/core/igmp.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/core/llc.h"
#include "printers/core/mptcp.h"
#include "printers/core/null.h"
#include "printers/core/pgm.h"
#include "printers/core/sctp.h"
#include "printers/core/tcp.h"
#include "printers/core/tipc.h"
#include "printers/core/xtp.h"
#include "printers/core/raw.h"
#include "printers/core/rtp.h"
#include "printers/core/sll.h"
#include "printers/core/udp.h"

void register_core_printers(printer_registry *r)
{
    add_link_type(r, 0, "null", null_if_print);
    add_link_type(r, 108, "loop", null_if_print);
    add_link_type(r, 1, "ether", ether_if_print);
    add_link_type(r, 12, "raw", raw_if_print);
    add_link_type(r, 228, "ipv4", raw_if_print);
    add_link_type(r, 229, "ipv6", raw_if_print);
    add_link_type(r, 113, "sll", sll_if_print);
    add_link_type(r, 240, "netanalyzer", netanalyzer_if_print);
    add_link_type(r, 241, "netanalyzer-transparent", netanalyzer_transparent_if_print);
    add_ethertype(r, 0x0800, "ip", ip_ethertype_print);
    add_ethertype(r, 0x86dd, "ip6", ip6_ethertype_print);
    add_payload_printer(r, "ip", ip_print);
    add_payload_printer(r, "ip6", ip6_print);
    add_ip_protocol(r, 4, "ipip", ipip_protocol_print, ON_IPV4 | ON_IPV6);
    add_ip_protocol(r, 41, "ip6", ip6ip_protocol_print, ON_IPV4 | ON_IPV6);
    add_ip_protocol(r, 6, "tcp", tcp_protocol_print, ON_IPV4 | ON_IPV6 | OWN_ADDRESSES);
    add_ip_protocol(r, 17, "udp", udp_protocol_print, ON_IPV4 | ON_IPV6 | OWN_ADDRESSES);
    add_udp_port(r, 3456, "vat", vat_udp_print, {.order = 18, .side = DST_PORT});
    add_tcp_port(r, 2049, "nfs", nfs_tcp_print, {.order = 18});
    add_ip_protocol(r, 1, "icmp", icmp_protocol_print, ON_IPV4);
    add_ip_protocol(r, 58, "icmp6", icmp6_protocol_print, ON_IPV6);
    set_llc_printer(r, llc_print);
    add_ethertype(r, 0x0806, "arp", arp_ethertype_print);
    add_ethertype(r, 0x8035, "rarp", arp_ethertype_print);
    add_ip_protocol(r, 2, "igmp", igmp_protocol_print, ON_IPV4);
    add_ip_protocol(r, 132, "sctp", sctp_protocol_print, ON_IPV4 | ON_IPV6 | OWN_ADDRESSES);
    add_ip_protocol(r, 33, "dccp", dccp_protocol_print, ON_IPV4 | ON_IPV6 | OWN_ADDRESSES);
    set_mptcp_option_printer(r, mptcp_print);
    add_ip_protocol(r, 113, "pgm", pgm_protocol_print, ON_IPV4 | ON_IPV6);
    add_ethertype(r, 0x88ca, "tipc", tipc_ethertype_print);
    add_ip_protocol(r, 36, "xtp", xtp_protocol_print, ON_IPV4);
    add_udp_packet_type(r, PACKET_TYPE_PGM, "pgm", pgm_udp_print);
    add_udp_packet_type(r, PACKET_TYPE_PGM_ZMTP1, "pgm_zmtp1", pgm_udp_print);
    add_llc_sap(r, 0x06, "ip", ip_llc_print);
    add_snap_code(r, 0x0080c2, 0x0001, "bridged-ether-fcs", bridged_ether_snap_print);
    add_snap_code(r, 0x0080c2, 0x0007, "bridged-ether", bridged_ether_snap_print);
}
