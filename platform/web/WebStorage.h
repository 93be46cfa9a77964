// The writable folder /data kept in the browser's IndexedDB (Emscripten's
// IDBFS): loaded before the game starts, and stored again after each frame
// (or hunk of script frames) in which a file was written there, a settings
// flush or a photo. One store runs at a time; one asked for meanwhile
// follows it. window.salon.synced is true while IndexedDB holds the folder
// as the game last wrote it.
#pragma once

#include "engine/base/Trace.h"

namespace salon::web {

class WebStorage final : public engine::TraceSink {
public:
    // Loads the saves of the last visit into /data, or with `reset` wipes
    // them (a first launch), then calls `ready`.
    static void mount(bool reset, void (*ready)());
    // Stores /data in IndexedDB now.
    static void sync();

    // Listens to the trace for files written while it lives.
    WebStorage();
    ~WebStorage() override;
    WebStorage(const WebStorage&) = delete;
    WebStorage& operator=(const WebStorage&) = delete;

    void write(const engine::TraceRecord& record) override;
    // Stores /data when a file was written since the last call.
    void syncIfWritten();

private:
    bool written_ = false;
};

} // namespace salon::web
