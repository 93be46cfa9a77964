// Pixels drawn through the GLES2 backend on a headless context.
#include "tests/render/RenderTestSupport.h"

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include "engine/base/FileUtils.h"
#include "engine/store/FaultyFileSystem.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SALON_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The query sits in an inner #if because a preprocessor without __has_feature could not parse a
// call to it, even behind a defined() in the same expression.
#define SALON_ADDRESS_SANITIZER 1
#endif
#endif

namespace engine::test {
namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255}, kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

struct Probe {
    int x, y; // engine pixel (column, row from the bottom)
    Color4B colour;
};

// Probes count rows from the bottom, hence pixelUp(). A wrong pixel does not stop the loop, so one
// run lists each miss with its own coordinates.
void expectPixels(const Image& frame, const std::vector<Probe>& probes, const std::string& what) {
    for (const Probe& p : probes)
        EXPECT_TRUE(colourNear(pixelUp(frame, p.x, p.y), p.colour))
            << what << " at (" << p.x << "," << p.y << ")";
}

// An 8 x 8 quadrant picture: red top left, green top right, blue bottom
// left, yellow bottom right.
RefPtr<Texture2D> quadrants() {
    return Texture2D::createWithImage(quadrantImage(8, 8));
}

using GlSpriteTest = GlPixelTest;

TEST_F(GlSpriteTest, AnchorScaleRotationFlipAndOpacityLandWhereExpected) {
    // Each case states where a sprite should land. Unless setUp changes it, the anchor is the
    // middle: placed at (32, 32), the 8 x 8 picture covers 28 to 35 on both axes, and the probes
    // at 27 and 36 are just outside.
    struct Case {
        const char* name;
        std::function<void(Sprite&)> setUp;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"anchor at the bottom left",
         [](Sprite& s) {
             // With this anchor the picture's corner is on (10, 20), so it fills columns 10 to 17
             // and rows 20 to 27; the four black probes lie one pixel beyond each side.
             s.setAnchorPoint({0, 0});
             s.setPosition(10, 20);
         },
         {{11, 21, kBlue},
          {17, 21, kYellow},
          {11, 27, kRed},
          {17, 27, kGreen},
          {9, 21, kBlack},
          {18, 21, kBlack},
          {11, 19, kBlack},
          {11, 28, kBlack}}},
        {"anchor in the middle",
         [](Sprite& s) { s.setPosition(32, 32); },
         {{28, 28, kBlue}, {35, 35, kGreen}, {27, 32, kBlack}, {36, 32, kBlack}}},
        {"scale per axis",
         [](Sprite& s) {
             s.setAnchorPoint({0, 0});
             s.setPosition(4, 4);
             // The size becomes 16 x 24, so columns 4 to 19 and rows 4 to 27 are covered, and
             // column 20 and row 28 are the first ones free.
             s.setScale(2, 3);
         },
         {{5, 5, kBlue},
          {19, 5, kYellow},
          {5, 27, kRed},
          {19, 27, kGreen},
          {20, 5, kBlack},
          {5, 28, kBlack}}},
        {"rotation is clockwise",
         [](Sprite& s) {
             s.setAnchorPoint({0, 0});
             s.setPosition(32, 32);
             // A point (x, y) of the picture lands at (32 + y, 32 - x). So (1.5, 5.5) in the red
             // quarter goes to (37.5, 30.5), the middle of the first probed pixel.
             s.setRotation(90);
         },
         // Turned a quarter clockwise about its bottom-left corner, the
         // picture hangs below and to the right of it, top left now top right.
         {{37, 30, kRed}, {37, 25, kGreen}, {33, 30, kBlue}, {33, 25, kYellow}, {33, 33, kBlack}}},
        {"flipped on x",
         [](Sprite& s) {
             s.setAnchorPoint({0, 0});
             s.setPosition(10, 10);
             // The flip swaps the colours within the rectangle and does not turn the picture about
             // its anchor: it still covers 10 to 17, with yellow now where blue was.
             s.setFlippedX(true);
         },
         {{11, 11, kYellow}, {17, 17, kRed}}},
        {"flipped on y",
         [](Sprite& s) {
             s.setAnchorPoint({0, 0});
             s.setPosition(10, 10);
             s.setFlippedY(true);
         },
         {{11, 11, kRed}, {17, 17, kYellow}}},
        {"opacity scales the colour over black",
         [](Sprite& s) {
             s.setAnchorPoint({0, 0});
             s.setPosition(10, 10);
             // Over opaque black, blue comes out as 255 * 128 / 255 = 128, while the frame's own
             // alpha stays 255.
             s.setOpacity(128);
         },
         {{11, 11, {0, 0, 128, 255}}, {17, 17, {0, 128, 0, 255}}}},
        {"colour tints",
         [](Sprite& s) {
             s.setAnchorPoint({0, 0});
             s.setPosition(10, 10);
             // The tint multiplies channel by channel: yellow loses its green and shows red, blue
             // stays as it is, and green is left with nothing.
             s.setColor({255, 0, 255});
         },
         {{17, 11, kRed}, {11, 11, kBlue}, {17, 17, kBlack}}},
    };
    RefPtr<Texture2D> texture = quadrants();
    for (const Case& c : cases) {
        // Nodes are made anew for each case, so no transform carries over. The texture can be
        // shared because none of these cases changes it.
        RefPtr<Node> root = Node::create();
        RefPtr<Sprite> sprite = Sprite::createWithTexture(texture.get());
        c.setUp(*sprite);
        root->addChild(sprite);
        expectPixels(drawFrame(*root), c.probes, c.name);
    }
}

TEST_F(GlSpriteTest, RotatedSheetFrameDrawsUpright) {
    // A 6 x 4 picture packed turned 90 degrees clockwise at (3, 2) of a
    // 16 x 16 atlas: the packed region is 4 wide and 6 high.
    const Image upright = quadrantImage(6, 4);
    Image atlas = solidImage(16, 16, {0, 0, 0, 0});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // A quarter turn clockwise makes the top row the right-hand column. Source (0, 0) goes
            // to (6, 2), the top right corner of the region that spans columns 3 to 6 and rows 2
            // to 7.
            const int ax = 3 + (4 - 1 - y), ay = 2 + x;
            std::copy_n(upright.row(y) + x * 4, 4, atlas.row(ay) + ax * 4);
        }
    writeAsset("sheet.png", atlas);
    // The frame's size is given upright, as 6 x 4, though it takes up 4 x 6 in the atlas; the
    // rotated flag is what says that the two are swapped.
    writeAssetText("sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>turned.png</key><dict>
      <key>frame</key><string>{{3,2},{6,4}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{0,0},{6,4}}</string>
      <key>sourceSize</key><string>{6,4}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet.png</string>
    <key>size</key><string>{16,16}</string>
  </dict>
</dict></plist>)");
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));

    RefPtr<Node> root = Node::create();
    RefPtr<Sprite> sprite = Sprite::create("turned.png");
    ASSERT_EQ(sprite->getContentSize(), Size(6, 4));
    // Nearest sampling keeps the enlarged texels sharp, so that a sample is not mixed with its
    // neighbours or with the empty atlas around them.
    sprite->getTexture()->setAntiAliased(false);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(10, 10);
    sprite->setScale(2);
    root->addChild(sprite);
    // Doubled, the picture covers columns 10 to 21 and rows 10 to 17. Source rows count from the
    // top and screen rows from the bottom, hence the 3 - y below.
    const Image frame = drawFrame(*root);
    // Each source pixel covers 2 x 2 screen pixels; sample their centres.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_TRUE(colourNear(pixelUp(frame, 10 + 2 * x, 10 + 2 * (3 - y)), pixelAt(upright, x, y), 8))
                << "source pixel (" << x << "," << y << ")";
}

TEST_F(GlSpriteTest, QuadsBeyondOneIndexRangeLandWhereExpected) {
    // A one-texture run that stops just short of what one draw call can
    // hold, then a run that straddles that boundary, then draws of a quad
    // each: every draw after the first starts past the first index range.
    RefPtr<Texture2D> red = Texture2D::createWithImage(solidImage(1, 1, kRed));
    RefPtr<Texture2D> green = Texture2D::createWithImage(solidImage(1, 1, kGreen));
    RefPtr<Texture2D> blue = Texture2D::createWithImage(solidImage(1, 1, kBlue));
    RefPtr<Node> root = Node::create();
    // A one-texel picture scaled by size gives a square of that many pixels with its lower left
    // corner at (x, y).
    auto add = [&](Texture2D* texture, float x, float y, float size) {
        RefPtr<Sprite> s = Sprite::createWithTexture(texture);
        s->setAnchorPoint({0, 0});
        s->setPosition(x, y);
        s->setScale(size);
        root->addChild(s);
    };
    // These quads lie on top of each other in a 2 x 2 corner. It is their number that matters:
    // they leave three places free in the first index range.
    for (int i = 0; i < Renderer::kMaxQuadsPerDraw - 3; ++i)
        add(red.get(), 0, 0, 2);
    std::vector<Probe> probes = {{1, 1, kRed}, {3, 1, kBlack}};
    for (int i = 0; i < 12; ++i) {
        // Six green quads in one draw, then blue and green by turns.
        const Color4B colour = i < 6 || i % 2 ? kGreen : kBlue;
        // The squares stand in two rows, at 20 and 28, six to a row and 6 pixels apart. Each is 4
        // wide, which leaves a gap for the black probe at px + 4.
        const float x = 2.0f + 6.0f * static_cast<float>(i % 6), y = 20.0f + 8.0f * static_cast<float>(i / 6);
        add(colour == kGreen ? green.get() : blue.get(), x, y, 4);
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        probes.push_back({px + 1, py + 1, colour});
        probes.push_back({px + 3, py + 3, colour});
        probes.push_back({px + 4, py + 2, kBlack});
    }
    const Image frame = drawFrame(*root);
    // One draw for the red run, one for the six green quads although they cross the end of the
    // range, and six for the single quads: 1 + 1 + 6 = 8.
    EXPECT_EQ(renderer().lastFrameStats().drawCalls, 8);
    expectPixels(frame, probes, "quads past the first index range");
}

TEST_F(GlSpriteTest, DesignResolutionFitScalesTheWorldIntoTheFramebuffer) {
    Director& director = Director::instance();
    // The renderer moves to the director here, so the rest of the test has to go through
    // director.renderer() instead of the fixture's renderer().
    director.setRenderer(std::move(renderer_));
    director.setFrameSize({kSize, kSize});
    // The frame is 32 design units across and each takes two pixels, so the 16 x 8 layer reaches
    // up to column 31 and row 15.
    director.setDesignResolutionSize(32, 32, ResolutionPolicy::EXACT_FIT);
    RefPtr<Scene> scene = Scene::create();
    RefPtr<LayerColor> layer = LayerColor::create(kRed, 16, 8);
    scene->addChild(layer);
    director.runWithScene(scene);
    director.stepFrame(1.0 / 60);

    auto frame = director.renderer().readFramebuffer();
    ASSERT_TRUE(frame);
    expectPixels(*frame, {{0, 0, kRed}, {31, 15, kRed}, {32, 0, kBlack}, {0, 16, kBlack}}, "fitted layer");
    // The picture comes back top row first: the layer is in the last rows.
    EXPECT_TRUE(colourNear(pixelAt(*frame, 0, kSize - 1), kRed));
    EXPECT_TRUE(colourNear(pixelAt(*frame, 0, 0), kBlack));

    const std::string shot = root_ + "/shot.png";
    ASSERT_TRUE(director.renderer().saveFramebufferPng(shot));
    std::ifstream in(shot, std::ios::binary);
    auto decoded = decodePng(std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, frame->pixels);
    // Saving a screenshot must not appear in the trace as a file write.
    EXPECT_EQ(countTrace("file.write"), 0u);
}

using GlRenderTextureTest = GlPixelTest;

TEST_F(GlRenderTextureTest, EraseBlendFactorsClearAPaintedTarget) {
    // A 16 x 16 target painted at `paintOpacity`; an eraser covering its left
    // half with `eraserAlpha` and the given factors. Premultiplied colour in,
    // premultiplied colour read back.
    struct Case {
        const char* name;
        BlendFunc blend;
        std::uint8_t paintOpacity, eraserAlpha;
        Color4B left; // the erased half; the right half keeps the paint
    };
    // The result is the eraser times ZERO plus the target times the second factor. A half eraser
    // leaves 255 * (1 - 128 / 255) = 127. With ONE_MINUS_DST_ALPHA the target's own alpha decides:
    // opaque paint goes to 0, and paint of 128 keeps 128 * (1 - 128 / 255), about 64, whatever the
    // eraser's alpha.
    const std::vector<Case> cases = {
        {"ZERO, ONE_MINUS_SRC_ALPHA with an opaque eraser clears",
         {blend::ZERO, blend::ONE_MINUS_SRC_ALPHA},
         255,
         255,
         {0, 0, 0, 0}},
        {"ZERO, ONE_MINUS_SRC_ALPHA with a half eraser halves",
         {blend::ZERO, blend::ONE_MINUS_SRC_ALPHA},
         255,
         128,
         {127, 0, 0, 127}},
        {"ZERO, ONE_MINUS_DST_ALPHA clears opaque paint",
         {blend::ZERO, blend::ONE_MINUS_DST_ALPHA},
         255,
         255,
         {0, 0, 0, 0}},
        {"ZERO, ONE_MINUS_DST_ALPHA keeps what half paint leaves",
         {blend::ZERO, blend::ONE_MINUS_DST_ALPHA},
         128,
         10,
         {64, 0, 0, 64}},
    };
    // At 8 x 16 and with its anchor in the corner, the eraser covers exactly the left half of the
    // target.
    RefPtr<Texture2D> eraserPicture = Texture2D::createWithImage(solidImage(8, 16, {255, 255, 255, 255}));
    for (const Case& c : cases) {
        RefPtr<RenderTexture> target = RenderTexture::create(16, 16);
        ASSERT_TRUE(target);
        target->setRenderer(&renderer());
        RefPtr<LayerColor> paint = LayerColor::create({255, 0, 0, c.paintOpacity}, 16, 16);
        RefPtr<Sprite> eraser = Sprite::createWithTexture(eraserPicture.get());
        eraser->setAnchorPoint({0, 0});
        eraser->setOpacity(c.eraserAlpha);
        eraser->setBlendFunc(c.blend);

        // The eraser has to come after the paint and before end(), as its factors act on what the
        // target already holds.
        target->beginWithClear(0, 0, 0, 0);
        target->render(paint.get());
        target->render(eraser.get());
        target->end();
        auto pixels = renderer().readRenderTarget(*target->getTexture());
        ASSERT_TRUE(pixels);
        const Color4B paintColour = premultipliedColor({255, 0, 0}, c.paintOpacity);
        // The first and last rows are both sampled, at column 2 under the eraser and at column 12
        // beside it.
        for (int y : {0, 15}) {
            EXPECT_TRUE(colourNear(pixelAt(*pixels, 2, y), c.left)) << c.name;
            EXPECT_TRUE(colourNear(pixelAt(*pixels, 12, y), paintColour)) << c.name << " (untouched half)";
        }
    }
}

TEST_F(GlRenderTextureTest, ScreenshotReadLaterHoldsItsOwnFrame) {
    // Shots are read when the next frame begins, the framebuffer is read,
    // or at the end; painting a render target in between changes nothing.
    RefPtr<LayerColor> red = LayerColor::create(kRed, kSize, kSize), green = LayerColor::create(kGreen, 8, 8);
    RefPtr<LayerColor> blue = LayerColor::create(kBlue, kSize, kSize);
    RefPtr<RenderTexture> canvas = RenderTexture::create(16, 16);
    canvas->setRenderer(&renderer());
    // This draws a frame without reading it back. drawFrame() returns the pixels, and reading the
    // framebuffer is one of the events that complete a pending shot, which would spoil the check
    // that the first shot is still unread.
    auto frameOf = [&](Node& root) {
        renderer().beginFrame(context_->framebufferSize());
        root.visit(renderer(), AffineTransform::identity());
        renderer().endFrame();
    };
    auto shotColour = [&](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        auto decoded = decodePng(bytes);
        // A file that cannot be decoded yields a colour that matches none of the expected ones, so
        // the comparison fails and no empty result is dereferenced.
        return decoded ? pixelAt(*decoded, 5, 5) : Color4B{1, 2, 3, 4};
    };
    const std::string first = root_ + "/first.png", second = root_ + "/second.png",
                      third = root_ + "/third.png";
    frameOf(*red);
    auto a = renderer().saveFramebufferPngLater(first);
    ASSERT_TRUE(a);
    // Nothing has been fetched yet, so the red pixels are still waiting in the framebuffer while
    // the canvas below is painted.
    EXPECT_FALSE(a->read);
    canvas->beginWithClear(0, 0, 0, 1);
    canvas->render(green.get());
    canvas->end();
    frameOf(*blue); // reads the red frame first
    ASSERT_TRUE(a->read && a->ticket);
    auto b = renderer().saveFramebufferPngLater(second);
    ASSERT_TRUE(b);
    const Image now = *renderer().readFramebuffer(); // reads the blue frame for the shot too
    EXPECT_TRUE(b->read && b->ticket);
    // No frame comes in between, so this shot shows the blue frame again; finishFramebufferShots()
    // is the third way of getting a shot read.
    auto c = renderer().saveFramebufferPngLater(third);
    renderer().finishFramebufferShots();
    ASSERT_TRUE(c->read && c->ticket);
    // The read flag says that the pixels have been fetched, not that the file is there. The ticket
    // must be waited for before shotColour() opens the path.
    for (const auto& shot : {a, b, c})
        EXPECT_TRUE(shot->ticket->wait()) << shot->path;
    EXPECT_TRUE(colourNear(shotColour(first), kRed));
    EXPECT_TRUE(colourNear(shotColour(second), kBlue));
    EXPECT_TRUE(colourNear(shotColour(third), kBlue));
    EXPECT_TRUE(colourNear(pixelAt(now, 5, 5), kBlue));
}

TEST_F(GlRenderTextureTest, SavedPngReadsBackWithTheSamePixelsAndReplacesTheEarlierFile) {
    RefPtr<RenderTexture> target = RenderTexture::create(16, 8);
    target->setRenderer(&renderer());
    RefPtr<Texture2D> texture = Texture2D::createWithImage(quadrantImage(16, 8));
    RefPtr<Sprite> picture = Sprite::createWithTexture(texture.get());
    picture->setAnchorPoint({0, 0});
    RefPtr<LayerColor> veil = LayerColor::create({255, 255, 255, 128}, 4, 4); // a half-transparent corner

    // This first picture is drawn just to be wiped. If clear() did nothing, its colours would show
    // at the probes outside the veil.
    target->beginWithClear(0, 0, 0, 0);
    target->render(picture.get());
    target->end();
    target->clear(0, 0, 0, 0);
    target->begin();
    target->render(veil.get());
    target->end();
    // Cleared in between: only the veil is left, over transparency.
    ASSERT_TRUE(target->saveToFile("photo.png"));
    const std::string path = writable_ + "/photo.png";
    FileUtils::instance().finishWrites(); // the file is read below past the engine
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        auto decoded = decodePng(bytes);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->width, 16);
        ASSERT_EQ(decoded->height, 8);
        // The veil fills the lowest four rows, which are rows 4 to 7 of an image counted from the
        // top. The file holds straight colour: white stays 255 at alpha 128, where premultiplied
        // white would be 128.
        EXPECT_TRUE(colourNear(pixelAt(*decoded, 0, 7), {255, 255, 255, 128}));
        EXPECT_TRUE(colourNear(pixelAt(*decoded, 3, 4), {255, 255, 255, 128}));
        EXPECT_EQ(pixelAt(*decoded, 4, 7).a, 0);
        EXPECT_EQ(pixelAt(*decoded, 0, 0).a, 0);
    }
    // This sprite lives to the end of the test and holds on to the first picture's texture, so the
    // pointer compared with it below cannot be a reused address.
    RefPtr<Sprite> shown = Sprite::create("photo.png");
    ASSERT_EQ(shown->getContentSize(), Size(16, 8));

    target->beginWithClear(0, 0, 0, 0);
    target->render(picture.get());
    target->end();
    ASSERT_TRUE(target->saveToFile("photo.png"));
    FileUtils::instance().finishWrites();
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto decoded = decodePng(bytes);
    ASSERT_TRUE(decoded);
    const Image expected = quadrantImage(16, 8);
    EXPECT_EQ(decoded->pixels, expected.pixels);
    // The new contents are written under a name ending in .tmp and then renamed over the earlier
    // file; nothing may be left under that name.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // A sprite made after the save shows the new picture, not a cached old one.
    RefPtr<Sprite> fresh = Sprite::create("photo.png");
    EXPECT_NE(fresh->getTexture(), shown->getTexture());
    EXPECT_EQ(countTrace("file.write", "path", "photo.png"), 2u);
}

// Passes everything to the real file system; each rename first waits a
// little, so that a write in the background is still under way when the
// test reads.
class SlowRenames final : public FileSystem {
public:
    ReadResult readFile(const std::string& p, std::size_t max) override { return real_->readFile(p, max); }
    bool isFile(const std::string& p) override { return real_->isFile(p); }
    bool isFolder(const std::string& p) override { return real_->isFolder(p); }
    bool exists(const std::string& p) override { return real_->exists(p); }
    Handle openForWrite(const std::string& p) override { return real_->openForWrite(p); }
    bool write(Handle f, std::string_view d) override { return real_->write(f, d); }
    bool sync(Handle f) override { return real_->sync(f); }
    bool close(Handle f) override { return real_->close(f); }
    bool rename(const std::string& from, const std::string& to) override {
        // The wait holds up the step that puts a finished file under its real name, so until then
        // a reader of that path finds the earlier file, or none.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return real_->rename(from, to);
    }
    bool syncFolder(const std::string& p) override { return real_->syncFolder(p); }
    bool remove(const std::string& p) override { return real_->remove(p); }
    bool makeFolders(const std::string& p) override { return real_->makeFolders(p); }

private:
    std::shared_ptr<FileSystem> real_ = FileSystem::real();
};

TEST_F(GlRenderTextureTest, PhotoSavedAndLoadedRightAfterShowsTheNewPicture) {
    FileUtils::instance().setFileSystem(std::make_shared<SlowRenames>());
    RefPtr<RenderTexture> target = RenderTexture::create(8, 8);
    target->setRenderer(&renderer());
    // Each round paints the target anew, saves it and loads it at once, as
    // the next scene does; the first round has no earlier file at all.
    const Color4B colours[] = {kRed, kGreen, kBlue};
    for (const Color4B& colour : colours) {
        target->beginWithClear(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1);
        target->end();
        ASSERT_TRUE(target->saveToFile("HairPhoto.png"));
        // No finishWrites() comes between saving and loading. The sprite must show the new colour
        // although the file under that name may still be the old one, or be missing in the first
        // round.
        RefPtr<Sprite> photo = Sprite::create("HairPhoto.png");
        ASSERT_TRUE(photo && photo->getTexture());
        const Image* pixels = photo->getTexture()->image();
        ASSERT_TRUE(pixels);
        EXPECT_TRUE(colourNear(pixelAt(*pixels, 3, 3), colour));
    }
    EXPECT_EQ(countTrace("file.write", "path", "HairPhoto.png"), 3u);
}

TEST_F(GlRenderTextureTest, FailedPhotoWriteKeepsTheEarlierFileAndIsReportedOnce) {
    auto faulty = std::make_shared<FaultyFileSystem>();
    FileUtils::instance().setFileSystem(faulty);
    RefPtr<RenderTexture> target = RenderTexture::create(8, 8);
    target->setRenderer(&renderer());
    target->beginWithClear(1, 0, 0, 1);
    target->end();
    ASSERT_TRUE(target->saveToFile("HairPhoto.png"));
    FileUtils::instance().finishWrites();
    ASSERT_EQ(countTrace("file.error"), 0u);

    // Every step of the second write fails, from opening the file on.
    faulty->failFrom(faulty->calls());
    target->beginWithClear(0, 0, 1, 1);
    target->end();
    ::testing::internal::CaptureStderr();
    // saveToFile() still returns true here: the failure belongs to the write that follows and
    // comes out by the time finishWrites() is done.
    ASSERT_TRUE(target->saveToFile("HairPhoto.png"));
    FileUtils::instance().finishWrites();
    FileUtils::instance().reportFinishedWrites(); // nothing more to say
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Healed before the checks, so that loading the earlier file below does not meet the failing
    // calls.
    faulty->heal();

    EXPECT_EQ(countTrace("file.error", "path", "HairPhoto.png"), 1u);
    // One line in all, so the second call that reports finished writes must have added nothing.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("HairPhoto.png"), std::string::npos) << said;
    EXPECT_NE(said.find("earlier file is kept"), std::string::npos) << said;
    RefPtr<Sprite> photo = Sprite::create("HairPhoto.png");
    ASSERT_TRUE(photo && photo->getTexture() && photo->getTexture()->image());
    EXPECT_TRUE(colourNear(pixelAt(*photo->getTexture()->image(), 3, 3), kRed));
    EXPECT_FALSE(std::filesystem::exists(writable_ + "/HairPhoto.png.tmp"));
}

TEST_F(GlRenderTextureTest, TargetShownThroughItsSpriteIsUpright) {
    RefPtr<RenderTexture> target = RenderTexture::create(8, 8);
    target->setRenderer(&renderer());
    RefPtr<Texture2D> texture = quadrants();
    RefPtr<Sprite> picture = Sprite::createWithTexture(texture.get());
    picture->setAnchorPoint({0, 0});
    target->beginWithClear(0, 0, 0, 0);
    target->render(picture.get());
    target->end();

    RefPtr<Node> root = Node::create();
    // The 8 x 8 target therefore covers 16 to 23 on both axes, and a picture shown upside down
    // would swap blue with red.
    target->setPosition(20, 20); // the picture is centred on the node
    root->addChild(target);
    expectPixels(drawFrame(*root), {{17, 17, kBlue}, {22, 17, kYellow}, {17, 22, kRed}, {22, 22, kGreen}},
                 "render target sprite");
}

using GlClippingTest = GlPixelTest;

TEST_F(GlClippingTest, StencilAlphaThresholdAndInversionChooseWhereContentShows) {
    // A 16 x 16 stencil picture centred at (32, 32): an opaque 8 x 8 core,
    // a ring of alpha 40 around it, and fully transparent corners.
    const Image stencilPicture = makeImage(16, 16, [](int x, int y) -> Color4B {
        // Doubling keeps the distance from the centre, 7.5, a whole number. d < 8 holds for
        // columns 4 to 11, the core, and d < 12 for 2 to 13, which adds the ring; beyond is a
        // transparent border two pixels wide.
        const int d = std::max(std::abs(2 * x - 15), std::abs(2 * y - 15)); // 1..15
        if (d < 8) return {255, 255, 255, 255};
        if (d < 12) return {255, 255, 255, 40};
        return {0, 0, 0, 0};
    });
    enum Region { Outside, Corner, Ring, Core };
    const std::vector<std::pair<Region, Vec2>> samples = {
        {Outside, {5, 5}}, {Corner, {25, 25}}, {Ring, {27, 32}}, {Core, {32, 32}}};
    struct Case {
        bool inverted;
        float threshold;
        std::vector<Region> visible;
    };
    // Alpha 40 is about 0.16 of full, above a threshold of 0 and below 0.5, so the ring belongs to
    // the stencil in the first two cases and drops out in the next two. A threshold of 1 turns the
    // test off, and even the transparent texels count.
    const std::vector<Case> cases = {
        {true, 0, {Outside, Corner}},          // everywhere but the stencil's pixels
        {false, 0, {Ring, Core}},              // only on them
        {false, 0.5f, {Core}},                 // only where alpha is above a half
        {true, 0.5f, {Outside, Corner, Ring}}, //
        {false, 1, {Corner, Ring, Core}},      // no alpha test: the whole quad
    };
    RefPtr<Texture2D> texture = Texture2D::createWithImage(stencilPicture);
    for (const Case& c : cases) {
        RefPtr<Node> root = Node::create();
        RefPtr<Sprite> stencil = Sprite::createWithTexture(texture.get());
        stencil->setPosition(32, 32);
        RefPtr<ClippingNode> clip = ClippingNode::create(stencil.get());
        clip->setInverted(c.inverted);
        clip->setAlphaThreshold(c.threshold);
        // The content fills the frame, so whatever is missing from the picture was taken away by
        // the stencil.
        clip->addChild(LayerColor::create(kGreen, kSize, kSize));
        root->addChild(clip);
        // Drawn after the clipping node: not clipped.
        RefPtr<LayerColor> after = LayerColor::create(kBlue, 2, 2);
        // This small layer sits outside the stencil picture. If the stencil test stayed on after
        // the node, it would vanish in the cases that are not inverted.
        after->setPosition(62, 62);
        root->addChild(after);

        const Image frame = drawFrame(*root);
        for (const auto& [region, at] : samples) {
            const bool shown = std::find(c.visible.begin(), c.visible.end(), region) != c.visible.end();
            EXPECT_TRUE(colourNear(pixelUp(frame, static_cast<int>(at.x), static_cast<int>(at.y)),
                                   shown ? kGreen : kBlack))
                << "inverted " << c.inverted << ", threshold " << c.threshold << ", region " << region;
        }
        EXPECT_TRUE(colourNear(pixelUp(frame, 63, 63), kBlue));
    }
}

TEST_F(GlClippingTest, NestedClippingShowsOnlyTheOverlap) {
    RefPtr<Node> root = Node::create();
    auto box = [](float x, float y, float w, float h) {
        RefPtr<LayerColor> l = LayerColor::create(kWhite, w, h);
        l->setPosition(x, y);
        return l;
    };
    // The outer stencil is the left half and the inner one the lower half; with both in force the
    // lower left quarter remains. The box's own RefPtr ends with the statement, so the clipping
    // node has to hold the stencil itself.
    RefPtr<ClippingNode> outer = ClippingNode::create(box(0, 0, 32, 64).get());
    RefPtr<ClippingNode> inner = ClippingNode::create(box(0, 0, 64, 32).get());
    inner->addChild(LayerColor::create(kGreen, kSize, kSize));
    outer->addChild(inner);
    root->addChild(outer);
    expectPixels(drawFrame(*root), {{10, 10, kGreen}, {40, 10, kBlack}, {10, 40, kBlack}, {40, 40, kBlack}},
                 "nested clip");
}

TEST_F(GlClippingTest, FramesClearDepthAndStencilOnlyWhenTheyClip) {
    // Casting to a reference throws std::bad_cast if the backend is of another type, so the test
    // cannot go on with the wrong one.
    auto& gles = dynamic_cast<GlesBackend&>(renderer().backend());
    RefPtr<Node> plain = Node::create();
    plain->addChild(LayerColor::create(kRed, 16, 16));
    RefPtr<Node> clipped = Node::create();
    RefPtr<ClippingNode> clip = ClippingNode::create(LayerColor::create(kWhite, 8, 8).get());
    clip->addChild(LayerColor::create(kGreen, kSize, kSize));
    clipped->addChild(clip);

    // The counts run on from frame to frame, so the test compares differences: two frames clear
    // colour alone and one clears depth and stencil as well.
    const GlesBackend::ClearCounts before = gles.clearCounts();
    // Plain, clipped, plain again: the mask of the middle frame must not
    // leak into the last one, whose clear left the stencil alone.
    expectPixels(drawFrame(*plain), {{4, 4, kRed}, {20, 20, kBlack}}, "plain");
    expectPixels(drawFrame(*clipped), {{4, 4, kGreen}, {12, 12, kBlack}}, "clipped");
    // Pixel (12, 12) lies inside the red layer but outside the 8 x 8 mask, so a leftover mask
    // would turn it black.
    expectPixels(drawFrame(*plain), {{4, 4, kRed}, {12, 12, kRed}, {20, 20, kBlack}}, "plain after clipped");
    EXPECT_EQ(gles.clearCounts().colour - before.colour, 2);
    EXPECT_EQ(gles.clearCounts().colourDepthStencil - before.colourDepthStencil, 1);
}

TEST_F(GlSpriteTest, PicturesFromFilesLetTheirPixelsGoOnceUploadedAndReadThemAgainWhenAsked) {
    writeAsset("Quadrants.png", quadrantImage(8, 8));
    RefPtr<Sprite> fromFile = Sprite::create("Quadrants.png");
    RefPtr<Sprite> fromMemory =
        Sprite::createWithTexture(Texture2D::createWithImage(quadrantImage(8, 8)).get());
    ASSERT_TRUE(fromFile && fromMemory);
    Texture2D* file = fromFile->getTexture();
    Texture2D* memory = fromMemory->getTexture();
    ASSERT_TRUE(file->holdsPixels() && memory->holdsPixels());
    // The live byte counts are static and not tied to one texture, so the value before drawing is
    // noted and a difference is checked.
    const std::int64_t before = Texture2D::livePixelBytes();

    RefPtr<Node> root = Node::create();
    for (Sprite* s : {fromFile.get(), fromMemory.get()}) {
        s->setAnchorPoint({0, 0});
        root->addChild(s);
    }
    fromMemory->setPosition(20, 0);
    expectPixels(drawFrame(*root), {{1, 1, kBlue}, {7, 7, kGreen}, {21, 1, kBlue}}, "first draw uploads");
    EXPECT_FALSE(file->holdsPixels());
    EXPECT_TRUE(memory->holdsPixels()); // no file to read it again from
    // 8 x 8 texels of four bytes are 256 bytes, given up by the texture that came from the file.
    // On the device both textures count, so at least 512 are expected.
    EXPECT_GE(before - Texture2D::livePixelBytes(), 8 * 8 * 4);
    EXPECT_GE(Texture2D::liveDeviceBytes(), 2 * 8 * 8 * 4);

    // A reader gets the pixels back from the file, and they stay from then on.
    const Image* pixels = file->image();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->pixels, quadrantImage(8, 8).pixels);
    expectPixels(drawFrame(*root), {{1, 1, kBlue}, {7, 7, kGreen}}, "drawn again");
    EXPECT_TRUE(file->holdsPixels());
}

std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t total = 0, resident = 0;
    // The first two numbers in statm count pages: the total size, then the resident part. If the
    // file cannot be read, the result is 0.
    statm >> total >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

TEST_F(GlSpriteTest, DeletedTexturesGiveTheirStorageBackWithoutAnotherFrame) {
#if defined(SALON_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
    // 16 MiB of texture, drawn once: the driver's frame refers to it. (The
    // read first lets the driver finish what it was given, so that the frame
    // is the one it recycles first.)
    (void)renderer().readFramebuffer();
    RefPtr<Texture2D> big = Texture2D::createWithImage(solidImage(2048, 2048, kGreen));
    RefPtr<Node> root = Node::create();
    RefPtr<Sprite> sprite = Sprite::createWithTexture(big.get());
    sprite->setAnchorPoint({0, 0});
    // 2048 / 64 = 32, so the big texture covers 32 x 32 pixels and (40, 40) stays black.
    sprite->setScale(1.0f / 64);
    root->addChild(sprite);
    const Image frame = drawFrame(*root);
    expectPixels(frame, {{1, 1, kGreen}, {40, 40, kBlack}}, "drawn");
    root.reset();
    sprite.reset();
    big.reset();

    // Measured after the references are gone, so the difference shows what
    // releaseDeletedTextures() gives back and not the memory freed before it.
    const std::int64_t before = residentBytes();
    renderer().backend().releaseDeletedTextures();
    // Half of the 16 MiB is enough to pass, as the resident size of a process also moves for other
    // reasons.
    EXPECT_GE(before - residentBytes(), std::int64_t{8} << 20);
    // The frame's pixels are untouched.
    auto after = renderer().readFramebuffer();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->pixels, frame.pixels);
}

TEST_F(GlSpriteTest, VertexStoreGrowsByDoublingAndIsReusedWhenFramesShrink) {
    auto& gles = dynamic_cast<GlesBackend&>(renderer().backend());
    RefPtr<Texture2D> red = Texture2D::createWithImage(solidImage(1, 1, kRed));
    RefPtr<Texture2D> green = Texture2D::createWithImage(solidImage(1, 1, kGreen));
    auto frameOf = [&](int quads, Texture2D* texture) {
        RefPtr<Node> root = Node::create();
        for (int i = 0; i < quads; ++i) {
            RefPtr<Sprite> s = Sprite::createWithTexture(texture);
            s->setAnchorPoint({0, 0});
            // Columns 0 to 31 are used over and over. With a width of 4 nothing reaches past
            // column 35, so (40, 1) stays black for any count.
            s->setPosition(static_cast<float>(i % 32), 0);
            s->setScale(4);
            root->addChild(s);
        }
        return root;
    };
    const int startReallocations = gles.vertexReallocations();
    const std::size_t quadBytes = sizeof(Quad);
    // Growing from a few quads to many and back: each size is drawn twice.
    const int sizes[] = {1, 1, 500, 500, 5000, 5000, 3, 3, 4000, 4000, 1, 1};
    for (int quads : sizes) {
        // Odd counts are green and even ones red, so the colour changes when 5000 quads shrink to
        // 3 and 4000 to 1. Quads left over from the larger frame would show at (1, 1).
        RefPtr<Node> root = frameOf(quads, quads % 2 ? green.get() : red.get());
        const Color4B colour = quads % 2 ? kGreen : kRed;
        expectPixels(drawFrame(*root), {{1, 1, colour}, {40, 1, kBlack}}, std::to_string(quads) + " quads");
        EXPECT_GE(gles.vertexCapacity(), quadBytes * static_cast<std::size_t>(quads));
    }
    // 1 quad, 500 and 5000 need new room (doubling from 64 KiB); the rest reuse it.
    EXPECT_LE(gles.vertexReallocations() - startReallocations, 3);
    // Doubling stops at less than twice the largest need; the added 64 KiB allow for the size it
    // starts from.
    EXPECT_LE(gles.vertexCapacity(), 2 * quadBytes * 5000 + (std::size_t{64} << 10));
}

TEST_F(GlSpriteTest, DrawsSparingEmptyTexelsLeaveTheSamePixels) {
    auto& gles = dynamic_cast<GlesBackend&>(renderer().backend());
    // Pictures whose colour sits inside an empty margin, one whose colour
    // reaches its left and top edges, ones whose colour is a diamond (wide
    // in the middle rows, narrow at the top and bottom: scissored band by
    // band), one all empty and one opaque, each over an opaque backdrop so
    // any lost or added fragment shows.
    auto colourAt = [](int x, int y) {
        // Alpha runs from 120 to 240, so the coloured texels are neither empty nor opaque and must
        // be blended. The channels change with column and row at different periods, so a picture
        // shifted by a texel would show.
        return Color4B{static_cast<std::uint8_t>(40 * (x % 6)), static_cast<std::uint8_t>(200 - y % 23 * 9),
                       static_cast<std::uint8_t>(30 * ((x + y) % 8)),
                       static_cast<std::uint8_t>(120 + y % 21 * 6)};
    };
    auto inset = [&](int x0, int y0, int x1, int y1) {
        return Texture2D::createWithImage(makeImage(24, 20, [=](int x, int y) {
            // The limits are inclusive. The empty picture passes (30, 30, 0, 0), whose lower
            // limits are beyond the 24 x 20 picture, so each of its texels is transparent.
            if (x < x0 || x > x1 || y < y0 || y > y1) return Color4B{0, 0, 0, 0};
            return colourAt(x, y);
        }));
    };
    // A diamond over rows [top, bottom] of a 150 x 150 picture.
    auto diamond = [&](int top, int bottom) {
        return Texture2D::createWithImage(makeImage(150, 150, [=](int x, int y) {
            if (y < top || y > bottom) return Color4B{0, 0, 0, 0};
            // The half width grows from 1 at the ends to 75 in the middle. For rows 0 to 149 the
            // divisor is 74: row 0 keeps columns 74 and 75, and row 74 keeps all 150. max() avoids
            // dividing by zero when the rows lie close together.
            const int half = 1 + 74 * std::min(y - top, bottom - y) / std::max(1, (bottom - top) / 2);
            if (std::abs(2 * x - 149) > 2 * half) return Color4B{0, 0, 0, 0};
            return colourAt(x, y);
        }));
    };
    RefPtr<Texture2D> middle = inset(7, 5, 15, 12), edges = inset(0, 0, 9, 8), empty = inset(30, 30, 0, 0);
    RefPtr<Texture2D> round = diamond(0, 149), roundInside = diamond(40, 117);
    // Narrow above row 80, wide from there: the rows next to the step
    // sample both widths.
    RefPtr<Texture2D> stepped = Texture2D::createWithImage(makeImage(150, 150, [&](int x, int y) {
        // The conditional picks the transparent columns: above row 80 columns 70 to 79 are
        // coloured, and from there on 10 to 139.
        if (y < 80 ? x < 70 || x > 79 : x < 10 || x > 139) return Color4B{0, 0, 0, 0};
        return colourAt(x, y);
    }));
    RefPtr<Texture2D> opaque = Texture2D::createWithImage(makeImage(16, 16, [](int x, int y) {
        return Color4B{static_cast<std::uint8_t>(16 * x), static_cast<std::uint8_t>(16 * y), 90, 255};
    }));
    RefPtr<Texture2D> backdrop = Texture2D::createWithImage(makeImage(kSize, kSize, [](int x, int y) {
        return Color4B{static_cast<std::uint8_t>(4 * x), 70, static_cast<std::uint8_t>(4 * y), 255};
    }));
    // How a draw is expected to save work. WHOLE saves nothing; a BANDED draw also counts as
    // scissored in the checks below; UNBLENDED is for an opaque picture at full opacity.
    enum Way { WHOLE, SCISSORED, BANDED, SKIPPED, UNBLENDED };
    struct Case {
        const char* name;
        Texture2D* texture;
        std::function<void(Sprite&)> setUp;
        Way way;
    };
    // Two pairs show the limits. The rotated inset picture is still scissored, but the rotated
    // diamond is drawn whole instead of in bands. The opaque picture is drawn without blending
    // until an opacity of 128 makes it translucent.
    const std::vector<Case> cases = {
        {"scaled by a fraction", middle.get(), [](Sprite& s) { s.setScale(1.69f); }, SCISSORED},
        {"rotated", middle.get(), [](Sprite& s) { s.setRotation(33), s.setScale(2.1f); }, SCISSORED},
        {"flipped both ways", middle.get(), [](Sprite& s) { s.setFlippedX(true), s.setFlippedY(true); },
         SCISSORED},
        {"nearest filtering", middle.get(),
         [](Sprite& s) { s.getTexture()->setAntiAliased(false), s.setScale(2.5f); }, SCISSORED},
        {"content on the edges", edges.get(), [](Sprite& s) { s.setScale(1.4f), s.setRotation(-12); },
         SCISSORED},
        {"round, by bands", round.get(), [](Sprite& s) { s.setScale(0.41f); }, BANDED},
        {"round, flipped, by bands", round.get(),
         [](Sprite& s) { s.setScale(0.43f, 0.39f), s.setFlippedY(true); }, BANDED},
        {"round, content inside, by bands", roundInside.get(), [](Sprite& s) { s.setScale(0.4f, 0.7f); },
         BANDED},
        {"stepped, by bands", stepped.get(), [](Sprite& s) { s.setScale(0.41f); }, BANDED},
        {"stepped, magnified, by bands", stepped.get(), [](Sprite& s) { s.setScale(0.7f, 2.6f); }, BANDED},
        {"stepped, flipped, by bands", stepped.get(),
         [](Sprite& s) { s.setScale(0.6f, 0.3f), s.setFlippedY(true); }, BANDED},
        {"round, rotated", round.get(), [](Sprite& s) { s.setScale(0.4f), s.setRotation(20); }, WHOLE},
        {"all empty", empty.get(), [](Sprite& s) { s.setScale(2); }, SKIPPED},
        {"opaque", opaque.get(), [](Sprite& s) { s.setScale(1.3f); }, UNBLENDED},
        {"opaque, half faded", opaque.get(), [](Sprite& s) { s.setOpacity(128); }, WHOLE},
    };
    for (bool target : {false, true}) {
        for (const Case& c : cases) {
            auto draw = [&](bool spare) {
                gles.setSparesEmptyTexels(spare);
                // Filtering belongs to the texture, which several cases share, and the nearest
                // case switches it off. It is set back here, before setUp runs.
                c.texture->setAntiAliased(true);
                RefPtr<Node> root = Node::create();
                RefPtr<Sprite> under = Sprite::createWithTexture(backdrop.get());
                under->setAnchorPoint({0, 0});
                root->addChild(under);
                RefPtr<Sprite> sprite = Sprite::createWithTexture(c.texture);
                // The fractional position puts the picture off the pixel grid, where a scissor box
                // rounded the wrong way would lose a row or column.
                sprite->setPosition(31.3f, 30.6f);
                c.setUp(*sprite);
                root->addChild(sprite);
                if (!target) return drawFrame(*root);
                // The same drawn into a render target (its rows run the other way).
                RefPtr<RenderTexture> canvas = RenderTexture::create(kSize, kSize);
                canvas->setRenderer(&renderer());
                canvas->beginWithClear(0, 0, 0, 0);
                canvas->render(root.get(), AffineTransform::identity());
                canvas->end();
                auto pixels = canvas->newImage();
                EXPECT_TRUE(pixels);
                return pixels ? *pixels : Image{};
            };
            const std::string what = std::string(c.name) + (target ? " in a render target" : "");
            // The reference is drawn first, with sparing off. The counters are copied after it, so
            // the differences below cover the second draw alone.
            const Image whole = draw(false);
            const GlesBackend::SparedDraws before = gles.sparedDraws();
            const Image spared = draw(true);
            const GlesBackend::SparedDraws& after = gles.sparedDraws();
            EXPECT_EQ(spared.pixels, whole.pixels) << what;
            // Each kind of picture takes its way of sparing fragments; the
            // backdrop is opaque too.
            EXPECT_EQ(after.skipped - before.skipped, c.way == SKIPPED ? 1 : 0) << what;
            EXPECT_EQ(after.scissored - before.scissored, c.way == SCISSORED || c.way == BANDED ? 1 : 0)
                << what;
            EXPECT_EQ(after.banded - before.banded, c.way == BANDED ? 1 : 0) << what;
            // The opaque backdrop accounts for one unblended draw in each case, and an opaque
            // sprite on top makes it two.
            EXPECT_EQ(after.unblended - before.unblended, c.way == UNBLENDED ? 2 : 1) << what;
        }
    }
    gles.setSparesEmptyTexels(true);
}

TEST_F(GlRenderTextureTest, DrawsOfATargetSpareWhatWasNeverDrawnInIt) {
    auto& gles = dynamic_cast<GlesBackend&>(renderer().backend());
    RefPtr<Texture2D> texture = quadrants();
    RefPtr<Texture2D> backdrop = Texture2D::createWithImage(solidImage(kSize, kSize, kWhite));
    RefPtr<RenderTexture> canvas = RenderTexture::create(kSize, kSize);
    canvas->setRenderer(&renderer());
    // show() places and draws the canvas but leaves its contents alone, so both calls in a step
    // see the same picture.
    auto show = [&](bool spare) {
        gles.setSparesEmptyTexels(spare);
        RefPtr<Node> root = Node::create();
        RefPtr<Sprite> under = Sprite::createWithTexture(backdrop.get());
        under->setAnchorPoint({0, 0});
        root->addChild(under);
        canvas->setPosition(33, 31);
        canvas->setScale(1.5f);
        root->addChild(canvas);
        return drawFrame(*root);
    };
    struct Step {
        const char* name;
        std::function<void()> paint;
        bool skipped, scissored;
    };
    // The steps build on one another, as the canvas keeps its contents until clear(). After the
    // second dot a single box round both would span about 50 by 44 pixels, and no scissoring is
    // expected. After the clear to a half-transparent green there is nothing empty left to spare.
    const std::vector<Step> steps = {
        {"cleared to nothing", [&] { canvas->clear(0, 0, 0, 0); }, true, false},
        {"a corner drawn",
         [&] {
             RefPtr<Sprite> dot = Sprite::createWithTexture(texture.get());
             dot->setPosition(50, 12);
             canvas->begin();
             canvas->render(dot.get(), AffineTransform::identity());
             canvas->end();
         },
         false, true},
        {"another corner drawn",
         [&] {
             RefPtr<Sprite> dot = Sprite::createWithTexture(texture.get());
             dot->setPosition(9, 47);
             dot->setRotation(30);
             canvas->begin();
             canvas->render(dot.get(), AffineTransform::identity());
             canvas->end();
         },
         false, false},
        {"cleared to a colour", [&] { canvas->clear(0, 0.5f, 0, 0.5f); }, false, false},
        {"cleared to nothing again", [&] { canvas->clear(0, 0, 0, 0); }, true, false},
    };
    for (const Step& s : steps) {
        s.paint();
        const Image whole = show(false);
        const GlesBackend::SparedDraws before = gles.sparedDraws();
        const Image spared = show(true);
        EXPECT_EQ(spared.pixels, whole.pixels) << s.name;
        EXPECT_EQ(gles.sparedDraws().skipped - before.skipped, s.skipped ? 1 : 0) << s.name;
        EXPECT_EQ(gles.sparedDraws().scissored - before.scissored, s.scissored ? 1 : 0) << s.name;
    }
    gles.setSparesEmptyTexels(true);
}

using GlWidgetTest = GlPixelTest;

TEST_F(GlWidgetTest, ProgressBarShowsThePartOfThePictureFromItsMidpoint) {
    RefPtr<Texture2D> texture = quadrants();
    struct Case {
        // The midpoint's x is the side the bar grows from: 0 is left, 1 is right. The bar is 16
        // pixels wide, so half from the left shows columns 10 to 17, and a quarter from the right
        // 22 to 25.
        Vec2 midpoint;
        float percentage;
        std::vector<Probe> probes;
    };
    // The bar covers (10, 10)-(26, 26): left half blue below red, right half
    // yellow below green.
    const std::vector<Case> cases = {
        {{0, 0.5f}, 50, {{11, 11, kBlue}, {15, 24, kRed}, {19, 11, kBlack}, {24, 24, kBlack}}},
        {{1, 0.5f}, 25, {{11, 11, kBlack}, {19, 11, kBlack}, {23, 11, kYellow}, {25, 24, kGreen}}},
        {{0, 0.5f}, 0, {{11, 11, kBlack}, {24, 24, kBlack}}},
        {{0, 0.5f}, 100, {{11, 11, kBlue}, {24, 24, kGreen}}},
    };
    for (const Case& c : cases) {
        RefPtr<Node> root = Node::create();
        RefPtr<ProgressTimer> bar = ProgressTimer::create(Sprite::createWithTexture(texture.get()).get());
        bar->setAnchorPoint({0, 0});
        bar->setPosition(10, 10);
        bar->setScale(2);
        bar->setMidpoint(c.midpoint);
        // A rate of 1 on x and 0 on y lets the percentage act on the width alone; the height stays
        // full.
        bar->setBarChangeRate({1, 0});
        bar->setPercentage(c.percentage);
        root->addChild(bar);
        expectPixels(drawFrame(*root), c.probes, "bar at " + std::to_string(c.percentage));
    }
}

TEST_F(GlWidgetTest, ScrollViewShowsItsContentOnlyInsideTheView) {
    RefPtr<Node> root = Node::create();
    RefPtr<ScrollView> view = ScrollView::create({16, 16});
    view->setContentSize({64, 64});
    view->setPosition(8, 8);
    view->addChild(LayerColor::create(kGreen, 64, 64));
    // The content now starts at 8 - 4 = 4 and is 64 wide and high, so without clipping it would
    // cover each of the black probes. The view lets through columns and rows 8 to 23.
    view->setContentOffset({-4, -4});
    root->addChild(view);
    expectPixels(drawFrame(*root),
                 {{8, 8, kGreen},
                  {23, 23, kGreen},
                  {7, 12, kBlack},
                  {24, 12, kBlack},
                  {12, 24, kBlack},
                  {40, 40, kBlack}},
                 "scroll view");
}

} // namespace
} // namespace engine::test
