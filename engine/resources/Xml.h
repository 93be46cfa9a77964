// The XML reading under property lists and the settings file: pugixml
// natively (XmlNative.cpp), rapidxml for the web (XmlPortable.cpp). Both
// give the same values on good files and refuse broken ones; what a
// property list or a settings file means is read by shared code above them.
#pragma once

#include "engine/resources/PropertyList.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class XmlKind { Element, Text, CData, Other };

// The settings file's body as its reader needs it, read raw: no entities or
// line ends translated, a text of spaces kept.
struct SettingsDocument {
    bool parsed = false;
    std::string error; // why it is not XML
    std::string root;  // the document element's name
    struct Entry {
        std::string element;
        std::optional<std::string> key; // its "key" attribute
        std::string text;
        bool onlyText = true; // false when it holds anything but one text
    };
    std::vector<Entry> entries; // the root's child elements in order
};

struct XmlBackend {
    // Reads a property list (its size checked, its BOM gone) into `result`.
    void (*parsePropertyList)(std::string_view text, const PropertyList::Limits& limits,
                              PropertyList::Result& result);
    SettingsDocument (*readSettings)(std::string_view body);
};

namespace native {
[[nodiscard]] const XmlBackend& xml();
}
namespace portable {
[[nodiscard]] const XmlBackend& xml();
}

// The build's backend.
[[nodiscard]] inline const XmlBackend& xml() {
#if SALON_PORTABLE_BACKENDS
    return portable::xml();
#else
    return native::xml();
#endif
}

} // namespace engine
