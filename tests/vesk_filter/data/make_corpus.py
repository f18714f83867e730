#!/usr/bin/python3
# Builds the agreement corpus: Ethernet packets made with scapy and, for a
# table of filters, the verdict an independent predicate over the
# scapy-decoded fields gives on each packet. Output (stdout): lines
#   P <hex bytes>
#   F <verdicts as 0/1 per packet> <filter text>
# Run: /usr/bin/python3 make_corpus.py > corpus.txt
import ipaddress
from scapy.all import (Ether, Dot3, Dot1Q, IP, IPv6, IPv6ExtHdrFragment, IPv6ExtHdrHopByHop,
                       TCP, UDP, ICMP, ICMPv6EchoRequest, ARP, LLC, SNAP, STP,
                       PPPoE, PPP, AH, Raw)
from scapy.contrib.mpls import MPLS

def E(**kw):
    kw.setdefault("src", "02:00:00:00:00:01")
    kw.setdefault("dst", "02:00:00:00:00:02")
    return Ether(**kw)

def pkts():
    out = []
    out.append(Ether(dst="00:11:22:33:44:55", src="66:77:88:99:aa:bb")/IP(src="10.0.0.1", dst="192.168.1.2")/TCP(sport=12345, dport=80, flags="S"))
    out.append(Ether(dst="66:77:88:99:aa:bb", src="00:11:22:33:44:55")/IP(src="192.168.1.2", dst="10.0.0.1")/TCP(sport=80, dport=12345, flags="SA"))
    out.append(E()/IP(src="10.1.2.3", dst="8.8.8.8", ihl=7, options=b"\x01" * 8)/TCP(sport=443, dport=50000, flags="A"))
    out.append(E()/IP(src="172.16.0.5", dst="8.8.4.4")/UDP(sport=5353, dport=53)/Raw(b"x" * 20))
    out.append(E()/IP(src="10.0.0.1", dst="10.0.0.2", frag=10, proto=6)/Raw(b"\x00\x50\x00\x50" + b"y" * 16))
    out.append(E()/IP(src="10.0.0.9", dst="224.0.0.251")/UDP(sport=5353, dport=5353))
    out.append(Ether(dst="ff:ff:ff:ff:ff:ff")/ARP(psrc="10.0.0.1", pdst="10.0.0.2"))
    out.append(E()/IP(src="10.0.0.1", dst="10.0.0.2")/ICMP(type=8))
    out.append(E()/IPv6(src="fe80::1", dst="2001:db8::2")/UDP(sport=1000, dport=53))
    out.append(E()/IPv6(src="2001:db8::2", dst="fe80::1")/TCP(sport=22, dport=40000))
    out.append(E()/IPv6(src="fe80::1", dst="ff02::1")/ICMPv6EchoRequest())
    out.append(E()/IPv6(src="fe80::1", dst="fe80::2")/IPv6ExtHdrHopByHop()/IPv6ExtHdrFragment()/TCP(dport=80))
    out.append(E()/IP(src="10.0.0.1", dst="10.0.0.2")/AH(nh=6, payloadlen=4, icv=b"\x00" * 12)/TCP(dport=8080))
    out.append(E()/Dot1Q(vlan=100)/IP(src="10.0.0.1", dst="10.0.0.2")/TCP(dport=80))
    out.append(E()/Dot1Q(vlan=200)/Dot1Q(vlan=300)/IP()/UDP(dport=53))
    out.append(E(type=0x8847)/MPLS(label=99, s=1)/IP(src="10.0.0.1")/UDP(dport=53))
    out.append(E()/PPPoE(sessionid=5)/Raw(bytes(Raw(b"\x00\x21")/IP(dst="10.0.0.2")/TCP(dport=80))))
    out.append(Dot3(src="02:00:00:00:00:01", dst="01:80:c2:00:00:00")/LLC(dsap=0x42, ssap=0x42, ctrl=3)/STP())
    out.append(Dot3(src="02:00:00:00:00:01", dst="02:00:00:00:00:02")/LLC(dsap=0xaa, ssap=0xaa, ctrl=3)/SNAP(OUI=0, code=0x0800)/IP()/TCP())
    out.append(E()/IP(src="10.0.0.1", dst="10.0.0.2")/TCP(sport=1023, dport=1024, flags="FPU"))
    return [Ether(bytes(x)) for x in out]

def etype(p):
    """The type/length field as it stands in the frame."""
    return int.from_bytes(bytes(p)[12:14], "big")

def outer(p):
    """The layer right behind the Ethernet header (no tags followed)."""
    return p.payload

def ip4(p):
    l = outer(p)
    return l if isinstance(l, IP) and etype(p) == 0x0800 else None

def ip6(p):
    l = outer(p)
    return l if isinstance(l, IPv6) and etype(p) == 0x86dd else None

def v6_proto(l):
    """Next header, or the one behind a fragment header (what 'ip6 proto' sees)."""
    if l.nh == 44:
        return [l.nh, l.payload.nh]
    return [l.nh]

def first_frag(l):
    return l.frag == 0

def transport4(p, protos):
    l = ip4(p)
    if l is None or l.proto not in protos or not first_frag(l):
        return None
    raw = bytes(l)[l.ihl * 4:]
    return raw

def transport6(p, protos):
    l = ip6(p)
    if l is None or l.nh not in protos:
        return None
    return bytes(l)[40:]

def ports(p, protos=(6, 17, 132)):
    res = []
    for t in (transport4(p, protos), transport6(p, protos)):
        if t is not None and len(t) >= 4:
            res.append((int.from_bytes(t[0:2], "big"), int.from_bytes(t[2:4], "big")))
    return res

def has_port(p, n, protos=(6, 17, 132), which="any"):
    for s, d in ports(p, protos):
        if which in ("any", "src") and s == n:
            return True
        if which in ("any", "dst") and d == n:
            return True
    return False

def a4(s):
    return int(ipaddress.IPv4Address(s))

def host4(p, addr, which="any", mask=0xffffffff):
    res = False
    l = ip4(p)
    if l is not None:
        s, d = a4(l.src) & mask, a4(l.dst) & mask
        res = (which in ("any", "src") and s == addr) or (which in ("any", "dst") and d == addr)
    a = outer(p)
    if isinstance(a, ARP) and etype(p) == 0x0806:
        s, d = a4(a.psrc) & mask, a4(a.pdst) & mask
        res = res or (which in ("any", "src") and s == addr) or (which in ("any", "dst") and d == addr)
    return res

def pppoe_tcp_dport(p, session):
    """Destination port of TCP in IPv4 in PPP (2-byte protocol) in a PPPoE session."""
    if etype(p) != 0x8864 or PPPoE not in p or p[PPPoE].sessionid != session:
        return None
    ppp = bytes(p[PPPoE].payload)
    if ppp[0:2] != b"\x00\x21":
        return None
    ip = IP(ppp[2:])
    if ip.proto != 6 or ip.frag != 0:
        return None
    return ip[TCP].dport

def tcp_flags(p):
    t = transport4(p, (6,))
    return t[13] if t is not None and len(t) > 13 else None

F = [
    ("ip", lambda p: ip4(p) is not None),
    ("ip6", lambda p: ip6(p) is not None),
    ("arp", lambda p: etype(p) == 0x0806),
    ("tcp", lambda p: (ip4(p) is not None and ip4(p).proto == 6) or (ip6(p) is not None and 6 in v6_proto(ip6(p))[:1] + ([] if ip6(p).nh != 44 else [ip6(p).payload.nh]))),
    ("udp", lambda p: (ip4(p) is not None and ip4(p).proto == 17) or (ip6(p) is not None and 17 in v6_proto(ip6(p)))),
    ("icmp", lambda p: ip4(p) is not None and ip4(p).proto == 1),
    ("icmp6", lambda p: ip6(p) is not None and 58 in v6_proto(ip6(p))),
    ("not ip and not ip6", lambda p: ip4(p) is None and ip6(p) is None),
    ("host 10.0.0.1", lambda p: host4(p, a4("10.0.0.1"))),
    ("src host 10.0.0.1", lambda p: host4(p, a4("10.0.0.1"), "src")),
    ("dst host 10.0.0.2 and tcp", lambda p: host4(p, a4("10.0.0.2"), "dst") and ip4(p) is not None and ip4(p).proto == 6),
    ("net 192.168.0.0/16", lambda p: host4(p, a4("192.168.0.0"), "any", 0xffff0000)),
    ("src net 10", lambda p: host4(p, a4("10.0.0.0"), "src", 0xff000000)),
    ("ip host 10.0.0.1", lambda p: ip4(p) is not None and a4("10.0.0.1") in (a4(ip4(p).src), a4(ip4(p).dst))),
    ("port 80", lambda p: has_port(p, 80)),
    ("tcp port 80", lambda p: has_port(p, 80, (6,))),
    ("udp port 53", lambda p: has_port(p, 53, (17,))),
    ("dst port 53", lambda p: has_port(p, 53, which="dst")),
    ("src port 443 or dst port 22", lambda p: has_port(p, 443, which="src") or has_port(p, 22, which="dst")),
    ("portrange 1000-1100", lambda p: any(1000 <= s <= 1100 or 1000 <= d <= 1100 for s, d in ports(p))),
    ("tcp portrange 1023-1024", lambda p: any(1023 <= s <= 1024 or 1023 <= d <= 1024 for s, d in ports(p, (6,)))),
    ("tcp[13] & 2 != 0", lambda p: tcp_flags(p) is not None and (tcp_flags(p) & 2) != 0),
    ("tcp[tcpflags] & (tcp-syn|tcp-ack) == tcp-syn", lambda p: tcp_flags(p) is not None and (tcp_flags(p) & 0x12) == 0x02),
    ("tcp[13] & tcp-fin != 0 and tcp[13] & tcp-urg != 0", lambda p: tcp_flags(p) is not None and (tcp_flags(p) & 0x21) == 0x21),
    ("ip[8] = 64", lambda p: ip4(p) is not None and ip4(p).ttl == 64),
    ("ip[0] & 0xf > 5", lambda p: ip4(p) is not None and ip4(p).ihl > 5),
    ("ip[6:2] & 0x1fff != 0", lambda p: ip4(p) is not None and ip4(p).frag != 0),
    ("ip6[6] = 17", lambda p: ip6(p) is not None and ip6(p).nh == 17),
    ("len > 80", lambda p: len(bytes(p)) > 80),
    ("less 60", lambda p: len(bytes(p)) <= 60),
    ("greater 70 and udp", lambda p: len(bytes(p)) >= 70 and ((ip4(p) is not None and ip4(p).proto == 17) or (ip6(p) is not None and 17 in v6_proto(ip6(p))))),
    ("ether broadcast", lambda p: p.dst == "ff:ff:ff:ff:ff:ff"),
    ("ether multicast", lambda p: int(p.dst.split(":")[0], 16) & 1 == 1),
    ("ip multicast", lambda p: ip4(p) is not None and a4(ip4(p).dst) >> 24 >= 224),
    ("ip6 multicast", lambda p: ip6(p) is not None and ipaddress.IPv6Address(ip6(p).dst).packed[0] == 0xff),
    ("ether host 00:11:22:33:44:55", lambda p: "00:11:22:33:44:55" in (p.src, p.dst)),
    ("ether dst 00:11:22:33:44:55", lambda p: p.dst == "00:11:22:33:44:55"),
    ("vlan", lambda p: etype(p) in (0x8100, 0x88a8, 0x9100)),
    ("vlan 100 and tcp port 80", lambda p: etype(p) == 0x8100 and p[Dot1Q].vlan == 100 and isinstance(p[Dot1Q].payload, IP) and p[Dot1Q].payload.proto == 6 and p[TCP].dport == 80),
    ("vlan and vlan 300 and udp", lambda p: etype(p) == 0x8100 and isinstance(p[Dot1Q].payload, Dot1Q) and p[Dot1Q].payload.vlan == 300 and UDP in p),
    ("mpls 99 and udp port 53", lambda p: etype(p) == 0x8847 and p[MPLS].label == 99 and UDP in p and p[UDP].dport == 53),
    ("pppoes 5 and tcp port 80", lambda p: pppoe_tcp_dport(p, 5) == 80),
    ("stp", lambda p: LLC in p and p[LLC].dsap == 0x42),
    ("llc", lambda p: etype(p) <= 1500 and bytes(p)[14:16] != b"\xff\xff"),
    ("ip protochain 6", lambda p: ip4(p) is not None and (ip4(p).proto == 6 or (ip4(p).proto == 51 and p[AH].nh == 6))),
    ("ip6 protochain 6", lambda p: ip6(p) is not None and TCP in p),
    ("ether proto 0x86dd or arp", lambda p: etype(p) in (0x86dd, 0x0806)),
    ("(tcp or udp) and not port 53", lambda p: ((ip4(p) is not None and ip4(p).proto in (6, 17)) or (ip6(p) is not None and any(x in (6, 17) for x in v6_proto(ip6(p))))) and not has_port(p, 53)),
]

ps = pkts()
for p in ps:
    print("P " + bytes(p).hex())
for text, pred in F:
    print("F " + "".join("1" if pred(p) else "0" for p in ps) + " " + text)
