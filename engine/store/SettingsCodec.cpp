#include "engine/store/SettingsCodec.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <zlib.h>

namespace engine {

namespace {

constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings format=\"1\">\n";
constexpr std::string_view kFooter = "</settings>\n";
constexpr std::string_view kSealStart = "<!-- crc32 ";
constexpr std::string_view kSealEnd = " -->\n";
constexpr std::size_t kSealLength = kSealStart.size() + 8 + kSealEnd.size();

std::uint32_t crcOf(std::string_view data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as uInt; feed large inputs in pieces.
    while (!data.empty()) {
        const std::size_t n = std::min<std::size_t>(data.size(), 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(n));
        data.remove_prefix(n);
    }
    return static_cast<std::uint32_t>(crc);
}

void appendEscaped(std::string& out, std::string_view text) {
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
        if (c < 0x20 || c == 0x7f || c == '<' || c == '>' || c == '"') return false;
        if (c != '&') {
            out += static_cast<char>(c);
            continue;
        }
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
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

// Reads a number written by toText; refuses any other spelling of it.
template <typename T> bool parseCanonical(std::string_view text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && toText(value) == text;
}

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

// One line `  <type key="...">value</type>` (without its newline).
bool parseEntry(std::string_view line, std::string& key, SettingsValue& value) {
    if (!line.starts_with("  <")) return false;
    line.remove_prefix(3);
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return false;
    const std::string_view type = line.substr(0, space);
    line.remove_prefix(space + 1);
    if (!line.starts_with("key=\"")) return false;
    line.remove_prefix(5);
    const auto quote = line.find('"');
    if (quote == std::string_view::npos || !unescape(line.substr(0, quote), key)) return false;
    line.remove_prefix(quote + 1);
    if (!line.starts_with(">")) return false;
    line.remove_prefix(1);
    const std::string close = "</" + std::string(type) + ">";
    if (!line.ends_with(close)) return false;
    return parseValue(type, line.substr(0, line.size() - close.size()), value);
}

} // namespace

const char* SettingsCodec::typeName(const SettingsValue& value) {
    static constexpr const char* names[] = {"bool", "int", "float", "double", "string"};
    return names[value.index()];
}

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
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(crcOf(body)));
    out += kSealStart;
    out += buf;
    out += kSealEnd;
    return out;
}

std::string SettingsCodec::encode(const SettingsMap& values) {
    std::string body(kHeader);
    for (const auto& [key, value] : values) {
        const char* type = typeName(value);
        body += "  <";
        body += type;
        body += " key=\"";
        appendEscaped(body, key);
        body += "\">";
        if (auto* s = std::get_if<std::string>(&value))
            appendEscaped(body, *s);
        else
            body += formatNumber(value);
        body += "</";
        body += type;
        body += ">\n";
    }
    body += kFooter;
    return seal(body);
}

SettingsCodec::Decoded SettingsCodec::decode(std::string_view text) {
    Decoded result;
    auto refuse = [&result](std::string why) {
        result.values.clear();
        result.error = std::move(why);
        return result;
    };

    if (text.size() < kSealLength || !text.ends_with(kSealEnd)) return refuse("truncated");
    const std::string_view body = text.substr(0, text.size() - kSealLength);
    const std::string_view seal = text.substr(body.size());
    if (!seal.starts_with(kSealStart)) return refuse("truncated");
    const std::string_view digits = seal.substr(kSealStart.size(), 8);
    std::uint32_t stored = 0;
    for (char c : digits) {
        const int nibble = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (nibble < 0) return refuse("bad checksum line");
        stored = stored << 4 | static_cast<std::uint32_t>(nibble);
    }
    if (stored != crcOf(body)) return refuse("checksum mismatch");

    if (!body.starts_with(kHeader)) return refuse("not a settings file");
    if (!body.ends_with(kFooter)) return refuse("no closing element");
    std::string_view entries = body.substr(kHeader.size(), body.size() - kHeader.size() - kFooter.size());

    std::size_t lineNo = 3; // after the two header lines
    std::string key;
    std::string previousKey;
    bool first = true;
    while (!entries.empty()) {
        const auto newline = entries.find('\n');
        if (newline == std::string_view::npos)
            return refuse("line " + std::to_string(lineNo) + ": no newline");
        SettingsValue value;
        if (!parseEntry(entries.substr(0, newline), key, value))
            return refuse("line " + std::to_string(lineNo) + ": not an entry");
        // Written in key order, each key once.
        if (!first && !(previousKey < key))
            return refuse("line " + std::to_string(lineNo) + ": key out of order or repeated");
        first = false;
        previousKey = key;
        result.values.emplace(key, std::move(value));
        entries.remove_prefix(newline + 1);
        ++lineNo;
    }
    result.ok = true;
    return result;
}

} // namespace engine
