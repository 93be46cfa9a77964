/*
 * Hands mounting and syncing to the page's JavaScript storage object, and keeps a flag that a
 * `file.write` trace record sets and the next syncIfWritten() clears.
 */
#include "platform/web/WebStorage.h"

#include <emscripten.h>

namespace {

void (*g_ready)() = nullptr;

} // namespace

// clang-format off
EM_JS(void, salon_storage_mount, (int reset), {
    Module.salonStorage.mount(!!reset, function() { Module._salon_web_storage_ready(); });
});
EM_JS(void, salon_storage_sync, (), { Module.salonStorage.sync(); });
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void salon_web_storage_ready() {
    // The pointer is cleared before the call, so `ready` may itself call mount(), and a repeated
    // signal does nothing.
    if (auto ready = g_ready) {
        g_ready = nullptr;
        ready();
    }
}

namespace salon::web {

void WebStorage::mount(bool reset, void (*ready)()) {
    g_ready = ready;
    salon_storage_mount(reset);
}

void WebStorage::sync() {
    salon_storage_sync();
}

WebStorage::WebStorage() {
    engine::Trace::attach(this);
}

WebStorage::~WebStorage() {
    engine::Trace::detach(this);
}

void WebStorage::write(const engine::TraceRecord& record) {
    if (record.kind == "file.write") written_ = true;
}

void WebStorage::syncIfWritten() {
    if (!written_) return;
    // Cleared before the store, so a write traced during sync() counts for the next call.
    written_ = false;
    sync();
}

} // namespace salon::web
