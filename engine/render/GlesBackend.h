// OpenGL ES 2 backend: one vertex store that grows and is reused by every
// pass, a static index buffer, a textured shader for premultiplied colour,
// its alpha-tested variant for stencil masks and an untinted variant for
// draws whose quads are all plain white. It works with whatever context is current (EGL
// offscreen, an SDL window, the Android surface); the framebuffer bound when
// it is created is the default one that frames are drawn into.
#pragma once

#include "engine/render/RenderBackend.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class GlesBackend final : public RenderBackend {
public:
    // Null, with a reason in `error`, when no context is current or the
    // shaders do not build.
    [[nodiscard]] static std::unique_ptr<GlesBackend> create(std::string* error = nullptr);
    ~GlesBackend() override;

    void execute(const RenderPass& pass) override;
    [[nodiscard]] std::optional<Image> readPixels(Texture2D* target, int width, int height) override;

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

    GlesBackend() = default;
    bool init(std::string* error);
    bool buildProgram(Program& program, bool alphaTest, bool tinted, std::string* error);
    unsigned textureName(const Texture2D* texture);
    GpuTexture* renderTargetFor(Texture2D& target);
    void bindFramebuffer(const RenderPass& pass, bool& hasStencil);
    // Points the vertex attributes at the vertices of quad `firstQuad` on.
    void pointAttributes(std::uint32_t firstQuad);

    // Shared with every texture uploaded here, so a texture that outlives the
    // backend knows not to touch GL any more.
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
    Program plain_, alphaTest_, untinted_; // untinted: quads of plain white
    unsigned vertexBuffer_ = 0;
    std::size_t vertexCapacity_ = 0; // bytes of the vertex store
    int vertexReallocations_ = 0;
    ClearCounts clears_;
    unsigned indexBuffer_ = 0;
    unsigned whiteTexture_ = 0;
    unsigned defaultFramebuffer_ = 0;
    bool packedDepthStencil_ = false;
};

} // namespace engine
