#!/usr/bin/python3
# Builds the packets of the overlay printer tests with scapy and prints
# them as hex for pasting into the tests. Run with /usr/bin/python3
# (Debian's scapy).
from scapy.all import Ether, IP, IPv6, UDP, ICMP, Raw, raw
from scapy.layers.vxlan import VXLAN
from scapy.contrib.geneve import GENEVE, GeneveOptions
from scapy.contrib.nsh import NSH


def show(name, pkt):
    print("%s = %s" % (name, bytes(raw(pkt)).hex()))


outer = Ether(src="00:11:22:33:44:55", dst="00:aa:bb:cc:dd:ee") / IP(src="10.0.0.1", dst="10.0.0.2", id=1)
inner = Ether(src="02:00:00:00:00:01", dst="02:00:00:00:00:02") / IP(src="192.168.0.1", dst="192.168.0.2", id=2) / ICMP(id=1, seq=1)
show("vxlan", outer / UDP(sport=12345, dport=4789) / VXLAN(flags=0x08, vni=100) / inner)
show("vxlan_gpe", outer / UDP(sport=12345, dport=4790) / VXLAN(flags=0x0c, NextProtocol=1, vni=200) /
     IP(src="192.168.0.1", dst="192.168.0.2", id=2) / ICMP(id=1, seq=1))
show("otv", outer / UDP(sport=12345, dport=8472) / VXLAN(flags=0x08, vni=300) / inner)
show("geneve", outer / UDP(sport=12345, dport=6081) /
     GENEVE(vni=0x1234, proto=0x6558, options=[GeneveOptions(classid=0x0102, type=0x80, data=b"\x00\x00\x00\x01")]) / inner)
show("nsh", Ether(src="00:11:22:33:44:55", dst="00:aa:bb:cc:dd:ee", type=0x894f) /
     NSH(ttl=63, length=6, mdtype=1, nextproto=1, spi=0x42, si=255, context_header=b"\x00\x00\x00\x01" * 4) /
     IP(src="192.168.0.1", dst="192.168.0.2", id=2) / ICMP(id=1, seq=1))
