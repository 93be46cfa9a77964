#include "engine/render/TextureCache.h"

#include "engine/base/FileUtils.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

void TextureCache::reportMissing(const std::string& file, std::string_view reason) {
    FileUtils::instance().noteMissing(file, reason);
}

std::string TextureCache::keyFor(const std::string& fileOrKey) const {
    if (textures_.count(fileOrKey)) return fileOrKey;
    if (auto it = pathByName_.find(fileOrKey); it != pathByName_.end() && textures_.count(it->second))
        return it->second;
    std::string path = FileUtils::instance().fullPathForFilename(fileOrKey);
    return path.empty() ? fileOrKey : path;
}

RefPtr<Texture2D> TextureCache::addImage(const std::string& file, bool alreadyPremultiplied) {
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
    if (auto it = textures_.find(path); it != textures_.end()) {
        pathByName_[file] = path;
        return it->second;
    }

    auto data = FileUtils::instance().getDataFromFile(path);
    if (!data) {
        reportMissing(file, "unreadable");
        return nullptr;
    }
    std::string error;
    auto image = decodeImage(*data, &error);
    data.reset(); // the file's bytes are not needed once decoded
    if (image && alreadyPremultiplied) image->premultiplied = true;
    RefPtr<Texture2D> texture = image ? Texture2D::createWithImage(std::move(*image)) : nullptr;
    if (!texture) {
        reportMissing(file, error.empty() ? "empty picture" : error);
        return nullptr;
    }
    texture->setKey(path);
    textures_.emplace(path, texture);
    pathByName_[file] = path;
    return texture;
}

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
        if (it->second->referenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

} // namespace engine
