/*
 * Thin calls from the game into the page: most set a field of window.salon or call
 * Module.salonPage, and query() alone brings a value back. Strings are converted during each call,
 * so neither side keeps the other's memory.
 */
#include "platform/web/WebPage.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(char*, salon_page_query, (const char* name), {
    var value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    var bytes = lengthBytesUTF8(value) + 1;
    var out = _malloc(bytes);
    stringToUTF8(value, out, bytes);
    return out;
});
EM_JS(void, salon_page_say, (const char* text), { Module.salonPage.say(UTF8ToString(text)); });
EM_JS(void, salon_page_status, (const char* status), { window.salon.status = UTF8ToString(status); });
EM_JS(void, salon_page_first_frame, (), {
    if (window.salon.firstFrameMs === null) window.salon.firstFrameMs = performance.now();
});
EM_JS(void, salon_page_exit_code, (int code), { window.salon.exitCode = code; });
EM_JS(void, salon_page_catch_back, (), {
    Module.salonPage.catchBack(function() { Module._salon_web_back(); });
});
// clang-format on

namespace salon::web {

std::optional<std::string> WebPage::query(const std::string& name) {
    // The script allocates the string with _malloc, so it is copied and freed here. A parameter
    // that is present but empty (`?script=`) gives "", and only an absent one gives nullopt.
    char* value = salon_page_query(name.c_str());
    if (!value) return std::nullopt;
    std::string out(value);
    std::free(value);
    return out;
}

void WebPage::say(const std::string& text) {
    salon_page_say(text.c_str());
}

void WebPage::running() {
    salon_page_status("running");
}

void WebPage::firstFrameDrawn() {
    salon_page_first_frame();
}

void WebPage::finished(int exitCode) {
    // The exit code goes first, so whoever waits for "done" finds it already set.
    salon_page_exit_code(exitCode);
    salon_page_status("done");
}

void WebPage::failed() {
    salon_page_status("failed");
}

void WebPage::catchBack() {
    salon_page_catch_back();
}

} // namespace salon::web
