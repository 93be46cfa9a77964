#include "tests/nodes/NodeTestSupport.h"

#include "engine/nodes/Label.h"

#include <filesystem>

namespace engine::test {
namespace {

class LabelTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        std::filesystem::copy_file(FontRasterizer::fallbackFontPaths().front(),
                                   writableFolder() + "/Game.ttf");
    }
};

TEST_F(LabelTest, RendersItsTextIntoAQuadOfItsOwnSize) {
    RefPtr<Label> label = Label::createWithTTF("Play", "Game.ttf", 40);
    ASSERT_TRUE(label);
    scene_->addChild(label);
    label->setPosition({500, 600});
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 60);
    EXPECT_GT(size.height, 40);
    ASSERT_TRUE(label->getTexture());
    EXPECT_EQ(label->getTexture()->getContentSize(), size);
    EXPECT_EQ(label->getLayout().lines.size(), 1u);
    EXPECT_EQ(countTrace("asset.missing"), 0u);

    label->setColor({0, 255, 0});
    const std::vector<Quad> quads = drawFrame();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].v[1].x - quads[0].v[0].x, size.width, 1e-3);
    EXPECT_NEAR(centreOf(quads[0]).x, 500, 1e-3); // anchored at its centre
    EXPECT_EQ(quads[0].v[0].color, (Color4B{0, 255, 0, 255}));

    // New text re-renders at once; the same text keeps the texture.
    Texture2D* before = label->getTexture();
    label->setString("Play");
    EXPECT_EQ(label->getTexture(), before);
    label->setString("Play again");
    EXPECT_NE(label->getTexture(), before);
    EXPECT_GT(label->getContentSize().width, size.width * 1.5f);
    EXPECT_EQ(label->getString(), "Play again");
}

TEST_F(LabelTest, DimensionsWrapAndAlignmentChangesRerender) {
    RefPtr<Label> label = Label::createWithTTF("one two three four five six", "Game.ttf", 24, {120, 200},
                                               TextHAlign::Center, TextVAlign::Center);
    EXPECT_EQ(label->getContentSize(), Size(120, 200));
    EXPECT_GE(label->getLayout().lines.size(), 2u);
    for (const auto& line : label->getLayout().lines)
        EXPECT_LE(line.width, 120);
    const float centred = label->getLayout().lines[0].left;
    label->setHorizontalAlignment(TextHAlign::Left);
    EXPECT_LT(label->getLayout().lines[0].left, centred);
    label->setDimensions(0, 0);
    EXPECT_EQ(label->getLayout().lines.size(), 1u);
}

TEST_F(LabelTest, MissingFontIsNotedOnceAndTheFallbackDraws) {
    RefPtr<Label> a = Label::createWithTTF("Hi", "Missing.ttf", 30);
    RefPtr<Label> b = Label::createWithTTF("Ho", "Missing.ttf", 30);
    EXPECT_EQ(countMissing("Missing.ttf"), 1u);
    EXPECT_GT(a->getContentSize().width, 0);
    EXPECT_FALSE(b->getLayout().warnings.empty());
}

TEST_F(LabelTest, EffectsGrowThePictureAndEmptyTextDrawsNothing) {
    RefPtr<Label> label = Label::createWithTTF("Go", "Game.ttf", 30);
    scene_->addChild(label);
    const Size plain = label->getContentSize();
    label->enableOutline({0, 0, 0, 255}, 3);
    const Size outlined = label->getContentSize();
    EXPECT_NEAR(outlined.width - plain.width, 6, 1);
    label->enableShadow({0, 0, 0, 128}, {4, -4}, 2);
    EXPECT_GT(label->getContentSize().width, outlined.width);
    label->disableEffect();
    EXPECT_EQ(label->getContentSize(), plain);

    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_TRUE(drawFrame().empty());
}

} // namespace
} // namespace engine::test
