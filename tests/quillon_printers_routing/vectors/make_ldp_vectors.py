#!/usr/bin/python3
# Builds the LDP PDUs of the LDP tests with scapy and prints each as hex
# (the LDP bytes only; the tests put them into TCP or UDP). Run with
# /usr/bin/python3 (Debian's scapy).
from scapy.all import raw
from scapy.contrib.ldp import (LDP, LDPHello, LDPInit, LDPKeepAlive, LDPAddress, LDPLabelMM,
                               LDPLabelReqM, LDPNotification)


def show(name, pkt):
    print("%s = %s" % (name, bytes(raw(pkt)).hex()))


show("hello", LDP(id="10.0.0.1") / LDPHello(id=1, params=[15, 1, 0]))
show("init", LDP(id="10.0.0.1") / LDPInit(id=2, params=[180, 0, 0, 0, 0, "10.0.0.2", 0]))
show("keepalive", LDP(id="10.0.0.1") / LDPKeepAlive(id=3))
show("address", LDP(id="10.0.0.1") / LDPAddress(id=4, address=["10.0.0.1", "192.168.1.1"]))
show("label_mapping", LDP(id="10.0.0.1") / LDPLabelMM(id=5, fec=[("10.1.2.0", 24)], label=17))
show("label_request", LDP(id="10.0.0.1") / LDPLabelReqM(id=6, fec=[("10.1.2.0", 24)]))
show("notification", LDP(id="10.0.0.1") / LDPNotification(id=7, status=(1, 0, 10, 5, 0x0100)))
