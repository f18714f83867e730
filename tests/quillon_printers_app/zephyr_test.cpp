// Zephyr notices: the version and kind, each summary rule, escaped texts,
// and truncation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer_support/builders.h"

namespace {

bytes_t udp4(uint16_t port, const bytes_t &payload)
{
    bytes_t udp = cat({be16(port), be16(port), be16((uint16_t)(8 + payload.size())), be16(0)});
    return ipv4(17, cat({udp, payload}));
}

// A notice of the given kind, class, instance, opcode, sender and
// recipient, then `body` fields.
bytes_t notice(const std::string &kind, const std::string &klass, const std::string &instance,
               const std::string &opcode, const std::string &sender = "alice@EX",
               const std::string &recipient = "", const std::vector<std::string> &body = {},
               const std::string &version = "ZEPH0.2")
{
    std::vector<std::string> f = {version, "17", kind, "u", "t", "a", "p", "auth", klass, instance,
                                  opcode, sender, recipient, "fmt", "sum", "multi", "uid"};
    for (const std::string &b : body)
        f.push_back(b);
    bytes_t v;
    for (const std::string &s : f) {
        v.insert(v.end(), s.begin(), s.end());
        v.push_back(0);
    }
    return v;
}

std::string zephyr_text(const bytes_t &payload, size_t cut = 0)
{
    bytes_t frame = udp4(2103, payload);
    std::string s = print_packet(RAW_IP, frame, opts().K(), frame.size() - cut);
    const std::string head = "IP 10.0.0.1.2103 > 10.0.0.2.2103: ";
    if (s.compare(0, head.size(), head) != 0)
        return "(no head) " + s;
    return s.substr(head.size(), s.size() - head.size() - 1);
}

} // namespace

// Texts are cut to 255 characters: a lowercased opcode and a
// <class,instance,recipient> triple of 255 and of 256.
TEST(Zephyr, TextLimit)
{
    EXPECT_EQ(zephyr_text(notice("0x1", "ZEPHYR_ADMIN", "x", std::string(255, 'B'))),
              " zephyr unacked alice@EX zephyr-admin " + std::string(255, 'b'));
    EXPECT_EQ(zephyr_text(notice("0x1", "ZEPHYR_ADMIN", "x", std::string(256, 'B'))),
              " zephyr unacked alice@EX zephyr-admin " + std::string(255, 'b'));
    // "<" + class + ",i,*>" is 255 bytes with a class of 249.
    EXPECT_EQ(zephyr_text(notice("0x1", std::string(249, 'c'), "i", "")),
              " zephyr unacked alice@EX to <" + std::string(249, 'c') + ",i,*>");
    EXPECT_EQ(zephyr_text(notice("0x1", std::string(250, 'c'), "i", "")),
              " zephyr unacked alice@EX to <" + std::string(250, 'c') + ",i,*");
}

TEST(Zephyr, SummaryRules)
{
    struct {
        const char *what;
        bytes_t n;
        std::string expect;
    } cases[] = {
        {"hide", notice("2", "USER_LOCATE", "bob", "USER_HIDE"), " zephyr acked alice@EX hide"},
        {"unhide", notice("2", "USER_LOCATE", "bob", "USER_UNHIDE"), " zephyr acked alice@EX unhide"},
        {"locate", notice("2", "USER_LOCATE", "bob", "LOCATE"), " zephyr acked alice@EX locate bob"},
        {"admin", notice("0x1", "ZEPHYR_ADMIN", "x", "BDUMP"), " zephyr unacked alice@EX zephyr-admin bdump"},
        {"subscribe", notice("2", "ZEPHYR_CTL", "CLIENT", "SUBSCRIBE", "alice@EX", "", {"c", "i", ""}),
         " zephyr acked alice@EX sub <c,i,*>"},
        {"subscribe without defaults", notice("2", "ZEPHYR_CTL", "CLIENT", "SUBSCRIBE_NODEFS", "a", "", {"c", "i", "r"}),
         " zephyr acked a unsub-nodefs <c,i,r>"},
        {"unsubscribe, body short", notice("2", "ZEPHYR_CTL", "CLIENT", "UNSUBSCRIBE", "a", "", {"c"}),
         " zephyr acked a unsub"},
        {"subscribe acknowledged", notice("5", "ZEPHYR_CTL", "CLIENT", "SUBSCRIBE", "a", "", {"SENT", "c", "i", "r"}),
         " zephyr serv-ack a sub"},
        {"serv-ack with another body", notice("5", "ZEPHYR_CTL", "CLIENT", "GIMME", "a", "", {"LOST"}),
         " zephyr serv-ack/lost a ret"},
        {"gimme defaults", notice("2", "ZEPHYR_CTL", "CLIENT", "GIMMEDEFS", ""), " zephyr acked gimme-defs"},
        {"clear subscriptions", notice("2", "ZEPHYR_CTL", "CLIENT", "CLEARSUB", "a"), " zephyr acked a clear-subs"},
        {"other client opcode", notice("2", "ZEPHYR_CTL", "CLIENT", "FLUSH", "a"), " zephyr acked a flush"},
        {"host manager", notice("4", "ZEPHYR_CTL", "HM", "BOOT", "a"), " zephyr hm-ctl a boot"},
        {"realm add", notice("2", "ZEPHYR_CTL", "REALM", "ADD_SUBSCRIBE", "a"), " zephyr acked a realm add-subs"},
        {"realm req", notice("2", "ZEPHYR_CTL", "REALM", "REQ_SUBSCRIBE", "a"), " zephyr acked a realm req-subs"},
        {"realm rlm", notice("2", "ZEPHYR_CTL", "REALM", "RLM_SUBSCRIBE", "a"), " zephyr acked a realm rlm-sub"},
        {"realm unsub", notice("2", "ZEPHYR_CTL", "REALM", "RLM_UNSUBSCRIBE", "a"), " zephyr acked a realm rlm-unsub"},
        {"realm other", notice("2", "ZEPHYR_CTL", "REALM", "X", "a"), " zephyr acked a"},
        {"other ZEPHYR_CTL instance", notice("2", "ZEPHYR_CTL", "OTHER", "OP", "a", "r"),
         " zephyr acked a to <ZEPHYR_CTL,OTHER,r> op OP"},
        {"hm_ctl", notice("4", "HM_CTL", "SERVER", "SHUTDOWN", "a"), " zephyr hm-ctl a hm_ctl server shutdown"},
        {"client stats", notice("8", "HM_STAT", "HMST_CLIENT", "GIMMESTATS", "a"), " zephyr stat a get-client-stats"},
        {"wg_ctl", notice("4", "WG_CTL", "DUMP", "NOW", "a"), " zephyr hm-ctl a wg_ctl dump now"},
        {"flush locations", notice("2", "LOGIN", "x", "USER_FLUSH", "a"), " zephyr acked a flush_locs"},
        {"exposure", notice("2", "LOGIN", "x", "REALM-VISIBLE", "a"), " zephyr acked a set-exposure realm-visible"},
        {"message", notice("1", "MESSAGE", "personal", "", "a", "bob@EX"), " zephyr unacked a to <MESSAGE,personal,bob@EX>"},
        {"empty recipient and opcode", notice("1", "MESSAGE", "i", "", "a"), " zephyr unacked a to <MESSAGE,i,*>"},
        {"kind 11", notice("b", "MESSAGE", "i", "", "a"), " zephyr type 11 a to <MESSAGE,i,*>"},
        {"kind with blanks and sign", notice(" +0x3", "MESSAGE", "i", "", "a"), " zephyr hm-ack a to <MESSAGE,i,*>"},
        {"no digits", notice("zz", "MESSAGE", "i", "", "a"), " zephyr unsafe a to <MESSAGE,i,*>"},
        {"other version", notice("2", "MESSAGE", "i", "", "a", "", {}, "ZEPH0.3"), " zephyr v0.3"},
        {"escaped texts", notice("1", "M\x01", "i\xe9", "op\n", "s\x7f", "r"),
         " zephyr unacked s^? to <M^A,iM-i,r> op op^J"},
        {"not zephyr", notice("1", "MESSAGE", "i", "", "a", "", {}, "ZEPX0.2"), ""},
    };
    for (const auto &k : cases)
        EXPECT_EQ(zephyr_text(k.n), k.expect) << k.what;
}

TEST(Zephyr, Truncation)
{
    bytes_t n = notice("2", "USER_LOCATE", "bob", "LOCATE");
    // A header whose datagram ends before field 17 is cut.
    bytes_t short_header(n.begin(), n.end() - 4);
    EXPECT_EQ(zephyr_text(short_header), " [|zephyr] (" + std::to_string(short_header.size()) + ")");
    // Every cut of the capture inside the notice is marked, one inside the
    // first field included.
    bytes_t frame = udp4(2103, n);
    std::vector<std::string> lines = truncation_sweep(RAW_IP, frame, opts().K());
    for (size_t k = 28; k < frame.size(); k++)
        EXPECT_NE(lines[k].find(" [|zephyr] (" + std::to_string(n.size()) + ")"), std::string::npos)
            << k << ": " << lines[k];
}
