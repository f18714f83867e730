#!/usr/bin/python3
# Writes packet-target seeds (fuzz/seeds/fuzz_quillon_packet/) of ForCES in
# SCTP DATA chunks to port 6704 on the raw link, at -vvv: a Config with a
# key, key info, full and sparse data, a Query Response with a result, and
# a Packet Redirect with metadata.
# Run: /usr/bin/python3 make_forces_seeds.py
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "seeds", "fuzz_quillon_packet")


def h(text):
    return bytes.fromhex(text.replace(" ", ""))


def tlv(t, value):
    b = t.to_bytes(2, "big") + (4 + len(value)).to_bytes(2, "big") + value
    return b + bytes(-len(b) % 4)


def message(mtype, body):
    n = 24 + len(body)
    return bytes([0x10, mtype]) + (n // 4).to_bytes(2, "big") + h("40000001 00000001 0000000000000007 40400000") + body


def selector(ops):
    return tlv(0x1000, h("00000001 00000001") + ops)


def sctp(payload):
    chunk = h("00 03") + (16 + len(payload)).to_bytes(2, "big") + h("00000001 0000 0000 00000000") + payload
    chunk += bytes(-len(chunk) % 4)
    body = h("1a30 1a30 00000001 00000000") + chunk
    ip = bytearray(h("45000000 0001 0000 4084 0000 0a000001 0a000002"))
    ip[2:4] = (20 + len(body)).to_bytes(2, "big")
    return bytes(ip) + body


def write(name, payload):
    with open(os.path.join(SEEDS, name), "wb") as f:
        f.write(bytes([0, 12, 3 << 2]) + sctp(payload))


key = tlv(1, tlv(0x110, h("0001 0001 00000005 00000009 0112 0008 0a0b0c0d") +
                 tlv(0x111, h("00000009") + tlv(0x112, h("01020304")))))
sparse = tlv(1, tlv(0x110, h("0000 0001 00000005") + tlv(0x113, h("00000001 0000000c 0a0b0c0d"))))
write("raw-forces-config", message(3, selector(key + sparse)))
write("raw-forces-query-response", message(20, selector(tlv(9, tlv(0x110, h("0000 0001 00000005") +
                                                                       tlv(0x114, h("ff000000")))))))
write("raw-forces-redirect", message(6, tlv(1, tlv(0x115, h("00000001 0000000c 0a0b0c0d")) +
                                          tlv(0x116, h("01020304")))))
