#!/usr/bin/python3
# Fixtures of the IS-IS printer tests, printed as hex: run with Debian's
# python3 (scapy) and paste the lines into isis_test.cpp. Scapy computes
# the LSP checksum; HMAC-MD5 signatures are made here with the key "secret".
import hmac, hashlib
from scapy.all import raw
from scapy.contrib.isis import *
from scapy.utils import fletcher16_checkbytes

KEY = b'secret'

def show(name, b):
    print('%-18s "%s"' % (name, bytes(b).hex()))

def sign(pdu, lsp):
    # The authentication TLV holds 16 zero bytes at the end of the PDU
    # until signed; an LSP is signed with its lifetime and checksum zeroed.
    b = bytearray(pdu)
    c = bytearray(b)
    if lsp:
        c[10:12] = b'\0\0'
        c[24:26] = b'\0\0'
    d = hmac.new(KEY, bytes(c), hashlib.md5).digest()
    b[-16:] = d
    if lsp:
        # The LSP checksum covers the signature: filled in after it.
        b[24:26] = b'\0\0'
        b[24:26] = fletcher16_checkbytes(bytes(b[12:]), 12)
    return bytes(b)

auth = ISIS_GenericTlv(type=10, len=17, val=b'\x36' + b'\0' * 16)

area = ISIS_AreaTlv(areas=[ISIS_AreaEntry(areaid='49.0001')])
protos = ISIS_ProtocolsSupportedTlv(nlpids=['IPv4', 'IPv6'])
ifaddr = ISIS_IpInterfaceAddressTlv(addresses=['10.0.0.1'])
ifaddr6 = ISIS_Ipv6InterfaceAddressTlv(addresses=['2001:db8::1'])
host = ISIS_DynamicHostnameTlv(hostname=b'r1')
hello = ISIS_CommonHdr() / ISIS_L1_LAN_Hello(circuittype=1, sourceid='1921.6800.1001', holdingtime=30,
                                             priority=64, lanid='1921.6800.1001.01',
                                             tlvs=[area, protos, ifaddr, ifaddr6, auth])
show('lan_hello', sign(raw(hello), False))
show('l2_hello', ISIS_CommonHdr() / ISIS_L2_LAN_Hello(circuittype=2, sourceid='1921.6800.1002', holdingtime=9,
                                                  priority=64, lanid='1921.6800.1002.02', tlvs=[area]))
p2p = ISIS_CommonHdr() / ISIS_P2P_Hello(circuittype=3, sourceid='1921.6800.1003', holdingtime=30,
                                         localcircuitid=1,
                                         tlvs=[area, protos, ISIS_P2PAdjacencyStateTlv(len=1, state=0)])
show('p2p_hello', p2p)

ext_is = ISIS_ExtendedIsReachabilityTlv(neighbours=[
    ISIS_ExtendedIsNeighbourEntry(neighbourid='1921.6800.1002.00', metric=10, subtlvs=[
        ISIS_AdministrativeGroupSubTlv(admingroup=0x0f),
        ISIS_IPv4InterfaceAddressSubTlv(address='10.0.0.1'),
        ISIS_IPv4NeighborAddressSubTlv(address='10.0.0.2'),
        ISIS_MaximumLinkBandwidthSubTlv(maxbw=125000000),
        ISIS_TEDefaultMetricSubTlv(temetric=20)]),
    ISIS_ExtendedIsNeighbourEntry(neighbourid='1921.6800.1003.00', metric=5)])
ext_ip = ISIS_ExtendedIpReachabilityTlv(pfxs=[
    ISIS_ExtendedIpPrefix(metric=10, pfx='10.0.0.0/24'),
    ISIS_ExtendedIpPrefix(metric=20, pfx='192.168.1.0/24', subtlvindicator=1,
                          subtlvs=[ISIS_32bitAdministrativeTagSubTlv(tags=[100])])])
ip6 = ISIS_Ipv6ReachabilityTlv(pfxs=[ISIS_Ipv6Prefix(metric=10, pfx='2001:db8::/32')])
lsp = ISIS_CommonHdr() / ISIS_L1_LSP(lifetime=1199, lspid='1921.6800.1001.00-00', seqnum=0x22,
                                      typeblock=0x01, tlvs=[area, protos, host, ifaddr, ext_is, ext_ip, ip6,
                                                            ISIS_TERouterIDTlv(routerid='10.0.0.1')])
show('lsp', lsp)
lsp2 = ISIS_CommonHdr() / ISIS_L2_LSP(lifetime=1199, lspid='1921.6800.1001.00-00', seqnum=0x23,
                                      typeblock=0x03, tlvs=[area, host, auth])
show('lsp_signed', sign(raw(lsp2), True))
csnp = ISIS_CommonHdr() / ISIS_L1_CSNP(sourceid='1921.6800.1001.00', startlspid='0000.0000.0000.00-00',
                                        endlspid='ffff.ffff.ffff.ff-ff', tlvs=[ISIS_LspEntryTlv(entries=[
                                            ISIS_LspEntry(lifetime=1199, lspid='1921.6800.1001.00-00',
                                                          seqnum=0x22, checksum=0x1234)])])
show('csnp', csnp)
psnp = ISIS_CommonHdr() / ISIS_L1_PSNP(sourceid='1921.6800.1002.00', tlvs=[ISIS_LspEntryTlv(entries=[
    ISIS_LspEntry(lifetime=1199, lspid='1921.6800.1001.00-00', seqnum=0x22, checksum=0x1234)])])
show('psnp', psnp)
