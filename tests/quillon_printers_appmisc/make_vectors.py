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
