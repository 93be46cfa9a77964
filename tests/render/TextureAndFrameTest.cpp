// Textures from files, the texture cache, sprite sheets in the frame cache,
// and the quads sprites build from them (no GL needed).
#include "tests/render/RenderTestSupport.h"

#include "engine/actions/Animate.h"
#include "engine/base/FileUtils.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <filesystem>
#include <fstream>

namespace engine::test {
namespace {

using TextureCacheTest = RenderFilesTest;

// One picture lies in the asset folder and one in the writable folder, and both load by bare name.
// The second addImage must return the same texture object, not an equal copy.
TEST_F(TextureCacheTest, LoadsOnceFromSearchPathsOrWritableFolderAndPremultiplies) {
    writeAsset("tint.png", solidImage(3, 2, {200, 100, 50, 128}));
    {
        std::ofstream out(writable_ + "/saved.png", std::ios::binary);
        auto png = encodePng(solidImage(5, 4, {0, 0, 0, 255}));
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    TextureCache& cache = TextureCache::instance();
    RefPtr<Texture2D> tint = cache.addImage("tint.png");
    ASSERT_TRUE(tint);
    EXPECT_EQ(cache.addImage("tint.png"), tint);
    EXPECT_EQ(cache.getTextureForKey("tint.png"), tint);
    EXPECT_EQ(tint->getContentSize(), Size(3, 2));
    ASSERT_TRUE(tint->image());
    // Premultiplied by alpha 128: 200 * 128 / 255 is about 100, 100 becomes 50 and 50 becomes 25.
    // The tolerance of 1 leaves room for either way of rounding.
    EXPECT_TRUE(colourNear(pixelAt(*tint->image(), 1, 1), {100, 50, 25, 128}, 1));

    RefPtr<Texture2D> saved = cache.addImage("saved.png");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->getPixelsWide(), 5);
    EXPECT_EQ(cache.size(), 2u);
    // A picture found in the writable folder must not leave a note that the search paths lacked
    // it.
    EXPECT_EQ(countTrace("asset.missing"), 0u);
}

// The second round repeats the same failures, so a note written on each attempt would count 2. A
// file that exists but does not decode is noted under the same kind as an absent one.
TEST_F(TextureCacheTest, MissingOrBrokenPicturesAnswerNullAndAreNotedOncePerName) {
    // The PNG signature followed by plain text: it passes a check of the first bytes and fails
    // when the content is decoded.
    writeAssetText("broken.png", "\x89PNG\r\n\x1a\n not really");
    TextureCache& cache = TextureCache::instance();
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(cache.addImage("absent.png"));
        EXPECT_FALSE(cache.addImage("broken.png"));
        EXPECT_FALSE(cache.addImage(""));
    }
    EXPECT_EQ(countTrace("asset.missing", "file", "absent.png"), 1u);
    EXPECT_EQ(countTrace("asset.missing", "file", "broken.png"), 1u);
    EXPECT_EQ(cache.size(), 0u);
}

// A studio's folder in front of the generated set, as the runners search them.
class StudioArtTest : public RenderFilesTest {
protected:
    void SetUp() override {
        RenderFilesTest::SetUp();
        studio_ = root_ + "/studio";
        std::filesystem::create_directories(studio_);
        // The first folder wins, so a name present in both folders comes from the studio's; the
        // assets serve as the fallback.
        FileUtils::instance().setSearchPaths({studio_, assets_});
    }
    void writeStudio(const std::string& name, const Image& image) {
        auto png = encodePng(image);
        ASSERT_TRUE(png);
        writeStudioBytes(name, std::string(png->begin(), png->end()));
    }
    // Takes raw bytes, so a test can write damaged or empty files. The stream writes the string by
    // its length, which keeps zero bytes inside a PNG.
    void writeStudioBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(studio_ + "/" + name, std::ios::binary) << bytes;
    }
    // The warning texts in the order they were recorded.
    [[nodiscard]] std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const auto& r : sink_.records)
            if (r.kind == "asset.warning") out.push_back(r.get("text"));
        return out;
    }
    std::string studio_;
};

TEST_F(StudioArtTest, RelativeFoldersAreResolvedOnceSoReplacementsAndReadBackPhotosLoad) {
    // Folders named relative to the current folder, as on a command line.
    const std::filesystem::path before = std::filesystem::current_path();
    // Changes the working folder of the whole process, so it must be put back before anything else
    // relies on it. The three paths below are set while root_ is current.
    std::filesystem::current_path(root_);
    FileUtils& files = FileUtils::instance();
    files.setSearchPaths({"studio", "./assets/"});
    files.setWritablePath("writable");
    std::filesystem::current_path(before); // later lookups must not depend on it
    // The stored folders are absolute and end in one slash: \"./assets/\" has lost its leading
    // dot, and \"studio\" has gained its slash.
    EXPECT_EQ(files.searchPaths(), (std::vector<std::string>{studio_ + "/", assets_ + "/"}));
    EXPECT_EQ(files.getWritablePath(), writable_ + "/");

    writeAsset("MainBG.png", solidImage(4, 4, {0, 0, 255, 255}));
    // The same name in both folders with different colours, so the pixel read below tells which
    // file was loaded: red is the studio's, blue the placeholder.
    writeStudio("MainBG.png", solidImage(4, 4, {255, 0, 0, 255}));
    std::filesystem::create_directories(writable_);
    {
        auto png = encodePng(solidImage(2, 2, {0, 255, 0, 255}));
        // The stream is a temporary that closes at the end of the statement, so the photo is
        // complete before it is looked up.
        std::ofstream(writable_ + "/HairPhoto.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    TextureCache& cache = TextureCache::instance();
    RefPtr<Texture2D> art = cache.addImage("MainBG.png");
    ASSERT_TRUE(art);
    EXPECT_TRUE(colourNear(pixelAt(*art->image(), 2, 2), {255, 0, 0, 255})) << "the studio's picture";
    RefPtr<Texture2D> photo = cache.addImage("HairPhoto.png");
    ASSERT_TRUE(photo);
    EXPECT_TRUE(colourNear(pixelAt(*photo->image(), 1, 1), {0, 255, 0, 255}));
    EXPECT_EQ(countTrace("asset.missing"), 0u);
    EXPECT_TRUE(warnings().empty());
}

// Each case puts bad bytes in front of a good blue placeholder of the same name and loads it
// twice. The picture must come from the placeholder, and the one warning must name the bad file,
// the reason and the file shown instead.
TEST_F(StudioArtTest, AReplacementThatDoesNotDecodeShowsThePlaceholderAndIsWarnedAboutOnce) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    auto png = encodePng(solidImage(6, 6, {255, 0, 0, 255}));
    const std::string whole(png->begin(), png->end());
    const Case cases[] = {
        {"truncated", whole.substr(0, whole.size() / 2), "truncated"},
        {"zero bytes", "", "empty file"},
        {"not a picture", "<html>not found</html>", "unknown picture format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three things carry over between cases and are cleared here: the recorded traces, the
        // file utilities' memory of past warnings, and the cached texture. With any of them left,
        // the count below would not belong to this case.
        sink_.records.clear();
        FileUtils::destroyInstance(); // forgets what was said
        FileUtils::instance().setSearchPaths({studio_, assets_});
        TextureCache::instance().removeAllTextures();
        writeAsset("Tool.png", solidImage(6, 6, {0, 0, 255, 255}));
        writeStudioBytes("Tool.png", c.bytes);
        for (int round = 0; round < 2; ++round) {
            RefPtr<Texture2D> t = TextureCache::instance().addImage("Tool.png");
            ASSERT_TRUE(t) << "the placeholder stands in";
            // Blue is the placeholder's colour; the damaged PNG was made from a red picture.
            EXPECT_TRUE(colourNear(pixelAt(*t->image(), 3, 3), {0, 0, 255, 255}));
            TextureCache::instance().removeAllTextures(); // loaded afresh: still said once
        }
        auto said = warnings();
        // Exactly one after two loads. It must stop the test on failure, as the checks below read
        // said[0].
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(studio_ + "/Tool.png does not decode"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(c.reason), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("showing " + assets_ + "/Tool.png instead"), std::string::npos) << said[0];
        EXPECT_EQ(countTrace("asset.missing"), 0u);
    }
    // With no good copy behind it, the name is missing as before.
    writeStudioBytes("Only.png", "");
    EXPECT_FALSE(TextureCache::instance().addImage("Only.png"));
    EXPECT_EQ(countTrace("asset.missing", "file", "Only.png"), 1u);
}

// Loads a replacement of varying size in front of a 40 x 30 placeholder. The replacement is used
// at its own size in each case; what varies is whether a warning names the expected size.
TEST_F(StudioArtTest, AReplacementOfAnotherSizeIsDrawnButWarnedAboutOnceWithTheExpectedSize) {
    struct Case {
        int width, height;
        bool warned;
    };
    // One pixel off on both sides is let through, as 41 x 29 shows; two pixels off on a single
    // side, as in 42 x 30, is warned about.
    const Case cases[] = {
        {40, 30, false},                 // the placeholder's size
        {41, 29, false},                 // a rounding step off
        {42, 30, true},  {80, 60, true}, // twice as large (art for a denser screen)
        {20, 15, true},
    };
    writeAsset("Badge.png", solidImage(40, 30, {0, 0, 255, 255}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        sink_.records.clear();
        // Warnings are given once per name, so without a new instance the later cases would stay
        // silent.
        FileUtils::destroyInstance(); // forgets what was said
        FileUtils::instance().setSearchPaths({studio_, assets_});
        TextureCache::instance().removeAllTextures();
        writeStudio("Badge.png", solidImage(c.width, c.height, {255, 0, 0, 255}));
        for (int round = 0; round < 2; ++round) {
            RefPtr<Texture2D> t = TextureCache::instance().addImage("Badge.png");
            ASSERT_TRUE(t);
            EXPECT_EQ(t->getPixelsWide(), c.width) << "drawn as delivered";
            // Emptied so that the second round loads from disk again; a cache hit would prove
            // nothing about repeated warnings.
            TextureCache::instance().removeAllTextures();
        }
        auto said = warnings();
        // Also covers the silent cases: there the list must be empty, and the text check below is
        // skipped.
        ASSERT_EQ(said.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_NE(said[0].find("where the game expects 40x30"), std::string::npos) << said[0];
        }
    }
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsWhatSpritesHoldAndEverythingIsFreedAtTheEnd) {
    writeAsset("held.png", solidImage(2, 2, {255, 255, 255, 255}));
    writeAsset("loose.png", solidImage(2, 2, {255, 255, 255, 255}));
    // Textures alive before the test, as a baseline; the count is compared with it again once the
    // sprite is gone.
    const std::int64_t before = Texture2D::liveCount();
    TextureCache& cache = TextureCache::instance();
    {
        RefPtr<Sprite> sprite = Sprite::create("held.png");
        // The returned reference dies with this statement, so afterwards the cache alone holds
        // loose.png, while held.png also has the sprite.
        ASSERT_TRUE(cache.addImage("loose.png"));
        ASSERT_EQ(cache.size(), 2u);
        cache.removeUnusedTextures();
        EXPECT_EQ(cache.size(), 1u);
        EXPECT_TRUE(cache.getTextureForKey("held.png"));
        EXPECT_FALSE(cache.getTextureForKey("loose.png"));
        // Emptying the cache drops its own references and nothing more, so a texture in use lives
        // on through the sprite.
        cache.removeAllTextures();
        EXPECT_EQ(cache.size(), 0u);
        // The sprite still shows its picture.
        EXPECT_TRUE(sprite->getTexture());
    }
    // The sprite left scope above and took the last reference to held.png with it. A higher count
    // here means that something still holds a texture.
    EXPECT_EQ(Texture2D::liveCount(), before);
}

// Passes every call through and counts the file lookups.
class LookupCountingFileSystem final : public FileSystem {
public:
    std::shared_ptr<FileSystem> inner = FileSystem::real();
    // Raised by isFile and exists, the calls that ask whether a file is there. Reads and folder
    // checks go through uncounted.
    int lookups = 0;
    ReadResult readFile(const std::string& p, std::size_t max) override { return inner->readFile(p, max); }
    // The comma operator raises the count first and then answers with the inner result.
    bool isFile(const std::string& p) override { return ++lookups, inner->isFile(p); }
    bool isFolder(const std::string& p) override { return inner->isFolder(p); }
    bool exists(const std::string& p) override { return ++lookups, inner->exists(p); }
    Handle openForWrite(const std::string& p) override { return inner->openForWrite(p); }
    bool write(Handle f, std::string_view d) override { return inner->write(f, d); }
    bool sync(Handle f) override { return inner->sync(f); }
    bool close(Handle f) override { return inner->close(f); }
    bool rename(const std::string& a, const std::string& b) override { return inner->rename(a, b); }
    bool syncFolder(const std::string& p) override { return inner->syncFolder(p); }
    bool remove(const std::string& p) override { return inner->remove(p); }
    bool makeFolders(const std::string& p) override { return inner->makeFolders(p); }
};

// Loads two pictures once, notes the number of lookups, then swaps between them by name 50 times.
// The number must not move, which shows that a loaded name is answered from memory.
TEST_F(TextureCacheTest, PicturesSwappedByNameAreNotLookedUpOnDiskAgain) {
    writeAsset("frame_1.png", solidImage(2, 2, {255, 0, 0, 255}));
    writeAsset("frame_2.png", solidImage(2, 2, {0, 255, 0, 255}));
    auto fs = std::make_shared<LookupCountingFileSystem>();
    // Installed before the first load, so the lookups of both pictures are in the count noted
    // below.
    FileUtils::instance().setFileSystem(fs);
    TextureCache& cache = TextureCache::instance();
    RefPtr<Sprite> sprite = Sprite::create("frame_1.png");
    sprite->setTexture("frame_2.png");
    const int afterLoading = fs->lookups;
    for (int i = 0; i < 50; ++i) {
        // Even rounds show frame_2 and odd ones frame_1. The last round is 49, so the sprite ends
        // on frame_1, as checked after the loop.
        sprite->showAnimationFrame(i % 2 ? "frame_1.png" : "frame_2.png");
        (void)cache.getTextureForKey("frame_1.png");
    }
    EXPECT_EQ(fs->lookups, afterLoading);
    EXPECT_EQ(sprite->getTexture(), cache.getTextureForKey("frame_1.png").get());

    // A removed texture is looked up and read again (a rewritten file shows its new picture).
    cache.removeTextureForKey("frame_1.png");
    EXPECT_FALSE(cache.getTextureForKey("frame_1.png"));
    // Rewritten at 3 x 3 in place of 2 x 2, so the width alone tells the new picture from the old
    // one.
    writeAsset("frame_1.png", solidImage(3, 3, {0, 0, 255, 255}));
    RefPtr<Texture2D> reloaded = cache.addImage("frame_1.png");
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->getPixelsWide(), 3);
    // The reload has to go back to disk, so here the count must rise.
    EXPECT_GT(fs->lookups, afterLoading);
    FileUtils::instance().setFileSystem(nullptr);
}

using SpriteTest = RenderFilesTest;

TEST_F(SpriteTest, MissingPictureGivesAnEmptySpriteThatDrawsNothing) {
    RefPtr<Sprite> a = Sprite::create("Nowhere.png");
    // A second sprite with the same missing name: the miss is still expected once in the trace.
    RefPtr<Sprite> b = Sprite::create("Nowhere.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getContentSize(), Size());
    EXPECT_EQ(a->getTexture(), nullptr);
    EXPECT_EQ(countTrace("asset.missing", "file", "Nowhere.png"), 1u);

    RefPtr<Node> root = Node::create();
    root->addChild(a);
    root->addChild(b);
    auto renderer = Renderer::createNull();
    renderer->beginFrame({64, 64});
    root->visit(*renderer, AffineTransform::identity());
    renderer->endFrame();
    // Both sprites are in the tree and visited, yet neither adds a quad, so a missing picture
    // leaves no blank rectangle on screen.
    EXPECT_EQ(renderer->lastFrameStats().quads, 0);

    // An animation frame that is missing keeps the picture shown.
    writeAsset("Here.png", solidImage(6, 3, {255, 255, 255, 255}));
    a->showAnimationFrame("Here.png");
    EXPECT_EQ(a->getContentSize(), Size(6, 3));
    // Unlike create with a missing name, a missing animation frame leaves the sprite as it was: it
    // stays at 6 x 3 and does not become empty.
    a->showAnimationFrame("AlsoNowhere.png");
    EXPECT_EQ(a->getContentSize(), Size(6, 3));
}

// Sets one kind of picture after another on the same sprite. Its size must come from the latest
// one each time, with nothing left over from the one before.
TEST_F(SpriteTest, ContentSizeFollowsThePicture) {
    RefPtr<Texture2D> wide = Texture2D::createWithImage(solidImage(10, 4, {255, 255, 255, 255}));
    RefPtr<Texture2D> tall = Texture2D::createWithImage(solidImage(3, 9, {255, 255, 255, 255}));
    RefPtr<Sprite> sprite = Sprite::createWithTexture(wide.get());
    EXPECT_EQ(sprite->getContentSize(), Size(10, 4));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    sprite->setTexture(tall.get());
    EXPECT_EQ(sprite->getContentSize(), Size(3, 9));
    // A part of the texture sets the size to that part, 2 x 5, though the whole picture is 3 x 9.
    sprite->setTextureRect(Rect(0, 0, 2, 5));
    EXPECT_EQ(sprite->getContentSize(), Size(2, 5));
    // A trimmed frame reports its original size, 8 x 6, and not the 4 x 2 region stored in the
    // texture, so layout does not depend on how much was trimmed.
    sprite->setSpriteFrame(SpriteFrame::create(wide.get(), Rect(1, 1, 4, 2), false, {1, 0}, {8, 6}).get());
    EXPECT_EQ(sprite->getContentSize(), Size(8, 6));
    sprite->setTexture(nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size());
}

TEST_F(SpriteTest, QuadCarriesPremultipliedColourAndTheTrimmedPlaceMirroredByFlips) {
    RefPtr<Texture2D> atlas = Texture2D::createWithImage(solidImage(16, 16, {255, 255, 255, 255}));
    // A 4 x 2 picture trimmed out of an 8 x 6 original, its centre 1 right
    // and 1 up of the original's: it sits at (3, 3)-(7, 5).
    RefPtr<SpriteFrame> frame = SpriteFrame::create(atlas.get(), Rect(0, 0, 4, 2), false, {1, 1}, {8, 6});
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(frame.get());
    sprite->setColor({255, 128, 0});
    sprite->setOpacity(128);
    struct Case {
        bool flipX, flipY;
        Rect expected;
    };
    // A flip mirrors the place inside the 8 x 6 original as well as the picture. On x the left
    // edge moves from 3 to 8 - 3 - 4 = 1, and on y the bottom moves from 3 to 6 - 3 - 2 = 1.
    for (const Case& c : {Case{false, false, {3, 3, 4, 2}}, Case{true, false, {1, 3, 4, 2}},
                          Case{false, true, {3, 1, 4, 2}}, Case{true, true, {1, 1, 4, 2}}}) {
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        Quad q;
        ASSERT_TRUE(sprite->buildQuad(AffineTransform::identity(), q));
        // Starts far outside any value in use, so the first vertex sets all four bounds. Taking
        // the bounds makes the check independent of the order of the corners.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const QuadVertex& v : q.v) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
        EXPECT_EQ(Rect(minX, minY, maxX - minX, maxY - minY), c.expected) << c.flipX << c.flipY;
        // Opacity 128 scales the colour as well as the alpha: 255 becomes 128, and 128 becomes 128
        // * 128 / 255, about 64.
        EXPECT_TRUE(colourNear(q.v[0].color, {128, 64, 0, 128}, 1));
        // The leftmost corners show the texture's left edge, or its right
        // edge when flipped on x.
        const QuadVertex& left = q.v[0].x < q.v[1].x ? q.v[0] : q.v[1];
        const QuadVertex& right = q.v[0].x < q.v[1].x ? q.v[1] : q.v[0];
        EXPECT_EQ(left.u < right.u, !c.flipX);
    }
}

using SpriteFrameCacheTest = RenderFilesTest;

// A sheet with two frames in a 16 x 16 atlas. The first is trimmed, sits under a folder name and
// has an alias; the second is packed turned, so its 6 x 4 picture takes up a region 4 wide and 6
// high. Several tests below depend on these numbers and on the atlas name tools.png.
constexpr const char* kFormat3Sheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>ui/brush.png</key><dict>
      <key>aliases</key><array><string>comb.png</string></array>
      <key>spriteOffset</key><string>{1,-1}</string>
      <key>spriteSize</key><string>{6,4}</string>
      <key>spriteSourceSize</key><string>{10,8}</string>
      <key>textureRect</key><string>{{2,3},{6,4}}</string>
      <key>textureRotated</key><false/>
    </dict>
    <key>turned.png</key><dict>
      <key>spriteOffset</key><string>{0,0}</string>
      <key>spriteSize</key><string>{6,4}</string>
      <key>spriteSourceSize</key><string>{6,4}</string>
      <key>textureRect</key><string>{{10,0},{6,4}}</string>
      <key>textureRotated</key><true/>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>3</integer>
    <key>textureFileName</key><string>tools.png</string>
    <key>size</key><string>{16,16}</string>
    <key>premultiplyAlpha</key><true/>
  </dict>
</dict></plist>)";

TEST_F(SpriteFrameCacheTest, SheetFramesAreFoundByNameAliasAndWithOrWithoutExtension) {
    writeAsset("tools.png", solidImage(16, 16, {100, 100, 100, 100}));
    writeAssetText("tools.plist", kFormat3Sheet);
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("tools.plist"));
    EXPECT_TRUE(frames.isSpriteFramesWithFileLoaded("tools.plist"));

    SpriteFrame* brush = frames.getSpriteFrameByName("ui/brush.png");
    ASSERT_TRUE(brush);
    // The name without its extension, the alias, and the alias without its extension must all give
    // the same frame object.
    for (const char* name : {"ui/brush", "comb.png", "comb"})
        EXPECT_EQ(frames.getSpriteFrameByName(name), brush) << name;
    // The folder is part of the name, so the last part alone finds nothing.
    EXPECT_EQ(frames.getSpriteFrameByName("brush.png"), nullptr);
    EXPECT_EQ(brush->getOriginalSize(), Size(10, 8));
    // Left is (10 - 6) / 2 + 1 = 3 and bottom is (8 - 4) / 2 - 1 = 1: the sheet's offset counts
    // upwards, so -1 moves the picture down.
    EXPECT_EQ(brush->getTrimmedQuad(), Rect(3, 1, 6, 4));
    // The sheet says its colour is premultiplied already: not done twice.
    EXPECT_EQ(pixelAt(*brush->getTexture()->image(), 0, 0).r, 100);

    // Sprite::create prefers a frame over a file of the same name.
    RefPtr<Sprite> sprite = Sprite::create("comb.png");
    EXPECT_EQ(sprite->getSpriteFrame(), brush);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 8));

    // A frame packed turned: its bottom-left corner is the region's top left.
    SpriteFrame* turned = frames.getSpriteFrameByName("turned.png");
    ASSERT_TRUE(turned);
    EXPECT_TRUE(turned->isRotated());
    using Corner = SpriteSheetFrame::Corner;
    // The region starts at (10, 0) and is 4 wide and 6 high in the atlas. Going up the upright
    // picture moves right in the atlas, from 10 to 14, and going right moves down, from 0 to 6.
    EXPECT_EQ(turned->texCoord(Corner::BottomLeft), Vec2(10.f / 16, 0));
    EXPECT_EQ(turned->texCoord(Corner::TopLeft), Vec2(14.f / 16, 0));
    EXPECT_EQ(turned->texCoord(Corner::TopRight), Vec2(14.f / 16, 6.f / 16));

    frames.removeSpriteFramesFromFile("tools.plist");
    // Aliases leave together with the frames they point to, and the size of 0 shows that nothing
    // of the sheet stays behind.
    EXPECT_EQ(frames.getSpriteFrameByName("comb.png"), nullptr);
    EXPECT_EQ(frames.size(), 0u);
}

// Loads the same content under two file names, so every name in the second sheet is already taken.
// The load still succeeds, but the first frame object stays and the clash is noted against the
// second file.
TEST_F(SpriteFrameCacheTest, ANameInTwoSheetsKeepsItsFirstFrame) {
    writeAsset("tools.png", solidImage(16, 16, {255, 255, 255, 255}));
    writeAssetText("tools.plist", kFormat3Sheet);
    writeAssetText("again.plist", kFormat3Sheet);
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("tools.plist"));
    SpriteFrame* first = frames.getSpriteFrameByName("turned.png");
    ASSERT_TRUE(frames.addSpriteFramesWithFile("again.plist"));
    EXPECT_EQ(frames.getSpriteFrameByName("turned.png"), first);
    // At least one, so the test does not fix how many warnings the clashes are gathered into.
    EXPECT_GE(countTrace("asset.warning", "file", "again.plist"), 1u);
    // Dropping the second sheet leaves the first one's frames in place.
    frames.removeSpriteFramesFromFile("again.plist");
    EXPECT_EQ(frames.getSpriteFrameByName("turned.png"), first);
}

TEST_F(SpriteFrameCacheTest, AReplacementAtlasInAFolderSearchedFirstWins) {
    // The sheets and their atlases in the base folder; only the atlases again
    // in a folder searched before it, in another colour.
    const std::string override = root_ + "/override";
    // Creates the folder and its ui subfolder in one call.
    std::filesystem::create_directories(override + "/ui");
    writeAsset("tools.png", solidImage(16, 16, {10, 10, 10, 255}));
    writeAssetText("tools.plist", kFormat3Sheet);
    std::filesystem::create_directories(assets_ + "/ui");
    writeAsset("ui/tools.png", solidImage(16, 16, {10, 10, 10, 255}));
    writeAssetText("ui/tools.plist", kFormat3Sheet);
    // The names begin with a slash because they are appended straight to the folder.
    for (const char* name : {"/tools.png", "/ui/tools.png"}) {
        auto png = encodePng(solidImage(16, 16, {250, 0, 0, 255}));
        std::ofstream out(override + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    FileUtils::instance().setSearchPaths({override, assets_});
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    // Runs the same check for a sheet at the top and one in a subfolder, where the atlas has to be
    // found as ui/tools.png in the replacement folder.
    for (const char* sheet : {"tools.plist", "ui/tools.plist"}) {
        SCOPED_TRACE(sheet);
        // Both caches are emptied: the frames because a name keeps its first frame, and the
        // textures because a cached atlas would be used without a search.
        frames.removeSpriteFrames();
        TextureCache::instance().removeAllTextures();
        ASSERT_TRUE(frames.addSpriteFramesWithFile(sheet));
        SpriteFrame* brush = frames.getSpriteFrameByName("comb.png");
        ASSERT_TRUE(brush && brush->getTexture() && brush->getTexture()->image());
        // Red 250 is the replacement atlas, and red 10 the one beside the sheet.
        EXPECT_EQ(pixelAt(*brush->getTexture()->image(), 3, 3).r, 250);
    }
    // An atlas packed to another size is the packer's business, not a
    // picture drawn at the wrong size: the sheet checks its frames instead.
    {
        // Twice the 16 x 16 that the sheet states, and still large enough for both frames'
        // regions.
        auto png = encodePng(solidImage(32, 32, {250, 0, 0, 255}));
        std::ofstream out(override + "/tools.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    frames.removeSpriteFrames();
    TextureCache::instance().removeAllTextures();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("tools.plist"));
    EXPECT_EQ(frames.getSpriteFrameByName("comb.png")->getTexture()->getPixelsWide(), 32);
    // Looks through all records of the test, so the earlier loads must be free of the size warning
    // too.
    for (const auto& r : sink_.records)
        EXPECT_EQ(r.get("text").find("the game expects"), std::string::npos) << r.get("text");
    // Without the replacement the atlas beside the sheet is drawn.
    FileUtils::instance().setSearchPaths({assets_});
    frames.removeSpriteFrames();
    TextureCache::instance().removeAllTextures();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("tools.plist"));
    EXPECT_EQ(pixelAt(*frames.getSpriteFrameByName("comb.png")->getTexture()->image(), 3, 3).r, 10);
}

// Builds a sheet with 2000 unreadable frames and one good one. The bad frames must not stop the
// good one from loading, and must not flood the trace with a line each.
TEST_F(SpriteFrameCacheTest, ASheetWithManyBadFramesSaysSoInOneLineWithACount) {
    std::string body;
    // Different names, so each is a problem of its own and not a repeat of the one before.
    for (int i = 0; i < 2000; ++i)
        body += "<key>bad" + std::to_string(i) +
                ".png</key><dict><key>textureRect</key><string>nonsense</string></dict>";
    writeAsset("many.png", solidImage(16, 16, {255, 255, 255, 255}));
    writeAssetText("many.plist",
                   "<plist version=\"1.0\"><dict><key>frames</key><dict>" + body +
                       "<key>good.png</key><dict><key>textureRect</key><string>{{0,0},{4,4}}</string>"
                       "<key>spriteSourceSize</key><string>{4,4}</string></dict>"
                       "</dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
                       "<key>textureFileName</key><string>many.png</string></dict></dict></plist>");
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("many.plist"));
    EXPECT_TRUE(frames.getSpriteFrameByName("good.png"));
    ASSERT_EQ(countTrace("asset.warning"), 1u);
    std::string text;
    for (const TraceRecord& r : sink_.records)
        if (r.kind == "asset.warning") text = r.get("text");
    // Searching backwards from position 0 can match at the very start alone, so this checks how
    // the text begins.
    EXPECT_EQ(text.rfind("2000 problems: frame 'bad", 0), 0u) << text;
    // 2000 problems less 1997 leaves three spelled out before the rest are counted.
    EXPECT_NE(text.find("and 1997 more"), std::string::npos) << text;
}

// Three failures at different stages: no sheet, a sheet that does not parse, and a good sheet
// without its atlas. Each must answer false and leave nothing registered.
TEST_F(SpriteFrameCacheTest, MissingSheetOrAtlasRegistersNothing) {
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    EXPECT_FALSE(frames.addSpriteFramesWithFile("none.plist"));
    EXPECT_EQ(countTrace("asset.missing", "file", "none.plist"), 1u);

    // Cut off after the first key, with its dictionaries still open. A sheet that does not parse
    // is noted as missing, like one that is not there.
    writeAssetText("garbage.plist", "<plist><dict><key>frames</key>");
    EXPECT_FALSE(frames.addSpriteFramesWithFile("garbage.plist"));
    EXPECT_EQ(countTrace("asset.missing", "file", "garbage.plist"), 1u);

    writeAssetText("tools.plist", kFormat3Sheet); // its tools.png is absent
    EXPECT_FALSE(frames.addSpriteFramesWithFile("tools.plist"));
    // The note names the atlas and not the sheet, since the atlas is the file that has to be
    // supplied.
    EXPECT_EQ(countTrace("asset.missing", "file", "tools.png"), 1u);
    EXPECT_EQ(frames.size(), 0u);
    // A failed load must not mark the sheet as loaded.
    EXPECT_FALSE(frames.isSpriteFramesWithFileLoaded("tools.plist"));

    // The name is in the sheet but was not registered. The sprite is still created, empty, so
    // callers get an object and not null.
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("turned.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size());
}

} // namespace
} // namespace engine::test

namespace engine::test {
namespace {

using RenderTextureFileTest = RenderFilesTest;

// Draws into a target, saves it and loads it back by name. The null renderer gives transparent
// pixels, so the test checks the size and the written file and leaves the colours alone.
TEST_F(RenderTextureFileTest, SavesAPictureOfItsSizeEvenWithoutGl) {
    // The director's renderer is the null one here.
    RefPtr<RenderTexture> target = RenderTexture::create(12, 7);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->getSprite()->getContentSize(), Size(12, 7));
    target->beginWithClear(1, 0, 0, 1);
    // The layer is a temporary that lives until the end of this statement, long enough for render
    // to visit it.
    target->render(LayerColor::create({0, 255, 0, 255}, 4, 4).get());
    target->end();
    ASSERT_TRUE(target->saveToFile("HairPhoto.png"));
    RefPtr<Texture2D> saved = TextureCache::instance().addImage("HairPhoto.png");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->getContentSize(), Size(12, 7));
    EXPECT_EQ(countTrace("file.write", "path", "HairPhoto.png"), 1u);

    // A target without width is refused with null.
    EXPECT_FALSE(RenderTexture::create(0, 7));
}

} // namespace
} // namespace engine::test

namespace engine::test {
namespace {

using SpriteAnimationTest = RenderFilesTest;

TEST_F(SpriteAnimationTest, AnimateSwapsThePicturesOfASprite) {
    writeAsset("Walk_1.png", solidImage(4, 4, {255, 255, 255, 255}));
    // A different size from the first picture, so the content size shows which of the two is on
    // the sprite.
    writeAsset("Walk_2.png", solidImage(6, 2, {255, 255, 255, 255}));
    RefPtr<Sprite> sprite = Sprite::create("Walk_1.png");
    RefPtr<Animate> animate = Animate::create(Animation::create({"Walk_1.png", "Walk_2.png"}, 0.5f));
    ASSERT_TRUE(animate);
    animate->startWithTarget(sprite.get());
    animate->step(0);
    // At 0.5 seconds a picture, the first covers 0 to 0.5 and the second 0.5 to 1, so 0.75 falls
    // in the middle of the second.
    animate->step(0.75f);
    EXPECT_EQ(sprite->getContentSize(), Size(6, 2));
    EXPECT_EQ(sprite->getTexture(), TextureCache::instance().getTextureForKey("Walk_2.png").get());
}

} // namespace
} // namespace engine::test

namespace engine::test {
namespace {

using SceneTexturesTest = RenderFilesTest;

// Runs a scene with Old and Shared, then replaces it by one with Shared and New. After the change
// the cache must hold exactly the two pictures of the new scene.
TEST_F(SceneTexturesTest, ReplacingASceneDropsThePicturesOnlyItShowed) {
    for (const char* name : {"Old.png", "Shared.png", "New.png"})
        writeAsset(name, solidImage(4, 4, {255, 255, 255, 255}));
    // The sprites are held by the scene alone once this returns, so their textures are let go when
    // the scene is.
    auto sceneOf = [](std::initializer_list<const char*> pictures) {
        RefPtr<Scene> scene = Scene::create();
        for (const char* p : pictures)
            scene->addChild(Sprite::create(p));
        return scene;
    };
    Director& director = Director::instance();
    director.runWithScene(sceneOf({"Old.png", "Shared.png"}));
    director.stepFrame(1.0 / 60);
    TextureCache& cache = TextureCache::instance();
    // Holding a reference keeps this object alive, so the later comparison cannot match a new
    // texture that happens to reuse its address.
    RefPtr<Texture2D> shared = cache.getTextureForKey("Shared.png");
    // Old.png is looked up without keeping the result: a reference held here would itself keep the
    // texture in use.
    ASSERT_TRUE(cache.getTextureForKey("Old.png") && shared);

    // The new scene is built in full before the old one is replaced, so Shared.png is still in the
    // cache when its new sprite asks for it.
    director.replaceScene(sceneOf({"Shared.png", "New.png"}));
    director.stepFrame(1.0 / 60);
    EXPECT_FALSE(cache.getTextureForKey("Old.png"));
    EXPECT_EQ(cache.getTextureForKey("Shared.png"), shared); // the same texture, not loaded again
    EXPECT_TRUE(cache.getTextureForKey("New.png"));
    EXPECT_EQ(cache.size(), 2u);
}

} // namespace
} // namespace engine::test
