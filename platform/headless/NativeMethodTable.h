// The native methods that the host activity and the ad SDK call into the
// library, by name, with the kinds of their arguments: the headless runner's
// `native NAME ARGS...` lines and the desktop simulator deliver them through
// this table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace salon::headless {

struct NativeMethod {
    std::string_view name;
    // One letter per argument: 'i' an integer, 'f' a float.
    std::string_view argKinds;
    // Calls the method; the text it returns for the methods that return one.
    std::optional<std::string> (*invoke)(std::span<const double> args);
};

class NativeMethodTable {
public:
    // The method of that exact name, or null.
    [[nodiscard]] static const NativeMethod* find(std::string_view name);
    [[nodiscard]] static std::span<const NativeMethod> all();
};

} // namespace salon::headless
