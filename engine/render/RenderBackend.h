// The seam between the renderer and a graphics API. A backend executes passes
// that the renderer has sorted and batched, and reads pixels back.
#pragma once

#include "engine/render/RenderPass.h"
#include "engine/resources/Image.h"

#include <optional>

namespace engine {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual void execute(const RenderPass& pass) = 0;
    // The pixels of a render target (null: the default framebuffer of the
    // given size), top row first, premultiplied; nullopt when they cannot be
    // read.
    [[nodiscard]] virtual std::optional<Image> readPixels(Texture2D* target, int width, int height) = 0;
    // A driver may keep the storage of textures deleted since its last work
    // for as long as that work could still read them, and let it go only
    // when it starts new work. A runner that stops drawing between pictures
    // calls this after each step so that storage goes back at once.
    virtual void releaseDeletedTextures() {}
    // Starts the work issued so far without waiting for it (a software
    // rasteriser's threads draw while the caller goes on).
    virtual void flush() {}
};

} // namespace engine
