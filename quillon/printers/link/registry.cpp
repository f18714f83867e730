// Dispatch rows of the link-layer, wireless and switch-management printers: one line per row.
#include "engine/dispatch.h"
#include "engine/service-hooks.h"
#include "printers/link/atm.h"
#include "printers/link/chdlc.h"
#include "printers/link/fr.h"
#include "printers/link/mpls.h"
#include "printers/link/ppp.h"
#include "printers/link/pppoe.h"
#include "printers/link/capture-headers.h"
#include "printers/link/ieee802_11.h"
#include "printers/link/ieee802_15_4.h"
#include "printers/link/juniper.h"
#include "printers/link/legacy-lan.h"
#include "printers/link/lldp.h"
#include "printers/link/radio-headers.h"
#include "printers/link/slip.h"
#include "printers/link/forces.h"
#include "printers/link/lspping.h"
#include "printers/link/openflow.h"
#include "printers/link/cdp.h"
#include "printers/link/cfm.h"
#include "printers/link/cisco-vlan.h"
#include "printers/link/ether-control.h"
#include "printers/link/medsa.h"
#include "printers/link/slow.h"
#include "printers/link/stp.h"

void register_link_printers(printer_registry *r)
{
    add_udp_port(r, 3503, "lspping", lspping_udp_print, {.order = 33});
    add_payload_printer(r, "forces", forces_print);
    add_tcp_port(r, 6633, "openflow", openflow_tcp_print, {.order = 10});
    add_tcp_port(r, 6653, "openflow", openflow_tcp_print, {.order = 10});
    add_link_type(r, 9, "ppp", ppp_if_print);
    add_link_type(r, 16, "ppp_bsdos", ppp_bsdos_if_print);
    add_link_type(r, 50, "ppp_serial", ppp_hdlc_if_print);
    add_link_type(r, 51, "pppoe", pppoe_if_print);
    add_ethertype(r, 0x8863, "pppoe-discovery", pppoe_ethertype_print);
    add_ethertype(r, 0x8864, "pppoe-session", pppoe_ethertype_print);
    add_ethertype(r, 0x3c12, "pppoe-discovery-3com", pppoe_ethertype_print);
    add_ethertype(r, 0x3c13, "pppoe-session-3com", pppoe_ethertype_print);
    add_ethertype(r, 0x880b, "ppp", ppp_ethertype_print);
    add_link_type(r, 105, "ieee802_11", ieee802_11_if_print);
    add_link_type(r, 127, "ieee802_11_radio", ieee802_11_radio_if_print);
    add_link_type(r, 163, "ieee802_11_radio_avs", ieee802_11_radio_avs_if_print);
    add_link_type(r, 119, "prism", prism_if_print);
    add_link_type(r, 192, "ppi", ppi_if_print);
    add_link_type(r, 258, "pktap", pktap_if_print);
    add_link_type(r, 239, "nflog", nflog_if_print);
    add_link_type(r, 226, "ipnet", ipnet_if_print);
    add_link_type(r, 99, "symantec", symantec_if_print);
    add_link_type(r, 201, "bt_h4", bt_if_print);
    add_link_type(r, 104, "chdlc", chdlc_if_print);
    add_ethertype(r, 0x8847, "mpls", mpls_ethertype_print);
    add_ethertype(r, 0x8848, "mpls-multicast", mpls_ethertype_print);
    add_payload_printer(r, "mpls", mpls_print);
    add_ethertype(r, 0xdada, "medsa", medsa_ethertype_print);
    add_ethertype(r, 0x88cc, "lldp", lldp_ethertype_print);
    add_snap_code(r, 0x00000c, 0x2000, "cdp", cdp_snap_print);
    add_snap_code(r, 0x00000c, 0x010b, "stp-pvst", stp_snap_print);
    add_snap_code(r, 0x00000c, 0x010c, "stp-vlan-bridge", stp_snap_print);
    add_llc_sap(r, 0x42, "stp", stp_llc_print);
    add_link_type(r, 107, "frelay", fr_if_print);
    add_link_type(r, 182, "mfr", mfr_if_print);
    set_q922_address_text(r, q922_dlci_string);
    add_ethertype(r, 0x8899, "rrcp", rrcp_ethertype_print);
    add_ethertype(r, 0x8808, "mpcp", mpcp_ethertype_print);
    add_ethertype(r, 0x9000, "loopback", loopback_ethertype_print);
    add_ethertype(r, 0x8809, "slow", slow_ethertype_print);
    add_snap_code(r, 0x00000c, 0x2003, "vtp", vtp_snap_print);
    add_snap_code(r, 0x00000c, 0x2004, "dtp", dtp_snap_print);
    add_snap_code(r, 0x00000c, 0x0111, "udld", udld_snap_print);
    add_udp_port(r, 1589, "vqp", vqp_udp_print, {.order = 36});
    add_ethertype(r, 0x8902, "cfm", cfm_ethertype_print);
    add_link_type(r, 10, "fddi", fddi_if_print);
    add_link_type(r, 6, "token-ring", token_if_print);
    add_link_type(r, 7, "arcnet", arcnet_if_print);
    add_link_type(r, 129, "arcnet_linux", arcnet_linux_if_print);
    add_link_type(r, 122, "ipfc", ipfc_if_print);
    add_link_type(r, 138, "ap1394", ap1394_if_print);
    add_snap_code(r, 0x0080c2, 0x0003, "bridged-token-ring-fcs", bridged_token_snap_print);
    add_snap_code(r, 0x0080c2, 0x0009, "bridged-token-ring", bridged_token_snap_print);
    add_snap_code(r, 0x0080c2, 0x0004, "bridged-fddi-fcs", bridged_fddi_snap_print);
    add_snap_code(r, 0x0080c2, 0x000a, "bridged-fddi", bridged_fddi_snap_print);
    add_link_type(r, 8, "slip", sl_if_print);
    add_link_type(r, 15, "slip_bsdos", sl_bsdos_if_print);
    add_link_type(r, 195, "ieee802_15_4", ieee802_15_4_if_print);
    add_link_type(r, 230, "ieee802_15_4_nofcs", ieee802_15_4_if_print);
    add_link_type(r, 11, "atm_rfc1483", atm_if_print);
    add_link_type(r, 19, "atm_clip", cip_if_print);
    add_link_type(r, 123, "sunatm", sunatm_if_print);
    add_link_type(r, 130, "juniper_mlppp", juniper_mlppp_if_print);
    add_link_type(r, 131, "juniper_mlfr", juniper_mlfr_if_print);
    add_link_type(r, 132, "juniper_es", juniper_es_if_print);
    add_link_type(r, 133, "juniper_ggsn", juniper_ggsn_if_print);
    add_link_type(r, 134, "juniper_mfr", juniper_mfr_if_print);
    add_link_type(r, 135, "juniper_atm2", juniper_atm2_if_print);
    add_link_type(r, 136, "juniper_services", juniper_services_if_print);
    add_link_type(r, 137, "juniper_atm1", juniper_atm1_if_print);
    add_link_type(r, 164, "juniper_monitor", juniper_monitor_if_print);
    add_link_type(r, 167, "juniper_pppoe", juniper_pppoe_if_print);
    add_link_type(r, 168, "juniper_pppoe_atm", juniper_pppoe_atm_if_print);
    add_link_type(r, 178, "juniper_ether", juniper_ether_if_print);
    add_link_type(r, 179, "juniper_ppp", juniper_ppp_if_print);
    add_link_type(r, 180, "juniper_frelay", juniper_frelay_if_print);
    add_link_type(r, 181, "juniper_chdlc", juniper_chdlc_if_print);
}
