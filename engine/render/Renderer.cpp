#include "engine/render/Renderer.h"

namespace engine {

namespace {
class NullBackend final : public RenderBackend {};
} // namespace

std::unique_ptr<Renderer> Renderer::createNull() { return std::make_unique<Renderer>(std::make_unique<NullBackend>()); }

Renderer::Renderer(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}
Renderer::~Renderer() = default;

void Renderer::beginFrame(const Size&) { stats_ = {}; }
void Renderer::endFrame() {}

} // namespace engine
