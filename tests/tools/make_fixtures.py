#!/usr/bin/python3
"""Makes the capture-file fixtures in tests/data.

Run with Debian's python3 (it needs python3-scapy and python3-dpkt):

    /usr/bin/python3 tests/tools/make_fixtures.py [output-dir]

Two kinds of fixtures come out:
  * files written by independent tools (scapy, dpkt), in the classic format
    with micro- and nanosecond time stamps and in the block format;
  * odd variants built byte by byte with struct, which those tools do not
    write: the other byte order, version 2.3, the modified format, several
    sections, per-interface resolution (2^-6, 10^-9) and offset.
The tests know what each file holds; change them together.
"""
import os
import struct
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def path(name):
    return os.path.join(OUT, name)


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------------------
# A small capture made with scapy: Ethernet with IPv4 TCP, UDP, ICMP and ARP.

SAMPLE_BASE = 1700000000
DPKT_BASE = 1000


def sample_packets():
    from scapy.all import Ether, IP, TCP, UDP, ICMP, ARP, DNS, DNSQR, Raw
    a, b = "02:00:00:00:00:01", "02:00:00:00:00:02"
    pkts = [
        Ether(src=a, dst=b) / IP(src="192.0.2.1", dst="192.0.2.2", id=1) /
        TCP(sport=40000, dport=80, flags="S", seq=1000, window=64240),
        Ether(src=b, dst=a) / IP(src="192.0.2.2", dst="192.0.2.1", id=2) /
        TCP(sport=80, dport=40000, flags="SA", seq=5000, ack=1001, window=65160),
        Ether(src=a, dst=b) / IP(src="192.0.2.1", dst="192.0.2.2", id=3) /
        TCP(sport=40000, dport=80, flags="PA", seq=1001, ack=5001) / Raw(b"GET / HTTP/1.0\r\n\r\n"),
        Ether(src=a, dst=b) / IP(src="192.0.2.1", dst="192.0.2.53", id=4) /
        UDP(sport=5353, dport=53) / DNS(id=0x1234, rd=1, qd=DNSQR(qname="example.com")),
        Ether(src=a, dst=b) / IP(src="192.0.2.1", dst="192.0.2.2", id=5) / ICMP(type=8, id=7, seq=1) / Raw(b"ping"),
        Ether(src=b, dst=a) / IP(src="192.0.2.2", dst="192.0.2.1", id=6) / ICMP(type=0, id=7, seq=1) / Raw(b"ping"),
        Ether(src=a, dst="ff:ff:ff:ff:ff:ff") / ARP(op=1, hwsrc=a, psrc="192.0.2.1", pdst="192.0.2.2"),
        Ether(src=b, dst=a) / ARP(op=2, hwsrc=b, psrc="192.0.2.2", hwdst=a, pdst="192.0.2.1"),
    ]
    from decimal import Decimal
    for i, p in enumerate(pkts):
        # Exact decimal times (scapy keeps them as Decimal when given one).
        p.time = Decimal(SAMPLE_BASE + i) + Decimal(i * 1001) / Decimal(1000000)
    return pkts


def make_tool_files():
    from scapy.utils import wrpcap, PcapNgWriter
    import dpkt

    pkts = sample_packets()
    wrpcap(path("sample.vesk"), pkts, linktype=1)
    wrpcap(path("scapy-nano.vesk"), pkts, linktype=1, nano=True)
    w = PcapNgWriter(path("scapy-ng.vesk"))
    for p in pkts:
        w.write(p)
    w.close()

    # dpkt takes float times: a small base keeps them exact to the nanosecond.
    raw = [(DPKT_BASE + i, i * 1001, bytes(p)) for i, p in enumerate(pkts)]
    with open(path("dpkt-micro.vesk"), "wb") as f:
        w = dpkt.pcap.Writer(f, snaplen=65535, linktype=1)
        for sec, usec, data in raw:
            w.writepkt(data, ts=sec + usec / 1e6)
    with open(path("dpkt-nano.vesk"), "wb") as f:
        w = dpkt.pcap.Writer(f, snaplen=65535, linktype=1, nano=True)
        for sec, usec, data in raw:
            w.writepkt(data, ts=sec + usec / 1e6)
    with open(path("dpkt-ng.vesk"), "wb") as f:
        w = dpkt.pcapng.Writer(f, snaplen=65535, linktype=1)
        for sec, usec, data in raw:
            w.writepkt(data, ts=sec + usec / 1e6)


# ---------------------------------------------------------------------------
# Byte-by-byte variants.

def payload(n, seed):
    return bytes((seed + i) & 0xFF for i in range(n))


def classic(order, magic, major, minor, snaplen, linktype, records, extra_header=b""):
    """records: (sec, frac, caplen_field, wire_field, data) written as given."""
    out = struct.pack(order + "IHHiIII", magic, major, minor, 0, 0, snaplen, linktype)
    for sec, frac, cap, wire, data in records:
        out += struct.pack(order + "IIII", sec, frac, cap, wire) + extra_header + data
    return out


def make_classic_variants():
    # Big-endian (the other order on the machines we run on), microseconds.
    recs = [(1000 + i, 10 * i, 20 + i, 60 + i, payload(20 + i, i)) for i in range(3)]
    write("swapped.vesk", classic(">", 0xA1B2C3D4, 2, 4, 96, 1, recs))
    # Big-endian nanoseconds.
    write("swapped-nano.vesk", classic(">", 0xA1B23C4D, 2, 4, 96, 1,
                                       [(5, 123456789, 4, 4, b"\x01\x02\x03\x04")]))
    # Version 2.3: lengths exchanged only when they read inverted.
    write("v23.vesk", classic("<", 0xA1B2C3D4, 2, 3, 200, 1, [
        (1, 0, 100, 60, payload(60, 1)),   # stored inverted: captured 60, wire 100
        (2, 0, 60, 100, payload(60, 2)),   # stored in order
    ]))
    # Version 2.2: lengths always exchanged (wire first).
    write("v22.vesk", classic("<", 0xA1B2C3D4, 2, 2, 200, 1, [(1, 0, 100, 30, payload(30, 3))]))
    # Modified format: 24-byte record headers, Ethernet snapshot + 14.
    write("modified.vesk", classic("<", 0xA1B2CD34, 2, 4, 1500, 1, [
        (7, 8, 10, 10, payload(10, 4)), (9, 10, 1514, 1514, payload(1514, 5))],
        extra_header=b"\xEE" * 8))
    # Swapped modified.
    write("modified-swapped.vesk", classic(">", 0xA1B2CD34, 2, 4, 1500, 1, [
        (7, 8, 10, 10, payload(10, 4))], extra_header=b"\xEE" * 8))


def ng_option(order, code, value):
    pad = (4 - len(value) % 4) % 4
    return struct.pack(order + "HH", code, len(value)) + value + b"\0" * pad


def ng_block(order, btype, body):
    total = 12 + len(body)
    return struct.pack(order + "II", btype, total) + body + struct.pack(order + "I", total)


def ng_shb(order):
    return ng_block(order, 0x0A0D0D0A, struct.pack(order + "IHHq", 0x1A2B3C4D, 1, 0, -1))


def ng_idb(order, linktype, snaplen, options=b""):
    if options:
        options += ng_option(order, 0, b"")
    return ng_block(order, 1, struct.pack(order + "HHI", linktype, 0, snaplen) + options)


def ng_epb(order, iface, t, data, wire=None):
    wire = len(data) if wire is None else wire
    pad = (4 - len(data) % 4) % 4
    return ng_block(order, 6, struct.pack(order + "IIIII", iface, t >> 32, t & 0xFFFFFFFF, len(data), wire)
                    + data + b"\0" * pad)


def ng_spb(order, wire, data):
    pad = (4 - len(data) % 4) % 4
    return ng_block(order, 3, struct.pack(order + "I", wire) + data + b"\0" * pad)


def ng_pb(order, iface, t, data):
    pad = (4 - len(data) % 4) % 4
    return ng_block(order, 2, struct.pack(order + "HHIIII", iface, 0, t >> 32, t & 0xFFFFFFFF, len(data), len(data))
                    + data + b"\0" * pad)


def make_ng_variants():
    le, be = "<", ">"
    # Two sections; the second restarts the interface numbering.
    write("ng-sections.vesk",
          ng_shb(le) + ng_idb(le, 1, 0) + ng_epb(le, 0, 1500000, payload(40, 1)) +
          ng_block(le, 0x80000001, b"custom!!") +                          # unknown block: skipped
          ng_shb(le) + ng_idb(le, 1, 0) + ng_epb(le, 0, 2500000, payload(41, 2)))
    # Big-endian file, two interfaces of different resolution, every packet block.
    write("ng-swapped.vesk",
          ng_shb(be) + ng_idb(be, 1, 2000) +
          ng_idb(be, 1, 2000, ng_option(be, 9, b"\x09")) +                 # nanoseconds
          ng_epb(be, 0, 3000001, payload(30, 3)) +
          ng_epb(be, 1, 4000000007, payload(31, 4)) +
          ng_spb(be, 2500, payload(2000, 5)) +                             # cut to the snapshot
          ng_pb(be, 1, 5123456789, payload(32, 6)))
    # Resolution 2^-6 seconds.
    write("ng-tsresol.vesk",
          ng_shb(le) + ng_idb(le, 1, 0, ng_option(le, 9, b"\x86")) +
          ng_epb(le, 0, 64 * 10 + 32, payload(16, 7)))
    # Offset of 100 seconds, nanosecond resolution.
    write("ng-tsoffset.vesk",
          ng_shb(le) + ng_idb(le, 1, 0, ng_option(le, 9, b"\x09") + ng_option(le, 14, struct.pack(le + "q", 100))) +
          ng_epb(le, 0, 7 * 1000000000 + 250, payload(16, 8)))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    make_classic_variants()
    make_ng_variants()
    make_tool_files()
