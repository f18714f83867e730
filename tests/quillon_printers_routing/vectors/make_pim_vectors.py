#!/usr/bin/python3
# Prints the PIMv2 Hello and Join/Prune packets of pim_test.cpp as hex, in
# IPv4 and IPv6 (scapy computes the checksums).
from scapy.all import IP, IPv6, raw
from scapy.contrib.pim import (PIMv2GroupAddrs, PIMv2Hdr, PIMv2Hello, PIMv2HelloDRPriority,
                               PIMv2HelloGenerationID, PIMv2HelloHoldtime, PIMv2HelloLANPruneDelay,
                               PIMv2HelloLANPruneDelayValue, PIMv2HelloStateRefresh,
                               PIMv2HelloStateRefreshValue, PIMv2JoinAddrs, PIMv2JoinPrune, PIMv2PruneAddrs)

hello = PIMv2Hdr(type=0) / PIMv2Hello(option=[
    PIMv2HelloHoldtime(holdtime=105),
    PIMv2HelloLANPruneDelay(value=[PIMv2HelloLANPruneDelayValue(t=1, propagation_delay=500, override_interval=2500)]),
    PIMv2HelloDRPriority(dr_priority=1),
    PIMv2HelloGenerationID(generation_id=0x11223344),
    PIMv2HelloStateRefresh(value=[PIMv2HelloStateRefreshValue(version=1, interval=60)]),
])
join = PIMv2Hdr(type=3) / PIMv2JoinPrune(up_neighbor_ip="10.0.0.9", num_group=1, holdtime=210, jp_ips=[
    PIMv2GroupAddrs(gaddr="239.1.1.1", num_joins=1, num_prunes=1,
                    join_ips=[PIMv2JoinAddrs(sparse=1, wildcard=1, rpt=1, src_ip="10.0.0.5")],
                    prune_ips=[PIMv2PruneAddrs(sparse=1, src_ip="10.0.0.6")])])
packets = {
    "hello4": IP(src="10.0.0.1", dst="224.0.0.13") / hello,
    "hello6": None,
    "join4": IP(src="10.0.0.1", dst="224.0.0.13") / join,
}
# IPv6: scapy binds no next header to PIM; the checksum covers the
# pseudo-header.
from scapy.layers.inet6 import in6_chksum
import struct
ip6 = IPv6(src="fe80::1", dst="ff02::d", nh=103)
body = bytearray(raw(hello))
body[2:4] = b"\0\0"
body[2:4] = struct.pack(">H", in6_chksum(103, ip6 / raw(body), bytes(body)))
packets["hello6"] = ip6 / bytes(body)
for name, p in packets.items():
    print('    {"%s", "%s"},' % (name, raw(p).hex()))
