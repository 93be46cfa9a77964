// Reader of XML property lists as art tools write them (sprite sheets,
// particle definitions). Tolerant of what real exporters produce (BOM,
// comments, CRLF, missing prologue, empty elements, unknown elements, which
// are skipped); strict about structure. Binary property lists are detected
// and refused with a clear reason.
#pragma once

#include "engine/resources/PlistValue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct XmlBackend;

class PropertyList {
public:
    struct Limits {
        std::size_t maxInputBytes = std::size_t{64} << 20;
        int maxDepth = 64; // nested dicts and arrays
        std::size_t maxValues = std::size_t{4} << 20;
    };

    struct Result {
        std::optional<PlistValue> value; // the root value, nullopt on error
        std::string error;               // why parsing failed
        std::vector<std::string> notes;  // oddities that did not fail it (duplicate keys, skipped elements)
    };

    [[nodiscard]] static Result parse(std::string_view text, const Limits& limits);
    [[nodiscard]] static Result parse(std::string_view text) { return parse(text, Limits{}); }
    // The same with a given XML backend instead of the build's.
    [[nodiscard]] static Result parse(std::string_view text, const Limits& limits, const XmlBackend& xml);
};

} // namespace engine
