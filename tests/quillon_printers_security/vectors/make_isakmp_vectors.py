#!/usr/bin/python3
# Writes isakmp_vectors.h: ISAKMP/IKEv1 and IKEv2 messages in UDP over
# IPv4, built with scapy (scapy.layers.isakmp, scapy.contrib.ikev2), by
# hand where scapy has no payload class, and an IKEv2 encrypted payload
# made with python3-cryptography.
# Run: /usr/bin/python3 make_isakmp_vectors.py > isakmp_vectors.h
import struct
import warnings
warnings.filterwarnings("ignore")
from scapy.all import IP, UDP, Raw, raw
from scapy.layers.isakmp import (ISAKMP, ISAKMP_payload_SA, ISAKMP_payload_Proposal,
                                 ISAKMP_payload_Transform, ISAKMP_payload_KE, ISAKMP_payload_ID,
                                 ISAKMP_payload_Hash, ISAKMP_payload_VendorID, ISAKMP_payload_Nonce)
from scapy.contrib.ikev2 import (IKEv2, IKEv2_payload_SA, IKEv2_payload_Proposal,
                                 IKEv2_payload_Transform, IKEv2_payload_KE, IKEv2_payload_Nonce,
                                 IKEv2_payload_Notify, IKEv2_payload_IDi, IKEv2_payload_AUTH,
                                 IKEv2_payload_VendorID, IKEv2_payload_TSi)
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

out = []
ICOOKIE = bytes.fromhex("0102030405060708")
RCOOKIE = bytes.fromhex("1112131415161718")

def udp(payload, src="10.0.0.1", dst="10.0.0.2", sport=500, dport=500):
    return IP(src=src, dst=dst, id=1) / UDP(sport=sport, dport=dport) / Raw(raw(payload))

def emit(name, pkt, comment):
    out.append("// " + comment)
    out.append('inline const char *const %s = "%s";' % (name, raw(pkt).hex()))

def gen(np, body, flags=0):
    return struct.pack("!BBH", np, flags, 4 + len(body)) + body

def header(np, exch, flags, msgid, body, version=0x10, rcookie=bytes(8)):
    return ICOOKIE + rcookie + struct.pack("!BBBBII", np, version, exch, flags, msgid, 28 + len(body)) + body

# IKEv1 main mode, first message: SA with one proposal and an IKE
# transform, and a vendor id.
sa1 = ISAKMP(init_cookie=ICOOKIE, resp_cookie=bytes(8), exch_type="identity prot.", next_payload=1) / \
    ISAKMP_payload_SA(next_payload=13, prop=ISAKMP_payload_Proposal(
        trans_nb=1, trans=ISAKMP_payload_Transform(num=1, id=1, transforms=[
            ("Encryption", "AES-CBC"), ("KeyLength", 128), ("Hash", "SHA"),
            ("Authentication", "PSK"), ("GroupDesc", "1024MODPgr"),
            ("LifeType", "Seconds"), ("LifeDuration", 28800)]))) / \
    ISAKMP_payload_VendorID(load=bytes.fromhex("4a131c81070358455c5728f20e95452f"))
emit("IKEV1_MAIN_SA", udp(sa1), "IKEv1 main mode: SA (IKE transform, oakley attributes) and VID")
emit("IKEV1_MAIN_SA_REPLY", udp(raw(sa1)[:8] + RCOOKIE + raw(sa1)[16:], src="10.0.0.2", dst="10.0.0.1"),
     "the same from the responder, with its cookie")
emit("IKEV1_MAIN_SA_THIRD", udp(raw(sa1)[:8] + RCOOKIE + raw(sa1)[16:], src="10.0.0.9", dst="10.0.0.2"),
     "the same from a third host")

# Main mode, key exchange: KE, nonce, and ID / hash.
ke = ISAKMP(init_cookie=ICOOKIE, resp_cookie=RCOOKIE, exch_type="identity prot.", next_payload=4) / \
    ISAKMP_payload_KE(next_payload=10, load=bytes(range(16))) / \
    ISAKMP_payload_Nonce(next_payload=5, load=bytes(range(0x40, 0x60))) / \
    ISAKMP_payload_ID(IDtype=1, ProtoID=17, Port=500, next_payload=8, load=bytes([10, 0, 0, 1])) / \
    ISAKMP_payload_Hash(load=bytes(range(0x80, 0x94)))
emit("IKEV1_MAIN_KE", udp(ke), "IKEv1 main mode: KE, nonce, ID (IPv4, udp/500), hash")

# Quick mode: hash, SA of the IPsec DOI with an ESP proposal (SPI) and
# transform, nonce, two ID payloads (an IPv4 subnet and an FQDN).
ipsec_t = struct.pack("!BBH", 1, 12, 0) + struct.pack("!HH", 0x8000 | 4, 1) + \
    struct.pack("!HH", 0x8000 | 5, 2) + struct.pack("!HH", 0x8000 | 6, 128) + \
    struct.pack("!HH", 0x8000 | 1, 1) + struct.pack("!HHI", 2, 4, 3600)
prop = struct.pack("!BBBB", 1, 3, 4, 1) + bytes.fromhex("c0ffee01") + gen(0, ipsec_t)
sa_body = struct.pack("!II", 1, 1) + gen(0, prop)
qm = gen(1, bytes(20)) + gen(10, sa_body) + gen(5, bytes(range(16))) + \
    gen(5, struct.pack("!BBH", 4, 0, 0) + bytes([192, 168, 1, 0, 255, 255, 255, 0])) + \
    gen(0, struct.pack("!BBH", 2, 6, 80) + b"vpn.example")
emit("IKEV1_QUICK", udp(header(8, 32, 0, 0x01020304, qm, rcookie=RCOOKIE)),
     "IKEv1 quick mode: hash, IPsec SA (ESP, spi, attributes), nonce, ID IPv4net, ID FQDN")

# Informational: notify INITIAL-CONTACT with a 16-byte SPI, delete of two
# ESP SPIs, a notify of REPLAY-STATUS and one of RESPONDER-LIFETIME.
n1 = struct.pack("!IBBH", 1, 1, 16, 24578) + ICOOKIE + RCOOKIE
d1 = struct.pack("!IBBH", 1, 3, 4, 2) + bytes.fromhex("aabbccdd11223344")
n2 = struct.pack("!IBBH", 1, 3, 4, 24577) + bytes.fromhex("c0ffee01") + struct.pack("!I", 1)
n3 = struct.pack("!IBBH", 1, 3, 4, 24576) + bytes.fromhex("c0ffee01") + \
    struct.pack("!HH", 0x8000 | 11, 1) + struct.pack("!HHI", 12, 4, 600)
info = gen(12, n1) + gen(11, d1) + gen(11, n2) + gen(0, n3)
emit("IKEV1_INFO", udp(header(11, 5, 0, 0x0a0b0c0d, info, rcookie=RCOOKIE)),
     "IKEv1 informational: notify INITIAL-CONTACT, delete, REPLAY-STATUS, RESPONDER-LIFETIME")

# A notify whose type lies above a range base, and one of another DOI.
n4 = struct.pack("!IBBH", 1, 1, 0, 16385)
n5 = struct.pack("!IBBH", 7, 3, 0, 9) + bytes(range(40))
emit("IKEV1_NOTIFY_RANGES", udp(header(11, 5, 0, 0x0a0b0c0e, gen(11, n4) + gen(0, n5), rcookie=RCOOKIE)),
     "IKEv1 notify 16385 under the IPsec DOI, and type 9 of DOI 7 with data")

# Encrypted (E flag) and with the commit flag.
emit("IKEV1_ENCRYPTED", udp(header(8, 32, 3, 0x01020304, bytes(32), rcookie=RCOOKIE)),
     "IKEv1 quick mode with the E and C flags")

# IKEv2 IKE_SA_INIT request.
init = IKEv2(init_SPI=ICOOKIE, resp_SPI=bytes(8), exch_type=34, flags="Initiator", next_payload=33) / \
    IKEv2_payload_SA(next_payload=34, prop=IKEv2_payload_Proposal(
        proposal=1, proto=1, trans_nb=4, trans=
        IKEv2_payload_Transform(transform_type="Encryption", transform_id=12, key_length=128) /
        IKEv2_payload_Transform(transform_type="PRF", transform_id=2) /
        IKEv2_payload_Transform(transform_type="Integrity", transform_id=2) /
        IKEv2_payload_Transform(transform_type="GroupDesc", transform_id=14))) / \
    IKEv2_payload_KE(next_payload=40, group=14, load=bytes(range(32))) / \
    IKEv2_payload_Nonce(next_payload=41, load=bytes(range(0x50, 0x70))) / \
    IKEv2_payload_Notify(next_payload=43, type=16388, load=bytes(range(20))) / \
    IKEv2_payload_VendorID(vendorID=b"quillon-test")
emit("IKEV2_INIT", udp(init), "IKEv2 IKE_SA_INIT request: SA (4 transforms), KE, nonce, NAT notify, VID")

# A notify COOKIE with 32 bytes of data, and a transform of type 7.
t7 = gen(0, struct.pack("!BBH", 7, 0, 99))
prop7 = struct.pack("!BBBB", 1, 3, 4, 1) + bytes.fromhex("c0ffee02") + t7
notify = struct.pack("!BBH", 0, 0, 16390) + bytes(range(0xa0, 0xc0))
body = gen(41, gen(0, prop7)) + gen(0, notify)
emit("IKEV2_COOKIE", udp(header(33, 34, 0x20, 0, body, version=0x20, rcookie=RCOOKIE),
                         src="10.0.0.2", dst="10.0.0.1"),
     "IKEv2 IKE_SA_INIT response: SA with a transform of type 7, notify cookie of 32 bytes")

# IKE_AUTH with an encrypted payload: IDi (FQDN), AUTH, TSi, inside
# aes-128-cbc with a 12-byte ICV.
ENC_KEY = bytes(range(0xd0, 0xe0))
inner = gen(39, struct.pack("!BBH", 2, 0, 0) + b"alice.example") + \
    raw(IKEv2_payload_AUTH(next_payload=0, auth_type=2, load=bytes(range(20))))
pad = (16 - (len(inner) + 1) % 16) % 16
plain = inner + bytes(pad) + bytes([pad])
iv = bytes(range(0x30, 0x40))
enc = Cipher(algorithms.AES(ENC_KEY), modes.CBC(iv)).encryptor()
ct = enc.update(plain) + enc.finalize()
e = gen(35, iv + ct + bytes(12))
emit("IKEV2_AUTH", udp(header(46, 35, 0x08, 1, e, version=0x20, rcookie=RCOOKIE)),
     "IKEv2 IKE_AUTH request, encrypted payload (IDi, AUTH) in aes-128-cbc, key d0..df")

# Encrypted payloads nested 40 deep, each level's plaintext holding the
# next, all with the same key.
level = gen(0, b"innermost")  # a v2vid payload of 9 bytes: type 43 below
np_inner = 43
for i in range(40):
    pad = (16 - (len(level) + 1) % 16) % 16
    enc = Cipher(algorithms.AES(ENC_KEY), modes.CBC(iv)).encryptor()
    ct = enc.update(level + bytes(pad) + bytes([pad])) + enc.finalize()
    level = gen(np_inner, iv + ct + bytes(12))
    np_inner = 46
emit("IKEV2_NESTED", udp(header(46, 35, 0x08, 1, level, version=0x20, rcookie=RCOOKIE)),
     "IKEv2 encrypted payloads nested 40 deep (same key as IKEV2_AUTH)")

# NAT traversal on 4500: keep-alive, non-ESP marker with an IKEv2 message.
emit("NAT_KEEPALIVE", udp(b"\xff", sport=4500, dport=4500), "UDP 4500 NAT keep-alive")
emit("NONESP_INIT", udp(bytes(4) + raw(init), sport=4500, dport=4500),
     "UDP 4500 non-ESP marker and the IKE_SA_INIT request")

print("// Generated by make_isakmp_vectors.py; do not edit.")
print("#ifndef TESTS_IPSEC_ISAKMP_VECTORS_H\n#define TESTS_IPSEC_ISAKMP_VECTORS_H\n")
print("\n".join(out))
print("\n#endif")
