#include "engine/resources/PropertyList.h"

#include "engine/resources/Base64.h"
#include "engine/resources/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace engine {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

struct Tag {
    std::string_view name;
    bool closing = false;     // </name>
    bool selfClosing = false; // <name/>
};

// Thrown only inside this file and caught by PropertyList::parse.
struct ParseError {
    std::string message;
    std::size_t offset;
};

class Parser {
public:
    Parser(std::string_view text, const PropertyList::Limits& limits, std::vector<std::string>& notes)
        : s_(text), limits_(limits), notes_(notes) {}

    PlistValue document() {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        skipMisc();
        Tag root = openTag("the root element");
        PlistValue value;
        if (root.name == "plist") {
            if (root.selfClosing) fail("<plist> holds no value");
            skipMisc();
            if (peekClosing()) fail("<plist> holds no value");
            value = parseValue(openTag("a value"), 0);
            skipMisc();
            Tag end = readTag();
            if (!end.closing || end.name != "plist") fail("expected </plist> after the root value");
        } else {
            // A bare value without the <plist> wrapper.
            value = parseValue(root, 0);
        }
        skipMisc();
        if (pos_ != s_.size()) fail("unexpected content after the property list");
        return value;
    }

    std::size_t offset() const { return pos_; }

private:
    [[noreturn]] void fail(std::string message) const { throw ParseError{std::move(message), pos_}; }

    bool startsWith(std::string_view prefix) const { return s_.substr(pos_, prefix.size()) == prefix; }

    void skipPast(std::string_view terminator, const char* what) {
        std::size_t end = s_.find(terminator, pos_);
        if (end == std::string_view::npos) fail(std::string("unterminated ") + what);
        pos_ = end + terminator.size();
    }

    // Whitespace, comments, processing instructions and the DOCTYPE.
    void skipMisc() {
        for (;;) {
            while (pos_ < s_.size() && isSpace(s_[pos_]))
                ++pos_;
            if (startsWith("<!--")) {
                pos_ += 4;
                skipPast("-->", "comment");
            } else if (startsWith("<?")) {
                skipPast("?>", "processing instruction");
            } else if (startsWith("<!DOCTYPE")) {
                skipDoctype();
            } else {
                return;
            }
        }
    }

    void skipDoctype() {
        pos_ += 9;
        int brackets = 0;
        char quote = 0;
        for (; pos_ < s_.size(); ++pos_) {
            char c = s_[pos_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++pos_;
                return;
            }
        }
        fail("unterminated DOCTYPE");
    }

    bool peekClosing() const { return startsWith("</"); }

    Tag readTag() {
        if (pos_ >= s_.size() || s_[pos_] != '<') fail("expected an element");
        ++pos_;
        Tag tag;
        if (pos_ < s_.size() && s_[pos_] == '/') {
            tag.closing = true;
            ++pos_;
        }
        std::size_t start = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_]))
            ++pos_;
        tag.name = s_.substr(start, pos_ - start);
        if (tag.name.empty()) fail("malformed element name");
        // Attributes are read past, honouring quotes (version="1.0").
        char quote = 0;
        for (; pos_ < s_.size(); ++pos_) {
            char c = s_[pos_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                if (tag.closing) fail("attributes on a closing element");
                quote = c;
            } else if (c == '<') {
                fail("'<' inside an element tag");
            } else if (c == '>') {
                tag.selfClosing = !tag.closing && s_[pos_ - 1] == '/';
                ++pos_;
                return tag;
            }
        }
        fail("unterminated element tag");
    }

    Tag openTag(const char* what) {
        Tag tag = readTag();
        if (tag.closing) fail("expected " + std::string(what) + ", found </" + std::string(tag.name) + ">");
        return tag;
    }

    void expectClose(std::string_view name) {
        Tag tag = readTag();
        if (!tag.closing || tag.name != name)
            fail("expected </" + std::string(name) + ">, found <" + std::string(tag.closing ? "/" : "") +
                 std::string(tag.name) + ">");
    }

    // Character data up to the next element, with entities, CDATA sections
    // and comments resolved. Line ends are normalised to LF as XML requires.
    std::string readText() {
        std::string out;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '<') {
                if (startsWith("<![CDATA[")) {
                    pos_ += 9;
                    std::size_t end = s_.find("]]>", pos_);
                    if (end == std::string_view::npos) fail("unterminated CDATA section");
                    out.append(s_.substr(pos_, end - pos_));
                    pos_ = end + 3;
                    continue;
                }
                if (startsWith("<!--")) {
                    pos_ += 4;
                    skipPast("-->", "comment");
                    continue;
                }
                break;
            }
            if (c == '&') {
                readEntity(out);
                continue;
            }
            if (c == '\r') {
                out += '\n';
                ++pos_;
                if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
                continue;
            }
            out += c;
            ++pos_;
        }
        if (pos_ >= s_.size()) fail("unexpected end of input inside an element");
        return out;
    }

    void readEntity(std::string& out) {
        std::size_t end = s_.find(';', pos_);
        if (end == std::string_view::npos || end - pos_ > 12) {
            // A bare '&' is invalid XML, but keeping it is the useful reading.
            out += '&';
            ++pos_;
            return;
        }
        std::string_view name = s_.substr(pos_ + 1, end - pos_ - 1);
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (auto [entity, ch] : kNamed)
            if (name == entity) {
                out += ch;
                pos_ = end + 1;
                return;
            }
        if (name.size() >= 2 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            if (ec == std::errc() && p == digits.data() + digits.size() && !digits.empty()) {
                appendUtf8(out, static_cast<char32_t>(cp));
                pos_ = end + 1;
                return;
            }
        }
        out += '&';
        ++pos_;
    }

    // Text of an element whose tag was read; "" for <name/>.
    std::string elementText(const Tag& tag) {
        if (tag.selfClosing) return {};
        std::string text = readText();
        expectClose(tag.name);
        return text;
    }

    void countValue() {
        if (++values_ > limits_.maxValues) fail("too many values");
    }

    PlistValue parseValue(const Tag& tag, int depth) {
        countValue();
        const std::string_view n = tag.name;
        if (n == "dict") return parseDict(tag, depth + 1);
        if (n == "array") return parseArray(tag, depth + 1);
        if (n == "string") return PlistValue::string(elementText(tag));
        if (n == "integer") return parseInteger(elementText(tag));
        if (n == "real") return parseReal(elementText(tag));
        if (n == "true" || n == "false") {
            if (!tag.selfClosing) {
                std::string inside = readText();
                if (std::any_of(inside.begin(), inside.end(), [](char c) { return !isSpace(c); }))
                    fail("<" + std::string(n) + "> must be empty");
                expectClose(n);
            }
            return PlistValue::boolean(n == "true");
        }
        if (n == "data") {
            std::string error;
            auto bytes = decodeBase64(elementText(tag), limits_.maxInputBytes, &error);
            if (!bytes) fail("<data>: " + error);
            return PlistValue::data(std::move(*bytes));
        }
        if (n == "date") return PlistValue::date(elementText(tag));
        fail("unknown element <" + std::string(n) + ">");
    }

    static bool isKnownValue(std::string_view n) {
        for (std::string_view k :
             {"dict", "array", "string", "integer", "real", "true", "false", "data", "date"})
            if (n == k) return true;
        return false;
    }

    // Skips an element of unknown type with everything inside it.
    void skipElement(const Tag& tag) {
        notes_.push_back("skipped unknown element <" + std::string(tag.name) + ">");
        if (tag.selfClosing) return;
        int open = 1;
        while (open > 0) {
            readText();
            Tag t = readTag();
            if (t.closing)
                --open;
            else if (!t.selfClosing)
                ++open;
        }
    }

    PlistValue parseDict(const Tag& tag, int depth) {
        if (depth > limits_.maxDepth) fail("nesting deeper than " + std::to_string(limits_.maxDepth));
        PlistValue result = PlistValue::dict();
        if (tag.selfClosing) return result;
        PlistValue::Dict& entries = result.entries();
        for (;;) {
            skipMisc();
            Tag keyTag = readTag();
            if (keyTag.closing) {
                if (keyTag.name != "dict")
                    fail("expected </dict>, found </" + std::string(keyTag.name) + ">");
                return result;
            }
            if (keyTag.name != "key") {
                if (isKnownValue(keyTag.name)) fail("<dict> value without a <key>");
                skipElement(keyTag);
                continue;
            }
            std::string key = elementText(keyTag);
            skipMisc();
            if (peekClosing()) fail("<key>" + key + "</key> has no value");
            Tag valueTag = openTag("a value");
            if (!isKnownValue(valueTag.name)) {
                skipElement(valueTag);
                continue;
            }
            PlistValue value = parseValue(valueTag, depth);
            auto [it, inserted] = entries.try_emplace(std::move(key));
            if (!inserted) notes_.push_back("duplicate key '" + it->first + "': the last value is kept");
            it->second = std::move(value);
        }
    }

    PlistValue parseArray(const Tag& tag, int depth) {
        if (depth > limits_.maxDepth) fail("nesting deeper than " + std::to_string(limits_.maxDepth));
        PlistValue result = PlistValue::array();
        if (tag.selfClosing) return result;
        for (;;) {
            skipMisc();
            Tag item = readTag();
            if (item.closing) {
                if (item.name != "array") fail("expected </array>, found </" + std::string(item.name) + ">");
                return result;
            }
            if (!isKnownValue(item.name)) {
                skipElement(item);
                continue;
            }
            result.items().push_back(parseValue(item, depth));
        }
    }

    static std::string_view trimmed(std::string_view s) {
        while (!s.empty() && isSpace(s.front()))
            s.remove_prefix(1);
        while (!s.empty() && isSpace(s.back()))
            s.remove_suffix(1);
        return s;
    }

    PlistValue parseInteger(const std::string& text) {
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
        auto [q, ec2] = std::from_chars(whole.data(), whole.data() + whole.size(), v);
        if (ec2 == std::errc() && q == whole.data() + whole.size() && !whole.empty())
            return PlistValue::real(v);
        fail("malformed <integer> '" + std::string(trimmed(text)) + "'");
    }

    PlistValue parseReal(const std::string& text) {
        std::string_view s = trimmed(text);
        if (s.empty()) return PlistValue::real(0);
        if (s.front() == '+') s.remove_prefix(1);
        double v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // A well-formed value beyond double range reads as 0 rather than failing
        // the whole file; lenient readers treat non-finite numbers as absent.
        if (ec == std::errc::result_out_of_range && p == s.data() + s.size()) return PlistValue::real(0);
        if (ec != std::errc() || p != s.data() + s.size()) fail("malformed <real> '" + std::string(s) + "'");
        return PlistValue::real(v);
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::size_t values_ = 0;
    const PropertyList::Limits& limits_;
    std::vector<std::string>& notes_;
};

std::size_t lineOf(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 +
           static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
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
    Parser parser(text, limits, result.notes);
    try {
        result.value = parser.document();
    } catch (const ParseError& e) {
        result.error = e.message + " (line " + std::to_string(lineOf(text, e.offset)) + ")";
    }
    return result;
}

} // namespace engine
