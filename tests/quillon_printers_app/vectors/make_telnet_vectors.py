#!/usr/bin/python3
# Generates the TFTP fixtures of telnet_vectors.h (IPv4 + UDP, raw-IP
# link type); run with the system python3, which has scapy.
from scapy.all import IP, UDP, raw
from scapy.layers.tftp import TFTP, TFTP_RRQ, TFTP_WRQ, TFTP_DATA, TFTP_ACK, TFTP_ERROR, TFTP_OACK, TFTP_Options, TFTP_Option


def show(name, b):
    h = b.hex()
    print('// %s' % name)
    print('inline const char *const %s =' % name)
    for i in range(0, len(h), 64):
        print('    "%s"' % h[i:i + 64])
    print('    ;')


def udp(sport, dport, p):
    return raw(IP(src='10.0.0.1', dst='10.0.0.2', id=1) / UDP(sport=sport, dport=dport) / p)

print('// Fixtures made by make_telnet_vectors.py (scapy).')
print('#ifndef TESTS_QUILLON_PRINTERS_TELNET_VECTORS_H')
print('#define TESTS_QUILLON_PRINTERS_TELNET_VECTORS_H')
print()
show('TFTP_RRQ_OPTIONS', udp(40000, 69, TFTP() / TFTP_RRQ(filename=b'boot.img', mode=b'octet') /
                             TFTP_Options(options=[TFTP_Option(oname=b'blksize', value=b'1428'),
                                                   TFTP_Option(oname=b'tsize', value=b'0')])))
show('TFTP_WRQ', udp(40000, 69, TFTP() / TFTP_WRQ(filename=b'up.txt', mode=b'netascii')))
show('TFTP_DATA', udp(69, 40000, TFTP() / TFTP_DATA(block=7) / b'hello'))
show('TFTP_ACK', udp(40000, 69, TFTP() / TFTP_ACK(block=7)))
show('TFTP_ERROR', udp(69, 40000, TFTP() / TFTP_ERROR(errorcode=1, errormsg=b'File not found')))
show('TFTP_OACK', udp(69, 40000, TFTP() / TFTP_OACK() / TFTP_Options(options=[TFTP_Option(oname=b'blksize', value=b'1428')])))
print()
print('#endif')
