// The process-wide registry of sprite frames by name, filled from
// property-list sprite sheets (every layout version, rotated and trimmed
// frames, aliases) or by hand.
//
// Names are looked up exactly, then with ".png" added or removed. A name
// registered by two sheets keeps its first frame. A sheet or atlas that is
// missing or broken registers nothing and is noted as "asset.missing".
#pragma once

#include "engine/render/SpriteFrame.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class SpriteFrameCache {
public:
    [[nodiscard]] static SpriteFrameCache& instance();

    // Loads a sheet and its atlas (named by the sheet, next to it); a sheet
    // loaded before is not read again. False when nothing was registered.
    bool addSpriteFramesWithFile(const std::string& plist);
    // Same, with the atlas picture given.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    [[nodiscard]] bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Registers a frame under `name` unless the name is taken.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    [[nodiscard]] SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // Forgets every frame a sheet registered.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    [[nodiscard]] std::size_t size() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    bool load(const std::string& plist, const std::string* textureFile);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::vector<std::string>> namesBySheet_;
};

} // namespace engine
