/*
 * Loads sprite sheets and finds their frames by name. One map leads from frame name to frame,
 * another from sheet name to the frame names that sheet registered, which serves both as the
 * record of loaded sheets and as the list to remove. Loading resolves and parses the sheet, gets
 * its atlas from the texture cache and only then registers names, so a failed load leaves both
 * maps unchanged.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Trace.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Keeps the slash, so a file name can be appended directly: "ui/menu.plist" gives "ui/", and a
// path without a slash gives an empty string.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return load(plist, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return load(plist, &textureFile);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return namesBySheet_.count(plist) > 0;
}

bool SpriteFrameCache::load(const std::string& plist, const std::string* textureFile) {
    // Sheets are known by the name passed in. Asking again for a loaded one succeeds without
    // reading anything, even with a different texture file.
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    FileUtils& files = FileUtils::instance();
    const std::string fullPath = files.fullPathForFilename(plist);
    auto text = fullPath.empty() ? std::nullopt : files.getStringFromFile(fullPath);
    if (!text) {
        TextureCache::reportMissing(plist, fullPath.empty() ? "not found" : "unreadable");
        return false;
    }
    std::string error;
    auto sheet = SpriteSheet::parse(*text, fullPath, &error);
    if (!sheet) {
        TextureCache::reportMissing(plist, error);
        return false;
    }
    // Every problem of the sheet is said in one line at the end, however
    // many frames have one.
    std::vector<std::string>& warnings = sheet->warnings;

    // The atlas is looked up by the name the sheet gives, relative to the
    // name the sheet was asked by, through the search folders like every
    // other picture (so a replacement in a folder searched first wins); the
    // one next to the sheet serves when that name is found nowhere.
    std::string atlas;
    // A sheet "ui/menu.plist" naming "menu.png" asks for "ui/menu.png"; a name starting with a
    // slash is used unchanged.
    const std::string byName = sheet->textureFileName.front() == '/'
                                   ? sheet->textureFileName
                                   : folderOf(plist) + sheet->textureFileName;
    if (textureFile)
        atlas = *textureFile;
    else if (files.fullPathForFilename(byName).empty() && files.isFileExist(sheet->texturePath))
        atlas = sheet->texturePath;
    else
        atlas = byName;
    RefPtr<Texture2D> texture =
        TextureCache::instance().addImage(atlas, sheet->premultipliedAlpha, /*checkSize=*/false);
    // Nothing is registered yet, so a later call tries the sheet again.
    if (!texture) {
        files.noteWarnings(plist, warnings);
        return false;
    }
    for (std::string& w : sheet->checkAgainstTexture(texture->getPixelsWide(), texture->getPixelsHigh()))
        warnings.push_back(std::move(w));

    // Creates the record even if no frame gets registered below, and from then on the sheet counts
    // as loaded.
    std::vector<std::string>& names = namesBySheet_[plist];
    auto add = [&](const std::string& name, SpriteFrame* frame) {
        // A refused name is not listed under this sheet either, so removing the sheet leaves the
        // other one's frame in place.
        if (frames_.count(name)) {
            warnings.push_back("frame '" + name +
                               "' is already registered by another sheet; the first one stays");
            return;
        }
        frames_.emplace(name, frame);
        names.push_back(name);
    };
    for (const SpriteSheetFrame& f : sheet->frames) {
        RefPtr<SpriteFrame> frame = SpriteFrame::create(texture.get(), f);
        add(f.name, frame.get());
        // Aliases lead to the same frame object, not to copies.
        for (const std::string& alias : f.aliases)
            add(alias, frame.get());
    }
    files.noteWarnings(plist, warnings);
    return true;
}

// The first holder of a name stays, and a null frame is ignored. The name is not listed under any
// sheet.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame && !frames_.count(name)) frames_.emplace(name, frame);
}

// The exact name wins; otherwise the ".png" ending is removed or added, so "hero" also finds
// "hero.png" and the reverse.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    if (auto it = frames_.find(name); it != frames_.end()) return it->second.get();
    constexpr std::string_view png = ".png";
    std::string other = name.size() > png.size() && name.ends_with(png)
                            ? name.substr(0, name.size() - png.size())
                            : name + std::string(png);
    if (auto it = frames_.find(other); it != frames_.end()) return it->second.get();
    return nullptr;
}

// The sheet's list keeps the name, so the sheet still counts as loaded and asking for it again
// does not restore the frame.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = namesBySheet_.find(plist);
    if (it == namesBySheet_.end()) return;
    for (const std::string& name : it->second)
        frames_.erase(name);
    // Erased after the loop, which reads the names from this entry; the sheet can then be loaded
    // again.
    namesBySheet_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    // Both maps are emptied together: a sheet left on record would be taken as loaded and its
    // frames would not come back.
    frames_.clear();
    namesBySheet_.clear();
}

} // namespace engine
