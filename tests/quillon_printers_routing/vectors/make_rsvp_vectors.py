#!/usr/bin/python3
# Builds the RSVP messages of the RSVP tests and prints each as hex (the
# RSVP bytes only; the tests put them into IP): a Path and a Resv from
# scapy's RSVP layers, and a Path with an Integrity object whose HMAC-MD5
# (key "rsvp-secret", over the message with the checksum and the digest
# zeroed) comes from Python's hmac. Run with /usr/bin/python3.
import hashlib
import hmac
import struct

from scapy.all import raw
from scapy.contrib.rsvp import (RSVP, RSVP_Object, RSVP_HOP, RSVP_Time, RSVP_SenderTSPEC,
                                RSVP_LabelReq)


def show(name, data):
    print("%s = %s" % (name, bytes(data).hex()))


def obj(cls, ctype, payload):
    body = bytes(raw(payload)) if not isinstance(payload, bytes) else payload
    return bytes(raw(RSVP_Object(Class=cls, C_Type=ctype, Length=4 + len(body)))) + body


session = obj(1, 7, bytes.fromhex("0a000002 0000 0001 0a000001".replace(" ", "")))
hop = obj(3, 1, RSVP_HOP(neighbor="10.0.0.1", inface=2))
time = obj(5, 1, RSVP_Time(refresh=30000))
labelreq = obj(19, 1, RSVP_LabelReq(reserve=0, L3PID=0x0800))
# scapy's session attribute carries a byte more than its name: by hand.
attr = obj(207, 7, struct.pack("!BBBB", 7, 7, 0x04, 4) + b"lsp1")
# Token bucket TSpec: version 0, 7 words; service 1, 6 words; parameter
# 127, 5 words: rate 125000 (1 Mbps), size 1000, peak inf, m 20, M 1500.
tspec_body = (struct.pack("!BBH", 0, 0, 7) + struct.pack("!BBH", 1, 0, 6) +
              struct.pack("!BBH", 127, 0, 5) + struct.pack("!fff", 125000.0, 1000.0, float("inf")) +
              struct.pack("!II", 20, 1500))
tspec = obj(12, 2, tspec_body)
sender = obj(11, 7, bytes.fromhex("0a000001 0000 0005".replace(" ", "")))
objs = session + hop + time + labelreq + attr + sender + tspec
path = bytes(raw(RSVP(Class=1, TTL=63, chksum=0x1234, Flags=1))) + objs
path = path[:6] + struct.pack("!H", len(path)) + path[8:]
show("path", path)

style = obj(8, 1, bytes.fromhex("0000000a"))
filt = obj(10, 7, bytes.fromhex("0a000001 0000 0005".replace(" ", "")))
label = obj(16, 1, struct.pack("!I", 16))
resv_objs = session + hop + time + style + tspec.replace(b"\x24\x0c\x02", b"\x24\x09\x02", 1) + filt + label
resv = bytes(raw(RSVP(Class=2, TTL=63, chksum=0x2222, Flags=0))) + resv_objs
resv = resv[:6] + struct.pack("!H", len(resv)) + resv[8:]
show("resv", resv)

# Integrity: flags 0, reserved, key ID 48 bits, sequence 64 bits, digest.
key = b"rsvp-secret"
integ_hdr = struct.pack("!BB", 0x80, 0) + bytes.fromhex("00000000abcd") + struct.pack("!Q", 0x1122334455667788)
integ = obj(4, 1, integ_hdr + bytes(16))
msg = bytes(raw(RSVP(Class=1, TTL=63, chksum=0, Flags=0))) + session + integ + time
msg = msg[:6] + struct.pack("!H", len(msg)) + msg[8:]
digest = hmac.new(key, msg, hashlib.md5).digest()
at = 8 + len(session) + 4 + 16
signed = bytearray(msg[:at] + digest + msg[at + 16:])
signed[2:4] = b"\x4d\x21"  # a checksum, cleared before the digest
show("integrity", signed)
show("integrity_digest", digest)
