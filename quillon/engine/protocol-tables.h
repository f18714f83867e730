// Shared protocol value tables: name tables that printers of several
// protocol families read (BGP, LDP, RSVP, LMP, IS-IS, OSPF, OSI, Frame
// Relay, LLDP, CFM, LSP ping, RADIUS). Read-only data; look them up with
// value_to_name, or with bits_to_names for gmpls_link_prot_names
// (engine/names.h). Each caller picks its own fallback text.
//
// The verdict names of signature_verify are signature_verdict_names in
// printers/core/tcp-signature.h.
#ifndef QUILLON_ENGINE_PROTOCOL_TABLES_H
#define QUILLON_ENGINE_PROTOCOL_TABLES_H

#include "engine/names.h"

// IANA address-family numbers (1 "IPv4", 2 "IPv6", 196 "Layer-2 VPN"...).
extern const value_name address_family_names[];
// OSI network-layer protocol identifiers (0x81 "CLNP", 0xcc "IPv4"...).
extern const value_name nlpid_names[];
// Pseudowire encapsulation types as LDP and LSP ping carry them.
extern const value_name l2vpn_encap_names[];
// The same kind of values as BGP layer-2 VPN information carries them.
extern const value_name bgp_l2vpn_encap_names[];
// IANA private enterprise numbers.
extern const value_name enterprise_names[];

// GMPLS: link protection type, a bit mask (use bits_to_names).
extern const value_name gmpls_link_prot_names[];
// GMPLS: interface switching capability.
extern const value_name gmpls_switch_cap_names[];
// GMPLS: indication of a time-division switching capability.
extern const value_name gmpls_tdm_indication_names[];
// GMPLS: LSP encoding type.
extern const value_name gmpls_encoding_names[];
// GMPLS: generalized payload identifier, 0 to 58.
extern const value_name gmpls_payload_names[];
// Diffserv-aware bandwidth-constraints model.
extern const value_name gmpls_bc_model_names[];
// Link type of a SONET/SDH interface.
extern const value_name gmpls_sd_link_type_names[];
// SDH signal type.
extern const value_name gmpls_sdh_signal_type_names[];
// SONET signal type.
extern const value_name gmpls_sonet_signal_type_names[];

#endif
