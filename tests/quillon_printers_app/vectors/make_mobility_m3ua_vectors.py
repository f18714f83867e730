#!/usr/bin/python3
# Prints the IPv6 packets with mobility messages of mobility_test.cpp as
# hex (scapy computes the checksums).
from scapy.all import IPv6, raw
from scapy.layers.inet6 import (MIP6MH_BA, MIP6MH_BE, MIP6MH_BRR, MIP6MH_BU, MIP6MH_CoT, MIP6MH_CoTI, MIP6MH_HoT,
                                MIP6MH_HoTI, MIP6OptAltCoA, MIP6OptBindingAuthData, MIP6OptBRAdvice,
                                MIP6OptNonceIndices, Pad1, PadN)

ip = IPv6(src="2001:db8::1", dst="2001:db8::2")
msgs = {
    "BRR": MIP6MH_BRR(),
    "HoTI": MIP6MH_HoTI(cookie=bytes.fromhex("0102030405060708")),
    "CoTI": MIP6MH_CoTI(cookie=bytes.fromhex("1112131415161718")),
    "HoT": MIP6MH_HoT(index=5, cookie=bytes.fromhex("0102030405060708"), token=bytes.fromhex("2122232425262728")),
    "CoT": MIP6MH_CoT(index=6, cookie=bytes.fromhex("1112131415161718"), token=bytes.fromhex("3132333435363738")),
    "BU": MIP6MH_BU(seq=7, flags="AH", mhtime=3, options=[MIP6OptAltCoA(acoa="2001:db8::9"),
                                                          MIP6OptNonceIndices(olen=4, hni=1, coni=2)]),
    "BU_noflags": MIP6MH_BU(seq=8, flags=0, mhtime=1),
    "BA": MIP6MH_BA(status=0, flags="K", seq=7, mhtime=3,
                    options=[MIP6OptBRAdvice(rinter=5), MIP6OptBindingAuthData(olen=12, authenticator=0x0102030405060708090a)]),
    "BE": MIP6MH_BE(status=1, ha="2001:db8::7"),
}
for name, m in msgs.items():
    print('    {"%s", "%s"},' % (name, raw(ip / m).hex()))

# M3UA messages in SCTP DATA chunks of payload protocol 3 (m3ua_test.cpp).
import struct
from scapy.layers.inet import IP
from scapy.layers.sctp import SCTP, SCTPChunkData


def m3ua(msg_class, msg_type, params, length=None):
    body = b"".join(params)
    return struct.pack(">BBBBI", 1, 0, msg_class, msg_type, 8 + len(body) if length is None else length) + body


def param(tag, value, pad=True):
    p = struct.pack(">HH", tag, 4 + len(value)) + value
    return p + b"\0" * ((-len(p)) % 4 if pad else 0)


def sctp_data(*datas):
    chunks = None
    for i, d in enumerate(datas):
        c = SCTPChunkData(tsn=1 + i, stream_id=0, proto_id=3, data=d)
        chunks = c if chunks is None else chunks / c
    return raw(IP(src="10.0.0.1", dst="10.0.0.2") / SCTP(sport=2905, dport=2905, tag=1) / chunks)


m3ua_msgs = {
    "aspup": sctp_data(m3ua(3, 1, [param(0x0011, struct.pack(">I", 1)), param(0x0004, b"a")])),
    "aspac": sctp_data(m3ua(4, 1, [param(0x0006, struct.pack(">I", 1))])),
    "class7": sctp_data(m3ua(7, 1, [])),
    "corrupted": sctp_data(m3ua(3, 1, [], length=100)),
    # A parameter of 12 bytes in a message of 16: its end lies in the next
    # chunk.
    "long_param": sctp_data(struct.pack(">BBBBI", 1, 0, 3, 1, 16) + struct.pack(">HHI", 0x0011, 12, 1),
                            m3ua(3, 3, [param(0x0009, b"\x01\x02\x03\x04")])),
}
for name, m in m3ua_msgs.items():
    print('    {"%s", "%s"},' % (name, m.hex()))
