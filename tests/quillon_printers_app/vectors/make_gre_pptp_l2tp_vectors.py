#!/usr/bin/python3
# Writes gre_pptp_l2tp_vectors.h: GRE, PPTP and L2TP packets built with scapy,
# as raw IPv4/IPv6 datagrams (link type 12).
# Run: /usr/bin/python3 make_gre_pptp_l2tp_vectors.py > gre_pptp_l2tp_vectors.h
import warnings
warnings.filterwarnings("ignore")
from scapy.all import IP, IPv6, ICMP, UDP, TCP, Ether, Raw, raw
from scapy.layers.l2 import GRE, GRErouting
from scapy.layers.ppp import GRE_PPTP

out = []

def emit(name, pkt, comment):
    out.append("// " + comment)
    out.append('inline const char *const %s = "%s";' % (name, raw(pkt).hex()))

inner = IP(src="192.168.1.1", dst="192.168.2.1", id=2) / ICMP(id=7, seq=1)
emit("GRE_KEY", IP(src="10.0.0.1", dst="10.0.0.2", id=1) / GRE(key_present=1, key=0x1234) / inner,
     "GRE v0 with a key, an ICMP echo inside")

route = (GRErouting(address_family=0x0800, SRE_offset=4, SRE_len=8,
                    routing_info=bytes([10, 1, 1, 1, 10, 2, 2, 2])) /
         GRErouting(address_family=0xfffe, SRE_offset=0, SRE_len=4, routing_info=bytes([0, 100, 0, 200])) /
         GRErouting(address_family=0, SRE_len=0))
emit("GRE_ALL", IP(src="10.0.0.1", dst="10.0.0.2", id=1) /
     GRE(proto=0x0800, chksum_present=1, routing_present=1, key_present=1, seqnum_present=1,
         chksum=0xbeef, offset=0x10, key=0x1234, seqence_number=77) / route / inner,
     "GRE v0 with checksum, offset, key, sequence number, an IPv4 and an AS source route")

ppp_ip = Raw(bytes.fromhex("ff030021")) / inner
emit("GRE_V1_DATA", IP(src="10.0.0.1", dst="10.0.0.2", id=1) /
     GRE_PPTP(seqnum_present=1, acknum_present=1, payload_len=len(raw(ppp_ip)), call_id=77,
              seqence_number=5, ack_number=4) / ppp_ip,
     "enhanced GRE (PPTP) with sequence and acknowledgment numbers, PPP with IP inside")
emit("GRE_V1_ACK", IP(src="10.0.0.1", dst="10.0.0.2", id=1) /
     GRE_PPTP(seqnum_present=0, acknum_present=1, payload_len=0, call_id=77, ack_number=9),
     "enhanced GRE acknowledgment only: no payload")
emit("GRE6_ETHER", IPv6(src="2001:db8::1", dst="2001:db8::2") / GRE(proto=0x6558) /
     Ether(src="02:00:00:00:00:01", dst="02:00:00:00:00:02") / inner,
     "GRE over IPv6 carrying an Ethernet frame (gretap)")

import scapy.layers.pptp as pptp

def tcp(payload, sport=40000, dport=1723):
    return IP(src="10.0.0.1", dst="10.0.0.2", id=1) / TCP(sport=sport, dport=dport, flags="PA", seq=1, ack=1) / payload

# One of each control message, with values that are not the defaults where
# a field has a name table.
PPTP_MESSAGES = [
    ("PPTP_SCCRQ", pptp.PPTPStartControlConnectionRequest(framing_capabilities=3, bearer_capabilities=3,
                                                         maximum_channels=10, firmware_revision=2,
                                                         host_name="client", vendor_string="quillon")),
    ("PPTP_SCCRP", pptp.PPTPStartControlConnectionReply(result_code=1, error_code=0, framing_capabilities=1,
                                                       bearer_capabilities=2, host_name="server",
                                                       vendor_string="linux")),
    ("PPTP_STOPCCRQ", pptp.PPTPStopControlConnectionRequest(reason=2)),
    ("PPTP_STOPCCRP", pptp.PPTPStopControlConnectionReply(result_code=2, error_code=3)),
    ("PPTP_ECHORQ", pptp.PPTPEchoRequest(identifier=0x01020304)),
    ("PPTP_ECHORP", pptp.PPTPEchoReply(identifier=0x01020304, result_code=1)),
    ("PPTP_OCRQ", pptp.PPTPOutgoingCallRequest(call_id=7, call_serial_number=8, minimum_bps=9600,
                                              maximum_bps=1000000, bearer_type=3, framing_type=3,
                                              pkt_window_size=16, pkt_proc_delay=1, phone_number_len=4,
                                              phone_number="5551", subaddress="sub")),
    ("PPTP_OCRP", pptp.PPTPOutgoingCallReply(call_id=9, peer_call_id=7, result_code=1, error_code=0,
                                            cause_code=0, connect_speed=64000, pkt_window_size=16,
                                            pkt_proc_delay=0, channel_id=3)),
    ("PPTP_ICRQ", pptp.PPTPIncomingCallRequest(call_id=7, call_serial_number=8, bearer_type=1, channel_id=2,
                                              dialed_number_len=3, dialing_number_len=3,
                                              dialed_number="123", dialing_number="456", subaddress="")),
    ("PPTP_ICRP", pptp.PPTPIncomingCallReply(call_id=9, peer_call_id=7, result_code=3, error_code=5,
                                            pkt_window_size=8, pkt_transmit_delay=2)),
    ("PPTP_ICCN", pptp.PPTPIncomingCallConnected(peer_call_id=9, connect_speed=64000, pkt_window_size=8,
                                                pkt_transmit_delay=2, framing_type=2)),
    ("PPTP_CCRQ", pptp.PPTPCallClearRequest(call_id=7)),
    ("PPTP_CDN", pptp.PPTPCallDisconnectNotify(call_id=7, result_code=3, error_code=0, cause_code=16,
                                              call_statistic="stats")),
    ("PPTP_WEN", pptp.PPTPWANErrorNotify(peer_call_id=9, crc_errors=1, framing_errors=2,
                                        hardware_overruns=3, buffer_overruns=4, time_out_errors=5,
                                        alignment_errors=6)),
    ("PPTP_SLI", pptp.PPTPSetLinkInfo(peer_call_id=9, send_accm=0xffffffff, receive_accm=0x0000000a)),
]
for name, msg in PPTP_MESSAGES:
    emit(name, tcp(msg), "PPTP " + msg.__class__.__name__ + " on TCP 1723")

print("// Generated by make_gre_pptp_l2tp_vectors.py; do not edit.")
print("#ifndef TESTS_TUNNELS_VECTORS_H\n#define TESTS_TUNNELS_VECTORS_H\n")
print("\n".join(out))
print("\n#endif")
