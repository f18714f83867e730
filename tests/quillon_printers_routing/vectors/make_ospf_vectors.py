#!/usr/bin/python3
# Prints the OSPFv2 and OSPFv3 packets of ospf_test.cpp as hex (scapy's
# contrib.ospf; MD5 digests per RFC 2328 D.4.3 and the OSPFv3
# authentication trailer of RFC 7166 added by hand).
import hashlib
import hmac
import struct

from scapy.all import IP, IPv6, Raw, raw
from scapy.contrib.ospf import (
    LLS_Crypto_Auth, LLS_Extended_Options, OSPF_Area_Scope_Opaque_LSA, OSPF_DBDesc, OSPF_External_LSA,
    OSPF_Hdr, OSPF_Hello, OSPF_Link, OSPF_LLS_Hdr, OSPF_LSA_Hdr, OSPF_LSAck, OSPF_LSReq, OSPF_LSReq_Item,
    OSPF_LSUpd, OSPF_Network_LSA, OSPF_NSSA_External_LSA, OSPF_Router_LSA, OSPF_SummaryASBR_LSA,
    OSPF_SummaryIP_LSA, OSPFv3_AS_External_LSA, OSPFv3_DBDesc, OSPFv3_Hdr, OSPFv3_Hello,
    OSPFv3_Inter_Area_Prefix_LSA, OSPFv3_Inter_Area_Router_LSA, OSPFv3_Intra_Area_Prefix_LSA, OSPFv3_Link,
    OSPFv3_Link_LSA, OSPFv3_LSA_Hdr, OSPFv3_LSAck, OSPFv3_LSReq, OSPFv3_LSReq_Item, OSPFv3_LSUpd,
    OSPFv3_Network_LSA, OSPFv3_Prefix_Item, OSPFv3_Router_LSA, OSPFv3_Type_7_LSA)

KEY = b"secret"


def v4(payload):
    return raw(IP(src="10.0.0.1", dst="224.0.0.5", proto=89, ttl=1) / Raw(payload))


def v6(payload):
    return raw(IPv6(src="fe80::1", dst="ff02::5", nh=89, hlim=1) / Raw(payload))


def md5_digest(packet):
    # RFC 2328 D.4.3: MD5 over the packet and the key padded to 16 bytes.
    return hashlib.md5(packet + KEY.ljust(16, b"\0")).digest()


def tlv(t, value, pad=True):
    body = struct.pack("!HH", t, len(value)) + value
    if pad:
        body += b"\0" * (-len(value) % 4)
    return body


def opaque(ls_type, opaque_type, opaque_id, body):
    lsid = "%d.%d.%d.%d" % (opaque_type, opaque_id >> 16 & 255, opaque_id >> 8 & 255, opaque_id & 255)
    return raw(OSPF_Area_Scope_Opaque_LSA(type=ls_type, id=lsid, adrouter="10.0.0.1", seq=0x80000001,
                                          data=body))


def bw(mbits):
    return struct.pack("!f", mbits * 1e6 / 8)


TE_LINK = (tlv(1, b"\x01") + tlv(2, bytes([10, 0, 0, 2])) + tlv(3, bytes([10, 0, 0, 1]))
           + tlv(4, bytes([10, 0, 0, 2])) + tlv(5, struct.pack("!I", 10)) + tlv(6, bw(1000))
           + tlv(7, bw(500)) + tlv(8, b"".join(bw(100 * i) for i in range(8)))
           + tlv(9, struct.pack("!I", 0x0f)) + tlv(11, struct.pack("!II", 1, 2)) + tlv(14, b"\x10\0\0\0")
           + tlv(15, bytes([51, 2, 0, 0]) + b"".join(bw(10) for _ in range(8)))
           + tlv(16, struct.pack("!II", 7, 9)) + tlv(17, bytes([0, 0, 0, 0]) + bw(40) + bw(20)))
TE_BODY = tlv(1, bytes([10, 0, 0, 1])) + tlv(2, TE_LINK)
GRACE_BODY = tlv(1, struct.pack("!I", 120)) + tlv(2, b"\x01") + tlv(3, bytes([10, 0, 0, 1]))
RI_BODY = tlv(1, struct.pack("!I", 0x30)) + tlv(7, b"abcd")

# scapy drops a link's TOS entry but counts it: this router LSA's second
# link claims 4 bytes past the LSA end.
ROUTER_TOS_PAST_END = OSPF_Router_LSA(
    id="10.0.0.1", adrouter="10.0.0.1", seq=0x80000002, flags="B",
    linklist=[OSPF_Link(id="10.0.0.2", data="10.0.0.1", type=1, metric=10),
              OSPF_Link(id="10.1.0.0", data="255.255.0.0", type=3, metric=5, toscount=1, tos=1, tosmetric=7)])
ROUTER_BODY = (struct.pack("!BBH", 1, 0, 2) + bytes([10, 0, 0, 2, 10, 0, 0, 1]) + struct.pack("!BBH", 1, 0, 10)
               + bytes([10, 1, 0, 0, 255, 255, 0, 0]) + struct.pack("!BBH", 3, 1, 5) + struct.pack("!BBH", 1, 0, 7))
ROUTER = struct.pack("!HBBIIIHH", 1, 0x22, 1, 0x0a000001, 0x0a000001, 0x80000002, 0, 20 + len(ROUTER_BODY))
LSAS = [
    OSPF_Network_LSA(id="10.0.0.1", adrouter="10.0.0.1", mask="255.255.255.0",
                     routerlist=["10.0.0.1", "10.0.0.2"]),
    OSPF_SummaryIP_LSA(id="10.2.0.0", adrouter="10.0.0.1", mask="255.255.0.0", metric=20),
    OSPF_SummaryASBR_LSA(id="10.9.9.9", adrouter="10.0.0.1", metric=30),
    OSPF_External_LSA(id="10.3.0.0", adrouter="10.0.0.1", mask="255.255.0.0", ebit=1, metric=0xffffff,
                      fwdaddr="10.0.0.9", tag=5),
    OSPF_NSSA_External_LSA(id="10.4.0.0", adrouter="10.0.0.1", mask="255.255.0.0", metric=40),
]
LSA_BYTES = [ROUTER + ROUTER_BODY] + [raw(x) for x in LSAS] + [opaque(10, 1, 3, TE_BODY), opaque(9, 3, 0, GRACE_BODY),
                                      opaque(10, 4, 0, RI_BODY)]


def ospf2(body, authtype=0, **kw):
    return raw(OSPF_Hdr(src="10.0.0.1", area="0.0.0.1", authtype=authtype, **kw) / body)


def with_md5(packet, after=b""):
    return packet + md5_digest(packet) + after


# scapy's LLS TLVs carry a one-byte length, so the block is built here:
# checksum, length in 32-bit words, Extended Options, Crypto Authentication.
LLS = (struct.pack("!HH", 0, 9) + tlv(1, struct.pack("!I", 1))
       + tlv(2, struct.pack("!I", 7) + b"\x11" * 16))

hello = OSPF_Hello(options="L+E", prio=1, router="10.0.0.1", backup="10.0.0.2", neighbors=["10.0.0.2"])
v2 = {
    "hello_md5_lls": v4(with_md5(ospf2(hello, 2, keyid=1, authdatalen=16, seq=5), LLS)),
    "hello_plain": v4(ospf2(OSPF_Hello(options="E", neighbors=["10.0.0.2", "10.0.0.3"]))),
    "hello_simple": v4(ospf2(OSPF_Hello(options="E"), 1, authdata=0x7061737377000000)),
    "dd": v4(ospf2(OSPF_DBDesc(mtu=1500, options="E+O", dbdescr="I+M+MS", ddseq=0x1234,
                               lsaheaders=[OSPF_LSA_Hdr(type=1, id="10.0.0.1", adrouter="10.0.0.1",
                                                        seq=0x80000001, len=36),
                                           OSPF_LSA_Hdr(type=10, id="1.0.0.3", adrouter="10.0.0.1",
                                                        seq=0x80000001, len=120)]))),
    "lsreq": v4(ospf2(OSPF_LSReq(requests=[OSPF_LSReq_Item(type=1, id="10.0.0.2", adrouter="10.0.0.2"),
                                           OSPF_LSReq_Item(type=10, id="1.0.0.3", adrouter="10.0.0.2")]))),
    "lsupd": v4(ospf2(OSPF_LSUpd(lsacount=len(LSA_BYTES)) / Raw(b"".join(LSA_BYTES)))),
    "router_tos_past_end": v4(ospf2(OSPF_LSUpd(lsacount=2) / Raw(raw(ROUTER_TOS_PAST_END) + raw(LSAS[0])))),
    "lsack": v4(ospf2(OSPF_LSAck(lsaheaders=[OSPF_LSA_Hdr(type=2, id="10.0.0.1", adrouter="10.0.0.1",
                                                          seq=0x80000003, len=32)]))),
}

# OSPFv3
H3 = dict(src="10.0.0.1", area="0.0.0.0")


def ospf3(body, **kw):
    return raw(OSPFv3_Hdr(**H3, **kw) / body)


def auth_trailer(packet, said=1, csn=9):
    # RFC 7166: HMAC-SHA-256 over the IPv6 source, the packet and the
    # trailer with its data set to the Apad constant; here the key is KEY.
    head = struct.pack("!HHHHII", 1, 16 + 32, 0, said, 0, csn)
    src = bytes.fromhex("fe800000000000000000000000000001")
    return head + hmac.new(KEY, src + packet + head, hashlib.sha256).digest()


LLS3 = struct.pack("!HH", 0, 3) + struct.pack("!HHI", 1, 4, 1)  # 12 bytes: 3 words
hello3 = ospf3(OSPFv3_Hello(intid=5, prio=1, options=0x613, router="10.0.0.1",
                            neighbors=["10.0.0.2"]))
prefix = OSPFv3_Prefix_Item(prefixlen=64, prefixoptions=0, metric=10, prefix="2001:db8:1::/64")
LSAS3 = [
    OSPFv3_Router_LSA(id="0.0.0.0", adrouter="10.0.0.1", flags="B", options="V6+E+R",
                      linklist=[OSPFv3_Link(type=1, metric=10, intid=5, neighintid=6, neighbor="10.0.0.2"),
                                OSPFv3_Link(type=2, metric=1, intid=5, neighintid=5, neighbor="10.0.0.1")]),
    OSPFv3_Network_LSA(id="0.0.0.5", adrouter="10.0.0.1", options="V6+E+R", routerlist=["10.0.0.1", "10.0.0.2"]),
    OSPFv3_Inter_Area_Prefix_LSA(id="0.0.0.1", adrouter="10.0.0.1", metric=20, prefixlen=48,
                                 prefix="2001:db8:2::/48"),
    OSPFv3_Inter_Area_Router_LSA(id="0.0.0.2", adrouter="10.0.0.1", metric=30, router="10.9.9.9"),
    OSPFv3_AS_External_LSA(id="0.0.0.3", adrouter="10.0.0.1", flags="E+F+T", metric=40, prefixlen=32,
                           reflstype=0x2001, prefix="2001:db8::/32", fwaddr="2001:db8::9", tag=7,
                           reflsid=4),
    OSPFv3_Type_7_LSA(id="0.0.0.4", adrouter="10.0.0.1", metric=50, prefixlen=32, prefix="2001:db8:3::/32"),
    OSPFv3_Link_LSA(id="0.0.0.5", adrouter="10.0.0.1", prio=1, options="V6+E+R", lladdr="fe80::1",
                    prefixlist=[prefix]),
    OSPFv3_Intra_Area_Prefix_LSA(id="0.0.0.6", adrouter="10.0.0.1", reflstype=0x2001, reflsid="0.0.0.0",
                                 refadrouter="10.0.0.1", prefixlist=[prefix]),
]
LSA3_BYTES = [raw(x) for x in LSAS3]
# Intra-Area TE (0x000a, the version 2 TE walk) and grace (0x000b).
for t, body in ((0x000a, TE_BODY), (0x000b, GRACE_BODY)):
    LSA3_BYTES.append(struct.pack("!HHIIIHH", 1, t, 7, 0x0a000001, 0x80000001, 0, 20 + len(body)) + body)

v3 = {
    "v3_hello_lls_at": v6(hello3 + LLS3 + auth_trailer(hello3)),
    "v3_dd": v6(ospf3(OSPFv3_DBDesc(options="V6+E+R", mtu=1500, dbdescr="I+M+MS", ddseq=0x42,
                                    lsaheaders=[OSPFv3_LSA_Hdr(type=0x2001, id="0.0.0.0", adrouter="10.0.0.1",
                                                               seq=0x80000001, len=40)]))),
    "v3_lsreq": v6(ospf3(OSPFv3_LSReq(requests=[OSPFv3_LSReq_Item(type=0x2001, id="0.0.0.0",
                                                                   adrouter="10.0.0.2")]))),
    "v3_lsupd": v6(ospf3(OSPFv3_LSUpd(lsacount=len(LSA3_BYTES)) / Raw(b"".join(LSA3_BYTES)))),
    "v3_lsack": v6(ospf3(OSPFv3_LSAck(lsaheaders=[OSPFv3_LSA_Hdr(type=0x0008, id="0.0.0.5", adrouter="10.0.0.1",
                                                                 seq=0x80000002, len=56)]))),
}

for name, p in list(v2.items()) + list(v3.items()):
    print('    {"%s", "%s"},' % (name, p.hex()))

# With --seeds: the packet fuzz target's seeds (raw IP, -vv), one a file.
if __name__ == "__main__" and "--seeds" in __import__("sys").argv:
    import os
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../fuzz/seeds/fuzz_quillon_packet")
    for name in ("hello_md5_lls", "lsupd", "dd", "lsreq", "v3_hello_lls_at", "v3_lsupd", "v3_dd"):
        p = v2.get(name) or v3[name]
        with open(os.path.join(folder, "raw-ospf-" + name.replace("_", "-")), "wb") as f:
            f.write(struct.pack("!HB", 12, 0x08) + p)
