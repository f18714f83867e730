// The analyser fuzz targets' seeds, replayed through the program itself:
// each seed becomes a classic capture file of its own (its link type, its
// one packet), and one run reads them all, twice, as a -V list with a set
// of options. The run must end with status 0 and without a report of the
// sanitizers, its exit's leak check included, which the fuzz targets (whose
// process never ends) cannot see.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "cmdline.h"
#include "engine/dispatch.h"
#include "run_helpers.h"
#include "vesk.h"

using namespace frontend_test;

namespace {

const std::string seeds_root = std::string(TEST_SOURCE_DIR) + "/../fuzz/seeds/";

struct seed {
    std::string name;
    int link_type;
    std::string packet;
};

std::vector<std::string> seed_names(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The link type the packet target gives a seed: the row of its number, or
// the row at the number modulo the count of rows (see
// fuzz/quillon_packet.cpp for the layout).
int packet_target_link_type(const std::string &input)
{
    const auto &rows = printers()->link_types.rows;
    unsigned number = ((unsigned char)input[0] & 3) << 8 | (unsigned char)input[1];
    uint64_t key = rows[number % rows.size()].key;
    for (const auto &row : rows)
        if (row.key == number)
            key = row.key;
    return (int)key;
}

// The seeds of a target, with the link type and the packet its target
// reads from each: fuzz_quillon_packet's start with two bytes of link type
// and one of options, fuzz_quillon_transport's (raw IP) with two bytes of
// options.
std::vector<seed> load_seeds(const std::string &target)
{
    std::vector<seed> seeds;
    bool transport = target == "fuzz_quillon_transport";
    size_t skip = transport ? 2 : 3;
    for (const std::string &name : seed_names(seeds_root + target)) {
        std::string input = read_file(seeds_root + target + "/" + name);
        if (input.size() <= skip)
            continue;
        int link_type = transport ? 12 : packet_target_link_type(input);
        seeds.push_back({name, link_type, input.substr(skip)});
    }
    return seeds;
}

// A classic capture file of one packet, written by the library; false when
// the seed's link type has no number in files, or a number that reads back
// as another link type (ATM CLIP is stored as 106, the number of no printer).
bool write_seed_capture(const std::string &path, const seed &s)
{
    vesk_t *dead = vesk_open_dead(s.link_type, 262144);
    if (dead == nullptr)
        return false;
    vesk_dumper *dumper = vesk_dump_open(dead, path.c_str());
    vesk_close(dead);
    if (dumper == nullptr)
        return false;
    vesk_packet_header h{};
    h.ts_seconds = 1700000000;
    h.captured_length = h.wire_length = (uint32_t)s.packet.size();
    vesk_dump((unsigned char *)dumper, &h, (const unsigned char *)s.packet.data());
    vesk_dump_close(dumper);
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *back = vesk_open_offline(path.c_str(), errbuf);
    bool same = back != nullptr && vesk_datalink(back) == s.link_type;
    if (back != nullptr)
        vesk_close(back);
    return same;
}

struct replay_case {
    std::string name;
    const char *target;
    std::vector<std::string> options;
};

void PrintTo(const replay_case &c, std::ostream *os) { *os << c.name; }

class SeedReplay : public testing::TestWithParam<replay_case> {};

TEST_P(SeedReplay, EveryRunEndsCleanly)
{
    const replay_case &c = GetParam();
    std::vector<seed> seeds = load_seeds(c.target);
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << seeds_root << c.target;
    temp_dir dir;
    std::string list, unstored;
    size_t count = 0;
    for (const seed &s : seeds) {
        std::string path = dir.file(s.name + ".vesk");
        if (!write_seed_capture(path, s)) {
            unstored += " " + s.name;
            continue;
        }
        list += path + "\n";
        count++;
    }
    if (!unstored.empty())
        std::cout << "seeds of a link type no capture file holds:" << unstored << "\n";
    ASSERT_GE(count, seeds.size() * 9 / 10) << "not stored:" << unstored;
    // Each file twice: what a printer keeps from one packet to the next
    // meets a second packet like the one that left it.
    write_file(dir.file("list"), list + list);
    count *= 2;

    std::vector<std::string> args = {"-n", "-V", dir.file("list")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    run_result r = run_quillon(args);
    EXPECT_EQ(r.status, 0);
    for (const char *report : {"Sanitizer", "runtime error"})
        EXPECT_EQ(r.err.find(report), std::string::npos) << report;
    // Nothing but a "reading from file" line for each seed, and at least a
    // line of output for each.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), (long)count);
    EXPECT_GE(std::count(r.out.begin(), r.out.end(), '\n'), (long)count);
    // A text is printed up to its first NUL, as "%s" prints it.
    EXPECT_EQ(r.out.find('\0'), std::string::npos) << "a NUL byte in the output";
    // A sanitizer's report follows the line of the seed that caused it.
    if (HasFailure())
        ADD_FAILURE() << "standard error:\n" << r.err;
}

// The ESP secrets of the packet target.
const char esp_secrets[] =
    "aes-128-cbc-hmac96:0x0102030405060708090a0b0c0d0e0f10,"
    "0x1001@10.0.0.2 3des:0x404142434445464748494a4b4c4d4e4f5051525354555657";

std::vector<replay_case> packet_cases()
{
    const char *t = "fuzz_quillon_packet";
    return {
        {"Plain", t, {}},
        {"Verbose", t, {"-v"}},
        {"VeryVerboseWithLinkHeaders", t, {"-vvv", "-e"}},
        {"Hex", t, {"-x"}},
        {"WholeHexQuiet", t, {"-xx", "-q"}},
        {"HexAsciiVeryVerbose", t, {"-X", "-vv"}},
        {"Ascii", t, {"-A"}},
        {"WholeAsciiNumbered", t, {"-AA", "--number"}},
        {"LinkHeadersTwiceRawHandles", t, {"-ee", "-u", "-H"}},
        {"DottedAsNumbers", t, {"-b", "-v"}},
        {"EspSecretsAbsoluteSequences", t, {"-E", esp_secrets, "-S", "-vv"}},
    };
}

// Each -T name the front end accepts with -v, then the other options the
// transport target picks.
std::vector<replay_case> transport_cases()
{
    const char *t = "fuzz_quillon_transport";
    std::vector<replay_case> cases = {
        {"NoType", t, {"-v"}},
        {"SignaturesUnverifiedChecksums", t, {"-vvv", "-M", "fuzz", "-K", "-S"}},
        {"QuietRawHandlesDotted", t, {"-q", "-u", "-b"}},
    };
    for (int i = 0; i < packet_type_count(); i++)
        cases.push_back({std::string("Type_") + packet_type_name_at(i), t, {"-v", "-T", packet_type_name_at(i)}});
    return cases;
}

std::string case_name(const testing::TestParamInfo<replay_case> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Packet, SeedReplay, testing::ValuesIn(packet_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Transport, SeedReplay, testing::ValuesIn(transport_cases()), case_name);

} // namespace
