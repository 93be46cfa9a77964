// Peak memory and wall time of every headless script in tests/scripts/, each
// played in a fresh child process on the headless GL context, beside a bare
// GL context of the same window size that draws one frame. For each script:
// the peak resident memory, the bytes of textures alive at that peak (CPU
// pixels and GPU storage), the budget (bare context + those textures +
// 40 MiB) and how many times real time the script runs. The same for the
// main screen with 1 and with 100 screenshots, and start-up to the first
// screenshot beside a bare EGL context.
#include "Median.h"
#include "platform/headless/RunnerFolders.h"
#include "platform/headless/ScriptParser.h"
#include "platform/headless/ScriptRunner.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/store/UserDefault.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using salon::headless::ScriptRunner;

struct ChildReport {
    double peakBytes = 0;    // resident, from the kernel's high-water mark
    double textureBytes = 0; // alive when the runner saw its own peak
    double sampledBytes = 0; // that peak: resident at the end of a frame or screenshot
    double wallSeconds = 0;  // the runner's whole life, its teardown included
    double runSeconds = 0;   // from the runner's creation to the end of its run
    double gameSeconds = 0;
    int exitCode = -1;
};

double highWaterMarkBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    return 0;
}

// Runs `work` in a child process and returns what it wrote back.
template <class Work> ChildReport inChild(Work work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        ChildReport report = work();
        report.peakBytes = highWaterMarkBytes();
        (void)!write(pipeFds[1], &report, sizeof report);
        _exit(0);
    }
    close(pipeFds[1]);
    ChildReport report;
    if (read(pipeFds[0], &report, sizeof report) != static_cast<ssize_t>(sizeof report)) report = {};
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return report;
}

std::string freshFolder() {
    std::string pattern = (fs::temp_directory_path() / "salon-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

ChildReport playScript(const std::string& text) {
    return inChild([&] {
        ChildReport report;
        const std::string data = freshFolder();
        std::string why;
        if (data.empty() || !salon::headless::RunnerFolders::install(data, "", &why)) return report;
        auto parsed = salon::headless::ScriptParser::parse(text);
        if (!parsed.ok()) return report;
        std::ostringstream out, err;
        ScriptRunner::Options options;
        options.shotsDir = data + "/shots";
        const auto start = std::chrono::steady_clock::now();
        {
            ScriptRunner runner(options, out, err);
            report.exitCode = runner.run(parsed.script);
            report.runSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            report.gameSeconds = static_cast<double>(runner.frames()) / ScriptRunner::kFramesPerSecond;
            report.textureBytes = static_cast<double>(runner.memoryPeak().textureBytes);
            report.sampledBytes = static_cast<double>(runner.memoryPeak().residentBytes);
        }
        report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The settings store's last sync round may still be writing there.
        engine::UserDefault::destroyInstance();
        fs::remove_all(data);
        return report;
    });
}

// A bare GL context of the runner's default window that draws one frame:
// one textured quad (which, on software GL, brings in the shader compiler's
// code as any real frame does), or with `clearOnly` nothing but the clear;
// its wall time from the start to the frame read back.
ChildReport bareFrame(bool clearOnly) {
    return inChild([clearOnly] {
        ChildReport r;
        const auto start = std::chrono::steady_clock::now();
        auto context = engine::EglContext::create(1080, 1920);
        if (!context) return r;
        auto renderer = engine::Renderer::createGles2();
        if (!renderer) return r;
        engine::Image white;
        white.width = white.height = 2;
        white.pixels.assign(16, 255);
        auto texture = engine::Texture2D::createWithImage(std::move(white));
        auto sprite = engine::Sprite::createWithTexture(texture.get());
        sprite->setPosition(100, 100);
        renderer->beginFrame(context->framebufferSize());
        if (!clearOnly) sprite->visit(*renderer, engine::AffineTransform::identity());
        renderer->endFrame();
        benchmark::DoNotOptimize(renderer->readFramebuffer());
        r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.exitCode = 0;
        return r;
    });
}

const ChildReport& bareContext() {
    static const ChildReport report = bareFrame(false);
    return report;
}

const ChildReport& bareClearOnly() {
    static const ChildReport report = bareFrame(true);
    return report;
}

std::vector<fs::path> scripts() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(SALON_SOURCE_DIR "/tests/scripts"))
        if (e.path().extension() == ".salon") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

void report(benchmark::State& state, const ChildReport& r) {
    const ChildReport& bare = bareContext();
    constexpr double MiB = 1024.0 * 1024.0;
    state.counters["peak_MiB"] = r.peakBytes / MiB;
    state.counters["textures_MiB"] = r.textureBytes / MiB;
    state.counters["frame_peak_MiB"] = r.sampledBytes / MiB;
    state.counters["bare_gl_MiB"] = bare.peakBytes / MiB;
    state.counters["bare_clear_only_MiB"] = bareClearOnly().peakBytes / MiB;
    state.counters["budget_MiB"] = (bare.peakBytes + r.textureBytes) / MiB + 40;
    state.counters["wall_s"] = r.wallSeconds;
    state.counters["x_realtime"] = r.wallSeconds > 0 ? r.gameSeconds / r.wallSeconds : 0;
    state.counters["exit"] = r.exitCode;
}

void BM_Script(benchmark::State& state, const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    ChildReport r;
    for (auto _ : state)
        r = playScript(text.str());
    report(state, r);
}

// The main screen, then `shots` screenshots a tenth of a second apart.
void BM_Screenshots(benchmark::State& state) {
    std::string text = "sdk interstitial after 0\nlaunch\nwait 9.5\nexpect scene MainScreen\n";
    for (int i = 0; i < state.range(0); ++i)
        text += "screenshot shot" + std::to_string(i) + ".png\nwait 0.1\n";
    ChildReport r;
    for (auto _ : state)
        r = playScript(text);
    report(state, r);
}
BENCHMARK(BM_Screenshots)->Arg(1)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

// Start-up to the first screenshot beside a bare EGL context that draws one
// frame and reads it back, each in a fresh child process, on a fresh
// installation. The game's time runs from the runner's creation to the end
// of its run: "launch" and "screenshot" done and the file written; its
// teardown after that is printed apart. The bare context's frame is only
// cleared (`bare_egl_ms`, `game_over_bare`) and, beside it, one textured
// quad (`..._one_quad`), the least a frame of sprites draws: software GL
// compiles its drawing code at a context's first draw. Medians over the
// rounds.
void BM_StartupBesideBareEgl(benchmark::State& state) {
    std::vector<double> game, teardown, bare, clearOnly, overBare, overClearOnly;
    for (auto _ : state) {
        bare.push_back(bareFrame(false).wallSeconds);
        clearOnly.push_back(bareFrame(true).wallSeconds);
        const ChildReport r = playScript("launch\nscreenshot first.png\n");
        game.push_back(r.runSeconds);
        teardown.push_back(r.wallSeconds - r.runSeconds);
        overBare.push_back(game.back() / bare.back());
        overClearOnly.push_back(game.back() / clearOnly.back());
    }
    state.counters["game_ms"] = median(game) * 1e3;
    state.counters["game_teardown_ms"] = median(teardown) * 1e3;
    state.counters["bare_egl_ms"] = median(clearOnly) * 1e3;
    state.counters["bare_egl_one_quad_ms"] = median(bare) * 1e3;
    state.counters["game_over_bare"] = median(overClearOnly);
    state.counters["game_over_bare_one_quad"] = median(overBare);
}
BENCHMARK(BM_StartupBesideBareEgl)->Iterations(9)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    for (const fs::path& p : scripts())
        benchmark::RegisterBenchmark(("BM_Script/" + p.stem().string()).c_str(),
                                     [p](benchmark::State& s) { BM_Script(s, p); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    return true;
}();

} // namespace
