#!/usr/bin/python3
# Fixtures of the ATM and Juniper printer tests, printed as hex: run with
# Debian's python3 (scapy) and paste the lines into the tests. The ATM and
# Juniper headers around these payloads are built by hand in the tests;
# the OAM cells take their CRC-10 from crc10() below.
from scapy.all import raw, Ether, IP, UDP, ICMP, ARP, LLC, SNAP
from scapy.layers.snmp import SNMP, SNMPget, SNMPvarbind
from scapy.asn1.asn1 import ASN1_OID


def show(name, data):
    print('const char %s[] = "%s";' % (name, bytes(data).hex()))


def crc10(body46):
    # Remainder of M(x) * x^16 by x^10 + x^9 + x^5 + x^4 + x + 1 (0x633):
    # the 46 bytes, 6 zero bits and the 10-bit CRC then divide evenly.
    m = int.from_bytes(body46, 'big') << 16
    poly = 0x633
    for bit in range(m.bit_length() - 1, 9, -1):
        if m >> bit & 1:
            m ^= poly << (bit - 10)
    return m


def oam_cell(header_word, hec, cell_type_byte, fields45):
    body = bytes([cell_type_byte]) + fields45
    assert len(body) == 46
    crc = crc10(body)
    return header_word.to_bytes(4, 'big') + (b'\x00' if hec else b'') + body + crc.to_bytes(2, 'big')


show('IP_UDP', IP(src='10.0.0.1', dst='10.0.0.2', id=1) / UDP(sport=1000, dport=2000))
show('IP_ICMP', IP(src='10.0.0.1', dst='10.0.0.2', id=2) / ICMP(id=1, seq=1))
show('LLC_SNAP_IP', raw(LLC(dsap=0xaa, ssap=0xaa, ctrl=3) / SNAP(OUI=0, code=0x0800)))
show('LLC_SNAP_ARP', raw(LLC(dsap=0xaa, ssap=0xaa, ctrl=3) / SNAP(OUI=0, code=0x0806)
                         / ARP(hwsrc='00:1b:21:01:02:03', psrc='10.0.0.1', pdst='10.0.0.2')))
show('SNMP_GET', SNMP(community='public', PDU=SNMPget(id=7, varbindlist=[
    SNMPvarbind(oid=ASN1_OID('1.3.6.1.2.1.1.1.0'))])))
show('ETHER_IP', Ether(src='00:1b:21:01:02:03', dst='00:11:22:33:44:55') / IP(src='10.0.0.1', dst='10.0.0.2', id=1)
     / UDP(sport=1000, dport=2000))

# OAM cells. F4 (VCI 3) on Sun ATM with a HEC byte; F5 end-to-end
# (payload type 5) as Juniper sees them, without.
loopback = bytes([0x01]) + (0xdeadbeef).to_bytes(4, 'big') + bytes(range(1, 13)) + bytes(range(0x21, 0x2d)) + b'\x6a' * 16
ais = bytes([0x6a]) + bytes(range(0x40, 0x50)) + b'\x6a' * 28
show('OAM_F4_LOOPBACK_HEC', oam_cell(0 << 20 | 3 << 4 | 4 << 1 | 0, 1, 0x18, loopback))
show('OAM_F5_LOOPBACK', oam_cell(1 << 20 | 32 << 4 | 5 << 1 | 1, 0, 0x18, loopback))
show('OAM_F5_AIS', oam_cell(1 << 20 | 32 << 4 | 5 << 1, 0, 0x10, ais))
show('OAM_F5_RDI', oam_cell(1 << 20 | 32 << 4 | 5 << 1, 0, 0x11, ais))
show('OAM_F5_CC', oam_cell(1 << 20 | 32 << 4 | 5 << 1, 0, 0x14, b'\x6a' * 45))
show('OAM_F5_PM', oam_cell(1 << 20 | 32 << 4 | 4 << 1, 0, 0x21, b'\x6a' * 45))
show('OAM_F5_SYS', oam_cell(1 << 20 | 32 << 4 | 7 << 1, 0, 0xf3, b'\x6a' * 45))
