// java.lang.String <-> UTF-8 std::string, through UTF-16 (so any text,
// including NUL and characters outside the BMP, goes both ways intact and
// malformed input is replaced rather than handed to the VM).
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>

namespace salon::jni {

// A new local reference, or null when the VM could not allocate it (the
// OutOfMemoryError is cleared).
[[nodiscard]] jstring newJavaString(JNIEnv* env, std::string_view utf8);

// The string's text; nullopt for a null reference. Does not delete `value`.
[[nodiscard]] std::optional<std::string> fromJavaString(JNIEnv* env, jstring value);
// The same as Java holds it, in UTF-16 code units (nothing replaced).
[[nodiscard]] std::optional<std::u16string> javaUnits(JNIEnv* env, jstring value);

} // namespace salon::jni
