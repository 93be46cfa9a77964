// The renderer's command list: z order, batching and stencil/render-target
// structure, seen through a backend that records the passes it is given.
#include "tests/render/RenderTestSupport.h"

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Texture2D.h"

namespace engine::test {
namespace {

// Copies each pass into a vector that belongs to the test, because the renderer owns the backend
// and the passes must be readable from outside it.
class RecordingBackend final : public RenderBackend {
public:
    explicit RecordingBackend(std::vector<RenderPass>& passes) : passes_(passes) {}
    void execute(const RenderPass& pass) override { passes_.push_back(pass); }
    std::optional<Image> readPixels(Texture2D*, int, int) override { return std::nullopt; }

private:
    std::vector<RenderPass>& passes_;
};

// Passes must stay declared before renderer: members are built in order, and the backend takes a
// reference to the vector. On destruction the renderer goes first, while the vector still exists.
// Moving a Recorded would leave the backend pointing at the old vector.
struct Recorded {
    std::vector<RenderPass> passes;
    std::unique_ptr<Renderer> renderer =
        std::make_unique<Renderer>(std::make_unique<RecordingBackend>(passes));
};

// A quad whose first vertex's x tells it apart.
Quad tagged(float id) {
    Quad q;
    q.v[0].x = id;
    return q;
}

std::vector<RenderOp::Kind> kinds(const RenderPass& pass) {
    std::vector<RenderOp::Kind> out;
    for (const RenderOp& op : pass.ops)
        out.push_back(op.kind);
    return out;
}

RefPtr<Texture2D> texture(int size = 4) {
    return Texture2D::createWithImage(solidImage(size, size, {255, 255, 255, 255}));
}

// Each case lists runs of quads in recording order and the draw calls they should cost. A new call
// is expected when texture or blend differs from the previous quad, or when one call is full. All
// quads share z 0, so sorting does not disturb the order.
TEST(RendererTest, BatchesConsecutiveQuadsOfTheSameStateOnly) {
    RefPtr<Texture2D> a = texture(), b = texture();
    const BlendFunc normal = BlendFunc::ALPHA_PREMULTIPLIED, additive{blend::ONE, blend::ONE};
    struct Step {
        const Texture2D* texture;
        BlendFunc blend;
        int count;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int drawCalls;
    };
    const std::vector<Case> cases = {
        {"500 quads of one texture", {{a.get(), normal, 500}}, 1},
        {"a texture change splits", {{a.get(), normal, 10}, {b.get(), normal, 10}}, 2},
        {"a blend change splits", {{a.get(), normal, 10}, {a.get(), additive, 10}}, 2},
        {"going back does not rejoin", {{a.get(), normal, 1}, {b.get(), normal, 1}, {a.get(), normal, 1}}, 3},
        {"plain colour is a state of its own", {{a.get(), normal, 3}, {nullptr, normal, 3}}, 2},
        {"more than one draw call can hold", {{a.get(), normal, Renderer::kMaxQuadsPerDraw + 1}}, 2},
        {"an empty frame draws nothing", {}, 0},
    };
    for (const Case& c : cases) {
        // A new renderer for each case, so no statistics carry over from the case before.
        auto renderer = Renderer::createNull();
        renderer->beginFrame({64, 64});
        int quads = 0;
        for (const Step& s : c.steps)
            for (int i = 0; i < s.count; ++i, ++quads)
                renderer->addQuad(tagged(0), s.texture, s.blend, 0);
        renderer->endFrame();
        EXPECT_EQ(renderer->lastFrameStats().drawCalls, c.drawCalls) << c.name;
        EXPECT_EQ(renderer->lastFrameStats().quads, quads) << c.name;
    }
}

TEST(RendererTest, FiveHundredSpritesSharingATextureDrawInOneCall) {
    RefPtr<Texture2D> shared = texture(), other = texture();
    RefPtr<Node> root = Node::create();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 500; ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(shared.get());
        // A grid of 50 columns by 10 rows: sprite 250 goes to (0, 5).
        s->setPosition(static_cast<float>(i % 50), static_cast<float>(i / 50));
        root->addChild(s);
        sprites.push_back(s.get());
    }
    auto renderer = Renderer::createNull();
    auto draw = [&] {
        renderer->beginFrame({64, 64});
        root->visit(*renderer, AffineTransform::identity());
        renderer->endFrame();
        return renderer->lastFrameStats();
    };
    EXPECT_EQ(draw().drawCalls, 1);
    EXPECT_EQ(draw().quads, 500);

    // One odd sprite in the middle breaks the run in three: 0 to 249, 250 alone, then 251 to 499.
    sprites[250]->setTexture(other.get());
    EXPECT_EQ(draw().drawCalls, 3);
    sprites[250]->setTexture(shared.get());
    // The texture is shared again, so the blend alone causes the split here: 0 to 99, 100, then
    // 101 to 499.
    sprites[100]->setBlendFunc({blend::SRC_ALPHA, blend::ONE});
    EXPECT_EQ(draw().drawCalls, 3);
    // A straight-alpha pair is the premultiplied normal pair for these
    // textures: it does not split the batch.
    sprites[100]->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(draw().drawCalls, 1);
}

TEST(RendererTest, GlobalZSortsStablyAndRecordingOrderBreaksTies) {
    Recorded rec;
    rec.renderer->beginFrame({64, 64});
    // Pairs of z and id. The z values are out of order and two of them repeat, so both the sorting
    // and the order among equals show in the result: 30 at z -1, then 20 and 21 at 0, then 10 and
    // 11 at 1.
    const std::vector<std::pair<float, float>> quads = {{1, 10}, {0, 20}, {1, 11}, {-1, 30}, {0, 21}};
    for (auto [z, id] : quads)
        rec.renderer->addQuad(tagged(id), nullptr, {}, z);
    rec.renderer->endFrame();
    ASSERT_EQ(rec.passes.size(), 1u);
    std::vector<float> order;
    for (const Quad& q : rec.passes[0].quads)
        order.push_back(q.v[0].x);
    EXPECT_EQ(order, (std::vector<float>{30, 20, 21, 10, 11}));
    // Sorted quads of one state still share one draw call.
    EXPECT_EQ(rec.renderer->lastFrameStats().drawCalls, 1);
    EXPECT_EQ(kinds(rec.passes[0]), (std::vector{RenderOp::Kind::Clear, RenderOp::Kind::Draw}));
}

// Checks the order of operations by position in the pass: operation 2 draws the mask, 4 the
// content, and 6 the layer added after the clip. The threshold may appear on operation 2 but not
// on the other two draws, or content would lose its faint pixels.
TEST(RendererTest, ClippingNodeRecordsMaskThenContentWithTheThresholdOnTheMaskOnly) {
    Recorded rec;
    RefPtr<Node> root = Node::create();
    RefPtr<ClippingNode> clip = ClippingNode::create(LayerColor::create({255, 255, 255, 255}, 8, 8).get());
    clip->setAlphaThreshold(0.25f);
    clip->setInverted(true);
    clip->addChild(LayerColor::create({0, 255, 0, 255}, 8, 8));
    root->addChild(clip);
    root->addChild(LayerColor::create({0, 0, 255, 255}, 8, 8)); // after the clip: unclipped

    rec.renderer->beginFrame({64, 64});
    root->visit(*rec.renderer, AffineTransform::identity());
    // Checked before endFrame, because endFrame closes masks left open and would hide a clip that
    // did not close its own.
    EXPECT_EQ(rec.renderer->stencilDepth(), 0);
    rec.renderer->endFrame();
    ASSERT_EQ(rec.passes.size(), 1u);
    const RenderPass& pass = rec.passes[0];
    using K = RenderOp::Kind;
    // An assertion that stops the test, since the checks below index into this exact sequence.
    ASSERT_EQ(kinds(pass), (std::vector{K::Clear, K::StencilBegin, K::Draw, K::StencilContent, K::Draw,
                                        K::StencilEnd, K::Draw}));
    EXPECT_TRUE(pass.ops[1].inverted);
    EXPECT_FLOAT_EQ(pass.ops[2].state.alphaThreshold, 0.25f);
    EXPECT_FALSE(pass.ops[4].state.alphaTested());
    EXPECT_FALSE(pass.ops[6].state.alphaTested());
}

// Opens masks up to the limit, has one more refused, closes a single one by hand and leaves the
// rest to endFrame. The recorded pass must still have a matching end for each begin.
TEST(RendererTest, StencilNestingIsBoundedAndLeftOpenMasksAreClosed) {
    Recorded rec;
    rec.renderer->beginFrame({64, 64});
    for (int i = 0; i < Renderer::kMaxStencilDepth; ++i) {
        ASSERT_TRUE(rec.renderer->beginStencil(false, 1, 0));
        rec.renderer->beginStencilContent(0);
    }
    EXPECT_FALSE(rec.renderer->beginStencil(false, 1, 0));
    rec.renderer->endStencil(0);
    rec.renderer->endFrame();
    ASSERT_EQ(rec.passes.size(), 1u);
    int open = 0, deepest = 0;
    for (const RenderOp& op : rec.passes[0].ops) {
        if (op.kind == RenderOp::Kind::StencilBegin) {
            // A begin carries the number of masks open before it, and its end carries the same
            // number. With two nested masks the levels run 0, 1, 1, 0, which is why open is raised
            // after this check but lowered within the one below.
            EXPECT_EQ(op.level, open);
            deepest = std::max(deepest, ++open);
        }
        if (op.kind == RenderOp::Kind::StencilEnd) {
            EXPECT_EQ(op.level, --open);
        }
    }
    EXPECT_EQ(open, 0);
    EXPECT_EQ(deepest, Renderer::kMaxStencilDepth);
}

// Quad 1 goes to the frame, quad 2 to the target and quad 3 to the frame again. The target's pass
// must reach the backend first, so that the frame can already draw the finished texture.
TEST(RendererTest, RenderTargetInsideAFrameRunsAtOnceWithItsOwnList) {
    Recorded rec;
    RefPtr<Texture2D> target = Texture2D::createRenderTarget(32, 16, false);
    rec.renderer->beginFrame({64, 64});
    rec.renderer->addQuad(tagged(1), nullptr, {}, 0);
    rec.renderer->beginRenderTarget(*target, Color4F{0, 0, 0, 0});
    rec.renderer->addQuad(tagged(2), nullptr, {}, 0);
    rec.renderer->endRenderTarget();
    // One pass before endFrame shows that the target ran when it was closed and did not wait for
    // the frame.
    ASSERT_EQ(rec.passes.size(), 1u);
    rec.renderer->addQuad(tagged(3), nullptr, {}, 0);
    rec.renderer->endFrame();
    ASSERT_EQ(rec.passes.size(), 2u);

    const RenderPass& rt = rec.passes[0];
    EXPECT_EQ(rt.target, target.get());
    EXPECT_TRUE(rt.flipY);
    EXPECT_EQ(rt.world, Rect(0, 0, 32, 16));
    ASSERT_EQ(rt.quads.size(), 1u);
    EXPECT_EQ(rt.quads[0].v[0].x, 2);
    const RenderPass& frame = rec.passes[1];
    EXPECT_EQ(frame.target, nullptr);
    ASSERT_EQ(frame.quads.size(), 2u);
    EXPECT_EQ(frame.quads[1].v[0].x, 3);
    // The frame's statistics count quads 1 and 3; the one drawn into the target is left out.
    EXPECT_EQ(rec.renderer->lastFrameStats().quads, 2);
}

// Two frames of the same size, before and after setView, show that the view alone changes the
// world rectangle from 100 x 200 to 640 x 1136.
TEST(RendererTest, ViewMapsTheWorldIntoTheViewport) {
    Recorded rec;
    rec.renderer->beginFrame({100, 200});
    rec.renderer->endFrame();
    rec.renderer->setView({640, 1136}, Rect(0, 10, 100, 180));
    rec.renderer->beginFrame({100, 200});
    rec.renderer->endFrame();
    ASSERT_EQ(rec.passes.size(), 2u);
    EXPECT_EQ(rec.passes[0].world, Rect(0, 0, 100, 200)); // one unit per pixel until set
    EXPECT_EQ(rec.passes[1].world, Rect(0, 0, 640, 1136));
    EXPECT_EQ(rec.passes[1].viewport, Rect(0, 10, 100, 180));
}

// Each call comes without its opening partner. The quad is dropped, beginStencil answers false,
// and the two end calls hand no pass to the backend.
TEST(RendererTest, NothingIsRecordedOutsideAFrameOrTarget) {
    Recorded rec;
    rec.renderer->addQuad(tagged(1), nullptr, {}, 0);
    EXPECT_FALSE(rec.renderer->beginStencil(false, 1, 0));
    rec.renderer->endRenderTarget();
    rec.renderer->endFrame();
    EXPECT_TRUE(rec.passes.empty());
}

TEST(RendererTest, NullBackendReadsBackTransparentPicturesOfTheRightSize) {
    auto renderer = Renderer::createNull();
    RefPtr<Texture2D> target = Texture2D::createRenderTarget(5, 3, false);
    auto pixels = renderer->readRenderTarget(*target);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 5);
    EXPECT_EQ(pixels->height, 3);
    // Four zero bytes a pixel, 60 in all, so callers get a picture of the size they asked for
    // without any GL.
    EXPECT_EQ(pixels->pixels, std::vector<std::uint8_t>(5 * 3 * 4, 0));
}

} // namespace
} // namespace engine::test
