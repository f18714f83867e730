// NFS file handles: the raw words under -u, else a device number and an
// inode number after guessing which server layout built the handle.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "printers/security/nfs-handle.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "printers/security/nfs.h"

namespace {

// Zero bytes after the copy of a handle, for the names and texts.
const uint32_t GUESS_BYTES = 64;

uint32_t be_at(const uint8_t *b, int i, int j)
{
    uint32_t v = 0;
    for (int k = i; k <= j; k++)
        v = (v << 8) | b[k];
    return v;
}

uint32_t le_at(const uint8_t *b, int i, int j)
{
    uint32_t v = 0;
    for (int k = j; k >= i; k--)
        v = (v << 8) | b[k];
    return v;
}

enum handle_layout { AUSPEX, BSD44, OSF, IRIX4, SUNOS4, ULTRIX, SUNOS5, HPUX9, VMS, UNKNOWN };

// Bytes 1 to 13: printable bytes (maybe none), then only NULs.
bool vms_name(const uint8_t *b)
{
    int i = 1;
    while (i <= 13 && b[i] >= 0x20 && b[i] <= 0x7e)
        i++;
    for (; i <= 13; i++)
        if (b[i] != 0)
            return false;
    return true;
}

handle_layout choose_layout(const uint8_t *b, uint32_t words)
{
    if (words < 4)
        return UNKNOWN;
    if (b[0] == 0 && b[1] == 0) {
        if (b[2] == 0 && b[3] == 0)
            return AUSPEX;
        if (b[4] != 0)
            return (b[5] == 0 && b[8] == 12 && b[9] == 0) ? OSF : SUNOS4;
        return (b[5] == 8 && b[6] == 0 && b[7] == 0) ? IRIX4 : SUNOS4;
    }
    if (b[2] == 0 && b[3] == 0) {
        if (b[6] == 0 && b[7] == 0)
            return BSD44;
        if (words >= 6 && b[21] == 0 && b[23] == 0)
            return ULTRIX;
        if (b[9] == 10)
            return SUNOS5;
        return UNKNOWN;
    }
    if (b[8] == 12 && b[9] == 0)
        return OSF;
    if (b[8] == 0 && b[9] == 10)
        return (b[4] == 0 && b[5] == 0 && b[6] == 0 && b[7] == 0) ? HPUX9 : SUNOS5;
    if (words >= 7 && vms_name(b))
        return VMS;
    return UNKNOWN;
}

} // namespace

void guess_handle_layout(const uint8_t *b, uint32_t words, handle_fsid *fsid, uint32_t *inode,
                         const char **fsname)
{
    memset(fsid, 0, sizeof *fsid);
    *inode = 0;
    *fsname = nullptr;
    switch (choose_layout(b, words)) {
    case AUSPEX:
        fsid->minor = b[7];
        fsid->major = b[6];
        *inode = be_at(b, 12, 15);
        break;
    case BSD44:
        fsid->minor = b[0];
        fsid->major = b[1];
        *inode = le_at(b, 12, 15);
        break;
    case OSF:
        fsid->minor = le_at(b, 0, 3) & 0xFFFFF;
        fsid->major = le_at(b, 0, 3) >> 20;
        *inode = le_at(b, 12, 15);
        break;
    case IRIX4:
        fsid->minor = b[3];
        fsid->major = b[2];
        *inode = be_at(b, 8, 11);
        break;
    case SUNOS4:
        fsid->minor = b[3];
        fsid->major = b[2];
        *inode = be_at(b, 12, 15);
        break;
    case ULTRIX:
        fsid->minor = b[0];
        fsid->major = b[1];
        *inode = le_at(b, 4, 7);
        break;
    case SUNOS5:
        fsid->minor = be_at(b, 1, 3) & 0x3FFFF;
        fsid->major = be_at(b, 0, 1) >> 2;
        *inode = be_at(b, 12, 15);
        break;
    case HPUX9:
        fsid->minor = be_at(b, 1, 3);
        fsid->major = b[0];
        *inode = be_at(b, 12, 15);
        break;
    case VMS:
        fsid->minor = le_at(b, 0, 3);
        fsid->major = le_at(b, 4, 7);
        *inode = ((uint32_t)b[26] << 24) | ((uint32_t)b[27] << 16) | ((uint32_t)b[23] << 8) | b[22];
        memcpy(fsid->text, b + 8, 6);
        *fsname = (const char *)b + 1;
        break;
    case UNKNOWN: {
        fsid->minor = 257;
        fsid->major = 257;
        *inode = 1;
        uint32_t n = 4 * words < 32 ? 4 * words : 32;
        for (uint32_t i = 0; i < n; i++) {
            fsid->text[2 * i] = "0123456789ABCDEF"[b[i] >> 4];
            fsid->text[2 * i + 1] = "0123456789ABCDEF"[b[i] & 15];
        }
        fsid->text[2 * n] = '\0';
        *fsname = "Unknown";
        // The handle's bytes to standard error, built whole and written in
        // one call (the stream is unbuffered: a call a byte would be a
        // system call a byte).
        std::string bytes;
        bytes.reserve(12 * (size_t)words + 1);
        for (uint32_t i = 0; i < 4 * words; i++) {
            if (b[i] >= 16)
                bytes += "0123456789abcdef"[b[i] >> 4];
            bytes += "0123456789abcdef"[b[i] & 15];
            bytes += '.';
        }
        bytes += '\n';
        fwrite(bytes.data(), 1, bytes.size(), stderr);
        break;
    }
    }
}

void nfs_printfh(print_context *ctx, const uint8_t *handle, uint32_t words)
{
    printer_out out{ctx, "nfs_printfh"};
    packet_reader r = reader_of(ctx, handle, 4 * (size_t)words);
    if (ctx->nfs_raw_handles) {
        out(" fh[");
        for (uint32_t i = 0; i < words; i++) {
            uint32_t w;
            if (!rd_le32_at(&r, 4 * (size_t)i, &w))
                break;
            out("%s%x", i == 0 ? "" : ":", w);
        }
        out("]");
        return;
    }
    // A zero-padded copy: the layouts read at most 28 bytes, the names
    // and the text up to 65.
    std::vector<uint8_t> b(4 * (size_t)words + GUESS_BYTES + 8, 0);
    rd_copy_at(&r, 0, b.data(), rd_left(&r));
    handle_fsid fsid;
    uint32_t inode;
    const char *fsname;
    guess_handle_layout(b.data(), words, &fsid, &inode, &fsname);
    if (fsname != nullptr) {
        char name[65];
        size_t max = words < 64 ? words : 64;
        size_t i = 0;
        for (; i < max && fsname[i] != '\0'; i++)
            name[i] = fsname[i];
        name[i] = '\0';
        if (char *blank = strchr(name, ' '))
            *blank = '\0';
        char text[4 * sizeof name];
        out(" fh %s/", fn_escape(text, sizeof text, name, sizeof name));
    } else {
        out(" fh %d,%d/", (int)fsid.major, (int)fsid.minor);
    }
    if (fsid.minor == 257)
        out("%s", fsid.text);
    else
        out("%ld", (long)inode);
}
