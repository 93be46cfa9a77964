// Where files are: the asset search paths (searched in order) and the
// writable folder. Game code names assets by their short names
// ("MainBG.png"); the first search path that holds the file wins.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FileUtils {
public:
    [[nodiscard]] static FileUtils& instance();

    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(std::string path, bool front = false);
    [[nodiscard]] const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // The writable folder (created if missing), with a trailing '/'.
    void setWritablePath(std::string path);
    [[nodiscard]] const std::string& getWritablePath() const { return writablePath_; }

    // The full path of an asset: an absolute path as it is, else the first
    // search path that holds it, else the writable folder; "" when none does.
    [[nodiscard]] std::string fullPathForFilename(std::string_view name) const;
    [[nodiscard]] bool isFileExist(std::string_view name) const;
    // The whole file (found as fullPathForFilename finds it), or nullopt.
    [[nodiscard]] std::optional<std::string> getDataFromFile(std::string_view name) const;

private:
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

} // namespace engine
