#!/usr/bin/python3
# Writes packet-target seeds (fuzz/seeds/fuzz_quillon_packet/) from this
# folder's OpenFlow messages: each in a TCP segment to port 6633 on the raw
# link, at -vv, and one segment holding several messages at -vvv.
# Run: /usr/bin/python3 make_openflow_seeds.py
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "seeds", "fuzz_quillon_packet")


def segment(payload):
    ip = bytearray.fromhex("45000000 0001 0000 4006 0000 0a000001 0a000002 9c40 19e9 00000001 00000001 "
                           "5018 2000 0000 0000".replace(" ", ""))
    ip[2:4] = (40 + len(payload)).to_bytes(2, "big")
    return bytes(ip) + payload


vectors = dict(re.findall(r'(\w+) = "([0-9a-f]+)"', open(os.path.join(HERE, "openflow_vectors.h")).read()))
for name in ("OF_FEATURES_REPLY", "OF_FLOW_MOD", "OF_STATS_REPLY_FLOW", "OF_QUEUE_GET_CONFIG_REPLY", "OF_ERROR"):
    with open(os.path.join(SEEDS, "raw-openflow-" + name[3:].lower().replace("_", "-")), "wb") as f:
        f.write(bytes([0, 12, 2 << 2]) + segment(bytes.fromhex(vectors[name])))
several = b"".join(bytes.fromhex(vectors[n]) for n in ("OF_PACKET_IN", "OF_PACKET_OUT", "OF_STATS_REPLY_PORT"))
with open(os.path.join(SEEDS, "raw-openflow-several"), "wb") as f:
    f.write(bytes([0, 12, 3 << 2]) + segment(several))
