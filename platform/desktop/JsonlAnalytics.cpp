/*
 * Turns each analytics call into one line of JSON: the public methods build the extra fields as
 * text, and write adds the time and kind, closes the object and flushes it to the file.
 */
#include "platform/desktop/JsonlAnalytics.h"

#include "engine/base/Clock.h"

#include <cstdio>

namespace salon::desktop {

namespace {

std::string quoted(std::string_view s) {
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up pass through unchanged instead of comparing below
    // 0x20.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

// The fields are pasted in unescaped: nothing, or ready JSON starting with a comma.
void JsonlAnalytics::write(std::string_view kind, std::string_view fields) {
    out_ << "{\"ms\":" << engine::Clock::instance().millisecondsSinceEpoch() << ",\"kind\":" << quoted(kind)
         << fields << "}\n";
    out_.flush();
}

void JsonlAnalytics::initialize() {
    write("start", "");
}

void JsonlAnalytics::setCurrentScreen(std::string_view name, std::string_view screenClass) {
    write("screen", ",\"name\":" + quoted(name) + ",\"class\":" + quoted(screenClass));
}

void JsonlAnalytics::logEvent(std::string_view name) {
    write("event", ",\"name\":" + quoted(name));
}

} // namespace salon::desktop
