// The text form of the settings store: a small XML document, one element per
// key in key order, sealed by a CRC-32 of everything before its last line.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <settings format="1">
//     <bool key="isMusicOn">true</bool>
//     <int key="PrvDate">22122026</int>
//     <float key="AdScale">1</float>
//     <string key="nextAdmobTime">1766400000000</string>
//   </settings>
//   <!-- crc32 1a2b3c4d -->
//
// decode() accepts exactly what encode() writes (so a truncated, bit-flipped
// or hand-edited file is refused as a whole) and never throws. A string or key
// that is not UTF-8 (which encode() is never given by the store) loads with
// its broken bytes replaced by U+FFFD and a note.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

struct XmlBackend;

using SettingsValue = std::variant<bool, int, float, double, std::string>;
using SettingsMap = std::map<std::string, SettingsValue, std::less<>>;

class SettingsCodec {
public:
    struct Decoded {
        bool ok = false;
        SettingsMap values;
        std::string error;              // why the text was refused; empty when ok
        std::vector<std::string> notes; // what was mended while reading (invalid UTF-8)
    };

    [[nodiscard]] static std::string encode(const SettingsMap& values);
    [[nodiscard]] static Decoded decode(std::string_view text);
    // The same with a given XML backend instead of the build's.
    [[nodiscard]] static Decoded decode(std::string_view text, const XmlBackend& xml);

    // The body with its checksum line appended (encode() = seal(body)).
    [[nodiscard]] static std::string seal(std::string_view body);
    // The element name of a value's type: "bool", "int", "float", "double", "string".
    [[nodiscard]] static const char* typeName(const SettingsValue& value);
    // A number as the file writes it: the shortest text that reads back exactly.
    [[nodiscard]] static std::string formatNumber(const SettingsValue& value);
};

} // namespace engine
