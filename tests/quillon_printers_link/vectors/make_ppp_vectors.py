#!/usr/bin/python3
# Fixtures of the PPP printer tests, printed as hex: run with Debian's
# python3 (scapy) and paste the lines into ppp_test.cpp.
from scapy.all import raw, Ether, IP, UDP
from scapy.layers.ppp import *

def show(name, pkt):
    print('%-24s "%s"' % (name, raw(pkt).hex()))

show('lcp_conf', HDLC() / PPP(proto=0xc021) / PPP_LCP_Configure(code=1, id=7, options=[
    PPP_LCP_MRU_Option(max_recv_unit=1492),
    PPP_LCP_ACCM_Option(accm=0),
    PPP_LCP_Auth_Protocol_Option(auth_protocol=0xc223, algorithm=5),
    PPP_LCP_Quality_Protocol_Option(quality_protocol=0xc025, data=b'\x00\x00\x00\x0a'),
    PPP_LCP_Magic_Number_Option(magic_number=0x12345678),
    PPP_LCP_Callback_Option(operation=6, message=b''),
]))
show('lcp_echo', HDLC() / PPP(proto=0xc021) / PPP_LCP_Echo(code=9, id=3, magic_number=0xdeadbeef, data=b'hi'))
show('lcp_term', HDLC() / PPP(proto=0xc021) / PPP_LCP_Terminate(code=5, id=4, data=b'bye'))
show('lcp_code_rej', HDLC() / PPP(proto=0xc021) / PPP_LCP_Code_Reject(id=5, rejected_packet=PPP_LCP(code=0x20, id=1, data=b'')))
show('lcp_prot_rej', HDLC() / PPP(proto=0xc021) / PPP_LCP_Protocol_Reject(id=6, rejected_protocol=0x8057, rejected_information=b'\x01\x02\x00\x04'))
show('ipcp', HDLC() / PPP(proto=0x8021) / PPP_IPCP(code=1, id=1, options=[
    PPP_IPCP_Option_IPAddress(data='10.0.0.1'),
    PPP_IPCP_Option_DNS1(data='10.0.0.53'),
    PPP_IPCP_Option_NBNS2(data='10.0.0.54'),
]))
show('pap_req', HDLC() / PPP(proto=0xc023) / PPP_PAP_Request(id=2, username=b'alice', password=b'secret'))
show('pap_ack', HDLC() / PPP(proto=0xc023) / PPP_PAP_Response(code=2, id=2, message=b'welcome'))
show('chap_chal', HDLC() / PPP(proto=0xc223) / PPP_CHAP_ChallengeResponse(code=1, id=9, value=b'\x01\x02\x03\x04', optional_name=b'srv'))
show('chap_resp', HDLC() / PPP(proto=0xc223) / PPP_CHAP_ChallengeResponse(code=2, id=9, value=bytes(range(16)), optional_name=b'alice'))
show('ip', HDLC() / PPP(proto=0x0021) / IP(src='10.0.0.1', dst='10.0.0.2', id=1) / UDP(sport=1000, dport=2000))
m = Ether(src='00:11:22:33:44:55', dst='ff:ff:ff:ff:ff:ff')
show('padi', m / PPPoED(code=0x09, sessionid=0) / PPPoED_Tags(tag_list=[
    PPPoETag(tag_type=0x0101, tag_value=b''),
    PPPoETag(tag_type=0x0103, tag_value=b'\x01\x02\x03\x04')]))
show('pado', m / PPPoED(code=0x07, sessionid=0) / PPPoED_Tags(tag_list=[
    PPPoETag(tag_type=0x0102, tag_value=b'A' * 100),
    PPPoETag(tag_type=0x0000, tag_value=b''),
    PPPoETag(tag_type=0x0101, tag_value=b'late')]))
show('session', m / PPPoE(sessionid=0x1234) / PPP(proto=0x0021) / IP(src='10.0.0.1', dst='10.0.0.2', id=1) / UDP(sport=1000, dport=2000))

# HDLC byte stuffing (RFC 1662, default ACCM): flag, escape and control
# characters become 0x7d and the byte XOR 0x20.
def stuff(b):
    out = bytearray()
    for c in b:
        if c in (0x7e, 0x7d) or c < 0x20:
            out += bytes([0x7d, c ^ 0x20])
        else:
            out.append(c)
    return bytes(out)

# A flag, then the stuffed frame (its last byte is not part of the count
# the printer copies, so a spare byte ends each).
ip_7e = raw(IP(src='10.0.0.1', dst='10.0.0.2', id=0x7e7d, ttl=0x7e) / UDP(sport=1000, dport=2000))
print('%-24s "%s"' % ('stuffed_ip', (b'\x7e' + stuff(b'\x21' + ip_7e) + b'\x7e').hex()))
lcp = raw(PPP_LCP_Echo(code=10, id=0x7d, magic_number=0x7e7d0311))
print('%-24s "%s"' % ('stuffed_lcp', (b'\x7e' + stuff(b'\xff\x03\xc0\x21' + lcp) + b'\x7e').hex()))
