// Shared set-up for the node tests: the scene harness with empty texture
// cache, a running scene to add nodes to, files written into the writable
// folder (which FileUtils searches), and a renderer whose backend keeps the
// passes it is given so tests can read the quads a frame produced.
#pragma once

#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneTest.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::test {

class RecordingRenderBackend final : public RenderBackend {
public:
    void execute(const RenderPass& pass) override { passes.push_back(pass); }
    [[nodiscard]] std::optional<Image> readPixels(Texture2D*, int, int) override { return std::nullopt; }
    std::vector<RenderPass> passes;
};

class NodeTest : public SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void writeFile(const std::string& name, const std::string& bytes);
    void writePng(const std::string& name, const Image& image);
    // The quads one frame of the running scene draws.
    std::vector<Quad> drawFrame();
    [[nodiscard]] std::size_t countMissing(std::string_view file) const;

    Scene* scene_ = nullptr;
    RecordingRenderBackend* backend_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

// The centre of a quad.
[[nodiscard]] Vec2 centreOf(const Quad& quad);

} // namespace engine::test
