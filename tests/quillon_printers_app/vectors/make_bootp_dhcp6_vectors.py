#!/usr/bin/python3
# Generates the BOOTP/DHCPv4 and DHCPv6 fixtures of bootp_dhcp6_vectors.h (IPv4
# or IPv6 + UDP, raw-IP link type); run with the system python3, which has
# scapy.
from scapy.all import IP, IPv6, UDP, BOOTP, DHCP, raw
from scapy.layers.dhcp6 import (DHCP6_Solicit, DHCP6_Advertise, DHCP6_Request, DHCP6_Reply,
                                DHCP6_RelayForward, DHCP6_RelayReply, DHCP6OptClientId,
                                DHCP6OptServerId, DHCP6OptIA_NA, DHCP6OptIAAddress, DHCP6OptIA_PD,
                                DHCP6OptIAPrefix, DHCP6OptAuth, DHCP6OptStatusCode,
                                DHCP6OptDNSDomains, DHCP6OptRemoteID, DHCP6OptRelayMsg,
                                DHCP6OptElapsedTime, DHCP6OptOptReq, DHCP6OptDNSServers,
                                DHCP6OptIfaceId, DUID_LLT, DUID_LL)


def show(name, pkt):
    h = raw(pkt).hex()
    print('// %s' % name)
    print('inline const char *const %s =' % name)
    for i in range(0, len(h), 64):
        print('    "%s"' % h[i:i + 64])
    print('    ;')


MAC = bytes.fromhex('020000000001')


def v4(sport, dport, payload):
    return IP(src='10.0.0.1', dst='10.0.0.2', id=1) / UDP(sport=sport, dport=dport) / payload


def v6(sport, dport, payload):
    return IPv6(src='fe80::1', dst='ff02::1:2') / UDP(sport=sport, dport=dport) / payload


print('// Fixtures made by make_bootp_dhcp6_vectors.py (scapy).')
print('#ifndef TESTS_QUILLON_PRINTERS_DHCP_VECTORS_H')
print('#define TESTS_QUILLON_PRINTERS_DHCP_VECTORS_H')
print()
show('DISCOVER', v4(68, 67, BOOTP(op=1, chaddr=MAC, xid=0x1234abcd, flags=0x8000) /
                  DHCP(options=[('message-type', 'discover'), ('client_id', b'\x01' + MAC),
                                ('param_req_list', [1, 3, 6, 15, 51, 121]),
                                ('hostname', b'host1'), ('max_dhcp_size', 1500),
                                ('relay_agent_information', b'\x01\x04eth0\x02\x03abc'),
                                ('classless_static_routes', ['0.0.0.0/0:10.0.0.1', '10.1.2.0/24:10.0.0.254']),
                                'end'])))
show('OFFER', v4(67, 68, BOOTP(op=2, chaddr=MAC, xid=0x1234abcd, yiaddr='10.0.0.50', siaddr='10.0.0.1',
                               sname=b'srv', file=b'boot.img') /
               DHCP(options=[('message-type', 'offer'), ('server_id', '10.0.0.1'), ('lease_time', 3600),
                             ('subnet_mask', '255.255.255.0'), ('router', '10.0.0.1'),
                             ('name_server', '10.0.0.2', '10.0.0.3'), ('domain', b'example.test'),
                             ('NetBIOS_node_type', 8), 'end'])))

duid = DUID_LLT(lladdr='02:00:00:00:00:01', timeval=600000000)
solicit = DHCP6_Solicit(trid=0xabcdef) / DHCP6OptClientId(duid=duid) / DHCP6OptElapsedTime(elapsedtime=100) / \
    DHCP6OptOptReq(reqopts=[23, 24]) / DHCP6OptIA_NA(iaid=7, T1=0, T2=0)
show('SOLICIT', v6(546, 547, solicit))
reply = DHCP6_Reply(trid=0x42) / DHCP6OptServerId(duid=DUID_LL(lladdr='02:00:00:00:00:02')) / \
    DHCP6OptClientId(duid=duid) / \
    DHCP6OptIA_NA(iaid=7, T1=1800, T2=2880, ianaopts=[DHCP6OptIAAddress(addr='2001:db8::10', preflft=3600, validlft=7200)]) / \
    DHCP6OptIA_PD(iaid=8, T1=0, T2=0, iapdopt=[DHCP6OptIAPrefix(prefix='2001:db8:1::', plen=56, preflft=100, validlft=200)]) / \
    DHCP6OptDNSServers(dnsservers=['2001:db8::53']) / DHCP6OptDNSDomains(dnsdomains=['example.test.', 'lan.']) / \
    DHCP6OptStatusCode(statuscode=2, statusmsg='none') / \
    DHCP6OptAuth(proto=3, alg=1, rdm=0, replay=b'\x00' * 7 + b'\x01', authinfo=b'\x01' + bytes(range(16)))
show('REPLY', v6(547, 546, reply))
relay = DHCP6_RelayForward(hopcount=0, linkaddr='2001:db8::1', peeraddr='fe80::2') / \
    DHCP6OptRemoteID(enterprisenum=9, remoteid=b'remote-1') / DHCP6OptIfaceId(ifaceid=b'eth0') / \
    DHCP6OptRelayMsg(message=DHCP6_Solicit(trid=0x10) / DHCP6OptElapsedTime(elapsedtime=0))
show('RELAY_FORWARD', v6(547, 547, relay))
print()
print('#endif')
