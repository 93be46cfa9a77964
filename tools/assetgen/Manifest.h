// The manifest of the asset set, for a studio replacing the placeholders:
// every file the game loads by name with its kind, its pixel size (pictures,
// and the atlas of a sprite sheet) and the scene classes that load it, as
// JSON and as a table a person reads.
//
// Sizes are read from the generated files' headers. The loaders are found in
// the game's sources: a source file whose string literals name the file, or
// form it through a printf template ("HairSpaPenalTool_%d.png"), loads it;
// the file's stem is the class. A file no source names is listed under the
// catalogue group that generates it.
#pragma once

#include "tools/assetgen/AssetCatalog.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

struct ManifestEntry {
    std::string name;
    std::string kind; // picture, sprite sheet, particle, sound, font
    std::optional<std::pair<int, int>> size;
    std::vector<std::string> scenes;
};

// The width and height a PNG's header states; nullopt for anything else.
std::optional<std::pair<int, int>> pngHeaderSize(const std::string& bytes);

// Entries in catalogue order; `assets` is the folder the set was generated
// into, `sources` the folders of the game's scenes.
std::vector<ManifestEntry> buildManifest(const AssetCatalog& catalog, const std::filesystem::path& assets,
                                         const std::vector<std::filesystem::path>& sources);

std::string manifestJson(const std::vector<ManifestEntry>& entries);
std::string manifestTable(const std::vector<ManifestEntry>& entries);

// Writes asset-manifest.json and asset-manifest.txt into `dir`.
bool writeManifest(const std::vector<ManifestEntry>& entries, const std::filesystem::path& dir,
                   std::string* error);

} // namespace assetgen
