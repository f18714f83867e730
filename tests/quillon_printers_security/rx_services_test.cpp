// The AFS Rx services: fileserver and callback, protection, authentication,
// basic overseer, volume location and volume server.
#include <gtest/gtest.h>

#include <time.h>

#include <initializer_list>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_security/frames.h"
#include "quillon_printers_security/rx_support.h"

using namespace smbt;

using namespace rxt;

namespace {

// A char-vector of n words holding the text.
bytes_t chars(const std::string &s, size_t n)
{
    bytes_t b;
    for (size_t i = 0; i < n; i++)
        smbt::append(b, words({i < s.size() ? (uint8_t)s[i] : 0u}));
    return b;
}

} // namespace

TEST(Rx, FileserverAndCallback)
{
    auto fs = [](const bytes_t &body) { return rx_text(call_frame(7000, 9, body)); };
    // Store-data with mask 0 still takes its 24 bytes.
    EXPECT_EQ(fs(cat({words({133, 1, 2, 3}), bytes_t(24, 0), words({10, 20, 30})})),
              " rx data fs call store-data fid 1/2/3 offset 10 length 20 flen 30 (80)\n");
    EXPECT_EQ(fs(cat({words({135, 1, 2, 3}), words({0x0b, 1600000000, 1000, 100, 0100755, 0})})),
              " rx data fs call store-status fid 1/2/3 StoreStatus date 2020/09/13 12:26:40 owner 1000 mode 755 (68)\n");
    EXPECT_EQ(fs(cat({words({155, 2, 1, 2, 3, 4, 5, 6})})),
              " rx data fs call bulk-stat fid 1/2/3, fid 4/5/6 (60)\n");
    EXPECT_EQ(fs(words({65536, 0})), " rx data fs call inline-bulk-status <none!> (36)\n");
    EXPECT_EQ(fs(cat({words({138, 1, 2, 3}), str("a"), words({4, 5, 6}), str(std::string(257, 'x'))})),
              " rx data fs call rename old fid 1/2/3 \"a\" new fid 4/5/6 [|fs] (328)\n");
    EXPECT_EQ(fs(cat({words({139, 1, 2, 3}), str("ln"), str("target")})),
              " rx data fs call symlink fid 1/2/3 \"ln\" link to \"target\" (64)\n");
    EXPECT_EQ(fs(cat({words({65537, 1, 2, 3, 1, 0, 0, 4096})})),
              " rx data fs call fetch-data-64 fid 1/2/3 offset 4294967296 length 4096 (60)\n");
    std::string acl = "1 1\nadmin 127\nanon 8\n";
    EXPECT_EQ(fs(cat({words({134, 1, 2, 3}), str(acl)})),
              " rx data fs call store-acl fid 1/2/3 +{admin rlidwka} -{anon l} (72)\n");
    EXPECT_EQ(fs(words({999})), " rx data fs call op#999 (32)\n");

    auto cb = [](const bytes_t &body) { return rx_text(call_frame(7001, 9, body)); };
    EXPECT_EQ(cb(words({204, 1, 1, 2, 3, 0})), " rx data cb call callback fid 1/2/3 (52)\n");
    EXPECT_EQ(cb(words({204, 1, 1, 2, 3, 1, 7, 1600000000, 2})),
              " rx data cb call callback fid 1/2/3; ver 7 expires 2020/09/13 12:26:40 (64)\n");
    EXPECT_EQ(cb(words({214, 0x01020304, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})),
              " rx data cb call probeuuid afsuuid 01020304000500060708090a0b0c0d0e (76)\n");

    // Replies.
    EXPECT_EQ(pair(7000, 20, words({137, 1, 2, 3}), words({7, 8, 9})), " rx data fs reply create-file new fid 7/8/9 (40)\n");
    EXPECT_EQ(pair(7000, 21, words({132, 1, 2, 3}), words({(uint32_t)-100}), 4),
              " rx abort fs reply fetch-status error restarting fileserver (32)\n");
    EXPECT_EQ(pair(7000, 22, words({132, 1, 2, 3}), words({7}), 4), " rx abort fs reply fetch-status error #7 (32)\n");
    EXPECT_EQ(pair(7000, 23, words({131, 1, 2, 3}), str("1 0\nsys 3\n")), " rx data fs reply fetch-acl +{sys rw} (44)\n");
    EXPECT_EQ(pair(7001, 24, words({206}), words({5}), 4), " rx abort cb reply probe errcode 5 (32)\n");
}

TEST(Rx, ProtectionAuthenticationOverseer)
{
    auto pt = [](const bytes_t &body) { return rx_text(call_frame(7002, 9, body)); };
    EXPECT_EQ(pt(cat({words({504, 2}), chars("alice", 64), chars("bob", 64)})),
              " rx data pt call name-to-id \"alice\" \"bob\" (548)\n");
    EXPECT_EQ(pt(cat({words({500}), str(std::string(65, 'u')), words({1, 2})})),
              " rx data pt call new-user [|pt] (112)\n");
    EXPECT_EQ(pt(cat({words({500}), str("alice"), words({1, 2})})),
              " rx data pt call new-user \"alice\" id 1 oldid 2 (52)\n");
    EXPECT_EQ(pt(words({505, 0})), " rx data pt call id-to-name ids: <none!> (36)\n");
    EXPECT_EQ(pt(words({20000, 1, 2})), " rx data pt ubik call disk-begin tid 1.2 (40)\n");

    auto ka = [](const bytes_t &body) { return rx_text(call_frame(7004, 9, body)); };
    EXPECT_EQ(ka(cat({words({23, 5}), str("cell"), words({(uint32_t)-1})})),
              " rx data kauth call get-ticket kvno 5 domain \"cell\" [|kauth] (48)\n");
    // The ticket is skipped by its exact length.
    EXPECT_EQ(ka(cat({words({23, 5}), str("cell"), words({3}), bytes_t{1, 2, 3}, str("u"), str("")})),
              " rx data kauth call get-ticket kvno 5 domain \"cell\" principal \"u\" \"\" (63)\n");
    EXPECT_EQ(ka(cat({words({21}), str("admin"), str("")})), " rx data kauth call authenticate principal \"admin\" \"\" (48)\n");

    auto bos = [](const bytes_t &body) { return rx_text(call_frame(7007, 9, body)); };
    EXPECT_EQ(bos(cat({words({105}), str("f"), words({10, 0, 1600000000})})),
              " rx data bos call start-bozo-install \"f\" size 10 flags 0 date 1600000000 (52)\n");
    EXPECT_EQ(bos(words({117})), " rx data bos call op#117 (32)\n");

    // Replies: a 28-byte protection reply prints its name, an
    // authentication one nothing; ubik replies on both.
    EXPECT_EQ(pair(7002, 30, words({506}), {}), " rx data pt reply delete (28)\n");
    EXPECT_EQ(pair(7002, 31, words({510}), words({10, 20})), " rx data pt reply list-max maxuid 10 maxgid 20 (36)\n");
    EXPECT_EQ(pair(7002, 32, words({504}), words({2, 7, 8})), " rx data pt reply name-to-id ids: 7 8 (40)\n");
    EXPECT_EQ(pair(7004, 33, words({8}), {}), " rx data (28)\n");
    EXPECT_EQ(pair(7004, 34, words({8}), words({180490}), 4), " rx abort kauth reply get-entry errcode 180490 (32)\n");
    EXPECT_EQ(pair(7002, 35, words({10000, 0, 0, 0, 0, 0, 0}), words({0})), " rx data pt ubik reply vote-beacon vote no (32)\n");
    EXPECT_EQ(pair(7002, 36, words({20004}), words({3, 4})), " rx data pt ubik reply disk-getversion dbversion 3.4 (36)\n");
    // Ubik on the authentication and volume-location ports too.
    EXPECT_EQ(rx_text(call_frame(7004, 1037, words({20006, 1, 4096, 5, 6}))),
              " rx data kauth ubik call disk-sendfile file 1 length 4096 dbversion 5.6 (48)\n");
    EXPECT_EQ(pair(7004, 1038, words({20002, 1, 2, 0, 0, 10}), words({0})),
              " rx data kauth ubik reply disk-lock (32)\n");
    EXPECT_EQ(pair(7003, 1039, words({20009, 1, 2, 0, 8}), words({17}), 4),
              " rx abort vldb ubik reply disk-truncate errcode 17 (32)\n");
    EXPECT_EQ(rx_text(call_frame(7003, 1040, words({20002, 1, 2, 0, 0, 10}))),
              " rx data vldb ubik call disk-lock tid 1.2 file 0 pos 0 length 10 [|ubik] (52)\n");
}

TEST(Rx, VolumeLocationAndVolume)
{
    auto vl = [](const bytes_t &body) { return rx_text(call_frame(7003, 9, body)); };
    EXPECT_EQ(vl(words({503, 536870912, 1})), " rx data vldb call get-entry-by-id volid 536870912 type read-only (40)\n");
    EXPECT_EQ(vl(words({503, 536870912, 5})), " rx data vldb call get-entry-by-id volid 536870912 (40)\n");

    // A list-entry-u reply comes in the N-entry layout.
    bytes_t n_entry = cat({chars("v", 65), words({1, 0x0a000002}), bytes_t(4 * 12, 0), words({26}),
                           bytes_t(4 * 12, 0), bytes_t(4 * 13, 0), words({1, 2, 3})});
    EXPECT_EQ(pair(7003, 40, words({529}), cat({words({1, 0}), n_entry})),
              " rx data vldb reply list-entry-u count 1 nextindex 0 \"v\" numservers 1 servers 10.0.0.2 "
              "partitions 26 rwvol 1 rovol 2 backup 3 (468)\n");
    bytes_t u_entry = cat({chars("u", 65), words({1}), words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
                           bytes_t(44 * 12, 0), bytes_t(4 * 13, 0), words({0}), bytes_t(4 * 12, 0),
                           bytes_t(4 * 13, 0), words({1, 2, 3})});
    EXPECT_EQ(pair(7003, 41, words({526}), u_entry),
              " rx data vldb reply get-entry-by-id-u \"u\" numservers 1 servers afsuuid "
              "00000001000200030405060708090a0b partitions a rwvol 1 rovol 2 backup 3 (1032)\n");

    auto vol = [](const bytes_t &body) { return rx_text(call_frame(7005, 9, body)); };
    EXPECT_EQ(vol(words({655537, 3, 1600000000})), " rx data vol call op#655537 fromtrans 3 fromdate 2020/09/13 12:26:40 (40)\n");
    EXPECT_EQ(vol(words({65537, 3, 4})), " rx data vol call get-size (40)\n");
    EXPECT_EQ(vol(words({128, 1, 1600000000, 2, 1, 2, 3, 4, 5, 6})),
              " rx data vol call forward-multiple fromtrans 1 fromdate 2020/09/13 12:26:40 server 1:2:3, server 4:5:6 (68)\n");
    EXPECT_EQ(vol(words({112})), " rx data vol call get-name tid (32)\n");

    // get-status: two " backup" labels, a number and then a date.
    std::string st = pair(7005, 50, words({113}), words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 1600000000, 0}));
    EXPECT_NE(st.find(" clone 5 backup 6 restore 7"), std::string::npos) << st;
    EXPECT_NE(st.find(" expire 1970/01/01 00:00:00 backup 2020/09/13 12:26:40 copy"), std::string::npos) << st;
    // list-volumes: each entry takes 4 + 216 bytes.
    bytes_t entry = cat({chars("vol.a", 32), words({7}), bytes_t(84, 0)});
    bytes_t entry2 = cat({chars("vol.b", 32), words({8}), bytes_t(84, 0)});
    EXPECT_EQ(pair(7005, 51, words({116}), cat({words({2}), entry, entry2})),
              " rx data vol reply list-volumes name \"vol.a\" volid 7 type, name \"vol.b\" volid 8 type (464)\n");
    EXPECT_EQ(pair(7005, 52, words({100}), words({5}), 4), " rx abort vol reply create-volume errcode 5 (32)\n");
}
