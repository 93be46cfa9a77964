// Sprites per frame beside two peers on the same headless GL: SDL2's
// renderer (its GLES2 driver on the offscreen video driver) and a minimal
// hand-written GLES2 loop (CPU-transformed quads, one buffer upload, one
// draw per texture). Every frame draws N rotated, scaled 32 x 32 sprites over
// 8 textures (grouped by texture, as layers of one sheet are) into 640 x 1136
// and reads one pixel back, so the GPU work is inside the time. Each
// benchmark prints the peers' time per frame from the same run and the
// ratios (ours / peer: below 1 means ours is faster).
//
// Our sprites are filtered bilinearly, and so are the minimal loop's and
// SDL2's (`sdl2_*`, its textures set to SDL_ScaleModeLinear): the same
// pixels' worth of work. SDL2's own default, nearest sampling (cheaper on a
// software rasteriser, and blocky for rotated and scaled sprites), is timed
// beside them as `sdl2_nearest_*`.
//
// The drawers take turns in rounds (which goes first changes each round), and
// every figure is the median over the rounds, so that a burst of load on a
// shared machine moves one round, not the result: run it pinned, e.g.
// `taskset -c 2,3 bench_sprites`. The main thread's CPU time per frame is
// printed beside the wall time (the rest is the rasteriser's threads).
#include "Median.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace engine;

namespace {

constexpr int kTextures = 8;
// The minimal loop's vertex shader has half of each size, 320 and 568, written into its text, so a
// change here must be made there too.
constexpr int kWidth = 640, kHeight = 1136;

// One sprite as every drawer receives it: the centre in pixels with y pointing up, a clockwise
// angle in degrees, and a scale applied to the 32-pixel side. Each drawer converts this to its own
// conventions.
struct Placement {
    float x, y, angle, scale;
    int texture;
};

// The texture index never falls as i grows, which gives the grouping that the minimal loop's one
// draw per texture relies on. With 2000 sprites, i = 249 gives 1992 / 2000 = 0 and i = 250 gives
// 1. As i stays below count, the index stays below kTextures.
std::vector<Placement> placements(int count) {
    std::vector<Placement> out;
    for (int i = 0; i < count; ++i)
        out.push_back({static_cast<float>((i * 37) % kWidth), static_cast<float>((i * 53) % kHeight),
                       static_cast<float>(i % 360), 0.5f + static_cast<float>(i % 4) * 0.25f,
                       i * kTextures / count});
    return out;
}

// Every byte of a texture is the same, from 20 for the first to 230 for the last. Alpha is
// therefore neither 0 nor 255, and every sprite really blends with what lies under it.
std::vector<std::uint8_t> texturePixels(int t) {
    return std::vector<std::uint8_t>(32 * 32 * 4, static_cast<std::uint8_t>(30 * t + 20));
}

using Clock = std::chrono::steady_clock;

// --- ours -------------------------------------------------------------------
struct Ours {
    // Created as the object is built, so an EGL context must already be current, and it must
    // outlive this object. Members are destroyed in reverse order, so the nodes and textures go
    // before the renderer.
    std::unique_ptr<Renderer> renderer = Renderer::createGles2();
    std::vector<RefPtr<Texture2D>> textures;
    RefPtr<Node> root = Node::create();
    explicit Ours(const std::vector<Placement>& sprites) {
        for (int t = 0; t < kTextures; ++t) {
            Image image;
            image.width = image.height = 32;
            image.pixels = texturePixels(t);
            textures.push_back(Texture2D::createWithImage(std::move(image)));
        }
        for (const Placement& p : sprites) {
            RefPtr<Sprite> s = Sprite::createWithTexture(textures[static_cast<std::size_t>(p.texture)].get());
            s->setPosition(p.x, p.y);
            s->setRotation(p.angle);
            s->setScale(p.scale);
            root->addChild(s);
        }
    }
    void frame() {
        renderer->beginFrame({kWidth, kHeight});
        root->visit(*renderer, AffineTransform::identity());
        renderer->endFrame();
        std::uint8_t pixel[4];
        // Reading a pixel makes GL finish the frame's drawing first; without it the timer could
        // stop while work is still queued.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel[0]);
    }
};

// --- a minimal hand-written GLES2 loop ---------------------------------------
struct Minimal {
    GLuint program = 0, vbo = 0, ibo = 0;
    GLuint textures[kTextures] = {};
    std::vector<Placement> sprites;
    // Four corners of x, y, u, v for each sprite, 16 floats in all. The constructor sizes it once,
    // so frame() overwrites it in place and allocates nothing here.
    std::vector<float> vertices;
    explicit Minimal(std::vector<Placement> s) : sprites(std::move(s)) {
        // Maps pixels to clip space with y up: x = 0, 320 and 640 become -1, 0 and 1, and y = 568
        // becomes 0.
        const char* vs = "attribute vec2 p; attribute vec2 t; varying vec2 v; void main() {"
                         " v = t; gl_Position = vec4(p.x / 320.0 - 1.0, p.y / 568.0 - 1.0, 0.0, 1.0); }";
        const char* fs = "precision mediump float; varying vec2 v; uniform sampler2D s;"
                         " void main() { gl_FragColor = texture2D(s, v); }";
        auto shader = [](GLenum type, const char* text) {
            GLuint id = glCreateShader(type);
            glShaderSource(id, 1, &text, nullptr);
            glCompileShader(id);
            return id;
        };
        program = glCreateProgram();
        glAttachShader(program, shader(GL_VERTEX_SHADER, vs));
        glAttachShader(program, shader(GL_FRAGMENT_SHADER, fs));
        // Attribute locations take effect only at link time, so both are bound before
        // glLinkProgram. frame() relies on 0 being the position and 1 the texture coordinate.
        glBindAttribLocation(program, 0, "p");
        glBindAttribLocation(program, 1, "t");
        glLinkProgram(program);
        std::vector<GLushort> indices;
        for (std::size_t q = 0; q < sprites.size(); ++q) {
            // Each quad is two triangles over its own four vertices: quad 1 gives 4, 5, 6, 6, 7,
            // 4. Indices are 16 bits wide, which allows at most 16384 sprites; the largest run,
            // 8000, ends at index 31999.
            const auto b = static_cast<GLushort>(q * 4);
            indices.insert(indices.end(), {b, static_cast<GLushort>(b + 1), static_cast<GLushort>(b + 2),
                                           static_cast<GLushort>(b + 2), static_cast<GLushort>(b + 3), b});
        }
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &vbo);
        glGenTextures(kTextures, textures);
        for (int t = 0; t < kTextures; ++t) {
            glBindTexture(GL_TEXTURE_2D, textures[t]);
            const auto pixels = texturePixels(t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // The default minifying filter expects mipmaps, and only level 0 is uploaded, so
            // without this line the texture would be incomplete and would not sample properly.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        vertices.resize(sprites.size() * 16);
    }
    // The GL names belong to the current context, so this must run before that context is
    // destroyed. runMinimal sees to it by keeping the object local.
    ~Minimal() {
        glDeleteProgram(program);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteTextures(kTextures, textures);
    }
    void frame() {
        float* v = vertices.data();
        for (const Placement& s : sprites) {
            // c and n are the cosine and sine already multiplied by half the scaled side. The
            // angle is negated because y points up and the rotation is clockwise: at 90 degrees
            // and scale 1, c is 0 and n is -16, which moves the lower right corner (16, -16) to
            // (-16, -16).
            const float rad = -s.angle * 3.14159265f / 180.0f, c = std::cos(rad) * s.scale * 16,
                        n = std::sin(rad) * s.scale * 16;
            // Each row is x, y, u, v. The lower corners take v = 1 because the first row of the
            // uploaded pixels, at v = 0, is the top of the image.
            const float corners[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}};
            for (const auto& k : corners) {
                *v++ = s.x + k[0] * c - k[1] * n;
                *v++ = s.y + k[0] * n + k[1] * c;
                *v++ = k[2];
                *v++ = k[3];
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glEnable(GL_BLEND);
        // Source colour is added as it is, which suits premultiplied pixels; these textures
        // qualify, as their colour equals their alpha.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // The whole buffer is specified anew each frame, which lets the driver hand out fresh
        // storage instead of waiting for draws that still use the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                     vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // A vertex is 16 bytes: two floats of position, then two of texture coordinates starting
        // at byte 8.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        const std::size_t perTexture = sprites.size() / kTextures;
        for (int t = 0; t < kTextures; ++t) {
            glBindTexture(GL_TEXTURE_2D, textures[t]);
            // The last texture takes whatever the division leaves over: 100 sprites make seven
            // runs of 12 and a last one of 16 starting at 84, so no sprite is dropped.
            const std::size_t first = t * perTexture,
                              count = t + 1 == kTextures ? sprites.size() - first : perTexture;
            // With an index buffer bound, the last argument is a byte offset into it. A sprite has
            // 6 indices of 2 bytes, so a run starting at sprite 250 begins at byte 3000.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(first * 12));
        }
        std::uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel[0]);
    }
    // Set by the caller after construction to the headless context's own framebuffer, which
    // frame() then binds.
    GLuint framebuffer = 0;
};

// --- SDL2's renderer ---------------------------------------------------------
struct Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* textures[kTextures] = {};
    std::vector<Placement> sprites;
    Sdl(std::vector<Placement> s, SDL_ScaleMode scale) : sprites(std::move(s)) {
        // SDL reads the driver hints when it starts video and creates the renderer, so they are
        // set before both. The GL attributes further down must likewise precede the window.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) return;
        for (int t = 0; t < kTextures; ++t) {
            textures[t] =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
            const auto pixels = texturePixels(t);
            SDL_UpdateTexture(textures[t], nullptr, pixels.data(), 32 * 4);
            SDL_SetTextureBlendMode(textures[t], SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(textures[t], scale);
        }
    }
    ~Sdl() {
        // Textures belong to the renderer and the renderer to the window, so they are released in
        // that order. The null checks cover a constructor that returned early.
        for (SDL_Texture* t : textures)
            if (t) SDL_DestroyTexture(t);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void frame() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Placement& s : sprites) {
            const float size = 32 * s.scale;
            // SDL's y points down and its rectangle starts at the top left, so the centre is
            // flipped and moved by half the size. At scale 1, (100, 1060) gives a 32-pixel square
            // at (84, 60). The angle is passed unchanged because SDL also turns clockwise, and a
            // null pivot means the centre.
            const SDL_FRect dst{s.x - size / 2, static_cast<float>(kHeight) - s.y - size / 2, size, size};
            SDL_RenderCopyExF(renderer, textures[s.texture], nullptr, &dst, s.angle, nullptr, SDL_FLIP_NONE);
        }
        std::uint8_t pixel[4];
        const SDL_Rect one{0, 0, 1, 1};
        // Reads before presenting, because the back buffer's contents are not dependable
        // afterwards. The read also flushes the batched copies.
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, pixel, 4);
        SDL_RenderPresent(renderer);
        benchmark::DoNotOptimize(pixel[0]);
    }
};

// Counts only the calling thread, so work done on a rasteriser's threads shows up in the wall time
// alone.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Zeros mean that the drawer did not run, which the ratio code tests before dividing.
struct PerFrame {
    double wall = 0, cpu = 0; // seconds
};

template <class Drawer> PerFrame timePerFrame(Drawer& d, int frames) {
    d.frame(); // uploads and warms up
    const auto start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    for (int i = 0; i < frames; ++i)
        d.frame();
    return {std::chrono::duration<double>(Clock::now() - start).count() / frames,
            (threadCpuSeconds() - cpuStart) / frames};
}

// One round per iteration: each drawer in turn draws `frames` frames.
void BM_SpritesBesidePeers(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto sprites = placements(count);
    // Aims at 40000 sprites per timing but never fewer than 20 frames: 100 sprites get 400 frames,
    // 2000 get 20, and 8000 also get 20 rather than 5.
    const int frames = std::max(20, 40000 / count);
    std::vector<double> ours, minimal, sdl, nearest, oursCpu, minimalCpu, sdlCpu, nearestCpu, overMinimal,
        overSdl, overNearest;
    // One failed SDL setup in any round clears this for good, and then no SDL figures are printed.
    bool sdlOk = true;
    int round = 0;
    for (auto _ : state) {
        PerFrame o, m, s, n;
        auto runSdlAs = [&](SDL_ScaleMode scale, PerFrame& into) {
            Sdl peer(sprites, scale);
            if (peer.renderer)
                into = timePerFrame(peer, frames);
            else
                sdlOk = false;
        };
        // SDL2 filtering as ours does, then with its default (which goes
        // first changes each round).
        auto runSdl = [&] {
            // The switch below increments round before this lambda runs, so the first round sees 1
            // and starts with nearest sampling.
            if (round % 2)
                runSdlAs(SDL_ScaleModeNearest, n), runSdlAs(SDL_ScaleModeLinear, s);
            else
                runSdlAs(SDL_ScaleModeLinear, s), runSdlAs(SDL_ScaleModeNearest, n);
        };
        std::string why;
        auto context = EglContext::create(kWidth, kHeight, &why);
        if (!context) {
            state.SkipWithError(("no EGL display: " + why).c_str());
            return;
        }
        auto runMinimal = [&] {
            Minimal peer(sprites);
            peer.framebuffer = context->framebuffer();
            m = timePerFrame(peer, frames);
        };
        auto runOurs = [&] {
            Ours drawer(sprites);
            o = timePerFrame(drawer, frames);
        };
        // SDL's context is its own; ours and the minimal loop share the EGL one.
        switch (round++ % 3) {
        case 0:
            // The first two drawers are local to their lambdas and have released their GL objects
            // before the context is reset. It is reset before SDL starts so that SDL works with
            // its own context alone.
            runOurs(), runMinimal(), context.reset(), runSdl();
            break;
        case 1:
            runMinimal(), runOurs(), context.reset(), runSdl();
            break;
        default:
            // SDL goes first here, so the context made above is dropped and a new one is created
            // for the other two.
            context.reset(), runSdl();
            context = EglContext::create(kWidth, kHeight, &why);
            if (!context) {
                state.SkipWithError(("no EGL display: " + why).c_str());
                return;
            }
            runOurs(), runMinimal();
            break;
        }
        ours.push_back(o.wall), minimal.push_back(m.wall), sdl.push_back(s.wall), nearest.push_back(n.wall);
        oursCpu.push_back(o.cpu), minimalCpu.push_back(m.cpu), sdlCpu.push_back(s.cpu),
            nearestCpu.push_back(n.cpu);
        // Ratios are taken within a round and the median afterwards, so load that slows a whole
        // round largely cancels out.
        overMinimal.push_back(o.wall / m.wall);
        if (s.wall > 0) overSdl.push_back(o.wall / s.wall);
        if (n.wall > 0) overNearest.push_back(o.wall / n.wall);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ours_us"] = median(ours) * 1e6;
    state.counters["ours_cpu_us"] = median(oursCpu) * 1e6;
    state.counters["minimal_gles2_us"] = median(minimal) * 1e6;
    state.counters["minimal_gles2_cpu_us"] = median(minimalCpu) * 1e6;
    state.counters["ours_over_minimal"] = median(overMinimal);
    if (sdlOk) {
        state.counters["sdl2_us"] = median(sdl) * 1e6;
        state.counters["sdl2_cpu_us"] = median(sdlCpu) * 1e6;
        state.counters["ours_over_sdl2"] = median(overSdl);
        state.counters["sdl2_nearest_us"] = median(nearest) * 1e6;
        state.counters["sdl2_nearest_cpu_us"] = median(nearestCpu) * 1e6;
        state.counters["ours_over_sdl2_nearest"] = median(overNearest);
    }
}
// Nine rounds go through the three starting orders three times each.
BENCHMARK(BM_SpritesBesidePeers)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

} // namespace
