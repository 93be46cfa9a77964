// Any bytes through the property-list reader and its lenient accessors.
#include "engine/resources/PropertyList.h"

#include <cstddef>
#include <cstdint>

namespace {

// Calls each accessor whatever kind the value has, so mismatched kinds are exercised too. Results
// are dropped: only a crash or a sanitizer report counts.
void walk(const engine::PlistValue& v, int depth) {
    (void)v.asNumber();
    (void)v.asInteger();
    (void)v.asBool();
    (void)v.asString();
    for (const auto& [key, child] : v.entries()) {
        (void)v.find(key);
        walk(child, depth + 1);
    }
    for (const auto& child : v.items())
        walk(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::PropertyList::Limits limits;
    // Input is capped at 1 << 20 = 1,048,576 bytes; the other limits keep their defaults.
    limits.maxInputBytes = 1 << 20;
    auto result = engine::PropertyList::parse({reinterpret_cast<const char*>(data), size}, limits);
    if (result.value) walk(*result.value, 0);
    return 0;
}
