#!/usr/bin/python3
# Prints the VRRP and HSRP packets of vrrp_test.cpp as hex (scapy). CARP
# is built by make_carp_vectors.py: importing its layer rebinds protocol 112.
from scapy.all import IP, UDP, raw
from scapy.layers.hsrp import HSRP
from scapy.layers.vrrp import VRRP, VRRPv3

v4 = IP(src="10.0.0.1", dst="224.0.0.18", ttl=255)
packets = {
    "vrrp2": v4 / VRRP(vrid=7, priority=100, addrlist=["10.0.0.100", "10.0.0.101"], authtype=1,
                       auth1=0x73656372, auth2=0x65740000, adv=1),
    "vrrp2_one": v4 / VRRP(vrid=8, priority=200, addrlist=["10.0.0.100"], authtype=0, adv=3),
    "vrrp2_ttl64": IP(src="10.0.0.1", dst="224.0.0.18", ttl=64) / VRRP(vrid=7, priority=100,
                                                                         addrlist=["10.0.0.100"]),
    "vrrp3": v4 / VRRPv3(vrid=9, priority=150, adv=100, addrlist=["10.0.0.102"]),
    "hsrp": IP(src="10.0.0.1", dst="224.0.0.2") / UDP(sport=1985, dport=1985)
    / HSRP(opcode=0, state=16, hellotime=3, holdtime=10, priority=120, group=1, auth=b"cisco\0\0\0",
           virtualIP="10.0.0.254"),
}
for name, p in packets.items():
    print('    {"%s", "%s"},' % (name, raw(p).hex()))
