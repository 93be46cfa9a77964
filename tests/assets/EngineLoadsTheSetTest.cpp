// The engine's own readers on the generated set: its PNG decoder, the
// sprite-sheet and particle-definition parsers and the font rasteriser take
// every file without a warning.
#include "engine/resources/FontRasterizer.h"
#include "engine/resources/Image.h"
#include "engine/resources/ParticleDefinition.h"
#include "engine/resources/SpriteSheet.h"
#include "tests/assets/AssetFiles.h"
#include "tests/support/LibpngReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace assettest;

namespace {

// Directory order is unspecified, so the paths are sorted to make failures appear in the same
// order on each run. The search does not enter subdirectories, and the extension is compared with
// its dot and case, so ".PNG" would not match ".png".
std::vector<fs::path> filesEndingWith(const std::string& extension) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(assetDir())) {
        if (e.path().extension() == extension) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// An unreadable file gives the same empty string as an empty one. The plist tests then skip it,
// because no key is found in it, and the loss shows up in their exact counts at the end.
std::string textOf(const fs::path& p) {
    const auto bytes = readFile(p.string());
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

} // namespace

TEST(EngineLoadsTheSet, EveryPictureDecodes) {
    const auto pngs = filesEndingWith(".png");
    // Without this floor an empty or half-generated directory would pass, since the loop would
    // have little or nothing to check.
    ASSERT_GT(pngs.size(), 1000u);
    for (const auto& p : pngs) {
        const auto bytes = readFile(p.string());
        ASSERT_TRUE(bytes);
        std::string error;
        const auto image = engine::decodePng(*bytes, &error);
        ASSERT_TRUE(image) << p.filename() << ": " << error;
        EXPECT_FALSE(image->empty()) << p.filename();
    }
}

// The engine's decoder gives the pixels of the libpng reader it replaced on
// every generated picture.
TEST(EngineLoadsTheSet, DecoderMatchesLibpngOnEveryPicture) {
    for (const auto& p : filesEndingWith(".png")) {
        const auto bytes = readFile(p.string());
        ASSERT_TRUE(bytes);
        const auto ours = engine::decodePng(*bytes);
        const auto theirs = reference::decodePngWithLibpng(*bytes);
        // Both results must exist before they are dereferenced. Sizes are compared before pixels,
        // so a wrong dimension is reported as such and not as a pixel mismatch.
        ASSERT_TRUE(ours && theirs) << p.filename();
        ASSERT_EQ(ours->width, theirs->width) << p.filename();
        ASSERT_EQ(ours->height, theirs->height) << p.filename();
        ASSERT_TRUE(ours->pixels == theirs->pixels) << p.filename();
    }
}

// Sheets parse cleanly, every frame lies in its atlas, and a frame cut out
// upright has its trimmed size with pixels touching each edge (the trim is tight).
TEST(EngineLoadsTheSet, SpriteSheetsLoadWithoutWarnings) {
    int sheets = 0, rotated = 0;
    for (const auto& p : filesEndingWith(".plist")) {
        const std::string text = textOf(p);
        // Sheets and particle definitions share the .plist extension, so a key in the text decides
        // which test takes the file.
        if (text.find("<key>frames</key>") == std::string::npos) continue;
        ++sheets;
        SCOPED_TRACE(p.filename().string());
        std::string error;
        const auto sheet = engine::SpriteSheet::parse(text, p.string(), &error);
        ASSERT_TRUE(sheet) << error;
        // The message after << is evaluated only on failure, so front() is never called on an
        // empty list.
        EXPECT_TRUE(sheet->warnings.empty()) << sheet->warnings.front();
        const auto atlasBytes = readFile(sheet->texturePath);
        ASSERT_TRUE(atlasBytes) << sheet->texturePath;
        const auto atlas = engine::decodePng(*atlasBytes);
        ASSERT_TRUE(atlas);
        const auto notes = sheet->checkAgainstTexture(atlas->width, atlas->height);
        EXPECT_TRUE(notes.empty()) << notes.front();
        for (const auto& frame : sheet->frames) {
            SCOPED_TRACE(frame.name);
            rotated += frame.rotated;
            const engine::Image upright = engine::extractFrame(*atlas, frame);
            // The frame comes out turned upright even when it is stored rotated, so its width is
            // compared with the rect's width without swapping the sides.
            ASSERT_EQ(upright.width, static_cast<int>(frame.rect.size.width));
            ASSERT_EQ(upright.height, static_cast<int>(frame.rect.size.height));
            bool top = false, bottom = false, left = false, right = false;
            for (int y = 0; y < upright.height; ++y) {
                for (int x = 0; x < upright.width; ++x) {
                    // Pixels are four bytes with alpha last: for x = 2 this reads byte 11 of the
                    // row. Any non-zero alpha counts as a touching pixel.
                    if (upright.row(y)[x * 4 + 3] == 0) continue;
                    // One pixel can set several flags. A corner sets two, and the single visible
                    // pixel of a 1 x 1 frame sets all four.
                    top |= y == 0;
                    bottom |= y == upright.height - 1;
                    left |= x == 0;
                    right |= x == upright.width - 1;
                }
            }
            // A fully transparent frame fails here too, as no flag is ever set.
            EXPECT_TRUE(top && bottom && left && right);
        }
    }
    // The count is exact, so adding or removing a sheet in the set means changing it here.
    EXPECT_EQ(sheets, 12);
    EXPECT_GE(rotated, 12) << "one rotated frame per sheet";
}

TEST(EngineLoadsTheSet, ParticleDefinitionsLoadWithTheirTextures) {
    int definitions = 0, embedded = 0;
    for (const auto& p : filesEndingWith(".plist")) {
        const std::string text = textOf(p);
        if (text.find("<key>emitterType</key>") == std::string::npos) continue;
        ++definitions;
        SCOPED_TRACE(p.filename().string());
        std::string error;
        const auto def = engine::ParticleDefinition::parse(text, p.string(), &error);
        ASSERT_TRUE(def) << error;
        EXPECT_TRUE(def->warnings.empty()) << def->warnings.front();
        EXPECT_GT(def->maxParticles, 0);
        EXPECT_GT(def->life, 0);
        // A definition either carries its texture inside or names a file. For a named file only
        // its presence is checked here; the pictures are decoded in EveryPictureDecodes.
        if (def->embeddedTexture) {
            ++embedded;
            EXPECT_FALSE(def->embeddedTexture->empty());
        } else {
            EXPECT_TRUE(fs::exists(def->texturePath)) << def->texturePath;
        }
    }
    EXPECT_EQ(definitions, 21);
    // With 21 definitions and 3 embedded textures, the other 18 go through the path check above.
    EXPECT_EQ(embedded, 3);
}

// Font files in the set, if any, are fonts the rasteriser can use.
TEST(EngineLoadsTheSet, FontsInTheSetAreUsable) {
    for (const char* extension : {".otf", ".ttf"}) {
        for (const auto& p : filesEndingWith(extension)) {
            EXPECT_TRUE(engine::FontRasterizer::instance().canLoad(p.string())) << p.filename();
        }
    }
}
