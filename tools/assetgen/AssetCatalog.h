// The list of every file of the generated asset set, grouped by the scene
// that loads it, each with the function that makes its bytes. Building the
// catalogue is cheap; generate() runs the makers on worker threads and writes
// the files. The output depends only on the catalogue, never on timing.
#pragma once

#include "tools/assetgen/Painter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace assetgen {

using Bytes = std::vector<std::uint8_t>;

struct AssetFile {
    std::string name;
    Bytes bytes;
};

enum class AssetKind { Picture, SpriteSheet, Particle, Sound, Font };

struct AssetJob {
    std::string scene;
    std::string name; // the file the game loads by name
    AssetKind kind = AssetKind::Picture;
    std::function<std::vector<AssetFile>()> make; // the named file first, then any companions
};

// Where a picture's label goes; None for pictures whose pixels have a job
// (brush stamps, stencils, tiny sprites).
struct Labelling {
    bool show = true;
    int row = 0;
};
inline constexpr Labelling kNoLabel{false, 0};

class AssetCatalog {
public:
    // Every later add() belongs to this scene (the contact-sheet group).
    void scene(std::string name) { scene_ = std::move(name); }

    void add(std::string name, AssetKind kind, std::function<std::vector<AssetFile>()> make);
    // A picture of w x h pixels: a window onto the world centred on (cx, cy).
    void picture(const std::string& name, int w, int h, double cx, double cy,
                 std::function<void(Painter&)> draw, Labelling labelling = {});
    // A picture whose world is its own pixels.
    void picture(const std::string& name, int w, int h, std::function<void(Painter&)> draw,
                 Labelling labelling = {});
    // As picture(), but only if no picture of that name exists yet (shared art).
    void shared(const std::string& name, int w, int h, std::function<void(Painter&)> draw,
                Labelling labelling = {});

    [[nodiscard]] bool has(const std::string& name) const { return names_.count(name) != 0; }
    [[nodiscard]] const std::vector<AssetJob>& jobs() const { return jobs_; }

    // Writes every file into `dir` (created if needed). In a folder of its own
    // (new, empty or marked by an earlier run) it also removes files the set
    // no longer contains. Returns false with a message on error.
    bool generate(const std::filesystem::path& dir, int threads, std::string* error) const;
    // Runs the makers of one scene's pictures (for the contact sheets).
    [[nodiscard]] std::vector<AssetFile> scenePictures(const std::string& scene) const;
    [[nodiscard]] std::vector<std::string> scenes() const;
    // The bytes of one named file (running its maker), empty if unknown.
    [[nodiscard]] Bytes make(const std::string& name) const;

private:
    std::string scene_ = "Common";
    std::vector<AssetJob> jobs_;
    std::set<std::string> names_;
};

// Short name of a file: its name without the extension.
std::string shortName(const std::string& file);
// printf-style formatting of asset templates ("HairStyle_%d_%d.png").
std::string fmt(const char* pattern, int a);
std::string fmt(const char* pattern, int a, int b);
std::string fmt(const char* pattern, int a, int b, int c);

// The full set: every scene's art registered in one catalogue.
AssetCatalog buildCatalog();

} // namespace assetgen
