#!/usr/bin/python3
# Prints the BFD, MSDP and RPKI-RTR packets of rtproto_test.cpp as hex:
# scapy's contrib.bfd (the authentication section appended by hand) and
# contrib.rtr; MSDP from its message layout under scapy's TCP.
import struct
import sys

from scapy.all import IP, TCP, UDP, Raw, raw
from scapy.contrib.bfd import BFD
from scapy.contrib.rtr import (RTRCacheReset, RTRCacheResponse, RTREndofDatav0, RTRErrorReport, RTRIPv4Prefix,
                               RTRIPv6Prefix, RTRResetQuery, RTRSerialNotify, RTRSerialQuery)


def udp(payload, dport, sport=49152):
    return raw(IP(src="10.0.0.1", dst="10.0.0.2", ttl=255) / UDP(sport=sport, dport=dport) / Raw(payload))


def tcp(payload, port):
    return raw(IP(src="10.0.0.1", dst="10.0.0.2") / TCP(sport=port, dport=40000, flags="PA", seq=1, ack=1)
               / Raw(payload))


md5_auth = struct.pack("!BBBBI", 2, 24, 5, 0, 0x11) + bytes(range(16))
bfd_up = BFD(version=1, diag=0, sta=3, flags=0x04, detect_mult=3, len=48, my_discriminator=1,
             your_discriminator=2, min_tx_interval=1000000, min_rx_interval=300000, echo_rx_interval=50000)
packets = {
    "bfd_v1_md5": udp(raw(bfd_up) + md5_auth, 3784),
    "bfd_v1_password": udp(raw(BFD(version=1, sta=1, flags=0x24, detect_mult=5, len=32, my_discriminator=7,
                                   min_tx_interval=2000000, min_rx_interval=2000000))
                           + struct.pack("!BBB", 1, 8, 1) + b"hello", 3784),
    "bfd_echo": udp(b"\x01\x02\x03\x04\x05\x06\x07\x08", 3785),
    # An SA of one entry carrying a 20-byte datagram, then a keepalive.
    "msdp_sa_data": tcp(struct.pack("!BHB", 1, 40, 1) + bytes([10, 0, 0, 9])
                        + struct.pack("!BBBB", 0, 0, 0, 32) + bytes([224, 1, 1, 1, 10, 1, 1, 1])
                        + raw(IP(src="10.1.1.1", dst="224.1.1.1", proto=253)) + struct.pack("!BH", 4, 3), 639),
    "msdp_request": tcp(struct.pack("!BHB", 2, 8, 0) + bytes([224, 2, 2, 2]), 639),
    "rtr_session": tcp(raw(RTRCacheResponse(session_id=0x1234)) + raw(RTRIPv4Prefix(flags=1, shortest_length=24,
                       longest_length=32, prefix="192.0.2.0", asn=65001))
                       + raw(RTRIPv6Prefix(flags=1, shortest_length=32, longest_length=48, prefix="2001:db8::",
                                           asn=65002))
                       + raw(RTREndofDatav0(session_id=0x1234, serial_number=9)), 323),
    "rtr_queries": tcp(raw(RTRSerialNotify(session_id=1, serial_number=5)) + raw(RTRSerialQuery(session_id=1,
                       serial_number=5)) + raw(RTRResetQuery()) + raw(RTRCacheReset()), 323),
    "rtr_error": tcp(raw(RTRErrorReport(error_code=3, length=33, length_of_encaps_PDU=8, length_of_error_text=9, erroneous_PDU=raw(RTRResetQuery()), error_text=b"bad query")),
                     323),
}
for name, p in packets.items():
    print('    {"%s", "%s"},' % (name, p.hex()))

# With --seeds: the packet fuzz target's seeds (raw IP, -vv), one a file.
if "--seeds" in sys.argv:
    import os
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../fuzz/seeds/fuzz_quillon_packet")
    for name, p in packets.items():
        with open(os.path.join(folder, "raw-" + name.replace("_", "-")), "wb") as f:
            f.write(struct.pack("!HB", 12, 0x08) + p)
