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

# Slow protocols: LACP and the marker protocol.
from scapy.contrib.slowprot import SlowProtocol
from scapy.contrib.lacp import LACP, MarkerProtocol
slow = Ether(dst="01:80:c2:00:00:02", src="00:11:22:33:44:55", type=0x8809) / SlowProtocol()
show("lacp", slow / LACP(actor_system_priority=32768, actor_system="00:11:22:33:44:55", actor_key=13,
                         actor_port_priority=255, actor_port_number=1, actor_state=0x3d,
                         partner_system_priority=32768, partner_system="00:aa:bb:cc:dd:ee",
                         partner_key=14, partner_port_priority=255, partner_port_number=2, partner_state=0x3f,
                         collector_max_delay=5))
show("marker", Ether(dst="01:80:c2:00:00:02", src="00:11:22:33:44:55", type=0x8809) /
     SlowProtocol(subtype=2) / MarkerProtocol(requester_port=7, requester_system="00:11:22:33:44:55",
                                              requester_transaction_id=0x01020304))

# Cisco VLAN protocols over SNAP.
from scapy.contrib.vtp import VTP, VTPVlanInfo, VTPVlanInfoTlv
from scapy.contrib.dtp import DTP, DTPDomain, DTPStatus, DTPType, DTPNeighbor
from scapy.contrib.vqp import VQP, VQPEntry
from scapy.all import IP, UDP


def cisco_snap(code):
    return Dot3(dst="01:00:0c:cc:cc:cc", src="00:11:22:33:44:55") / LLC(dsap=0xaa, ssap=0xaa, ctrl=3) / SNAP(OUI=0x0c, code=code)


show("vtp_summary", cisco_snap(0x2003) / VTP(ver=1, code=1, followers=1, domnamelen=4, domname=b"lab1",
                                             rev=5, uid="10.0.0.1", timestamp="930301000000",
                                             md5=b"\x01" * 16))
show("vtp_subset", cisco_snap(0x2003) / VTP(ver=1, code=2, seq=1, domnamelen=4, domname=b"lab1", rev=5,
                                            vlaninfo=[VTPVlanInfo(status=0, type=1, vlanid=10, mtu=1500,
                                                                  dot10index=0x100000a, vlanname=b"vlan10",
                                                                  tlvlist=[VTPVlanInfoTlv(type=3, length=1, value=b"\x00\x01")])]))
show("dtp", cisco_snap(0x2004) / DTP(tlvlist=[DTPDomain(domain=b"lab1\x00"), DTPStatus(status=b"\x03"),
                                             DTPType(dtptype=b"\xa5"), DTPNeighbor(neighbor="00:11:22:33:44:55")]))
show("vqp", Ether(dst="00:aa:bb:cc:dd:ee", src="00:11:22:33:44:55") / IP(src="10.0.0.1", dst="10.0.0.2", id=1) /
     UDP(sport=1589, dport=1589) / VQP(type=1, unknown=3, seq=7) / VQPEntry(datatype=0xc01, data="10.0.0.9") /
     VQPEntry(datatype=0xc02, data=b"Fa0/1") / VQPEntry(datatype=0xc08, data="00:11:22:33:44:55"))
