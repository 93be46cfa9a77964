/*
 * Plays a headless script inside the page and leaves its results on window.salon. Run::start()
 * reads the script, sets up folders, trace, storage and notices, and gives ScriptRunner two
 * callbacks: one makes the canvas context, the other records screenshots. Run::tick() then
 * advances the runner in short slices until it is over. Trace lines reach the page as they are
 * written, the screenshots only in Run::end(), and the exit code after everything else.
 */
#include "platform/web/WebScript.h"

#include "platform/headless/HeadlessMain.h"
#include "platform/headless/RunnerFolders.h"
#include "platform/headless/RunnerNotices.h"
#include "platform/headless/ScriptRunner.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebStorage.h"

#include "engine/base/Trace.h"

#include <emscripten.h>

#include <iostream>
#include <memory>
#include <vector>

// clang-format off
EM_JS(void, salon_script_trace, (const char* line), { window.salon.trace.push(UTF8ToString(line)); });
// Puts the file on window.salon.shots as base64. btoa wants one character per byte, and the string
// is built in pieces of 32768 because a call can take only so many arguments: 70000 bytes go as
// 32768, 32768 and 4464.
EM_JS(void, salon_script_shot, (const char* name, const char* path), {
    var bytes;
    try {
        bytes = FS.readFile(UTF8ToString(path));
    } catch (e) {
        // A screenshot whose file cannot be read is simply absent from the shots.
        return;
    }
    var text = "";
    for (var i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    window.salon.shots[UTF8ToString(name)] = btoa(text);
});
// clang-format on

namespace salon::web {

namespace {

using headless::ScriptRunner;

// Frames per hunk, and how long a tick plays hunks before it hands the
// page back to the browser.
constexpr long long kHunkFrames = 30;
constexpr double kTickMilliseconds = 25;
constexpr const char* kShots = "/shots";

// Hands every trace line to the page as the native trace file would hold it.
class PageTrace final : public engine::TraceSink {
public:
    // Attached for exactly the object's lifetime. The trace is handed this address, hence no
    // copies.
    PageTrace() { engine::Trace::attach(this); }
    ~PageTrace() override { engine::Trace::detach(this); }
    PageTrace(const PageTrace&) = delete;
    PageTrace& operator=(const PageTrace&) = delete;
    void write(const engine::TraceRecord& record) override { salon_script_trace(record.toJson().c_str()); }
};

struct Shot {
    std::string name, path;
};

class Run {
public:
    // The exit code when the run cannot start, else -1.
    int start(const std::string& name);
    void tick();

private:
    void end(int code);

    std::unique_ptr<PageTrace> trace_;
    std::unique_ptr<WebStorage> storage_;
    std::unique_ptr<headless::RunnerNotices> notices_;
    std::unique_ptr<ScriptRunner> runner_;
    std::vector<Shot> shots_;
};

Run* g_run = nullptr;

int Run::start(const std::string& name) {
    const std::string path = std::string(WebPage::kScripts) + "/" + name + ".salon";
    std::optional<headless::Script> script = headless::HeadlessMain::readScript(path, std::cerr);
    // An unreadable script ends the run before folders, trace or storage are touched.
    if (!script) return ScriptRunner::kBadScript;
    std::string why;
    if (!headless::RunnerFolders::install(WebPage::kData, WebPage::kAssets, &why)) {
        std::cerr << "salon: " << why << "\n";
        return ScriptRunner::kRuntimeFailure;
    }
    // Made before the runner, so that lines traced from its very start reach the page.
    trace_ = std::make_unique<PageTrace>();
    storage_ = std::make_unique<WebStorage>();
    notices_ = std::make_unique<headless::RunnerNotices>(std::cerr);
    ScriptRunner::Options options;
    options.scriptName = path;
    options.shotsDir = kShots;
    options.glContext = [](int width, int height, std::string* error) {
        // The cast keeps the division from being done in integers: 720 x 1280 gives 0.5625, not 0.
        WebCanvas::fit(static_cast<double>(width) / height);
        return WebCanvas::createContext(width, height, false, error);
    };
    options.onScreenshot = [this](const std::string& file, const std::string& shot) {
        // Called for every screenshot, but the page keeps only the first time.
        WebPage::firstFrameDrawn();
        shots_.push_back({file, shot});
    };
    runner_ = std::make_unique<ScriptRunner>(options, std::cout, std::cerr);
    runner_->start(std::move(*script));
    return -1;
}

void Run::tick() {
    const double until = emscripten_get_now() + kTickMilliseconds;
    bool over = false;
    // The clock is read after a hunk, so each tick plays at least one and may run over by part of
    // one. With hunks of 10 ms the checks fall at 10, 20 and 30 ms, which makes three hunks, or 90
    // frames.
    while (!(over = runner_->advance(kHunkFrames)) && emscripten_get_now() < until) {
    }
    storage_->syncIfWritten();
    if (over) end(runner_->finish());
}

void Run::end(int code) {
    emscripten_cancel_main_loop();
    // The game goes while the trace still hears it, as natively.
    runner_.reset();
    notices_.reset();
    for (const Shot& shot : shots_)
        salon_script_shot(shot.name.c_str(), shot.path.c_str());
    // After the runner has gone, so that anything it wrote while closing is stored too.
    storage_->syncIfWritten();
    storage_.reset();
    trace_.reset();
    // Last, since it marks the run as done: by then the trace and the screenshots are complete on
    // the page.
    WebPage::finished(code);
}

void tick() {
    g_run->tick();
}

} // namespace

bool WebScript::validName(const std::string& name) {
    // The name becomes part of a path in start(). As neither '/' nor '.' is accepted, it can only
    // name a file directly in the scripts folder: "demo-2" passes, "a/b" does not.
    if (name.empty() || name.size() > 100) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

void WebScript::start(const std::string& name) {
    g_run = new Run(); // lives as long as the page
    // Exit codes are zero or more, so -1 is free to mean that the run is under way.
    if (int code = g_run->start(name); code >= 0) {
        WebPage::finished(code);
        return;
    }
    WebPage::running();
    // Timer ticks rather than animation frames: the run goes on in a tab
    // that is not shown.
    emscripten_set_main_loop(&tick, 1000, false);
}

} // namespace salon::web
