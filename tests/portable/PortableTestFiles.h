// Files the comparisons of the backends read: the generated asset set and
// the fuzz corpus.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace portabletest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every regular file below `folder` whose name ends with `extension`
// ("" for all), in a stable order.
inline std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder,
                                                     const std::string& extension) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string name = it->path().filename().string();
        if (name.starts_with(".")) continue;
        if (extension.empty() || it->path().extension() == extension) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline std::filesystem::path assetDir() {
    return SALON_ASSET_DIR;
}
inline std::filesystem::path corpusDir(const std::string& name) {
    return std::filesystem::path(SALON_SOURCE_DIR) / "fuzz/corpus" / name;
}

} // namespace portabletest
