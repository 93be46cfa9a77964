// `cmake --install` puts a complete game under a prefix: installed into one
// folder and moved to another, it still finds its assets and demo script
// beside itself and plays the demo with the same pictures as the build tree.
#include "tests/runners/TraceFile.h"

#include "engine/resources/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace salon::headless::test {
namespace {

std::optional<engine::Image> readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return std::nullopt;
    return engine::decodePng(bytes);
}

TEST(Install, AnInstalledCopyMovedElsewherePlaysTheDemoWithItsOwnAssets) {
    TempFolder dir;
    RunResult install = runProgram("cmake", {"--install", SALON_BINARY_DIR, "--prefix", dir / "first"});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    std::filesystem::create_directories(dir / "moved");
    std::filesystem::rename(dir / "first", dir / "moved/prefix");
    const std::string prefix = dir / "moved/prefix";
    ASSERT_TRUE(std::filesystem::is_regular_file(prefix + "/share/salon/assets/bg_quorvel.png"));
    ASSERT_TRUE(std::filesystem::is_regular_file(prefix + "/share/salon/assets/GROBOLD.ttf"));

    const std::vector<std::string> noDisplay = {"-DISPLAY", "-WAYLAND_DISPLAY"};
    RunResult moved = runProgram(prefix + "/bin/salon", {"--data", dir / "data"}, noDisplay);
    ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
    EXPECT_NE(moved.out.find(prefix + "/share/salon/demo.salon"), std::string::npos) << moved.out;
    EXPECT_EQ(moved.err, "") << "no missing or broken asset";

    RunResult built = runSalon({"--data", dir / "built"}, noDisplay);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    for (const char* shot : {"02-main.png", "04-map.png"}) {
        auto a = readPng(dir / "data/demo-shots/" + shot), b = readPng(dir / "built/demo-shots/" + shot);
        ASSERT_TRUE(a && b) << shot;
        EXPECT_EQ(a->width, b->width) << shot;
        EXPECT_TRUE(a->pixels == b->pixels) << shot << ": the installed copy shows the build tree's pictures";
    }
}

} // namespace
} // namespace salon::headless::test
