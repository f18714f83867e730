#!/usr/bin/python3
# Writes the seed corpora of the fuzz targets, one folder per target binary
# (fuzz/seeds/<target>/), one input per file, named after what it holds.
# Run with /usr/bin/python3 (scapy builds the frames); the files are
# committed, so CI needs neither. Each target's input format is described
# at the top of its source file.
import os
import struct
import sys

from scapy.all import (ARP, DNS, DNSQR, Dot1AD, Dot1Q, Ether, ICMP, IP, IPOption_LSRR, IPOption_RR,
                       IPOption_Timestamp, IPv6, IPv6ExtHdrFragment, IPv6ExtHdrHopByHop, IPv6ExtHdrRouting,
                       ICMPv6EchoRequest, ICMPv6ND_NS, ICMPv6ND_RA, ICMPv6MLReport2, ICMPv6MLDMultAddrRec,
                       ICMPv6NDOptPrefixInfo, ICMPv6NDOptSrcLLAddr, LLC, SNAP, TCP, UDP, Raw, raw)
from scapy.contrib.igmp import IGMP
from scapy.contrib.igmpv3 import IGMPv3, IGMPv3mr, IGMPv3gr
from scapy.layers.sctp import SCTP, SCTPChunkInit, SCTPChunkData

HERE = os.path.dirname(os.path.abspath(__file__))
MAC_A, MAC_B = "00:1b:21:01:02:03", "00:11:22:33:44:55"


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def ip4(payload, proto=None, **kw):
    p = IP(src="10.0.0.1", dst="10.0.0.2", id=7, **kw)
    if proto is not None:
        p.proto = proto
    return raw(p / payload)


def ip6(payload, nh=None):
    p = IPv6(src="2001:db8::1", dst="2001:db8::2")
    if nh is not None:
        p.nh = nh
    return raw(p / payload)


def eth(l3, etype):
    return raw(Ether(src=MAC_A, dst=MAC_B, type=etype)) + l3


# Transport payloads and network-layer packets of each core protocol.
def ipv4_packets():
    return {
        "icmp-echo": ip4(ICMP(type=8, id=1, seq=1) / b"ping"),
        "icmp-unreach": ip4(ICMP(type=3, code=3) / IP(src="10.0.0.2", dst="10.0.0.1") / UDP(sport=5000, dport=53)),
        "icmp-timestamp": ip4(ICMP(type=13, id=2, seq=3, ts_ori=1000, ts_rx=2000, ts_tx=3000)),
        "icmp-redirect": ip4(ICMP(type=5, code=1, gw="10.0.0.9") / IP(src="10.0.0.2", dst="10.0.0.3") / (b"\0" * 8)),
        "tcp-syn": ip4(TCP(sport=40001, dport=80, flags="S", seq=1000,
                           options=[("MSS", 1460), ("SAckOK", b""), ("Timestamp", (1, 0)), ("NOP", None),
                                    ("WScale", 7)])),
        "tcp-data": ip4(TCP(sport=40001, dport=2000, flags="PA", seq=1001, ack=5) / b"hello world\r\n"),
        "tcp-rst-data": ip4(TCP(sport=1, dport=2, flags="R") / b"reset reason"),
        "tcp-mptcp": ip4(TCP(sport=40002, dport=80, flags="S",
                             options=[(30, bytes.fromhex("0081 0102030405060708"))])),
        "tcp-sack": ip4(TCP(sport=3, dport=4, flags="A", options=[("SAck", (100, 200, 300, 400))])),
        "udp": ip4(UDP(sport=5000, dport=6000) / b"datagram"),
        "udp-dns": ip4(UDP(sport=5353, dport=53) / DNS(rd=1, qd=DNSQR(qname="example.com"))),
        "igmp-v2": ip4(IGMP(type=0x16, gaddr="224.1.2.3"), ttl=1),
        "igmp-v3": ip4(IGMPv3(type=0x22) / IGMPv3mr(records=[IGMPv3gr(rtype=4, maddr="239.1.1.1")]), ttl=1),
        "igmp-query": ip4(IGMPv3(type=0x11, mrcode=100) / bytes.fromhex("e0000001 0a 7d 0001 0a000005")),
        "sctp-init": ip4(SCTP(sport=2905, dport=2905) / SCTPChunkInit(init_tag=1, a_rwnd=65535, n_out_streams=2,
                                                                     n_in_streams=2, init_tsn=7)),
        "sctp-data": ip4(SCTP(sport=2905, dport=2905, tag=1) / SCTPChunkData(tsn=7, stream_id=0, proto_id=3,
                                                                            data=b"payload!")),
        # DCCP request: ports, offset 4 words, CCVal/CsCov, checksum,
        # type 0 with X, 48-bit sequence, service code.
        "dccp-request": ip4(bytes.fromhex("1389 1770 04 00 0000 01 00 000000000001 00000000 00000042"), proto=33),
        # PGM ODATA and SPM.
        "pgm-odata": ip4(bytes.fromhex("13881770 04 00 0000 010203040506 0007 00000064 0000005a 41424344454647"),
                         proto=113),
        "pgm-spm": ip4(bytes.fromhex("13881770 00 00 0000 010203040506 0010 00000005 00000001 00000002"
                                     " 0001 0000 0a000001"), proto=113),
        # XTP: a DATA packet header.
        "xtp": ip4(bytes.fromhex("00000000 00000001 0001 0000 00000000 00000010 00000000 00000000 0000 0000"
                                 " 41424344"), proto=36),
        "ipip": ip4(raw(IP(src="10.1.0.1", dst="10.1.0.2") / UDP(sport=1, dport=2))),
        "ip6-in-ip4": ip4(raw(IPv6(src="2001:db8::a", dst="2001:db8::b") / UDP(sport=1, dport=2)), proto=41),
        "ip-options": raw(IP(src="10.0.0.1", dst="10.0.0.2",
                             options=[IPOption_RR(routers=["1.2.3.4"]), IPOption_LSRR(routers=["9.9.9.9"])])
                          / UDP(sport=1, dport=2)),
        "ip-timestamp": raw(IP(src="10.0.0.1", dst="10.0.0.2", options=[IPOption_Timestamp(flg=1)]) / ICMP()),
        "ip-fragment": raw(IP(src="10.0.0.1", dst="10.0.0.2", flags="MF", frag=0, proto=17) / (b"\1" * 16)),
    }


def ipv6_packets():
    return {
        "icmp6-echo": ip6(ICMPv6EchoRequest(id=1, seq=2, data=b"ping")),
        "icmp6-ns": ip6(ICMPv6ND_NS(tgt="2001:db8::2") / ICMPv6NDOptSrcLLAddr(lladdr=MAC_A)),
        "icmp6-ra": ip6(ICMPv6ND_RA() / ICMPv6NDOptPrefixInfo(prefix="2001:db8::", prefixlen=64)),
        "icmp6-mld2": ip6(ICMPv6MLReport2(records=[ICMPv6MLDMultAddrRec(dst="ff02::1:3")])),
        # RPL DIO: type 155 code 1, instance, version, rank, flags, DTSN, DODAG id.
        "icmp6-rpl-dio": ip6(bytes.fromhex("9b01 0000 01 01 0100 88 00 0000 20010db8000000000000000000000001"
                                           " 0204 00000000"), nh=58),
        "tcp6": ip6(TCP(sport=40003, dport=22, flags="S", options=[("MSS", 1220)])),
        "udp6": ip6(UDP(sport=546, dport=547) / b"dhcp"),
        "hbh-dst": raw(IPv6(src="2001:db8::1", dst="2001:db8::2") / IPv6ExtHdrHopByHop() / UDP(sport=1, dport=2)),
        "routing": raw(IPv6(src="2001:db8::1", dst="2001:db8::2")
                       / IPv6ExtHdrRouting(addresses=["2001:db8::3", "2001:db8::4"]) / UDP(sport=1, dport=2)),
        "fragment": raw(IPv6(src="2001:db8::1", dst="2001:db8::2") / IPv6ExtHdrFragment(id=0x1234, m=1)
                        / UDP(sport=1, dport=2)),
    }


def packet_seeds():
    t = "fuzz_quillon_packet"
    seed = lambda link, opt, frame: struct.pack(">HB", link, opt) + frame
    v4, v6 = ipv4_packets(), ipv6_packets()
    for name, p in v4.items():
        write(t, "ether-ip-" + name, seed(1, 0x05, eth(p, 0x0800)))
    for name, p in v6.items():
        write(t, "ether-ip6-" + name, seed(1, 0x05, eth(p, 0x86DD)))
    arp_req = raw(Ether(src=MAC_A, dst="ff:ff:ff:ff:ff:ff") / ARP(hwsrc=MAC_A, psrc="10.0.0.1", pdst="10.0.0.2"))
    write(t, "ether-arp", seed(1, 0x05, arp_req))
    write(t, "ether-arp-reply", seed(1, 0x00, raw(Ether(src=MAC_B, dst=MAC_A) / ARP(op=2, hwsrc=MAC_B,
                                                                                  psrc="10.0.0.2", hwdst=MAC_A,
                                                                                  pdst="10.0.0.1"))))
    write(t, "ether-rarp", seed(1, 0x05, eth(raw(ARP(op=3, hwsrc=MAC_A, hwdst=MAC_A)), 0x8035)))
    write(t, "ether-vlan", seed(1, 0x05, raw(Ether(src=MAC_A, dst=MAC_B) / Dot1Q(vlan=100, prio=2)) + v4["udp"]))
    write(t, "ether-qinq", seed(1, 0x05, raw(Ether(src=MAC_A, dst=MAC_B) / Dot1AD(vlan=100) / Dot1Q(vlan=200))
                                  + v4["tcp-syn"]))
    write(t, "ether-llc-snap-ip", seed(1, 0x05, raw(Ether(src=MAC_A, dst=MAC_B) / LLC(dsap=0xaa, ssap=0xaa, ctrl=3)
                                                     / SNAP(OUI=0, code=0x0800)) + v4["icmp-echo"]))
    write(t, "ether-llc-ip-sap", seed(1, 0x05, raw(Ether(src=MAC_A, dst=MAC_B) / LLC(dsap=6, ssap=6, ctrl=3))
                                        + v4["udp"]))
    write(t, "ether-llc-xid", seed(1, 0x05, raw(Ether(src=MAC_A, dst=MAC_B) / LLC(dsap=4, ssap=4, ctrl=0xaf))
                                     + bytes.fromhex("810100")))
    write(t, "ether-llc-iframe", seed(1, 0x05, raw(Ether(src=MAC_A, dst=MAC_B, type=8)) [:12]
                                        + struct.pack(">H", 6) + bytes.fromhex("0404 0402 4142")))
    bridged = raw(Ether(src=MAC_A, dst=MAC_B) / LLC(dsap=0xaa, ssap=0xaa, ctrl=3) / SNAP(OUI=0x0080c2, code=7)) \
        + b"\0\0" + eth(v4["udp"], 0x0800)
    write(t, "ether-snap-bridged", seed(1, 0x05, bridged))
    write(t, "ether-tipc", seed(1, 0x05, eth(bytes.fromhex("5b000040 2000abcd 01001000 0100100a 00000000 00000000"
                                                           " 00000000 00000000"), 0x88ca)))
    write(t, "ether-ip-tcp-xx", seed(1, 0x30, eth(v4["tcp-data"], 0x0800)))
    write(t, "ether-ip-tcp-vv", seed(1, 0x08, eth(v4["tcp-syn"], 0x0800)))
    write(t, "ether-short-wire", seed(1, 0x45, eth(v4["udp"], 0x0800)))
    write(t, "null-ip", seed(0, 0x05, struct.pack("<I", 2) + v4["icmp-echo"]))
    write(t, "null-ip6", seed(0, 0x05, struct.pack("<I", 30) + v6["icmp6-echo"]))
    write(t, "loop-ip", seed(108, 0x05, struct.pack(">I", 2) + v4["tcp-syn"]))
    write(t, "raw-ip", seed(12, 0x04, v4["udp"]))
    write(t, "raw-ip6", seed(12, 0x04, v6["udp6"]))
    write(t, "ipv4", seed(228, 0x04, v4["sctp-data"]))
    write(t, "ipv6", seed(229, 0x04, v6["tcp6"]))
    sll = struct.pack(">HHH8sH", 0, 1, 6, bytes.fromhex("001b21010203") + b"\0\0", 0x0800)
    write(t, "sll-ip", seed(113, 0x05, sll + v4["igmp-v3"]))
    write(t, "netanalyzer", seed(240, 0x05, bytes.fromhex("01020304") + eth(v4["udp"], 0x0800)))
    write(t, "netanalyzer-transparent", seed(241, 0x05, bytes.fromhex("01020304 55555555555555 d5")
                                             + eth(v4["udp"], 0x0800)))


def app_seeds():
    # Mobility, LWAPP, GeoNetworking, CALM FAST, AHCP, M3UA, heartbeat, wb.
    t = "fuzz_quillon_packet"
    seed = lambda link, opt, frame: struct.pack(">HB", link, opt) + frame
    mobile = bytes.fromhex("0680 0000 0a020202 0a010101 deadbeef")
    write(t, "ether-ip-mobile", seed(1, 0x05, eth(ip4(mobile, proto=55), 0x0800)))
    bu = bytes.fromhex("3b0405006cf30007c00000030100031020010db80000000000000000000000090404000100020100")
    write(t, "ether-ip6-mobility-bu", seed(1, 0x05, eth(ip6(bu, nh=135), 0x86DD)))
    lwapp_msgs = bytes.fromhex("0103 0004 01020304 09090909 0704 0000 00000000")
    write(t, "ether-ip-lwapp-control", seed(1, 0x05, eth(ip4(UDP(sport=40000, dport=12223) / (
        bytes.fromhex("001122334455 1407 0014 0000") + lwapp_msgs)), 0x0800)))
    write(t, "ether-ip-lwapp-data", seed(1, 0x05, eth(ip4(UDP(sport=12222, dport=40000) / bytes.fromhex(
        "1007 0004 0000 41424344")), 0x0800)))
    ahcp = bytes.fromhex("2b01 0507 01020304 0011223344556677 8899aabbccddeeff 0100 0012"
                         "0204 5e0be100 0304 00000e10 0908 0a000001 0a000002")
    write(t, "ether-ip-ahcp", seed(1, 0x09, eth(ip4(UDP(sport=5359, dport=5359) / ahcp), 0x0800)))
    wb = b"\0" * 10 + bytes([0, 0]) + bytes.fromhex("0a010101 00000003 00000001 00000002"
                                                   "00000001 0001 0002 00000000 00000002 0001 0003 00000000")
    write(t, "ether-ip-wb", seed(1, 0x05, eth(ip4(UDP(sport=1234, dport=4567) / wb), 0x0800)))
    m3ua = bytes.fromhex("01000301 00000018 0011 0008 00000001 0004 0005 61000000")
    write(t, "ether-ip-sctp-m3ua", seed(1, 0x09, eth(ip4(SCTP(sport=2905, dport=2905, tag=1)
                                                         / SCTPChunkData(tsn=1, proto_id=3, data=m3ua)), 0x0800)))
    geonet = bytes.fromhex("1210 0000 0006 0001 0102030405060708 00000000 fffe1dc0 0009fbf1 0000000000000000"
                           "07d1 0000 0100")
    write(t, "ether-geonet", seed(1, 0x05, eth(geonet, 0x8947)))
    write(t, "ether-calm-fast", seed(1, 0x05, eth(bytes.fromhex("0102 aabb"), 0x1111)))
    write(t, "ether-msnlb", seed(1, 0x05, eth(b"\0" * 8 + bytes.fromhex("01000000 0a000064 0a000005"), 0x886F)))


def text_seeds():
    # FTP, HTTP, RTSP, SIP, BEEP, syslog, NTP (time header with a digest,
    # control message) and TSP.
    t = "fuzz_quillon_packet"
    def seed(opt, sport, dport, payload, l4=TCP):
        header = UDP(sport=sport, dport=dport) if l4 is UDP else TCP(sport=sport, dport=dport, flags="PA")
        return struct.pack(">HB", 1, opt) + eth(ip4(header / payload), 0x0800)
    write(t, "ether-ip-ftp", seed(0x05, 40000, 21, b"USER anonymous\r\nPASS x\r\n"))
    write(t, "ether-ip-http", seed(0x05, 40000, 80, b"GET / HTTP/1.1\r\nHost: a\r\n\r\n"))
    write(t, "ether-ip-rtsp", seed(0x01, 554, 40000, b"RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n"))
    write(t, "ether-ip-beep", seed(0x01, 40000, 10288, b"MSG 1 2 . 0 10\r\nEND\r\n"))
    write(t, "ether-ip-sip", seed(0x05, 5060, 5060, b"INVITE sip:b@h SIP/2.0\r\nVia: x\r\n\r\n", UDP))
    write(t, "ether-ip-syslog", seed(0x09, 40000, 514, b"<13>Jan  1 00:00:00 host su: hi", UDP))
    ntp_sha1 = bytes.fromhex("2401fae3000000000000000047505300e875470000000000e875470a80000000e8754709"
                             "80000000e875470c0000000000000063202122232425262728292a2b2c2d2e2f30313233")
    write(t, "ether-ip-ntp", seed(0x09, 123, 123, ntp_sha1, UDP))
    write(t, "ether-ip-ntp-control", seed(0x05, 40000, 123, bytes.fromhex("16220005061500090000000461623d31"), UDP))
    name = b"host".ljust(256, b"\0")
    write(t, "ether-ip-timed-settime", seed(0x01, 525, 525, bytes.fromhex("05013412ffffffff0003d090") + name, UDP))
    write(t, "ether-ip-timed-loop", seed(0x01, 525, 525, bytes.fromhex("18013412c800000000000000") + name, UDP))


def routing_seeds():
    # RIP, RIPng, PIM (versions 1 and 2, auto-RP), VRRP, CARP (-T carp is
    # not reachable from this target) and HSRP.
    t = "fuzz_quillon_packet"
    seed = lambda link, opt, frame: struct.pack(">HB", link, opt) + frame
    rip = bytes.fromhex("02020000 0002 0007 0a010000 ffff0000 00000000 00000001"
                        "ffff 0003 002c 0110 00000005 00000000 00000000"
                        "ffff 0001 11111111111111111111111111111111")
    write(t, "ether-ip-rip", seed(1, 0x05, eth(ip4(UDP(sport=520, dport=520) / rip), 0x0800)))
    ripng = bytes.fromhex("02010000 20010db8000000000000000000000000 0000 20 01")
    write(t, "ether-ip6-ripng", seed(1, 0x09, eth(ip6(UDP(sport=521, dport=521) / ripng), 0x86DD)))
    hello = bytes.fromhex("20000dea 0001000200690002000481f409c40013000400000001001400041122334400150004013c0000")
    write(t, "ether-ip-pim-hello", seed(1, 0x09, eth(ip4(hello, proto=103), 0x0800)))
    join = bytes.fromhex("2300bdb3 01000a000009 000100d2 01000020ef010101 00010001 010007200a000005 010005200a000006")
    write(t, "ether-ip-pim-join", seed(1, 0x05, eth(ip4(join, proto=103), 0x0800)))
    register = bytes.fromhex("21000000 00000000") + raw(IP(src="10.1.1.1", dst="10.2.2.2") / UDP(sport=1, dport=2))
    write(t, "ether-ip-pim-register", seed(1, 0x05, eth(ip4(register, proto=103), 0x0800)))
    pimv1 = bytes.fromhex("14030000 10000000 0a000009 0000 00b4 000000 01 ef010101 ffffffff 0001 0000 01e0 0a000005")
    write(t, "ether-ip-pimv1", seed(1, 0x09, eth(ip4(pimv1, proto=2), 0x0800)))
    autorp = bytes.fromhex("1201 00b5 00000000 0a000001 02 02 0004e0000000 0308ef000000")
    write(t, "ether-ip-autorp", seed(1, 0x05, eth(ip4(UDP(sport=496, dport=496) / autorp), 0x0800)))
    vrrp = bytes.fromhex("21076402 010128e0 0a000064 0a000065 73656372 65740000")
    write(t, "ether-ip-vrrp", seed(1, 0x05, eth(ip4(vrrp, proto=112, ttl=255), 0x0800)))
    hsrp = bytes.fromhex("00001003 0a780100 636973636f000000 0a0000fe")
    write(t, "ether-ip-hsrp", seed(1, 0x05, eth(ip4(UDP(sport=1985, dport=1985) / hsrp), 0x0800)))


def link_seeds():
    # Legacy LANs, SLIP, 802.15.4, ATM and the Juniper link types; option
    # byte 0x81 gives -e twice, 0x09 -e -vv.
    t = "fuzz_quillon_packet"
    seed = lambda link, opt, frame: struct.pack(">HB", link, opt) + frame
    v4 = ipv4_packets()
    udp = v4["udp"]
    llc_ip = bytes.fromhex("aaaa030000000800")
    ether_ip = eth(udp, 0x0800)
    write(t, "fddi-llc-ip", seed(10, 0x05, bytes.fromhex("50 800000000001 00d8848040c0") + llc_ip + udp))
    write(t, "token-ring-routed", seed(6, 0x05, bytes.fromhex("1040 400000000001 801b21010203 8690 0121 0350")
                                        + llc_ip + udp))
    write(t, "arcnet-exception", seed(7, 0x01, bytes.fromhex("01 02 d4 ff 0000 00 03 5678") + udp))
    write(t, "arcnet-linux", seed(129, 0x01, bytes.fromhex("01 02 0000 d4 00 0000") + udp))
    write(t, "ipfc", seed(122, 0x01, bytes.fromhex("1000 400000000001 1000 001b21010203") + llc_ip + udp))
    write(t, "ap1394", seed(138, 0x01, bytes.fromhex("0011223344556677 8899aabbccddeeff 0800") + udp))
    tcp = v4["tcp-data"]
    write(t, "slip-utcp", seed(8, 0x01, b"\x00" + bytes([0x75]) + tcp[1:9] + b"\x05" + tcp[10:15] + tcp))
    write(t, "slip-ctcp", seed(8, 0x01, b"\x01" + bytes.fromhex("e7 07 abcd 000001 000002 000003 00") + tcp))
    write(t, "wpan-data", seed(195, 0x05, bytes.fromhex("41cc4234120807060504030201181716151413121168691a38")))
    write(t, "wpan-nofcs-cmd", seed(230, 0x05, bytes.fromhex("43c801cdab0000776655443322110004")))
    oam = bytes.fromhex("00000038001801deadbeef0102030405060708090a0b0c2122232425262728292a2b2c"
                        "6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a024e")
    write(t, "atm-rfc1483-snap", seed(11, 0x01, llc_ip + udp))
    write(t, "atm-rfc1483-802.6", seed(11, 0x01, bytes(20) + llc_ip + udp))
    write(t, "atm-clip", seed(19, 0x01, llc_ip + udp))
    write(t, "sunatm-oam-f4", seed(123, 0x05, bytes.fromhex("02 00 0003") + oam))
    write(t, "sunatm-sig", seed(123, 0x01, bytes.fromhex("02 00 0005 09 03 800001 05 80 0000")))
    write(t, "sunatm-lane", seed(123, 0x01, bytes.fromhex("01 01 0020 0005") + ether_ip))
    write(t, "sunatm-ilmi", seed(123, 0x05, bytes.fromhex("02 00 0010 302602010104067075626c6963a019020107"
                                                           "020100020100300e300c06082b060102010101000500")))
    mgc = bytes.fromhex("4d4743")
    tlvs = bytes.fromhex("0104 05000000 0203 786530 0302 0001 8302 0001 0601 0e")
    write(t, "juniper-ether-ext", seed(178, 0x89, mgc + b"\x81" + struct.pack(">H", len(tlvs)) + tlvs + ether_ip))
    write(t, "juniper-no-l2", seed(178, 0x81, mgc + b"\x02" + bytes(4) + udp))
    write(t, "juniper-mlppp-ls", seed(130, 0x81, mgc + bytes.fromhex("00 5407aabb ff030021") + udp))
    write(t, "juniper-mlfr-ls", seed(131, 0x81, mgc + bytes.fromhex("00 5401 0203 0300 cc") + udp))
    write(t, "juniper-es", seed(132, 0x81, mgc + bytes.fromhex("00 0005 40 03 00001234 0a000001 0a000002") + udp))
    write(t, "juniper-ggsn", seed(133, 0x81, mgc + bytes.fromhex("00 0100020000640000") + udp))
    write(t, "juniper-mfr-ls", seed(134, 0x81, mgc + bytes.fromhex("00 540100000002 03cc") + udp))
    write(t, "juniper-atm2-oam", seed(135, 0x85, mgc + bytes.fromhex("00 0000000000000010 08000000") + oam[:4] + oam[5:]))
    write(t, "juniper-services", seed(136, 0x81, mgc + bytes(9) + udp))
    write(t, "juniper-atm1-llc", seed(137, 0x81, mgc + bytes(5) + llc_ip + udp))
    write(t, "juniper-monitor", seed(164, 0x81, mgc + bytes(9) + udp))
    write(t, "juniper-pppoe", seed(167, 0x81, mgc + b"\x00" + ether_ip))
    write(t, "juniper-pppoe-atm", seed(168, 0x81, mgc + bytes.fromhex("00 0800") + udp))
    write(t, "juniper-ppp", seed(179, 0x81, mgc + bytes.fromhex("00 ff030021") + udp))
    write(t, "juniper-frelay", seed(180, 0x81, mgc + bytes.fromhex("00 0401 03cc") + udp))
    write(t, "juniper-chdlc", seed(181, 0x81, mgc + bytes.fromhex("00 0f000800") + udp))


def transport_seeds():
    # One byte of options (bits 0-1 -v, 2 -S, 3 -K, 4 -M, 5 -q, 6 -u, 7 -b),
    # one of the -T type (0 none, else the packet type's number), then a raw
    # IP packet.
    t = "fuzz_quillon_transport"
    RTP, RTCP = 4, 5
    v4, v6 = ipv4_packets(), ipv6_packets()
    for name in ("tcp-syn", "tcp-data", "tcp-rst-data", "tcp-mptcp", "tcp-sack", "udp", "udp-dns"):
        write(t, name, bytes([0x01, 0]) + v4[name])
    for name in ("tcp6", "udp6"):
        write(t, name, bytes([0x02, 0]) + v6[name])
    rtp = raw(IP(src="10.0.0.1", dst="10.0.0.2") / UDP(sport=5004, dport=5004)
              / bytes.fromhex("80 00 0001 00000010 12345678") / b"audio")
    write(t, "udp-rtp", bytes([0x01, RTP]) + rtp)
    rtcp = raw(IP(src="10.0.0.1", dst="10.0.0.2") / UDP(sport=5005, dport=5005)
               / bytes.fromhex("80c8 0006 12345678 00000001 00000002 00000003 00000004 00000005"))
    write(t, "udp-rtcp", bytes([0x01, RTCP]) + rtcp)
    md5 = raw(IP(src="10.0.0.1", dst="10.0.0.2") / TCP(sport=179, dport=179, flags="S",
                                                       options=[(19, b"\x11" * 16)]))
    write(t, "tcp-md5-signature", bytes([0x11, 0]) + md5)
    # The payloads only a -T type prints, on ports no printer claims.
    away = lambda payload: raw(IP(src="10.0.0.1", dst="10.0.0.2") / UDP(sport=40000, dport=40001) / payload)
    wb = b"\0" * 10 + bytes([0, 0]) + bytes.fromhex("0a010101 00000003 00000001 00000002"
                                                   "00000001 0001 0002 00000000 00000002 0001 0003 00000000")
    snmp = bytes.fromhex("302602010104067075626c6963a019020107020100020100300e300c06082b060102010101000500")
    radius = bytes.fromhex("022a009d000102030405060708090a0b0c0d0e0f400601000003410600000001510901766c616e3130"
                           "420b00656e64706f696e74450b0212347365637265741b0600000e4d1c060000003b550600000258"
                           "06060000000c0806fffffffe5f1220010db8000000000000000000000001610c004020010db80001"
                           "00007b08004620010db838063100000a3a09326f6666696365530603000005c80578797a")
    lmp = bytes.fromhex("10000001004c000001010008000000070105000800000001010200080a00000101060008000a0028010c"
                        "0024010000000a0000010a000002010c33024cee6b284d6e6b28020800000000060e")
    typed = {
        "wb": (2, away(wb)),
        "snmp": (6, away(snmp)),
        "tftp": (8, away(bytes.fromhex("0001 626f6f7400 6f6374657400"))),
        "aodv": (9, away(bytes.fromhex("01000000 00000001 0a000002 00000001 0a000001 00000001"))),
        # CARP is IP protocol 112, as VRRP.
        "carp": (10, raw(IP(src="10.0.0.1", dst="224.0.0.18", proto=112, ttl=255)
                         / bytes.fromhex("21030a000001d4f9 00000001 00000002" + "00" * 20))),
        "radius": (11, away(radius)),
        "vxlan": (13, away(bytes.fromhex("08000000 00006400") + eth(v4["udp"], 0x0800))),
        "lmp": (16, away(lmp)),
    }
    for name, (packet_type, packet) in typed.items():
        write(t, "T-" + name, bytes([0x01, packet_type]) + packet)


EXPRESSIONS = [
    "ip", "ip6", "arp", "rarp", "tcp", "udp", "icmp", "icmp6", "igmp", "sctp", "vlan", "vlan 100 and ip",
    "mpls", "mpls 100", "pppoes", "pppoed", "tcp port 80", "udp port 53 or tcp port 80", "portrange 1000-2000",
    "src port 22", "host 10.0.0.1", "src host 10.1.2.3 or dst host 192.168.0.1", "net 10.0.0.0/8",
    "net 10.0.0.0 mask 255.0.0.0", "ip6 host ::1", "ip6 net fe80::/10", "ip proto 17", "ip6 proto 58",
    "ip6 protochain 6", "ether broadcast", "ether multicast", "ip multicast", "ip broadcast",
    "ether host ff:ff:ff:ff:ff:ff", "ether src 00:11:22:33:44:55", "ether proto 0x88cc", "less 100",
    "greater 200", "len > 100 and len < 200", "tcp[13] & 0x12 = 0x12", "tcp[tcpflags] & (tcp-syn|tcp-ack) = tcp-syn",
    "icmp[icmptype] = icmp-echo", "ip[6:2] & 0x1fff = 0", "ether[0] / ether[1] = 2", "ether[0] % 3 = 1",
    "len - 14 > 20", "ether[3] >> ether[4] = 0", "not (tcp port 80 or udp port 53)",
    "(tcp or udp) and (port 53 or port 80)", "ip6 or (ip and tcp port 22) or arp", "geneve", "vxlan",
    "llc", "stp", "inbound", "outbound", "gateway 10.0.0.1", "decnet host 10.23", "atalk", "iso", "clnp",
    "ifname eth0", "ip and (tcp[0:2] = 80 or tcp[2:2] = 80)", "tcp[tcpflags] & tcp-syn != 0 and not src net 10.0.0.0/8",
]
WLAN_EXPRESSIONS = ["wlan type mgt", "wlan type data subtype qos-data", "wlan addr1 00:11:22:33:44:55",
                    "wlan host 00:11:22:33:44:55", "type ctl subtype ack", "dir fromds"]


def filter_seeds():
    # fuzz_vesk_compile: byte 0 picks the link type (index 0-7 of its
    # table: 1, 0, 12, 105, 113, 127, 192, 10) and, in bit 3, optimisation;
    # then the text.
    for i, e in enumerate(EXPRESSIONS):
        write("fuzz_vesk_compile", "ether-%02d" % i, bytes([0x08 | 0]) + e.encode())
    for i, e in enumerate(WLAN_EXPRESSIONS):
        write("fuzz_vesk_compile", "wlan-%02d" % i, bytes([0x08 | 3]) + e.encode())
    for i, e in enumerate(("ip", "tcp port 80", "host 10.0.0.1")):
        for link in (1, 2, 4, 6):
            write("fuzz_vesk_compile", "link%d-%02d" % (link, i), bytes([link]) + e.encode())
    # fuzz_vesk_optimize: byte 0 (mod 64) the count of packet bytes that
    # follow, then the text for Ethernet.
    head = eth(ipv4_packets()["tcp-syn"], 0x0800)[:54]
    for i, e in enumerate(EXPRESSIONS):
        write("fuzz_vesk_optimize", "%02d" % i, bytes([len(head)]) + head + e.encode())


def insn(code, jt, jf, k):
    return struct.pack("<HBBI", code, jt, jf, k & 0xffffffff)  # host order (little-endian here)


LD_H_ABS, LD_B_ABS, LD_W_ABS, LDX_MSH, LD_H_IND, LD_W_LEN = 0x28, 0x30, 0x20, 0xb1, 0x48, 0x80
JEQ_K, JGT_K, JSET_K, JA = 0x15, 0x25, 0x45, 0x05
RET_K, RET_A, ST, LD_MEM, ALU_ADD_K, ALU_DIV_X, ALU_AND_K, TAX, TXA, ALU_LSH_K = \
    0x06, 0x16, 0x02, 0x60, 0x04, 0x3c, 0x54, 0x07, 0x87, 0x64


def bpf_seeds():
    # fuzz_vesk_bpf: byte n (1 + n % 64 instructions), the instructions,
    # then the packet.
    frame = eth(ipv4_packets()["tcp-syn"], 0x0800)
    programs = {
        "ip": [insn(LD_H_ABS, 0, 0, 12), insn(JEQ_K, 0, 1, 0x800), insn(RET_K, 0, 0, 262144), insn(RET_K, 0, 0, 0)],
        "tcp-port-80": [insn(LD_H_ABS, 0, 0, 12), insn(JEQ_K, 0, 8, 0x800), insn(LD_B_ABS, 0, 0, 23),
                        insn(JEQ_K, 0, 6, 6), insn(LD_H_ABS, 0, 0, 20), insn(JSET_K, 4, 0, 0x1fff),
                        insn(LDX_MSH, 0, 0, 14), insn(LD_H_IND, 0, 0, 16), insn(JEQ_K, 0, 1, 80),
                        insn(RET_K, 0, 0, 262144), insn(RET_K, 0, 0, 0)],
        "scratch-and-alu": [insn(LD_W_LEN, 0, 0, 0), insn(ST, 0, 0, 3), insn(ALU_ADD_K, 0, 0, 7), insn(TAX, 0, 0, 0),
                            insn(LD_MEM, 0, 0, 3), insn(ALU_DIV_X, 0, 0, 0), insn(ALU_LSH_K, 0, 0, 2),
                            insn(ALU_AND_K, 0, 0, 0xffff), insn(JGT_K, 0, 1, 10), insn(RET_A, 0, 0, 0),
                            insn(TXA, 0, 0, 0), insn(RET_A, 0, 0, 0)],
        "jump-and-load-word": [insn(LD_W_ABS, 0, 0, 26), insn(JEQ_K, 1, 0, 0x0a000001), insn(JA, 0, 0, 1),
                               insn(RET_K, 0, 0, 96), insn(RET_K, 0, 0, 0)],
    }
    for name, prog in programs.items():
        write("fuzz_vesk_bpf", name, bytes([len(prog) - 1]) + b"".join(prog) + frame)


def remote_seeds():
    # fuzz_vesk_remote_msg: byte 0 picks what reads the rest (mod 4: 0 the
    # open reply, 1 packet messages, bit 7 the UDP-era version, 2 the
    # interface list, 3 authentication); the rest is what the server sends.
    t = "fuzz_vesk_remote_msg"
    header = lambda type_, value, plen, ver=0: struct.pack(">BBHI", ver, type_, value, plen)
    write(t, "open-reply", bytes([0]) + header(0x83, 0, 8) + struct.pack(">Ii", 1, 0))
    write(t, "open-error", bytes([0]) + header(1, 1, 23) + b"No such interface: eth9")
    pkts = b""
    frame = eth(ipv4_packets()["udp"], 0x0800)
    for seq in range(3):
        pkts += header(7, 0, 20 + len(frame)) + struct.pack(">IIIII", 1700000000 + seq, 500, len(frame), len(frame),
                                                            seq + 1) + frame
    write(t, "packets", bytes([1]) + pkts)
    write(t, "packets-udp-version", bytes([0x81]) + pkts)

    def address(family, addr):
        rec = struct.pack(">HH", family, 0) + addr
        return rec + b"\0" * (128 - len(rec))
    v4 = address(2, bytes([10, 0, 0, 1])) + address(2, bytes([255, 255, 255, 0])) + \
        address(2, bytes([10, 0, 0, 255])) + address(0, b"")
    v6 = address(23, b"\0" * 4 + bytes.fromhex("20010db8000000000000000000000001")) + address(0, b"") * 3
    iface = lambda name, desc, addrs: struct.pack(">HHIHH", len(name), len(desc), 6, len(addrs), 0) + name + desc \
        + b"".join(addrs)
    body = iface(b"eth0", b"first adapter", [v4, v6]) + iface(b"lo", b"", [])
    write(t, "interface-list", bytes([2]) + header(0x82, 2, len(body)) + body)
    write(t, "auth-reply", bytes([3]) + header(0x88, 0, 2) + b"\0\0")
    write(t, "auth-refused", bytes([3]) + header(1, 1, 21) + b"Authentication failed")


def other_seeds():
    # fuzz_quillon_text: byte 0 the options, then the bytes.
    write("fuzz_quillon_text", "http", bytes([0x04]) + b"GET /index.html HTTP/1.1\r\nHost: example\r\n\r\n")
    write("fuzz_quillon_text", "binary", bytes([0x0b]) + bytes(range(256)))
    # fuzz_vesk_swap: byte 0 the link type (113, 189, 220, 239 by its low
    # two bits), four bytes of wire length (host order), the packet.
    usb = struct.pack("<QBBBBHcc", 1, 0x43, 0x81, 2, 1, 0, b"\0", b"\0") + struct.pack("<qiiII", 1, 2, 0, 8, 8) \
        + b"\0" * 8 + struct.pack("<iiII", 0, 0, 0, 0) + b"\1" * 8
    for sel, data in ((0, bytes.fromhex("0000 0001 0006 001b21010203 0000 0800") + ipv4_packets()["udp"]),
                      (1, usb), (2, usb), (3, bytes.fromhex("02 00 0000 0800 0100 00000000 0500 0900")
                                            + ipv4_packets()["udp"])):
        write("fuzz_vesk_swap", "link-%d" % sel, bytes([sel]) + struct.pack("<I", len(data)) + data)
    # fuzz_vesk_live: byte 0 picks the reader (mod 4); 1 takes an address
    # text, 2 a UTF-16 name.
    write("fuzz_vesk_live", "address-text", bytes([1]) + b"192.168.10.1")
    write("fuzz_vesk_live", "utf16-name", bytes([2]) + "\\Device\\NPF_eth0".encode("utf-16-le"))


if __name__ == "__main__":
    packet_seeds()
    app_seeds()
    link_seeds()
    text_seeds()
    routing_seeds()
    transport_seeds()
    filter_seeds()
    bpf_seeds()
    remote_seeds()
    other_seeds()
    sys.exit(0)
