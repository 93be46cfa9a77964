#include "platform/headless/RunnerFolders.h"

#include "engine/base/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#ifndef SALON_ASSET_DIR
#define SALON_ASSET_DIR ""
#endif
#ifndef SALON_DEMO_SCRIPT_INSTALLED
#define SALON_DEMO_SCRIPT_INSTALLED ""
#endif
#ifndef SALON_DEMO_SCRIPT_SOURCE
#define SALON_DEMO_SCRIPT_SOURCE ""
#endif

namespace salon::headless {

std::string RunnerFolders::dataFolder(const std::string& data) {
    if (!data.empty()) return data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/salon";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/salon";
    return "salon-data";
}

std::string RunnerFolders::generatedAssets() {
    return SALON_ASSET_DIR;
}

bool RunnerFolders::install(const std::string& data, const std::string& assets, std::string* error) {
    engine::FileUtils& files = engine::FileUtils::instance();
    std::vector<std::string> paths;
    if (!assets.empty()) paths.push_back(assets);
    if (!generatedAssets().empty()) paths.push_back(generatedAssets());
    files.setSearchPaths(std::move(paths));
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    if (!files.setWritablePath(data) || !std::filesystem::is_directory(data, ec)) {
        if (error) *error = "cannot create the writable folder " + data;
        return false;
    }
    return true;
}

std::string RunnerFolders::demoScript() {
    std::error_code ec;
    for (const char* path : {SALON_DEMO_SCRIPT_INSTALLED, SALON_DEMO_SCRIPT_SOURCE})
        if (*path && std::filesystem::is_regular_file(path, ec)) return path;
    return SALON_DEMO_SCRIPT_SOURCE;
}

} // namespace salon::headless
