// A backend that draws nothing, for logic tests and runs without GL: passes
// are dropped and read-backs answer transparent pictures of the right size.
#pragma once

#include "engine/render/RenderBackend.h"

namespace engine {

class NullRenderBackend final : public RenderBackend {
public:
    void execute(const RenderPass&) override {}
    [[nodiscard]] std::optional<Image> readPixels(Texture2D* target, int width, int height) override;
};

} // namespace engine
