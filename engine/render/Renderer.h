// The renderer: drawing a scene fills a command list (textured quads with
// colour, blend factors and global z; stencil begin/content/end for clipping),
// which is sorted stably by global z, batched and run on one backend at the
// end of the frame. Consecutive quads with the same texture and state go out
// as one draw call.
//
// Render targets nest inside or outside a frame: beginRenderTarget() starts a
// command list of its own and endRenderTarget() runs it at once, so what is
// drawn there uses the transforms of that moment.
//
// Textures referenced by commands must stay alive until their list has run
// (nodes hold them; nothing is drawn while the scene changes).
#pragma once

#include "engine/base/BackgroundWriter.h"
#include "engine/base/Geometry.h"
#include "engine/render/RenderBackend.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

struct FrameStats {
    int drawCalls = 0;
    int quads = 0;
};

class Renderer {
public:
    // Quads per draw call at most (16-bit indices).
    static constexpr int kMaxQuadsPerDraw = 16384;
    // Clipping nodes nest this deep at most (one stencil bit each).
    static constexpr int kMaxStencilDepth = 8;

    // A renderer whose backend draws nothing.
    [[nodiscard]] static std::unique_ptr<Renderer> createNull();
    // A renderer drawing with OpenGL ES 2 into the context current on this
    // thread; null (with a reason in `error`) when the context lacks what it
    // needs. The framebuffer bound now is the one frames are drawn into.
    [[nodiscard]] static std::unique_ptr<Renderer> createGles2(std::string* error = nullptr);

    explicit Renderer(std::unique_ptr<RenderBackend> backend);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The world rectangle (0,0)-(worldSize) drawn into `viewportPixels` of the
    // framebuffer (the design resolution fit). Until set, one world unit is
    // one framebuffer pixel.
    void setView(const Size& worldSize, const Rect& viewportPixels);
    void setClearColor(const Color4F& color) { clearColor_ = color; }
    // Frames keep their own pixel size for layout, but the framebuffer they
    // are drawn into is `framebufferPixels`, and the frame fills `area` of it
    // (a desktop window showing a phone-sized frame scaled down). An empty
    // size goes back to drawing frames one to one. Screenshots then read the
    // framebuffer at its own size.
    void setOutput(const Size& framebufferPixels, const Rect& area);

    // Starts a frame of the given framebuffer size in pixels (cleared to the
    // clear colour).
    void beginFrame(const Size& framebufferPixels);
    // Runs the frame's commands on the backend.
    void endFrame();
    [[nodiscard]] bool inFrame() const { return frameOpen_; }

    // Counts of the last frame ended.
    [[nodiscard]] const FrameStats& lastFrameStats() const { return stats_; }
    // Counts of the last command list run (a frame or a render target).
    [[nodiscard]] const FrameStats& lastPassStats() const { return passStats_; }

    // --- recording (dropped when no frame or render target is open) ---------
    void addQuad(const Quad& quad, const Texture2D* texture, BlendFunc blend, float globalZ);
    // Quads recorded until beginStencilContent() shape a mask: with
    // alphaThreshold < 1 only their pixels of alpha > threshold count. The
    // content then shows only inside the mask (outside it when inverted) and
    // inside every enclosing mask. False when nested too deep: record the
    // content without stencil calls then.
    [[nodiscard]] bool beginStencil(bool inverted, float alphaThreshold, float globalZ);
    void beginStencilContent(float globalZ);
    void endStencil(float globalZ);
    [[nodiscard]] int stencilDepth() const;

    // --- render targets --------------------------------------------------
    // Starts drawing into `target` (a render-target texture), optionally
    // clearing it first; world units are target pixels, origin bottom left.
    void beginRenderTarget(Texture2D& target, std::optional<Color4F> clear = std::nullopt);
    // Runs what was drawn since the matching begin.
    void endRenderTarget();
    void clearRenderTarget(Texture2D& target, const Color4F& color);

    // --- read-back -------------------------------------------------------
    // The target's pixels, top row first, premultiplied.
    [[nodiscard]] std::optional<Image> readRenderTarget(Texture2D& target);
    // The default framebuffer as the last frame left it, top row first.
    [[nodiscard]] std::optional<Image> readFramebuffer();
    // A screenshot of the last frame as PNG at a file-system path, replacing
    // an earlier file atomically. A runner's artefact: not in the trace.
    bool saveFramebufferPng(const std::string& path);
    // The same, with encoding and writing on FileUtils' writer thread: the
    // pixels are read now. Null when they could not be read; else the ticket
    // to wait on for the outcome. The file is replaced atomically but not
    // fsynced: it survives a kill of the process, and a screenshot lost to a
    // power cut is taken again by running the script again.
    [[nodiscard]] std::shared_ptr<BackgroundWriter::Ticket>
    saveFramebufferPngInBackground(const std::string& path);
    // The same, with the pixels read later: when a frame next begins, the
    // framebuffer is read or resized, or finishFramebufferShots() is called,
    // so that the last frame is drawn (a software rasteriser's threads) while
    // the caller goes on. Only for a framebuffer that keeps its pixels until
    // drawn again (an offscreen one). Null when the framebuffer cannot be
    // read at all.
    struct FramebufferShot {
        std::string path;
        bool read = false;                                // the pixels were read (or could not be)
        std::shared_ptr<BackgroundWriter::Ticket> ticket; // once read; null when they could not be
    };
    [[nodiscard]] std::shared_ptr<FramebufferShot> saveFramebufferPngLater(const std::string& path);
    void finishFramebufferShots();

    [[nodiscard]] RenderBackend& backend() { return *backend_; }

private:
    struct Entry;
    struct Recording;

    Recording* top();
    std::unique_ptr<Recording> takeRecording(bool isFrame);
    void recycleTop();
    void run(Recording& recording);

    std::optional<Image> readDefaultFramebuffer();

    std::unique_ptr<RenderBackend> backend_;
    std::shared_ptr<FramebufferShot> pendingShot_;
    std::vector<std::unique_ptr<Recording>> recordings_;
    std::vector<std::unique_ptr<Recording>> spare_; // reused to keep their capacity
    FrameStats stats_;
    FrameStats passStats_;
    Size framebuffer_;
    Size viewWorld_;
    Rect viewport_;
    bool viewSet_ = false;
    Size output_;
    Rect outputArea_;
    bool frameOpen_ = false;
    Color4F clearColor_{0, 0, 0, 1};
};

} // namespace engine
