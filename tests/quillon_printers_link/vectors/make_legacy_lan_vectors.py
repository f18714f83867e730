#!/usr/bin/python3
# Fixtures of the LAN, SLIP and 802.15.4 printer tests, printed as C++ rows:
# run with Debian's python3 (scapy) and paste the output into the tests.
import struct

from scapy.all import raw, IP, TCP, UDP, ICMP, ARP, LLC, SNAP
from scapy.layers.dot15d4 import Dot15d4, Dot15d4FCS, Dot15d4Data, Dot15d4Beacon, Dot15d4Ack, Dot15d4Cmd


def show(name, data):
    print('const char %s[] = "%s";' % (name, bytes(data).hex()))


# IEEE 802.15.4: every pair of addressing modes (none, short, long), with
# and without PAN-ID compression; the expected -v text is built from the
# field values given to scapy, not from the bytes.
MODES = {0: 'none', 2: 'short', 3: 'long'}
DST_PAN, SRC_PAN = 0x1234, 0x5678
SHORT = {'dst': 0xffff, 'src': 0x0001}
LONG = {'dst': 0x0102030405060708, 'src': 0x1112131415161718}


def addr_text(mode, pan, which):
    if mode == 2:
        return '%04x:%04x ' % (pan, SHORT[which])
    v = LONG[which]
    return '%04x:%s ' % (pan, ':'.join('%02x' % ((v >> (8 * i)) & 0xff) for i in range(7, -1, -1)))


print('// {frame, -v text before the payload dump, header length}')
for fcs in (False, True):
    cls = Dot15d4FCS if fcs else Dot15d4
    for comp in (0, 1):
        for dm in (0, 2, 3):
            for sm in (0, 2, 3):
                kw = {}
                if dm:
                    kw.update(dest_panid=DST_PAN, dest_addr=SHORT['dst'] if dm == 2 else LONG['dst'])
                if sm:
                    kw.update(src_addr=SHORT['src'] if sm == 2 else LONG['src'])
                    if not comp:
                        kw.update(src_panid=SRC_PAN)
                hdr = cls(fcf_frametype=1, fcf_panidcompress=comp, fcf_destaddrmode=dm, fcf_srcaddrmode=sm,
                          seqnum=0x42)
                if dm:
                    p = hdr / Dot15d4Data(**kw) / b'hi'
                else:
                    # scapy's data layer always holds a destination PAN id;
                    # without a destination the source fields follow the
                    # sequence number.
                    src = b''
                    if sm and not comp:
                        src += struct.pack('<H', SRC_PAN)
                    if sm == 2:
                        src += struct.pack('<H', SHORT['src'])
                    elif sm == 3:
                        src += struct.pack('<Q', LONG['src'])
                    p = hdr / (src + b'hi')
                text = 'IEEE 802.15.4 Data packet seq 42 '
                hlen = 3
                if dm == 0 and comp:
                    text += '[|802.15.4]'
                    print('    {"%s", "%s", 3, %d},' % (raw(p).hex(), text, fcs))
                    continue
                text += 'none ' if dm == 0 else addr_text(dm, DST_PAN, 'dst')
                hlen += {0: 0, 2: 4, 3: 10}[dm]
                text += '< '
                if sm:
                    pan = DST_PAN if comp else SRC_PAN
                    text += addr_text(sm, pan, 'src')
                    hlen += (2 if sm == 2 else 8) + (0 if comp else 2)
                else:
                    text += 'none '
                print('    {"%s", "%s", %d, %d},' % (raw(p).hex(), text, hlen, fcs))

show('BEACON', Dot15d4(fcf_frametype=0, fcf_destaddrmode=0, fcf_srcaddrmode=2, seqnum=7)
     / Dot15d4Beacon(src_panid=0x22, src_addr=0x33, sf_beaconorder=15, sf_sforder=15))
show('ACK', Dot15d4(fcf_frametype=2, fcf_destaddrmode=0, fcf_srcaddrmode=0, seqnum=9) / Dot15d4Ack())
show('CMD', Dot15d4(fcf_frametype=3, fcf_panidcompress=1, fcf_destaddrmode=2, fcf_srcaddrmode=3, seqnum=1)
     / Dot15d4Cmd(dest_panid=0xabcd, dest_addr=0x0000, src_addr=0x0011223344556677, cmd_id=4))

# Payloads around which the LAN frames are built by hand.
show('IP_UDP', IP(src='10.0.0.1', dst='10.0.0.2', id=1) / UDP(sport=1000, dport=2000))
show('IP_ICMP', IP(src='10.0.0.1', dst='10.0.0.2', id=2) / ICMP(id=1, seq=1))
show('ARP_REQ', ARP(hwsrc='00:1b:21:01:02:03', psrc='10.0.0.1', pdst='10.0.0.2'))
show('LLC_SNAP_IP', raw(LLC(dsap=0xaa, ssap=0xaa, ctrl=3) / SNAP(OUI=0, code=0x0800)))

# SLIP: TCP datagrams of one connection; 100 and 20 data bytes.
t1 = IP(src='10.0.0.1', dst='10.0.0.2', id=5) / TCP(sport=1000, dport=80, seq=1, ack=1, flags='PA') / (b'a' * 100)
t2 = IP(src='10.0.0.1', dst='10.0.0.2', id=6) / TCP(sport=1000, dport=80, seq=101, ack=1, flags='PA') / (b'b' * 20)
show('TCP100', t1)
show('TCP20', t2)
