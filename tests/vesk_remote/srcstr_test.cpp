// Building and parsing capture-source strings.
#include <gtest/gtest.h>

#include <string>

#include "remote/remote-int.h"
#include "vesk.h"

namespace {

struct parsed {
    int rc = 0;
    int type = 0;
    std::string host, port, name, err;
};

parsed parse(const char *source)
{
    char host[VESK_BUF_SIZE], port[VESK_BUF_SIZE], name[VESK_BUF_SIZE], err[VESK_ERRBUF_SIZE] = "";
    parsed p;
    p.rc = vesk_parsesrcstr(source, &p.type, host, port, name, err);
    p.host = host;
    p.port = port;
    p.name = name;
    p.err = err;
    return p;
}

struct parse_case {
    const char *source;
    int type;
    const char *host, *port, *name;
};

TEST(SourceStrings, ParsesEachForm)
{
    const parse_case cases[] = {
        {"rvesk://eth0", VESK_SOURCE_LOCAL, "", "", "eth0"},
        {"rvesk://server/eth0", VESK_SOURCE_REMOTE, "server", "", "eth0"},
        {"rvesk://server:2002/", VESK_SOURCE_REMOTE, "server", "2002", ""},
        {"rvesk://server:/if", VESK_SOURCE_REMOTE, "server", "", "if"},
        {"rvesk://[fe80::1]:2002/if0", VESK_SOURCE_REMOTE, "fe80::1", "2002", "if0"},
        {"rvesk://[::1]/if0", VESK_SOURCE_REMOTE, "::1", "", "if0"},
        {"rvesk://user:secret@host:7/if", VESK_SOURCE_REMOTE, "user:secret@host", "7", "if"},
        {"rvesk:///if", VESK_SOURCE_REMOTE, "", "", "if"},
        {"RVESK://server/eth0", VESK_SOURCE_LOCAL, "", "", "RVESK://server/eth0"},
        {"RVESK://eth0", VESK_SOURCE_LOCAL, "", "", "eth0"},
        {"C:\\captures\\x.vcap", VESK_SOURCE_LOCAL, "", "", "C:\\captures\\x.vcap"},
        {"eth0", VESK_SOURCE_LOCAL, "", "", "eth0"},
        {"abc://def", VESK_SOURCE_LOCAL, "", "", "abc://def"},
        {"file:///tmp/a b.vcap", VESK_SOURCE_FILE, "", "", "/tmp/a b.vcap"},
        {"FILE://x", VESK_SOURCE_LOCAL, "", "", "FILE://x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        parsed p = parse(c.source);
        ASSERT_EQ(p.rc, 0) << p.err;
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.host, c.host);
        EXPECT_EQ(p.port, c.port);
        EXPECT_EQ(p.name, c.name);
    }
}

TEST(SourceStrings, RefusesBrokenIpLiterals)
{
    EXPECT_EQ(parse("rvesk://[fe80::1/if0").err, "IP-literal in URL doesn't end with ]");
    parsed p = parse("rvesk://[fe80::1]x/if0");
    EXPECT_EQ(p.rc, -1);
    EXPECT_EQ(p.err, "Extra text after IP-literal in URL");
}

TEST(SourceStrings, NullOutputsAreAllowed)
{
    char err[VESK_ERRBUF_SIZE];
    EXPECT_EQ(vesk_parsesrcstr("rvesk://h:1/x", nullptr, nullptr, nullptr, nullptr, err), 0);
}

TEST(SourceStrings, OverlongPartsAreErrorsNotCut)
{
    // A part that does not fit its 1024-byte output is refused, and nothing
    // half-cut is handed back.
    std::string src = "rvesk://host/" + std::string(1024, 'n');
    parsed p = parse(src.c_str());
    EXPECT_EQ(p.rc, -1);
    EXPECT_NE(p.err.find("too long"), std::string::npos);
    EXPECT_EQ(p.name, "");

    std::string ok = "rvesk://host/" + std::string(1023, 'n');
    EXPECT_EQ(parse(ok.c_str()).rc, 0);

    char out[VESK_BUF_SIZE], err[VESK_ERRBUF_SIZE] = "";
    std::string name(1024 - 8, 'x'); // "rvesk://" + name = 1024 characters
    EXPECT_EQ(vesk_createsrcstr(out, VESK_SOURCE_LOCAL, nullptr, nullptr, name.c_str(), err), -1);
    EXPECT_NE(std::string(err).find("too long"), std::string::npos);
    name.pop_back();
    EXPECT_EQ(vesk_createsrcstr(out, VESK_SOURCE_LOCAL, nullptr, nullptr, name.c_str(), err), 0);
    EXPECT_EQ(strlen(out), 1023u);
}

TEST(SourceStrings, Creates)
{
    char out[VESK_BUF_SIZE], err[VESK_ERRBUF_SIZE] = "";
    ASSERT_EQ(vesk_createsrcstr(out, VESK_SOURCE_REMOTE, "::1", "2002", "if0", err), 0);
    EXPECT_STREQ(out, "rvesk://[::1]:2002/if0");
    ASSERT_EQ(vesk_createsrcstr(out, VESK_SOURCE_REMOTE, "h", "", nullptr, err), 0);
    EXPECT_STREQ(out, "rvesk://h/");
    ASSERT_EQ(vesk_createsrcstr(out, VESK_SOURCE_LOCAL, nullptr, nullptr, "eth0", err), 0);
    EXPECT_STREQ(out, "rvesk://eth0");
    ASSERT_EQ(vesk_createsrcstr(out, VESK_SOURCE_FILE, nullptr, nullptr, "/tmp/x", err), 0);
    EXPECT_STREQ(out, "file:///tmp/x");

    EXPECT_EQ(vesk_createsrcstr(out, VESK_SOURCE_FILE, nullptr, nullptr, "", err), -1);
    EXPECT_STREQ(err, "The file name cannot be NULL.");
    EXPECT_STREQ(out, "file://");
    EXPECT_EQ(vesk_createsrcstr(out, VESK_SOURCE_REMOTE, nullptr, "1", "x", err), -1);
    EXPECT_STREQ(err, "The host name cannot be NULL.");
    EXPECT_EQ(vesk_createsrcstr(out, 9, nullptr, nullptr, "x", err), -1);
    EXPECT_STREQ(err, "The interface type is not valid.");
}

TEST(SourceStrings, RoundTrip)
{
    char out[VESK_BUF_SIZE], err[VESK_ERRBUF_SIZE] = "";
    ASSERT_EQ(vesk_createsrcstr(out, VESK_SOURCE_REMOTE, "fe80::1%lo", "99", "eth1", err), 0);
    parsed p = parse(out);
    EXPECT_EQ(p.type, VESK_SOURCE_REMOTE);
    EXPECT_EQ(p.host, "fe80::1%lo");
    EXPECT_EQ(p.port, "99");
    EXPECT_EQ(p.name, "eth1");
}

TEST(SourceStrings, UserInformationComesOff)
{
    EXPECT_EQ(host_without_userinfo("alice:pw@server"), "server");
    EXPECT_EQ(host_without_userinfo("server"), "server");
    EXPECT_EQ(source_without_userinfo("rvesk://alice:pw@server:5/eth0"), "rvesk://server:5/eth0");
    EXPECT_EQ(source_without_userinfo("rvesk://server/a@b"), "rvesk://server/a@b");
    EXPECT_EQ(source_without_userinfo("eth0"), "eth0");

    // A password holding at-signs or colons stays whole in the user
    // information; nothing of it reaches the host or the port.
    struct {
        const char *source, *host, *port, *bare, *stripped;
    } cases[] = {
        {"rvesk://bob:p@ss@server/eth0", "bob:p@ss@server", "", "server", "rvesk://server/eth0"},
        {"rvesk://bob:p@s:s@server:2002/eth0", "bob:p@s:s@server", "2002", "server", "rvesk://server:2002/eth0"},
        {"rvesk://bob:p@ss@[::1]:7/eth0", "bob:p@ss@::1", "7", "::1", "rvesk://[::1]:7/eth0"},
        {"rvesk://@server/eth0", "@server", "", "server", "rvesk://server/eth0"},
    };
    for (const auto &c : cases) {
        parsed p = parse(c.source);
        EXPECT_EQ(p.type, VESK_SOURCE_REMOTE) << c.source;
        EXPECT_EQ(p.host, c.host) << c.source;
        EXPECT_EQ(p.port, c.port) << c.source;
        EXPECT_EQ(p.name, "eth0") << c.source;
        EXPECT_EQ(host_without_userinfo(p.host.c_str()), c.bare) << c.source;
        EXPECT_EQ(source_without_userinfo(c.source), c.stripped) << c.source;
    }
}

} // namespace
