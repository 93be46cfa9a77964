// Runs a native method's body so that no C++ exception crosses back into the
// VM: one that escapes is swallowed and noted as a "jni.skip" line (method,
// reason "exception").
#pragma once

#include "engine/base/Trace.h"

namespace salon::jni {

template <class Callback> void guarded(const char* method, Callback&& callback) noexcept {
    try {
        callback();
    } catch (...) {
        try {
            engine::Trace::line("jni.skip").str("method", method).str("reason", "exception");
        } catch (...) {
        }
    }
}

} // namespace salon::jni
