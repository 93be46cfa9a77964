/*
 * Checks size, format and tag count before an XML backend builds a tree, so that refused input
 * costs little; the backend then fills in the result.
 */
#include "engine/resources/PropertyList.h"

#include "engine/resources/Xml.h"

#include <algorithm>

namespace engine {

PropertyList::Result PropertyList::parse(std::string_view text, const Limits& limits) {
    return parse(text, limits, xml());
}

PropertyList::Result PropertyList::parse(std::string_view text, const Limits& limits, const XmlBackend& xml) {
    Result result;
    if (text.size() > limits.maxInputBytes) {
        result.error = "property list larger than " + std::to_string(limits.maxInputBytes) + " bytes";
        return result;
    }
    if (text.substr(0, 6) == "bplist") {
        result.error = "binary property list (bplist) is not supported; export it as XML";
        return result;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Every value is an element; bound the tree before it is built.
    const auto tags = static_cast<std::size_t>(std::count(text.begin(), text.end(), '<'));
    // A dict entry with closing tags has four '<' (key and value, opened and closed), so this is a
    // coarse bound; Reader::countValue applies the exact one.
    if (tags / 4 > limits.maxValues) {
        result.error = "too many values";
        return result;
    }
    xml.parsePropertyList(text, limits, result);
    return result;
}

} // namespace engine
