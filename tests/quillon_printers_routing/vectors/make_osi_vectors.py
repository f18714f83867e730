#!/usr/bin/python3
# Fixtures of the Cisco HDLC, MPLS, MEDSA, OSI and Frame Relay printer
# tests, printed as hex: run with Debian's python3 (scapy) and paste the
# lines into the tests.
import struct
from scapy.all import raw, IP, IPv6, UDP, Ether, ARP, LLC, SNAP
from scapy.contrib.chdlc import CHDLC, SLARP
from scapy.contrib.mpls import MPLS
from scapy.utils import fletcher16_checkbytes

def show(name, b):
    print('%-20s "%s"' % (name, bytes(b).hex()))

ip = IP(src='10.0.0.1', dst='10.0.0.2', id=1) / UDP(sport=1000, dport=2000)
ip6 = IPv6(src='2001:db8::1', dst='2001:db8::2') / UDP(sport=1000, dport=2000)

# An OSI PDU with its header checksum (bytes 7-8) filled in.
def osi(fixed, rest, data=b''):
    hdr = bytearray(fixed + rest)
    hdr[1] = len(hdr)
    hdr[7:9] = b'\0\0'
    hdr[7:9] = fletcher16_checkbytes(bytes(hdr), 7)
    return bytes(hdr) + data

def clnp(type_byte, rest, data=b'', seglen=None):
    fixed = bytearray([0x81, 0, 1, 0x1f, type_byte, 0, 0, 0, 0])
    total = 9 + len(rest) + len(data)
    fixed[5:7] = struct.pack('>H', total if seglen is None else seglen)
    return osi(bytes(fixed), rest, data)

def esis(type_byte, rest, hold=30):
    fixed = bytearray([0x82, 0, 1, 0, type_byte, 0, 0, 0, 0])
    fixed[5:7] = struct.pack('>H', hold)
    return osi(bytes(fixed), rest)

DST = bytes.fromhex('49000111111111111100')
SRC = bytes.fromhex('49000122222222222200')
addrs = bytes([len(DST)]) + DST + bytes([len(SRC)]) + SRC

data = clnp(0x1c, addrs, b'abcd')
show('clnp_data', data)
opts = (bytes.fromhex('cd0105') + bytes.fromhex('c301e5') + bytes.fromhex('c5024007') +
        bytes.fromhex('cc020000') + bytes.fromhex('c80b0003' '03aabbcc' '0411223344'))
segmented = clnp(0x80 | 0x40 | 0x1c, addrs + bytes.fromhex('1234 0000 0040') + opts, b'xy')
show('clnp_options', segmented)
er = clnp(0x01, addrs + bytes.fromhex('c1020205'), data)
show('clnp_error', er)
bad = bytearray(data)
bad[3] ^= 0x01
show('clnp_bad_cksum', bad)

show('esis_esh', esis(2, bytes([1, len(SRC)]) + SRC + bytes.fromhex('c602003c')))
show('esis_ish', esis(4, bytes([len(SRC)]) + SRC))
show('esis_redirect', esis(6, bytes([len(DST)]) + DST + bytes.fromhex('06 001122334455') +
                                    bytes([len(SRC)]) + SRC + bytes.fromhex('8102cc8e')))

show('chdlc_ip', CHDLC() / ip)
show('slarp_request', CHDLC(address=0x8f, proto=0x8035) / SLARP(type=0))
show('slarp_reply', CHDLC(address=0x8f, proto=0x8035) / SLARP(type=1, address='10.1.1.1', mask='255.255.255.252'))
uptime = struct.pack('>I', ((1 * 24 + 1) * 60 + 1) * 60 * 1000 + 1000)
show('slarp_keepalive', raw(CHDLC(address=0x8f, proto=0x8035) / SLARP(type=2, mysequence=5, yoursequence=4)) + uptime)
show('slarp_short', CHDLC(address=0x8f, proto=0x8035) / SLARP(type=2, mysequence=5, yoursequence=4))
show('chdlc_osi', raw(CHDLC(proto=0xfefe)) + b'\x00' + esis(4, bytes([len(SRC)]) + SRC))

show('mpls_ip', MPLS(label=0, s=1, ttl=64) / ip)
show('mpls_ip6', MPLS(label=100, s=0, ttl=64) / MPLS(label=200, cos=5, s=1, ttl=63) / ip6)
show('mpls_osi', MPLS(label=100, s=1, ttl=10) / data)

# Frame Relay: Q.922 address 0x18 0x41 (DLCI 100), UI, NLPID 0x80 (SNAP:
# organisation 0, protocol 0x0806) and an inverse ARP request whose
# hardware addresses are the Q.922 addresses of DLCIs 100 and 200.
invarp = ARP(hwtype=15, ptype=0x0800, hwlen=2, plen=4, op=8,
             hwsrc=b'\x18\x41', psrc='10.0.0.1', hwdst=b'\x30\x81', pdst='0.0.0.0')
show('fr_invarp', bytes.fromhex('1841 03 00 80 000000 0806') + raw(invarp))
# RFC-style SNAP with IPv4 behind it.
show('fr_snap_ip', bytes.fromhex('1841 03 00 80 000000 0800') + raw(ip))
