// The renderer: drawing a scene fills a command list (textured quads with
// colour, blend factors and global z; stencil and render-target begin/end),
// which one backend runs at the end of the frame. The null backend runs
// nothing and keeps statistics only, so logic tests need no GL context.
#pragma once

#include "engine/base/Geometry.h"

#include <memory>

namespace engine {

struct FrameStats {
    int drawCalls = 0;
    int quads = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
};

class Renderer {
public:
    // A renderer whose backend draws nothing.
    [[nodiscard]] static std::unique_ptr<Renderer> createNull();

    explicit Renderer(std::unique_ptr<RenderBackend> backend);
    ~Renderer();

    // Starts a frame of the given framebuffer size in pixels.
    void beginFrame(const Size& framebufferPixels);
    // Runs the frame's commands on the backend.
    void endFrame();

    [[nodiscard]] const FrameStats& lastFrameStats() const { return stats_; }

private:
    std::unique_ptr<RenderBackend> backend_;
    FrameStats stats_;
};

} // namespace engine
