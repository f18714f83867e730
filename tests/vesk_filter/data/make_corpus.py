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

def section(linktype, packets, filters):
    print("L %d" % linktype)
    raw = [bytes(p) for p in packets]
    for b in raw:
        print("P " + b.hex())
    for text, pred in filters:
        print("F " + "".join("1" if pred(b) else "0" for b in raw) + " " + text)

ps = pkts()
section(1, ps, [(text, (lambda pred: lambda b: pred(Ether(b)))(pred)) for text, pred in F])

# ---- other link types: the network layer found by hand from the bytes ----
from scapy.all import CookedLinux, Loopback, RadioTap, Dot11, Dot11QoS

def l3_packets():
    return [IP(src="10.0.0.1", dst="10.0.0.2")/TCP(sport=1234, dport=80),
            IP(src="192.168.1.2", dst="10.0.0.1")/UDP(sport=5353, dport=53),
            IPv6(src="fe80::1", dst="fe80::2")/TCP(dport=443),
            IPv6(src="fe80::1", dst="ff02::1")/UDP(dport=53),
            IP(src="10.0.0.1", dst="10.0.0.2")/ICMP()]

def l3_of(b):
    """IP or IPv6 layer of network-layer bytes, by the version nibble."""
    if not b:
        return None
    return IP(b) if b[0] >> 4 == 4 else IPv6(b) if b[0] >> 4 == 6 else None

def l3_filters(net):
    """Filters judged on the network layer that net(bytes) finds."""
    def v4(b):
        l = net(b)
        return l if isinstance(l, IP) else None
    def v6(b):
        l = net(b)
        return l if isinstance(l, IPv6) else None
    def proto(b):
        l = v4(b)
        if l is not None:
            return l.proto
        l = v6(b)
        return l.nh if l is not None else None
    def dport(b, want):
        l = net(b)
        if l is None or (TCP not in l and UDP not in l):
            return False
        t = l[TCP] if TCP in l else l[UDP]
        return want in (t.sport, t.dport)
    return [
        ("ip", lambda b: v4(b) is not None),
        ("ip6", lambda b: v6(b) is not None),
        ("tcp", lambda b: proto(b) == 6),
        ("udp", lambda b: proto(b) == 17),
        ("icmp", lambda b: v4(b) is not None and v4(b).proto == 1),
        ("tcp port 80", lambda b: proto(b) == 6 and dport(b, 80)),
        ("udp port 53", lambda b: proto(b) == 17 and dport(b, 53)),
        ("port 443", lambda b: dport(b, 443)),
        ("host 10.0.0.1", lambda b: v4(b) is not None and "10.0.0.1" in (v4(b).src, v4(b).dst)),
        ("src net 192.168.0.0/16", lambda b: v4(b) is not None and v4(b).src.startswith("192.168.")),
        ("ip6 dst host ff02::1", lambda b: v6(b) is not None and v6(b).dst == "ff02::1"),
        ("ip[9] = 17", lambda b: v4(b) is not None and v4(b).proto == 17),
        ("not ip and not ip6", lambda b: net(b) is None),
    ]

# Linux cooked: 16-byte header, protocol at 14.
cooked = [CookedLinux(pkttype=0 if i % 2 else 4, proto=0x0800 if isinstance(l, IP) else 0x86dd)/l
          for i, l in enumerate(l3_packets())]
cooked.append(CookedLinux(pkttype=0, proto=0x0806)/ARP())
def cooked_net(b):
    t = int.from_bytes(b[14:16], "big")
    return l3_of(b[16:]) if t in (0x0800, 0x86dd) else None
section(113, cooked, l3_filters(cooked_net) + [
    ("outbound", lambda b: int.from_bytes(b[0:2], "big") == 4),
    ("inbound", lambda b: int.from_bytes(b[0:2], "big") != 4),
    ("arp", lambda b: int.from_bytes(b[14:16], "big") == 0x0806),
])

# Raw IP.
section(12, l3_packets(), l3_filters(l3_of))

# NULL (BSD loopback), family in the capturing host's (little-endian) order.
loop = [Loopback(type=2 if isinstance(l, IP) else 24)/l for l in l3_packets()]
def null_net(b):
    fam = int.from_bytes(b[0:4], "little")
    return l3_of(b[4:]) if fam in (2, 24) else None
section(0, loop, l3_filters(null_net))

# 802.11 behind radiotap (flags only: a 9-byte radio header), data frames
# with and without QoS and with the data pad, a beacon and an ACK.
def wlan(qos, to_ds, pad, l):
    rt = bytes([0, 0, 9, 0, 0x02, 0, 0, 0, 0x20 if pad else 0])
    fc = Dot11(type=2, subtype=8 if qos else 0, FCfield="to-DS" if to_ds else "from-DS",
               addr1="10:11:12:13:14:15", addr2="20:21:22:23:24:25", addr3="30:31:32:33:34:35")
    hdr = bytes(fc/Dot11QoS()) if qos else bytes(fc)
    body = bytes(LLC(dsap=0xaa, ssap=0xaa, ctrl=3)/SNAP(OUI=0, code=0x0800 if isinstance(l, IP) else 0x86dd)/l)
    padding = b"\xee" * ((4 - len(hdr) % 4) % 4) if pad else b""
    return rt + hdr + padding + body
frames = [wlan(False, True, False, l3_packets()[0]), wlan(True, True, False, l3_packets()[1]),
          wlan(True, False, True, l3_packets()[0]), wlan(False, False, False, l3_packets()[2]),
          wlan(True, True, True, l3_packets()[3])]
frames.append(bytes([0, 0, 9, 0, 0x02, 0, 0, 0, 0]) + bytes(Dot11(type=0, subtype=8, addr1="ff:ff:ff:ff:ff:ff", addr2="20:21:22:23:24:25", addr3="20:21:22:23:24:25")) + b"\x00" * 12)
frames.append(bytes([0, 0, 9, 0, 0x02, 0, 0, 0, 0]) + bytes(Dot11(type=1, subtype=13, addr1="10:11:12:13:14:15")))
def wlan_fields(b):
    """(frame control 0, 1, header bytes after the radio header)"""
    rlen = int.from_bytes(b[2:4], "little")
    return b[rlen], b[rlen + 1], b[rlen:]
def wlan_net(b):
    fc0, fc1, f = wlan_fields(b)
    if (fc0 & 0x0c) != 0x08:
        return None
    hlen = 24 + (2 if fc0 & 0x80 else 0)
    rlen = int.from_bytes(b[2:4], "little")
    if b[8] & 0x20:
        hlen = (hlen + 3) & ~3
    llc = f[hlen:]
    if llc[0:3] != b"\xaa\xaa\x03":
        return None
    t = int.from_bytes(llc[6:8], "big")
    return l3_of(llc[8:]) if t in (0x0800, 0x86dd) else None
def addr(b, n):
    _, _, f = wlan_fields(b)
    return ":".join("%02x" % x for x in f[n:n + 6])
def wlan_src(b):
    fc0, fc1, f = wlan_fields(b)
    if fc0 & 0x04:
        return None
    if fc0 & 0x08:
        if fc1 & 0x02:
            return addr(b, 24) if fc1 & 0x01 else addr(b, 16)
    return addr(b, 10)
def wlan_dst(b):
    fc0, fc1, f = wlan_fields(b)
    if fc0 & 0x04:
        return None
    if fc0 & 0x08 and fc1 & 0x01:
        return addr(b, 16)
    return addr(b, 4)
section(127, frames, l3_filters(wlan_net) + [
    ("type data", lambda b: (wlan_fields(b)[0] & 0x0c) == 0x08),
    ("type mgt subtype beacon", lambda b: (wlan_fields(b)[0] & 0xfc) == 0x80),
    ("subtype qos-data", lambda b: (wlan_fields(b)[0] & 0xfc) == 0x88),
    ("type ctl", lambda b: (wlan_fields(b)[0] & 0x0c) == 0x04),
    ("dir tods", lambda b: (wlan_fields(b)[1] & 3) == 1),
    ("wlan src 20:21:22:23:24:25", lambda b: wlan_src(b) == "20:21:22:23:24:25"),
    ("wlan dst 30:31:32:33:34:35", lambda b: wlan_dst(b) == "30:31:32:33:34:35"),
    ("wlan addr1 10:11:12:13:14:15", lambda b: addr(b, 4) == "10:11:12:13:14:15"),
    ("wlan broadcast", lambda b: wlan_dst(b) == "ff:ff:ff:ff:ff:ff"),
    ("radio[2] = 9", lambda b: b[2] == 9),
])
