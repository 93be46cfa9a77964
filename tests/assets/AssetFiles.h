// Readers the asset tests use on generated files: PNG pixels through
// libpng, MP3 sample counts through libmpg123, and a small XML property-list
// reader (enough for sprite sheets and particle definitions).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace assettest {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    [[nodiscard]] std::uint8_t alpha(int x, int y) const {
        return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
    }
};

std::string assetDir();
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path);
std::optional<Picture> readPng(const std::string& path);
std::optional<Picture> decodePngBytes(const std::vector<std::uint8_t>& bytes);

struct Sound {
    long samples = 0; // per channel, after the decoder's gapless trimming
    long rate = 0;
    int channels = 0;
};
std::optional<Sound> readMp3(const std::string& path);

// A property-list value: a dict, an array or a scalar kept as its text.
struct PlistValue {
    std::string type; // dict, array, string, integer, real, true, false, data, date
    std::string text;
    std::map<std::string, std::shared_ptr<PlistValue>> dict;
    std::vector<std::shared_ptr<PlistValue>> array;

    [[nodiscard]] const PlistValue* get(const std::string& key) const {
        auto it = dict.find(key);
        return it == dict.end() ? nullptr : it->second.get();
    }
};
// The root value of <plist>, or nullopt with a reason for anything malformed.
std::optional<PlistValue> parsePlist(const std::string& xml, std::string* error);

std::vector<std::uint8_t> base64Decode(const std::string& text);
std::optional<std::vector<std::uint8_t>> gunzip(const std::vector<std::uint8_t>& bytes);
// "{{x,y},{w,h}}" or "{a,b}" to its numbers.
std::vector<double> geometry(const std::string& text);

} // namespace assettest
