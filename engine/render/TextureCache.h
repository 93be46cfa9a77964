// The process-wide cache of textures made from picture files, keyed by the
// file's full path (as FileUtils finds it: search paths, then the writable
// folder) or by a caller's key for pictures that come from elsewhere. A name
// is looked up on disk once while its texture stays cached; changing the
// search paths later does not move it to another file.
//
// A file that does not decode gives way to the next file of the same name
// down the search paths (a studio's broken replacement to the generated
// placeholder), noted once as "asset.warning"; so is a replacement whose
// pixel size differs from the file it replaces by more than one pixel. A
// name no file of which decodes answers null and is noted in the trace as
// "asset.missing" once per name.
#pragma once

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class TextureCache {
public:
    [[nodiscard]] static TextureCache& instance();

    // The texture of a picture file, loaded on first use (or cached under
    // that name as a key).
    // alreadyPremultiplied: the file's colour is multiplied by its alpha
    // (some sprite-sheet exports); it is not multiplied again.
    // checkSize: warn when a replacement's size differs from the file it
    // replaces (off for sprite-sheet atlases, whose size is the packer's and
    // whose frames the sheet checks against it).
    [[nodiscard]] RefPtr<Texture2D> addImage(const std::string& file, bool alreadyPremultiplied = false,
                                             bool checkSize = true);
    // Caches a decoded picture under `key`; an existing texture of that key
    // is kept and returned.
    RefPtr<Texture2D> addImage(Image image, const std::string& key);
    // The cached texture of a file or key, without loading; null if absent.
    [[nodiscard]] RefPtr<Texture2D> getTextureForKey(const std::string& fileOrKey) const;

    // Forgets a texture (sprites showing it keep it); used when a file is
    // rewritten so the next load reads the new picture.
    void removeTextureForKey(const std::string& fileOrKey);
    void removeAllTextures();
    // Drops the textures that only the cache holds.
    void removeUnusedTextures();
    [[nodiscard]] std::size_t size() const { return textures_.size(); }

    // Notes a missing or broken asset in the trace, once per name (through
    // FileUtils, which forgets the names when it is reset).
    static void reportMissing(const std::string& file, std::string_view reason = {});

private:
    TextureCache() = default;
    [[nodiscard]] std::string keyFor(const std::string& fileOrKey) const;
    static void warnFallback(const std::string& file, const std::string& broken, const std::string& reason,
                             const std::string& used);
    static void warnIfResized(const std::string& file, const std::string& path, int width, int height,
                              const std::string& placeholder);

    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
    // The full path each picture name resolved to; an entry counts only while
    // its texture is cached.
    std::unordered_map<std::string, std::string> pathByName_;
};

} // namespace engine
