/*
 * Records drawing calls and turns them into passes for a backend. Open command lists form a stack:
 * beginning a frame or a render target pushes one, drawing and stencil calls go to the top one,
 * and ending it sorts, batches and executes it before its buffers go back to a spare list. Nested
 * targets therefore run before the list beneath them. A delayed screenshot is shared state across
 * frames: whatever is about to change or read the framebuffer reads the pending one first.
 */
#include "engine/render/Renderer.h"

#include "engine/base/FileUtils.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <numeric>

namespace engine {

// One recorded command. A Draw uses `state` and `quad`, an index into Recording::quads; the
// stencil kinds use `level` and `inverted` instead.
struct Renderer::Entry {
    float z = 0;
    RenderOp::Kind kind = RenderOp::Kind::Draw;
    std::uint8_t level = 0;
    bool inverted = false;
    DrawState state;
    std::uint32_t quad = 0;
};

// A command list being filled. Quads gather in `quads` in recording order, and only run() moves or
// copies them into `pass.quads`, where the ops' ranges point.
struct Renderer::Recording {
    RenderPass pass;
    bool isFrame = false;
    std::vector<Entry> entries;
    std::vector<Quad> quads;
    std::vector<std::uint32_t> order;
    bool needsSort = false;
    bool haveZ = false;
    float firstZ = 0;
    int stencilDepth = 0;
    float threshold = 1;
    std::vector<float> outerThresholds;

    // Clearing keeps the vectors' capacity for the next use. Fields left alone here are set
    // elsewhere before they are read: isFrame by takeRecording(), the pass geometry and flipY by
    // the begin calls, `order` by run(), and firstZ by the first noteZ().
    void reset() {
        pass.target = nullptr;
        pass.quads.clear();
        pass.ops.clear();
        entries.clear();
        quads.clear();
        needsSort = haveZ = false;
        stencilDepth = 0;
        threshold = 1;
        outerThresholds.clear();
    }
    // Sorting is needed as soon as one z differs from the first: 0, 0, 0 needs none, while 0, 0, 1
    // asks for it although it is already in order.
    void noteZ(float z) {
        if (!haveZ) {
            firstZ = z;
            haveZ = true;
        } else if (z != firstZ) {
            needsSort = true;
        }
    }
    void add(RenderOp::Kind kind, float z, int level, bool inverted) {
        noteZ(z);
        Entry e;
        e.z = z;
        e.kind = kind;
        // Fits a byte: levels run from 0 to kMaxStencilDepth - 1.
        e.level = static_cast<std::uint8_t>(level);
        e.inverted = inverted;
        entries.push_back(e);
    }
};

std::unique_ptr<Renderer> Renderer::createNull() {
    return std::make_unique<Renderer>(std::make_unique<NullRenderBackend>());
}

std::unique_ptr<Renderer> Renderer::createGles2(std::string* error) {
    auto backend = GlesBackend::create(error);
    if (!backend) return nullptr;
    return std::make_unique<Renderer>(std::move(backend));
}

Renderer::Renderer(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}
// A pending shot still needs the backend, so it is read before the members are destroyed.
Renderer::~Renderer() {
    finishFramebufferShots();
}

void Renderer::setView(const Size& worldSize, const Rect& viewportPixels) {
    viewWorld_ = worldSize;
    viewport_ = viewportPixels;
    // With an empty world or viewport the view counts as unset, and beginFrame() maps one unit to
    // one pixel.
    viewSet_ = worldSize.width > 0 && worldSize.height > 0 && viewportPixels.size.width > 0 &&
               viewportPixels.size.height > 0;
}

void Renderer::setOutput(const Size& framebufferPixels, const Rect& area) {
    finishFramebufferShots();
    const bool use = framebufferPixels.width > 0 && framebufferPixels.height > 0 && area.size.width > 0 &&
                     area.size.height > 0;
    // Both values are set or emptied together, which lets beginFrame() test output_.width alone.
    output_ = use ? framebufferPixels : Size();
    outputArea_ = use ? area : Rect();
}

Renderer::Recording* Renderer::top() {
    return recordings_.empty() ? nullptr : recordings_.back().get();
}

std::unique_ptr<Renderer::Recording> Renderer::takeRecording(bool isFrame) {
    std::unique_ptr<Recording> rec;
    if (!spare_.empty()) {
        rec = std::move(spare_.back());
        spare_.pop_back();
    } else {
        rec = std::make_unique<Recording>();
    }
    rec->reset();
    rec->isFrame = isFrame;
    return rec;
}

// Needs a non-empty stack. The list is emptied without being run, so callers that want its
// commands drawn call run() first.
void Renderer::recycleTop() {
    recordings_.back()->reset();
    spare_.push_back(std::move(recordings_.back()));
    recordings_.pop_back();
}

void Renderer::beginFrame(const Size& framebufferPixels) {
    finishFramebufferShots(); // before anything draws over the picture
    // A frame left open (a draw that threw, a missing endFrame) is dropped.
    if (frameOpen_) {
        // Render targets still open are dropped along with the frame, since the whole stack is
        // emptied.
        while (!recordings_.empty())
            recycleTop();
    }
    framebuffer_ = framebufferPixels;
    std::unique_ptr<Recording> rec = takeRecording(true);
    RenderPass& pass = rec->pass;
    pass.pixels = framebufferPixels;
    pass.flipY = false;
    if (viewSet_) {
        pass.world = Rect(0, 0, viewWorld_.width, viewWorld_.height);
        pass.viewport = viewport_;
    } else {
        pass.world = pass.viewport = Rect(0, 0, framebufferPixels.width, framebufferPixels.height);
    }
    // The viewport was computed in frame pixels and is now scaled into the output area. A
    // 1000x2000 frame shown in a 500x1000 area at (50, 0) has factors of 0.5, so a viewport at (0,
    // 100) of 1000x1800 lands at (50, 50) with 500x900.
    if (output_.width > 0 && framebufferPixels.width > 0 && framebufferPixels.height > 0) {
        const float sx = outputArea_.size.width / framebufferPixels.width;
        const float sy = outputArea_.size.height / framebufferPixels.height;
        pass.viewport = Rect(outputArea_.origin.x + pass.viewport.origin.x * sx,
                             outputArea_.origin.y + pass.viewport.origin.y * sy,
                             pass.viewport.size.width * sx, pass.viewport.size.height * sy);
        // Read-backs take their size from framebuffer_, so it must hold the size really drawn
        // into, not the frame's layout size.
        pass.pixels = framebuffer_ = output_;
    }
    recordings_.push_back(std::move(rec));
    frameOpen_ = true;
}

void Renderer::endFrame() {
    if (!frameOpen_) return;
    // Targets left open above the frame are run, not dropped, so the frame's own list ends up on
    // top.
    while (!recordings_.empty() && !recordings_.back()->isFrame)
        endRenderTarget();
    if (recordings_.empty()) return;
    run(*recordings_.back());
    // Copied only here, because each render target run overwrites passStats_.
    stats_ = passStats_;
    recycleTop();
    frameOpen_ = false;
}

void Renderer::addQuad(const Quad& quad, const Texture2D* texture, BlendFunc blend, float globalZ) {
    Recording* rec = top();
    if (!rec) return;
    rec->noteZ(globalZ);
    Entry e;
    e.z = globalZ;
    e.state.texture = texture;
    e.state.blend = blend;
    // While a mask is being shaped this is the mask's threshold, otherwise that of the surrounding
    // content.
    e.state.alphaThreshold = rec->threshold;
    e.quad = static_cast<std::uint32_t>(rec->quads.size());
    rec->quads.push_back(quad);
    rec->entries.push_back(e);
}

bool Renderer::beginStencil(bool inverted, float alphaThreshold, float globalZ) {
    Recording* rec = top();
    // After false nothing was recorded. The caller must leave out the matching content and end
    // calls too, as they would act on the enclosing mask.
    if (!rec || rec->stencilDepth >= kMaxStencilDepth) return false;
    // The level is the depth before the increment: the outermost mask is level 0, one nested in it
    // level 1.
    rec->add(RenderOp::Kind::StencilBegin, globalZ, rec->stencilDepth, inverted);
    rec->outerThresholds.push_back(rec->threshold);
    rec->threshold = alphaThreshold;
    ++rec->stencilDepth;
    return true;
}

void Renderer::beginStencilContent(float globalZ) {
    Recording* rec = top();
    if (!rec || rec->stencilDepth == 0) return;
    // The content is drawn with the threshold from outside the mask. It is read but not popped,
    // because endStencil() pops it.
    rec->threshold = rec->outerThresholds.back();
    rec->add(RenderOp::Kind::StencilContent, globalZ, rec->stencilDepth - 1, false);
}

void Renderer::endStencil(float globalZ) {
    Recording* rec = top();
    if (!rec || rec->stencilDepth == 0) return;
    rec->threshold = rec->outerThresholds.back();
    rec->outerThresholds.pop_back();
    // Lowered before recording, so the end carries the same level as its begin: at depth 2 it
    // closes level 1.
    --rec->stencilDepth;
    rec->add(RenderOp::Kind::StencilEnd, globalZ, rec->stencilDepth, false);
}

int Renderer::stencilDepth() const {
    return recordings_.empty() ? 0 : recordings_.back()->stencilDepth;
}

void Renderer::beginRenderTarget(Texture2D& target, std::optional<Color4F> clear) {
    std::unique_ptr<Recording> rec = takeRecording(false);
    RenderPass& pass = rec->pass;
    pass.target = &target;
    pass.pixels = target.getContentSize();
    pass.world = pass.viewport = Rect(0, 0, pass.pixels.width, pass.pixels.height);
    pass.flipY = true;
    // The clear goes straight into the ops rather than the entries, so sorting by z cannot move it
    // behind a draw.
    if (clear) {
        RenderOp op;
        op.kind = RenderOp::Kind::Clear;
        op.color = *clear;
        pass.ops.push_back(op);
    }
    recordings_.push_back(std::move(rec));
}

void Renderer::endRenderTarget() {
    // A frame on top is left alone: only endFrame() may run it.
    if (recordings_.empty() || recordings_.back()->isFrame) return;
    run(*recordings_.back());
    recycleTop();
}

// Runs a list whose only op is the clear, leaving any list already open as it was.
void Renderer::clearRenderTarget(Texture2D& target, const Color4F& color) {
    beginRenderTarget(target, color);
    endRenderTarget();
}

// Builds the ops in drawing order and executes the pass. `rec` must be the top of the stack:
// endStencil() works on top(), so with another list the loop below would never see its depth fall.
void Renderer::run(Recording& rec) {
    // Close masks left open so the backend always sees balanced stencil ops.
    while (rec.stencilDepth > 0)
        endStencil(rec.haveZ ? rec.entries.back().z : 0);

    RenderPass& pass = rec.pass;
    if (rec.isFrame) {
        RenderOp clear;
        clear.kind = RenderOp::Kind::Clear;
        clear.color = clearColor_;
        // Put in front so that it precedes every draw; it is not counted in the statistics.
        pass.ops.insert(pass.ops.begin(), clear);
    }

    const bool sorted = rec.needsSort;
    if (sorted) {
        rec.order.resize(rec.entries.size());
        std::iota(rec.order.begin(), rec.order.end(), 0u);
        // Sorts indices instead of entries. Stability keeps commands of equal z in recording
        // order, which also holds a mask's begin, content and end together in sequence: z values
        // 0, 1, 0 give the order 0, 2, 1.
        std::stable_sort(rec.order.begin(), rec.order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return rec.entries[a].z < rec.entries[b].z;
        });
        pass.quads.clear();
        pass.quads.reserve(rec.quads.size());
    } else {
        // Recording order is drawing order: hand the quads over as they are.
        pass.quads.swap(rec.quads);
    }

    FrameStats stats;
    const std::size_t n = rec.entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = rec.entries[sorted ? rec.order[i] : i];
        if (e.kind == RenderOp::Kind::Draw) {
            std::uint32_t index = e.quad;
            if (sorted) {
                // Quads are copied out in sorted order because a draw call covers one contiguous
                // range of pass.quads.
                index = static_cast<std::uint32_t>(pass.quads.size());
                pass.quads.push_back(rec.quads[e.quad]);
            }
            ++stats.quads;
            // Only the last op can grow, so a stencil op between two equal quads splits them. Two
            // quads with texture A and then one with B give the ranges (0, 2) and (2, 1): three
            // quads, two draw calls. A full op is closed at kMaxQuadsPerDraw, whose 16384 * 4 =
            // 65536 vertices are all that 16-bit indices can address.
            if (!pass.ops.empty()) {
                RenderOp& last = pass.ops.back();
                if (last.kind == RenderOp::Kind::Draw && last.state == e.state &&
                    last.first + last.count == index &&
                    last.count < static_cast<std::uint32_t>(kMaxQuadsPerDraw)) {
                    ++last.count;
                    continue;
                }
            }
            RenderOp op;
            op.kind = RenderOp::Kind::Draw;
            op.state = e.state;
            op.first = index;
            op.count = 1;
            pass.ops.push_back(op);
            ++stats.drawCalls;
        } else {
            RenderOp op;
            op.kind = e.kind;
            op.level = e.level;
            op.inverted = e.inverted;
            pass.ops.push_back(op);
        }
    }
    passStats_ = stats;
    backend_->execute(pass);
}

// Shows only lists that have already run; commands still being recorded for the target are not in
// the picture.
std::optional<Image> Renderer::readRenderTarget(Texture2D& target) {
    return backend_->readPixels(&target, target.getPixelsWide(), target.getPixelsHigh());
}

std::optional<Image> Renderer::readFramebuffer() {
    finishFramebufferShots();
    return readDefaultFramebuffer();
}

// Unlike readFramebuffer() this leaves a pending shot alone, for callers that have already
// finished it.
std::optional<Image> Renderer::readDefaultFramebuffer() {
    return backend_->readPixels(nullptr, static_cast<int>(framebuffer_.width),
                                static_cast<int>(framebuffer_.height));
}

bool Renderer::saveFramebufferPng(const std::string& path) {
    auto image = readFramebuffer();
    if (!image) return false;
    auto png = encodePng(*image);
    if (!png) return false;
    // A view of the encoded bytes without a copy; `png` has to outlive the write below.
    const std::string_view data(reinterpret_cast<const char*>(png->data()), png->size());
    return FileUtils::instance().fileSystem().replaceFileAtomically(path, data);
}

} // namespace engine

namespace engine {

std::shared_ptr<BackgroundWriter::Ticket> Renderer::saveFramebufferPngInBackground(const std::string& path) {
    // An older pending shot is read first. When the call comes from finishFramebufferShots()
    // itself, this returns at once because nothing is pending any more.
    finishFramebufferShots();
    FileUtils& files = FileUtils::instance();
    files.backgroundWriter().waitForRoom(); // one picture in memory at a time
    auto image = readDefaultFramebuffer();
    if (!image) return nullptr;
    return files.backgroundWriter().write(
        path, files.fileSystemShared(),
        [picture = std::move(*image)](std::string* error) mutable {
            // The closure owns the picture and is mutable so that it can move the pixels into the
            // encoder.
            return encodePng(std::move(picture), error);
        },
        BackgroundWriter::Durability::kill);
}

} // namespace engine

namespace engine {

std::shared_ptr<Renderer::FramebufferShot> Renderer::saveFramebufferPngLater(const std::string& path) {
    // At most one shot is pending, so an earlier one is read now.
    finishFramebufferShots();
    const int w = static_cast<int>(framebuffer_.width), h = static_cast<int>(framebuffer_.height);
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return nullptr;
    // Shared with the caller, who sees `read` and `ticket` filled in once the pixels have been
    // fetched.
    pendingShot_ = std::make_shared<FramebufferShot>();
    pendingShot_->path = path;
    backend_->flush();
    return pendingShot_;
}

void Renderer::finishFramebufferShots() {
    if (!pendingShot_) return;
    const std::shared_ptr<FramebufferShot> shot = std::move(pendingShot_);
    // Must be empty before the next call, which comes back into this function and would otherwise
    // recurse.
    pendingShot_.reset();
    shot->ticket = saveFramebufferPngInBackground(shot->path);
    // Set even when the read failed; a null ticket then tells the failure apart from a shot still
    // waiting.
    shot->read = true;
}

} // namespace engine
