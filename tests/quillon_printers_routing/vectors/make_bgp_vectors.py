#!/usr/bin/python3
# Builds the BGP messages of the BGP tests with scapy and prints each as
# hex (the BGP bytes only; the tests put them into TCP segments). Run with
# /usr/bin/python3 (Debian's scapy).
from scapy.all import raw
from scapy.contrib import bgp
from scapy.contrib.bgp import (BGPHeader, BGPOpen, BGPOptParam, BGPCapMultiprotocol,
                               BGPCapGracefulRestart, BGPCapFourBytesASN, BGPCapGeneric,
                               BGPKeepAlive, BGPNotification, BGPRouteRefresh, BGPUpdate,
                               BGPPathAttr, BGPPAOrigin, BGPPAASPath, BGPPANextHop,
                               BGPPAMultiExitDisc, BGPPALocalPref, BGPPAAtomicAggregate,
                               BGPPAAggregator, BGPPACommunity, BGPPAOriginatorID,
                               BGPPAClusterList, BGPPAMPReachNLRI, BGPPAMPUnreachNLRI,
                               BGPPAMPUnreachNLRI_IPv6, BGPPAExtComms, BGPPAExtCommunity,
                               BGPPAExtCommTwoOctetASSpecific, BGPPAExtCommIPv4AddressSpecific,
                               BGPPAAS4BytesPath, BGPNLRI_IPv4, BGPNLRI_IPv6)


def show(name, pkt):
    print("%s = %s" % (name, bytes(raw(pkt)).hex()))


show("open", BGPHeader(type=1) / BGPOpen(my_as=65001, hold_time=180, bgp_id="10.0.0.1", opt_params=[
    BGPOptParam(param_type=2, param_value=BGPCapMultiprotocol(afi=1, safi=1)),
    BGPOptParam(param_type=2, param_value=BGPCapGeneric(code=2, length=0)),
    BGPOptParam(param_type=2, param_value=BGPCapGracefulRestart(restart_flags=0x8, restart_time=120,
        entries=[BGPCapGracefulRestart.GRTuple(afi=1, safi=1, flags=0x80)])),
    BGPOptParam(param_type=2, param_value=BGPCapFourBytesASN(asn=131072)),
    BGPOptParam(param_type=2, param_value=BGPCapGeneric(code=70, length=2, cap_data=b"\x01\x02")),
]))
show("keepalive", BGPHeader(type=4))
show("notification", BGPHeader(type=3) / BGPNotification(error_code=2, error_subcode=2))
show("route_refresh", BGPHeader(type=5) / BGPRouteRefresh(afi=2, safi=1))

update = BGPHeader(type=2) / BGPUpdate(
    withdrawn_routes=[BGPNLRI_IPv4(prefix="192.0.2.0/24")],
    path_attr=[
        BGPPathAttr(type_flags=0x40, type_code=1, attribute=BGPPAOrigin(origin=0)),
        BGPPathAttr(type_flags=0x40, type_code=2, attribute=BGPPAASPath(segments=[
            BGPPAASPath.ASPathSegment(segment_type=2, segment_value=[65001, 65002]),
            BGPPAASPath.ASPathSegment(segment_type=1, segment_value=[7, 8])])),
        BGPPathAttr(type_flags=0x40, type_code=3, attribute=BGPPANextHop(next_hop="10.0.0.1")),
        BGPPathAttr(type_flags=0x80, type_code=4, attribute=BGPPAMultiExitDisc(med=50)),
        BGPPathAttr(type_flags=0x40, type_code=5, attribute=BGPPALocalPref(local_pref=200)),
        BGPPathAttr(type_flags=0x40, type_code=6),
        BGPPathAttr(type_flags=0xc0, type_code=7, attribute=BGPPAAggregator(aggregator_asn=65001,
                                                                          speaker_address="10.0.0.9")),
        BGPPathAttr(type_flags=0xc0, type_code=8, attribute=BGPPACommunity(community=(65000 << 16) | 100)),
        BGPPathAttr(type_flags=0x80, type_code=9, attribute=BGPPAOriginatorID(originator_id="10.0.0.7")),
        BGPPathAttr(type_flags=0x80, type_code=10, attribute=BGPPAClusterList(cluster_list=[0x0a000001, 0x0a000002])),
        BGPPathAttr(type_flags=0xc0, type_code=16, attribute=BGPPAExtComms(extended_communities=[
            BGPPAExtCommunity(type_high=0, type_low=2, value=BGPPAExtCommTwoOctetASSpecific(
                global_administrator=65000, local_administrator=100)),
            BGPPAExtCommunity(type_high=1, type_low=2, value=BGPPAExtCommIPv4AddressSpecific(
                global_administrator=0x0a000001, local_administrator=7))])),
    ],
    nlri=[BGPNLRI_IPv4(prefix="10.1.0.0/16"), BGPNLRI_IPv4(prefix="10.2.3.0/24")])
show("update", update)

show("mp_reach_v6", BGPHeader(type=2) / BGPUpdate(path_attr=[
    BGPPathAttr(type_flags=0x40, type_code=1, attribute=BGPPAOrigin(origin=2)),
    BGPPathAttr(type_flags=0x80, type_code=14, attribute=BGPPAMPReachNLRI(
        afi=2, safi=1, nh_addr_len=16, nh_v6_addr="2001:db8::1", reserved=0,
        nlri=[BGPNLRI_IPv6(prefix="2001:db8:1::/48")]))]))
show("mp_unreach_v6", BGPHeader(type=2) / BGPUpdate(path_attr=[
    BGPPathAttr(type_flags=0x80, type_code=15, attribute=BGPPAMPUnreachNLRI(
        afi=2, safi=1, afi_safi_specific=BGPPAMPUnreachNLRI_IPv6(
            withdrawn_routes=[BGPNLRI_IPv6(prefix="2001:db8:2::/48")])))]))
show("eor_v6", BGPHeader(type=2) / BGPUpdate(path_attr=[
    BGPPathAttr(type_flags=0x80, type_code=15, attribute=BGPPAMPUnreachNLRI(afi=2, safi=1))]))

bgp.bgp_module_conf.use_2_bytes_asn = False
show("as4_path", BGPHeader(type=2) / BGPUpdate(path_attr=[
    BGPPathAttr(type_flags=0x40, type_code=2, attribute=BGPPAAS4BytesPath(segments=[
        BGPPAAS4BytesPath.ASPathSegment(segment_type=2, segment_value=[131072, 65001])]))]))
