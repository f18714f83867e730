#!/usr/bin/python3
# Builds the packets of the core printer tests (ARP, IGMP, SCTP, DCCP,
# MPTCP options) with scapy and prints them as hex for pasting into the
# tests. Run with /usr/bin/python3 (Debian's scapy).
from scapy.all import (ARP, Ether, IP, IPv6, TCP, Raw, raw)
from scapy.contrib.igmp import IGMP
from scapy.contrib.igmpv3 import IGMPv3, IGMPv3mq, IGMPv3mr, IGMPv3gr


def show(name, pkt):
    print("%s = %s" % (name, bytes(raw(pkt)).hex()))


# ARP over Ethernet.
eth = Ether(src="00:11:22:33:44:55", dst="ff:ff:ff:ff:ff:ff")
show("arp_request", eth / ARP(op=1, hwsrc="00:11:22:33:44:55", psrc="10.0.0.2", hwdst="00:00:00:00:00:00", pdst="10.0.0.1"))
show("arp_request_tha", eth / ARP(op=1, hwsrc="00:11:22:33:44:55", psrc="10.0.0.2", hwdst="00:aa:bb:cc:dd:ee", pdst="10.0.0.1"))
show("arp_reply", eth / ARP(op=2, hwsrc="00:11:22:33:44:55", psrc="10.0.0.2", hwdst="00:aa:bb:cc:dd:ee", pdst="10.0.0.1"))
show("rarp_request", Ether(src="00:11:22:33:44:55", dst="ff:ff:ff:ff:ff:ff", type=0x8035) / ARP(op=3, hwsrc="00:11:22:33:44:55", hwdst="00:11:22:33:44:55", psrc="0.0.0.0", pdst="0.0.0.0"))
show("rarp_reply", Ether(src="00:11:22:33:44:55", dst="00:11:22:33:44:55", type=0x8035) / ARP(op=4, hwsrc="00:aa:bb:cc:dd:ee", hwdst="00:11:22:33:44:55", psrc="10.0.0.9", pdst="10.0.0.3"))
show("inarp_reply", eth / ARP(op=9, hwsrc="00:11:22:33:44:55", psrc="10.0.0.2", hwdst="00:aa:bb:cc:dd:ee", pdst="10.0.0.1"))
show("arp_nak", eth / ARP(op=10, hwsrc="00:11:22:33:44:55", psrc="10.0.0.2", hwdst="00:aa:bb:cc:dd:ee", pdst="10.0.0.1"))
show("arp_ip6", eth / ARP(ptype=0x86dd, plen=16, op=1, hwsrc="00:11:22:33:44:55", psrc="2001:db8::1", pdst="2001:db8::2"))

# IGMP in IPv4.
ip = IP(src="10.0.0.2", dst="224.0.0.1", ttl=1, id=1)
show("igmp_v2_query", ip / IGMP(type=0x11, mrcode=100, gaddr="0.0.0.0"))
show("igmp_v2_query_mrt", ip / IGMP(type=0x11, mrcode=50, gaddr="239.1.2.3"))
show("igmp_v1_query", ip / IGMP(type=0x11, mrcode=0, gaddr="0.0.0.0"))
show("igmp_v2_report", IP(src="10.0.0.2", dst="239.1.2.3", ttl=1, id=1) / IGMP(type=0x16, gaddr="239.1.2.3"))
show("igmp_leave", IP(src="10.0.0.2", dst="224.0.0.2", ttl=1, id=1) / IGMP(type=0x17, gaddr="239.1.2.3"))
show("igmp_v1_report", IP(src="10.0.0.2", dst="239.1.2.3", ttl=1, id=1) / IGMP(type=0x12, gaddr="239.1.2.3"))
show("igmp_v3_query", ip / IGMPv3(type=0x11, mrcode=0x80) / IGMPv3mq(gaddr="239.1.2.3", srcaddrs=["10.1.1.1", "10.1.1.2"]))
show("igmp_v3_query_big", ip / IGMPv3(type=0x11, mrcode=0xff) / IGMPv3mq(gaddr="0.0.0.0"))
show("igmp_v3_report", IP(src="10.0.0.2", dst="224.0.0.22", ttl=1, id=1) / IGMPv3(type=0x22) / IGMPv3mr(records=[
    IGMPv3gr(rtype=1, maddr="239.1.2.3", srcaddrs=["10.1.1.1"]),
    IGMPv3gr(rtype=4, maddr="239.4.5.6", srcaddrs=[])]))

# SCTP in IPv4 and IPv6.
from scapy.layers.sctp import (SCTP, SCTPChunkData, SCTPChunkInit, SCTPChunkSACK,
                               SCTPChunkHeartbeatReq, SCTPChunkCookieAck)
ip4 = IP(src="10.0.0.1", dst="10.0.0.2", id=1)
show("sctp_init", ip4 / SCTP(sport=5000, dport=6000, tag=0) /
     SCTPChunkInit(init_tag=0x11223344, a_rwnd=65535, n_out_streams=10, n_in_streams=11, init_tsn=1000))
show("sctp_data", ip4 / SCTP(sport=5000, dport=6000, tag=1) /
     SCTPChunkData(beginning=1, ending=1, tsn=1000, stream_id=1, stream_seq=2, proto_id=46, data=b"hello") /
     SCTPChunkCookieAck())
show("sctp_sack", ip4 / SCTP(sport=5000, dport=6000, tag=1) /
     SCTPChunkSACK(cumul_tsn_ack=1000, a_rwnd=4096, n_gap_ack=2, n_dup_tsn=1,
                   gap_ack_list=["2:3", "5:9"], dup_tsn_list=[999]))
show("sctp6_hb", IPv6(src="2001:db8::1", dst="2001:db8::2") / SCTP(sport=5000, dport=6000, tag=1) /
     SCTPChunkHeartbeatReq())

# DCCP, built by hand (scapy has no DCCP layer); checksums over the IPv4
# pseudo-header and the CsCov-covered bytes.
import struct
from scapy.utils import checksum


def dccp4(hdr, payload=b"", src="10.0.0.1", dst="10.0.0.2"):
    seg = bytearray(hdr + payload)
    doff = seg[4]
    cscov = seg[5] & 0x0f
    cov = len(seg) if cscov == 0 else min(len(seg), (doff + cscov - 1) * 4)
    ph = bytes(IP(src=src).src.encode()) if False else b""
    import socket
    ph = socket.inet_aton(src) + socket.inet_aton(dst) + struct.pack(">BBH", 0, 33, len(seg))
    seg[6:8] = b"\0\0"
    c = checksum(ph + bytes(seg[:cov]))
    seg[6:8] = struct.pack(">H", c)
    return raw(IP(src=src, dst=dst, id=1, proto=33) / Raw(bytes(seg)))


# Request, X = 1: ports, doff 5 (20 bytes), CCVal/CsCov 0, type 0 << 1 | 1,
# reserved, 48-bit seq, service code.
show("dccp_request", dccp4(struct.pack(">HHBBHBB", 1025, 5001, 5, 0, 0, (0 << 1) | 1, 0) +
                           (1000).to_bytes(6, "big") + struct.pack(">I", 42)))
# Ack, X = 0: 24-bit seq, 4-byte ack subheader, then options to doff 6.
show("dccp_ack_short", dccp4(struct.pack(">HHBBHB", 1025, 5001, 6, 0, 0, (3 << 1) | 0) +
                             (77).to_bytes(3, "big") + b"\0" + (66).to_bytes(3, "big") +
                             bytes([0, 0x29, 6, 0, 0, 1, 0, 0, 0])[:8]))
# DataAck, X = 1, with options (nop, change_l ccid 2, ndp_count, timestamp)
# and a payload, CsCov 1.
opts = bytes([0, 32, 4, 1, 2, 37, 3, 9, 41, 6, 0, 0, 0, 5, 0, 0])
show("dccp_dataack", dccp4(struct.pack(">HHBBHBB", 1025, 5001, (16 + 8 + len(opts)) // 4, 0x31, 0, (4 << 1) | 1, 0) +
                           (1001).to_bytes(6, "big") + b"\0\0" + (500).to_bytes(6, "big") + opts, b"payload!"))
# Reset, X = 1, code 2.
show("dccp_reset", dccp4(struct.pack(">HHBBHBB", 1025, 5001, 7, 0, 0, (7 << 1) | 1, 0) +
                         (1002).to_bytes(6, "big") + b"\0\0" + (501).to_bytes(6, "big") + bytes([2, 0, 0, 0])))


def dccp6(hdr, src="2001:db8::1", dst="2001:db8::2"):
    import socket
    seg = bytearray(hdr)
    ph = socket.inet_pton(socket.AF_INET6, src) + socket.inet_pton(socket.AF_INET6, dst) + \
        struct.pack(">IxxxB", len(seg), 33)
    seg[6:8] = b"\0\0"
    seg[6:8] = struct.pack(">H", checksum(ph + bytes(seg)))
    return raw(IPv6(src=src, dst=dst, nh=33) / Raw(bytes(seg)))


# Sync, X = 1, over IPv6.
show("dccp6_sync", dccp6(struct.pack(">HHBBHBB", 1025, 5001, 6, 0, 0, (8 << 1) | 1, 0) +
                         (1003).to_bytes(6, "big") + b"\0\0" + (502).to_bytes(6, "big")))
