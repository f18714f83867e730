#!/usr/bin/python3
# Writes the packet fuzz target's seeds (raw IP, -vv) for AODV, LISP and
# DVMRP: the message layouts of manet_test.cpp under scapy's IP and UDP.
import os
import struct

from scapy.all import IP, UDP, Raw, raw

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../fuzz/seeds/fuzz_quillon_packet")


def udp(sport, dport, payload):
    return raw(IP(src="10.0.0.1", dst="10.0.0.2") / UDP(sport=sport, dport=dport) / Raw(payload))


rreq = bytes([1, 0x98, 0, 3]) + struct.pack("!I", 0x11) + bytes([10, 0, 0, 9]) + struct.pack("!I", 7) \
    + bytes([10, 0, 0, 1]) + struct.pack("!I", 8) + bytes([1, 4]) + struct.pack("!I", 1000)
rerr = bytes([3, 0x80, 0, 2, 10, 0, 0, 9, 0, 0, 0, 5, 10, 0, 0, 8, 0, 0, 0, 6])
lisp = bytes([0x32, 0, 1, 1]) + struct.pack("!IIHHI", 1, 2, 1, 4, 0xaabbccdd) + struct.pack("!I", 1440) \
    + bytes([2, 24, 0x30, 0, 1, 2, 0, 1, 192, 0, 2, 0]) + bytes([1, 50, 255, 0, 0, 5, 0, 1, 10, 0, 0, 5]) \
    + bytes([2, 60, 255, 0, 0, 1, 0, 3]) + b"\x11" * 16 + struct.pack("!Q", 77)
dvmrp = bytes([0x13, 2, 0, 0, 0, 0x0e, 0xff, 3, 0, 0, 0, 10, 0x83, 255, 0, 0, 10, 1, 2, 172, 16, 0x85])
olsr = struct.pack("!HH", 60, 0x42) + bytes([1, 0x5a, 0, 28, 10, 0, 0, 1, 255, 0, 0, 1, 0, 0, 0x10, 3, 6, 0, 0, 12,
                                          10, 0, 0, 2, 10, 0, 0, 3]) \
    + bytes([4, 0x5a, 0, 28, 10, 0, 0, 1, 255, 0, 0, 1, 10, 1, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 3, 0x55, 0x55])
seeds = {
    "olsr-hello-hna": udp(698, 698, olsr),
    "aodv-rreq": udp(654, 654, rreq),
    "aodv-rerr": udp(654, 654, rerr),
    "lisp-map-register": udp(4342, 4342, lisp),
    "dvmrp-report": raw(IP(src="10.0.0.1", dst="224.0.0.4", proto=2) / Raw(dvmrp)),
}
for name, p in seeds.items():
    with open(os.path.join(FOLDER, "raw-" + name), "wb") as f:
        f.write(struct.pack("!HB", 12, 0x08) + p)
