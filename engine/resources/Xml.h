// The XML reading under property lists and the settings file: pugixml
// natively (XmlNative.cpp), rapidxml for the web (XmlPortable.cpp). Both
// give the same values on good files and refuse broken ones; what a
// property list or a settings file means is read by shared code above them.
#pragma once

#include "engine/resources/PropertyList.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// The root's name and its child elements into `out`, the same on every
// backend. `Tree` is the backend's view of its nodes, as the property list
// reader takes it (plist::Reader), with attribute(node, name) besides.
template <class Tree> void readSettingsEntries(const typename Tree::Node& root, SettingsDocument& out) {
    using Node = typename Tree::Node;
    if (!Tree::valid(root)) return;
    out.root = std::string(Tree::name(root));
    for (Node entry = Tree::first(root); Tree::valid(entry); entry = Tree::next(entry)) {
        if (Tree::kind(entry) != XmlKind::Element) continue;
        SettingsDocument::Entry e;
        e.element = std::string(Tree::name(entry));
        e.key = Tree::attribute(entry, "key");
        const Node text = Tree::first(entry);
        if (Tree::valid(text) && (Tree::kind(text) != XmlKind::Text || Tree::valid(Tree::next(text))))
            e.onlyText = false;
        else if (Tree::valid(text))
            e.text = Tree::value(text);
        out.entries.push_back(std::move(e));
    }
}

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
