// One value of a property list: dict, array, string, integer, real, boolean,
// data or date. Accessors are lenient the way real asset files need: a
// number reads from an integer, a real or a numeric string; a boolean from
// true/false, a number, or the strings true/false/YES/NO.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PlistValue {
public:
    enum class Type { Null, Dict, Array, String, Integer, Real, Boolean, Data, Date };
    using Dict = std::map<std::string, PlistValue, std::less<>>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    [[nodiscard]] static PlistValue string(std::string text);
    [[nodiscard]] static PlistValue integer(std::int64_t value);
    [[nodiscard]] static PlistValue real(double value);
    [[nodiscard]] static PlistValue boolean(bool value);
    [[nodiscard]] static PlistValue data(std::vector<std::uint8_t> bytes);
    // ISO 8601 text as written in the file.
    [[nodiscard]] static PlistValue date(std::string text);
    [[nodiscard]] static PlistValue dict(Dict entries = {});
    [[nodiscard]] static PlistValue array(Array items = {});

    [[nodiscard]] Type type() const { return type_; }
    [[nodiscard]] bool isDict() const { return type_ == Type::Dict; }
    [[nodiscard]] bool isArray() const { return type_ == Type::Array; }
    [[nodiscard]] bool isNull() const { return type_ == Type::Null; }

    // The entries of a dict / items of an array; empty for other types.
    [[nodiscard]] const Dict& entries() const;
    [[nodiscard]] const Array& items() const;
    Dict& entries() { return dict_; }
    Array& items() { return array_; }

    // A dict entry: the exact key first, then the first key equal ignoring
    // ASCII case. nullptr when absent or when this is not a dict.
    [[nodiscard]] const PlistValue* find(std::string_view key) const;

    [[nodiscard]] std::optional<double> asNumber() const;
    [[nodiscard]] std::optional<std::int64_t> asInteger() const; // reals are rounded
    [[nodiscard]] std::optional<bool> asBool() const;
    // Text of a string or date; numbers and booleans are not converted.
    [[nodiscard]] std::optional<std::string_view> asString() const;
    [[nodiscard]] const std::vector<std::uint8_t>* asData() const;

    // Shorthands for dict entries with a default for absent or unreadable
    // values (number() also for NaN and infinities).
    [[nodiscard]] double number(std::string_view key, double fallback = 0) const;
    [[nodiscard]] bool flag(std::string_view key, bool fallback = false) const;
    [[nodiscard]] std::string text(std::string_view key, std::string_view fallback = {}) const;

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    std::int64_t integer_ = 0;
    double real_ = 0;
    std::string text_;
    std::vector<std::uint8_t> data_;
    Dict dict_;
    Array array_;
};

} // namespace engine
