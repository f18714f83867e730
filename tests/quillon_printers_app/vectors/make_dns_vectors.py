#!/usr/bin/python3
# Generates the DNS and mDNS fixtures of dns_test.cpp (IPv4 + UDP + DNS,
# raw-IP link type); run with the system python3, which has scapy.
from scapy.all import IP, UDP, DNS, DNSQR, DNSRR, DNSRROPT, DNSRRSOA, DNSRRMX, DNSRRSRV, DNSRRTSIG, raw
from scapy.layers.dns import dns_compress


def show(name, pkt):
    b = raw(pkt)
    print('// %s' % name)
    print('const char *%s =' % name)
    h = b.hex()
    for i in range(0, len(h), 64):
        print('    "%s"' % h[i:i + 64])
    print('    ;')


def udp(sport, dport, dns):
    return IP(src='10.0.0.1', dst='10.0.0.2', id=1) / UDP(sport=sport, dport=dport) / dns


show('QUERY_A', udp(40000, 53, DNS(id=0x1234, rd=1, qd=DNSQR(qname='www.example.com', qtype='A'))))

full = DNS(id=0xbeef, qr=1, aa=1, rd=1, ra=1,
           qd=DNSQR(qname='www.example.com', qtype='A'),
           an=DNSRR(rrname='www.example.com', type='CNAME', ttl=300, rdata='host.example.com') /
              DNSRR(rrname='host.example.com', type='A', ttl=3600, rdata='93.184.216.34'),
           ns=DNSRR(rrname='example.com', type='NS', ttl=86400, rdata='ns1.example.com'),
           ar=DNSRR(rrname='ns1.example.com', type='AAAA', ttl=0, rdata='2001:db8::53') /
              DNSRROPT(rclass=4096, z=0x8000))
show('RESPONSE_FULL', udp(53, 40000, dns_compress(full)))

rich = DNS(id=7, qr=1, rd=1, ra=1, qd=DNSQR(qname='example.com', qtype=255),
           an=DNSRRMX(rrname='example.com', type='MX', ttl=60, preference=10, exchange='mail.example.com') /
               DNSRR(rrname='example.com', type='TXT', ttl=60, rdata=['a', 'bc']) /
               DNSRRSRV(rrname='_sip._udp.example.com', ttl=60, priority=1, weight=2, port=5060,
                        target='sip.example.com') /
               DNSRRSOA(rrname='example.com', ttl=60, mname='ns1.example.com',
                        rname='hostmaster.example.com', serial=2024010101, refresh=7200,
                        retry=900, expire=1209600, minimum=300))
show('RESPONSE_RICH', udp(53, 40001, dns_compress(rich)))

tsig = DNS(id=9, qr=1, opcode=0, rcode=5, ra=0,
           qd=DNSQR(qname='example.com', qtype='AXFR'),
           ar=DNSRRTSIG(rrname='key.', algo_name='hmac-sha256.', time_signed=1700000000,
                         fudge=300, mac_len=4, mac_data=b'\x01\x02\x03\x04', original_id=9,
                         error=16, other_len=0))
show('RESPONSE_TSIG', udp(53, 40002, tsig))

show('MDNS_QUERY', udp(5353, 5353, DNS(id=0, rd=0, qd=DNSQR(qname='_http._tcp.local', qtype='PTR', qclass=0x8001) /
                                                 DNSQR(qname='printer.local', qtype='A'))))
show('MDNS_RESPONSE', udp(5353, 5353, dns_compress(DNS(id=0, qr=1, aa=1, rd=0, ra=0, qd=None,
     an=DNSRR(rrname='printer.local', type='A', rclass=0x8001, ttl=120, rdata='10.0.0.9') /
        DNSRR(rrname='_http._tcp.local', type='PTR', ttl=4500, rdata='printer._http._tcp.local')))))
