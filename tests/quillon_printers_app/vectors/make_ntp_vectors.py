#!/usr/bin/python3
# Prints the scapy-built NTP payloads that ntp_test.cpp holds as hex (UDP
# payloads only; the tests add the IPv4 and UDP headers).
# Run with /usr/bin/python3 inside `unshare -n` (scapy resolves names it is
# given).
from scapy.all import raw
from scapy.layers.ntp import NTPHeader, NTPAuthenticator, NTPControl, NTPPrivate


def show(name, pkt):
    print("%s %s" % (name, raw(pkt).hex()))


# NTP: a client request, a server reply with a key id and an MD5 or SHA-1
# digest, a control message, a private (mode 7) request.
show("ntp_client", NTPHeader(leap=3, version=4, mode=3, stratum=0, poll=6, precision=-20,
                             delay=0, dispersion=1.5, id="0.0.0.0",
                             ref=0, orig=0, recv=0, sent=3758096384.5))
show("ntp_server_md5", NTPHeader(leap=0, version=4, mode=4, stratum=2, poll=10, precision=-23,
                                 delay=0.03125, dispersion=0.0625, id="192.0.2.1",
                                 ref=3900000000.25, orig=3900000010.5, recv=3900000010.75,
                                 sent=3900000011.0) /
     NTPAuthenticator(key_id=7, dgst=bytes(range(16))))
show("ntp_server_sha1", NTPHeader(leap=0, version=4, mode=4, stratum=1, poll=-6, precision=-29,
                                  ref_id=b"GPS\0", ref=3900000000, orig=3900000010.5,
                                  recv=3900000009.5, sent=3900000012) /
     NTPAuthenticator(key_id=99, dgst=bytes(range(0x20, 0x34))))
show("ntp_control", NTPControl(version=2, response=0, more=1, op_code=2, sequence=5,
                               status=0x0615, association_id=9, offset=0, count=4, data=b"ab=1"))
show("ntp_control_empty", NTPControl(version=2, response=0, op_code=1, sequence=1, count=0))
show("ntp_private", NTPPrivate(version=2, mode=7, request_code=42))

