// Printers read packet bytes only through the bounded reader
// (engine/reader.h): no indexing of the usual packet-pointer names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

TEST(PrinterSources, NoRawPacketIndexing)
{
    namespace fs = std::filesystem;
    fs::path root = fs::path(TEST_SOURCE_DIR).parent_path() / "quillon" / "printers";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    const std::regex raw(R"(\b(bp|cp|bytes|payload|packet|pkt)\s*\[)");
    int files = 0;
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || (e.path().extension() != ".cpp" && e.path().extension() != ".h"))
            continue;
        files++;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); n++) {
            std::string code = line.substr(0, line.find("//"));
            EXPECT_FALSE(std::regex_search(code, raw))
                << e.path().string() << ":" << n << ": read packet bytes through the reader: " << line;
        }
    }
    EXPECT_GT(files, 0);
}
