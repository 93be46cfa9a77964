/*
 * Turns a map of typed values into sealed XML text and back. Encoding escapes keys and strings,
 * spells numbers in one fixed way and appends a checksum line. Decoding verifies that line before
 * any XML is parsed, rebuilds the typed values, then encodes them again and compares the bytes
 * with the input. The writing and reading helpers therefore have to change together, or text
 * written earlier is refused.
 */
#include "engine/store/SettingsCodec.h"

#include "engine/base/Chars.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "engine/resources/Utf8.h"
#include "engine/resources/Xml.h"
#include "engine/resources/Zlib.h"

namespace engine {

namespace {

// Decoding compares these bytes exactly, so changing even a space here makes existing files
// unreadable.
constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings format=\"1\">\n";
constexpr std::string_view kFooter = "</settings>\n";
constexpr std::string_view kSealStart = "<!-- crc32 ";
constexpr std::string_view kSealEnd = " -->\n";
// The seal has a fixed length, 11 + 8 + 5 = 24 bytes, which lets decode() cut it off the end
// without searching.
constexpr std::size_t kSealLength = kSealStart.size() + 8 + kSealEnd.size();

std::uint32_t crcOf(std::string_view data) {
    return zlib().crc32(0, {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
}

void appendEscaped(std::string& out, std::string_view text) {
    // Taken as unsigned so that bytes from 0x80 up, the parts of multi-byte UTF-8 characters, are
    // not mistaken for control bytes and pass through unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[8];
                // A tab becomes "&#x09;": always two digits, six characters plus the terminator,
                // which fits the buffer.
                std::snprintf(buf, sizeof buf, "&#x%02x;", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

// Reverses appendEscaped; false on anything appendEscaped does not write.
bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // These bytes are always escaped when written, so a bare one means the text has another
        // origin.
        if (c < 0x20 || c == 0x7f || c == '<' || c == '>' || c == '"') return false;
        if (c != '&') {
            out += static_cast<char>(c);
            continue;
        }
        // Each branch advances i by one less than the escape's length, since the loop adds the
        // last step: "&amp;" has five characters and adds 4.
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("&amp;"))
            out += '&', i += 4;
        else if (rest.starts_with("&lt;"))
            out += '<', i += 3;
        else if (rest.starts_with("&gt;"))
            out += '>', i += 3;
        else if (rest.starts_with("&quot;"))
            out += '"', i += 5;
        else if (rest.size() >= 6 && rest.starts_with("&#x") && rest[5] == ';') {
            unsigned value = 0;
            const auto [end, ec] = std::from_chars(rest.data() + 3, rest.data() + 5, value, 16);
            // Both digits must be used and must name a control byte. "&#x41;" is refused because
            // the letter A is written plainly.
            if (ec != std::errc() || end != rest.data() + 5 || !(value < 0x20 || value == 0x7f)) return false;
            // Only lower-case digits, as written.
            if (rest[3] >= 'A' && rest[3] <= 'F') return false;
            if (rest[4] >= 'A' && rest[4] <= 'F') return false;
            out += static_cast<char>(value);
            i += 5;
        } else {
            return false;
        }
    }
    return true;
}

template <typename T> std::string toText(T value) {
    char buf[64];
    const auto [end, ec] = toChars(buf, buf + sizeof buf, value);
    // A failed conversion gives empty text, which parseCanonical cannot match against a number it
    // has just read.
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

// Reads a number written by toText; refuses any other spelling of it.
template <typename T> bool parseCanonical(std::string_view text, T& value) {
    // Text left over after the number fails the end check, and a number spelled differently fails
    // the comparison: "007" would be written back as "7".
    const auto [end, ec] = fromChars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && toText(value) == text;
}

// The element name picks the type, and an unknown name is refused. Each branch assigns a local of
// the exact type, so the variant holds the alternative whose name encode() will write again.
bool parseValue(std::string_view type, std::string_view text, SettingsValue& value) {
    if (type == "bool") {
        if (text == "true")
            value = true;
        else if (text == "false")
            value = false;
        else
            return false;
        return true;
    }
    if (type == "int") {
        int v = 0;
        if (!parseCanonical(text, v)) return false;
        value = v;
        return true;
    }
    if (type == "float") {
        float v = 0;
        if (!parseCanonical(text, v)) return false;
        value = v;
        return true;
    }
    if (type == "double") {
        double v = 0;
        if (!parseCanonical(text, v)) return false;
        value = v;
        return true;
    }
    if (type == "string") {
        std::string v;
        if (!unescape(text, v)) return false;
        value = std::move(v);
        return true;
    }
    return false;
}

} // namespace

const char* SettingsCodec::typeName(const SettingsValue& value) {
    // Indexed by the variant's alternative, so the order must match SettingsValue: an int has
    // index 1 and gives "int". parseValue must know the same names.
    static constexpr const char* names[] = {"bool", "int", "float", "double", "string"};
    return names[value.index()];
}

// A string yields empty text here; encode() handles strings itself because they need escaping.
std::string SettingsCodec::formatNumber(const SettingsValue& value) {
    if (auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (auto* i = std::get_if<int>(&value)) return toText(*i);
    if (auto* f = std::get_if<float>(&value)) return toText(*f);
    if (auto* d = std::get_if<double>(&value)) return toText(*d);
    return {};
}

std::string SettingsCodec::seal(std::string_view body) {
    std::string out(body);
    char buf[16];
    // Zero padding keeps the seal's length fixed: a checksum of 0x1a2b is written as "00001a2b".
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(crcOf(body)));
    out += kSealStart;
    out += buf;
    out += kSealEnd;
    return out;
}

std::string SettingsCodec::encode(const SettingsMap& values) {
    // The text of keys and values is escaped in the file's own spelling
    // (&quot; in text, lower-case hex for control bytes, NUL included).
    std::string out(kHeader);
    // The map iterates in key order, so equal maps give identical bytes, which the comparison in
    // decode() relies on.
    for (const auto& [key, value] : values) {
        const char* type = typeName(value);
        out += "  <";
        out += type;
        out += " key=\"";
        appendEscaped(out, key);
        out += "\">";
        if (auto* s = std::get_if<std::string>(&value))
            appendEscaped(out, *s);
        else
            out += formatNumber(value);
        out += "</";
        out += type;
        out += ">\n";
    }
    out += kFooter;
    return seal(out);
}

SettingsCodec::Decoded SettingsCodec::decode(std::string_view text) {
    return decode(text, xml());
}

SettingsCodec::Decoded SettingsCodec::decode(std::string_view text, const XmlBackend& xml) {
    Decoded result;
    auto refuse = [&result](std::string why) {
        result.values.clear();
        result.error = std::move(why);
        return result;
    };

    // The length test also keeps the subtraction below from wrapping. A text of 100 bytes splits
    // into a body of 76 and a seal of 24.
    if (text.size() < kSealLength || !text.ends_with(kSealEnd)) return refuse("truncated");
    const std::string_view body = text.substr(0, text.size() - kSealLength);
    const std::string_view seal = text.substr(body.size());
    if (!seal.starts_with(kSealStart)) return refuse("truncated");
    const std::string_view digits = seal.substr(kSealStart.size(), 8);
    std::uint32_t stored = 0;
    for (char c : digits) {
        // Only lower-case digits count, as seal() writes them. Each one shifts in four bits, so
        // '1' then 'a' gives 1 * 16 + 10 = 26, and eight fill the 32 bits exactly.
        const int nibble = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (nibble < 0) return refuse("bad checksum line");
        stored = stored << 4 | static_cast<std::uint32_t>(nibble);
    }
    if (stored != crcOf(body)) return refuse("checksum mismatch");

    // A matching checksum shows only that the bytes agree with their seal, not that they are
    // settings.
    if (!body.starts_with(kHeader)) return refuse("not a settings file");
    if (!body.ends_with(kFooter)) return refuse("no closing element");

    // Read raw: the values' escapes are the file's own and are undone below.
    const SettingsDocument doc = xml.readSettings(body);
    if (!doc.parsed) return refuse("not XML: " + doc.error);
    if (doc.root != "settings") return refuse("not a settings file");

    SettingsMap raw;
    std::string key;
    for (const SettingsDocument::Entry& entry : doc.entries) {
        if (!entry.key || !unescape(*entry.key, key)) return refuse("an entry without a good key");
        if (!entry.onlyText) return refuse("entry '" + key + "' holds more than text");
        SettingsValue value;
        if (!parseValue(entry.element, entry.text, value))
            return refuse("entry '" + key + "' is not a " + entry.element);
        // emplace does not overwrite, so without this test a repeated key would quietly keep its
        // first value.
        if (!raw.emplace(key, std::move(value)).second) return refuse("key '" + key + "' repeated");
    }
    // Exactly what encode() writes: the same values written again give the
    // same bytes (entry layout, key order, escapes, number spelling).
    if (encode(raw) != text) return refuse("not in the written layout");

    // A string that is not UTF-8 would break the file's header; it loads
    // with the broken bytes replaced, and the note says which.
    for (auto& [rawKey, value] : raw) {
        // Repair has to wait until the byte comparison is done, because mended text would no
        // longer encode to the input.
        auto* s = std::get_if<std::string>(&value);
        const bool badKey = !isValidUtf8(rawKey);
        const bool badValue = s && !isValidUtf8(*s);
        if (badValue) *s = repairUtf8(*s);
        std::string cleanKey = badKey ? repairUtf8(rawKey) : rawKey;
        if (badKey || badValue)
            result.notes.push_back("key '" + cleanKey + "': invalid UTF-8 in the " +
                                   (badKey ? "key" : "value") + " replaced");
        // Map keys cannot be changed in place, hence the second map. Should two keys become equal
        // once mended, the first in raw's order stays.
        result.values.emplace(std::move(cleanKey), std::move(value));
    }
    result.ok = true;
    return result;
}

} // namespace engine
