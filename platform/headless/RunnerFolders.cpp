/*
 * Works out the places a runner reads from and writes to, and hands them to engine::FileUtils. The
 * shipped assets and the demo script are looked for from the running executable's own folder, by
 * trying a short list of relative places and taking the first that exists. The writable folder
 * comes from an explicit argument or the environment instead. install() joins the two, and
 * filesystem trouble is taken as error codes, not exceptions.
 */
#include "platform/headless/RunnerFolders.h"

#include "engine/base/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

// The data folder relative to the executable's folder once installed
// ("../share/salon" for the usual bin/ and share/ layout).
#ifndef SALON_INSTALLED_DATA_RELATIVE
#define SALON_INSTALLED_DATA_RELATIVE "../share/salon"
#endif

namespace salon::headless {

namespace {

namespace fs = std::filesystem;

// The first of the candidates below the executable's folder that `is` accepts.
template <typename Test> std::string besideExecutable(std::initializer_list<const char*> relative, Test is) {
    const std::string exe = RunnerFolders::executableFolder();
    if (exe.empty()) return {};
    std::error_code ec;
    for (const char* r : relative) {
        // Normalising is purely textual: from /opt/bin, "../share/salon/assets" becomes
        // /opt/share/salon/assets, without resolving symlinks on the way.
        fs::path p = (fs::path(exe) / r).lexically_normal();
        if (is(p, ec)) return p.string();
    }
    return {};
}

bool isFolder(const fs::path& p, std::error_code& ec) {
    return fs::is_directory(p, ec);
}

bool isFile(const fs::path& p, std::error_code& ec) {
    return fs::is_regular_file(p, ec);
}

} // namespace

std::string RunnerFolders::executableFolder() {
    std::error_code ec;
    // /proc/self/exe is a Linux link; where it cannot be read the result is empty, and both
    // lookups then come back empty too.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    return self.parent_path().string();
}

std::string RunnerFolders::dataFolder(const std::string& data) {
    if (!data.empty()) return data;
    // A variable that is set but empty counts as unset, so it can never yield "/salon" at the
    // root.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/salon";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/salon";
    return "salon-data";
}

std::string RunnerFolders::generatedAssets() {
    return besideExecutable({SALON_INSTALLED_DATA_RELATIVE "/assets", "assets", "../assets"}, isFolder);
}

std::optional<std::string> RunnerFolders::checkAssets(const std::string& assets) {
    if (assets.empty()) return std::nullopt;
    std::error_code ec;
    if (fs::is_directory(assets, ec)) return std::nullopt;
    return "--assets " + assets + (fs::exists(assets, ec) ? " is not a folder" : " does not exist");
}

bool RunnerFolders::install(const std::string& data, const std::string& assets, std::string* error) {
    engine::FileUtils& files = engine::FileUtils::instance();
    std::vector<std::string> paths;
    if (!assets.empty()) paths.push_back(assets);
    if (std::string generated = generatedAssets(); !generated.empty()) paths.push_back(generated);
    files.setSearchPaths(std::move(paths));
    std::error_code ec;
    fs::create_directories(data, ec);
    // create_directories() also returns false for a folder that already exists, so its result is
    // ignored and the folder itself is checked.
    if (!files.setWritablePath(data) || !fs::is_directory(data, ec)) {
        if (error) *error = "cannot create the writable folder " + data;
        return false;
    }
    return true;
}

std::string RunnerFolders::demoScript() {
    return besideExecutable({SALON_INSTALLED_DATA_RELATIVE "/demo.salon", "demo.salon", "../demo.salon"},
                            isFile);
}

} // namespace salon::headless
