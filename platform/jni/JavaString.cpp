/*
 * Both directions copy the text through a UTF-16 buffer owned here, so no VM string memory stays
 * pinned or needs releasing.
 */
#include "platform/jni/JavaString.h"

#include "platform/jni/Utf16.h"

namespace salon::jni {

// The pointer casts below treat one type's buffer as the other's, which needs units of equal size.
static_assert(sizeof(jchar) == sizeof(char16_t));

jstring newJavaString(JNIEnv* env, std::string_view utf8) {
    if (env == nullptr) return nullptr;
    const std::u16string units = utf8ToUtf16(utf8);
    jstring result =
        env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    // An exception left pending would make most later JNI calls on this thread illegal.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return result;
}

// A null reference gives nullopt, but an empty Java string gives an empty value, so callers can
// tell them apart.
std::optional<std::u16string> javaUnits(JNIEnv* env, jstring value) {
    if (env == nullptr || value == nullptr) return std::nullopt;
    const jsize length = env->GetStringLength(value);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(value, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return std::nullopt;
    }
    return units;
}

std::optional<std::string> fromJavaString(JNIEnv* env, jstring value) {
    const std::optional<std::u16string> units = javaUnits(env, value);
    if (!units) return std::nullopt;
    return utf16ToUtf8(*units);
}

} // namespace salon::jni
