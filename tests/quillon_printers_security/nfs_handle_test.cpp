// NFS file handles: the server layouts and an unknown handle.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printers/security/nfs-handle.h"
#include "quillon_printers_security/frames.h"

using namespace smbt;

TEST(Nfs, HandleLayouts)
{
    auto fh = [](const char *hex, uint32_t nwords, int raw) {
        bytes_t b = hex_bytes(hex);
        b.resize(4 * nwords, 0);
        guarded_buffer buf(b.size() + 1);
        const uint8_t *p = buf.place(b.data(), b.size());
        captured_context c;
        c.packet(p, b.size());
        c.ctx.nfs_raw_handles = raw;
        nfs_printfh(&c.ctx, p, nwords);
        return c.text;
    };
    struct {
        const char *what;
        const char *bytes;
        uint32_t words;
        const char *text;
    } cases[] = {
        {"Auspex", "00000000 00000801 00000000 00001234", 8, " fh 8,1/4660"},
        {"SUNOS4", "00000203 01000000 00000000 00001234", 8, " fh 2,3/4660"},
        {"IRIX4", "00000203 00080000 00000077", 8, " fh 2,3/119"},
        {"OSF via zero start", "00000203 0100000c 0c000000 34120000", 8, " fh 48,131072/4660"},
        {"BSD 4.4", "05060000 00000000 00000000 34120000", 8, " fh 6,5/4660"},
        {"Ultrix", "05060000 78560102 00000000 00000000 00000000 00000000", 8, " fh 6,5/33642104"},
        {"SUNOS5", "01020000 00010101 000a0000 00001234", 4, " fh 64,131072/4660"},
        {"OSF", "03000001 00000101 0c000000 34120000", 8, " fh 16,3/4660"},
        {"HPUX9", "07000203 00000000 000a0000 00001234", 8, " fh 7,515/4660"},
        {"SUNOS5 by b9", "07000203 00000001 000a0000 00001234", 8, " fh 448,515/4660"},
        {"VMS", "0044534b 41000000 00000000 00000000 00000000 00000102 00000304", 8, " fh DSKA/50594305"},
        // A long handle's name goes on past the 13 checked bytes: what
        // follows them is shown escaped.
        {"VMS, name beyond 13 bytes", "00414243 44454647 48494a4b 4c4d1b07 ff000000 00000102 00000304", 16,
         " fh ABCDEFGHIJKLM^[^GM-^?/50594305"},
        {"Unknown, 8 words", "01020304 05060708 01020304 05060708 01020304 05060708 01020304 05060708", 8,
         " fh Unknown/0102030405060708010203040506070801020304050607080102030405060708"},
        {"Unknown, 5 words", "01020304 05060708 01020304 05060708 01020304", 5,
         " fh Unkno/0102030405060708010203040506070801020304"},
        {"fewer than 4 words", "00000000 00000801", 2, " fh Un/0000000000000801"},
        {"no words", "", 0, " fh /"},
        // Each layout at the fewest words it reads, and one word fewer;
        // the text of an unknown handle holds at most 32 bytes.
        {"Auspex, 4 words", "00000000 00000801 00000000 00001234", 4, " fh 8,1/4660"},
        {"Auspex, 3 words", "00000000 00000801 00000000", 3, " fh Unk/000000000000080100000000"},
        {"Ultrix, 6 words", "05060000 78560102 00000000 00000000 00000000 00000000", 6, " fh 6,5/33642104"},
        {"Ultrix, 5 words", "05060000 78560102 00000000 00000000 00000000", 5,
         " fh Unkno/0506000078560102000000000000000000000000"},
        {"VMS, 7 words", "0044534b 41000000 00000000 00000000 00000000 00000102 00000304", 7, " fh DSKA/50594305"},
        {"VMS, 6 words", "0044534b 41000000 00000000 00000000 00000000 00000102", 6,
         " fh Unknow/0044534B4100000000000000000000000000000000000102"},
        // A VMS name fills bytes 1 to 13; what follows it is not read.
        {"VMS, 13 characters", "00414243 44454647 48494a4b 4c4d0100", 8, " fh ABCDEFGH/0"},
        {"not VMS: byte 13 after the name", "0044534b 41000000 00000000 00010000", 8,
         " fh Unknown/0044534B41000000000000000001000000000000000000000000000000000000"},
        {"Unknown, 9 words", "01020304 05060708 01020304 05060708 01020304 05060708 01020304 05060708 ffffffff", 9,
         " fh Unknown/0102030405060708010203040506070801020304050607080102030405060708"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(fh(k.bytes, k.words, 0), k.text) << k.what;
    EXPECT_EQ(fh("01020304 00000000 0000000a", 8, 1), " fh[4030201:0:a000000:0:0:0:0:0]");
    EXPECT_EQ(fh("", 0, 1), " fh[]");
}

// A handle of no known layout also lists its bytes on standard error:
// the whole text in one write (standard error is unbuffered, so each
// formatted call would be a system call). Standard error is a packet
// socket here, on which each write arrives as one message.
TEST(Nfs, UnknownHandleOnStandardErrorInOneWrite)
{
    struct {
        const char *bytes;
        uint32_t words;
        const char *text;
    } cases[] = {
        {"01020304 05060708 a0b0c0d0 e0f00010 01020304 05060708 01020304 05060708", 8,
         "1.2.3.4.5.6.7.8.a0.b0.c0.d0.e0.f0.0.10.1.2.3.4.5.6.7.8.1.2.3.4.5.6.7.8.\n"},
        {"00000000 00000801", 2, "0.0.0.0.0.0.8.1.\n"},
        {"", 0, "\n"},
    };
    for (const auto &k : cases) {
        bytes_t b = hex_bytes(k.bytes);
        b.resize(4 * k.words, 0);
        guarded_buffer buf(b.size() + 1);
        const uint8_t *p = buf.place(b.data(), b.size());
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
        fflush(stderr);
        int saved = dup(2);
        dup2(sv[0], 2);
        captured_context c;
        c.packet(p, b.size());
        nfs_printfh(&c.ctx, p, k.words);
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        close(sv[0]);
        std::vector<std::string> writes;
        char msg[4096];
        ssize_t n;
        while ((n = recv(sv[1], msg, sizeof msg, MSG_DONTWAIT)) > 0)
            writes.emplace_back(msg, (size_t)n);
        close(sv[1]);
        EXPECT_EQ(writes, std::vector<std::string>{k.text}) << k.bytes;
    }
}
