/*
 * Builds property list values and reads them back leniently. Each factory sets the type tag and
 * the one member that belongs to it, and the readers here consult the tag before using a member,
 * so a wrong type gives an empty result. number(), flag() and text() look an entry up with find(),
 * convert it, and treat an absent entry and an unreadable one alike by returning the fallback.
 */
#include "engine/resources/PlistValue.h"

#include "engine/base/Chars.h"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

// Folds only A to Z, independent of the locale; other bytes, including those of UTF-8 sequences,
// must match exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// The number must fill the whole trimmed text: " 12 " and "+12" read as 12, while "12px" and an
// empty string give nothing.
std::optional<double> parseNumber(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = fromChars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// entries() and items() return references, so the empty result for a wrong type needs objects that
// outlive the call.
const PlistValue::Dict kNoEntries;
const PlistValue::Array kNoItems;

} // namespace

PlistValue PlistValue::string(std::string text) {
    PlistValue v;
    v.type_ = Type::String;
    v.text_ = std::move(text);
    return v;
}
PlistValue PlistValue::integer(std::int64_t value) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = value;
    return v;
}
PlistValue PlistValue::real(double value) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = value;
    return v;
}
PlistValue PlistValue::boolean(bool value) {
    PlistValue v;
    v.type_ = Type::Boolean;
    v.bool_ = value;
    return v;
}
PlistValue PlistValue::data(std::vector<std::uint8_t> bytes) {
    PlistValue v;
    v.type_ = Type::Data;
    v.data_ = std::move(bytes);
    return v;
}
// Shares text_ with strings, which lets asString() serve both types; the text is not checked here.
PlistValue PlistValue::date(std::string text) {
    PlistValue v;
    v.type_ = Type::Date;
    v.text_ = std::move(text);
    return v;
}
PlistValue PlistValue::dict(Dict entries) {
    PlistValue v;
    v.type_ = Type::Dict;
    v.dict_ = std::move(entries);
    return v;
}
PlistValue PlistValue::array(Array items) {
    PlistValue v;
    v.type_ = Type::Array;
    v.array_ = std::move(items);
    return v;
}

const PlistValue::Dict& PlistValue::entries() const {
    return type_ == Type::Dict ? dict_ : kNoEntries;
}
const PlistValue::Array& PlistValue::items() const {
    return type_ == Type::Array ? array_ : kNoItems;
}

// The scan runs only when the exact lookup misses, and in the map's sorted order: with "Angle" and
// "ANGLE" present, "angle" finds "ANGLE". The pointer refers into this dict and lasts only as long
// as the entry.
const PlistValue* PlistValue::find(std::string_view key) const {
    if (type_ != Type::Dict) return nullptr;
    if (auto it = dict_.find(key); it != dict_.end()) return &it->second;
    for (const auto& [name, value] : dict_)
        if (equalsIgnoreCase(name, key)) return &value;
    return nullptr;
}

// A boolean is not a number here, although asBool() accepts numbers. A real may come back as NaN
// or infinite, so callers have to check.
std::optional<double> PlistValue::asNumber() const {
    switch (type_) {
    case Type::Integer:
        return static_cast<double>(integer_);
    case Type::Real:
        return real_;
    case Type::String:
        return parseNumber(text_);
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> PlistValue::asInteger() const {
    // Returned directly because a double holds only 53 bits: 9007199254740993 would come back as
    // 9007199254740992.
    if (type_ == Type::Integer) return integer_;
    auto n = asNumber();
    // Outside this range the conversion would be undefined.
    if (!n || !std::isfinite(*n) || std::fabs(*n) > 9.2e18) return std::nullopt;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<std::int64_t>(std::llround(*n));
}

std::optional<bool> PlistValue::asBool() const {
    switch (type_) {
    case Type::Boolean:
        return bool_;
    case Type::Integer:
        return integer_ != 0;
    case Type::Real:
        return real_ != 0;
    // Words are tried before numbers: "Yes" is true, "0" false, "0.5" true, and "maybe" gives
    // nothing, so flag() uses its fallback.
    case Type::String: {
        std::string_view s = trim(text_);
        if (equalsIgnoreCase(s, "true") || equalsIgnoreCase(s, "yes")) return true;
        if (equalsIgnoreCase(s, "false") || equalsIgnoreCase(s, "no")) return false;
        if (auto n = parseNumber(s)) return *n != 0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The view points into this value's own text, so it must not outlive the value or a change to it.
std::optional<std::string_view> PlistValue::asString() const {
    if (type_ == Type::String || type_ == Type::Date) return std::string_view(text_);
    return std::nullopt;
}

const std::vector<std::uint8_t>* PlistValue::asData() const {
    return type_ == Type::Data ? &data_ : nullptr;
}

// Only NaN and infinity are filtered: 1e300 passes, so a caller that narrows to float needs its
// own range check.
double PlistValue::number(std::string_view key, double fallback) const {
    const PlistValue* v = find(key);
    auto n = v ? v->asNumber() : std::nullopt;
    // NaN or infinity in an asset would poison every computation it enters.
    return n && std::isfinite(*n) ? *n : fallback;
}

bool PlistValue::flag(std::string_view key, bool fallback) const {
    const PlistValue* v = find(key);
    auto b = v ? v->asBool() : std::nullopt;
    // Tests whether a value was read, not what it is: a stored false wins over a fallback of true.
    return b ? *b : fallback;
}

// Returns a copy, so the result may outlive the property list. An entry that is present but empty
// gives an empty string, not the fallback.
std::string PlistValue::text(std::string_view key, std::string_view fallback) const {
    const PlistValue* v = find(key);
    auto s = v ? v->asString() : std::nullopt;
    return std::string(s ? *s : fallback);
}

} // namespace engine
