#!/usr/bin/python3
# Builds the packets of the 802.11, radio-header and capture-header printer
# tests with scapy and prints them as hex for pasting into the tests. Run
# with /usr/bin/python3 (Debian's scapy). Headers that scapy has no layer
# for (XChannel, mesh control, PKTAP, NFLOG, ipnet, Symantec) are built by
# hand in the tests.
from scapy.all import (RadioTap, Dot11, Dot11FCS, Dot11QoS, Dot11Beacon, Dot11ProbeReq,
                       Dot11ProbeResp, Dot11AssoReq, Dot11AssoResp, Dot11ReassoReq,
                       Dot11ReassoResp, Dot11Auth, Dot11Deauth, Dot11Disas, Dot11ATIM,
                       Dot11Elt, Dot11EltRates, Dot11EltDSSSet, Dot11WEP, PrismHeader,
                       LLC, SNAP, IP, UDP, Raw, raw)
from scapy.contrib.avs import AVSWLANHeader
from scapy.contrib.ppi_cace import PPI_Dot11Common
from scapy.layers.ppi import PPI
from scapy.layers.dot11 import RadioTapExtendedPresenceMask
from scapy.layers.bluetooth import HCI_PHDR_Hdr, HCI_Hdr, HCI_Command_Hdr


def show(name, pkt):
    print("%s = %s" % (name, bytes(raw(pkt)).hex()))


AP = "00:11:22:33:44:55"
STA = "66:77:88:99:aa:bb"
BC = "ff:ff:ff:ff:ff:ff"
mgmt = Dot11(addr1=BC, addr2=AP, addr3=AP, SC=0x10)
ssid = Dot11Elt(ID=0, info=b"home")
rates = Dot11EltRates(rates=[0x82, 0x84, 0x0b, 0x16])
ds = Dot11EltDSSSet(channel=6)

# Management frames.
show("beacon", mgmt / Dot11Beacon(cap="ESS+privacy", timestamp=1, beacon_interval=100) / ssid / rates / ds)
show("beacon_ibss", mgmt / Dot11Beacon(cap=0) / Dot11EltRates(rates=[]) / ssid / Dot11Elt(ID=0, info=b"second") / rates / Dot11Elt(ID=3, info=b"\x06\x07"))
show("probe_req", Dot11(addr1=BC, addr2=STA, addr3=BC) / Dot11ProbeReq() / ssid / rates)
show("probe_resp", Dot11(addr1=STA, addr2=AP, addr3=AP) / Dot11ProbeResp(cap="ESS+privacy") / ssid / rates / ds)
show("assoc_req", Dot11(addr1=AP, addr2=STA, addr3=AP) / Dot11AssoReq(cap="ESS", listen_interval=10) / ssid / rates)
show("assoc_resp", Dot11(addr1=STA, addr2=AP, addr3=AP) / Dot11AssoResp(cap="ESS+privacy", status=0, AID=0xc001) / rates)
show("reassoc_req", Dot11(addr1=AP, addr2=STA, addr3=AP) / Dot11ReassoReq(cap="ESS", listen_interval=10, current_AP="00:aa:bb:cc:dd:ee") / ssid)
show("reassoc_resp", Dot11(addr1=STA, addr2=AP, addr3=AP) / Dot11ReassoResp(cap="ESS", status=17, AID=2))
show("auth_open_1", Dot11(addr1=AP, addr2=STA, addr3=AP) / Dot11Auth(algo=0, seqnum=1, status=0))
show("auth_open_2", Dot11(addr1=STA, addr2=AP, addr3=AP) / Dot11Auth(algo=0, seqnum=2, status=13))
show("auth_shared_2", Dot11(addr1=STA, addr2=AP, addr3=AP) / Dot11Auth(algo=1, seqnum=2, status=0) / Dot11Elt(ID=16, info=b"x" * 8))
show("auth_shared_3", Dot11(addr1=AP, addr2=STA, addr3=AP) / Dot11Auth(algo=1, seqnum=3, status=0))
show("auth_reserved", Dot11(addr1=AP, addr2=STA, addr3=AP) / Dot11Auth(algo=5, seqnum=4, status=51))
show("deauth", Dot11(addr1=STA, addr2=AP, addr3=AP) / Dot11Deauth(reason=3))
show("disas", Dot11(addr1=STA, addr2=AP, addr3=AP) / Dot11Disas(reason=46))
show("atim", Dot11(addr1=STA, addr2=AP, addr3=AP) / Dot11ATIM())
show("action_ba", Dot11(subtype=13, addr1=STA, addr2=AP, addr3=AP) / Raw(b"\x03\x05"))

# Control frames.
for sub in (3, 7, 8, 9, 10, 11, 12, 13, 14, 15):
    show("ctrl_%d" % sub, Dot11(type=1, subtype=sub, ID=0x1234, addr1=STA, addr2=AP, addr3=AP) / Raw(b"\x05\x00\x34\x12"))

# Data frames.
payload = LLC() / SNAP() / IP(src="10.0.0.1", dst="10.0.0.2", id=1) / UDP(sport=1000, dport=2000) / Raw(b"abcd")
show("data_tods", Dot11(type=2, FCfield="to-DS", addr1=AP, addr2=STA, addr3="00:aa:bb:cc:dd:ee") / payload)
show("data_wds_qos", Dot11(type=2, subtype=8, FCfield="to-DS+from-DS", addr1=AP, addr2=STA, addr3="00:aa:bb:cc:dd:ee", addr4="00:01:02:03:04:05") / Dot11QoS(TID=5) / payload)
show("data_null", Dot11(type=2, subtype=4, addr1=AP, addr2=STA, addr3=AP))
show("data_qos_null", Dot11(type=2, subtype=12, addr1=AP, addr2=STA, addr3=AP) / Dot11QoS())
show("data_wep", Dot11(type=2, FCfield="protected", addr1=AP, addr2=STA, addr3=AP) / Dot11WEP(iv=b"\x01\x02\x03", keyid=2 << 6, wepdata=b"\x00" * 8, icv=0))
show("data_fcs", Dot11FCS(type=2, FCfield="from-DS", addr1=STA, addr2=AP, addr3="00:aa:bb:cc:dd:ee") / payload)
show("data_flags", Dot11(type=2, subtype=1, FCfield="retry+pw-mgt+MD+order", ID=314, addr1=AP, addr2=STA, addr3=AP) / LLC(dsap=0x42, ssap=0x42, ctrl=3) / Raw(b"\x00" * 4))

ack = Dot11(type=1, subtype=13, addr1=STA)

# Radiotap headers.
show("rt_basic", RadioTap(present="Flags+Rate+Channel+dBm_AntSignal", Flags="FCS", Rate=2, ChannelFrequency=2412, ChannelFlags=0x00a0, dBm_AntSignal=-60) /
     Dot11FCS(addr1=BC, addr2=AP, addr3=AP) / Dot11Beacon(cap="ESS") / ssid)
show("rt_mcs", RadioTap(present="TSFT+dBm_AntSignal+dBm_AntNoise+MCS", mac_timestamp=1234, dBm_AntSignal=-40, dBm_AntNoise=-95,
                        knownMCS=0x07, MCS_bandwidth=1, guard_interval=1, MCS_index=7) / Dot11(type=1, subtype=13, addr1=STA))
show("rt_vht", RadioTap(present="Flags+Channel+A_MPDU+VHT", Flags="pad", ChannelFrequency=5180, ChannelFlags=0x0140,
                        A_MPDU_ref=9, KnownVHT=0x0044, PresentVHT=0x04, VHT_bandwidth=4, mcs_nss=b"\x92\x00\x00\x21\x09") /
     Dot11(type=2, subtype=8, FCfield="to-DS", addr1=AP, addr2=STA, addr3=AP) / Dot11QoS() / Raw(b"\x00\x00") / payload)
show("rt_ext", RadioTap(present="Rate+Ext", Rate=22, Ext=[RadioTapExtendedPresenceMask(present="b1")]) / ack)

# AVS, Prism, PPI, Bluetooth H4.
show("prism", PrismHeader() / ack)
show("avs", AVSWLANHeader() / ack)
show("ppi", PPI(headers=[PPI_Dot11Common(Antsignal=-50, Antnoise=-90, Ch_Freq=2437)]) / ack)
show("h4", HCI_PHDR_Hdr(direction=1) / HCI_Hdr() / HCI_Command_Hdr())
