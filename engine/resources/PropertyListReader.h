// The property-list reading both XML backends share: a walk over the
// backend's document tree that turns it into values. Included only by the
// backends (XmlNative.cpp, XmlPortable.cpp).
#pragma once

#include "engine/base/Chars.h"
#include "engine/resources/Base64.h"
#include "engine/resources/PropertyList.h"
#include "engine/resources/Xml.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::plist {

inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// True for an empty string too, which lets <true></true> pass the check for empty content.
inline bool isBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isSpace);
}

// Thrown only inside this file and caught by PropertyList::parse.
struct ParseError {
    std::string message;
    std::ptrdiff_t offset; // into the parsed text; negative when unknown
};

// Must agree with the branches of parseValue: a name listed here without a branch there fails the
// whole file instead of being skipped with a note.
inline bool isKnownValue(std::string_view n) {
    for (std::string_view k : {"dict", "array", "string", "integer", "real", "true", "false", "data", "date"})
        if (n == k) return true;
    return false;
}

inline bool isContainer(std::string_view n) {
    return n == "dict" || n == "array";
}

// Turns the document tree into values; what a property list means (keys
// before values, the value types, lenient numbers) is here. `Tree` is an XML
// backend's view of its nodes: Node (default-constructed: none) and static
// kind, name, value, first (child), next (sibling), valid and offset.
template <class Tree> class Reader {
    using Node = typename Tree::Node;

public:
    // Keeps references to limits and notes and a view of the text, so all three must outlive the
    // reader.
    Reader(std::string_view text, const PropertyList::Limits& limits, std::vector<std::string>& notes)
        : text_(text), limits_(limits), notes_(notes) {}

    // Finds the single root element, unwraps <plist> if there is one, and parses the value. The
    // parse functions recurse once per nesting level without a limit of their own, so checkDepth
    // has to run on the tree first.
    PlistValue document(const Node& doc) {
        // An invalid node stands for "none seen yet", which is how a second root is noticed.
        Node root;
        for (Node n = Tree::first(doc); Tree::valid(n); n = Tree::next(n)) {
            if (Tree::kind(n) == XmlKind::Element) {
                if (Tree::valid(root)) fail("unexpected content after the property list", n);
                root = n;
            } else if (Tree::kind(n) == XmlKind::Text || Tree::kind(n) == XmlKind::CData) {
                if (!isBlank(Tree::value(n)))
                    fail(Tree::valid(root) ? "unexpected content after the property list"
                                           : "expected an element",
                         n);
            }
        }
        if (!Tree::valid(root)) fail("expected the root element", Node{});
        // A root with an unknown name also goes this way and fails in parseValue.
        if (Tree::name(root) != "plist") return parseValue(root); // a bare value
        Node value;
        for (Node n = Tree::first(root); Tree::valid(n); n = Tree::next(n)) {
            if (!isMarkup(n)) continue;
            if (Tree::kind(n) != XmlKind::Element) fail("text inside <plist>", n);
            if (Tree::valid(value)) fail("expected </plist> after the root value", n);
            value = n;
        }
        if (!Tree::valid(value)) fail("<plist> holds no value", root);
        return parseValue(value);
    }

    // The deepest nesting of dicts and arrays, walked without recursion so
    // that a hostile file cannot exhaust the stack; fails past the limit.
    void checkDepth(const Node& top) const {
        // An explicit stack replaces recursion. The top node enters at depth 0, so in plist >
        // array > dict the array is at 1 and the dict at 2.
        std::vector<std::pair<Node, int>> stack{{top, 0}};
        while (!stack.empty()) {
            auto [node, depth] = stack.back();
            stack.pop_back();
            for (Node c = Tree::first(node); Tree::valid(c); c = Tree::next(c)) {
                // Descends into unknown elements as well, so containers inside them count towards
                // the limit although the parser will skip them.
                if (Tree::kind(c) != XmlKind::Element) continue;
                const int d = depth + (isContainer(Tree::name(c)) ? 1 : 0);
                // Depth equal to the limit passes: with the default of 64, the 65th nested
                // container fails.
                if (d > limits_.maxDepth) fail("nesting deeper than " + std::to_string(limits_.maxDepth), c);
                stack.emplace_back(c, d);
            }
        }
    }

private:
    [[noreturn]] void fail(std::string message, const Node& at) const {
        throw ParseError{std::move(message), Tree::valid(at) ? Tree::offset(at) : -1};
    }

    // Children that are not whitespace, comments or processing instructions.
    static bool isMarkup(const Node& n) {
        switch (Tree::kind(n)) {
        case XmlKind::Element:
        // CDATA counts even when blank, so an empty CDATA section directly inside a dict or array
        // is an error, while blank text is ignored.
        case XmlKind::CData:
            return true;
        case XmlKind::Text:
            return !isBlank(Tree::value(n));
        default:
            return false;
        }
    }

    // Character data of a leaf element: text and CDATA joined, comments
    // dropped; a child element is an error.
    std::string textOf(const Node& element) const {
        std::string out;
        // Joins the pieces in document order, so "ab", a comment and "cd" give "abcd". Spaces are
        // kept; the number parsers trim them themselves.
        for (Node c = Tree::first(element); Tree::valid(c); c = Tree::next(c)) {
            if (Tree::kind(c) == XmlKind::Text || Tree::kind(c) == XmlKind::CData)
                out += Tree::value(c);
            else if (Tree::kind(c) == XmlKind::Element)
                fail("expected </" + std::string(Tree::name(element)) + ">, found <" +
                         std::string(Tree::name(c)) + ">",
                     c);
        }
        return out;
    }

    void countValue(const Node& at) {
        // Counts every container and leaf handed to parseValue, but not keys or skipped elements.
        // Exactly maxValues values are accepted; the next one fails.
        if (++values_ > limits_.maxValues) fail("too many values", at);
    }

    // Where a value after this node was expected: the first character that is
    // not space after its end, or the node itself.
    std::ptrdiff_t after(const Node& node) const {
        Node next = Tree::next(node);
        // With no sibling to point at, the node's own position is the closest known one.
        if (!Tree::valid(next)) return Tree::offset(node);
        std::ptrdiff_t at = Tree::offset(next);
        if (Tree::kind(next) == XmlKind::Text) {
            // Testing for a negative offset first keeps an unknown position from turning into a
            // huge index in the cast.
            while (at >= 0 && static_cast<std::size_t>(at) < text_.size() && isSpace(text_[at]))
                ++at;
        }
        return at;
    }

    PlistValue parseValue(const Node& node) {
        // Counting comes before the branches, so a container is counted ahead of its children and
        // the limit stops the work early.
        countValue(node);
        const std::string_view n = Tree::name(node);
        if (n == "dict") return parseDict(node);
        if (n == "array") return parseArray(node);
        if (n == "string") return PlistValue::string(textOf(node));
        if (n == "integer") return parseInteger(textOf(node), node);
        if (n == "real") return parseReal(textOf(node), node);
        if (n == "true" || n == "false") {
            // Spaces and comments are accepted; a child element already fails inside textOf.
            if (!isBlank(textOf(node))) fail("<" + std::string(n) + "> must be empty", node);
            return PlistValue::boolean(n == "true");
        }
        if (n == "data") {
            std::string error;
            auto bytes = decodeBase64(textOf(node), limits_.maxInputBytes, &error);
            if (!bytes) fail("<data>: " + error, node);
            return PlistValue::data(std::move(*bytes));
        }
        // The date text is passed on as written, neither trimmed nor checked here.
        if (n == "date") return PlistValue::date(textOf(node));
        fail("unknown element <" + std::string(n) + ">", node);
    }

    // The element's content is not parsed, so errors inside it go unreported and the note is the
    // only trace.
    void skipped(const Node& node) {
        notes_.push_back("skipped unknown element <" + std::string(Tree::name(node)) + ">");
    }

    PlistValue parseDict(const Node& dict) {
        PlistValue result = PlistValue::dict();
        PlistValue::Dict& entries = result.entries();
        Node n = Tree::first(dict);
        // Returns the given node itself if it already is markup, so callers step to the next
        // sibling before calling it again.
        auto nextMarkup = [](Node from) {
            while (Tree::valid(from) && !isMarkup(from))
                from = Tree::next(from);
            return from;
        };
        // One turn consumes a key and its value: the body moves n to the value, and the step
        // continues after it.
        for (n = nextMarkup(n); Tree::valid(n); n = nextMarkup(Tree::next(n))) {
            if (Tree::kind(n) != XmlKind::Element) fail("text inside <dict>", n);
            const std::string_view name = Tree::name(n);
            if (name != "key") {
                // A known value where a key belongs means the pairing is broken, so this is an
                // error. An unknown element is passed over and a key is still expected.
                if (isKnownValue(name)) fail("<dict> value without a <key>", n);
                skipped(n);
                continue;
            }
            std::string key = textOf(n);
            Node valueNode = nextMarkup(Tree::next(n));
            // Thrown directly rather than through fail, because the position is where the value
            // should have been, not where the key is.
            if (!Tree::valid(valueNode) ||
                (Tree::kind(valueNode) == XmlKind::Element && Tree::name(valueNode) == "key"))
                throw ParseError{"<key>" + key + "</key> has no value", after(n)};
            if (Tree::kind(valueNode) != XmlKind::Element) fail("text inside <dict>", valueNode);
            // Has to happen before the skip below; otherwise the loop would meet the same element
            // again where it expects a key.
            n = valueNode;
            // An unknown value takes its key with it, so the dict gets no entry for that key.
            if (!isKnownValue(Tree::name(valueNode))) {
                skipped(valueNode);
                continue;
            }
            PlistValue value = parseValue(valueNode);
            // Finds the earlier entry or creates an empty one; assigning through the iterator
            // serves both cases. With a=1 followed by a=2, the result is 2 and a note.
            auto [it, inserted] = entries.try_emplace(std::move(key));
            if (!inserted) notes_.push_back("duplicate key '" + it->first + "': the last value is kept");
            it->second = std::move(value);
        }
        return result;
    }

    PlistValue parseArray(const Node& array) {
        PlistValue result = PlistValue::array();
        for (Node n = Tree::first(array); Tree::valid(n); n = Tree::next(n)) {
            if (!isMarkup(n)) continue;
            if (Tree::kind(n) != XmlKind::Element) fail("text inside <array>", n);
            // Skipped elements leave no gap: 1, an unknown element, 2 becomes a list of two, so
            // later items move up an index.
            if (!isKnownValue(Tree::name(n))) {
                skipped(n);
                continue;
            }
            result.items().push_back(parseValue(n));
        }
        return result;
    }

    // The result points into the argument, whose characters must stay alive while it is used.
    static std::string_view trimmed(std::string_view s) {
        while (!s.empty() && isSpace(s.front()))
            s.remove_prefix(1);
        while (!s.empty() && isSpace(s.back()))
            s.remove_suffix(1);
        return s;
    }

    PlistValue parseInteger(const std::string& text, const Node& at) const {
        std::string_view s = trimmed(text);
        // An empty element, or one with only spaces, reads as 0 instead of failing.
        if (s.empty()) return PlistValue::integer(0);
        // The sign and the 0x prefix are taken off by hand, because std::from_chars accepts
        // neither for an unsigned number. "-0x10" becomes magnitude 16 with the negative flag set.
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
            // The negative range reaches one further than the positive one. Subtracting from 0
            // wraps in unsigned arithmetic and the cast restores the sign: 5 becomes -5, and 2^63
            // becomes INT64_MIN without signed overflow.
            if (negative && magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1)
                return PlistValue::integer(static_cast<std::int64_t>(0 - magnitude));
        }
        // A real written in an integer element, or an integer beyond 64 bits.
        double v = 0;
        // Starts again from the full text, since s has lost its sign and prefix. "12.5" stops the
        // integer parse at the point and ends up here as a real.
        std::string_view whole = trimmed(text);
        if (!whole.empty() && whole.front() == '+') whole.remove_prefix(1);
        auto [q, ec2] = fromChars(whole.data(), whole.data() + whole.size(), v);
        if (ec2 == std::errc() && q == whole.data() + whole.size() && !whole.empty())
            return PlistValue::real(v);
        fail("malformed <integer> '" + std::string(trimmed(text)) + "'", at);
    }

    PlistValue parseReal(const std::string& text, const Node& at) const {
        std::string_view s = trimmed(text);
        if (s.empty()) return PlistValue::real(0);
        if (s.front() == '+') s.remove_prefix(1);
        double v = 0;
        auto [p, ec] = fromChars(s.data(), s.data() + s.size(), v);
        // A well-formed value beyond double range reads as 0 rather than failing
        // the whole file; lenient readers treat non-finite numbers as absent.
        if (ec == std::errc::result_out_of_range && p == s.data() + s.size()) return PlistValue::real(0);
        // Characters left after the number make it malformed, so "1.5abc" fails instead of reading
        // as 1.5.
        if (ec != std::errc() || p != s.data() + s.size())
            fail("malformed <real> '" + std::string(s) + "'", at);
        return PlistValue::real(v);
    }

    std::string_view text_;
    const PropertyList::Limits& limits_;
    std::vector<std::string>& notes_;
    // Never reset, so one reader serves one document.
    std::size_t values_ = 0;
};

// Line of a byte offset, for messages (1 for an unknown one).
inline std::size_t lineOf(std::string_view text, std::ptrdiff_t offset) {
    const std::size_t end =
        std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)), text.size());
    return 1 +
           static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(end), '\n'));
}

} // namespace engine::plist
