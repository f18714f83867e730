// The NetBIOS transports of SMB: the name service, NetBIOS Frames over LLC
// and NetBIOS over IPX.
#include <gtest/gtest.h>

#include <time.h>

#include "printer_support/options.h"
#include "quillon_printers_security/frames.h"
#include "printer_support/packet.h"
#include "printers/security/netbios.h"
#include "quillon_printers_security/vectors/smb_vectors.h"

using namespace smbt;

namespace {

const int EN10MB = 1;

std::string print_vv(const bytes_t &frame, const char *start)
{
    return from(print_packet(EN10MB, frame, opts().v(2).K().utc()), start);
}

} // namespace

TEST(SmbPackets, NameService)
{
    EXPECT_EQ(from(print_vv(hex_bytes(NBNS_NODE_STATUS_RESP), "ResourceRecords"), "ResourceRecords"),
              "ResourceRecords:\nName=SRV             NameType=0x00 (Workstation)\nResType=0x21\n"
              "ResClass=0x1\nTTL=0 (0x0)\nResourceLength=89\nResourceData=\nNumNames=0x2\n"
              "Name=SRV             NameType=0x20 (Server)\tB <ACTIVE> \n"
              "Name=WORKGROUP       NameType=0x00 (Workstation)\t<GROUP> B <ACTIVE> \n\n\n");

    // A node status followed by an address record: the second record is
    // read after the first record's statistics.
    bytes_t ns = hex_bytes("0042 8400 0000 0002 0000 0000");
    const bytes_t enc_srv = encoded_name("SRV", 0x00);
    append(ns, enc_srv);
    append(ns, hex_bytes("0021 0001 00000000"));
    bytes_t rdata = {1};
    append(rdata, std::string("SRV            "));
    rdata.push_back(0x20);
    append(rdata, bytes_t{0x04, 0});
    for (int i = 0; i < 52; i++)
        rdata.push_back(0xee);
    put16be(ns, (uint32_t)rdata.size());
    append(ns, rdata);
    append(ns, enc_srv);
    append(ns, hex_bytes("0020 0001 0000012c 0006 0000 0a000002"));
    EXPECT_EQ(from(print_vv(udp_frame(137, 137, ns), "NumNames"), "NumNames"),
              "NumNames=0x1\nName=SRV             NameType=0x20 (Server)\tB <ACTIVE> \n"
              "Name=SRV             NameType=0x00 (Workstation)\nResType=0x20\nResClass=0x1\n"
              "TTL=300 (0x12c)\nResourceLength=6\nResourceData=\nAddrType=0x0\n"
              "Address=10 (0xa).0 (0x0).0 (0x0).2 (0x2)\n\n\n");

    // Too many questions.
    EXPECT_EQ(from(print_vv(udp_frame(137, 137, hex_bytes("0001 0000 0065 0000 0000 0000")), "Addr"), "Addr"),
              "AddressRecCount=0\nCorrupt packet??\n\n");
}

TEST(SmbPackets, NetbiosFrames)
{
    // A Datagram whose payload carries an SMB header 6 bytes in.
    bytes_t nbf;
    put16le(nbf, 44);
    put16le(nbf, 0xefff);
    nbf.push_back(0x08);
    for (int i = 0; i < 7; i++)
        nbf.push_back(0);
    append(nbf, std::string("DEST           "));
    nbf.push_back(0x03);
    append(nbf, std::string("SOURCE         "));
    nbf.push_back(0x00);
    append(nbf, bytes_t{1, 2, 3, 4, 5, 6});
    bytes_t m = smb_header(0x71, 0, 0);
    append(m, bytes_t{0, 0, 0});
    append(nbf, m);
    std::string out = print_packet(EN10MB, llc_frame({0x03}, nbf), opts().v(2).K().utc());
    EXPECT_EQ(from(out, "\n>>>"), "\n>>> NBF Packet\nType=0x3 Length=44 (0x2c) Signature=0xEFFF Command=0x8\n"
                                  "Datagram:\nDestination=DEST            NameType=0x03 (Client?)\n"
                                  "Source=SOURCE          NameType=0x00 (Workstation)\n"
                                  "found SMB packet at 6\n\nSMB PACKET: SMBtdis (REQUEST)\n"
                                  "SMB Command   =  0x71\nError class   =  0x0\nError code    =  0 (0x0)\n"
                                  "Flags1        =  0x0\nFlags2        =  0x0\nTree ID       =  1 (0x1)\n"
                                  "Proc ID       =  2 (0x2)\nUID           =  3 (0x3)\nMID           =  4 (0x4)\n"
                                  "Word Count    =  0 (0x0)\nsmb_bcc=0\n\n\n\n");
    EXPECT_EQ(from(print_packet(EN10MB, llc_frame({0x03}, nbf), opts().v().K().utc()), "NBF"),
              "NBF Packet: Datagram\n");

    // Name Query, short form.
    bytes_t q;
    put16le(q, 44);
    put16le(q, 0xefff);
    q.push_back(0x0a);
    for (int i = 0; i < 7; i++)
        q.push_back(0);
    append(q, std::string("SERVER         "));
    q.push_back(0x20);
    append(q, std::string("CLIENT         "));
    q.push_back(0x00);
    EXPECT_EQ(from(print_packet(EN10MB, llc_frame({0x00, 0x02}, q), opts().v().K().utc()), "NBF"),
              "NBF Packet: Name Query, Name=SERVER          NameType=0x20 (Server)\n");

    // A supervisory frame (RR) is not NetBIOS Frames.
    std::string rr = print_packet(EN10MB, llc_frame({0x01, 0x02}, q), opts().v().K().utc());
    EXPECT_EQ(rr.find("NBF"), std::string::npos) << rr;
}

// The NBF command table's last entry and the first command past it; an SMB
// header searched for at the last offset and one past it.
TEST(SmbPackets, NbfCommandAndSearchLimits)
{
    auto nbf = [](uint8_t command) {
        bytes_t f;
        put16le(f, 14);
        put16le(f, 0xefff);
        f.push_back(command);
        for (int i = 0; i < 9; i++)
            f.push_back(0);
        return f;
    };
    EXPECT_EQ(from(print_packet(EN10MB, llc_frame({0x03}, nbf(0x1f)), opts().v().K().utc()), "NBF"),
              "NBF Packet: Session Alive\n");
    EXPECT_EQ(from(print_packet(EN10MB, llc_frame({0x03}, nbf(0x20)), opts().v().K().utc()), "NBF"),
              "NBF Packet: Unknown NBF Command\n");

    auto run = [](const bytes_t &b) {
        guarded_buffer buf(b.size() + 1);
        const uint8_t *p = buf.place(b.data(), b.size());
        captured_context c;
        c.packet(p, b.size());
        c.ctx.verbose = 2;
        ipx_netbios_print(&c.ctx, p, (uint32_t)b.size());
        return c.text;
    };
    for (size_t at : {127, 128}) {
        bytes_t m(at, 0x41);
        append(m, smb_header(0x71, 0, 0));
        append(m, bytes_t{0, 0, 0});
        std::string s = run(m);
        EXPECT_EQ(s.find(at == 127 ? "\n>>> IPX transport Data: (127 bytes)\n" : "\n>>> Unknown IPX Data:"), 0u)
            << at << "\n" << s;
    }
}

TEST(SmbPackets, IpxNetbios)
{
    auto run = [](const bytes_t &b) {
        guarded_buffer buf(b.size() + 1);
        const uint8_t *p = buf.place(b.data(), b.size());
        captured_context c;
        c.packet(p, b.size());
        c.ctx.verbose = 2;
        ipx_netbios_print(&c.ctx, p, (uint32_t)b.size());
        return c.text;
    };
    EXPECT_EQ(run({0xff, 'S', 'M'}), "");
    bytes_t m = {1, 2, 3};
    append(m, smb_header(0x71, 0, 0));
    append(m, bytes_t{0, 0, 0});
    EXPECT_EQ(from(run(m), "\n>>>"), "\n>>> IPX transport Data: (3 bytes)\n"
                                     "[000] 01 02 03                                          \\0x01\\0x02\\0x03 \n"
                                     "\nSMB PACKET: SMBtdis (REQUEST)\n" +
                                         from(run(m), "SMB Command"));
    // No header in the first 128 offsets: all of it is dumped; a payload
    // too short to search that far prints nothing.
    EXPECT_EQ(run({9, 8, 7, 6}), "");
    EXPECT_EQ(run(bytes_t(131, 0x41)).rfind("\n>>> Unknown IPX Data: (131 bytes)\n[000] 41 41 ", 0), 0u);

    // Reachable by name for the IPX printer.
    payload_fn fn = find_payload_printer("ipx_netbios");
    EXPECT_EQ(fn, &ipx_netbios_print);
}
