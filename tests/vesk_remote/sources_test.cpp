// Source front ends: files, local devices and remote servers by source
// string.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>

#include "rvesk_server.h"
#include "vesk.h"

namespace {

namespace fs = std::filesystem;

struct temp_dir {
    fs::path path;
    temp_dir()
    {
        path = fs::temp_directory_path() / ("vesk-remote-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~temp_dir() { fs::remove_all(path); }
};

TEST(Sources, FolderListingTakesCaptureFilesOnly)
{
    temp_dir d;
    fs::copy_file(fs::path(TEST_DATA_DIR) / "sample.vesk", d.path / "a.vesk");
    fs::copy_file(fs::path(TEST_DATA_DIR) / "ng-sections.vesk", d.path / "b.vesk");
    std::ofstream(d.path / "notes.txt") << "not a capture\n";
    fs::create_directory(d.path / "sub");
    // A FIFO would block an open that waits for a writer.
    ASSERT_EQ(mkfifo((d.path / "pipe").c_str(), 0600), 0);

    std::string src = "file://" + d.path.string();
    char err[VESK_ERRBUF_SIZE] = "";
    vesk_device *list = nullptr;
    auto result = std::async(std::launch::async, [&] { return vesk_findalldevs_ex(src.c_str(), nullptr, &list, err); });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "listing blocked";
    ASSERT_EQ(result.get(), 0) << err;
    std::set<std::string> names, descriptions;
    for (vesk_device *dv = list; dv; dv = dv->next) {
        names.insert(dv->name);
        descriptions.insert(dv->description);
    }
    vesk_freealldevs(list);
    std::string folder = d.path.string() + "/";
    EXPECT_EQ(names, (std::set<std::string>{"file://" + folder + "a.vesk", "file://" + folder + "b.vesk"}));
    EXPECT_EQ(descriptions.count("File '" + folder + "a.vesk' on local host"), 1u);

    // An empty folder is an empty list; a missing one an error.
    temp_dir empty;
    std::string e = "file://" + empty.path.string() + "/";
    ASSERT_EQ(vesk_findalldevs_ex(e.c_str(), nullptr, &list, err), 0) << err;
    EXPECT_EQ(list, nullptr);
    std::string missing = "file://" + empty.path.string() + "/nothing";
    EXPECT_EQ(vesk_findalldevs_ex(missing.c_str(), nullptr, &list, err), -1);
    EXPECT_EQ(std::string(err), "Error when listing files: does folder '" + empty.path.string() +
                                    "/nothing/' exist?");
}

TEST(Sources, OpensAFileBySourceString)
{
    char err[VESK_ERRBUF_SIZE] = "";
    std::string src = std::string("file://") + TEST_DATA_DIR + "/sample.vesk";
    vesk_t *p = vesk_open(src.c_str(), 0, VESK_OPEN_DATA_UDP, 0, nullptr, err);
    ASSERT_NE(p, nullptr) << err;
    vesk_packet_header *h;
    const unsigned char *data;
    EXPECT_EQ(vesk_next_ex(p, &h, &data), 1);
    vesk_close(p);
}

TEST(Sources, LengthLimit)
{
    char err[VESK_ERRBUF_SIZE] = "";
    std::string ok = "file:///" + std::string(1024 - 8, 'x');
    EXPECT_EQ(vesk_open(ok.c_str(), 0, 0, 0, nullptr, err), nullptr);
    EXPECT_STRNE(err, "The source string is too long. Cannot handle it correctly.");
    std::string too_long = ok + "x";
    EXPECT_EQ(vesk_open(too_long.c_str(), 0, 0, 0, nullptr, err), nullptr);
    EXPECT_STREQ(err, "The source string is too long. Cannot handle it correctly.");
    vesk_device *list = (vesk_device *)1;
    EXPECT_EQ(vesk_findalldevs_ex(too_long.c_str(), nullptr, &list, err), -1);
    EXPECT_EQ(list, nullptr);
    EXPECT_STREQ(err, "The source string is too long. Cannot handle it correctly.");
}

TEST(Sources, LocalDevices)
{
    char err[VESK_ERRBUF_SIZE] = "";
    vesk_device *list = nullptr;
    int rc = vesk_findalldevs_ex("rvesk://", nullptr, &list, err);
    if (rc != 0) {
        EXPECT_STREQ(err, "No interfaces found! Make sure libvesk/WinVesk is properly installed on the local machine.");
        return;
    }
    for (vesk_device *d = list; d; d = d->next) {
        EXPECT_EQ(std::string(d->name).rfind("rvesk://", 0), 0u) << d->name;
        std::string desc = d->description;
        EXPECT_EQ(desc.rfind("Network adapter '", 0), 0u) << desc;
        EXPECT_EQ(desc.substr(desc.size() - 15), "' on local host") << desc;
    }
    vesk_freealldevs(list);

    // A local device that does not exist fails with its name in front.
    vesk_t *p = vesk_open("rvesk://no-such-device-xyz", 0, VESK_OPEN_DATA_UDP, 10, nullptr, err);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(std::string(err).rfind("no-such-device-xyz: ", 0), 0u) << err;

    // URLs of other schemes are local device names; user information in
    // them is left out of the failure text.
    struct {
        const char *source, *shown;
    } urls[] = {
        {"RVESK://bob:hunter2@127.0.0.1/eth0", "RVESK://127.0.0.1/eth0: "},
        {"abc://bob:hunter2@no-such-host/x", "abc://no-such-host/x: "},
    };
    for (const auto &u : urls) {
        EXPECT_EQ(vesk_open(u.source, 0, 0, 10, nullptr, err), nullptr);
        EXPECT_EQ(std::string(err).rfind(u.shown, 0), 0u) << err;
        EXPECT_EQ(std::string(err).find("hunter2"), std::string::npos) << err;
    }
}

TEST(Sources, OpensAndListsARemoteServer)
{
    rvesk_test::config c;
    rvesk_test::interface i;
    i.name = "if0";
    i.description = "remote card";
    rvesk_test::packet pk;
    pk.bytes = "hello";
    i.packets.push_back(pk);
    c.interfaces.push_back(i);
    rvesk_test::server srv(c);
    uint16_t port = srv.start_passive();
    std::string base = "rvesk://127.0.0.1:" + std::to_string(port) + "/";
    char err[VESK_ERRBUF_SIZE] = "";
    vesk_device *list = nullptr;
    ASSERT_EQ(vesk_findalldevs_ex(base.c_str(), nullptr, &list, err), 0) << err;
    ASSERT_NE(list, nullptr);
    std::string name = list->name;
    EXPECT_EQ(name, base + "if0");
    vesk_freealldevs(list);

    vesk_t *p = vesk_open(name.c_str(), 100, 0, 500, nullptr, err);
    ASSERT_NE(p, nullptr) << err;
    vesk_packet_header *h;
    const unsigned char *data;
    int rc = 0;
    for (int k = 0; k < 20 && rc == 0; k++)
        rc = vesk_next_ex(p, &h, &data);
    ASSERT_EQ(rc, 1) << vesk_geterr(p);
    EXPECT_EQ(std::string((const char *)data, h->captured_length), "hello");
    vesk_close(p);
}

} // namespace
