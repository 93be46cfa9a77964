/*
 * Plays the photo shoot with timed taps and checks the order of its steps, its backdrops, the
 * single photo and the girl's clothes. The fixture's open() launches the game, fills the global
 * choices and only then creates the scene; PhotoShootPlay does the tapping through callbacks from
 * play(). Sounds and file writes are counted from the trace, so a repeated action shows up as a
 * higher count. PhotoFileTest goes on to compare the saved photo with reference pictures, and must
 * call useGl() before open().
 */
#include "makeover/PhotoShootView.h"

#include "frame/Snapshot.h"
#include "makeover/DressedGirl.h"
#include "screens/GirlSelection.h"
#include "screens/ScreenFlow.h"
#include "tests/makeover/PhotoShootPlay.h"
#include "tests/screens/ScreenTest.h"
#include "tests/support/GlDirector.h"

#include "engine/nodes/ClippingNode.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Image.h"
#include "engine/scene/Layer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>

namespace salon::test {
namespace {

using engine::Vec2;

class PhotoShootViewTest : public ScreenTest {
protected:
    void beforeLaunch() override { registerScreens(); }
    // Releases GL ahead of the base teardown; the member's own destructor would run only after it.
    void TearDown() override {
        gl_.reset();
        ScreenTest::TearDown();
    }

    // The shoot of girl 2 with a full set of earlier choices.
    PhotoShootView* open(engine::Size window = {1080, 1920}) {
        EXPECT_TRUE(launch(window));
        // Frames run the game; only shots and the photo draw.
        director().setDrawsEveryFrame(false);
        // The choices are set before createScene(), because the scene dresses the girl from them
        // as it is built. Changing them later needs a new scene, as the test of the zero choices
        // does.
        GirlCharcterInt = 2;
        HairStyleSelect = 3;
        PhotoHair = 3;
        GirlHairColorInt = 4;
        // The entries after the first are all different, so a choice read from the wrong index
        // gives a different picture number.
        MakeupInt = {0, 2, 3, 4, 5, 6, 7, 8, 9};
        DressUpInt = {0, 4, 5, 6, 7, 8};
        WhichLevel = 7;
        LevelCount = 7;
        show(PhotoShootView::createScene());
        PhotoShootView* shoot = screen<PhotoShootView>();
        EXPECT_NE(shoot, nullptr);
        return shoot;
    }
    // The callbacks hold this fixture's pointer, so the returned player must not outlive the test.
    // Their order follows the fields of PhotoShootPlay: tap, then advance.
    PhotoShootPlay play() {
        return {[this](const Vec2& at) { tap(at); }, [this](double s) { advance(s); }};
    }
    // Only installs the GL director; launching is left to open(), which must therefore come
    // afterwards. False tells the caller to skip.
    bool useGl(engine::Size window) {
        gl_ = std::make_unique<engine::test::GlDirector>();
        std::string error;
        if (gl_->install(static_cast<int>(window.width), static_cast<int>(window.height), &error))
            return true;
        gl_.reset();
        std::cout << "no EGL display: " << error << "\n";
        return false;
    }
    // With SALON_TEST_SHOTS naming a folder, saves the window as drawn now
    // (for a person to look at; no test reads it).
    void shot(const std::string& name) {
        const char* folder = std::getenv("SALON_TEST_SHOTS");
        if (!gl_ || !folder) return;
        // Drawn on demand because open() turned off drawing on every frame.
        director().drawFrame();
        (void)director().renderer().saveFramebufferPng(std::string(folder) + "/" + name);
    }
    // Counts the matching lines in the trace, adding one for each true comparison. This fixture's
    // tests do not clear the trace, so the totals grow over the whole test.
    [[nodiscard]] std::size_t sounds(const std::string& file) const {
        std::size_t n = 0;
        for (const auto& line : traceOf("sound.effect"))
            n += line.get("file") == file;
        return n;
    }
    [[nodiscard]] std::size_t writes(const std::string& file) const {
        std::size_t n = 0;
        for (const auto& line : traceOf("file.write"))
            n += line.get("path") == file;
        return n;
    }
    // Whether one of the girl's layers shows the picture.
    static bool wears(const engine::Node* girl, const std::string& picture) {
        // Looks at direct children only, and skips those that are not sprites. A picture nested
        // deeper would not be found.
        for (const auto& child : girl->getChildren())
            if (auto* sprite = dynamic_cast<const engine::Sprite*>(child.get());
                sprite && shows(sprite, picture))
                return true;
        return false;
    }

    std::unique_ptr<engine::test::GlDirector> gl_;
};

TEST_F(PhotoShootViewTest, LightsAnswerOnlyInTheHintsOrderAndOnce) {
    PhotoShootView* shoot = open();
    ASSERT_NE(shoot, nullptr);
    // Together with the 0.3 s below this makes the 1.6 s that PhotoShootPlay::lights() waits. At
    // 1.3 s the first light is not yet armed, so the tap must do nothing.
    advance(1.3);
    tap(worldCentreOf(shoot->light(1)));
    EXPECT_FALSE(shoot->beam(1)->isVisible()) << "light 1 answered before its hint";
    advance(0.3);
    for (int step = 1; step <= PhotoShootView::kLights; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(shoot->hintStep(), step);
        EXPECT_TRUE(shoot->hintHand()->isVisible());
        // Every other light, lit or not yet armed, ignores the tap.
        for (int other = 1; other <= PhotoShootView::kLights; ++other) {
            if (other == step) continue;
            tap(worldCentreOf(shoot->light(other)));
            EXPECT_EQ(sounds("LigthSoundEffect.mp3"), static_cast<std::size_t>(step - 1))
                << "light " << other;
        }
        tap(PhotoShootPlay::hinted(*shoot));
        EXPECT_EQ(shoot->currentLight(), step);
        EXPECT_TRUE(shoot->beam(step)->isVisible());
        EXPECT_FALSE(shoot->hintHand()->isVisible());
        // Gives the beam time to reach full height and the next hint time to appear, which the
        // next turn of the loop relies on.
        advance(1.5);
        EXPECT_FLOAT_EQ(shoot->beam(step)->getScaleY(), 1.0f);
    }
    // One more than the number of lights: the hint has moved on to the backdrop button.
    EXPECT_EQ(shoot->hintStep(), 5);
    EXPECT_EQ(sounds("LigthSoundEffect.mp3"), 4u);
}

TEST_F(PhotoShootViewTest, BackdropsCycleAndDoneWaitsForTheFirstChange) {
    PhotoShootView* shoot = open();
    ASSERT_NE(shoot, nullptr);
    play().lights(*shoot);
    EXPECT_EQ(shoot->backdropButton()->getPosition(), Vec2(320, 100));
    EXPECT_FALSE(shoot->doneButton()->isVisible());
    // Taps the place of the hidden button. The camera must still be parked at y -500 a second
    // later.
    tap(worldCentreOf(shoot->doneButton()));
    advance(1.0);
    EXPECT_EQ(shoot->camera()->getPosition(), Vec2(320, -500)) << "a hidden Done brought the camera";

    for (int press = 1; press <= 12; ++press) {
        SCOPED_TRACE(press);
        tap(worldCentreOf(shoot->backdropButton()));
        advance(1.1);
        // There are 11 backdrops and the first press shows number 1, so press 11 shows number 11
        // and press 12 comes round to 1.
        const int expected = press == 12 ? 1 : press;
        ASSERT_EQ(shoot->backdropNumber(), expected);
        const std::string picture = "PhotoShoot_Bg_" + std::to_string(expected) + ".png";
        EXPECT_TRUE(shows(shoot->studioBackdrop(), picture));
        // The node that locks input carries the backdrop too, so it must change along with the
        // studio's own.
        EXPECT_TRUE(shows(dynamic_cast<engine::Sprite*>(shoot->inputLock()), picture));
        EXPECT_TRUE(shoot->doneButton()->isVisible());
    }
    EXPECT_EQ(sounds("particle 1.mp3"), 12u);
}

TEST_F(PhotoShootViewTest, TheViewfinderTakesOnePhotoAndTheChainEndsAtTheGirlSelection) {
    PhotoShootView* shoot = open();
    ASSERT_NE(shoot, nullptr);
    PhotoShootPlay player = play();
    player.lights(*shoot);
    player.backdrop(*shoot);
    // Done has not been pressed yet, so this tap must be ignored. The wait is as long as a real
    // photo takes in photograph(), so a late one would still be caught.
    tap(worldCentreOf(shoot->viewfinderFrame()));
    advance(3.0);
    EXPECT_FALSE(shoot->photoTaken()) << "the viewfinder answered before the camera came in";

    player.photograph(*shoot);
    EXPECT_EQ(shoot->camera()->getPosition(), Vec2(320, 68));
    ASSERT_NE(shoot->clipping(), nullptr);
    EXPECT_EQ(shoot->girl()->getParent(), shoot->clipping()) << "the clipping node holds a girl of its own";
    EXPECT_TRUE(shoot->studioGirl()->isVisible());
    EXPECT_TRUE(shoot->photoTaken());
    EXPECT_EQ(writes("GirlPhotoFrame.png"), 1u);
    EXPECT_TRUE(std::filesystem::exists(writableFolder() + "/GirlPhotoFrame.png"));
    EXPECT_TRUE(shoot->camera()->isVisible()) << "the hidden nodes come back after the photo";
    EXPECT_TRUE(shoot->light(1)->isVisible());

    // The write count is checked after a wait longer than the first photo needed, so a second one
    // would have had time to be saved.
    tap(worldCentreOf(shoot->viewfinderFrame()));
    advance(3.5);
    EXPECT_EQ(writes("GirlPhotoFrame.png"), 1u) << "a second tap took a second photo";
    EXPECT_EQ(sounds("CamaraTap.mp3"), 1u);
    EXPECT_EQ(LevelCount, 7);

    // The panel's Done is a different button from the scene's; it leaves the shoot for the girl
    // selection.
    tapNode(shoot->panel()->doneButton());
    advance(1.5);
    EXPECT_NE(screen<GirlSelection>(), nullptr);
}

TEST_F(PhotoShootViewTest, EveryChoiceZeroDressesTheDefaultAndPhotoHairZeroTakesTheStyle) {
    PhotoShootView* shoot = open();
    ASSERT_NE(shoot, nullptr);
    // Checked with the choices from open() first, so that the second scene is seen to follow the
    // new values and not a fixed set of pictures.
    EXPECT_TRUE(wears(shoot->girl(), "MainDressUpItem_1_4.png"));
    EXPECT_TRUE(wears(shoot->girl(), "MainDressUpItem_6_4.png"));
    EXPECT_TRUE(wears(shoot->girl(), "MainDressUpItem_12_2_7.png"));

    GirlCharcterInt = 3;
    HairStyleSelect = 5;
    // Zero stands for no separate hair choice for the photo. The scene then takes HairStyleSelect
    // and writes it back, so the global itself reads 5 below.
    PhotoHair = 0;
    GirlHairColorInt = 2;
    MakeupInt.fill(0);
    DressUpInt.fill(0);
    show(PhotoShootView::createScene());
    shoot = screen<PhotoShootView>();
    ASSERT_NE(shoot, nullptr);
    EXPECT_EQ(PhotoHair, 5);
    // The shoot has two girls, one inside the clipping node and one in the studio, and both must
    // wear the same things. The casts give the list a single element type.
    for (const engine::Node* girl : {static_cast<const engine::Node*>(shoot->girl()),
                                     static_cast<const engine::Node*>(shoot->studioGirl())}) {
        // Some default pictures carry the girl's number: "MainDressUpItem_1_3_0.png" is girl 3
        // with choice 0, while the chosen dress of girl 2 above was "MainDressUpItem_1_4.png". The
        // hair name ends in style 5 and colour 2.
        for (const char* picture :
             {"MainDressUpItem_1_3_0.png", "MainDressUpItem_6_0.png", "MainDressUpItem_2_0.png",
              "MainDressUpItem_3_0.png", "MainDressUpItem_4_0.png", "MainDressUpItem_5_0.png",
              "MainDressUpItem_12_3_0.png", "MainDressUpItem_7_0.png", "MainDressUpHairUp_5_2.png"})
            EXPECT_TRUE(wears(girl, picture)) << picture;
    }
}

// The saved photo against references drawn from the same pictures: the
// backdrop with the girl, and the backdrop alone.
class PhotoFileTest : public PhotoShootViewTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    std::optional<engine::Image> decode(const std::string& name) {
        // Binary mode matters because text mode may alter line-end bytes on some platforms and
        // spoil the PNG.
        std::ifstream in(writableFolder() + "/" + name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        return engine::decodePng(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    // Builds the expected picture without the scene. It is saved through takeSnapshot() and read
    // back like the photo, so both have been through a PNG file.
    std::optional<engine::Image> reference(const std::string& name, int backdrop, bool withGirl) {
        auto layer = engine::Layer::create();
        auto bg = engine::Sprite::create("PhotoShoot_Bg_" + std::to_string(backdrop) + ".png");
        // The centre of the 640 by 1136 picture, so the backdrop lies squarely on it.
        bg->setPosition(320, 568);
        layer->addChild(bg);
        if (withGirl) {
            makeover::DressedGirl girl = makeover::makeDressedGirl(makeover::GirlLook::photo());
            // Place and scale must agree with how the photo shows the girl. If the scene moves
            // her, these numbers have to move too, or the comparison with the dressed reference
            // fails.
            girl.body->setPosition(313, 610);
            girl.body->setScale(0.5f);
            layer->addChild(girl.body);
        }
        EXPECT_TRUE(takeSnapshot({name, {640, 1136}, {{layer.get(), {}}}, {}}));
        return decode(name);
    }
    // The share of pixels where the two pictures differ visibly.
    static double differing(const engine::Image& a, const engine::Image& b) {
        std::size_t n = 0;
        for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
            int worst = 0;
            for (std::size_t c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
            n += worst > 48;
        }
        return static_cast<double>(n) / static_cast<double>(a.pixels.size() / 4);
    }
};

TEST_P(PhotoFileTest, ThePhotoHoldsTheGirlBeforeTheBackdropAndNothingElse) {
    const engine::Size window = GetParam();
    if (!useGl(window)) GTEST_SKIP();
    PhotoShootView* shoot = open(window);
    ASSERT_NE(shoot, nullptr);
    PhotoShootPlay player = play();
    const std::string size = std::to_string(static_cast<int>(window.height));
    shot("shoot-" + size + "-1-start.png");
    player.lights(*shoot);
    shot("shoot-" + size + "-2-lights.png");
    player.backdrop(*shoot);
    // A second press brings backdrop 2, the number passed to reference() below.
    player.backdrop(*shoot);
    shot("shoot-" + size + "-3-backdrop.png");
    tap(worldCentreOf(shoot->doneButton()));
    advance(2.0);
    shot("shoot-" + size + "-4-camera.png");
    tap(worldCentreOf(shoot->viewfinderFrame()));
    // This wait and the 0.45 s after it add up to the 3.0 s of photograph(). The steps are written
    // out here so that a picture can be taken during the flash.
    advance(2.55);
    shot("shoot-" + size + "-5-flash.png");
    advance(0.45);
    shot("shoot-" + size + "-6-taken.png");
    ASSERT_TRUE(shoot->photoTaken());

    auto photo = decode("GirlPhotoFrame.png");
    ASSERT_TRUE(photo);
    if (const char* folder = std::getenv("SALON_TEST_SHOTS"))
        std::filesystem::copy_file(writableFolder() + "/GirlPhotoFrame.png",
                                   std::string(folder) + "/photo-" + size + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    // The size is the same for both windows, and it is confirmed before the pictures are compared
    // byte by byte.
    ASSERT_EQ(photo->width, 640);
    ASSERT_EQ(photo->height, 1136);
    auto dressed = reference("Dressed.png", 2, true);
    auto bare = reference("Bare.png", 2, false);
    ASSERT_TRUE(dressed && bare);
    // Lights, camera, viewfinder, flash or panel would each cover far more.
    EXPECT_LT(differing(*photo, *dressed), 0.002);
    // The girl must account for more than 5 percent of the picture, over 36,352 pixels. Without
    // this, a reference that had also lost her could match the photo.
    EXPECT_GT(differing(*photo, *bare), 0.05) << "the girl is missing";
    // The alpha byte of the last pixel, column 639 of row 1135. It is 255 only if the opaque
    // backdrop reaches that corner.
    const std::size_t corner = (static_cast<std::size_t>(1135) * 640 + 639) * 4 + 3;
    EXPECT_EQ(photo->pixels[corner], 255) << "the backdrop covers the whole photo";
}

// One window has the photo's own size and the other is a taller phone, so the saved picture is
// shown not to depend on the window.
INSTANTIATE_TEST_SUITE_P(Windows, PhotoFileTest,
                         ::testing::Values(engine::Size{640, 1136}, engine::Size{1080, 2340}),
                         [](const auto& info) { return engine::test::windowName(info.param); });

} // namespace
} // namespace salon::test
