// Sun RPC calls (-T rpc) and NFS version 2 and 3: calls with their
// arguments, the table of recent calls, and replies with their results.
//
// An NFS reply carries no procedure number: the reply printer finds the
// call with the same xid between the same two hosts in the request table
// and prints the result by that call's procedure and version.
#include <stdio.h>
#include <string.h>

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "engine/transport-hooks.h"
#include "printers/security/net-addresses.h"
#include "printers/security/nfs.h"
#include "printers/security/nfs-handle.h"

namespace {

const char TRUNCATED[] = " [|nfs]";

const value_name sunrpc_proc_names[] = {
    {0, "null"}, {1, "set"}, {2, "unset"}, {3, "getport"}, {4, "dump"}, {5, "call"}, {0, nullptr},
};

const uint32_t nfs_v2_to_v3_proc[26] = {0, 1, 2, 25, 3, 5, 6, 25, 7, 8, 12, 14, 15,
                                        10, 9, 13, 16, 18, 25, 25, 25, 25, 25, 25, 25, 25};

const value_name nfs_proc_names[] = {
    {0, "null"},     {1, "getattr"},   {2, "setattr"},  {3, "lookup"},       {4, "access"},
    {5, "readlink"}, {6, "read"},      {7, "write"},    {8, "create"},       {9, "mkdir"},
    {10, "symlink"}, {11, "mknod"},    {12, "remove"},  {13, "rmdir"},       {14, "rename"},
    {15, "link"},    {16, "readdir"},  {17, "readdirplus"}, {18, "fsstat"},  {19, "fsinfo"},
    {20, "pathconf"}, {21, "commit"},  {25, "nop"},     {0, nullptr},
};

const value_name nfs_file_type_names[] = {
    {0, "NON"}, {1, "REG"}, {2, "DIR"}, {3, "BLK"}, {4, "CHR"}, {5, "LNK"}, {7, "FIFO"}, {0, nullptr},
};

const value_name nfs_stable_how_names[] = {
    {0, "unstable"}, {1, "datasync"}, {2, "filesync"}, {0, nullptr},
};

const value_name rpc_auth_status_names[] = {
    {0, "OK"},
    {1, "Bogus Credentials (seal broken)"},
    {2, "Rejected Credentials (client should begin new session)"},
    {3, "Bogus Verifier (seal broken)"},
    {4, "Verifier expired or was replayed"},
    {5, "Credentials are too weak"},
    {6, "Bogus response verifier"},
    {7, "Unknown failure"},
    {0, nullptr},
};

const value_name rpc_accept_status_names[] = {
    {1, "PROG_UNAVAIL"}, {2, "PROG_MISMATCH"}, {3, "PROC_UNAVAIL"},
    {4, "GARBAGE_ARGS"}, {5, "SYSTEM_ERR"},    {0, nullptr},
};

const value_name nfs_status_names[] = {
    {1, "Operation not permitted"},
    {2, "No such file or directory"},
    {5, "Input/output error"},
    {6, "Device not configured"},
    {11, "Resource deadlock avoided"},
    {12, "Cannot allocate memory"},
    {13, "Permission denied"},
    {17, "File exists"},
    {18, "Cross-device link"},
    {19, "Operation not supported by device"},
    {20, "Not a directory"},
    {21, "Is a directory"},
    {22, "Invalid argument"},
    {26, "Text file busy"},
    {27, "File too large"},
    {28, "No space left on device"},
    {30, "Read-only file system"},
    {31, "Too many links"},
    {45, "Operation not supported"},
    {62, "Too many levels of symbolic links"},
    {63, "File name too long"},
    {66, "Directory not empty"},
    {69, "Disc quota exceeded"},
    {70, "Stale NFS file handle"},
    {71, "Too many levels of remote in path"},
    {99, "Write cache flushed to disk"},
    {10001, "Illegal NFS file handle"},
    {10002, "Update synchronization mismatch"},
    {10003, "READDIR/READDIRPLUS cookie is stale"},
    {10004, "Operation not supported"},
    {10005, "Buffer or request is too small"},
    {10006, "Unspecified error on server"},
    {10007, "Object of that type not supported"},
    {10008, "Request couldn't be completed in time"},
    {0, nullptr},
};

// One recent call.
struct nfs_request {
    uint32_t xid;        // as it lies in the packet
    uint32_t ip_version; // 0 empty, 4 or 6
    uint8_t client[16];  // source of the call
    uint8_t server[16];  // destination of the call
    uint32_t proc;       // as carried in the call
    uint32_t vers;       // program version of the call
};

const int NFS_REQUEST_SLOTS = 64;
nfs_request nfs_request_table[NFS_REQUEST_SLOTS];
int nfs_request_table_next = 0;
int nfs_request_table_last_match = 0;

// Set once a status error is printed: no truncation marker follows then.
bool nfs_reply_error_seen = false;

// Word i (32-bit, big-endian) at p, when captured.
bool word(print_context *ctx, const uint8_t *p, size_t i, uint32_t *v)
{
    packet_reader r = reader_of_captured(ctx, p);
    return rd_be32_at(&r, 4 * i, v);
}

bool words_there(print_context *ctx, const uint8_t *p, size_t n)
{
    return ctx_readable(ctx, p, 4 * n);
}

uint64_t word64(print_context *ctx, const uint8_t *p, size_t i)
{
    uint32_t hi = 0, lo = 0;
    word(ctx, p, i, &hi);
    word(ctx, p, i + 1, &lo);
    return (uint64_t)hi << 32 | lo;
}

// A word read with its bytes least significant first (verifiers).
uint32_t word_le(print_context *ctx, const uint8_t *p, size_t i)
{
    packet_reader r = reader_of_captured(ctx, p);
    uint32_t v = 0;
    rd_le32_at(&r, 4 * i, &v);
    return v;
}

const char *host_text(print_context *ctx, const net_addresses &a, const uint8_t *addr)
{
    if (a.version == 4)
        return getname(ctx, addr);
    if (a.version == 6)
        return getname6(ctx, addr);
    return "?";
}

void record_call(print_context *ctx, const uint8_t *msg, const net_addresses &a)
{
    nfs_request &e = nfs_request_table[nfs_request_table_next];
    nfs_request_table_next = (nfs_request_table_next + 1) % NFS_REQUEST_SLOTS;
    packet_reader r = reader_of_captured(ctx, msg);
    memset(&e, 0, sizeof e);
    rd_copy_at(&r, 0, &e.xid, 4);
    e.ip_version = a.version;
    memcpy(e.client, a.src, address_size(a.version));
    memcpy(e.server, a.dst, address_size(a.version));
    word(ctx, msg, 5, &e.proc);
    word(ctx, msg, 4, &e.vers);
}

const nfs_request *find_call(print_context *ctx, const uint8_t *msg, const net_addresses &a)
{
    if (a.version != 4 && a.version != 6)
        return nullptr;
    uint32_t xid;
    packet_reader r = reader_of_captured(ctx, msg);
    if (!rd_copy_at(&r, 0, &xid, 4))
        return nullptr;
    size_t n = address_size(a.version);
    int i = nfs_request_table_last_match;
    do {
        const nfs_request &e = nfs_request_table[i];
        if (e.ip_version == a.version && e.xid == xid && memcmp(a.src, e.server, n) == 0 &&
            memcmp(a.dst, e.client, n) == 0) {
            nfs_request_table_last_match = i;
            return &e;
        }
        i = (i + 1) % NFS_REQUEST_SLOTS;
    } while (i != nfs_request_table_last_match);
    return nullptr;
}

// The procedure in the version-3 numbering; false for versions other than
// 2 and 3, which are printed only by number.
bool v3_procedure(uint32_t vers, uint32_t *proc)
{
    if (vers == 3)
        return true;
    if (vers != 2)
        return false;
    if (*proc < 26)
        *proc = nfs_v2_to_v3_proc[*proc];
    return true;
}

// ---- Fields of calls ----

// A file handle: 32 bytes in version 2; a length, then the handle padded
// to whole words, in version 3.
const uint8_t *parse_file_handle(print_context *ctx, const uint8_t *pos, bool v3)
{
    uint64_t words = 8, size = 32;
    if (v3) {
        uint32_t len;
        if (!word(ctx, pos, 0, &len))
            return nullptr;
        pos += 4;
        words = len / 4;
        size = ((uint64_t)len + 3) / 4 * 4;
    }
    if (!ctx_readable(ctx, pos, (size_t)size))
        return nullptr;
    nfs_printfh(ctx, pos, (uint32_t)words);
    return pos + size;
}

// A name: its length, then its bytes padded to whole words.
const uint8_t *parsefn(print_context *ctx, const uint8_t *pos)
{
    printer_out out{ctx, "parsefn"};
    uint32_t n;
    if (!word(ctx, pos, 0, &n))
        return nullptr;
    uint64_t size = 4 + ((uint64_t)n + 3) / 4 * 4;
    if (!ctx_readable(ctx, pos, (size_t)size))
        return nullptr;
    out("\"");
    if (fn_printn(ctx, pos + 4, n, ctx->snapend))
        return nullptr;
    out("\"");
    return pos + size;
}

const uint8_t *parsefhn(print_context *ctx, const uint8_t *pos, bool v3)
{
    printer_out out{ctx, "parsefhn"};
    pos = parse_file_handle(ctx, pos, v3);
    if (pos == nullptr)
        return nullptr;
    out(" ");
    return parsefn(ctx, pos);
}

// Where the procedure arguments start: past the call header, the
// credential and the verifier.
const uint8_t *rpc_call_arguments(print_context *ctx, const uint8_t *msg, uint32_t length)
{
    uint32_t cred_len, verf_len;
    if (!word(ctx, msg, 7, &cred_len) || cred_len >= length)
        return nullptr;
    uint64_t verf = 32 + ((uint64_t)cred_len + 3) / 4 * 4;
    if (verf + 8 > ctx_captured(ctx, msg))
        return nullptr;
    const uint8_t *v = msg + verf;
    if (!word(ctx, v, 1, &verf_len) || verf_len >= length)
        return nullptr;
    uint64_t args = 8 + ((uint64_t)verf_len + 3) / 4 * 4;
    if (args > ctx_captured(ctx, v))
        return nullptr;
    return v + args;
}

struct settable_attributes {
    uint32_t set_mode, mode, set_uid, uid, set_gid, gid, set_size;
    uint64_t size;
    uint32_t atime_how, atime_seconds, atime_nseconds;
    uint32_t mtime_how, mtime_seconds, mtime_nseconds;
};

const uint8_t *read_settable_attributes(print_context *ctx, const uint8_t *pos,
                                        settable_attributes *a)
{
    memset(a, 0, sizeof *a);
    auto next = [&](uint32_t *v) {
        if (!word(ctx, pos, 0, v))
            return false;
        pos += 4;
        return true;
    };
    if (!next(&a->set_mode) || (a->set_mode && !next(&a->mode)))
        return nullptr;
    if (!next(&a->set_uid) || (a->set_uid && !next(&a->uid)))
        return nullptr;
    if (!next(&a->set_gid) || (a->set_gid && !next(&a->gid)))
        return nullptr;
    if (!next(&a->set_size))
        return nullptr;
    if (a->set_size) {
        uint32_t hi, lo;
        if (!next(&hi) || !next(&lo))
            return nullptr;
        a->size = (uint64_t)hi << 32 | lo;
    }
    if (!next(&a->atime_how) ||
        (a->atime_how == 2 && (!next(&a->atime_seconds) || !next(&a->atime_nseconds))))
        return nullptr;
    if (!next(&a->mtime_how) ||
        (a->mtime_how == 2 && (!next(&a->mtime_seconds) || !next(&a->mtime_nseconds))))
        return nullptr;
    return pos;
}

void print_sattr3(print_context *ctx, const settable_attributes *a, int verbose)
{
    printer_out out{ctx, "print_sattr3"};
    if (a->set_mode)
        out(" mode %o", a->mode);
    if (a->set_uid)
        out(" uid %u", a->uid);
    if (a->set_gid)
        out(" gid %u", a->gid);
    if (verbose > 1) {
        if (a->atime_how == 2)
            out(" atime %u.%09u", a->atime_seconds, a->atime_nseconds);
        if (a->mtime_how == 2)
            out(" mtime %u.%09u", a->mtime_seconds, a->mtime_nseconds);
    }
}

void print_access_mask(const printer_out &out, uint32_t mask)
{
    if (mask & ~0x3Fu) {
        out(" %04x", mask);
        return;
    }
    if ((mask & 0x3F) == 0x3F) {
        out(" NFS_ACCESS_FULL");
        return;
    }
    static const char *const names[] = {"NFS_ACCESS_READ",   "NFS_ACCESS_LOOKUP",
                                        "NFS_ACCESS_MODIFY", "NFS_ACCESS_EXTEND",
                                        "NFS_ACCESS_DELETE", "NFS_ACCESS_EXECUTE"};
    char sep = ' ';
    for (int i = 0; i < 6; i++)
        if (mask & (1u << i)) {
            out("%c%s", sep, names[i]);
            sep = '|';
        }
}

// The arguments of a call; false when a field is missing.
bool print_call_arguments(print_context *ctx, const printer_out &out, const uint8_t *dp,
                          uint32_t proc, bool v3)
{
    uint32_t w[6];
    auto need = [&](size_t n) {
        if (!words_there(ctx, dp, n))
            return false;
        for (size_t i = 0; i < n; i++)
            word(ctx, dp, i, &w[i]);
        return true;
    };
    switch (proc) {
    case 1:
    case 2:
    case 5:
    case 18:
    case 19:
    case 20:
        return parse_file_handle(ctx, dp, v3) != nullptr;
    case 3:
    case 8:
    case 9:
    case 12:
    case 13:
        return parsefhn(ctx, dp, v3) != nullptr;
    case 4:
        if ((dp = parse_file_handle(ctx, dp, v3)) == nullptr || !need(1))
            return false;
        print_access_mask(out, w[0]);
        return true;
    case 6:
        if ((dp = parse_file_handle(ctx, dp, v3)) == nullptr)
            return false;
        if (v3) {
            if (!need(3))
                return false;
            out(" %u bytes @ %llu", w[2], (unsigned long long)word64(ctx, dp, 0));
        } else {
            if (!need(2))
                return false;
            out(" %u bytes @ %u", w[1], w[0]);
        }
        return true;
    case 7:
        if ((dp = parse_file_handle(ctx, dp, v3)) == nullptr)
            return false;
        if (v3) {
            if (!need(5))
                return false;
            out(" %u (%u) bytes @ %llu", w[4], w[2], (unsigned long long)word64(ctx, dp, 0));
            if (ctx->verbose)
                out(" <%s>", value_to_name(nfs_stable_how_names, nullptr, w[3]));
        } else {
            if (!need(4))
                return false;
            out(" %u (%u) bytes @ %u (%u)", w[3], w[2], w[1], w[0]);
        }
        return true;
    case 10: {
        if ((dp = parsefhn(ctx, dp, v3)) == nullptr)
            return false;
        out(" ->");
        settable_attributes a;
        if (v3 && (dp = read_settable_attributes(ctx, dp, &a)) == nullptr)
            return false;
        if (parsefn(ctx, dp) == nullptr)
            return false;
        if (v3 && ctx->verbose)
            print_sattr3(ctx, &a, ctx->verbose);
        return true;
    }
    case 11: {
        if ((dp = parsefhn(ctx, dp, v3)) == nullptr || !need(1))
            return false;
        uint32_t type = w[0];
        settable_attributes a;
        if ((dp = read_settable_attributes(ctx, dp + 4, &a)) == nullptr)
            return false;
        out(" %s", value_to_name(nfs_file_type_names, "unk-ft %d", type));
        if (ctx->verbose && (type == 3 || type == 4)) {
            if (!need(2))
                return false;
            out(" %u/%u", w[0], w[1]);
        }
        if (ctx->verbose)
            print_sattr3(ctx, &a, ctx->verbose);
        return true;
    }
    case 14:
        if ((dp = parsefhn(ctx, dp, v3)) == nullptr)
            return false;
        out(" ->");
        return parsefhn(ctx, dp, v3) != nullptr;
    case 15:
        if ((dp = parse_file_handle(ctx, dp, v3)) == nullptr)
            return false;
        out(" ->");
        return parsefhn(ctx, dp, v3) != nullptr;
    case 16:
        if ((dp = parse_file_handle(ctx, dp, v3)) == nullptr)
            return false;
        if (v3) {
            if (!need(5))
                return false;
            out(" %u bytes @ %lld", w[4], (long long)word64(ctx, dp, 0));
            if (ctx->verbose)
                out(" verf %08x%08x", word_le(ctx, dp, 2), word_le(ctx, dp, 3));
        } else {
            if (!need(2))
                return false;
            out(" %u bytes @ %d", w[1], (int)w[0]);
        }
        return true;
    case 17:
        if ((dp = parse_file_handle(ctx, dp, v3)) == nullptr || !need(5))
            return false;
        out(" %u bytes @ %lld", w[4], (long long)word64(ctx, dp, 0));
        if (ctx->verbose && need(6))
            out(" max %u verf %08x%08x", w[5], word_le(ctx, dp, 2), word_le(ctx, dp, 3));
        return true;
    case 21:
        if ((dp = parse_file_handle(ctx, dp, v3)) == nullptr || !need(3))
            return false;
        out(" %u bytes @ %llu", w[2], (unsigned long long)word64(ctx, dp, 0));
        return true;
    default:
        return true;
    }
}

// ---- Fields of replies ----

const uint8_t *parserep(print_context *ctx, const uint8_t *msg, uint32_t length)
{
    printer_out out{ctx, "parserep"};
    uint32_t verf_len, astat;
    if (!word(ctx, msg, 4, &verf_len) || verf_len >= length)
        return nullptr;
    uint64_t at = 20 + ((uint64_t)verf_len + 3) / 4 * 4;
    if (at + 4 > ctx_captured(ctx, msg))
        return nullptr;
    word(ctx, msg + at, 0, &astat);
    if (astat != 0) {
        out(" %s", value_to_name(rpc_accept_status_names, "ar_stat %d", astat));
        nfs_reply_error_seen = true;
        return nullptr;
    }
    return msg + at + 4;
}

const uint8_t *parsestatus(print_context *ctx, const uint8_t *pos, uint32_t *status)
{
    printer_out out{ctx, "parsestatus"};
    if (!word(ctx, pos, 0, status))
        return nullptr;
    if (*status != 0) {
        if (!ctx->quiet)
            out(" ERROR: %s", value_to_name(nfs_status_names, "unk %d", *status));
        nfs_reply_error_seen = true;
    }
    return pos + 4;
}

const uint8_t *parsefattr(print_context *ctx, const uint8_t *pos, int verbose, bool v3)
{
    printer_out out{ctx, "parsefattr"};
    uint32_t w[21];
    if (!words_there(ctx, pos, 5))
        return nullptr;
    for (size_t i = 0; i < 5; i++)
        word(ctx, pos, i, &w[i]);
    if (verbose > 0) {
        out(" %s %o ids %d/%d", value_to_name(nfs_file_type_names, "unk-ft %d ", w[0]), w[1],
            (int)w[3], (int)w[4]);
        if (v3) {
            if (!words_there(ctx, pos, 7))
                return nullptr;
            out(" sz %llu", (unsigned long long)word64(ctx, pos, 5));
        } else {
            if (!words_there(ctx, pos, 6))
                return nullptr;
            word(ctx, pos, 5, &w[5]);
            out(" sz %d", (int)w[5]);
        }
    }
    if (verbose > 1) {
        size_t n = v3 ? 21 : 17;
        if (!words_there(ctx, pos, n))
            return nullptr;
        for (size_t i = 0; i < n; i++)
            word(ctx, pos, i, &w[i]);
        if (v3) {
            // Version-3 times carry nanoseconds.
            out(" nlink %d rdev %d/%d", (int)w[2], (int)w[9], (int)w[10]);
            out(" fsid %llx", (unsigned long long)word64(ctx, pos, 11));
            out(" fileid %llx", (unsigned long long)word64(ctx, pos, 13));
            out(" a/m/ctime %u.%09u", w[15], w[16]);
            out(" %u.%09u", w[17], w[18]);
            out(" %u.%09u", w[19], w[20]);
        } else {
            out(" nlink %d rdev 0x%x fsid 0x%x nodeid 0x%x a/m/ctime", (int)w[2], w[7], w[9],
                w[10]);
            out(" %u.%06u", w[11], w[12]);
            out(" %u.%06u", w[13], w[14]);
            out(" %u.%06u", w[15], w[16]);
        }
    }
    return pos + (v3 ? 84 : 68);
}

const uint8_t *print_post_op_attributes(print_context *ctx, const uint8_t *pos, int verbose)
{
    uint32_t flag;
    if (!word(ctx, pos, 0, &flag))
        return nullptr;
    if (flag == 0)
        return pos + 4;
    if (verbose == 0)
        return pos + 88;
    return parsefattr(ctx, pos + 4, verbose, true);
}

const uint8_t *parse_wcc_data(print_context *ctx, const uint8_t *pos, int verbose)
{
    printer_out out{ctx, "parse_wcc_data"};
    printer_out attr{ctx, "parse_wcc_attr"};
    if (verbose > 1)
        out(" PRE:");
    uint32_t flag;
    if (!word(ctx, pos, 0, &flag))
        return nullptr;
    pos += 4;
    if (flag != 0) {
        if (!words_there(ctx, pos, 6))
            return nullptr;
        if (verbose > 1) {
            uint32_t ms, mn, cs, cn;
            word(ctx, pos, 2, &ms);
            word(ctx, pos, 3, &mn);
            word(ctx, pos, 4, &cs);
            word(ctx, pos, 5, &cn);
            attr(" sz %llu", (unsigned long long)word64(ctx, pos, 0));
            attr(" mtime %u.%09u ctime %u.%09u", ms, mn, cs, cn);
        }
        pos += 24;
    }
    if (verbose > 0)
        out(" POST:");
    return print_post_op_attributes(ctx, pos, verbose);
}

const uint8_t *print_attribute_status(print_context *ctx, const uint8_t *pos, int verbose, bool v3)
{
    uint32_t st;
    if ((pos = parsestatus(ctx, pos, &st)) == nullptr)
        return nullptr;
    if (st != 0)
        return pos;
    return parsefattr(ctx, pos, verbose, v3);
}

const uint8_t *print_dirop_result(print_context *ctx, const uint8_t *pos)
{
    uint32_t st;
    if ((pos = parsestatus(ctx, pos, &st)) == nullptr)
        return nullptr;
    if (st != 0)
        return pos;
    if ((pos = parse_file_handle(ctx, pos, false)) == nullptr)
        return nullptr;
    return parsefattr(ctx, pos, ctx->verbose, false);
}

const uint8_t *print_wcc_result(print_context *ctx, const uint8_t *pos, int verbose)
{
    uint32_t st;
    if ((pos = parsestatus(ctx, pos, &st)) == nullptr)
        return nullptr;
    return parse_wcc_data(ctx, pos, verbose);
}

const uint8_t *parsecreateopres(print_context *ctx, const uint8_t *pos, int verbose)
{
    printer_out out{ctx, "parsecreateopres"};
    uint32_t st, follows;
    if ((pos = parsestatus(ctx, pos, &st)) == nullptr)
        return nullptr;
    if (st != 0)
        return parse_wcc_data(ctx, pos, verbose);
    if (!word(ctx, pos, 0, &follows))
        return nullptr;
    pos += 4;
    if (follows == 0)
        return pos;
    if ((pos = parse_file_handle(ctx, pos, true)) == nullptr)
        return nullptr;
    if (verbose == 0)
        return pos;
    if ((pos = print_post_op_attributes(ctx, pos, verbose)) == nullptr)
        return nullptr;
    if (ctx->verbose > 1) {
        out(" dir attr:");
        pos = parse_wcc_data(ctx, pos, verbose);
    }
    return pos;
}

const uint8_t *parsev3rddirres(print_context *ctx, const uint8_t *pos, int verbose)
{
    printer_out out{ctx, "parsev3rddirres"};
    uint32_t st;
    if ((pos = parsestatus(ctx, pos, &st)) == nullptr)
        return nullptr;
    if (verbose > 0)
        out(" POST:");
    if ((pos = print_post_op_attributes(ctx, pos, verbose)) == nullptr)
        return nullptr;
    if (st != 0 || verbose == 0)
        return pos;
    if (!words_there(ctx, pos, 2))
        return nullptr;
    out(" verf %08x%08x", word_le(ctx, pos, 0), word_le(ctx, pos, 1));
    return pos + 8;
}

const uint8_t *parsestatfs(print_context *ctx, const uint8_t *pos, bool v3)
{
    printer_out out{ctx, "parsestatfs"};
    uint32_t st;
    if ((pos = parsestatus(ctx, pos, &st)) == nullptr)
        return nullptr;
    if ((!v3 && st != 0) || ctx->quiet)
        return pos;
    if (v3) {
        if (ctx->verbose)
            out(" POST:");
        if ((pos = print_post_op_attributes(ctx, pos, ctx->verbose)) == nullptr)
            return nullptr;
        if (!words_there(ctx, pos, 13))
            return nullptr;
        out(" tbytes %llu fbytes %llu abytes %llu", (unsigned long long)word64(ctx, pos, 0),
            (unsigned long long)word64(ctx, pos, 2), (unsigned long long)word64(ctx, pos, 4));
        if (ctx->verbose) {
            uint32_t invar;
            word(ctx, pos, 12, &invar);
            out(" tfiles %llu ffiles %llu afiles %llu invar %u",
                (unsigned long long)word64(ctx, pos, 6), (unsigned long long)word64(ctx, pos, 8),
                (unsigned long long)word64(ctx, pos, 10), invar);
        }
        return pos + 52;
    }
    if (!words_there(ctx, pos, 5))
        return nullptr;
    uint32_t w[5];
    for (size_t i = 0; i < 5; i++)
        word(ctx, pos, i, &w[i]);
    out(" tsize %d bsize %d blocks %d bfree %d bavail %d", (int)w[0], (int)w[1], (int)w[2],
        (int)w[3], (int)w[4]);
    return pos + 20;
}

const uint8_t *parsefsinfo(print_context *ctx, const uint8_t *pos)
{
    printer_out out{ctx, "parsefsinfo"};
    uint32_t st;
    if ((pos = parsestatus(ctx, pos, &st)) == nullptr)
        return nullptr;
    if (ctx->verbose)
        out(" POST:");
    if ((pos = print_post_op_attributes(ctx, pos, ctx->verbose)) == nullptr)
        return nullptr;
    if (st != 0)
        return pos;
    if (!words_there(ctx, pos, 12))
        return nullptr;
    uint32_t w[12];
    for (size_t i = 0; i < 12; i++)
        word(ctx, pos, i, &w[i]);
    out(" rtmax %u rtpref %u wtmax %u wtpref %u dtpref %u", w[0], w[1], w[3], w[4], w[6]);
    if (ctx->verbose) {
        out(" rtmult %u wtmult %u maxfsz %llu", w[2], w[5], (unsigned long long)word64(ctx, pos, 7));
        out(" delta %u.%09u ", w[9], w[10]);
    }
    return pos + 48;
}

// The result of an accepted reply; false when a field was missing.
bool interp_results(print_context *ctx, const uint8_t *dp, uint32_t proc, bool v3)
{
    printer_out out{ctx, "interp_reply"};
    int verbose = ctx->verbose;
    uint32_t st;
    switch (proc) {
    case 1:
        return print_attribute_status(ctx, dp, ctx->quiet ? 0 : 1, v3) != nullptr;
    case 2:
        if (v3)
            return print_wcc_result(ctx, dp, verbose) != nullptr;
        return print_attribute_status(ctx, dp, ctx->quiet ? 0 : 1, false) != nullptr;
    case 3:
        if (!v3)
            return print_dirop_result(ctx, dp) != nullptr;
        if ((dp = parsestatus(ctx, dp, &st)) == nullptr)
            return false;
        if (st == 0) {
            if ((dp = parse_file_handle(ctx, dp, true)) == nullptr ||
                (dp = print_post_op_attributes(ctx, dp, verbose)) == nullptr)
                return false;
        }
        if (verbose > 1) {
            out(" post dattr:");
            return print_post_op_attributes(ctx, dp, verbose) != nullptr;
        }
        return true;
    case 4: {
        if ((dp = parsestatus(ctx, dp, &st)) == nullptr)
            return false;
        if (verbose)
            out(" attr:");
        if ((dp = print_post_op_attributes(ctx, dp, verbose)) == nullptr)
            return false;
        if (st != 0)
            return true;
        uint32_t access;
        if (!word(ctx, dp, 0, &access))
            return false;
        out(" c %04x", access);
        return true;
    }
    case 5: {
        printer_out link{ctx, "parselinkres"};
        if ((dp = parsestatus(ctx, dp, &st)) == nullptr)
            return false;
        if (st != 0)
            return true;
        if (v3 && (dp = print_post_op_attributes(ctx, dp, verbose)) == nullptr)
            return false;
        link(" ");
        return parsefn(ctx, dp) != nullptr;
    }
    case 6: {
        if (!v3)
            return print_attribute_status(ctx, dp, verbose, false) != nullptr;
        if ((dp = parsestatus(ctx, dp, &st)) == nullptr ||
            (dp = print_post_op_attributes(ctx, dp, verbose)) == nullptr)
            return false;
        if (st != 0 || verbose == 0)
            return true;
        uint32_t count, eof;
        if (!word(ctx, dp, 0, &count) || !word(ctx, dp, 1, &eof))
            return false;
        out(" %u bytes", count);
        if (eof)
            out(" EOF");
        return true;
    }
    case 7: {
        if (!v3)
            return print_attribute_status(ctx, dp, verbose, false) != nullptr;
        if ((dp = parsestatus(ctx, dp, &st)) == nullptr ||
            (dp = parse_wcc_data(ctx, dp, verbose)) == nullptr)
            return false;
        if (st != 0 || verbose == 0)
            return true;
        uint32_t count, how;
        if (!word(ctx, dp, 0, &count))
            return false;
        out(" %u bytes", count);
        if (verbose > 1) {
            if (!word(ctx, dp, 1, &how))
                return false;
            out(" <%s>", value_to_name(nfs_stable_how_names, "#%d", how));
        }
        return true;
    }
    case 8:
    case 9:
        if (v3)
            return parsecreateopres(ctx, dp, verbose) != nullptr;
        return print_dirop_result(ctx, dp) != nullptr;
    case 10:
        if (v3)
            return parsecreateopres(ctx, dp, verbose) != nullptr;
        return parsestatus(ctx, dp, &st) != nullptr;
    case 11:
        return parsecreateopres(ctx, dp, verbose) != nullptr;
    case 12:
    case 13:
        if (v3)
            return print_wcc_result(ctx, dp, verbose) != nullptr;
        return parsestatus(ctx, dp, &st) != nullptr;
    case 14:
        if ((dp = parsestatus(ctx, dp, &st)) == nullptr)
            return false;
        if (!v3 || verbose == 0)
            return true;
        out(" from:");
        if ((dp = parse_wcc_data(ctx, dp, verbose)) == nullptr)
            return false;
        out(" to:");
        return parse_wcc_data(ctx, dp, verbose) != nullptr;
    case 15:
        if ((dp = parsestatus(ctx, dp, &st)) == nullptr)
            return false;
        if (!v3 || verbose == 0)
            return true;
        out(" file POST:");
        if ((dp = print_post_op_attributes(ctx, dp, verbose)) == nullptr)
            return false;
        out(" dir:");
        return parse_wcc_data(ctx, dp, verbose) != nullptr;
    case 16: {
        if (v3)
            return parsev3rddirres(ctx, dp, verbose) != nullptr;
        printer_out rd{ctx, "parserddires"};
        if ((dp = parsestatus(ctx, dp, &st)) == nullptr)
            return false;
        if (st != 0 || ctx->quiet)
            return true;
        // The three words after the status.
        uint32_t w1, w2, w3;
        if (!word(ctx, dp, 0, &w1) || !word(ctx, dp, 1, &w2) || !word(ctx, dp, 2, &w3))
            return false;
        rd(" offset 0x%x size %d ", w1, (int)w2);
        if (w3)
            rd(" eof");
        return true;
    }
    case 17:
        return parsev3rddirres(ctx, dp, verbose) != nullptr;
    case 18:
        return parsestatfs(ctx, dp, v3) != nullptr;
    case 19:
        return parsefsinfo(ctx, dp) != nullptr;
    case 20: {
        printer_out pc{ctx, "parsepathconf"};
        if ((dp = parsestatus(ctx, dp, &st)) == nullptr)
            return false;
        if (verbose)
            pc(" POST:");
        if ((dp = print_post_op_attributes(ctx, dp, verbose)) == nullptr)
            return false;
        if (st != 0)
            return true;
        if (!words_there(ctx, dp, 6))
            return false;
        uint32_t w[6];
        for (size_t i = 0; i < 6; i++)
            word(ctx, dp, i, &w[i]);
        pc(" linkmax %u namemax %u %s %s %s %s", w[0], w[1], w[2] ? "notrunc" : "",
           w[3] ? "chownres" : "", w[4] ? "igncase" : "", w[5] ? "keepcase" : "");
        return true;
    }
    case 21:
        return print_wcc_result(ctx, dp, verbose) != nullptr;
    default:
        return true;
    }
}

void interp_reply(print_context *ctx, const uint8_t *msg, uint32_t proc, uint32_t vers,
                  uint32_t length)
{
    printer_out out{ctx, "interp_reply"};
    if (!v3_procedure(vers, &proc)) {
        out(" proc-%u", proc);
        return;
    }
    out(" %s", value_to_name(nfs_proc_names, "proc-%u", proc));
    if (proc < 1 || proc > 21)
        return;
    const uint8_t *dp = parserep(ctx, msg, length);
    bool ok = dp != nullptr && interp_results(ctx, dp, proc, vers == 3);
    if (!ok && !nfs_reply_error_seen && !(proc == 2 && dp == nullptr))
        out("%s", TRUNCATED);
}

void reply_body(print_context *ctx, const printer_out &out, const uint8_t *msg, uint32_t length,
                const uint8_t *ip)
{
    nfs_reply_error_seen = false;
    uint32_t status, reason, a, b;
    if (!word(ctx, msg, 2, &status)) {
        out("%s", TRUNCATED);
        return;
    }
    switch (status) {
    case 0: {
        out("reply ok %u", length);
        net_addresses addr = addresses_of(ctx, ip);
        if (const nfs_request *call = find_call(ctx, msg, addr))
            interp_reply(ctx, msg, call->proc, call->vers, length);
        return;
    }
    case 1:
        out("reply ERR %u: ", length);
        if (!word(ctx, msg, 3, &reason))
            break;
        if (reason == 0) {
            if (!word(ctx, msg, 4, &a) || !word(ctx, msg, 5, &b))
                break;
            out("RPC Version mismatch (%u-%u)", a, b);
        } else if (reason == 1) {
            if (!word(ctx, msg, 4, &a))
                break;
            out("Auth %s", value_to_name(rpc_auth_status_names, "Invalid failure code %u", a));
        } else {
            out("Unknown reason for rejecting rpc message %u", reason);
        }
        return;
    default:
        out("reply Unknown rpc response code=%u %u", status, length);
        return;
    }
    if (!nfs_reply_error_seen)
        out("%s", TRUNCATED);
}

} // namespace

const char *rpc_program_text(uint32_t program)
{
    static char buf[32];
    snprintf(buf, sizeof buf, "#%u", program);
    return buf;
}

void sunrpc_print(print_context *ctx, const uint8_t *msg, uint32_t length, const uint8_t *ip)
{
    printer_out out{ctx, "sunrpc_print"};
    uint32_t xid, rpcvers, prog, vers, proc;
    net_addresses a = addresses_of(ctx, ip);
    if (!word(ctx, msg, 0, &xid)) {
        out("[|rpc]");
        return;
    }
    char client[20];
    snprintf(client, sizeof client, "0x%x", xid);
    char server[20];
    if (ctx->numeric)
        snprintf(server, sizeof server, "0x%x", 111);
    else
        snprintf(server, sizeof server, "sunrpc");
    out("%s.%s > ", host_text(ctx, a, a.src), client);
    out("%s.%s: %d", host_text(ctx, a, a.dst), server, (int)length);
    // A call cut before its procedure ends with the marker.
    if (!word(ctx, msg, 2, &rpcvers) || !word(ctx, msg, 3, &prog) || !word(ctx, msg, 4, &vers) ||
        !word(ctx, msg, 5, &proc)) {
        out(" [|rpc]");
        return;
    }
    out(" %s", value_to_name(sunrpc_proc_names, " proc #%u", proc));
    if (rpcvers != 2)
        out(" [rpcver %u]", rpcvers);
    if (proc == 1 || proc == 2 || proc == 3 || proc == 5) {
        if (ctx->numeric)
            out(" %u", prog);
        else
            out(" %s", rpc_program_text(prog));
        out(".%u", vers);
    }
}

void nfsreq_noaddr_print(print_context *ctx, const uint8_t *msg, uint32_t length,
                         const uint8_t *ip)
{
    printer_out out{ctx, "nfsreq_noaddr_print"};
    out("%d", (int)length);
    nfs_reply_error_seen = false;
    if (!words_there(ctx, msg, 6)) {
        out("%s", TRUNCATED);
        return;
    }
    net_addresses a = addresses_of(ctx, ip);
    if (a.version == 4 || a.version == 6)
        record_call(ctx, msg, a);
    uint32_t vers, proc;
    word(ctx, msg, 4, &vers);
    word(ctx, msg, 5, &proc);
    if (!v3_procedure(vers, &proc)) {
        out(" proc-%u", proc);
        return;
    }
    out(" %s", value_to_name(nfs_proc_names, "proc-%u", proc));
    if (proc < 1 || proc > 21)
        return;
    const uint8_t *dp = rpc_call_arguments(ctx, msg, length);
    if (dp != nullptr && print_call_arguments(ctx, out, dp, proc, vers == 3))
        return;
    if (!nfs_reply_error_seen)
        out("%s", TRUNCATED);
}

void nfsreply_noaddr_print(print_context *ctx, const uint8_t *msg, uint32_t length,
                           const uint8_t *ip)
{
    printer_out out{ctx, "nfsreply_noaddr_print"};
    reply_body(ctx, out, msg, length, ip);
}

void nfsreply_print(print_context *ctx, const uint8_t *msg, uint32_t length, const uint8_t *ip)
{
    printer_out out{ctx, "nfsreply_print"};
    printer_out addr{ctx, "print_nfsaddr"};
    nfs_reply_error_seen = false;
    uint32_t xid;
    if (!word(ctx, msg, 0, &xid)) {
        out("%s", TRUNCATED);
        return;
    }
    net_addresses a = addresses_of(ctx, ip);
    // Each host text is printed on its own: a name may be long.
    addr("%s.%s > ", host_text(ctx, a, a.src), ctx->numeric ? "2049" : "nfs");
    addr("%s.%u: ", host_text(ctx, a, a.dst), xid);
    printer_out body{ctx, "nfsreply_noaddr_print"};
    reply_body(ctx, body, msg, length, ip);
}
