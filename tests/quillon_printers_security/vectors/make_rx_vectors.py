#!/usr/bin/python3
# Fixtures of the AFS Rx tests (run with /usr/bin/python3): dpkt builds the
# Rx header, the bodies are packed from the services' word layouts. Each
# call goes 10.0.0.1.7100 > 10.0.0.2.<service port>, its reply back.
# Prints one C++ constant per frame.
import struct

import dpkt

def words(*ws):
    return b"".join(struct.pack(">I", w & 0xffffffff) for w in ws)

def string(s):
    return words(len(s)) + s + bytes(-len(s) % 4)

def frame(sport, dport, rx, to_server):
    udp = dpkt.udp.UDP(sport=sport, dport=dport, data=bytes(rx))
    udp.ulen = len(udp)
    src, dst = (b"\x0a\x00\x00\x01", b"\x0a\x00\x00\x02") if to_server else (b"\x0a\x00\x00\x02", b"\x0a\x00\x00\x01")
    ip = dpkt.ip.IP(src=src, dst=dst, p=17, ttl=64, id=1, data=udp)
    ip.len = len(ip)
    eth = dpkt.ethernet.Ethernet(src=b"\x02\x00\x00\x00\x00\x01", dst=b"\x02\x00\x00\x00\x00\x02", type=0x0800, data=ip)
    return bytes(eth)

def call(port, call_no, body, service=1):
    rx = dpkt.rx.Rx(epoch=0x5f000000, cid=0x1234, call=call_no, seq=1, serial=1, type=1, flags=1 | 4, security=0, service=service, data=body)
    return frame(7100, port, rx, True)

def reply(port, call_no, body, type_=1, service=1):
    rx = dpkt.rx.Rx(epoch=0x5f000000, cid=0x1234, call=call_no, seq=1, serial=2, type=type_, flags=4, security=0, service=service, data=body)
    return frame(port, 7100, rx, False)

frames = {}
# fetch-data of fid 536870913/2/3, offset 0, length 4096; the reply's data.
frames["FS_FETCH_DATA_CALL"] = call(7000, 11, words(130, 536870913, 2, 3, 0, 4096))
frames["FS_FETCH_STATUS_ABORT"] = reply(7000, 12, words(106), type_=4)
frames["FS_FETCH_STATUS_CALL"] = call(7000, 12, words(132, 536870913, 2, 3))
# get-entry-by-name "root.cell" and its entry with 2 servers.
name65 = words(*([ord(c) for c in "root.cell"] + [0] * (65 - 9)))
entry = name65 + words(0, 2) + words(0x0a000002, 0x0a000003, 0, 0, 0, 0, 0, 0) + words(0, 25, 0, 0, 0, 0, 0, 0) + words(*([0] * 8)) + words(536870912, 536870913, 536870914)
frames["VLDB_GET_ENTRY_BY_NAME_CALL"] = call(7003, 21, words(504) + string(b"root.cell"), service=52)
frames["VLDB_GET_ENTRY_BY_NAME_REPLY"] = reply(7003, 21, entry, service=52)
# A ubik disk-begin on the protection port, and a vote-beacon abort reply.
frames["PT_UBIK_BEGIN_CALL"] = call(7002, 31, words(20000, 1600000000, 7), service=51)
frames["PT_VOTE_BEACON_CALL"] = call(7002, 32, words(10000, 1, 1600000000, 1600000000, 5, 1600000000, 9), service=51)
frames["PT_VOTE_BEACON_ABORT"] = reply(7002, 32, words(1600000060), type_=4, service=51)
# An acknowledgement of packets 10 to 14 with 13 missing, and its trailer.
ack = struct.pack(">HHIIIBB", 8, 0, 10, 9, 5, 1, 5) + bytes([1, 1, 1, 0, 1]) + bytes(3) + words(1444, 1444, 32, 4)
frames["RX_ACK"] = frame(7001, 7100, dpkt.rx.Rx(epoch=1, cid=0x1234, call=0, seq=0, serial=7, type=2, flags=0x20, service=1, data=ack), False)

for name, f in frames.items():
    print("const char *const %s =\n    \"%s\";" % (name, f.hex()))
