#!/usr/bin/python3
# Writes packet-target seeds (fuzz/seeds/fuzz_quillon_packet/) for GRE, PPTP,
# L2TP, AppleTalk and LSP ping from the tests' fixtures: the
# gre_pptp_l2tp_vectors.h datagrams on the raw link, and hand-made AppleTalk
# and L2TP frames.
# Run: /usr/bin/python3 make_tunnel_seeds.py
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "seeds", "fuzz_quillon_packet")


def write(name, link, options, frame):
    with open(os.path.join(SEEDS, name), "wb") as f:
        f.write(bytes([link >> 8, link & 0xff, options]) + frame)


VERBOSE = 1 << 2

vectors = open(os.path.join(HERE, "gre_pptp_l2tp_vectors.h")).read()
for name, hexdata in re.findall(r'(\w+) = "([0-9a-f]+)"', vectors):
    if name in ("GRE_ALL", "GRE_V1_DATA", "GRE6_ETHER", "PPTP_SCCRQ", "PPTP_OCRQ", "PPTP_CDN", "PPTP_WEN"):
        write("raw-" + name.lower().replace("_", "-"), 12, VERBOSE, bytes.fromhex(hexdata))


def h(text):
    return bytes.fromhex(text.replace(" ", ""))


def udp1701(body):
    ip = h("4500 0000 0001 0000 4011 0000 0a000001 0a000002 06a5 06a5 0000 0000")
    ip = bytearray(ip)
    ip[2:4] = (28 + len(body)).to_bytes(2, "big")
    ip[24:26] = (8 + len(body)).to_bytes(2, "big")
    return bytes(ip) + body


avps = h("8008 0000 0000 0001 800d 0000 0001 0002 0006 627965 000b 0000 000c 0010 02 6162 "
         "0020 0000 0022 0000 00000001 00000002 00000003 00000004 00000005 00000006 "
         "0010 0000 0023 0000 ffffffff 0000000a 000b 0000 002e 0001 c021 01 400a 0137 0001 deadbeef")
control = h("c802") + (12 + len(avps)).to_bytes(2, "big") + h("0005 0006 0001 0002") + avps
write("raw-l2tp-control", 12, VERBOSE, udp1701(control))
write("raw-l2tp-data", 12, 0, udp1701(h("4802 0018 0005 0006 0001 0002 ff03c021 09010008 01020304")))

ddp_nbp = h("0000 0000 0002 0002 0a 0b 04 fd 02")
nbp = h("33 05 0002 0c 80 01 01 61 01 62 01 63 0002 0b fd 02 01 64 01 65 01 66")
write("ltalk-nbp-reply", 114, 0, h("0a 0b 02") + ddp_nbp + nbp)
write("ltalk-sddp-echo", 114, 0, h("0a 0b 01 0009 04 fd 04 41424344"))
write("ltalk-atp-rel", 114, 0, h("0a 0b 02 0000 0000 0002 0002 0a 0b 04 fd 03 e8 05 1234 00000000"))
write("ether-atalk-nbp", 1, VERBOSE, h("020000000002 020000000001 809b") + ddp_nbp +
      h("21 05 0002 0b fd 00 01 3d 09 414650536572766572 01 2a"))
write("ether-aarp", 1, 0, h("ffffffffffff 020000000001 80f3 0001 809b 06 04 0001 020000000001 0000010a "
                            "000000000000 0000010b"))


def udp3503(body):
    ip = bytearray(h("4500 0000 0001 0000 4011 0000 0a000001 0a000002 0daf 0daf 0000 0000"))
    ip[2:4] = (28 + len(body)).to_bytes(2, "big")
    ip[24:26] = (8 + len(body)).to_bytes(2, "big")
    return bytes(ip) + body


lsp_header = h("0001 0000 01 02 00 00 0000abcd 00000005 e93c7f00 80000000 00000000 00000000")
lsp_tlvs = h("0001 0020 0001 0005 0a000001 18000000 000a 000e 0a000001 0a000002 00000064 0005 0000 "
             "0002 0014 05dc 0100 0a000003 0a000004 00000000 00000000 0005 0004 00000009 000f 0004 12345678")
write("raw-lspping", 12, 2 << 2, udp3503(lsp_header + lsp_tlvs))
