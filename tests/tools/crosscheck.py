#!/usr/bin/python3
"""Reads and writes capture files with independent tools, for the tests.

    crosscheck.py read  {dpkt|scapy} FILE
        One line for the file: "linktype snaplen", then one line per
        packet: "seconds fraction captured wire hex-bytes", the fraction in
        the file's own unit (micro- or nanoseconds).
    crosscheck.py write {dpkt|scapy} {micro|nano|ng} FILE
        Writes the packets of packets() below.
Run with Debian's python3 (python3-dpkt, python3-scapy).
"""
import logging
import sys
from decimal import Decimal

logging.getLogger("scapy").setLevel(logging.ERROR)

COUNT = 5


def packets():
    """(seconds, nanoseconds, bytes) of each packet; the tests know them."""
    out = []
    for i in range(COUNT):
        data = bytes((i * 3 + j) & 0xFF for j in range(20 + 7 * i))
        out.append((1000 + i, i * 123457000 + 999 * (i % 2), data))
    return out


def read_dpkt(name):
    import dpkt
    with open(name, "rb") as f:
        r = dpkt.pcap.Reader(f)
        print(r.datalink(), r.snaplen)
        scale = int(r._divisor)  # 10**6, or 10**9 for a nanosecond file
        for ts, buf in r:
            # Times in the tests are small enough for a float to hold exactly.
            units = round(ts * scale)
            print(units // scale, units % scale, len(buf), len(buf), buf.hex())


def read_scapy(name):
    from scapy.utils import RawPcapReader
    r = RawPcapReader(name)
    print(r.linktype, r.snaplen)
    for data, meta in r:
        print(meta.sec, meta.usec, meta.caplen, meta.wirelen, data.hex())


def write_dpkt(form, name):
    import dpkt
    with open(name, "wb") as f:
        if form == "ng":
            w = dpkt.pcapng.Writer(f, snaplen=65535, linktype=1)
        else:
            w = dpkt.pcap.Writer(f, snaplen=65535, linktype=1, nano=(form == "nano"))
        for sec, ns, data in packets():
            if form == "micro" or form == "ng":
                ns = ns // 1000 * 1000
            w.writepkt(data, ts=sec + ns / 1e9)


def write_scapy(form, name):
    from scapy.all import Raw
    from scapy.utils import PcapWriter, PcapNgWriter
    if form == "ng":
        w = PcapNgWriter(name)
    else:
        w = PcapWriter(name, linktype=1, nano=(form == "nano"))
    for sec, ns, data in packets():
        if form != "nano":
            ns = ns // 1000 * 1000
        p = Raw(data)
        p.time = Decimal(sec) + Decimal(ns) / Decimal(10**9)
        w.write(p)
    w.close()


def main(argv):
    if len(argv) == 4 and argv[1] == "read":
        {"dpkt": read_dpkt, "scapy": read_scapy}[argv[2]](argv[3])
    elif len(argv) == 5 and argv[1] == "write":
        {"dpkt": write_dpkt, "scapy": write_scapy}[argv[2]](argv[3], argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
