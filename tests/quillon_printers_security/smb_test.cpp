// SMB and NetBIOS in whole frames: the summary lines below -vv, the field
// dumps at -vv over scapy-built and hand-made messages, the handlers of
// NEGOTIATE, SESSION_SETUP, LOCKING, TRANSACTION and TRANSACTION2, AndX
// chains, NetBIOS Frames and IPX, and truncation at every length.
#include <gtest/gtest.h>

#include <time.h>

#include "printer_support/options.h"
#include "quillon_printers_security/frames.h"
#include "printer_support/packet.h"
#include "quillon_printers_security/vectors/smb_vectors.h"

using namespace smbt;

namespace {

const int EN10MB = 1;

std::string print_vv(const bytes_t &frame, const char *start)
{
    return from(print_packet(EN10MB, frame, opts().v(2).K().utc()), start);
}

// An NT_CREATE_ANDX request with the name in Unicode right after the byte
// count (at an odd offset from the header) and a second request whose
// words end before NameLength.
bytes_t nt_create(bool unicode_name)
{
    bytes_t m = smb_header(0xa2, 0x18, unicode_name ? 0x8001 : 0x0001);
    bytes_t name;
    if (unicode_name) {
        name.push_back(0); // alignment
        for (char c : std::string("a\\b"))
            put16le(name, (uint8_t)c);
        put16le(name, 0);
    }
    bytes_t b = {24, 0xff, 0, 0, 0, 0};
    b.push_back(0);              // reserved
    put16le(b, unicode_name ? 6 : 0); // NameLength
    for (int i = 0; i < 48 - 8; i++)
        b.push_back(0);
    // 1 + 48 bytes of words, then the byte count.
    b.resize(1 + 48, 0);
    put16le(b, (uint32_t)name.size());
    append(b, name);
    append(m, b);
    return m;
}

} // namespace

TEST(SmbPackets, SummaryLines)
{
    struct {
        const char *what;
        bytes_t frame;
        const char *start;
        std::string text;
    } cases[] = {
        {"keep-alive", hex_bytes(NBT_KEEPALIVE), " NBT", " NBT Session Packet: Session Keepalive\n"},
        {"session message", hex_bytes(NBT_NEGPROT_REQ), " NBT", " NBT Session Packet: Session Message\n"},
        {"reject with its one reason byte", tcp_frame(139, 40000, {0x83, 0, 0, 1, 0x82}), " NBT",
         " NBT Session Packet: Session Reject, Called name not present\n"},
        {"reject, other reason", tcp_frame(139, 40000, {0x83, 0, 0, 1, 0x7f}), " NBT",
         " NBT Session Packet: Session Reject, Unspecified error 0x7F\n"},
        {"reject without reason", tcp_frame(139, 40000, {0x83, 0, 0, 0}), " NBT",
         " NBT Session Packet: [|SMB]\n"},
        {"unknown type", tcp_frame(139, 40000, {0x99, 0, 0, 0}), " NBT",
         " NBT Session Packet: Unknown packet type 0x99Data: (3 bytes)\n"
         "[000] 00 00 00                                          \\0x00\\0x00\\0x00 \n\n"},
        {"short", tcp_frame(139, 40000, {0x85, 0, 0}), "length 3", "length 3[|SMB]\n"},
        {"direct TCP", hex_bytes(SMB445_NEGPROT_RESP), " SMB", " SMB PACKET: SMBnegprot (REPLY)\n\n"},
        {"direct TCP, not SMB", tcp_frame(445, 40000, {0, 0, 0, 4, 1, 2, 3, 4}), " SMB",
         " SMB-over-TCP packet:(raw data or continuation?)\n\n"},
        {"unknown command", tcp_frame(445, 40000, [] {
             bytes_t m = {0, 0, 0, 35};
             append(m, smb_header(0x99, 0, 0));
             append(m, bytes_t{0, 0, 0});
             return m;
         }()),
         " SMB", " SMB PACKET: SMBunknown (REQUEST)\n\n"},
        {"name query", hex_bytes(NBNS_QUERY), "NBT", "NBT UDP PACKET(137): QUERY; REQUEST; BROADCAST\n"},
        {"negative response", udp_frame(137, 137, hex_bytes("0001 8583 0000 0000 0000 0000")), "NBT",
         "NBT UDP PACKET(137): QUERY; NEGATIVE; RESPONSE; UNICAST\n"},
        {"opcode without name", udp_frame(137, 137, hex_bytes("0001 0800 0000 0000 0000 0000")), "NBT",
         "NBT UDP PACKET(137): OPUNKNOWN; REQUEST; UNICAST\n"},
        {"datagram", hex_bytes(NBT_DGM_BROWSE), "NBT", "NBT UDP PACKET(138)\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(from(print_packet(EN10MB, k.frame, opts().v().K().utc()), k.start), k.text) << k.what;
}

TEST(SmbPackets, SessionServiceAtVeryVerbose)
{
    EXPECT_EQ(print_vv(hex_bytes(NBT_NEGPROT_REQ), "\n>>>"),
              "\n>>> NBT Session Packet\nNBT Session Message\nFlags=0x0\nLength=58 (0x3a)\n\n"
              "SMB PACKET: SMBnegprot (REQUEST)\n"
              "SMB Command   =  0x72\nError class   =  0x0\nError code    =  0 (0x0)\n"
              "Flags1        =  0x18\nFlags2        =  0x1\nTree ID       =  0 (0x0)\n"
              "Proc ID       =  4660 (0x1234)\nUID           =  0 (0x0)\nMID           =  1 (0x1)\n"
              "Word Count    =  0 (0x0)\nsmb_bcc=23\nDialect=NT LM 0.12\nDialect=LANMAN1.0\n\n\n\n");

    // A reject at -vv prints its reason.
    EXPECT_EQ(print_vv(tcp_frame(139, 40000, {0x83, 0, 0, 1, 0x80}), "\n>>>"),
              "\n>>> NBT Session Packet\nNBT SessionReject\nFlags=0x0\nLength=1 (0x1)\nReason=0x80\n"
              "Not listening on called name\n\n\n");

    // A NetBIOS length beyond the segment: the message continues later.
    bytes_t m = smb_header(0x71, 0, 0);
    append(m, bytes_t{0, 0, 0});
    EXPECT_EQ(from(print_vv(tcp_frame(139, 40000, nbt_session(m, 200)), "\n>>>"), "Length="),
              "Length=200 (0xc8)\nWARNING: Packet is continued in later TCP segments\n\n"
              "SMB PACKET: SMBtdis (REQUEST)\n"
              "SMB Command   =  0x71\nError class   =  0x0\nError code    =  0 (0x0)\n"
              "Flags1        =  0x0\nFlags2        =  0x0\nTree ID       =  1 (0x1)\n"
              "Proc ID       =  2 (0x2)\nUID           =  3 (0x3)\nMID           =  4 (0x4)\n"
              "Word Count    =  0 (0x0)\nsmb_bcc=0\n\n\n\n");

    // Not an SMB message.
    EXPECT_EQ(print_vv(tcp_frame(139, 40000, {0, 0, 0, 4, 1, 2, 3, 4}), "Length="),
              "Length=4 (0x4)\nSession packet:(raw data or continuation?)\n\n\n");
}

TEST(SmbPackets, NamesReachTheTerminalEscaped)
{
    // A decoded name byte may be any value (each pair of letters gives one
    // byte): control bytes and bytes above 0x7e are shown escaped, as
    // other packet texts are.
    auto replaced = [](const char *hex, const std::string &from, const std::string &to) {
        std::string h = hex;
        size_t at = h.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            h.replace(at, from.size(), to);
        return hex_bytes(h.c_str());
    };
    // The datagram's source name "HOST" made of the pairs "AC": four 0x02.
    bytes_t dgm = replaced(NBT_DGM_BROWSE, "00002045494550464446454341", "00002041434143414341434341");
    auto line = [](const std::string &text, const char *start) {
        std::string s = from(text, start);
        return s.substr(0, s.find('\n'));
    };
    EXPECT_EQ(line(print_vv(dgm, "SourceName="), "SourceName="),
              "SourceName=^B^B^B^B            NameType=0x00 (Workstation)");
    // A name-service question whose name starts ESC [ 2 J (clear screen).
    bytes_t query = replaced(DPKT_NS_QUERY, "204642464446434647", "20424c464c4443454b");
    EXPECT_EQ(line(print_vv(query, "QuestionRecords"), "Name="),
              "Name=^[[2J           NameType=0x00 (Workstation)");
    // The raw names of NetBIOS Frames: a bell and 0xff.
    bytes_t q;
    put16le(q, 44);
    put16le(q, 0xefff);
    q.push_back(0x0a);
    for (int i = 0; i < 7; i++)
        q.push_back(0);
    append(q, std::string("SER\aER\xff        "));
    q.push_back(0x20);
    append(q, std::string("CLIENT         "));
    q.push_back(0x00);
    EXPECT_EQ(from(print_packet(EN10MB, llc_frame({0x00, 0x02}, q), opts().v().K().utc()), "NBF"),
              "NBF Packet: Name Query, Name=SER^GERM-^?         NameType=0x20 (Server)\n");
}

TEST(SmbPackets, DpktFixtures)
{
    EXPECT_EQ(from(print_vv(hex_bytes(DPKT_NS_QUERY), "QuestionRecords"), "Question"),
              "QuestionRecords:\nName=QSRV            NameType=0x00 (Workstation)\nQuestionType=0x20\n"
              "QuestionClass=0x1\n\n\n");
    EXPECT_EQ(from(print_vv(hex_bytes(DPKT_SMB_ECHO), "Word Count"), "Word"),
              "Word Count    =  1 (0x1)\nReverbCount=1 (0x1)\nsmb_bcc=4\nsmb_buf[]=\n"
              "[000] 70 69 6E 67                                       ping \n\n\n");
    EXPECT_EQ(from(print_packet(EN10MB, hex_bytes(DPKT_SMB_ECHO), opts().K().utc()), " SMB"),
              " SMB PACKET: SMBecho (REQUEST)\n\n");
}

TEST(SmbPackets, NegotiateSessionSetupAndChain)
{
    EXPECT_EQ(from(print_vv(hex_bytes(SMB445_NEGPROT_RESP), "Word Count"), "Word"),
              "Word Count    =  17 (0x11)\nNT1 Protocol\nDialectIndex=0 (0x0)\nSecMode=0x3\n"
              "MaxMux=50 (0x32)\nNumVcs=1 (0x1)\nMaxBuffer=16144 (0x3f10)\nRawSize=65536 (0x10000)\n"
              "SessionKey=0x0\nCapabilities=0xF3F9\nServerTime=Wed Apr 17 18:40:00 2019\n"
              "TimeZone=0 (0x0)\nCryptKey=Data: (1 bytes)\n"
              "[000] 00                                                \\0x00 \n"
              "smb_bcc=3\n"
              "[000] 57 47 00                                          WG\\0x00 \n\n\n");
    // The session setup reply carries a tree connect reply in its chain.
    EXPECT_EQ(from(print_vv(hex_bytes(NBT_SESSSETUP_RESP), "Word Count"), "Word"),
              "Word Count    =  3 (0x3)\nCom2=0x75\nOff2=55 (0x37)\nAction=0x0\nsmb_bcc=14\n"
              "[000] 55 6E 69 78 00 53 61 6D  62 61 00 57 47 00        Unix\\0x00Sam ba\\0x00WG\\0x00\n"
              "\nSMB PACKET: SMBtconX (REPLY) (CHAINED)\nCom2=0xFF\nOff2=80 (0x50)\n"
              "Data: (2 bytes)\n[000] 01 00                                             \\0x01\\0x00 \n"
              "smb_bcc=5\nServiceType=IPC\n"
              "Data: (1 bytes)\n[000] 00                                                \\0x00 \n\n\n\n");
    EXPECT_EQ(from(print_vv(hex_bytes(NBT_TCONX_REQ), "Com2"), "Com2"),
              "Com2=0xFF\nOff2=0 (0x0)\nFlags=0x0\nPassLen=0 (0x0)\nPasswd&Path&Device=\nsmb_bcc=18\n"
              "smb_buf[]=\n"
              "[000] 00 5C 5C 53 52 56 5C 49  50 43 24 00 3F 3F 3F 3F  \\0x00\\\\SRV\\I PC$\\0x00????\n"
              "[010] 3F 00                                             ?\\0x00 \n\n\n\n");
}

TEST(SmbPackets, AndXChains)
{
    // LOGOFF_ANDX blocks: the first points at 40, the second back at 36.
    auto chain = [](uint16_t first, uint16_t second) {
        bytes_t m = smb_header(0x74, 0, 0);
        append(m, block({0x0074, first}, {}));  // 32..38
        append(m, bytes_t{0});                  // 39
        append(m, block({0x0074, second}, {})); // 40..46
        return m;
    };
    auto tail = [](const bytes_t &m) {
        return from(print_vv(tcp_frame(445, 40000, nbt_session(m)), "Word Count"), "smb_vwv");
    };
    const std::string words = "smb_vwv[0]=116 (0x74)\nsmb_vwv[1]=40 (0x28)\nsmb_bcc=0\n";
    EXPECT_EQ(tail(chain(40, 36)),
              words + "\nSMB PACKET: SMBulogoffX (REQUEST) (CHAINED)\nsmb_vwv[0]=116 (0x74)\n"
                      "smb_vwv[1]=36 (0x24)\nsmb_bcc=0\n\nSMB PACKET: SMBulogoffX (REQUEST) (CHAINED)\n"
                      "Bad andX offset: 36 <= 40\n\n\n");
    // An offset at or past the message's end ends the chain as cut.
    bytes_t m = chain(40, 36);
    m.resize(40);
    EXPECT_EQ(tail(m), words + "\nSMB PACKET: SMBulogoffX (REQUEST) (CHAINED)\n[|SMB]\n");
}

TEST(SmbPackets, StatusTexts)
{
    bytes_t m = smb_header(0x2e, 0x80, 0x4001, 0xC0000022);
    append(m, bytes_t{0, 0, 0});
    EXPECT_EQ(from(print_vv(tcp_frame(445, 40000, nbt_session(m)), "Word Count"), "Word"),
              "Word Count    =  0 (0x0)\nNTError = STATUS_ACCESS_DENIED\nsmb_bcc=0\n\n\n");
    m = smb_header(0x2e, 0x80, 0x0001, 0x00020001); // class 1, code 2
    append(m, bytes_t{0, 0, 0});
    EXPECT_EQ(from(print_vv(tcp_frame(445, 40000, nbt_session(m)), "Word Count"), "Word"),
              "Word Count    =  0 (0x0)\nSMBError = ERRDOS - ERRbadfile (File not found.)\nsmb_bcc=0\n\n\n");
}

TEST(SmbPackets, NtCreateNames)
{
    // The Unicode name after its alignment byte ends the bytes exactly: no
    // stray byte is left for a dump.
    std::string out = print_vv(tcp_frame(445, 40000, nbt_session(nt_create(true))), "SecurityFlags");
    EXPECT_EQ(from(out, "SecurityFlags"), "SecurityFlags=0 (0x0)\nsmb_bcc=9\nPath=a\\b\n\n\n");

    // A request whose words end before NameLength counts no name length,
    // whatever the request before it had.
    bytes_t m = smb_header(0xa2, 0x18, 0x0001);
    append(m, block({0x00ff, 0}, bytes_t{'x', 'y', 0, 'z'}));
    out = print_vv(tcp_frame(445, 40000, nbt_session(m)), "Com2");
    EXPECT_EQ(from(out, "Com2"), "Com2=0xFF\nOff2=0 (0x0)\nRes=smb_bcc=4\nPath=xy\n"
                                 "Data: (1 bytes)\n[000] 7A                                                z \n\n\n");
}

TEST(SmbPackets, LockingAndX)
{
    bytes_t m = smb_header(0x24, 0x18, 0x0001);
    bytes_t range;
    put16le(range, 7);        // process
    put16le(range, 0);        // pad
    put32le(range, 1);        // offset high
    put32le(range, 2);        // offset low
    put32le(range, 0);        // length high
    put32le(range, 0x100);    // length low
    append(m, block({0x00ff, 0, 0x4001, 0x0010, 1000, 0, 0, 1}, range));
    EXPECT_EQ(from(print_vv(tcp_frame(445, 40000, nbt_session(m)), "Com2"), "Com2"),
              "Com2=0xFF\nOff2=0 (0x0)\nHandle=16385 (0x4001)\nLockType=0x10\nTimeOut=1000 (0x3e8)\n"
              "UnlockCount=0 (0x0)\nLockCount=1 (0x1)\nsmb_bcc=20\nProcess=7 (0x7)\n"
              "Offset=4294967298 (0x100000002)\nLength=256 (0x100)\n\n\n");
}

namespace {

// A TRANSACTION2 request with one setup word and a reply, the parameters
// and data placed right after the byte count.
bytes_t trans2_request(uint16_t sub, const bytes_t &param, const bytes_t &data)
{
    bytes_t m = smb_header(0x32, 0x18, 0x0001);
    const uint16_t poff = 32 + 1 + 30 + 2;
    const uint16_t doff = (uint16_t)(poff + param.size());
    bytes_t bytes = param;
    append(bytes, data);
    append(m, block({(uint16_t)param.size(), (uint16_t)data.size(), 10, 400, 0, 0, 0, 0, 0,
                     (uint16_t)param.size(), poff, (uint16_t)data.size(), doff, 1, sub},
                    bytes));
    return m;
}

bytes_t trans2_reply(const bytes_t &param, const bytes_t &data)
{
    bytes_t m = smb_header(0x32, 0x98, 0x0001);
    const uint16_t poff = 32 + 1 + 20 + 2;
    const uint16_t doff = (uint16_t)(poff + param.size());
    bytes_t bytes = param;
    append(bytes, data);
    append(m, block({(uint16_t)param.size(), (uint16_t)data.size(), 0, (uint16_t)param.size(), poff,
                     0, (uint16_t)data.size(), doff, 0, 0},
                    bytes));
    return m;
}

std::string trans2_tail(const bytes_t &m)
{
    return from(print_vv(tcp_frame(445, 40000, nbt_session(m)), "TRANSACT2"), "TRANSACT2");
}

} // namespace

TEST(SmbPackets, Trans2FindFirstAndQueryFsInfo)
{
    bytes_t p;
    put16le(p, 0x16);
    put16le(p, 100);
    put16le(p, 6);
    put16le(p, 0x104);
    put32le(p, 0);
    append(p, std::string("\\*"));
    p.push_back(0);
    std::string out = trans2_tail(trans2_request(1, p, {}));
    EXPECT_EQ(from(out, "TRANSACT2"), "TRANSACT2_FINDFIRST param_length=15 data_length=0\n"
                                      "TotParam=15 (0xf)\nTotData=0 (0x0)\nMaxParam=10 (0xa)\n"
                                      "MaxData=400 (0x190)\nMaxSetup=0 (0x0)\nFlags=0x0\nTimeOut=0 (0x0)\n"
                                      "Res1=0x0\nParamCnt=15 (0xf)\nParamOff=65 (0x41)\nDataCnt=0 (0x0)\n"
                                      "DataOff=80 (0x50)\nSetupCnt=1 (0x1)\nsmb_bcc=15\n"
                                      "Attribute=HIDDEN SYSTEM DIR \nSearchCount=100 (0x64)\nFlags=0x6\n"
                                      "Level=260 (0x104)\nFile=\\*\n\n\n");
    bytes_t rp;
    put16le(rp, 0x55);
    put16le(rp, 1);
    put16le(rp, 1);
    put16le(rp, 0);
    put16le(rp, 0);
    out = trans2_tail(trans2_reply(rp, {1, 2, 3}));
    EXPECT_EQ(from(out, "TRANSACT2"), "TRANSACT2_FINDFIRST param_length=10 data_length=3\n"
                                      "TotParam=10 (0xa)\nTotData=3 (0x3)\nRes1=0x0\nParamCnt=10 (0xa)\n"
                                      "ParamOff=55 (0x37)\nParamDisp0 (0x0)\nDataCnt=3 (0x3)\n"
                                      "DataOff=65 (0x41)\nDataDisp=0 (0x0)\nSetupCnt=0 (0x0)\nsmb_bcc=13\n"
                                      "Handle=0x55\nCount=1 (0x1)\nEOS=0x1\nEoffset=0 (0x0)\nLastNameOfs=0x0\n"
                                      "data:\n[000] 01 02 03                                          "
                                      "\\0x01\\0x02\\0x03 \n\n\n");

    // QUERY_FS_INFO level 0x105: the reply follows the level asked for.
    out = trans2_tail(trans2_request(3, {0x05, 0x01}, {}));
    EXPECT_EQ(from(out, "smb_bcc"), "smb_bcc=2\nInfoLevel=261 (0x105)\n\n\n");
    bytes_t vol;
    put32le(vol, 0x3);
    put32le(vol, 255);
    put32le(vol, 4);
    append(vol, std::string("VOL1"));
    out = trans2_tail(trans2_reply({}, vol));
    EXPECT_EQ(from(out, "smb_bcc"), "smb_bcc=16\nCapabilities=0x3\nMaxFileLen=255 (0xff)\nVolNameLen=4\n"
                                    "Volume=VOL1\ndata:\n"
                                    "[000] 03 00 00 00 FF 00 00 00  04 00 00 00 56 4F 4C 31  "
                                    "\\0x03\\0x00\\0x00\\0x00\\0xff\\0x00\\0x00\\0x00 "
                                    "\\0x04\\0x00\\0x00\\0x00VOL1\n\n\n");

    // An interim reply names the last request's subcommand.
    bytes_t interim = smb_header(0x32, 0x98, 0x0001);
    append(interim, bytes_t{0, 0, 0});
    EXPECT_EQ(trans2_tail(interim), "TRANSACT2_QFSINFO\nTrans2Interim\n\n\n");
}

TEST(SmbPackets, Trans2PartsPastTheMessageReadNothing)
{
    // The NetBIOS length ends the message before the parameters; the bytes
    // that follow in the segment are not part of it.
    bytes_t m = trans2_request(5, {1, 0, 0, 0, 0, 0, 'a', 0}, {9, 9});
    const size_t message = m.size() - 10;
    bytes_t seg = nbt_session(m, (int32_t)message);
    std::string out = from(print_vv(tcp_frame(445, 40000, seg), "TRANSACT2"), "smb_bcc");
    EXPECT_EQ(out, "smb_bcc=10\nParameters=\nData=\n\n\n");
}

TEST(SmbPackets, TransactionNamesAndBrowse)
{
    // The host announcement to \MAILSLOT\BROWSE over the datagram service.
    EXPECT_EQ(from(print_vv(hex_bytes(NBT_DGM_BROWSE), "smb_bcc"), "smb_bcc"),
              "smb_bcc=57\nName=\\MAILSLOT\\BROWSE\nBROWSE PACKET\nBROWSE PACKET:\n"
              "Type=0x1 (HostAnnouncement)\nUpdateCount=0x8000\nRes1=0xFC\nAnnounceInterval=10 (0xa)\n"
              "Name=HOST            NameType=0x00 (Workstation)\nMajorVersion=0x6\nMinorVersion=0x1\n"
              "ServerType=0x849A03\nElectionVersion=0x10F\nBrowserConstant=0xAA55\nData: (8 bytes)\n"
              "[000] 63 6F 6D 6D 65 6E 74 00                           comment\\0x00 \n\n\n\n");

    // \PIPE\LANMAN with counts far beyond the message: the name still ends
    // at the byte block's end (the rest of the block is dumped), and the
    // parameters and data stop at the message's end.
    bytes_t m = smb_header(0x25, 0x18, 0x0001);
    std::string name = "\\PIPE\\LANMAN";
    bytes_t bytes(name.begin(), name.end());
    bytes.push_back(0);
    const uint16_t poff = (uint16_t)(32 + 1 + 28 + 2 + bytes.size());
    bytes_t param;
    put16le(param, 0x68);
    append(param, std::string("WrLeh"));
    param.push_back(0);
    append(bytes, param);
    append(m, block({0, 0, 0, 0, 0, 0, 0, 0, 0, 60000, poff, 60000, poff, 0}, bytes));
    const std::string dump8 = "[000] 68 00 57 72 4C 65 68 00                           h\\0x00WrLeh\\0x00 \n";
    EXPECT_EQ(from(print_vv(tcp_frame(139, 40000, nbt_session(m)), "smb_bcc"), "smb_bcc"),
              "smb_bcc=21\nName=\\PIPE\\LANMAN\nData: (8 bytes)\n" + dump8 + "Command=0x68\nStr1=WrLeh\nStr2=IPC Data: (8 bytes)\n" +
                  dump8 + "\n\n\n");
}

TEST(SmbPackets, TruncationSweep)
{
    // Session-service and direct-TCP messages report every cut; the
    // datagram and name services bound their templates by the captured
    // bytes and stop quietly (and node-status statistics are not read).
    struct fixture {
        bytes_t frame;
        bool cut_shows;
    };
    std::vector<fixture> fixtures;
    for (const char *f : {NBT_KEEPALIVE, NBT_NEGPROT_REQ, SMB445_NEGPROT_RESP, NBT_SESSSETUP_REQ,
                          NBT_SESSSETUP_RESP, NBT_TCONX_REQ, DPKT_SMB_ECHO})
        fixtures.push_back({hex_bytes(f), true});
    for (const char *f : {NBNS_QUERY, NBNS_QUERY_RESP, NBNS_NODE_STATUS_REQ, NBNS_NODE_STATUS_RESP,
                          NBNS_REGISTRATION, NBNS_WACK, NBT_DGM_BROWSE, DPKT_NS_QUERY})
        fixtures.push_back({hex_bytes(f), false});
    fixtures.push_back({tcp_frame(445, 40000, nbt_session(nt_create(true))), true});
    fixtures.push_back({tcp_frame(445, 40000, nbt_session(trans2_request(1, {0x16, 0, 100, 0, 6, 0, 4, 1, 0, 0, 0, 0, '*', 0}, {}))), true});
    for (const fixture &f : fixtures) {
        for (int v : {1, 2}) {
            std::vector<std::string> lines = truncation_sweep(EN10MB, f.frame, opts().v(v).K().utc());
            const std::string full = lines.back();
            for (size_t n = 54; v == 2 && f.cut_shows && n < f.frame.size(); n++) {
                const std::string &l = lines[n];
                bool marked = l.find("[|") != std::string::npos ||
                              l.find("Short packet") != std::string::npos ||
                              l.find("(raw data or continuation?)") != std::string::npos;
                EXPECT_TRUE(marked) << "cut at " << n << " of " << f.frame.size() << ":\n" << l;
            }
        }
    }
}
