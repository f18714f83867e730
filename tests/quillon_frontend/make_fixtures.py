#!/usr/bin/env python3
"""Writes the small capture files the front-end tests read (classic format,
microsecond time stamps). Run from this folder; the outputs are committed."""
import struct


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    s = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while s >> 16:
        s = (s & 0xFFFF) + (s >> 16)
    return (~s) & 0xFFFF


def tcp_frame(i):
    payload = b"hello %d" % i
    src, dst = bytes([192, 168, 1, 1]), bytes([192, 168, 1, 2])
    tcp = struct.pack("!HHIIBBHHH", 40000 + i, 80, 1000 + i, 0, 5 << 4, 0x18, 8192, 0, 0) + payload
    pseudo = src + dst + struct.pack("!BBH", 0, 6, len(tcp))
    tcp = tcp[:16] + struct.pack("!H", checksum(pseudo + tcp)) + tcp[18:]
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(tcp), 100 + i, 0x4000, 64, 6, 0, src, dst)
    ip = ip[:10] + struct.pack("!H", checksum(ip)) + ip[12:]
    eth = bytes.fromhex("0200000000020200000000010800")
    return eth + ip + tcp


def raw_frame(i):
    # A bare IPv4 header and a UDP header, for the RAW link type.
    src, dst = bytes([10, 0, 0, 1]), bytes([10, 0, 0, 2])
    udp = struct.pack("!HHHH", 5000 + i, 7, 8 + 4, 0) + b"abcd"
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), i, 0, 64, 17, 0, src, dst)
    ip = ip[:10] + struct.pack("!H", checksum(ip)) + ip[12:]
    return ip + udp


def write(path, link_type, frames, start=1700000000, truncate_last=False):
    out = struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, link_type)
    for n, f in enumerate(frames):
        out += struct.pack("<IIII", start + n, 250000 * (n % 4), len(f), len(f)) + f
    if truncate_last:
        out = out[:-10]  # the last record is cut short
    with open(path, "wb") as fh:
        fh.write(out)


write("data/five-tcp.vesk", 1, [tcp_frame(i) for i in range(5)])
write("data/three-tcp.vesk", 1, [tcp_frame(i) for i in range(10, 13)], start=1700000100)
write("data/truncated-tcp.vesk", 1, [tcp_frame(i) for i in range(20, 23)], start=1700000200,
      truncate_last=True)
write("data/two-raw.vesk", 12, [raw_frame(i) for i in range(2)], start=1700000300)
with open("data/not-a-capture.vesk", "wb") as fh:
    fh.write(b"this is not a capture file at all\n")
