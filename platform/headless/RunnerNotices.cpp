/*
 * Turns selected trace records into one-line messages on the given stream, and passes those about
 * settings on to a callback as well. A record arrives in write(), which asks describe() for its
 * text and drops it when the text is empty or was said before. The object registers its own
 * address with the trace for its whole life, so it must stay where it was made.
 */
#include "platform/headless/RunnerNotices.h"

#include "engine/base/FileUtils.h"

namespace salon::headless {

RunnerNotices::RunnerNotices(std::ostream& err) : err_(err) {
    engine::Trace::attach(this);
}

RunnerNotices::~RunnerNotices() {
    engine::Trace::detach(this);
}

std::string RunnerNotices::describe(const engine::TraceRecord& r) {
    if (r.kind == "asset.missing") {
        std::string reason = r.get("reason");
        return "asset " + r.get("file") +
               (reason.empty() ? " not found" : " cannot be used (" + reason + ")") + "; drawn without it";
    }
    if (r.kind == "store.error") {
        std::string file = r.get("file");
        // A relative name is completed with the writable folder, so the message gives the full
        // place.
        if (file.empty() || file[0] != '/') file = engine::FileUtils::instance().getWritablePath() + file;
        const std::string fallback = r.get("fallback");
        const std::string instead = fallback == "memory"     ? "settings are kept in memory for this run only"
                                    : fallback == "backup"   ? "the backup copy was loaded instead"
                                    : fallback == "empty"    ? "starting with fresh settings"
                                    : fallback == "replaced" ? "loaded with the broken bytes replaced"
                                    : fallback == "retried"  ? "tried again at the next frame"
                                    : fallback == "refused"  ? "the value was not stored"
                                                             : "no backup to fall back to";
        return "settings file " + file + ": " + r.get("reason") + "; " + instead;
    }
    return {};
}

void RunnerNotices::write(const engine::TraceRecord& record) {
    std::string text = describe(record);
    // The whole text is the key: the same file with another reason is said again.
    if (text.empty() || !said_.insert(text).second) return;
    err_ << "salon: " << text << "\n" << std::flush;
    // A notice said before the callback was set is not handed over later.
    if (record.kind == "store.error" && showStore_) showStore_(text);
}

} // namespace salon::headless
