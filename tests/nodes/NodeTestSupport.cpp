/*
 * Builds and takes down the scene, texture cache and recording renderer around each node test, and
 * turns a drawn frame into a flat list of quads. Drawing visits the scene directly and does not
 * step the director, so repeated frames show the same moment.
 */
#include "tests/nodes/NodeTestSupport.h"

#include "engine/base/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

#include <fstream>

namespace engine::test {

void NodeTest::SetUp() {
    SceneTest::SetUp();
    TextureCache::instance().removeAllTextures();
    RefPtr<Scene> scene = Scene::create();
    scene_ = scene.get();
    director().runWithScene(scene);
    step();
    auto backend = std::make_unique<RecordingRenderBackend>();
    // Taken before the move, since the renderer then owns the backend; the pointer is valid only
    // until TearDown resets the renderer.
    backend_ = backend.get();
    renderer_ = std::make_unique<Renderer>(std::move(backend));
}

void NodeTest::TearDown() {
    renderer_.reset();
    TextureCache::instance().removeAllTextures();
    SceneTest::TearDown();
}

void NodeTest::writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(writableFolder() + "/" + name, std::ios::binary) << bytes;
}

void NodeTest::writePng(const std::string& name, const Image& image) {
    auto png = encodePng(image);
    ASSERT_TRUE(png);
    writeFile(name, std::string(png->begin(), png->end()));
}

std::vector<Quad> NodeTest::drawFrame() {
    // Passes pile up in the backend, so without this the result would include earlier frames.
    backend_->passes.clear();
    renderer_->beginFrame({1080, 1920});
    scene_->visit(*renderer_, AffineTransform::identity());
    renderer_->endFrame();
    std::vector<Quad> quads;
    for (const RenderPass& pass : backend_->passes)
        quads.insert(quads.end(), pass.quads.begin(), pass.quads.end());
    return quads;
}

std::size_t NodeTest::countMissing(std::string_view file) const {
    std::size_t n = 0;
    for (const TraceRecord& r : traceOf("asset.missing"))
        n += r.get("file") == file;
    return n;
}

Vec2 centreOf(const Quad& q) {
    return {(q.v[0].x + q.v[1].x + q.v[2].x + q.v[3].x) / 4, (q.v[0].y + q.v[1].y + q.v[2].y + q.v[3].y) / 4};
}

} // namespace engine::test
