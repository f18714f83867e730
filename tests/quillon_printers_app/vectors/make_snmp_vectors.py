#!/usr/bin/python3
# Writes snmp_vectors.h: SNMP messages in UDP over IPv4, versions 1 and 2c with
# scapy's SNMP classes, version 3 from its BER objects; hand-made BER
# elements are in the tests.
# Run: /usr/bin/python3 make_snmp_vectors.py > snmp_vectors.h
import warnings
warnings.filterwarnings("ignore")
from scapy.all import IP, UDP, Raw, raw
from scapy.layers.snmp import (SNMP, SNMPget, SNMPnext, SNMPresponse, SNMPset, SNMPtrapv1,
                               SNMPbulk, SNMPinform, SNMPtrapv2, SNMPvarbind)
from scapy.asn1.asn1 import (ASN1_SEQUENCE, ASN1_INTEGER, ASN1_STRING, ASN1_OID, ASN1_NULL,
                             ASN1_IPADDRESS, ASN1_COUNTER32, ASN1_GAUGE32, ASN1_TIME_TICKS)

out = []

def emit(name, payload, comment, dport=161, sport=40000):
    pkt = IP(src="10.0.0.1", dst="10.0.0.2", id=1) / UDP(sport=sport, dport=dport) / Raw(raw(payload))
    out.append("// " + comment)
    out.append('inline const char *const %s = "%s";' % (name, raw(pkt).hex()))

SYSNAME = "1.3.6.1.2.1.1.5.0"
SYSDESCR = "1.3.6.1.2.1.1.1.0"

emit("V1_GET", SNMP(version=0, community="public", PDU=SNMPget(id=1, varbindlist=[SNMPvarbind(oid=SYSNAME)])),
     "v1 GetRequest, community public, system.sysName.0")
emit("V1_GET_PRIVATE", SNMP(version=0, community="private", PDU=SNMPget(id=2, varbindlist=[SNMPvarbind(oid=SYSNAME)])),
     "v1 GetRequest, community private")
emit("V2_NEXT", SNMP(version=1, community="public", PDU=SNMPnext(id=3, varbindlist=[
        SNMPvarbind(oid="1.3.6.1.4.1.9.9"), SNMPvarbind(oid="1.3.6.1.6.3.1.1.5.1")])),
     "v2c GetNextRequest, E:cisco.9 and S:1.1.5.1")
emit("V2_RESPONSE", SNMP(version=1, community="public", PDU=SNMPresponse(id=3, error=2, error_index=1, varbindlist=[
        SNMPvarbind(oid=SYSDESCR, value=ASN1_STRING(b"quillon agent")),
        SNMPvarbind(oid="1.3.6.1.2.1.2.2.1.10.1", value=ASN1_COUNTER32(12345)),
        SNMPvarbind(oid="1.3.6.1.2.1.2.2.1.5.1", value=ASN1_GAUGE32(100000000)),
        SNMPvarbind(oid="1.3.6.1.2.1.1.3.0", value=ASN1_TIME_TICKS(4242)),
        SNMPvarbind(oid="1.3.6.1.2.1.4.20.1.1.10.0.0.2", value=ASN1_IPADDRESS("10.0.0.2")),
        SNMPvarbind(oid="1.3.6.1.2.1.1.2.0", value=ASN1_OID("1.3.6.1.4.1.8072.3.2.10")),
        SNMPvarbind(oid="1.3.6.1.2.1.1.7.0", value=ASN1_INTEGER(72)),
        SNMPvarbind(oid="1.3.6.1.2.1.1.4.0", value=ASN1_STRING(b"\x01\x02x")),
        SNMPvarbind(oid="1.3.6.1.2.1.1.6.0", value=ASN1_NULL(0))])),
     "v2c GetResponse, noSuchName at 1, values of each kind")
emit("V2_SET", SNMP(version=1, community="private", PDU=SNMPset(id=4, varbindlist=[
        SNMPvarbind(oid="1.3.6.1.2.1.1.6.0", value=ASN1_STRING(b"lab"))])),
     "v2c SetRequest, sysLocation.0")
emit("V2_BULK", SNMP(version=1, community="public", PDU=SNMPbulk(id=5, non_repeaters=1, max_repetitions=10,
        varbindlist=[SNMPvarbind(oid="1.3.6.1.2.1.2.2")])),
     "v2c GetBulk, non-repeaters 1, max-repetitions 10")
emit("V2_INFORM", SNMP(version=1, community="public", PDU=SNMPinform(id=6, varbindlist=[
        SNMPvarbind(oid="1.3.6.1.2.1.1.3.0", value=ASN1_TIME_TICKS(100)),
        SNMPvarbind(oid="1.3.6.1.6.3.1.1.4.1.0", value=ASN1_OID("1.3.6.1.6.3.1.1.5.1"))])),
     "v2c InformRequest", dport=162)
emit("V2_TRAP", SNMP(version=1, community="public", PDU=SNMPtrapv2(id=7, varbindlist=[
        SNMPvarbind(oid="1.3.6.1.2.1.1.3.0", value=ASN1_TIME_TICKS(100))])),
     "v2c SNMPv2-Trap", dport=162)
emit("V1_TRAP", SNMP(version=0, community="public", PDU=SNMPtrapv1(enterprise="1.3.6.1.4.1.9.1.1",
        agent_addr="10.0.0.1", generic_trap=6, specific_trap=3, time_stamp=1234, varbindlist=[
        SNMPvarbind(oid="1.3.6.1.2.1.2.2.1.1.2", value=ASN1_INTEGER(2))])),
     "v1 Trap, enterpriseSpecific 3", dport=162)
emit("V1_TRAP_LINKDOWN", SNMP(version=0, community="public", PDU=SNMPtrapv1(enterprise="1.3.6.1.4.1.9",
        agent_addr="10.0.0.1", generic_trap=2, specific_trap=0, time_stamp=5)),
     "v1 Trap, linkDown", dport=162)
emit("V2_WITH_V1_TRAP", SNMP(version=1, community="public", PDU=SNMPtrapv1(enterprise="1.3.6.1.4.1.9",
        agent_addr="10.0.0.1", generic_trap=0, specific_trap=0, time_stamp=5)),
     "v2c message carrying a version 1 Trap", dport=162)
emit("V1_WITH_BULK", SNMP(version=0, community="public", PDU=SNMPbulk(id=8, non_repeaters=0, max_repetitions=1,
        varbindlist=[SNMPvarbind(oid=SYSNAME)])),
     "v1 message carrying a GetBulk")

# Version 3 from BER objects: header data, USM parameters, scoped PDU.
def v3(flags, pdu_bytes, user=b"alice", model=3):
    global_data = ASN1_SEQUENCE([ASN1_INTEGER(77), ASN1_INTEGER(65507), ASN1_STRING(bytes([flags])),
                                 ASN1_INTEGER(model)])
    usm = ASN1_SEQUENCE([ASN1_STRING(bytes.fromhex("80001f8880e9bd0c1d12667a5100000000")),
                         ASN1_INTEGER(7), ASN1_INTEGER(1234), ASN1_STRING(user),
                         ASN1_STRING(bytes(12) if flags & 1 else b""),
                         ASN1_STRING(bytes(8) if flags & 2 else b"")])
    # The scoped PDU: engine id, context name, then the PDU bytes.
    inner = raw(ASN1_STRING(bytes.fromhex("80001f8880e9bd0c1d"))) + raw(ASN1_STRING(b"")) + pdu_bytes
    body = raw(ASN1_INTEGER(3)) + raw(global_data) + raw(ASN1_STRING(raw(usm))) + seq(inner)
    return seq(body)

def seq(body):
    """A SEQUENCE around bytes, in the short or the one-byte long length form."""
    return (bytes([0x30, 0x81, len(body)]) if len(body) > 127 else bytes([0x30, len(body)])) + body

get_pdu = raw(SNMPget(id=9, varbindlist=[SNMPvarbind(oid=SYSNAME)]))
emit("V3_GET", v3(0x07, get_pdu), "v3 GetRequest, authPriv and reportable, user alice")
emit("V3_NOAUTH", v3(0x04, get_pdu), "v3 GetRequest, noAuthNoPriv, reportable")
emit("V3_BAD_FLAGS", v3(0x02, get_pdu), "v3 with privacy but no authentication")
emit("V3_MODEL_2", v3(0x04, get_pdu, model=2), "v3 with security model 2")

# For the MIB module of the tests (snmp_mibs/QUILLON-TEST-MIB, enterprise
# 99999).
QT = "1.3.6.1.4.1.99999."
emit("MIB_RESPONSE", SNMP(version=1, community="public", PDU=SNMPresponse(id=10, varbindlist=[
        SNMPvarbind(oid=QT + "1.0", value=ASN1_INTEGER(2)),
        SNMPvarbind(oid=QT + "2.0", value=ASN1_INTEGER(200)),
        SNMPvarbind(oid=QT + "2.0", value=ASN1_STRING(b"x")),
        SNMPvarbind(oid=QT + "3.1.1.1", value=ASN1_INTEGER(5)),
        SNMPvarbind(oid=QT + "3.1.2.1", value=ASN1_STRING(b"abc")),
        SNMPvarbind(oid=QT + "3.1.2.1", value=ASN1_STRING(b"123456789")),
        SNMPvarbind(oid=QT + "7.7", value=ASN1_INTEGER(1)),
        SNMPvarbind(oid="1.3.6.1.2.1.1.5.0", value=ASN1_STRING(b"host")),
        SNMPvarbind(oid=QT + "1.0", value=ASN1_OID(QT + "2"))])),
     "GetResponse of the test module's objects: enum, out of range, wrong type, no access, sizes")
emit("MIB_SET", SNMP(version=1, community="private", PDU=SNMPset(id=11, varbindlist=[
        SNMPvarbind(oid=QT + "1.0", value=ASN1_INTEGER(1)),
        SNMPvarbind(oid=QT + "2.0", value=ASN1_INTEGER(50))])),
     "SetRequest of a read-only and a read-write object")
emit("MIB_TRAP", SNMP(version=1, community="public", PDU=SNMPtrapv2(id=12, varbindlist=[
        SNMPvarbind(oid=QT + "3.1.2.1", value=ASN1_STRING(b"abc")),
        SNMPvarbind(oid=QT + "3.1.1.1", value=ASN1_INTEGER(5))])),
     "V2Trap with a notifiable column and a not-accessible index", dport=162)

print("// Generated by make_snmp_vectors.py; do not edit.")
print("#ifndef TESTS_SNMP_VECTORS_H\n#define TESTS_SNMP_VECTORS_H\n")
print("\n".join(out))
print("\n#endif")
