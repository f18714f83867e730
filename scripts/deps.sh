#!/usr/bin/env bash
# Installs what the build and the tests need, only what is missing.
set -euo pipefail
need=()
for pkg in build-essential cmake ninja-build clang libclang-rt-14-dev \
           libgtest-dev libgmock-dev libbenchmark-dev \
           libssl-dev libsmi2-dev flex bison iproute2 python3 python3-dpkt; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
# scapy without its recommendations (they pull in a capture library).
norec=()
dpkg -s python3-scapy >/dev/null 2>&1 || norec+=(python3-scapy)
# DNS and DHCP test traffic: dig, dnsmasq and dhclient (no service is
# started).
for pkg in bind9-dnsutils dnsmasq-base isc-dhcp-client; do
  dpkg -s "$pkg" >/dev/null 2>&1 || norec+=("$pkg")
done
# FRR for the EIGRP live test, without recommendations and without its
# service: the test runs its daemons in namespaces of its own.
nostart=()
dpkg -s frr >/dev/null 2>&1 || nostart+=(frr)
# Redis for the RESP live test, likewise without its service.
for pkg in redis-server redis-tools; do
  dpkg -s "$pkg" >/dev/null 2>&1 || nostart+=("$pkg")
done
# Text, time, TFTP and Telnet live tests: chronyd as NTP server and client, curl
# against python3's http.server, tftp against in.tftpd, the telnet client (no
# service is started).
for pkg in chrony curl tftp-hpa tftpd-hpa telnet; do
  dpkg -s "$pkg" >/dev/null 2>&1 || nostart+=("$pkg")
done
# Security-printer live tests: an AoE target, a Kerberos KDC and client,
# an 802.1X authenticator and supplicant, an SNMP agent and its tools, two
# IKE daemons (no service is started).
for pkg in vblade krb5-kdc krb5-admin-server krb5-user hostapd wpasupplicant snmpd snmp \
           strongswan-charon strongswan-swanctl; do
  dpkg -s "$pkg" >/dev/null 2>&1 || nostart+=("$pkg")
done
# File-sharing live tests: Samba (SMB1, NetBIOS), rpcbind and rpcinfo,
# OpenAFS's database servers and clients (no service is started).
for pkg in samba smbclient rpcbind openafs-dbserver; do
  dpkg -s "$pkg" >/dev/null 2>&1 || nostart+=("$pkg")
done
# OpenFlow live test: Open vSwitch and its test controller (no service is
# started).
for pkg in openvswitch-switch openvswitch-testcontroller; do
  dpkg -s "$pkg" >/dev/null 2>&1 || nostart+=("$pkg")
done
if [ ${#need[@]} -gt 0 ] || [ ${#norec[@]} -gt 0 ] || [ ${#nostart[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  export DEBIAN_FRONTEND=noninteractive
  [ ${#need[@]} -gt 0 ] && $SUDO apt-get install -y -qq "${need[@]}"
  [ ${#norec[@]} -gt 0 ] && $SUDO apt-get install -y -qq --no-install-recommends "${norec[@]}"
  if [ ${#nostart[@]} -gt 0 ]; then
    added_policy=""
    if [ ! -e /usr/sbin/policy-rc.d ]; then
      printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
      $SUDO chmod +x /usr/sbin/policy-rc.d
      added_policy=1
    fi
    $SUDO apt-get install -y -qq --no-install-recommends "${nostart[@]}"
    [ -n "$added_policy" ] && $SUDO rm -f /usr/sbin/policy-rc.d
  fi
fi
exit 0
