#!/usr/bin/python3
# Builds the packets of the LLDP, CDP and spanning-tree printer tests with
# scapy and prints them as hex for pasting into the tests. Run with
# /usr/bin/python3 (Debian's scapy). Organisation TLV data, RSTP, MSTP and
# SPB parts are built by hand in the tests.
from scapy.all import Ether, Dot3, LLC, SNAP, STP, raw
from scapy.contrib.lldp import (LLDPDUChassisID, LLDPDUPortID, LLDPDUTimeToLive,
                                LLDPDUSystemName, LLDPDUSystemDescription,
                                LLDPDUSystemCapabilities, LLDPDUManagementAddress,
                                LLDPDUPortDescription, LLDPDUEndOfLLDPDU)
from scapy.contrib.cdp import (CDPv2_HDR, CDPMsgDeviceID, CDPMsgAddr, CDPAddrRecordIPv4,
                               CDPAddrRecordIPv6, CDPMsgCapabilities, CDPMsgIPPrefix,
                               CDPMsgPower, CDPMsgDuplex, CDPMsgNativeVLAN, CDPMsgPortID,
                               CDPMsgSoftwareVersion, CDPMsgPlatform)


def show(name, pkt):
    print("%s = %s" % (name, bytes(raw(pkt)).hex()))


# LLDP base TLVs.
eth = Ether(dst="01:80:c2:00:00:0e", src="00:11:22:33:44:55", type=0x88cc)
show("lldp_base", eth / LLDPDUChassisID(subtype=4, id="00:11:22:33:44:55") /
     LLDPDUPortID(subtype=5, id=b"eth0") / LLDPDUTimeToLive(ttl=120) /
     LLDPDUSystemName(system_name=b"switch1") / LLDPDUEndOfLLDPDU())
show("lldp_more", eth / LLDPDUChassisID(subtype=7, id=b"local-id") /
     LLDPDUPortID(subtype=3, id="00:aa:bb:cc:dd:ee") / LLDPDUTimeToLive(ttl=60) /
     LLDPDUPortDescription(description=b"uplink") /
     LLDPDUSystemDescription(description=b"Linux 6.1") /
     LLDPDUSystemCapabilities(router_available=1, mac_bridge_available=1, router_enabled=1) /
     LLDPDUManagementAddress(management_address_subtype=1, management_address=b"\x0a\x00\x00\x01",
                             interface_numbering_subtype=2, interface_number=3,
                             object_id=b"\x2b\x06\x01") / LLDPDUEndOfLLDPDU())

# CDP.
show("cdp", Dot3(dst="01:00:0c:cc:cc:cc", src="00:11:22:33:44:55") / LLC(dsap=0xaa, ssap=0xaa, ctrl=3) / SNAP(OUI=0x0c, code=0x2000) / CDPv2_HDR(vers=2, ttl=180, msg=[
    CDPMsgDeviceID(val=b"router1"),
    CDPMsgAddr(addr=[CDPAddrRecordIPv4(addr="10.0.0.1"), CDPAddrRecordIPv6(addr="2001:db8::1")]),
    CDPMsgPortID(iface=b"Gi0/1"),
    CDPMsgCapabilities(cap=0x29),
    CDPMsgSoftwareVersion(val=b"IOS 15.2\nRelease"),
    CDPMsgPlatform(val=b"C2960"),
    CDPMsgIPPrefix(prefix="192.168.1.0", plen=24),
    CDPMsgNativeVLAN(vlan=10),
    CDPMsgDuplex(duplex=1),
    CDPMsgPower(power=8000)]))

# Spanning tree: a configuration BPDU over LLC.
show("stp_config", Dot3(dst="01:80:c2:00:00:00", src="00:11:22:33:44:55") / LLC(dsap=0x42, ssap=0x42, ctrl=3) / STP(rootid=0x8000, rootmac="00:11:22:33:44:55", pathcost=4,
                       bridgeid=0x8001, bridgemac="00:aa:bb:cc:dd:ee", portid=0x8002,
                       age=1, maxage=20, hellotime=2, fwddelay=15, bpduflags=0x01))
