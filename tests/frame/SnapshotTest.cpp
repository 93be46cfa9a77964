/*
 * Checks takeSnapshot, loadSnapshot and writableFile by drawing small coloured squares in a node
 * tree, writing the picture to the test's writable folder and reading pixels back. The fixture
 * builds one scene with an activity layer in it, and tests hang further layers off that. Tests
 * that look at colours first call useGl and skip without a display; the failure and lookup tests
 * run without it. A snapshot must leave the scene as it found it, so positions, scales and
 * visibility are compared afterwards.
 */
#include "frame/Snapshot.h"

#include "app/SettingsKeys.h"
#include "tests/support/GlDirector.h"
#include "tests/support/SceneTest.h"

#include "engine/base/FileUtils.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/Image.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/store/FaultyFileSystem.h"
#include "engine/store/UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>

namespace salon {
namespace {

using engine::Color4B;
using engine::Vec2;

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255}, kClear{0, 0, 0, 0};

// A file that cannot be opened gives an empty string rather than an error.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Decodes straight from disk, past loadSnapshot and its textures, so a test sees what was really
// written. The span only points into bytes, which must live until the decoder returns.
std::optional<engine::Image> decodeFile(const std::string& path) {
    const std::string bytes = readBytes(path);
    return engine::decodePng(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Column x, row y counted from the bottom, as the engine places things.
Color4B pixelUp(const engine::Image& image, int x, int yUp) {
    // Rows are stored from the top, 4 bytes per pixel. In a 100 x 60 picture, (20, 30) lies in
    // stored row 29, at byte (29 * 100 + 20) * 4 = 11680. There is no range check, so x and yUp
    // must lie inside the picture.
    const std::size_t at = (static_cast<std::size_t>(image.height - 1 - yUp) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

::testing::AssertionResult near(Color4B got, Color4B want) {
    // Works in int, so b + 2 cannot wrap at 255. A channel of 253 still matches 255, 252 does not.
    auto off = [](int a, int b) { return a > b + 2 || b > a + 2; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure() << "pixel (" << int(got.r) << "," << int(got.g) << ","
                                             << int(got.b) << "," << int(got.a) << ")";
    return ::testing::AssertionSuccess();
}

class SnapshotTest : public engine::test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene_ = engine::Scene::create();
        root_ = engine::Layer::create();
        scene_->addChild(root_);
    }
    void TearDown() override {
        gl_.reset();
        scene_ = nullptr;
        SceneTest::TearDown();
    }
    // Pixel tests: skipped on a machine without EGL.
    bool useGl() {
        // A failed install drops the director again, so gl_ stays set only while GL is usable. The
        // caller has to skip on false, because the colour checks need real drawing.
        gl_ = std::make_unique<engine::test::GlDirector>();
        std::string error;
        if (gl_->install(64, 64, &error)) return true;
        gl_.reset();
        std::cout << "no EGL display: " << error << "\n";
        return false;
    }

    // A layer under the activity layer, placed and scaled as on a long window.
    engine::Layer* layer(Vec2 at, float scale) {
        // root_ keeps the node alive; the returned pointer is borrowed.
        auto node = engine::Layer::create();
        node->setPosition(at);
        node->setScale(scale);
        root_->addChild(node);
        return node.get();
    }
    static engine::Sprite* square(engine::Node* parent, Color4B colour, Vec2 at) {
        // A solid 10 x 10 texture. The sprite is placed by its centre, so one at (20, 30) covers
        // 15 to 25 across and 25 to 35 up.
        engine::Image image;
        image.width = image.height = 10;
        for (int i = 0; i < 100; ++i)
            image.pixels.insert(image.pixels.end(), {colour.r, colour.g, colour.b, colour.a});
        auto sprite = engine::Sprite::createWithTexture(engine::Texture2D::createWithImage(image).get());
        sprite->setPosition(at);
        parent->addChild(sprite);
        return sprite.get();
    }
    std::string inWritable(const std::string& name) const { return writableFolder() + "/" + name; }

    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<engine::Layer> root_;
    std::unique_ptr<engine::test::GlDirector> gl_;
};

TEST_F(SnapshotTest, LayersAreDrawnAtTheOriginUnsqueezedInOrderAndPutBack) {
    if (!useGl()) GTEST_SKIP();
    engine::UserDefault::instance().setFloatForKey(keys::AdScale, 0.8f);
    // Together with the activity layer's 0.9 this makes 0.8 * 0.9 = 0.72 in height, none of which
    // may reach the picture.
    scene_->setScaleY(0.8f);
    root_->setScaleY(0.9f); // the banner fit squeezes the activity layer too
    // Drawn where it stands, the red square would be centred at x = 100 + 1.7 * 20 = 134, outside
    // a picture 100 wide. It can only show at (20, 30) if the layer's own place and scale are set
    // aside.
    engine::Layer* studio = layer({100, 50}, 1.7f);
    engine::Layer* front = layer({300, 7}, 0.5f);
    square(studio, kRed, {20, 30});
    engine::Sprite* panel = square(studio, kGreen, {50, 30});
    engine::Sprite* beam = square(studio, kBlue, {80, 30});
    // Hidden before the shot and also in its hide list: it tells restoring the earlier visibility
    // apart from simply showing every listed node again.
    beam->setVisible(false);
    square(front, kYellow, {80, 30});
    square(front, kYellow, {20, 10});

    // The fields are file name, picture size, the layers with a list of parts each, and the nodes
    // to hide. An empty list of parts takes the whole layer.
    ASSERT_TRUE(takeSnapshot({"GirlPhotoFrame.png", {100, 60}, {{studio, {}}, {front, {}}}, {panel, beam}}));

    auto picture = decodeFile(inWritable("GirlPhotoFrame.png"));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 100);
    ASSERT_EQ(picture->height, 60);
    EXPECT_TRUE(near(pixelUp(*picture, 20, 30), kRed));
    // Near the square's lower left corner. With the 0.72 squeeze the square would end at 35 * 0.72
    // = 25.2 and miss row 26.
    EXPECT_TRUE(near(pixelUp(*picture, 16, 26), kRed));
    EXPECT_TRUE(near(pixelUp(*picture, 50, 30), kClear)) << "a hidden node shows";
    EXPECT_TRUE(near(pixelUp(*picture, 80, 30), kYellow)) << "the later layer is drawn over the earlier";
    EXPECT_TRUE(near(pixelUp(*picture, 20, 10), kYellow));
    EXPECT_TRUE(near(pixelUp(*picture, 40, 50), kClear)) << "the picture starts transparent";

    EXPECT_EQ(studio->getPosition(), Vec2(100, 50));
    EXPECT_FLOAT_EQ(studio->getScaleX(), 1.7f);
    EXPECT_FLOAT_EQ(front->getScaleY(), 0.5f);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(beam->isVisible());
    EXPECT_FLOAT_EQ(scene_->getScaleY(), 0.8f);
    EXPECT_EQ(countTrace("snapshot.error"), 0u);
    EXPECT_NE(findTrace("file.write", "path", "GirlPhotoFrame.png"), nullptr);
}

TEST_F(SnapshotTest, PartsAreDrawnAloneAtTheirPlaceInTheLayer) {
    if (!useGl()) GTEST_SKIP();
    // The layer's own place and scale are set aside, but a group's offset inside it counts: the
    // strand shows at 10 + 5 = 15 on both axes.
    engine::Layer* hair = layer({40, 40}, 2.0f);
    auto group = engine::Node::create();
    group->setPosition(10, 10);
    hair->addChild(group);
    engine::Sprite* strand = square(group.get(), kRed, {5, 5});
    engine::Sprite* face = square(hair, kGreen, {40, 15});
    engine::Sprite* pin = square(hair, kBlue, {60, 15});
    // Asked for below although it is not in the hair layer; it must be left out, not drawn at its
    // own (5, 5).
    engine::Sprite* elsewhere = square(root_.get(), kYellow, {5, 5});

    ASSERT_TRUE(takeSnapshot({"HairPhoto.png", {80, 30}, {{hair, {strand, pin, elsewhere}}}, {}}));
    auto picture = decodeFile(inWritable("HairPhoto.png"));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(near(pixelUp(*picture, 15, 15), kRed));
    EXPECT_TRUE(near(pixelUp(*picture, 60, 15), kBlue));
    EXPECT_TRUE(near(pixelUp(*picture, 40, 15), kClear)) << "a part not asked for shows";
    EXPECT_TRUE(near(pixelUp(*picture, 5, 5), kClear)) << "a node outside the layer shows";
    // Parts left out of the picture must be visible in the scene again afterwards.
    EXPECT_TRUE(face->isVisible());
}

TEST_F(SnapshotTest, ANewPictureReplacesTheFileAndTheLoadedTexture) {
    if (!useGl()) GTEST_SKIP();
    engine::Layer* hair = layer({0, 0}, 1.0f);
    engine::Sprite* colour = square(hair, kRed, {5, 5});
    ASSERT_TRUE(takeSnapshot({"HairPhoto.png", {10, 10}, {{hair, {}}}, {}}));
    // Held to the end of the test, so the old texture stays alive and its address cannot be
    // reused; otherwise comparing the two pointers would prove nothing.
    auto first = loadSnapshot("HairPhoto.png");
    ASSERT_TRUE(first);
    EXPECT_TRUE(near(pixelUp(*first->image(), 5, 5), Color4B{255, 0, 0, 255}));

    colour->setVisible(false);
    square(hair, kGreen, {5, 5});
    ASSERT_TRUE(takeSnapshot({"HairPhoto.png", {10, 10}, {{hair, {}}}, {}}));
    // The file name is the same as before, so a texture still cached from the first load would
    // show red here.
    auto second = loadSnapshot("HairPhoto.png");
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    EXPECT_TRUE(near(pixelUp(*second->image(), 5, 5), kGreen));
    EXPECT_FALSE(std::filesystem::exists(inWritable("HairPhoto.png.tmp")));
}

TEST_F(SnapshotTest, AFailedPictureIsReportedAndKeepsTheEarlierFile) {
    engine::Layer* studio = layer({0, 0}, 1.0f);
    // A good picture comes first, so that each failure below has a file it could spoil.
    ASSERT_TRUE(takeSnapshot({"GirlPhotoFrame.png", {16, 16}, {{studio, {}}}, {}}));
    const std::string earlier = readBytes(inWritable("GirlPhotoFrame.png"));
    ASSERT_FALSE(earlier.empty());

    struct Case {
        const char* what;
        Snapshot shot;
        bool fullDisk;
    };
    const Case cases[] = {
        {"no layer", {"GirlPhotoFrame.png", {16, 16}, {}, {}}, false},
        {"a null layer", {"GirlPhotoFrame.png", {16, 16}, {{nullptr, {}}}, {}}, false},
        {"no size", {"GirlPhotoFrame.png", {0, 16}, {{studio, {}}}, {}}, false},
        {"a full disk", {"GirlPhotoFrame.png", {16, 16}, {{studio, {}}}, {}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearTrace();
        // A fresh file system for each case; failFrom(0) makes it fail from the first operation
        // on. readBytes uses a plain stream and so still reads the real file.
        auto faulty = std::make_shared<engine::FaultyFileSystem>();
        if (c.fullDisk) faulty->failFrom(0);
        engine::FileUtils::instance().setFileSystem(faulty);
        // Away from the origin, so a shot that moved the layer and then gave up would be noticed.
        studio->setPosition(7, 9);
        EXPECT_FALSE(takeSnapshot(c.shot));
        // ASSERT, because the next line dereferences the last trace entry.
        ASSERT_EQ(countTrace("snapshot.error"), 1u);
        EXPECT_EQ(lastTrace("snapshot.error")->get("file"), "GirlPhotoFrame.png");
        EXPECT_EQ(countTrace("file.write"), 0u);
        EXPECT_EQ(readBytes(inWritable("GirlPhotoFrame.png")), earlier);
        EXPECT_EQ(studio->getPosition(), Vec2(7, 9));
    }
    EXPECT_FALSE(takeSnapshot({"", {16, 16}, {{studio, {}}}, {}}));
}

TEST_F(SnapshotTest, APictureIsFoundInTheWritableFolderOnlyAndABrokenOneIsNotShown) {
    auto& files = engine::FileUtils::instance();
    // Not found is an empty path, and loading then gives null; neither counts as an error.
    EXPECT_EQ(writableFile("HairPhoto.png"), "");
    EXPECT_EQ(loadSnapshot("HairPhoto.png"), nullptr);
    EXPECT_EQ(countTrace("note"), 0u) << "a missing photo is a normal state";

    std::ofstream(inWritable("HairPhoto.png")) << "not a picture";
    EXPECT_EQ(writableFile("HairPhoto.png"), inWritable("HairPhoto.png"))
        << "one '/' between folder and name";
    // With the slash already at the end of the folder the path must come out the same, without a
    // doubled '/'.
    files.setWritablePath(writableFolder() + "/");
    EXPECT_EQ(writableFile("HairPhoto.png"), inWritable("HairPhoto.png"));
    // Loaded twice, so that the single note counted below shows repeats stay quiet.
    EXPECT_EQ(loadSnapshot("HairPhoto.png"), nullptr);
    EXPECT_EQ(loadSnapshot("HairPhoto.png"), nullptr);
    EXPECT_EQ(countTrace("note"), 1u) << "a broken photo is said once";
    EXPECT_EQ(countTrace("asset.missing"), 0u);

    // An empty writable path means the current folder, never the root.
    const auto here = std::filesystem::current_path();
    // The current folder belongs to the whole process, so the last line puts it back. The checks
    // in between are EXPECT, which lets the test run on to that line after a mismatch.
    std::filesystem::current_path(writableFolder());
    // Joining folder, '/' and name blindly would give a path in the root; the bare name is
    // expected instead, and a picture that is not there still gives an empty path.
    files.setWritablePath("");
    EXPECT_EQ(writableFile("HairPhoto.png"), "HairPhoto.png");
    EXPECT_EQ(writableFile("GirlPhotoFrame.png"), "");
    std::filesystem::current_path(here);
}

} // namespace
} // namespace salon
