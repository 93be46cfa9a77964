// XML reading with pugixml.
#include "engine/resources/PropertyListReader.h"
#include "engine/resources/Xml.h"

#include <pugixml.hpp>

namespace engine::native {
namespace {

struct PugiTree {
    using Node = pugi::xml_node;
    static XmlKind kind(const Node& n) {
        switch (n.type()) {
        case pugi::node_element:
            return XmlKind::Element;
        case pugi::node_pcdata:
            return XmlKind::Text;
        case pugi::node_cdata:
            return XmlKind::CData;
        default:
            return XmlKind::Other;
        }
    }
    static std::string_view name(const Node& n) { return n.name(); }
    static const char* value(const Node& n) { return n.value(); }
    static Node first(const Node& n) { return n.first_child(); }
    static Node next(const Node& n) { return n.next_sibling(); }
    static bool valid(const Node& n) { return static_cast<bool>(n); }
    static std::ptrdiff_t offset(const Node& n) { return n.offset_debug(); }
    static std::optional<std::string> attribute(const Node& n, const char* name) {
        if (const pugi::xml_attribute a = n.attribute(name)) return a.value();
        return std::nullopt;
    }
};

std::string describe(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
        return "malformed element";
    case pugi::status_bad_end_element:
        return "malformed closing element";
    case pugi::status_end_element_mismatch:
        return "elements not closed in order";
    case pugi::status_bad_comment:
        return "unterminated comment";
    case pugi::status_bad_cdata:
        return "unterminated CDATA section";
    case pugi::status_bad_pi:
        return "unterminated processing instruction";
    case pugi::status_bad_doctype:
        return "unterminated DOCTYPE";
    case pugi::status_bad_attribute:
        return "malformed attribute";
    case pugi::status_no_document_element:
        return "expected the root element";
    case pugi::status_out_of_memory:
        return "out of memory";
    default:
        return "malformed XML";
    }
}

void parsePropertyList(std::string_view text, const PropertyList::Limits& limits,
                       PropertyList::Result& result) {
    // Entities are only the predefined and numeric ones: a DOCTYPE's own
    // entity declarations are read past, never expanded.
    // As a fragment, so that text outside the root element is kept and refused.
    constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                                  pugi::parse_ws_pcdata | pugi::parse_fragment;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), kOptions, pugi::encoding_utf8);
    plist::Reader<PugiTree> reader(text, limits, result.notes);
    try {
        // A deep file is refused for its depth even when it is also unclosed.
        reader.checkDepth(doc);
        if (!parsed) throw plist::ParseError{describe(parsed.status), parsed.offset};
        result.value = reader.document(doc);
    } catch (const plist::ParseError& e) {
        result.error = e.message + " (line " + std::to_string(plist::lineOf(text, e.offset)) + ")";
    }
}

SettingsDocument readSettings(std::string_view body) {
    SettingsDocument out;
    pugi::xml_document doc;
    // Read raw: the values' escapes are the file's own. A value of spaces
    // only is text like any other.
    const pugi::xml_parse_result parsed = doc.load_buffer(
        body.data(), body.size(), pugi::parse_minimal | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!parsed) {
        out.error = parsed.description();
        return out;
    }
    out.parsed = true;
    readSettingsEntries<PugiTree>(doc.document_element(), out);
    return out;
}

} // namespace

const XmlBackend& xml() {
    static const XmlBackend backend{parsePropertyList, readSettings};
    return backend;
}

} // namespace engine::native
