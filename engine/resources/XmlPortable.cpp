// XML reading with rapidxml, giving what pugixml gives the engine's readers:
// rapidxml reads without changing the text (its names and values point into
// it, so offsets give line numbers), entities and line ends are translated
// here as pugixml translates them, and the runs of spaces between nodes that
// rapidxml keeps no node for are found again as text.
// rapidxml descends by recursion: a nesting that deep is refused first.
#include "engine/resources/PropertyListReader.h"
#include "engine/resources/Xml.h"

#include <rapidxml.hpp>

namespace engine::portable {
namespace {

using XmlNode = rapidxml::xml_node<char>;
constexpr int kParseFlags = rapidxml::parse_non_destructive | rapidxml::parse_validate_closing_tags;
// Elements nested deeper than this are refused before rapidxml reads them.
constexpr int kMaxElementDepth = 1024;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// UTF-8 of a code point, as pugixml writes any value it is given.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | ((c >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// The length of the entity at `s` (which starts with '&') and its text; 0
// when it is not one of the predefined or numeric ones, which stay as written.
std::size_t entity(std::string_view s, std::string& out) {
    for (const auto& [name, text] :
         {std::pair{"&amp;", "&"}, std::pair{"&apos;", "'"}, std::pair{"&gt;", ">"}, std::pair{"&lt;", "<"},
          std::pair{"&quot;", "\""}})
        if (s.starts_with(name)) {
            out += text;
            return std::string_view(name).size();
        }
    if (!s.starts_with("&#")) return 0;
    const bool hex = s.size() > 2 && s[2] == 'x';
    std::size_t at = hex ? 3 : 2;
    const std::size_t first = at;
    std::uint32_t code = 0;
    for (; at < s.size(); ++at) {
        const char c = s[at];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
        else
            break;
        code = code * (hex ? 16 : 10) + digit;
    }
    if (at == first || at >= s.size() || s[at] != ';') return 0;
    appendUtf8(out, code);
    return at + 1;
}

// Text as pugixml's reader leaves it: line ends as "\n", entities (outside
// CDATA) translated, and nothing after a NUL (its values are C strings).
std::string translated(std::string_view raw, bool escapes, bool lineEnds) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (lineEnds && c == '\r') {
            out += '\n';
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else if (escapes && c == '&') {
            const std::size_t n = entity(raw.substr(i), out);
            if (n) {
                i += n;
            } else {
                out += '&';
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    if (const std::size_t nul = out.find('\0'); nul != std::string::npos) out.resize(nul);
    return out;
}

// The source text while a document is walked, and how its text reads.
struct Source {
    const char* begin = nullptr;
    const char* end = nullptr;
    bool translate = false;
};
thread_local const Source* source = nullptr;

// A node of rapidxml's tree, or a run of spaces between nodes that rapidxml
// keeps no node for (pugixml keeps them as text): its span, and the node
// after it.
struct Node {
    const XmlNode* node = nullptr;
    const char* spaces = nullptr;
    std::size_t spaceCount = 0;
    const XmlNode* following = nullptr;
};

bool inSource(const char* p) {
    return p >= source->begin && p <= source->end;
}

// Past an element's start tag, and whether it closed itself ("/>").
const char* endOfStartTag(const XmlNode* element, bool& selfClosing) {
    const char* p = element->name() + element->name_size();
    if (const auto* a = element->last_attribute()) p = a->value() + a->value_size() + 1; // past the quote
    selfClosing = false;
    if (!inSource(p)) return nullptr;
    while (p < source->end && isSpace(*p))
        ++p;
    if (p < source->end && *p == '/') {
        selfClosing = true;
        return p + 2 <= source->end ? p + 2 : nullptr;
    }
    return p < source->end && *p == '>' ? p + 1 : nullptr;
}

const char* startOf(const XmlNode* n) {
    switch (n->type()) {
    case rapidxml::node_element:
        return n->name() - 1;
    case rapidxml::node_cdata:
        return n->value() - 9; // "<![CDATA["
    default:
        return n->value();
    }
}

const char* endOfNode(const XmlNode* n);

// Past the end of a node in the source; null where it cannot be told.
const char* endOf(const XmlNode* n) {
    const char* end = endOfNode(n);
    return end && inSource(end) ? end : nullptr;
}

const char* endOfNode(const XmlNode* n) {
    switch (n->type()) {
    case rapidxml::node_data:
        return n->value() + n->value_size();
    case rapidxml::node_cdata:
        return n->value() + n->value_size() + 3; // "]]>"
    case rapidxml::node_element: {
        bool selfClosing = false;
        const char* p = endOfStartTag(n, selfClosing);
        if (!p || selfClosing) return p;
        // last_node() is only defined where there is a first one.
        if (n->first_node()) p = endOf(n->last_node());
        if (!p || !inSource(p)) return nullptr;
        const std::string_view rest(p, static_cast<std::size_t>(source->end - p));
        const std::size_t close = rest.find("</");
        if (close == std::string_view::npos) return nullptr;
        const std::size_t gt = rest.find('>', close);
        return gt == std::string_view::npos ? nullptr : p + gt + 1;
    }
    default:
        return nullptr;
    }
}

// The spaces in [from, to) as a node before `following`, when that is all
// the span holds.
Node spacesBetween(const char* from, const char* to, const XmlNode* following) {
    if (!from || !to || from >= to || !inSource(from) || !inSource(to)) return {following};
    for (const char* p = from; p < to; ++p)
        if (!isSpace(*p)) return {following};
    return {nullptr, from, static_cast<std::size_t>(to - from), following};
}

// Where an element's content ends: its closing tag.
const char* closingTagOf(const XmlNode* element, const char* from) {
    if (!from || !inSource(from)) return nullptr;
    const std::string_view rest(from, static_cast<std::size_t>(source->end - from));
    const std::size_t close = rest.find("</");
    return close == std::string_view::npos ? nullptr : from + close;
}

struct RapidTree {
    using Node = portable::Node;
    static XmlKind kind(const Node& n) {
        if (n.spaces) return XmlKind::Text;
        switch (n.node->type()) {
        case rapidxml::node_element:
            return XmlKind::Element;
        case rapidxml::node_data:
            return XmlKind::Text;
        case rapidxml::node_cdata:
            return XmlKind::CData;
        default:
            return XmlKind::Other;
        }
    }
    static std::string_view name(const Node& n) {
        return n.node ? std::string_view(n.node->name(), n.node->name_size()) : std::string_view();
    }
    static std::string value(const Node& n) {
        const std::string_view raw = n.spaces ? std::string_view(n.spaces, n.spaceCount)
                                              : std::string_view(n.node->value(), n.node->value_size());
        const bool cdata = n.node && n.node->type() == rapidxml::node_cdata;
        return translated(raw, source->translate && !cdata, source->translate);
    }
    static Node first(const Node& n) {
        if (!n.node) return {};
        const XmlNode* child = n.node->first_node();
        if (n.node->type() != rapidxml::node_element) return {child};
        bool selfClosing = false;
        const char* content = endOfStartTag(n.node, selfClosing);
        if (selfClosing) return {child};
        return spacesBetween(content, child ? startOf(child) : closingTagOf(n.node, content), child);
    }
    static Node next(const Node& n) {
        if (n.spaces) return {n.following};
        if (!n.node) return {};
        const XmlNode* sibling = n.node->next_sibling();
        const XmlNode* parent = n.node->parent();
        if (!parent || parent->type() != rapidxml::node_element) return {sibling};
        const char* end = endOf(n.node);
        return spacesBetween(end, sibling ? startOf(sibling) : closingTagOf(parent, end), sibling);
    }
    static bool valid(const Node& n) { return n.node || n.spaces; }
    static std::optional<std::string> attribute(const Node& n, const char* name) {
        const auto* a = n.node ? n.node->first_attribute(name) : nullptr;
        if (!a) return std::nullopt;
        return std::string(a->value(), a->value_size());
    }
    static std::ptrdiff_t offset(const Node& n) {
        const char* at = n.spaces                                   ? n.spaces
                         : n.node->type() == rapidxml::node_element ? n.node->name()
                                                                    : n.node->value();
        return inSource(at) ? at - source->begin : -1;
    }
};

bool startsWith(const char* p, const char* end, std::string_view s) {
    return static_cast<std::size_t>(end - p) >= s.size() && std::string_view(p, s.size()) == s;
}

// The deepest nesting of elements, and of dicts and arrays, with the offset
// where the latter first passes `containerLimit` (-1 when it does not).
struct Depth {
    int elements = 0;
    std::ptrdiff_t containerPast = -1;
};

Depth measureDepth(std::string_view text, int containerLimit) {
    Depth d;
    int depth = 0, containers = 0;
    std::vector<bool> open; // whether each open element is a container
    const char* p = text.data();
    const char* end = p + text.size();
    auto skipPast = [&](std::string_view close) {
        const std::string_view rest(p, static_cast<std::size_t>(end - p));
        const std::size_t at = rest.find(close);
        p = at == std::string_view::npos ? end : p + at + close.size();
    };
    while (p < end) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (startsWith(p, end, "<!--")) {
            skipPast("-->");
        } else if (startsWith(p, end, "<![CDATA[")) {
            skipPast("]]>");
        } else if (startsWith(p, end, "<?")) {
            skipPast("?>");
        } else if (startsWith(p, end, "<!")) {
            // A DOCTYPE, with any internal subset in brackets.
            int brackets = 0;
            for (++p; p < end && !(*p == '>' && brackets == 0); ++p)
                brackets += *p == '[' ? 1 : *p == ']' ? -1 : 0;
        } else if (startsWith(p, end, "</")) {
            if (!open.empty()) {
                containers -= open.back() ? 1 : 0;
                open.pop_back();
                --depth;
            }
            skipPast(">");
        } else {
            const char* name = ++p;
            while (p < end && !isSpace(*p) && *p != '>' && *p != '/')
                ++p;
            const std::string_view n(name, static_cast<std::size_t>(p - name));
            char quote = 0;
            for (; p < end && (quote || *p != '>'); ++p)
                if (quote ? *p == quote : (*p == '"' || *p == '\'')) quote = quote ? 0 : *p;
            const bool selfClosing = p > name && p[-1] == '/';
            if (!selfClosing) {
                const bool container = plist::isContainer(n);
                open.push_back(container);
                d.elements = std::max(d.elements, ++depth);
                containers += container ? 1 : 0;
                if (containers > containerLimit && d.containerPast < 0) d.containerPast = name - text.data();
            }
            if (p < end) ++p;
        }
    }
    return d;
}

// Parses `text` with rapidxml, after refusing a nesting it could not follow.
// Throws plist::ParseError.
void parseInto(rapidxml::xml_document<char>& doc, std::string& copy, std::string_view text) {
    if (measureDepth(text, kMaxElementDepth).elements > kMaxElementDepth)
        throw plist::ParseError{"elements nested deeper than " + std::to_string(kMaxElementDepth), -1};
    copy.assign(text);
    try {
        doc.parse<kParseFlags>(copy.data());
    } catch (const rapidxml::parse_error& e) {
        const char* at = e.where<char>();
        throw plist::ParseError{std::string("malformed XML (") + e.what() + ")",
                                at >= copy.data() && at <= copy.data() + copy.size() ? at - copy.data() : -1};
    }
}

void parsePropertyList(std::string_view text, const PropertyList::Limits& limits,
                       PropertyList::Result& result) {
    rapidxml::xml_document<char> doc;
    std::string copy;
    plist::Reader<RapidTree> reader(text, limits, result.notes);
    try {
        // A deep file is refused for its depth even when it is also unclosed.
        const Depth depth = measureDepth(text, limits.maxDepth);
        if (depth.containerPast >= 0)
            throw plist::ParseError{"nesting deeper than " + std::to_string(limits.maxDepth),
                                    depth.containerPast};
        parseInto(doc, copy, text);
        const Source s{copy.data(), copy.data() + copy.size(), true};
        source = &s;
        struct Reset {
            ~Reset() { source = nullptr; }
        } reset;
        const Node top{&doc};
        reader.checkDepth(top);
        result.value = reader.document(top);
    } catch (const plist::ParseError& e) {
        result.error = e.message + " (line " + std::to_string(plist::lineOf(text, e.offset)) + ")";
    }
}

SettingsDocument readSettings(std::string_view body) {
    SettingsDocument out;
    rapidxml::xml_document<char> doc;
    std::string copy;
    try {
        parseInto(doc, copy, body);
    } catch (const plist::ParseError& e) {
        out.error = e.message;
        return out;
    }
    out.parsed = true;
    const Source s{copy.data(), copy.data() + copy.size(), false};
    source = &s;
    struct Reset {
        ~Reset() { source = nullptr; }
    } reset;
    readSettingsEntries<RapidTree>({doc.first_node()}, out);
    return out;
}

} // namespace

const XmlBackend& xml() {
    static const XmlBackend backend{parsePropertyList, readSettings};
    return backend;
}

} // namespace engine::portable
