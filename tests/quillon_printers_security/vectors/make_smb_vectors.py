#!/usr/bin/python3
# Fixtures of the SMB and NetBIOS tests, built with scapy (run with
# /usr/bin/python3). Prints one C++ constant per frame: Ethernet, IPv4,
# then TCP or UDP and the message.
import struct

from scapy.all import Ether, IP, TCP, UDP, Raw, raw
from scapy.layers.netbios import (NBNSHeader, NBNSQueryRequest, NBNSQueryResponse,
                                  NBNSNodeStatusRequest, NBNSNodeStatusResponse,
                                  NBNSNodeStatusResponseService, NBNSRegistrationRequest,
                                  NBNSWackResponse, NBTDatagram, NBTSession)
from scapy.layers.smb import (SMB_Header, SMBNegotiate_Request, SMB_Dialect,
                              SMBNegotiate_Response_NoSecurity,
                              SMBSession_Setup_AndX_Request, SMBSession_Setup_AndX_Response,
                              SMBTree_Connect_AndX, SMBMailSlot)

E = Ether(src="02:00:00:00:00:01", dst="02:00:00:00:00:02")
IP4 = IP(src="10.0.0.1", dst="10.0.0.2", id=1, ttl=64)

def tcp(sport, dport):
    return TCP(sport=sport, dport=dport, seq=1000, ack=2000, flags="PA", window=512)

def udp(sport, dport):
    return UDP(sport=sport, dport=dport)

frames = {}
frames["NBT_KEEPALIVE"] = E / IP4 / tcp(40000, 139) / NBTSession(TYPE=0x85)
frames["NBT_NEGPROT_REQ"] = E / IP4 / tcp(40000, 139) / NBTSession() / SMB_Header(Flags=0x18, Flags2=0x0001, PIDLow=0x1234, MID=1) / SMBNegotiate_Request(Dialects=[SMB_Dialect(DialectString="NT LM 0.12"), SMB_Dialect(DialectString="LANMAN1.0")])
frames["SMB445_NEGPROT_RESP"] = E / IP4 / tcp(445, 40000) / NBTSession() / SMB_Header(Flags=0x98, Flags2=0x0001, MID=1) / SMBNegotiate_Response_NoSecurity(DialectIndex=0, ServerTime=132000000000000000, ServerTimeZone=0, WordCount=17, DomainName="WG")
frames["NBT_SESSSETUP_REQ"] = E / IP4 / tcp(40000, 139) / NBTSession() / SMB_Header(Flags=0x18, Flags2=0x0001, MID=2) / SMBSession_Setup_AndX_Request(AccountName="user", PrimaryDomain="WG", NativeOS="Unix", NativeLanMan="Samba")
frames["NBT_SESSSETUP_RESP"] = E / IP4 / tcp(139, 40000) / NBTSession() / SMB_Header(Flags=0x98, Flags2=0x0001, MID=2) / SMBSession_Setup_AndX_Response(AndXCommand=0x75, AndXOffset=55, ByteCount=14, NativeOS="Unix", NativeLanMan="Samba", PrimaryDomain="WG")
frames["NBT_TCONX_REQ"] = E / IP4 / tcp(40000, 139) / NBTSession() / SMB_Header(Flags=0x18, Flags2=0x0001, MID=3) / SMBTree_Connect_AndX(Path="\\\\SRV\\IPC$", Service="?????")
frames["NBNS_QUERY"] = E / IP4 / udp(137, 137) / NBNSHeader(NAME_TRN_ID=0x1234, NM_FLAGS=0x11, QDCOUNT=1) / NBNSQueryRequest(QUESTION_NAME="WORKGROUP", SUFFIX=0x4142)
frames["NBNS_QUERY_RESP"] = E / IP4 / udp(137, 137) / NBNSHeader(NAME_TRN_ID=0x1234, RESPONSE=1, NM_FLAGS=0x50, ANCOUNT=1) / NBNSQueryResponse(RR_NAME="SRV", SUFFIX=0x4141, TTL=300)
frames["NBNS_NODE_STATUS_REQ"] = E / IP4 / udp(137, 137) / NBNSHeader(NAME_TRN_ID=0x0042, QDCOUNT=1) / NBNSNodeStatusRequest()
frames["NBNS_NODE_STATUS_RESP"] = E / IP4 / udp(137, 137) / NBNSHeader(NAME_TRN_ID=0x0042, RESPONSE=1, NM_FLAGS=0x40, ANCOUNT=1) / NBNSNodeStatusResponse(RR_NAME="SRV", NODE_NAME=[NBNSNodeStatusResponseService(NETBIOS_NAME="SRV            ", SUFFIX=0x20, NAME_FLAGS=0x04), NBNSNodeStatusResponseService(NETBIOS_NAME="WORKGROUP      ", SUFFIX=0x00, NAME_FLAGS=0x84)], MAC_ADDRESS="02:00:00:00:00:02", STATISTICS=bytes(range(46)), RDLENGTH=1 + 2 * 18 + 6 + 46)
frames["NBNS_REGISTRATION"] = E / IP4 / udp(137, 137) / NBNSHeader(NAME_TRN_ID=0x0007, OPCODE=5, NM_FLAGS=0x11, QDCOUNT=1, ARCOUNT=1) / NBNSRegistrationRequest(QUESTION_NAME="HOST", SUFFIX=0x4141, NB_ADDRESS="10.0.0.1", TTL=300000)
frames["NBNS_WACK"] = E / IP4 / udp(137, 137) / NBNSHeader(NAME_TRN_ID=0x0007, RESPONSE=1, OPCODE=7, NM_FLAGS=0x40, ANCOUNT=1) / NBNSWackResponse(RR_NAME="HOST", SUFFIX=0x4141)
# A host announcement to \\MAILSLOT\\BROWSE: a TRANSACTION request with
# 17 words, no parameters, the mailslot name and the browser frame.
browse = bytes([1, 0x00, 0x80, 0xfc, 0x0a, 0x00]) + b"HOST" + bytes(11) + bytes([0x00, 6, 1, 0x03, 0x9a, 0x84, 0x00, 0x0f, 0x01, 0x55, 0xaa]) + b"comment\0"
name = b"\\MAILSLOT\\BROWSE\0"
data_off = 32 + 1 + 2 * 17 + 2 + len(name)
words = struct.pack("<HHHHBBHIHHHHHBB", 0, len(browse), 0, 0, 0, 0, 0, 0, 0, 0, 0, len(browse), data_off, 3, 0) + struct.pack("<HHH", 1, 1, 2)
trans = SMB_Header(Command=0x25, Flags=0, Flags2=0, PIDLow=0) / Raw(bytes([17]) + words + struct.pack("<H", len(name) + len(browse)) + name + browse)
frames["NBT_DGM_BROWSE"] = E / IP4 / udp(138, 138) / NBTDatagram(ID=0x0101, SourceIP="10.0.0.1", SourceName="HOST", SUFFIX1=0x4141, DestinationName="WORKGROUP", SUFFIX2=0x4242) / trans

# dpkt's name-service query and SMB header (an ECHO request with one word
# and four bytes) in the same wrappers.
import dpkt.netbios
import dpkt.smb
ns = dpkt.netbios.NS(id=0x55, op=0x0110, qd=[dpkt.netbios.NS.Q(name=dpkt.netbios.encode_name("QSRV"), type=dpkt.netbios.NS_NB, cls=dpkt.netbios.NS_IN)])
frames["DPKT_NS_QUERY"] = E / IP4 / udp(137, 137) / Raw(bytes(ns))
echo = bytes(dpkt.smb.SMB(cmd=0x2B, flags=0x18, flags2=0x0001, tid=1, mid=5)) + bytes([1, 1, 0, 4, 0]) + b"ping"
frames["DPKT_SMB_ECHO"] = E / IP4 / tcp(40000, 445) / NBTSession() / Raw(echo)

for name, f in frames.items():
    b = raw(f)
    print("const char *const %s =\n    \"%s\";" % (name, b.hex()))
