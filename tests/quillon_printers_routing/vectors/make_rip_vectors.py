#!/usr/bin/python3
# Prints the RIP and RIPng packets of rip_test.cpp as hex (scapy).
from scapy.all import IP, IPv6, UDP, raw
from scapy.layers.rip import RIP, RIPAuth, RIPEntry
from scapy.contrib.ripng import RIPng, RIPngEntry

v4 = IP(src="10.0.0.1", dst="224.0.0.9") / UDP(sport=520, dport=520)
v6 = IPv6(src="fe80::1", dst="ff02::9") / UDP(sport=521, dport=521)
packets = {
    "v2_response": v4 / RIP(cmd=2, version=2) / RIPEntry(addr="10.1.0.0", mask="255.255.0.0", nextHop="0.0.0.0",
                                                          metric=1, RouteTag=7)
    / RIPEntry(addr="10.2.0.0", mask="255.255.0.255", nextHop="10.0.0.9", metric=2),
    "v2_text_auth": v4 / RIP(cmd=2, version=2) / RIPAuth(authtype=2, password=b"secret\x01")
    / RIPEntry(addr="10.1.0.0", mask="255.255.0.0", metric=1),
    "v2_md5_auth": v4 / RIP(cmd=2, version=2) / RIPAuth(authtype=3, digestoffset=44, keyid=1, authdatalen=16,
                                                          seqnum=5)
    / RIPEntry(addr="10.1.0.0", mask="255.255.0.0", metric=1)
    / RIPAuth(authtype=1, authdata=b"\x11" * 16),
    "v1_response": v4 / RIP(cmd=2, version=1) / RIPEntry(addr="10.1.0.0", mask="0.0.0.0", metric=3)
    / RIPEntry(addr="10.3.0.0", mask="0.0.0.0", nextHop="10.0.0.9", metric=3),
    "v1_request": v4 / RIP(cmd=1, version=1) / RIPEntry(AF=0, addr="0.0.0.0", mask="0.0.0.0", metric=16),
    "ripng_response": v6 / RIPng(cmd=2) / RIPngEntry(prefix_or_nh="2001:db8::", prefixlen=32, metric=1)
    / RIPngEntry(prefix_or_nh="2001:db8:1::", routetag=5, prefixlen=48, metric=0),
    "ripng_dump_request": v6 / RIPng(cmd=1) / RIPngEntry(prefix_or_nh="::", prefixlen=0, metric=16),
}
for name, p in packets.items():
    print('    {"%s", "%s"},' % (name, raw(p).hex()))
