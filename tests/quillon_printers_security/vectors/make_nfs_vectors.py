#!/usr/bin/python3
# Fixtures of the RPC and NFS tests, built with scapy (run with
# /usr/bin/python3): NFS version 3 calls and their replies over UDP
# (10.0.0.1.800 > 10.0.0.2.2049 and back), and portmap calls for -T rpc.
# Prints one C++ constant per frame.
from scapy.all import Ether, IP, IPv6, UDP, raw
from scapy.contrib.oncrpc import RPC, RPC_Call, RPC_Reply, Auth_Unix
from scapy.contrib.nfs import (GETATTR_Call, GETATTR_Reply, Fattr3, File_Object, LOOKUP_Call,
                               LOOKUP_Reply, READ_Call, READ_Reply, WRITE_Call, WRITE_Reply,
                               ACCESS_Call, ACCESS_Reply, FSINFO_Call, FSINFO_Reply,
                               PATHCONF_Call, PATHCONF_Reply, READDIRPLUS_Call, Object_Name)
from scapy.contrib.nfs import (SETATTR_Call, SETATTR_Reply, Sattr3, WCC_Attr, CREATE_Call,
                               CREATE_Reply, READDIR_Call, READDIR_Reply, FSSTAT_Call, FSSTAT_Reply,
                               READLINK_Call, READLINK_Reply, LINK_Call, LINK_Reply, REMOVE_Call,
                               REMOVE_Reply, RENAME_Call, RENAME_Reply, COMMIT_Call, COMMIT_Reply)
from scapy.contrib.portmap import GETPORT_Call, GETPORT_Reply, DUMP_Call

def name(s):
    return Object_Name(length=len(s), _name=s, fill=bytes(-len(s) % 4))

E = Ether(src="02:00:00:00:00:01", dst="02:00:00:00:00:02")

def call(xid, proc, body, vers=3, src="10.0.0.1", dst="10.0.0.2", sport=800, dport=2049, prog=100003):
    c = RPC_Call(program=prog, pversion=vers, procedure=proc, aflavor=1,
                 a_unix=Auth_Unix(stamp=7, mname=name(b"client"), uid=1000, gid=100))
    return E / IP(src=src, dst=dst, id=1) / UDP(sport=sport, dport=dport) / RPC(xid=xid, mtype=0) / c / body

def reply(xid, body, src="10.0.0.2", dst="10.0.0.1", sport=2049, dport=800):
    return E / IP(src=src, dst=dst, id=2) / UDP(sport=sport, dport=dport) / RPC(xid=xid, mtype=1) / RPC_Reply() / body

fh = File_Object(length=32, fh=bytes([0, 0, 0, 0, 0, 0, 8, 1]) + bytes(4) + bytes([0, 0, 0x12, 0x34]) + bytes(16))
fh30 = File_Object(length=30, fh=bytes([1, 0, 0, 0, 0, 0, 8, 1]) + bytes(4) + bytes([0, 0, 0x12, 0x34]) + bytes(14), fill=b"\0\0")
attrs = Fattr3(type=1, mode=0o644, nlink=1, uid=1000, gid=100, size=5000, used=8192, rdev=[0, 0],
               fsid=0x42, fileid=0x1234, atime_s=1600000000, atime_ns=5, mtime_s=1600000001,
               mtime_ns=500000000, ctime_s=1600000002, ctime_ns=999999999)

frames = {}
frames["GETATTR_CALL"] = call(0x1001, 1, GETATTR_Call(filehandle=fh))
frames["GETATTR_REPLY"] = reply(0x1001, GETATTR_Reply(status=0, attributes=attrs))
frames["LOOKUP_CALL"] = call(0x1002, 3, LOOKUP_Call(dir=fh, filename=name(b"notes.txt")))
frames["LOOKUP_REPLY_ERR"] = reply(0x1002, LOOKUP_Reply(status=2))
frames["READ_CALL_FH30"] = call(0x1003, 6, READ_Call(filehandle=fh30, offset=0x100000000, count=4096))
frames["READ_REPLY"] = reply(0x1003, READ_Reply(status=0, attributes_follow=1, attributes=attrs, count=4, eof=1, data_length=4, data=b"abcd"))
frames["WRITE_CALL"] = call(0x1004, 7, WRITE_Call(filehandle=fh, offset=8192, count=4, stable=2, length=4, contents=b"wxyz"))
frames["WRITE_REPLY"] = reply(0x1004, WRITE_Reply(status=0, af_before=0, af_after=0, count=4, committed=2, verifier=0))
frames["ACCESS_CALL"] = call(0x1005, 4, ACCESS_Call(filehandle=fh, check_access=0x06))
frames["ACCESS_REPLY"] = reply(0x1005, ACCESS_Reply(status=0, attributes_follow=0, access_rights=0x06))
frames["FSINFO_CALL"] = call(0x1006, 19, FSINFO_Call(filehandle=fh))
frames["FSINFO_REPLY"] = reply(0x1006, FSINFO_Reply(status=0, attributes_follow=0, rtmax=65536, rtpref=32768, rtmult=4096, wtmax=65536, wtpref=32768, wtmult=4096, dtpref=8192, maxfilesize=2**40, timedelta_s=0, timedelta_ns=5, properties=0x1b))
frames["PATHCONF_CALL"] = call(0x1007, 20, PATHCONF_Call(filehandle=fh))
frames["PATHCONF_REPLY"] = reply(0x1007, PATHCONF_Reply(status=0, attributes_follow=0, linkmax=32000, name_max=255, no_trunc=0, chown_restricted=0, case_insensitive=0, case_preserving=0))
frames["READDIRPLUS_CALL"] = call(0x1008, 17, READDIRPLUS_Call(filehandle=fh, cookie=0, verifier=0x0102030405060708, dircount=512, maxcount=4096))
wcc = WCC_Attr(size=4096, mtime_s=1600000001, mtime_ns=7, ctime_s=1600000002, ctime_ns=8)
frames["SETATTR_CALL"] = call(0x1101, 2, SETATTR_Call(filehandle=fh, attributes=Sattr3(set_mode=1, mode=0o600, set_uid=1, uid=7, set_atime=2, atime_s=100, atime_ns=5)))
frames["SETATTR_REPLY"] = reply(0x1101, SETATTR_Reply(status=0, af_before=1, attributes_before=wcc, af_after=1, attributes_after=attrs))
frames["CREATE_CALL"] = call(0x1102, 8, CREATE_Call(dir=fh, filename=name(b"new"), create_mode=0, attributes=Sattr3()))
frames["CREATE_REPLY"] = reply(0x1102, CREATE_Reply(status=0, handle_follows=1, filehandle=fh, attributes_follow=1, attributes=attrs, af_before=0, af_after=0))
frames["READDIR_CALL"] = call(0x1103, 16, READDIR_Call(filehandle=fh, cookie=5, verifier=0x0102030405060708, count=1024))
frames["READDIR_REPLY"] = reply(0x1103, READDIR_Reply(status=0, attributes_follow=0, verifier=0x0102030405060708, value_follows=0, eof=1))
frames["FSSTAT_CALL"] = call(0x1104, 18, FSSTAT_Call(filehandle=fh))
frames["FSSTAT_REPLY"] = reply(0x1104, FSSTAT_Reply(status=0, attributes_follow=0, tbytes=10**9, fbytes=5 * 10**8, abytes=4 * 10**8, tfiles=1000, ffiles=500, afiles=400, invarsec=0))
frames["READLINK_CALL"] = call(0x1105, 5, READLINK_Call(filehandle=fh))
frames["READLINK_REPLY"] = reply(0x1105, READLINK_Reply(status=0, attributes_follow=0, filename=name(b"/target")))
frames["LINK_CALL"] = call(0x1106, 15, LINK_Call(filehandle=fh, link_dir=fh, link_name=name(b"hard")))
frames["LINK_REPLY"] = reply(0x1106, LINK_Reply(status=0, af_file=0, af_link_before=0, af_link_after=0))
frames["REMOVE_CALL"] = call(0x1107, 12, REMOVE_Call(dir=fh, filename=name(b"old")))
frames["REMOVE_REPLY"] = reply(0x1107, REMOVE_Reply(status=13, af_before=0, af_after=0))
frames["RENAME_CALL"] = call(0x1108, 14, RENAME_Call(dir_from=fh, name_from=name(b"a"), dir_to=fh, name_to=name(b"b")))
frames["RENAME_REPLY"] = reply(0x1108, RENAME_Reply(status=0))
frames["COMMIT_CALL"] = call(0x1109, 21, COMMIT_Call(filehandle=fh, offset=0, count=8192))
frames["COMMIT_REPLY"] = reply(0x1109, COMMIT_Reply(status=0, af_before=0, af_after=0, verifier=0))
frames["GETPORT_CALL"] = call(0x2001, 3, GETPORT_Call(prog=100003, vers=3, prot=17, port=0), vers=2, sport=900, dport=111, prog=100000)
frames["GETPORT_REPLY"] = reply(0x2001, GETPORT_Reply(port=2049), sport=111, dport=900)
frames["DUMP_CALL"] = call(0x2002, 4, DUMP_Call(), vers=2, sport=900, dport=111, prog=100000)

for name, f in frames.items():
    print("const char *const %s =\n    \"%s\";" % (name, raw(f).hex()))
