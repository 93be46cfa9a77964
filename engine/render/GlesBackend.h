// OpenGL ES 2 backend: one vertex store that grows and is reused by every
// pass, a static index buffer, a textured shader for premultiplied colour,
// its alpha-tested variant for stencil masks and an untinted variant for
// draws whose quads are all plain white. Each uploaded picture remembers the
// box of its texels that are not empty: a draw is scissored to what it can
// change, left out when it shows nothing, and drawn without blending when it
// is opaque; the pixels are the same, with fewer fragments for a software
// rasteriser to shade. It works with whatever context is current (EGL
// offscreen, an SDL window, the Android surface); the framebuffer bound when
// it is created is the default one that frames are drawn into.
#pragma once

#include "engine/render/RenderBackend.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GlesBackend final : public RenderBackend {
public:
    // Null, with a reason in `error`, when no context is current or the
    // shaders do not build.
    [[nodiscard]] static std::unique_ptr<GlesBackend> create(std::string* error = nullptr);
    ~GlesBackend() override;

    void execute(const RenderPass& pass) override;
    [[nodiscard]] std::optional<Image> readPixels(Texture2D* target, int width, int height) override;
    void flush() override;
    // After a texture was deleted: waits for the frames in flight, then
    // clears and draws nothing on a 1 x 1 target of its own, so a driver
    // that keeps its last frames' textures until new work starts (Mesa's
    // software rasterisers) lets them go; the framebuffer keeps its pixels.
    void releaseDeletedTextures() override;

    // The framebuffer object that stands for the screen.
    void setDefaultFramebuffer(unsigned framebuffer) { defaultFramebuffer_ = framebuffer; }

    // Bookkeeping that tests read: how often the vertex store was specified
    // anew, and which clears ran.
    struct ClearCounts {
        int colour = 0;             // colour only
        int colourDepthStencil = 0; // a pass with clipping masks
    };
    [[nodiscard]] int vertexReallocations() const { return vertexReallocations_; }
    [[nodiscard]] std::size_t vertexCapacity() const { return vertexCapacity_; }
    [[nodiscard]] const ClearCounts& clearCounts() const { return clears_; }
    // Draws that spared fragments: kept inside a scissor around the texels
    // that are not empty, left out (nothing but empty texels), or drawn
    // without blending (an opaque picture). Off, every draw goes out whole,
    // for comparing pixels.
    struct SparedDraws {
        int scissored = 0;
        int banded = 0; // of those, in several pieces
        int skipped = 0;
        int unblended = 0;
    };
    [[nodiscard]] const SparedDraws& sparedDraws() const { return spared_; }
    void setSparesEmptyTexels(bool on) { sparesEmptyTexels_ = on; }

    // Whether the context current now still holds this backend's objects;
    // false once the context it was made on is lost and a fresh one current.
    [[nodiscard]] bool objectsAlive() const;
    // The context was lost: every GL name is forgotten, not deleted (it could
    // name another object in the context current now), and the textures
    // uploaded here upload again on the next backend. Draw no more with it.
    void abandonContext();

private:
    struct Program {
        unsigned id = 0;
        int projection = -1;
        int texture = -1;
        int threshold = -1;
    };
    class GpuTexture;
    // A rectangle of window pixels, [x0, x1) x [y0, y1) from the bottom left.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        [[nodiscard]] bool empty() const { return x1 <= x0 || y1 <= y0; }
        [[nodiscard]] std::int64_t area() const { return empty() ? 0 : std::int64_t{x1 - x0} * (y1 - y0); }
        bool operator==(const PixelBox&) const = default;
    };
    // What a draw can change: `nothing` when its quads show only empty
    // texels, else the pieces of the window, none overlapping, that hold
    // every fragment they can change (none: the draw goes out whole), and
    // whether it needs no blending.
    static constexpr std::size_t kMaxPieces = 12;
    struct Coverage {
        std::array<PixelBox, kMaxPieces> piece;
        int pieces = 0;
        bool nothing = false;
        bool opaque = false;
    };

    GlesBackend() = default;
    bool init(std::string* error);
    bool buildProgram(Program& program, bool alphaTest, bool tinted, std::string* error);
    unsigned textureName(const Texture2D* texture);
    GpuTexture* renderTargetFor(Texture2D& target);
    void bindFramebuffer(const RenderPass& pass, bool& hasStencil);
    // Points the vertex attributes at the vertices of quad `firstQuad` on.
    void pointAttributes(std::uint32_t firstQuad);
    // What a render target holds: nothing or everything after a clear, and
    // every pixel a draw into it may have changed.
    void noteCleared(const Texture2D& target, const Color4F& colour);
    void noteDrawn(const Texture2D& target, const Coverage& coverage, const RenderPass& pass,
                   const RenderOp& op, const float projection[4]);
    [[nodiscard]] Coverage coverageOf(const RenderPass& pass, const RenderOp& op,
                                      const float projection[4]) const;

    // Shared with every texture uploaded here, so a texture that outlives the
    // backend knows not to touch GL any more; it counts the textures deleted
    // since releaseDeletedTextures() last ran.
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
    Program plain_, alphaTest_, untinted_; // untinted: quads of plain white
    unsigned vertexBuffer_ = 0;
    std::size_t vertexCapacity_ = 0; // bytes of the vertex store
    int vertexReallocations_ = 0;
    ClearCounts clears_;
    SparedDraws spared_;
    bool sparesEmptyTexels_ = true;
    mutable std::vector<PixelBox> piecesScratch_;
    unsigned indexBuffer_ = 0;
    unsigned whiteTexture_ = 0;
    unsigned scratchTexture_ = 0, scratchFramebuffer_ = 0, scratchBuffer_ = 0; // for releaseDeletedTextures()
    unsigned defaultFramebuffer_ = 0;
    bool packedDepthStencil_ = false;
};

} // namespace engine
