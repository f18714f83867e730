#!/usr/bin/python3
# Builds the EIGRP packets of the EIGRP tests with scapy and prints them
# as hex for pasting into eigrp_test.cpp. Run with /usr/bin/python3
# (Debian's scapy).
from scapy.all import IP, IPv6, raw
from scapy.contrib.eigrp import (EIGRP, EIGRPParam, EIGRPSwVer, EIGRPSeq, EIGRPNms,
                                 EIGRPIntRoute, EIGRPExtRoute, EIGRPAuthData, EIGRPStub,
                                 EIGRPv6IntRoute, EIGRPv6ExtRoute)


def show(name, pkt):
    print("%s = %s" % (name, bytes(raw(pkt)).hex()))


ip = IP(src="10.0.0.1", dst="224.0.0.10", ttl=2, id=1, proto=88)
show("hello", ip / EIGRP(opcode=5, asn=100, tlvlist=[
    EIGRPParam(k1=1, k2=0, k3=1, k4=0, k5=0, holdtime=15),
    EIGRPSwVer(ios="v12.4", eigrp="v1.2")]))
show("update", ip / EIGRP(opcode=1, flags=1, seq=7, ack=3, asn=100, tlvlist=[
    EIGRPIntRoute(nexthop="0.0.0.0", delay=128000, bandwidth=256, mtu=1500, hopcount=1,
                  reliability=255, load=1, prefixlen=24, dst="10.1.2.0"),
    EIGRPIntRoute(nexthop="10.0.0.9", delay=2560, bandwidth=100000, mtu=1500, hopcount=0,
                  reliability=200, load=3, prefixlen=32, dst="192.168.7.1"),
    EIGRPExtRoute(nexthop="0.0.0.0", originrouter="10.9.9.9", originasn=65001, tag=0x1234,
                  externalmetric=20, extprotocolid=6, flags=0x2, delay=100, bandwidth=1000,
                  mtu=1400, hopcount=2, reliability=250, load=4, prefixlen=16,
                  dst="172.16.0.0")]))
show("seq_nms", ip / EIGRP(opcode=5, flags=2, asn=1, tlvlist=[
    EIGRPSeq(addrlen=4, ipaddr="10.0.0.2"), EIGRPNms(nms=9)]))
show("undecoded", ip / EIGRP(opcode=1, asn=1, tlvlist=[
    EIGRPAuthData(authtype=2, keysize=16, keyid=1, authdata=b"0123456789abcdef"),
    EIGRPStub(flags=0x000d)]))
ip6 = IPv6(src="fe80::1", dst="ff02::a", hlim=255, nh=88)
show("v6_routes", ip6 / EIGRP(opcode=1, asn=5, tlvlist=[
    EIGRPv6IntRoute(nexthop="::", prefixlen=64, dst="2001:db8::"),
    EIGRPv6ExtRoute(nexthop="::", prefixlen=48, dst="2001:db8:1::")]))
