// SMB messages: the header, the command table with its field templates,
// the AndX chain, and the commands printed by handlers of their own
// (NEGOTIATE, SESSION_SETUP_ANDX, LOCKING_ANDX, TRANSACTION,
// TRANSACTION2 with FINDFIRST and QUERY_FS_INFO, and browser frames).
#include <string.h>

#include "engine/reader.h"
#include "printers/security/smb.h"
#include "printers/security/smb-status.h"
#include "printers/security/smb-template.h"

namespace {

const char TRUNCATED[] = "[|SMB]";

// Handler of a command: (word block, byte block, header, message limit).
typedef void (*smb_handler_fn)(print_context *ctx, const uint8_t *words, const uint8_t *data,
                               const uint8_t *header, const uint8_t *limit);
// Handler of a TRANSACTION2 subcommand: (parameters, data, their counts,
// message limit).
typedef void (*trans2_handler_fn)(print_context *ctx, const uint8_t *param, const uint8_t *data,
                                  uint32_t param_count, uint32_t data_count,
                                  const uint8_t *limit);

const int ANDX = 1; // the first words are the next command, a pad byte and its offset

// One row of a command table. For TRANSACTION2 subcommands the four
// templates stand for request parameters, request data, reply parameters
// and reply data.
struct smb_command_entry {
    int id;                    // command byte; -1 never matches
    const char *name;          // null ends the table
    int flags;                 // ANDX
    const char *req_words;     // templates, each may be null
    const char *req_bytes;
    const char *rep_words;
    const char *rep_bytes;
    smb_handler_fn handler;    // prints the command itself, or null
    trans2_handler_fn trans2_handler;
};

int smb_is_request = 0;      // the message being printed is a request
int smb_unicode_strings = 0; // its strings are UTF-16LE (flags2 0x8000)

void print_negprot(print_context *, const uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *);
void print_sesssetup(print_context *, const uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *);
void print_lockingandx(print_context *, const uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *);
void print_trans2(print_context *, const uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *);
void print_trans(print_context *, const uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *);
void trans2_findfirst(print_context *, const uint8_t *, const uint8_t *, uint32_t, uint32_t, const uint8_t *);
void trans2_qfsinfo(print_context *, const uint8_t *, const uint8_t *, uint32_t, uint32_t, const uint8_t *);

const smb_command_entry smb_command_table[] = {
    {-1, "SMBunknown", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x70, "SMBtcon", 0, nullptr, "Path=[Z]\nPassword=[Z]\nDevice=[Z]\n", "MaxXmit=[d]\nTreeId=[d]\n", nullptr, nullptr, nullptr},
    {0x2B, "SMBecho", 0, "ReverbCount=[d]\n", nullptr, "SequenceNum=[d]\n", nullptr, nullptr, nullptr},
    {0x08, "SMBgetatr", 0, nullptr, "Path=[Z]\n", "Attribute=[A]\nTime=[T2]Size=[D]\nRes=([w,w,w,w,w])\n", nullptr, nullptr, nullptr},
    {0x09, "SMBsetatr", 0, "Attribute=[A]\nTime=[T2]Res=([w,w,w,w,w])\n", "Path=[Z]\n", nullptr, nullptr, nullptr, nullptr},
    {0x10, "SMBchkpth", 0, nullptr, "Path=[Z]\n", nullptr, nullptr, nullptr, nullptr},
    {0x81, "SMBsearch", 0, "Count=[d]\nAttrib=[A]\n", "Path=[Z]\nBlkType=[B]\nBlkLen=[d]\n|Res1=[B]\nMask=[s11]\nSrv1=[B]\nDirIndex=[d]\nSrv2=[w]\nRes2=[W]\n", "Count=[d]\n", "BlkType=[B]\nBlkLen=[d]\n*\nRes1=[B]\nMask=[s11]\nSrv1=[B]\nDirIndex=[d]\nSrv2=[w]\nRes2=[W]\nAttrib=[a]\nTime=[T1]Size=[D]\nName=[s13]\n", nullptr, nullptr},
    {0x02, "SMBopen", 0, "Mode=[w]\nAttribute=[A]\n", "Path=[Z]\n", "Handle=[d]\nOAttrib=[A]\nTime=[T2]Size=[D]\nAccess=[w]\n", nullptr, nullptr, nullptr},
    {0x03, "SMBcreate", 0, "Attrib=[A]\nTime=[T2]", "Path=[Z]\n", "Handle=[d]\n", nullptr, nullptr, nullptr},
    {0x0F, "SMBmknew", 0, "Attrib=[A]\nTime=[T2]", "Path=[Z]\n", "Handle=[d]\n", nullptr, nullptr, nullptr},
    {0x06, "SMBunlink", 0, "Attrib=[A]\n", "Path=[Z]\n", nullptr, nullptr, nullptr, nullptr},
    {0x0A, "SMBread", 0, "Handle=[d]\nByteCount=[d]\nOffset=[D]\nCountLeft=[d]\n", nullptr, "Count=[d]\nRes=([w,w,w,w])\n", nullptr, nullptr, nullptr},
    {0x0B, "SMBwrite", 0, "Handle=[d]\nByteCount=[d]\nOffset=[D]\nCountLeft=[d]\n", nullptr, "Count=[d]\n", nullptr, nullptr, nullptr},
    {0x04, "SMBclose", 0, "Handle=[d]\nTime=[T2]", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x00, "SMBmkdir", 0, nullptr, "Path=[Z]\n", nullptr, nullptr, nullptr, nullptr},
    {0x01, "SMBrmdir", 0, nullptr, "Path=[Z]\n", nullptr, nullptr, nullptr, nullptr},
    {0x80, "SMBdskattr", 0, nullptr, nullptr, "TotalUnits=[d]\nBlocksPerUnit=[d]\nBlockSize=[d]\nFreeUnits=[d]\nMedia=[w]\n", nullptr, nullptr, nullptr},
    {0x07, "SMBmv", 0, "Attrib=[A]\n", "OldPath=[Z]\nNewPath=[Z]\n", nullptr, nullptr, nullptr, nullptr},
    {-1, "SMBsetdir", 0, nullptr, "Path=[Z]\n", nullptr, nullptr, nullptr, nullptr},
    {0x12, "SMBlseek", 0, "Handle=[d]\nMode=[w]\nOffset=[D]\n", "Offset=[D]\n", nullptr, nullptr, nullptr, nullptr},
    {0x05, "SMBflush", 0, "Handle=[d]\n", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0xC0, "SMBsplopen", 0, "SetupLen=[d]\nMode=[w]\n", "Ident=[Z]\n", "Handle=[d]\n", nullptr, nullptr, nullptr},
    {0xC2, "SMBsplclose", 0, "Handle=[d]\n", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0xC3, "SMBsplretq", 0, "MaxCount=[d]\nStartIndex=[d]\n", nullptr, "Count=[d]\nIndex=[d]\n", "*Time=[T2]Status=[B]\nJobID=[d]\nSize=[D]\nRes=[B]Name=[s16]\n", nullptr, nullptr},
    {0xC1, "SMBsplwr", 0, "Handle=[d]\n", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x0C, "SMBlock", 0, "Handle=[d]\nCount=[D]\nOffset=[D]\n", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x0D, "SMBunlock", 0, "Handle=[d]\nCount=[D]\nOffset=[D]\n", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x1A, "SMBreadbraw", 0, "Handle=[d]\nOffset=[D]\nMaxCount=[d]\nMinCount=[d]\nTimeOut=[D]\nRes=[d]\n", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x1D, "SMBwritebraw", 0, "Handle=[d]\nTotalCount=[d]\nRes=[w]\nOffset=[D]\nTimeOut=[D]\nWMode=[w]\nRes2=[W]\n|DataSize=[d]\nDataOff=[d]\n", nullptr, "WriteRawAck", nullptr, nullptr, nullptr},
    {0x20, "SMBwritec", 0, nullptr, nullptr, "Count=[d]\n", nullptr, nullptr, nullptr},
    {0x2C, "SMBwriteclose", 0, "Handle=[d]\nCount=[d]\nOffset=[D]\nTime=[T2]Res=([w,w,w,w,w,w])", nullptr, "Count=[d]\n", nullptr, nullptr, nullptr},
    {0x13, "SMBlockread", 0, "Handle=[d]\nByteCount=[d]\nOffset=[D]\nCountLeft=[d]\n", nullptr, "Count=[d]\nRes=([w,w,w,w])\n", nullptr, nullptr, nullptr},
    {0x14, "SMBwriteunlock", 0, "Handle=[d]\nByteCount=[d]\nOffset=[D]\nCountLeft=[d]\n", nullptr, "Count=[d]\n", nullptr, nullptr, nullptr},
    {0x1B, "SMBreadBmpx", 0, "Handle=[d]\nOffset=[D]\nMaxCount=[d]\nMinCount=[d]\nTimeOut=[D]\nRes=[w]\n", nullptr, "Offset=[D]\nTotCount=[d]\nRemaining=[d]\nRes=([w,w])\nDataSize=[d]\nDataOff=[d]\n", nullptr, nullptr, nullptr},
    {0x1E, "SMBwriteBmpx", 0, "Handle=[d]\nTotCount=[d]\nRes=[w]\nOffset=[D]\nTimeOut=[D]\nWMode=[w]\nRes2=[W]\nDataSize=[d]\nDataOff=[d]\n", nullptr, "Remaining=[d]\n", nullptr, nullptr, nullptr},
    {0x1F, "SMBwriteBs", 0, "Handle=[d]\nTotCount=[d]\nOffset=[D]\nRes=[W]\nDataSize=[d]\nDataOff=[d]\n", nullptr, "Count=[d]\n", nullptr, nullptr, nullptr},
    {0x22, "SMBsetattrE", 0, "Handle=[d]\nCreationTime=[T2]AccessTime=[T2]ModifyTime=[T2]", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x23, "SMBgetattrE", 0, "Handle=[d]\n", nullptr, "CreationTime=[T2]AccessTime=[T2]ModifyTime=[T2]Size=[D]\nAllocSize=[D]\nAttribute=[A]\n", nullptr, nullptr, nullptr},
    {0x29, "SMBcopy", 0, "TreeID2=[d]\nOFun=[w]\nFlags=[w]\n", "Path=[S]\nNewPath=[S]\n", "CopyCount=[d]\n", "|ErrStr=[S]\n", nullptr, nullptr},
    {0x2A, "SMBmove", 0, "TreeID2=[d]\nOFun=[w]\nFlags=[w]\n", "Path=[S]\nNewPath=[S]\n", "MoveCount=[d]\n", "|ErrStr=[S]\n", nullptr, nullptr},
    {0x2D, "SMBopenX", ANDX, "Com2=[w]\nOff2=[d]\nFlags=[w]\nMode=[w]\nSearchAttrib=[A]\nAttrib=[A]\nTime=[T2]OFun=[w]\nSize=[D]\nTimeOut=[D]\nRes=[W]\n", "Path=[S]\n", "Com2=[w]\nOff2=[d]\nHandle=[d]\nAttrib=[A]\nTime=[T2]Size=[D]\nAccess=[w]\nType=[w]\nState=[w]\nAction=[w]\nFileID=[W]\nRes=[w]\n", nullptr, nullptr, nullptr},
    {0x2E, "SMBreadX", ANDX, "Com2=[w]\nOff2=[d]\nHandle=[d]\nOffset=[D]\nMaxCount=[d]\nMinCount=[d]\nTimeOut=[D]\nCountLeft=[d]\n", nullptr, "Com2=[w]\nOff2=[d]\nRemaining=[d]\nRes=[W]\nDataSize=[d]\nDataOff=[d]\nRes=([w,w,w,w])\n", nullptr, nullptr, nullptr},
    {0x2F, "SMBwriteX", ANDX, "Com2=[w]\nOff2=[d]\nHandle=[d]\nOffset=[D]\nTimeOut=[D]\nWMode=[w]\nCountLeft=[d]\nRes=[w]\nDataSize=[d]\nDataOff=[d]\n", nullptr, "Com2=[w]\nOff2=[d]\nCount=[d]\nRemaining=[d]\nRes=[W]\n", nullptr, nullptr, nullptr},
    {0x82, "SMBffirst", 0, "Count=[d]\nAttrib=[A]\n", "Path=[Z]\nBlkType=[B]\nBlkLen=[d]\n|Res1=[B]\nMask=[s11]\nSrv1=[B]\nDirIndex=[d]\nSrv2=[w]\n", "Count=[d]\n", "BlkType=[B]\nBlkLen=[d]\n*\nRes1=[B]\nMask=[s11]\nSrv1=[B]\nDirIndex=[d]\nSrv2=[w]\nRes2=[W]\nAttrib=[a]\nTime=[T1]Size=[D]\nName=[s13]\n", nullptr, nullptr},
    {0x83, "SMBfunique", 0, "Count=[d]\nAttrib=[A]\n", "Path=[Z]\nBlkType=[B]\nBlkLen=[d]\n|Res1=[B]\nMask=[s11]\nSrv1=[B]\nDirIndex=[d]\nSrv2=[w]\n", "Count=[d]\n", "BlkType=[B]\nBlkLen=[d]\n*\nRes1=[B]\nMask=[s11]\nSrv1=[B]\nDirIndex=[d]\nSrv2=[w]\nRes2=[W]\nAttrib=[a]\nTime=[T1]Size=[D]\nName=[s13]\n", nullptr, nullptr},
    {0x84, "SMBfclose", 0, "Count=[d]\nAttrib=[A]\n", "Path=[Z]\nBlkType=[B]\nBlkLen=[d]\n|Res1=[B]\nMask=[s11]\nSrv1=[B]\nDirIndex=[d]\nSrv2=[w]\n", "Count=[d]\n", "BlkType=[B]\nBlkLen=[d]\n*\nRes1=[B]\nMask=[s11]\nSrv1=[B]\nDirIndex=[d]\nSrv2=[w]\nRes2=[W]\nAttrib=[a]\nTime=[T1]Size=[D]\nName=[s13]\n", nullptr, nullptr},
    {0x35, "SMBfindnclose", 0, "Handle=[d]\n", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x34, "SMBfindclose", 0, "Handle=[d]\n", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0xD0, "SMBsends", 0, nullptr, "Source=[Z]\nDest=[Z]\n", nullptr, nullptr, nullptr, nullptr},
    {0xD5, "SMBsendstrt", 0, nullptr, "Source=[Z]\nDest=[Z]\n", "GroupID=[d]\n", nullptr, nullptr, nullptr},
    {0xD6, "SMBsendend", 0, "GroupID=[d]\n", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0xD7, "SMBsendtxt", 0, "GroupID=[d]\n", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0xD1, "SMBsendb", 0, nullptr, "Source=[Z]\nDest=[Z]\n", nullptr, nullptr, nullptr, nullptr},
    {0x72, "SMBnegprot", 0, nullptr, nullptr, nullptr, nullptr, print_negprot, nullptr},
    {0x73, "SMBsesssetupX", ANDX, nullptr, nullptr, nullptr, nullptr, print_sesssetup, nullptr},
    {0x75, "SMBtconX", ANDX, "Com2=[w]\nOff2=[d]\nFlags=[w]\nPassLen=[d]\nPasswd&Path&Device=\n", nullptr, "Com2=[w]\nOff2=[d]\n", "ServiceType=[R]\n", nullptr, nullptr},
    {0x24, "SMBlockingX", ANDX, nullptr, nullptr, nullptr, nullptr, print_lockingandx, nullptr},
    {0x32, "SMBtrans2", 0, nullptr, nullptr, nullptr, nullptr, print_trans2, nullptr},
    {0x25, "SMBtrans", 0, nullptr, nullptr, nullptr, nullptr, print_trans, nullptr},
    {0xA2, "SMBntcreateX", ANDX, "Com2=[w]\nOff2=[d]\nRes=[b]\nNameLen=[ld]\nFlags=[W]\nRootDirectoryFid=[D]\nAccessMask=[W]\nAllocationSize=[L]\nExtFileAttributes=[W]\nShareAccess=[W]\nCreateDisposition=[W]\nCreateOptions=[W]\nImpersonationLevel=[W]\nSecurityFlags=[b]\n", "Path=[C]\n", "Com2=[w]\nOff2=[d]\nOplockLevel=[b]\nFid=[d]\nCreateAction=[W]\nCreateTime=[T3]LastAccessTime=[T3]LastWriteTime=[T3]ChangeTime=[T3]ExtFileAttributes=[W]\nAllocationSize=[L]\nEndOfFile=[L]\nFileType=[w]\nDeviceState=[w]\nDirectory=[b]\n", nullptr, nullptr, nullptr},
    {0x71, "SMBtdis", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x11, "SMBexit", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x27, "SMBioctl", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x74, "SMBulogoffX", ANDX, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x26, "SMBtranss", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x28, "SMBioctls", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0xD2, "SMBfwdname", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0xD3, "SMBcancelf", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0xD4, "SMBgetmac", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x33, "SMBtranss2", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x0E, "SMBctemp", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x1C, "SMBreadBs", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0xA0, "SMBnttrans", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0xA1, "SMBnttranss", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0xA4, "SMBntcancel", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {-1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

const smb_command_entry trans2_command_table[] = {
    {0, "TRANSACT2_OPEN", 0,
     "Flags2=[w]\nMode=[w]\nSearchAttrib=[A]\nAttrib=[A]\nTime=[T2]\nOFun=[w]\nSize=[D]\nRes=([w, w, w, w, w])\nPath=[S]",
     nullptr,
     "Handle=[d]\nAttrib=[A]\nTime=[T2]\nSize=[D]\nAccess=[w]\nType=[w]\nState=[w]\nAction=[w]\nInode=[W]\nOffErr=[d]\n|EALength=[d]\n",
     nullptr, nullptr, nullptr},
    {1, "TRANSACT2_FINDFIRST", 0, nullptr, nullptr, nullptr, nullptr, nullptr, trans2_findfirst},
    {2, "TRANSACT2_FINDNEXT", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {3, "TRANSACT2_QFSINFO", 0, nullptr, nullptr, nullptr, nullptr, nullptr, trans2_qfsinfo},
    {4, "TRANSACT2_SETFSINFO", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {5, "TRANSACT2_QPATHINFO", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {6, "TRANSACT2_SETPATHINFO", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {7, "TRANSACT2_QFILEINFO", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {8, "TRANSACT2_SETFILEINFO", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {9, "TRANSACT2_FSCTL", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {10, "TRANSACT2_IOCTL", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {11, "TRANSACT2_FINDNOTIFYFIRST", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {12, "TRANSACT2_FINDNOTIFYNEXT", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {13, "TRANSACT2_MKDIR", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {-1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Linked across packets: replies are printed as the last request was.
const smb_command_entry *trans2_current_command = &trans2_command_table[0];
uint16_t qfsinfo_current_level = 0;

// The row of `id`, or the table's first row.
const smb_command_entry *smb_command_lookup(int id, const smb_command_entry *table)
{
    for (const smb_command_entry *row = table; row->name != nullptr; row++)
        if (row->id != -1 && row->id == id)
            return row;
    return table;
}

const char *direction_text(void)
{
    return smb_is_request ? "REQUEST" : "REPLY";
}

// Readers of captured fields at p + off.
bool get_u8(print_context *ctx, const uint8_t *p, size_t off, uint8_t *v)
{
    packet_reader r = reader_of_captured(ctx, p);
    return rd_u8_at(&r, off, v);
}

bool get_le16(print_context *ctx, const uint8_t *p, size_t off, uint16_t *v)
{
    packet_reader r = reader_of_captured(ctx, p);
    return rd_le16_at(&r, off, v);
}

bool get_le32(print_context *ctx, const uint8_t *p, size_t off, uint32_t *v)
{
    packet_reader r = reader_of_captured(ctx, p);
    return rd_le32_at(&r, off, v);
}

// The word and byte counts of a command block and the common tail of the
// NEGOTIATE, SESSION_SETUP and LOCKING handlers: the words by a template
// or dumped, then the byte count and the bytes by a template or dumped.
void words_and_bytes(print_context *ctx, const printer_out &out, const uint8_t *words,
                     const uint8_t *data, const uint8_t *limit, uint8_t count,
                     const char *words_fmt, bool dump_words, const char *bytes_fmt)
{
    const uint8_t *words_end = smb_clip(words + 1, 2 * (uint32_t)count, limit);
    if (words_fmt != nullptr) {
        if (count != 0)
            smb_fdata(ctx, words + 1, words_fmt, words_end, smb_unicode_strings);
    } else if (dump_words) {
        smb_print_data(ctx, words + 1, (int32_t)smb_left(words + 1, words_end));
    }
    uint16_t bcc;
    if (!get_le16(ctx, data, 0, &bcc)) {
        out("%s", TRUNCATED);
        return;
    }
    out("smb_bcc=%u\n", bcc);
    if (bcc == 0)
        return;
    if (bytes_fmt != nullptr)
        smb_fdata(ctx, data + 2, bytes_fmt, smb_clip(data + 2, bcc, limit), smb_unicode_strings);
    else
        smb_print_data(ctx, data + 2, (int32_t)smb_left(data + 2, smb_clip(data + 2, bcc, limit)));
}

void print_negprot(print_context *ctx, const uint8_t *words, const uint8_t *data,
                   const uint8_t *, const uint8_t *limit)
{
    printer_out out{ctx, "print_negprot"};
    uint8_t count;
    if (!get_u8(ctx, words, 0, &count)) {
        out("%s", TRUNCATED);
        return;
    }
    const char *words_fmt = nullptr;
    const char *bytes_fmt = nullptr;
    if (smb_is_request) {
        bytes_fmt = "*|Dialect=[Y]\n";
    } else if (count == 1) {
        words_fmt = "Core Protocol\nDialectIndex=[d]";
    } else if (count == 17) {
        words_fmt = "NT1 Protocol\nDialectIndex=[d]\nSecMode=[B]\nMaxMux=[d]\nNumVcs=[d]\n"
                    "MaxBuffer=[D]\nRawSize=[D]\nSessionKey=[W]\nCapabilities=[W]\n"
                    "ServerTime=[T3]TimeZone=[d]\nCryptKey=";
    } else if (count == 13) {
        words_fmt = "Coreplus/Lanman1/Lanman2 Protocol\nDialectIndex=[d]\nSecMode=[w]\n"
                    "MaxXMit=[d]\nMaxMux=[d]\nMaxVcs=[d]\nBlkMode=[w]\nSessionKey=[W]\n"
                    "ServerTime=[T1]TimeZone=[d]\nRes=[W]\nCryptKey=";
    }
    words_and_bytes(ctx, out, words, data, limit, count, words_fmt, true, bytes_fmt);
}

void print_sesssetup(print_context *ctx, const uint8_t *words, const uint8_t *data,
                     const uint8_t *, const uint8_t *limit)
{
    printer_out out{ctx, "print_sesssetup"};
    uint8_t count;
    if (!get_u8(ctx, words, 0, &count)) {
        out("%s", TRUNCATED);
        return;
    }
    const char *words_fmt = nullptr;
    const char *bytes_fmt = nullptr;
    if (smb_is_request) {
        if (count == 10)
            words_fmt = "Com2=[w]\nOff2=[d]\nBufSize=[d]\nMpxMax=[d]\nVcNum=[d]\nSessionKey=[W]\n"
                        "PassLen=[d]\nCryptLen=[d]\nCryptOff=[d]\nPass&Name=\n";
        else
            words_fmt = "Com2=[B]\nRes1=[B]\nOff2=[d]\nMaxBuffer=[d]\nMaxMpx=[d]\nVcNumber=[d]\n"
                        "SessionKey=[W]\nCaseInsensitivePasswordLength=[d]\n"
                        "CaseSensitivePasswordLength=[d]\nRes=[W]\nCapabilities=[W]\n"
                        "Pass1&Pass2&Account&Domain&OS&LanMan=\n";
    } else if (count == 3) {
        words_fmt = "Com2=[w]\nOff2=[d]\nAction=[w]\n";
    } else if (count == 13) {
        words_fmt = "Com2=[B]\nRes=[B]\nOff2=[d]\nAction=[w]\n";
        bytes_fmt = "NativeOS=[S]\nNativeLanMan=[S]\nPrimaryDomain=[S]\n";
    }
    words_and_bytes(ctx, out, words, data, limit, count, words_fmt, true, bytes_fmt);
}

void print_lockingandx(print_context *ctx, const uint8_t *words, const uint8_t *data,
                       const uint8_t *, const uint8_t *limit)
{
    printer_out out{ctx, "print_lockingandx"};
    uint8_t count;
    if (!get_u8(ctx, words, 0, &count)) {
        out("%s", TRUNCATED);
        return;
    }
    const char *words_fmt;
    const char *bytes_fmt = nullptr;
    if (smb_is_request) {
        uint8_t lock_type;
        if (!ctx_readable(ctx, words, 8) || !get_u8(ctx, words, 7, &lock_type)) {
            out("%s", TRUNCATED);
            return;
        }
        words_fmt = "Com2=[w]\nOff2=[d]\nHandle=[d]\nLockType=[w]\nTimeOut=[D]\n"
                    "UnlockCount=[d]\nLockCount=[d]\n";
        bytes_fmt = (lock_type & 0x10) != 0 ? "*Process=[d]\n[P2]Offset=[M]\nLength=[M]\n"
                                             : "*Process=[d]\nOffset=[D]\nLength=[D]\n";
    } else {
        words_fmt = "Com2=[w]\nOff2=[d]\n";
    }
    words_and_bytes(ctx, out, words, data, limit, count, words_fmt, false, bytes_fmt);
}

void trans2_findfirst(print_context *ctx, const uint8_t *param, const uint8_t *data,
                      uint32_t param_count, uint32_t data_count, const uint8_t *limit)
{
    printer_out out{ctx, "trans2_findfirst"};
    const char *fmt = smb_is_request
                          ? "Attribute=[A]\nSearchCount=[d]\nFlags=[w]\nLevel=[dP4]\nFile=[S]\n"
                          : "Handle=[w]\nCount=[d]\nEOS=[w]\nEoffset=[d]\nLastNameOfs=[w]\n";
    smb_fdata(ctx, param, fmt, smb_clip(param, param_count, limit), smb_unicode_strings);
    if (data_count != 0) {
        out("data:\n");
        smb_print_data(ctx, data, (int32_t)smb_left(data, smb_clip(data, data_count, limit)));
    }
}

void trans2_qfsinfo(print_context *ctx, const uint8_t *param, const uint8_t *data,
                    uint32_t param_count, uint32_t data_count, const uint8_t *limit)
{
    printer_out out{ctx, "trans2_qfsinfo"};
    if (smb_is_request) {
        uint16_t level;
        if (!get_le16(ctx, param, 0, &level)) {
            out("%s", TRUNCATED);
            return;
        }
        qfsinfo_current_level = level;
        smb_fdata(ctx, param, "InfoLevel=[d]\n", smb_clip(param, param_count, limit),
                  smb_unicode_strings);
    } else {
        const char *fmt;
        switch (qfsinfo_current_level) {
        case 1:
            fmt = "idFileSystem=[W]\nSectorUnit=[D]\nUnit=[D]\nAvail=[D]\nSectorSize=[d]\n";
            break;
        case 2:
            fmt = "CreationTime=[T2]VolNameLength=[lb]\nVolumeLabel=[c]\n";
            break;
        case 0x105:
            fmt = "Capabilities=[W]\nMaxFileLen=[D]\nVolNameLen=[lD]\nVolume=[C]\n";
            break;
        default:
            fmt = "UnknownLevel\n";
            break;
        }
        smb_fdata(ctx, data, fmt, smb_clip(data, data_count, limit), smb_unicode_strings);
    }
    if (data_count != 0) {
        out("data:\n");
        smb_print_data(ctx, data, (int32_t)smb_left(data, smb_clip(data, data_count, limit)));
    }
}

void print_trans2(print_context *ctx, const uint8_t *words, const uint8_t *data,
                  const uint8_t *header, const uint8_t *limit)
{
    printer_out out{ctx, "print_trans2"};
    uint8_t count;
    if (!get_u8(ctx, words, 0, &count)) {
        out("%s", TRUNCATED);
        return;
    }
    uint16_t pcnt, poff, dcnt, doff;
    if (smb_is_request) {
        uint16_t sub;
        if (!get_le16(ctx, words, 29, &sub)) {
            out("%s", TRUNCATED);
            return;
        }
        trans2_current_command = smb_command_lookup(sub, trans2_command_table);
        get_le16(ctx, words, 19, &pcnt);
        get_le16(ctx, words, 21, &poff);
        get_le16(ctx, words, 23, &dcnt);
        get_le16(ctx, words, 25, &doff);
    } else {
        if (count == 0) {
            out("%s\n", trans2_current_command->name);
            out("Trans2Interim\n");
            return;
        }
        if (!ctx_readable(ctx, words + 15, 2)) {
            out("%s", TRUNCATED);
            return;
        }
        get_le16(ctx, words, 7, &pcnt);
        get_le16(ctx, words, 9, &poff);
        get_le16(ctx, words, 13, &dcnt);
        get_le16(ctx, words, 15, &doff);
    }
    const smb_command_entry *fn = trans2_current_command;
    out("%s param_length=%d data_length=%d\n", fn->name, pcnt, dcnt);

    if (smb_is_request) {
        if (count == 8) {
            smb_fdata(ctx, words + 1,
                      "Trans2Secondary\nTotParam=[d]\nTotData=[d]\nParamCnt=[d]\nParamOff=[d]\n"
                      "ParamDisp=[d]\nDataCnt=[d]\nDataOff=[d]\nDataDisp=[d]\nHandle=[d]\n",
                      smb_clip(words + 1, smb_left(words + 1, data), limit), smb_unicode_strings);
            return;
        }
        smb_fdata(ctx, words + 1,
                  "TotParam=[d]\nTotData=[d]\nMaxParam=[d]\nMaxData=[d]\nMaxSetup=[b][P1]\n"
                  "Flags=[w]\nTimeOut=[D]\nRes1=[w]\nParamCnt=[d]\nParamOff=[d]\nDataCnt=[d]\n"
                  "DataOff=[d]\nSetupCnt=[b][P1]\n",
                  smb_clip(words + 1, 28, limit), smb_unicode_strings);
    } else {
        smb_fdata(ctx, words + 1,
                  "TotParam=[d]\nTotData=[d]\nRes1=[w]\nParamCnt=[d]\nParamOff=[d]\n"
                  "ParamDisp[d]\nDataCnt=[d]\nDataOff=[d]\nDataDisp=[d]\nSetupCnt=[b][P1]\n",
                  smb_clip(words + 1, 20, limit), smb_unicode_strings);
    }
    uint16_t bcc;
    if (!get_le16(ctx, data, 0, &bcc)) {
        out("%s", TRUNCATED);
        return;
    }
    out("smb_bcc=%u\n", bcc);

    const uint8_t *param = smb_clip(header, poff, limit);
    const uint8_t *tdata = smb_clip(header, doff, limit);
    if (fn->trans2_handler != nullptr) {
        fn->trans2_handler(ctx, param, tdata, pcnt, dcnt, limit);
        return;
    }
    const char *pfmt = smb_is_request ? fn->req_words : fn->rep_words;
    const char *dfmt = smb_is_request ? fn->req_bytes : fn->rep_bytes;
    smb_fdata(ctx, param, pfmt != nullptr ? pfmt : "Parameters=\n",
              smb_clip(param, pcnt, limit), smb_unicode_strings);
    smb_fdata(ctx, tdata, dfmt != nullptr ? dfmt : "Data=\n", smb_clip(tdata, dcnt, limit),
              smb_unicode_strings);
}

void print_browse(print_context *ctx, const uint8_t *param, uint32_t param_count,
                  const uint8_t *data, uint32_t data_count, const uint8_t *limit)
{
    printer_out out{ctx, "print_browse"};
    uint8_t command;
    if (!get_u8(ctx, data, 0, &command)) {
        out("%s", TRUNCATED);
        return;
    }
    smb_fdata(ctx, param, "BROWSE PACKET\n|Param ", smb_clip(param, param_count, limit),
              smb_unicode_strings);
    const char *fmt;
    switch (command) {
    case 1:
        fmt = "BROWSE PACKET:\nType=[B] (HostAnnouncement)\nUpdateCount=[w]\nRes1=[B]\n"
              "AnnounceInterval=[d]\nName=[n2]\nMajorVersion=[B]\nMinorVersion=[B]\n"
              "ServerType=[W]\nElectionVersion=[w]\nBrowserConstant=[w]\n";
        break;
    case 2:
        fmt = "BROWSE PACKET:\nType=[B] (AnnouncementRequest)\nFlags=[B]\nReplySystemName=[S]\n";
        break;
    case 8:
        fmt = "BROWSE PACKET:\nType=[B] (ElectionFrame)\nElectionVersion=[B]\nOSSummary=[W]\n"
              "Uptime=[(W, W)]\nServerName=[S]\n";
        break;
    case 9:
        fmt = "BROWSE PACKET:\nType=[B] (GetBackupList)\nListCount?=[B]\nToken=[W]\n";
        break;
    case 10:
        fmt = "BROWSE PACKET:\nType=[B] (BackupListResponse)\nServerCount?=[B]\nToken=[W]\n"
              "*Name=[S]\n";
        break;
    case 11:
        fmt = "BROWSE PACKET:\nType=[B] (BecomeBackupBrowser)\nName=[S]\n";
        break;
    case 12:
        fmt = "BROWSE PACKET:\nType=[B] (WorkgroupAnnouncement)\nUpdateCount=[w]\nRes1=[B]\n"
              "AnnounceInterval=[d]\nName=[n2]\nMajorVersion=[B]\nMinorVersion=[B]\n"
              "ServerType=[W]\nCommentPointer=[W]\nServerName=[S]\n";
        break;
    case 13:
        fmt = "BROWSE PACKET:\nType=[B] (MasterAnnouncement)\nMasterName=[S]\n";
        break;
    case 14:
        fmt = "BROWSE PACKET:\nType=[B] (ResetBrowser)\nOptions=[B]\n";
        break;
    case 15:
        fmt = "BROWSE PACKET:\nType=[B] (LocalMasterAnnouncement)\nUpdateCount=[w]\nRes1=[B]\n"
              "AnnounceInterval=[d]\nName=[n2]\nMajorVersion=[B]\nMinorVersion=[B]\n"
              "ServerType=[W]\nElectionVersion=[w]\nBrowserConstant=[w]\n";
        break;
    default:
        fmt = "Unknown Browser Frame ";
        break;
    }
    smb_fdata(ctx, data, fmt, smb_clip(data, data_count, limit), smb_unicode_strings);
}

// The text at p starts with `prefix`, all of it captured.
bool starts_with(print_context *ctx, const uint8_t *p, const char *prefix)
{
    size_t n = strlen(prefix);
    packet_reader r = reader_of_captured(ctx, p);
    const uint8_t *text;
    return rd_bytes_at(&r, 0, n, &text) && memcmp(text, prefix, n) == 0;
}

void print_trans(print_context *ctx, const uint8_t *words, const uint8_t *data,
                 const uint8_t *header, const uint8_t *limit)
{
    printer_out out{ctx, "print_trans"};
    uint16_t pcnt, poff, dcnt, doff;
    const char *words_fmt;
    const char *name_fmt;
    uint8_t count;
    if (smb_is_request) {
        if (!ctx_readable(ctx, words + 25, 2)) {
            out("%s", TRUNCATED);
            return;
        }
        get_le16(ctx, words, 19, &pcnt);
        get_le16(ctx, words, 21, &poff);
        get_le16(ctx, words, 23, &dcnt);
        get_le16(ctx, words, 25, &doff);
        words_fmt = "TotParamCnt=[d] \nTotDataCnt=[d] \nMaxParmCnt=[d] \nMaxDataCnt=[d]\n"
                    "MaxSCnt=[d] \nTransFlags=[w] \nRes1=[w] \nRes2=[w] \nRes3=[w]\n"
                    "ParamCnt=[d] \nParamOff=[d] \nDataCnt=[d] \nDataOff=[d] \nSUCnt=[d]\n";
        name_fmt = "|Name=[S]\n";
    } else {
        if (!ctx_readable(ctx, words + 15, 2)) {
            out("%s", TRUNCATED);
            return;
        }
        get_le16(ctx, words, 7, &pcnt);
        get_le16(ctx, words, 9, &poff);
        get_le16(ctx, words, 13, &dcnt);
        get_le16(ctx, words, 15, &doff);
        words_fmt = "TotParamCnt=[d] \nTotDataCnt=[d] \nRes1=[d]\nParamCnt=[d] \n"
                    "ParamOff=[d] \nRes2=[d] \nDataCnt=[d] \nDataOff=[d] \nRes3=[d]\n"
                    "Lsetup=[d]\n";
        name_fmt = "|Unknown ";
    }
    get_u8(ctx, words, 0, &count);
    smb_fdata(ctx, words + 1, words_fmt, smb_clip(words + 1, 2 * (uint32_t)count, limit),
              smb_unicode_strings);
    uint16_t bcc;
    if (!get_le16(ctx, data, 0, &bcc)) {
        out("%s", TRUNCATED);
        return;
    }
    out("smb_bcc=%u\n", bcc);
    if (bcc == 0)
        return;

    // The name runs up to where the parameters and data would start when
    // they close the message; counts larger than what follows the name
    // leave the byte block's end.
    const uint8_t *name = data + 2;
    uint32_t after_name = smb_left(name, limit);
    const uint8_t *name_end = (uint32_t)pcnt + dcnt <= after_name
                                  ? name + (after_name - pcnt - dcnt)
                                  : smb_clip(name, bcc, limit);
    smb_fdata(ctx, name, name_fmt, name_end, smb_unicode_strings);

    const uint8_t *param = smb_clip(header, poff, limit);
    const uint8_t *tdata = smb_clip(header, doff, limit);
    if (starts_with(ctx, name, "\\MAILSLOT\\BROWSE")) {
        print_browse(ctx, param, pcnt, tdata, dcnt, limit);
        return;
    }
    if (starts_with(ctx, name, "\\PIPE\\LANMAN")) {
        if (pcnt != 0)
            smb_fdata(ctx, param, "Command=[w]\nStr1=[S]\nStr2=[S]\n",
                      smb_clip(param, pcnt, limit), smb_unicode_strings);
        if (dcnt != 0)
            smb_fdata(ctx, tdata, "IPC ", smb_clip(tdata, dcnt, limit), smb_unicode_strings);
        return;
    }
    if (pcnt != 0)
        smb_fdata(ctx, param, "|Param ", smb_clip(param, pcnt, limit), smb_unicode_strings);
    if (dcnt != 0)
        smb_fdata(ctx, tdata, "|Data ", smb_clip(tdata, dcnt, limit), smb_unicode_strings);
}

} // namespace

void print_smb(print_context *ctx, const uint8_t *header, const uint8_t *limit)
{
    printer_out out{ctx, "print_smb"};
    uint8_t flags, command;
    if (!get_u8(ctx, header, 9, &flags) || !get_u8(ctx, header, 4, &command)) {
        out("%s", TRUNCATED);
        return;
    }
    smb_buffer_start = header;
    smb_is_request = (flags & 0x80) == 0;
    const smb_command_entry *fn = smb_command_lookup(command, smb_command_table);

    if (ctx->verbose > 1)
        out("\n");
    out("SMB PACKET: %s (%s)\n", fn->name, direction_text());
    if (ctx->verbose < 2)
        return;

    uint16_t flags2;
    if (!get_le16(ctx, header, 10, &flags2)) {
        out("%s", TRUNCATED);
        return;
    }
    smb_unicode_strings = (flags2 & 0x8000) != 0;
    smb_fdata(ctx, header,
              "[P4]SMB Command   =  [B]\nError class   =  [BP1]\nError code    =  [d]\n"
              "Flags1        =  [B]\nFlags2        =  [B][P13]\nTree ID       =  [d]\n"
              "Proc ID       =  [d]\nUID           =  [d]\nMID           =  [d]\n"
              "Word Count    =  [b]\n",
              smb_clip(header, 33, limit), smb_unicode_strings);

    if ((flags2 & 0x4000) != 0) {
        uint32_t status;
        if (get_le32(ctx, header, 5, &status) && status != 0)
            out("NTError = %s\n", smb_ntstatus_text(status));
    } else {
        uint8_t error_class;
        uint16_t code;
        if (get_u8(ctx, header, 5, &error_class) && get_le16(ctx, header, 7, &code) &&
            error_class != 0)
            out("SMBError = %s\n", smb_dos_error_text(error_class, code));
    }

    const uint8_t *words = header + 32;
    uint32_t last_andx = 32;
    for (;;) {
        // Lengths counted by an earlier command never reach this one.
        smb_counted_length = 0;
        uint8_t count;
        if (!get_u8(ctx, words, 0, &count)) {
            out("%s", TRUNCATED);
            return;
        }
        const uint8_t *data = words + 1 + 2 * (uint32_t)count;
        const uint8_t *words_end = smb_clip(words + 1, 2 * (uint32_t)count, limit);
        const char *words_fmt = smb_is_request ? fn->req_words : fn->rep_words;
        const char *bytes_fmt = smb_is_request ? fn->req_bytes : fn->rep_bytes;

        if (fn->handler != nullptr) {
            fn->handler(ctx, words, data, header, limit);
        } else {
            if (count != 0) {
                if (words_fmt != nullptr) {
                    smb_fdata(ctx, words + 1, words_fmt, words_end, smb_unicode_strings);
                } else {
                    for (uint32_t i = 0; 2 * i + 2 <= smb_left(words + 1, words_end); i++) {
                        uint16_t w;
                        if (!get_le16(ctx, words + 1, 2 * i, &w)) {
                            out("%s", TRUNCATED);
                            return;
                        }
                        out("smb_vwv[%d]=%d (0x%X)\n", (int)i, w, w);
                    }
                }
            }
            uint16_t bcc;
            if (!get_le16(ctx, data, 0, &bcc)) {
                out("%s", TRUNCATED);
                return;
            }
            out("smb_bcc=%u\n", bcc);
            if (bcc != 0) {
                const uint8_t *bytes_end = smb_clip(data + 2, bcc, limit);
                if (bytes_fmt != nullptr) {
                    smb_fdata(ctx, data + 2, bytes_fmt, bytes_end, smb_unicode_strings);
                } else {
                    out("smb_buf[]=\n");
                    smb_print_data(ctx, data + 2, (int32_t)smb_left(data + 2, bytes_end));
                }
            }
        }

        if ((fn->flags & ANDX) == 0 || count == 0)
            break;
        uint8_t next;
        if (!get_u8(ctx, words, 1, &next)) {
            out("%s", TRUNCATED);
            return;
        }
        if (next == 0xFF)
            break;
        uint16_t offset;
        if (!get_le16(ctx, words, 3, &offset)) {
            out("%s", TRUNCATED);
            return;
        }
        fn = smb_command_lookup(next, smb_command_table);
        out("\nSMB PACKET: %s (%s) (CHAINED)\n", fn->name, direction_text());
        if (offset <= last_andx) {
            out("Bad andX offset: %u <= %u\n", offset, last_andx);
            break;
        }
        if (smb_left(header, limit) <= offset) {
            out("%s", TRUNCATED);
            return;
        }
        last_andx = offset;
        words = header + offset;
    }
    out("\n");
}
