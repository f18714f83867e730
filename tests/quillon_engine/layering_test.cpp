// The folders of the analyser include only downward: the engine includes no
// printer and no front-end file (only itself, the platform layer and the
// library's headers), and the core printers include no other subsystem's
// printers (they reach such services through the engine's hooks).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// "file:line: #include ..." for each quoted include of the files under
// `folder` that `allowed` refuses.
template <typename Allowed>
std::vector<std::string> refused_includes(const fs::path &folder, Allowed allowed)
{
    std::vector<std::string> refused;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); n++) {
            size_t at = line.find_first_not_of(" \t");
            if (at == std::string::npos || line.compare(at, 1, "#") != 0)
                continue;
            size_t inc = line.find("include", at);
            size_t open = line.find('"', at);
            if (inc == std::string::npos || open == std::string::npos)
                continue;
            size_t close = line.find('"', open + 1);
            std::string target = line.substr(open + 1, close - open - 1);
            if (!allowed(target))
                refused.push_back(e.path().filename().string() + ":" + std::to_string(n) + ": " +
                                  line);
        }
    }
    return refused;
}

bool starts(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

const fs::path quillon_dir = fs::path(TEST_SOURCE_DIR) / ".." / "quillon";

TEST(Layering, EngineIncludesNoPrinterNorFrontEnd)
{
    ASSERT_TRUE(fs::is_directory(quillon_dir / "engine"));
    auto refused = refused_includes(quillon_dir / "engine", [](const std::string &t) {
        return starts(t, "engine/") || starts(t, "platform/") || starts(t, "vesk");
    });
    EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
}

TEST(Layering, CorePrintersIncludeNoOtherSubsystem)
{
    ASSERT_TRUE(fs::is_directory(quillon_dir / "printers" / "core"));
    auto refused = refused_includes(quillon_dir / "printers" / "core", [](const std::string &t) {
        return starts(t, "engine/") || starts(t, "printers/core/");
    });
    EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
}

} // namespace
