// Dispatch rows of the network, tunnel, application and media printers: one line per row.
#include "engine/dispatch.h"
#include "engine/service-hooks.h"
#include "engine/transport-hooks.h"
#include "printers/app/ahcp.h"
#include "printers/app/atalk.h"
#include "printers/app/bootp.h"
#include "printers/app/cnfp.h"
#include "printers/app/decnet.h"
#include "printers/app/dhcp6.h"
#include "printers/app/dns.h"
#include "printers/app/geonet.h"
#include "printers/app/gre.h"
#include "printers/app/ipx.h"
#include "printers/app/l2tp.h"
#include "printers/app/lwapp.h"
#include "printers/app/m3ua.h"
#include "printers/app/mobility.h"
#include "printers/app/msnlb.h"
#include "printers/app/ntp.h"
#include "printers/app/overlay.h"
#include "printers/app/pptp.h"
#include "printers/app/resp.h"
#include "printers/app/sflow.h"
#include "printers/app/snmp.h"
#include "printers/app/telnet.h"
#include "printers/app/textproto.h"
#include "printers/app/wb.h"
#include "printers/app/zephyr.h"
#include "printers/app/beep.h"
#include "printers/app/lwres.h"
#include "printers/app/syslog.h"
#include "printers/app/timed.h"
#include "printers/app/zmtp1.h"

void register_app_printers(printer_registry *r)
{
    add_link_type(r, 114, "ltalk", ltalk_if_print);
    add_payload_printer(r, "llap", llap_payload_print);
    add_payload_printer(r, "atalk", atalk_print);
    add_ethertype(r, 0x809b, "atalk", atalk_ethertype_print);
    add_ethertype(r, 0x80f3, "aarp", aarp_ethertype_print);
    add_ip_protocol(r, 47, "gre", gre_protocol_print, ON_IPV4 | ON_IPV6);
    add_tcp_port(r, 1723, "pptp", pptp_tcp_print, {.order = 5});
    add_udp_port(r, 1701, "l2tp", l2tp_udp_print, {.order = 15});
    add_payload_printer(r, "ipx", ipx_print);
    add_ethertype(r, 0x8137, "ipx", ipx_ethertype_print);
    add_llc_sap(r, 0xe0, "ipx", ipx_llc_print);
    add_udp_port(r, 53, "domain", dns_udp_print, {.order = 1});
    add_udp_port(r, 5353, "mdns", mdns_udp_print, {.order = 2});
    set_domain_name_printer(r, ns_nprint);
    set_decnet_address_text(r, dnnum_string, decnet_name_string);
    add_tcp_port(r, 53, "domain", dns_tcp_print, {.order = 14, .length_prefix = 2});
    add_udp_port(r, 67, "bootps", bootp_udp_print, {.order = 5});
    add_udp_port(r, 68, "bootpc", bootp_udp_print, {.order = 5});
    add_udp_port(r, 546, "dhcpv6-client", dhcp6_udp_print, {.order = 22});
    add_udp_port(r, 547, "dhcpv6-server", dhcp6_udp_print, {.order = 22});
    add_ip_protocol(r, 55, "mobile", mobile_protocol_print, ON_IPV4);
    add_ip_protocol(r, 135, "mobility", mobility_protocol_print, ON_IPV6);
    add_ip_protocol(r, 62, "mobility-old", mobility_protocol_print, ON_IPV6);
    add_udp_port(r, 12223, "lwapp-control", lwapp_control_udp_print, {.order = 38});
    add_udp_port(r, 12222, "lwapp-data", lwapp_data_udp_print, {.order = 39});
    add_ethertype(r, 0x886f, "msnlb", msnlb_ethertype_print);
    add_udp_port(r, 4789, "vxlan", vxlan_udp_print, {.order = 43});
    add_udp_port(r, 4790, "vxlan-gpe", vxlan_gpe_udp_print, {.order = 46});
    add_udp_port(r, 6081, "geneve", geneve_udp_print, {.order = 44});
    add_udp_port(r, 8472, "otv", otv_udp_print, {.order = 42});
    add_udp_packet_type(r, PACKET_TYPE_VXLAN, "vxlan", vxlan_udp_print);
    add_ethertype(r, 0x894f, "nsh", nsh_ethertype_print);
    add_udp_port(r, 5359, "ahcp", ahcp_udp_print, {.order = 23});
    add_payload_printer(r, "m3ua", m3ua_print);
    add_udp_port(r, 4567, "wb", wb_udp_print, {.order = 26, .side = DST_PORT});
    add_udp_packet_type(r, PACKET_TYPE_WB, "wb", wb_udp_print);
    add_ethertype(r, 0x8947, "geonet", geonet_ethertype_print);
    add_ethertype(r, 0x0707, "geonet-old", geonet_ethertype_print);
    add_ethertype(r, 0x1111, "calm-fast", calm_fast_ethertype_print);
    add_udp_port(r, 161, "snmp", snmp_udp_print, {.order = 12});
    add_udp_port(r, 162, "snmp-trap", snmp_udp_print, {.order = 12});
    add_udp_packet_type(r, PACKET_TYPE_SNMP, "snmp", snmp_udp_print);
    add_payload_printer(r, "snmp", snmp_print);
    add_ethertype(r, 0x6003, "decnet", decnet_ethertype_print);
    add_udp_port(r, 6343, "sflow", sflow_udp_print, {.order = 37});
    add_udp_packet_type(r, PACKET_TYPE_CNFP, "cnfp", cnfp_udp_print);
    add_tcp_port(r, 6379, "resp", resp_tcp_print, {.order = 6});
    add_tcp_packet_type(r, PACKET_TYPE_RESP, "resp", resp_tcp_print);
    add_tcp_packet_type(r, PACKET_TYPE_ZMTP1, "zmtp1", zmtp1_tcp_print);
    add_payload_printer(r, "zmtp1_datagram", zmtp1_datagram_print);
    add_udp_port(r, 2103, "zephyr-clt", zephyr_udp_print, {.order = 19});
    add_udp_port(r, 2104, "zephyr-hm", zephyr_udp_print, {.order = 19});
    add_udp_port(r, 921, "lwresd", lwres_udp_print, {.order = 30});
    add_tcp_port(r, 21, "ftp", ftp_tcp_print, {.order = 11, .colon = true});
    add_tcp_port(r, 43, "whois", whois_tcp_print, {.order = 3, .colon = true});
    add_tcp_port(r, 25, "smtp", smtp_tcp_print, {.order = 2, .colon = true});
    add_tcp_port(r, 80, "http", http_tcp_print, {.order = 12, .colon = true});
    add_tcp_port(r, 8080, "http-alt", http_tcp_print, {.order = 12, .colon = true});
    add_tcp_port(r, 554, "rtsp", rtsp_tcp_print, {.order = 13, .colon = true});
    add_tcp_port(r, 8554, "rtsp-alt", rtsp_tcp_print, {.order = 13, .colon = true});
    add_tcp_port(r, 10288, "beep", beep_tcp_print, {.order = 9});
    add_udp_port(r, 5060, "sip", sip_udp_print, {.order = 40});
    add_udp_port(r, 514, "syslog", syslog_udp_print, {.order = 41});
    add_udp_port(r, 123, "ntp", ntp_udp_print, {.order = 13});
    add_udp_port(r, 525, "timed", timed_udp_print, {.order = 3});
    add_tcp_port(r, 23, "telnet", telnet_tcp_print, {.order = 1});
    add_udp_port(r, 69, "tftp", tftp_udp_print, {.order = 4});
    add_udp_packet_type(r, PACKET_TYPE_TFTP, "tftp", tftp_udp_print);
}
