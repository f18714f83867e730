#!/usr/bin/python3
# Generates the NetFlow fixtures of cnfp_vectors.h (IPv4 + UDP + export, raw-IP
# link type): versions 1 and 5 with scapy, version 6 with dpkt; run with
# the system python3, which has both.
from scapy.all import IP, UDP, raw
from scapy.layers.netflow import NetflowHeader, NetflowHeaderV1, NetflowRecordV1, NetflowHeaderV5, NetflowRecordV5
import dpkt
import socket


def show(name, b):
    h = b.hex()
    print('// %s' % name)
    print('inline const char *const %s =' % name)
    for i in range(0, len(h), 64):
        print('    "%s"' % h[i:i + 64])
    print('    ;')


def udp(payload):
    return raw(IP(src='10.0.0.1', dst='10.0.0.2', id=1) / UDP(sport=2055, dport=2055) / payload)


print('// Fixtures made by make_cnfp_vectors.py (scapy and dpkt).')
print('#ifndef TESTS_QUILLON_PRINTERS_FLOW_VECTORS_H')
print('#define TESTS_QUILLON_PRINTERS_FLOW_VECTORS_H')
print()
v1 = NetflowHeader(version=1) / NetflowHeaderV1(count=1, sysUptime=123456, unixSecs=1700000000, unixNanoSeconds=5) / \
    NetflowRecordV1(ipsrc='192.0.2.1', ipdst='198.51.100.2', nexthop='10.0.0.254', dpkts=10, dbytes=1500,
                    starttime=1000, endtime=2500, srcport=1234, dstport=80, proto=6, tos=0,
                    padding1=0x12000000)  # the TCP flags byte at offset 40
show('NETFLOW_V1', udp(v1))
v5 = NetflowHeader(version=5) / NetflowHeaderV5(count=2, sysUptime=60001, unixSecs=1700000001, unixNanoSeconds=7,
                                                flowSequence=42) / \
    NetflowRecordV5(src='192.0.2.1', dst='198.51.100.2', nexthop='10.0.0.254', dpkts=3, dOctets=300, first=10,
                    last=20, srcport=53, dstport=5353, prot=17, tos=8, src_as=64500, dst_as=64501,
                    src_mask=24, dst_mask=16) / \
    NetflowRecordV5(src='192.0.2.9', dst='198.51.100.9', nexthop='0.0.0.0', dpkts=1, dOctets=40, first=30,
                    last=30, srcport=1, dstport=2, prot=6, tcpFlags=0x02, src_mask=32, dst_mask=0)
show('NETFLOW_V5', udp(v5))
rec = dpkt.netflow.Netflow6.NetflowRecord(
    src_addr=int.from_bytes(socket.inet_aton('192.0.2.1'), 'big'),
    dst_addr=int.from_bytes(socket.inet_aton('198.51.100.2'), 'big'),
    next_hop=int.from_bytes(socket.inet_aton('10.0.0.254'), 'big'),
    pkts_sent=5, bytes_sent=500, start_time=100, end_time=200, src_port=1000, dst_port=2000,
    tcp_flags=0x11, ip_proto=6, tos=0, src_as=1, dst_as=2, src_mask=8, dst_mask=9,
    in_encaps=20, out_encaps=8)
v6 = dpkt.netflow.Netflow6(version=6, count=1, sys_uptime=999, unix_sec=1700000002, unix_nsec=9,
                           flow_sequence=77, data=[rec])
show('NETFLOW_V6', udp(bytes(v6)))
print()
print('#endif')
