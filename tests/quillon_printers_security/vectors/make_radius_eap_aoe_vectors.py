#!/usr/bin/python3
# Writes radius_eap_aoe_vectors.h: RADIUS in UDP over IPv4 (scapy.layers.radius), EAPOL
# and EAP in Ethernet (scapy.layers.eap), AoE in Ethernet
# (scapy.contrib.aoe). Kerberos version 4 is made by hand in the tests.
# Run: /usr/bin/python3 make_radius_eap_aoe_vectors.py > radius_eap_aoe_vectors.h
import struct
import warnings
warnings.filterwarnings("ignore")
from scapy.all import Ether, IP, UDP, Raw, raw
from scapy.layers.radius import (Radius, RadiusAttribute, RadiusAttr_Vendor_Specific,
                                 RadiusAttr_EAP_Message, RadiusAttr_Message_Authenticator)
from scapy.layers.eap import EAPOL, EAP, EAP_TLS, EAP_TTLS, EAP_FAST, EAP_MD5
from scapy.contrib.aoe import (AOE, IssueATACommand, QueryConfigInformation, MacMaskList,
                               Directive, ReserveRelease)

out = []

def emit(name, pkt, comment):
    out.append("// " + comment)
    out.append('inline const char *const %s = "%s";' % (name, raw(pkt).hex()))

def udp(payload, sport=40000, dport=1812):
    return IP(src="10.0.0.1", dst="10.0.0.2", id=1) / UDP(sport=sport, dport=dport) / Raw(raw(payload))

def attr(t, value):
    return RadiusAttribute(type=t, value=value)

AUTH = bytes(range(16))

# Access-Request: strings, address, numbers with names, vendor, EAP,
# message authenticator.
req = Radius(code=1, id=0x2a, authenticator=AUTH, attributes=[
    attr(1, b"alice"),
    attr(4, bytes([10, 0, 0, 1])),
    attr(5, struct.pack("!I", 7)),
    attr(6, struct.pack("!I", 2)),
    attr(61, struct.pack("!I", 15)),
    attr(31, b"02-00-00-00-00-01"),
    RadiusAttr_Vendor_Specific(vendor_id=311, vendor_type=26, value=b"ms"),
    RadiusAttr_EAP_Message(value=bytes.fromhex("0201000a01616c696365")),
    RadiusAttr_Message_Authenticator(value=bytes(16)),
])
emit("RADIUS_ACCESS_REQUEST", udp(req), "Access-Request: strings, address, numbers, vendor, EAP")

# Access-Accept with tagged tunnel attributes, times, a netmask6 and an
# address6, a number without a name.
acc = Radius(code=2, id=0x2a, authenticator=AUTH, attributes=[
    attr(64, bytes([1, 0, 0, 3])),            # Tunnel-Type tag 1, L2TP
    attr(65, bytes([0, 0, 0, 1])),            # Tunnel-Medium-Type, no tag, IPv4
    attr(81, b"\x01vlan10"),                  # Tunnel-Private-Group-ID, tag 1
    attr(66, b"\x00endpoint"),                # Tunnel-Client-Endpoint, unused tag
    attr(69, b"\x02\x12\x34secret"),          # Tunnel-Password, tag 2, salt
    attr(27, struct.pack("!I", 3661)),        # Session-Timeout 1:01:01
    attr(28, struct.pack("!I", 59)),          # Idle-Timeout 59 s
    attr(85, struct.pack("!I", 600)),         # Acct-Interim-Interval 10 min
    attr(6, struct.pack("!I", 12)),           # Service-Type without a name
    attr(8, struct.pack("!I", 0xfffffffe)),   # Framed-IP-Address NAS Select
    attr(95, bytes.fromhex("20010db8000000000000000000000001")),
    attr(97, bytes([0, 64]) + bytes.fromhex("20010db800010000")),
    attr(123, bytes([0, 70]) + bytes.fromhex("20010db8")),  # prefix longer than its bytes
    attr(56, bytes([0x31, 0, 0, 10])),        # Egress-VLANID tagged 10
    attr(58, b"\x32office"),                  # Egress-VLAN-Name untagged
    attr(83, bytes([3, 0, 0, 5])),            # Tunnel-Preference tag 3, 5
    attr(200, b"xyz"),                        # unknown type
])
emit("RADIUS_ACCESS_ACCEPT", udp(acc, sport=1812, dport=40000), "Access-Accept: tagged tunnel attributes, times, IPv6")

# Accounting-Request with the event time stamp, status and cause, and the
# specially printed ARAP and Error-Cause attributes in a Disconnect-NAK.
acct = Radius(code=4, id=7, authenticator=AUTH, attributes=[
    attr(40, struct.pack("!I", 1)),
    attr(55, struct.pack("!I", 1000000000)),  # 2001-09-09 01:46:40 UTC
    attr(49, struct.pack("!I", 4)),
    attr(23, struct.pack("!I", 0xfffffffe)),
    attr(37, struct.pack("!I", 0)),
    attr(38, struct.pack("!I", 0)),
])
emit("RADIUS_ACCOUNTING", udp(acct, dport=1813), "Accounting-Request: status, Event-Timestamp, cause")

nak = Radius(code=42, id=9, authenticator=AUTH, attributes=[
    attr(101, struct.pack("!I", 503)),
    attr(101, struct.pack("!I", 999)),
    attr(70, bytes(range(16))),
    attr(71, bytes([1, 6]) + bytes(range(12))),
    attr(84, bytes(range(8))),
])
emit("RADIUS_DISCONNECT_NAK", udp(nak, dport=3799), "Disconnect-NAK: Error-Cause, ARAP attributes")

# Wrong lengths: a number of 3 bytes, an address of 5, then an attribute
# of length 1.
bad = Radius(code=1, id=1, authenticator=AUTH) / Raw(bytes([5, 5, 0, 0, 1, 4, 7, 1, 2, 3, 4, 5, 9, 1]))
bad_raw = bytearray(raw(bad))
bad_raw[2:4] = struct.pack("!H", len(bad_raw))
emit("RADIUS_BAD_LENGTHS", udp(bytes(bad_raw)), "Access-Request with bad attribute lengths")

# EAPOL: start, identity request and response, Nak, MD5, TLS start and a
# TLS fragment with its length, TTLS and FAST, success, and a key frame.
MAC = Ether(src="02:00:00:00:00:01", dst="01:80:c2:00:00:03", type=0x888e)
emit("EAPOL_START", MAC / EAPOL(version=2, type=1), "EAPOL start")
emit("EAP_IDENTITY_REQUEST", MAC / EAPOL(version=2, type=0) / EAP(code=1, id=1, type=1),
     "EAP identity request")
emit("EAP_IDENTITY_RESPONSE", MAC / EAPOL(version=1, type=0) / EAP(code=2, id=1, type=1, identity=b"alice"),
     "EAP identity response")
emit("EAP_NAK", MAC / EAPOL(version=2, type=0) / EAP(code=2, id=2, type=3, desired_auth_types=[13, 21]),
     "EAP Nak proposing TLS and TTLS")
emit("EAP_MD5", MAC / EAPOL(version=2, type=0) / EAP_MD5(code=1, id=3, value=bytes(16)),
     "EAP MD5 challenge")
emit("EAP_TLS_START", MAC / EAPOL(version=2, type=0) / EAP_TLS(code=1, id=4, S=1),
     "EAP TLS start")
emit("EAP_TLS_FRAGMENT", MAC / EAPOL(version=2, type=0) / EAP_TLS(code=2, id=5, L=1, M=1, tls_message_len=2000, tls_data=b"\x16\x03\x01"),
     "EAP TLS first fragment (L and M, message length 2000)")
emit("EAP_TTLS", MAC / EAPOL(version=2, type=0) / EAP_TTLS(code=1, id=6, S=1, version=1),
     "EAP TTLS start, version 1")
emit("EAP_FAST", MAC / EAPOL(version=2, type=0) / EAP_FAST(code=1, id=7, S=1, version=1),
     "EAP FAST start, version 1")
emit("EAP_SUCCESS", MAC / EAPOL(version=2, type=0) / EAP(code=3, id=8), "EAP success")
emit("EAPOL_KEY", MAC / EAPOL(version=2, type=3) / Raw(bytes(95)), "EAPOL key")
emit("EAP_AKA", MAC / EAPOL(version=1, type=0) / Raw(bytes.fromhex("010a00081701") + bytes(2)),
     "EAP AKA challenge")
# A short identity response in a frame padded to 60 bytes: the EAP length
# (9) is above the EAPOL body length (8).
emit("EAP_PADDED", MAC / Raw(bytes.fromhex("01000008 02090009 01616c") + bytes(35)),
     "EAP length above the EAPOL body, Ethernet padding after it")

# AoE: each command, the responses, and the invalid lengths.
AOE_MAC = Ether(src="02:00:00:00:00:01", dst="02:00:00:00:00:02", type=0x88a2)
emit("AOE_ISSUE", AOE_MAC / AOE(version=1, flags=0, major=7, minor=1, cmd=0, tag=0x1234, i_ata_cmd=
     IssueATACommand(flags=0x41, sector_count=1, cmd_status=0x30, lba0=1, lba1=2, data=bytes(512))),
     "AoE Issue ATA Command, Ext48 and Write, 512 bytes of data")
emit("AOE_QUERY", AOE_MAC / AOE(version=1, flags=8, major=7, minor=1, cmd=1, tag=2, q_conf_info=
     QueryConfigInformation(buffer_count=16, firmware=0x4019, sector_count=2, aoe=1, ccmd=0, config=b"quillon")),
     "AoE Query Config response with a config string")
# scapy's MAC Mask List and Reserve/Release lay out their counts other than
# version 1 does (a 16-bit address count); these two are made by hand.
def aoe_hdr(flags, error, cmd, tag):
    return bytes([0x10 | flags, error]) + struct.pack("!HBBI", 7, 1, cmd, tag)
mac_list = bytes([0, 1, 0, 2]) + bytes([0, 1]) + bytes.fromhex("02000000000a") + \
    bytes([0, 9]) + bytes.fromhex("02000000000b")
emit("AOE_MAC", AOE_MAC / Raw(aoe_hdr(8, 0, 2, 3) + mac_list),
     "AoE MAC Mask List edit with two directives, one of an unknown DCmd")
reserve = bytes([1, 2]) + bytes.fromhex("02000000000a02000000000b")
emit("AOE_RESERVE", AOE_MAC / Raw(aoe_hdr(0xc, 6, 3, 4) + reserve),
     "AoE Reserve/Release error response (target is reserved) with two addresses")

print("// Generated by make_radius_eap_aoe_vectors.py; do not edit.")
print("#ifndef TESTS_AAA_VECTORS_H\n#define TESTS_AAA_VECTORS_H\n")
print("\n".join(out))
print("\n#endif")
