#include "engine/resources/PropertyList.h"

#include "engine/base/Chars.h"

#include "engine/resources/Base64.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace engine {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isSpace);
}

// Thrown only inside this file and caught by PropertyList::parse.
struct ParseError {
    std::string message;
    std::ptrdiff_t offset; // into the parsed text; negative when unknown
};

bool isKnownValue(std::string_view n) {
    for (std::string_view k : {"dict", "array", "string", "integer", "real", "true", "false", "data", "date"})
        if (n == k) return true;
    return false;
}

bool isContainer(std::string_view n) {
    return n == "dict" || n == "array";
}

// Turns the document tree into values. The tree is pugixml's; what a property
// list means (keys before values, the value types, lenient numbers) is here.
class Reader {
public:
    Reader(std::string_view text, const PropertyList::Limits& limits, std::vector<std::string>& notes)
        : text_(text), limits_(limits), notes_(notes) {}

    PlistValue document(const pugi::xml_document& doc) {
        pugi::xml_node root;
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
            if (n.type() == pugi::node_element) {
                if (root) fail("unexpected content after the property list", n);
                root = n;
            } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
                if (!isBlank(n.value()))
                    fail(root ? "unexpected content after the property list" : "expected an element", n);
            }
        }
        if (!root) fail("expected the root element", {});
        if (std::string_view(root.name()) != "plist") return parseValue(root); // a bare value
        pugi::xml_node value;
        for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
            if (!isMarkup(n)) continue;
            if (n.type() != pugi::node_element) fail("text inside <plist>", n);
            if (value) fail("expected </plist> after the root value", n);
            value = n;
        }
        if (!value) fail("<plist> holds no value", root);
        return parseValue(value);
    }

    // The deepest nesting of dicts and arrays, walked without recursion so
    // that a hostile file cannot exhaust the stack; fails past the limit.
    void checkDepth(const pugi::xml_node& top) const {
        std::vector<std::pair<pugi::xml_node, int>> stack{{top, 0}};
        while (!stack.empty()) {
            auto [node, depth] = stack.back();
            stack.pop_back();
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) continue;
                const int d = depth + (isContainer(c.name()) ? 1 : 0);
                if (d > limits_.maxDepth) fail("nesting deeper than " + std::to_string(limits_.maxDepth), c);
                stack.emplace_back(c, d);
            }
        }
    }

private:
    [[noreturn]] void fail(std::string message, const pugi::xml_node& at) const {
        throw ParseError{std::move(message), at ? at.offset_debug() : -1};
    }

    // Children that are not whitespace, comments or processing instructions.
    static bool isMarkup(const pugi::xml_node& n) {
        switch (n.type()) {
        case pugi::node_element:
        case pugi::node_cdata:
            return true;
        case pugi::node_pcdata:
            return !isBlank(n.value());
        default:
            return false;
        }
    }

    // Character data of a leaf element: text and CDATA joined, comments
    // dropped; a child element is an error.
    std::string textOf(const pugi::xml_node& element) const {
        std::string out;
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                out += c.value();
            else if (c.type() == pugi::node_element)
                fail("expected </" + std::string(element.name()) + ">, found <" + c.name() + ">", c);
        }
        return out;
    }

    void countValue(const pugi::xml_node& at) {
        if (++values_ > limits_.maxValues) fail("too many values", at);
    }

    // Where a value after this node was expected: the first character that is
    // not space after its end, or the node itself.
    std::ptrdiff_t after(const pugi::xml_node& node) const {
        pugi::xml_node next = node.next_sibling();
        if (!next) return node.offset_debug();
        std::ptrdiff_t at = next.offset_debug();
        if (next.type() == pugi::node_pcdata) {
            while (at >= 0 && static_cast<std::size_t>(at) < text_.size() && isSpace(text_[at]))
                ++at;
        }
        return at;
    }

    PlistValue parseValue(const pugi::xml_node& node) {
        countValue(node);
        const std::string_view n = node.name();
        if (n == "dict") return parseDict(node);
        if (n == "array") return parseArray(node);
        if (n == "string") return PlistValue::string(textOf(node));
        if (n == "integer") return parseInteger(textOf(node), node);
        if (n == "real") return parseReal(textOf(node), node);
        if (n == "true" || n == "false") {
            if (!isBlank(textOf(node))) fail("<" + std::string(n) + "> must be empty", node);
            return PlistValue::boolean(n == "true");
        }
        if (n == "data") {
            std::string error;
            auto bytes = decodeBase64(textOf(node), limits_.maxInputBytes, &error);
            if (!bytes) fail("<data>: " + error, node);
            return PlistValue::data(std::move(*bytes));
        }
        if (n == "date") return PlistValue::date(textOf(node));
        fail("unknown element <" + std::string(n) + ">", node);
    }

    void skipped(const pugi::xml_node& node) {
        notes_.push_back("skipped unknown element <" + std::string(node.name()) + ">");
    }

    PlistValue parseDict(const pugi::xml_node& dict) {
        PlistValue result = PlistValue::dict();
        PlistValue::Dict& entries = result.entries();
        pugi::xml_node n = dict.first_child();
        auto nextMarkup = [](pugi::xml_node from) {
            while (from && !isMarkup(from))
                from = from.next_sibling();
            return from;
        };
        for (n = nextMarkup(n); n; n = nextMarkup(n.next_sibling())) {
            if (n.type() != pugi::node_element) fail("text inside <dict>", n);
            const std::string_view name = n.name();
            if (name != "key") {
                if (isKnownValue(name)) fail("<dict> value without a <key>", n);
                skipped(n);
                continue;
            }
            std::string key = textOf(n);
            pugi::xml_node valueNode = nextMarkup(n.next_sibling());
            if (!valueNode ||
                (valueNode.type() == pugi::node_element && std::string_view(valueNode.name()) == "key"))
                throw ParseError{"<key>" + key + "</key> has no value", after(n)};
            if (valueNode.type() != pugi::node_element) fail("text inside <dict>", valueNode);
            n = valueNode;
            if (!isKnownValue(valueNode.name())) {
                skipped(valueNode);
                continue;
            }
            PlistValue value = parseValue(valueNode);
            auto [it, inserted] = entries.try_emplace(std::move(key));
            if (!inserted) notes_.push_back("duplicate key '" + it->first + "': the last value is kept");
            it->second = std::move(value);
        }
        return result;
    }

    PlistValue parseArray(const pugi::xml_node& array) {
        PlistValue result = PlistValue::array();
        for (pugi::xml_node n = array.first_child(); n; n = n.next_sibling()) {
            if (!isMarkup(n)) continue;
            if (n.type() != pugi::node_element) fail("text inside <array>", n);
            if (!isKnownValue(n.name())) {
                skipped(n);
                continue;
            }
            result.items().push_back(parseValue(n));
        }
        return result;
    }

    static std::string_view trimmed(std::string_view s) {
        while (!s.empty() && isSpace(s.front()))
            s.remove_prefix(1);
        while (!s.empty() && isSpace(s.back()))
            s.remove_suffix(1);
        return s;
    }

    PlistValue parseInteger(const std::string& text, const pugi::xml_node& at) const {
        std::string_view s = trimmed(text);
        if (s.empty()) return PlistValue::integer(0);
        bool negative = false;
        if (s.front() == '+' || s.front() == '-') {
            negative = s.front() == '-';
            s.remove_prefix(1);
        }
        int base = 10;
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            base = 16;
            s.remove_prefix(2);
        }
        std::uint64_t magnitude = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
        if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) {
            if (!negative && magnitude <= static_cast<std::uint64_t>(INT64_MAX))
                return PlistValue::integer(static_cast<std::int64_t>(magnitude));
            if (negative && magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1)
                return PlistValue::integer(static_cast<std::int64_t>(0 - magnitude));
        }
        // A real written in an integer element, or an integer beyond 64 bits.
        double v = 0;
        std::string_view whole = trimmed(text);
        if (!whole.empty() && whole.front() == '+') whole.remove_prefix(1);
        auto [q, ec2] = fromChars(whole.data(), whole.data() + whole.size(), v);
        if (ec2 == std::errc() && q == whole.data() + whole.size() && !whole.empty())
            return PlistValue::real(v);
        fail("malformed <integer> '" + std::string(trimmed(text)) + "'", at);
    }

    PlistValue parseReal(const std::string& text, const pugi::xml_node& at) const {
        std::string_view s = trimmed(text);
        if (s.empty()) return PlistValue::real(0);
        if (s.front() == '+') s.remove_prefix(1);
        double v = 0;
        auto [p, ec] = fromChars(s.data(), s.data() + s.size(), v);
        // A well-formed value beyond double range reads as 0 rather than failing
        // the whole file; lenient readers treat non-finite numbers as absent.
        if (ec == std::errc::result_out_of_range && p == s.data() + s.size()) return PlistValue::real(0);
        if (ec != std::errc() || p != s.data() + s.size())
            fail("malformed <real> '" + std::string(s) + "'", at);
        return PlistValue::real(v);
    }

    std::string_view text_;
    const PropertyList::Limits& limits_;
    std::vector<std::string>& notes_;
    std::size_t values_ = 0;
};

std::size_t lineOf(std::string_view text, std::ptrdiff_t offset) {
    const std::size_t end =
        std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)), text.size());
    return 1 +
           static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(end), '\n'));
}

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

} // namespace

PropertyList::Result PropertyList::parse(std::string_view text, const Limits& limits) {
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
    if (tags / 4 > limits.maxValues) {
        result.error = "too many values";
        return result;
    }
    // Entities are only the predefined and numeric ones: a DOCTYPE's own
    // entity declarations are read past, never expanded.
    // As a fragment, so that text outside the root element is kept and refused.
    constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                                  pugi::parse_ws_pcdata | pugi::parse_fragment;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), kOptions, pugi::encoding_utf8);
    Reader reader(text, limits, result.notes);
    try {
        // A deep file is refused for its depth even when it is also unclosed.
        reader.checkDepth(doc);
        if (!parsed) throw ParseError{describe(parsed.status), parsed.offset};
        result.value = reader.document(doc);
    } catch (const ParseError& e) {
        result.error = e.message + " (line " + std::to_string(lineOf(text, e.offset)) + ")";
    }
    return result;
}

} // namespace engine
