/*
 * Shares one texture among all requests for the same picture. Textures are stored by full path or
 * caller's key, while a second map remembers which path a requested name led to. A request tries
 * the key, then the remembered path, then the file system, and only then decodes candidates in
 * order until one works. Removing a single texture leaves its remembered names behind, so every
 * use of such a name first checks that its texture is still cached.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/FileUtils.h"

#include <cstdlib>

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

void TextureCache::reportMissing(const std::string& file, std::string_view reason) {
    FileUtils::instance().noteMissing(file, reason);
}

// Follows the same order as addImage() but loads nothing. A name that resolves nowhere comes back
// unchanged and then simply misses in textures_.
std::string TextureCache::keyFor(const std::string& fileOrKey) const {
    if (textures_.count(fileOrKey)) return fileOrKey;
    if (auto it = pathByName_.find(fileOrKey); it != pathByName_.end() && textures_.count(it->second))
        return it->second;
    std::string path = FileUtils::instance().fullPathForFilename(fileOrKey);
    return path.empty() ? fileOrKey : path;
}

// On a cache hit both flags are ignored: the texture stays as its first load made it.
RefPtr<Texture2D> TextureCache::addImage(const std::string& file, bool alreadyPremultiplied, bool checkSize) {
    if (file.empty()) {
        reportMissing(file);
        return nullptr;
    }
    // A picture cached under a key of its own is found by that key first.
    if (auto it = textures_.find(file); it != textures_.end()) return it->second;
    // A name seen before maps to its path without asking the file system
    // again: sprites swap pictures by name while the game runs.
    if (auto alias = pathByName_.find(file); alias != pathByName_.end())
        if (auto it = textures_.find(alias->second); it != textures_.end()) return it->second;
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        reportMissing(file);
        return nullptr;
    }
    // Another name may already have loaded this file; remembering the path here spares the next
    // request the file system lookup.
    if (auto it = textures_.find(path); it != textures_.end()) {
        pathByName_[file] = path;
        return it->second;
    }

    // The first file of the name that decodes: a replacement that does not
    // falls back to the copy behind it (the generated placeholder), once
    // said so in the trace.
    FileUtils& files = FileUtils::instance();
    std::vector<std::string> candidates = files.allPathsForFilename(file);
    // The resolved path has to be first: the loop skips the cache check for index 0 because it was
    // just done above, and the warnings name the front entry as the broken file.
    if (candidates.empty() || candidates.front() != path) candidates.insert(candidates.begin(), path);
    std::string firstError;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string& at = candidates[i];
        // A fallback file may already be cached under its own path. Remembering it for this name
        // also keeps the broken first file from being decoded again while that texture stays
        // cached.
        if (i > 0)
            if (auto it = textures_.find(at); it != textures_.end()) {
                warnFallback(file, candidates.front(), firstError, at);
                pathByName_[file] = at;
                return it->second;
            }
        std::string error;
        RefPtr<Texture2D> texture;
        std::optional<std::string> data = files.getStringFromFile(at);
        if (!data) {
            error = "unreadable";
        } else {
            auto image =
                decodeImage({reinterpret_cast<const std::uint8_t*>(data->data()), data->size()}, &error);
            data.reset(); // the file's bytes are not needed once decoded
            // Set before createWithImage(), which would otherwise multiply the colour by alpha
            // again.
            if (image && alreadyPremultiplied) image->premultiplied = true;
            if (image) {
                const int w = image->width, h = image->height;
                texture = Texture2D::createWithImage(std::move(*image));
                // The next candidate serves as the size reference, so the last one in the list has
                // nothing to be compared with.
                if (texture && checkSize && i + 1 < candidates.size())
                    warnIfResized(file, at, w, h, candidates[i + 1]);
            }
            // Reached with no error text when the picture decoded but createWithImage() refused
            // it.
            if (!texture && error.empty()) error = "empty picture";
        }
        if (!texture) {
            // Only the first file's reason is kept, since both the fallback warning and the final
            // report speak of that file.
            if (i == 0) firstError = error;
            continue;
        }
        if (i > 0) warnFallback(file, candidates.front(), firstError, at);
        // Key and map entry use the path actually loaded, not the requested name, so different
        // names for one file share a texture. The source file lets the texture drop its pixels
        // after upload.
        texture->setKey(at);
        texture->setSourceFile(at, alreadyPremultiplied);
        textures_.emplace(at, texture);
        pathByName_[file] = at;
        return texture;
    }
    reportMissing(file, firstError);
    return nullptr;
}

void TextureCache::warnFallback(const std::string& file, const std::string& broken, const std::string& reason,
                                const std::string& used) {
    FileUtils::instance().noteWarning(file, "picture " + broken + " does not decode (" + reason +
                                                "); showing " + used + " instead");
}

void TextureCache::warnIfResized(const std::string& file, const std::string& path, int width, int height,
                                 const std::string& placeholder) {
    // The placeholder behind a replacement has the size the scenes are laid
    // out for; a picture off by more than a rounding step draws larger or
    // smaller than its place.
    auto bytes = FileUtils::instance().getDataFromFile(placeholder);
    auto expected = bytes ? pngSize(*bytes) : std::nullopt;
    // No warning is possible when the placeholder cannot be read or pngSize() finds no size in it.
    if (!expected) return;
    const auto [ew, eh] = *expected;
    // The tolerance applies to each side: 101x50 against an expected 100x50 passes, 102x50 is
    // reported.
    if (std::abs(ew - width) <= 1 && std::abs(eh - height) <= 1) return;
    FileUtils::instance().noteWarning(file, "picture " + path + " is " + std::to_string(width) + "x" +
                                                std::to_string(height) + " pixels where the game expects " +
                                                std::to_string(ew) + "x" + std::to_string(eh) +
                                                " (the size of " + placeholder + "); drawn at its own size");
}

// No source file is set, so these pixels stay in memory after upload. If the key is taken, the
// given image is discarded.
RefPtr<Texture2D> TextureCache::addImage(Image image, const std::string& key) {
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    RefPtr<Texture2D> texture = Texture2D::createWithImage(std::move(image));
    if (!texture) return nullptr;
    texture->setKey(key);
    textures_.emplace(key, texture);
    return texture;
}

RefPtr<Texture2D> TextureCache::getTextureForKey(const std::string& fileOrKey) const {
    auto it = textures_.find(keyFor(fileOrKey));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& fileOrKey) {
    textures_.erase(keyFor(fileOrKey));
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    pathByName_.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of one is the cache's own reference. Erasing yields the next iterator, so the
        // loop advances by itself only when it keeps an entry.
        if (it->second->referenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

} // namespace engine
