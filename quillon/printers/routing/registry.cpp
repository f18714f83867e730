// Dispatch rows of the routing and label-distribution printers: one line per row.
#include "engine/dispatch.h"
#include "engine/transport-hooks.h"
#include "printers/routing/aodv.h"
#include "printers/routing/babel.h"
#include "printers/routing/bfd.h"
#include "printers/routing/bgp.h"
#include "printers/routing/dvmrp.h"
#include "printers/routing/egp.h"
#include "printers/routing/eigrp.h"
#include "printers/routing/hncp.h"
#include "printers/routing/igrp.h"
#include "printers/routing/ldp.h"
#include "printers/routing/lmp.h"
#include "printers/routing/rsvp.h"
#include "printers/routing/msdp.h"
#include "printers/routing/osi.h"
#include "printers/routing/pim.h"
#include "printers/routing/ospf.h"
#include "printers/routing/rip.h"
#include "printers/routing/rpki-rtr.h"
#include "printers/routing/vrrp.h"
#include "printers/routing/lisp.h"
#include "printers/routing/olsr.h"

void register_routing_printers(printer_registry *r)
{
    add_ip_protocol(r, 88, "eigrp", eigrp_protocol_print, ON_IPV4 | ON_IPV6);
    add_ip_protocol(r, 9, "igrp", igrp_protocol_print, ON_IPV4);
    add_ip_protocol(r, 8, "egp", egp_protocol_print, ON_IPV4);
    add_ip_protocol(r, 46, "rsvp", rsvp_protocol_print, ON_IPV4 | ON_IPV6);
    add_tcp_port(r, 179, "bgp", bgp_tcp_port_print, {.order = 4});
    add_tcp_port(r, 646, "ldp", ldp_port_print, {.order = 17});
    add_udp_port(r, 646, "ldp", ldp_port_print, {.order = 31});
    add_udp_port(r, 701, "lmp", lmp_udp_print, {.order = 35});
    add_udp_packet_type(r, PACKET_TYPE_LMP, "lmp", lmp_udp_print);
    add_ethertype(r, 0xfefe, "osi", osi_ethertype_print);
    add_llc_sap(r, 0xfe, "osi", osi_llc_print);
    add_payload_printer(r, "isoclns", isoclns_print);
    add_udp_port(r, 520, "rip", rip_udp_print, {.order = 6});
    add_udp_port(r, 521, "ripng", ripng_udp_print, {.order = 21});
    add_ip_protocol(r, 112, "vrrp", vrrp_carp_protocol_print, ON_IPV4);
    add_udp_port(r, 1985, "hsrp", hsrp_udp_print, {.order = 29, .side = DST_PORT});
    add_ip_protocol(r, 103, "pim", pim_protocol_print, ON_IPV4 | ON_IPV6);
    add_payload_printer(r, "pimv1", pimv1_print);
    add_udp_port(r, 496, "pim-rp-disc", autorp_udp_print, {.order = 27});
    add_ip_protocol(r, 89, "ospf", ospf_protocol_print, ON_IPV4 | ON_IPV6);
    add_udp_port(r, 3784, "bfd", bfd_udp_print, {.order = 34, .side = DST_PORT});
    add_udp_port(r, 3785, "bfd-echo", bfd_udp_print, {.order = 34, .side = DST_PORT});
    add_tcp_port(r, 639, "msdp", msdp_tcp_print, {.order = 15});
    add_tcp_port(r, 323, "rpki-rtr", rpki_rtr_tcp_print, {.order = 16});
    add_udp_port(r, 4342, "lisp", lisp_udp_print, {.order = 45});
    add_udp_port(r, 654, "aodv", aodv_udp_print, {.order = 7});
    add_udp_packet_type(r, PACKET_TYPE_AODV, "aodv", aodv_udp_print);
    add_payload_printer(r, "dvmrp", dvmrp_print);
    add_udp_port(r, 698, "olsr", olsr_udp_print, {.order = 32});
    add_udp_port(r, 6696, "babel", babel_udp_print, {.order = 24});
    add_udp_port(r, 6697, "babel", babel_udp_print, {.order = 24});
    add_udp_port(r, 8231, "hncp", hncp_udp_print, {.order = 25});
}
