#!/usr/bin/python3
# Prints the CARP packet of vrrp_test.cpp as hex (scapy).
from scapy.all import IP, raw
from scapy.contrib.carp import CARP

p = IP(src="10.0.0.1", dst="224.0.0.18", ttl=255) / CARP(version=2, type=1, vhid=3, advskew=10, advbase=1, counter1=1, counter2=2)
print('    {"carp", "%s"},' % raw(p).hex())
