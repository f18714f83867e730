#!/usr/bin/python3
# Builds the packets and signature vectors of the TCP/UDP printer tests
# with scapy, hashlib and hmac; prints them as hex for pasting into the
# tests. Run with /usr/bin/python3 (Debian's scapy).
import hashlib
import hmac
import struct

from scapy.all import IP, IPv6, IPv6ExtHdrHopByHop, TCP, UDP, Raw, raw


def hx(b):
    return bytes(b).hex()


def show(name, pkt):
    print("%s = %s" % (name, hx(raw(pkt))))


# Checksums: a good TCP segment, the same with a wrong checksum, IPv6.
seg = IP(src="10.1.0.1", dst="10.1.0.2", id=1) / TCP(sport=1025, dport=2000, seq=7, ack=9, flags="PA", window=100) / Raw(b"hello")
show("tcp4_good", seg)
bad = IP(raw(seg))
bad[TCP].chksum = 0x1234
show("tcp4_bad", bad)
show("tcp6_good", IPv6(src="2001:db8::1", dst="2001:db8::2") / TCP(sport=1025, dport=2000, seq=7, ack=9, flags="PA", window=100) / Raw(b"hello"))

# UDP checksums.
u = IP(src="10.1.0.1", dst="10.1.0.2", id=1) / UDP(sport=1025, dport=2000) / Raw(b"abcd")
show("udp4_good", u)
ub = IP(raw(u))
ub[UDP].chksum = 0x1234
show("udp4_bad", ub)
uz = IP(raw(u))
uz[UDP].chksum = 0
show("udp4_zero", uz)
show("udp6_good", IPv6(src="2001:db8::1", dst="2001:db8::2") / UDP(sport=1025, dport=2000) / Raw(b"abcd"))


# RFC 2385 signatures: MD5 over pseudo-header, fixed header with a zero
# checksum, payload, secret.
def tcp_md5(src4_or_6, dst, tcp_len, hdr20, payload, secret, v6=False):
    if v6:
        ph = src4_or_6 + dst + struct.pack(">I", tcp_len) + b"\0\0\0\x06"
    else:
        ph = src4_or_6 + dst + b"\0\x06" + struct.pack(">H", tcp_len)
    h = bytearray(hdr20)
    h[16:18] = b"\0\0"
    return hashlib.md5(ph + bytes(h) + payload + secret).digest()


def md5_segment(v6, secret, payload=b"data", hbh=False):
    # Header: 20 bytes + md5 option (18) + 2 nops = 40.
    hdr = struct.pack(">HHIIBBHHH", 3000, 40000, 1000, 2000, 10 << 4, 0x18, 512, 0, 0)
    opts_tmp = b"\x13\x12" + b"\0" * 16 + b"\x01\x01"
    if v6:
        s = bytes.fromhex("20010db8000000000000000000000001")
        d = bytes.fromhex("20010db8000000000000000000000002")
    else:
        s = bytes([10, 2, 0, 1])
        d = bytes([10, 2, 0, 2])
    sig = tcp_md5(s, d, 40 + len(payload), hdr, payload, secret, v6)
    opts = b"\x13\x12" + sig + b"\x01\x01"
    t = hdr + opts + payload
    if v6:
        p = IPv6(src="2001:db8::1", dst="2001:db8::2")
        if hbh:
            p = p / IPv6ExtHdrHopByHop()
        pkt = p / TCP(t)
    else:
        pkt = IP(src="10.2.0.1", dst="10.2.0.2", id=1) / TCP(t)
    pkt = pkt.__class__(raw(pkt))  # fills the TCP checksum
    return pkt, sig


pkt, sig = md5_segment(False, b"s3cret")
show("md5_v4", pkt)
print("md5_v4_sig =", sig.hex())
pkt, sig = md5_segment(True, b"s3cret", hbh=True)
show("md5_v6_hbh", pkt)
print("md5_v6_sig =", sig.hex())

# HMAC-MD5 vectors for the PDU check: a 40-byte PDU whose signature sits
# at 8..23 and whose bytes 30..31 the clear function blanks.
pdu = bytearray(range(0x40, 0x40 + 40))
for secret in (b"key", b"k" * 64, b"k" * 65, b""):
    c = bytearray(pdu)
    c[8:24] = b"\0" * 16
    c[30:32] = b"\0\0"
    print("hmac %d %s" % (len(secret), hmac.new(secret, bytes(c), hashlib.md5).hexdigest()))
