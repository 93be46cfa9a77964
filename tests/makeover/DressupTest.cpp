/*
 * Plays the dress-up scene by touch and checks what it shows and what it leaves in the shared game
 * globals. The game is launched first, the globals are set next and the scene is created last,
 * because it takes the girl, the hair and the starting items from them. DressupPlay turns steps
 * such as menu, category and item into taps at node centres, each followed by simulated time for
 * the scene to answer. The tests then read layers, tags, positions, sounds and events, and for the
 * back hair they also put a photo file in the writable folder before the scene opens.
 */
#include "makeover/Dressup.h"

#include "frame/SettingPanel.h"
#include "screens/ScreenFlow.h"
#include "tests/makeover/DressupPlay.h"
#include "tests/screens/ScreenTest.h"

#include "engine/resources/Image.h"

#include <filesystem>
#include <fstream>
#include <span>

namespace salon::test {
namespace {

using engine::Vec2;

class DressupTest : public ScreenTest {
protected:
    void beforeLaunch() override { registerScreens(); }

    // Girl 2 after the hair and makeup activities.
    Dressup* open() {
        EXPECT_TRUE(launch());
        GirlCharcterInt = 2;
        HairStyleSelect = 3;
        PhotoHair = 3;
        GirlHairColorInt = 4;
        // The values differ from each other so that a picture can be traced to its slot: slot 7
        // holds 8 and slot 8 holds 9, which come up as MainDressUpItem_2_8 and
        // MainDressUpItem_3_9.
        MakeupInt = {0, 2, 3, 4, 5, 6, 7, 8, 9};
        DressUpInt.fill(0);
        // With both levels at 6, finishing the scene moves LevelCount to 7, which the completion
        // test checks.
        WhichLevel = 6;
        LevelCount = 6;
        return reopen();
    }
    // Needs a launched game, and can run many times in one test. A wrong scene type only records a
    // failure and returns null, so callers assert on the result before using it.
    Dressup* reopen() {
        show(Dressup::createScene());
        Dressup* scene = screen<Dressup>();
        EXPECT_NE(scene, nullptr);
        advance(1.3); // the input lock of the first moments
        return scene;
    }
    // The two lambdas fill DressupPlay's tap and advance in that order. They hold a pointer to the
    // fixture, so the player must not outlive the test that asked for it.
    DressupPlay play() {
        return {[this](const Vec2& at) { tap(at); }, [this](double s) { advance(s); }};
    }
    [[nodiscard]] std::size_t sounds(const std::string& file) const {
        // Each comparison adds 0 or 1, so n ends as the number of effects played from this file
        // since the trace began.
        std::size_t n = 0;
        for (const auto& line : traceOf("sound.effect"))
            n += line.get("file") == file;
        return n;
    }
    void writePhoto(const std::string& bytes) {
        // The stream is a temporary: it is flushed and closed at the end of the statement, so the
        // photo is complete on disk before a scene looks for it. Binary mode keeps the PNG bytes
        // unchanged.
        std::ofstream(writableFolder() + "/HairPhoto.png", std::ios::binary) << bytes;
    }
    static std::string pngOf(int width, int height) {
        engine::Image image;
        image.width = width, image.height = height;
        // Four bytes per pixel, so 90 by 140 takes 50400 bytes. The cast comes first so that the
        // whole product is computed as size_t rather than int.
        image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 200);
        auto png = engine::encodePng(image);
        return png ? std::string(png->begin(), png->end()) : std::string();
    }
};

TEST_F(DressupTest, RemovingAnItemKeepsItsCategoryDoneAndTheGirlsOwnDressShowsFrontAndBack) {
    Dressup* scene = open();
    ASSERT_NE(scene, nullptr);
    DressupPlay player = play();
    EXPECT_TRUE(shows(scene->categoryLayer(1), "MainDressUpItem_1_2_0.png"));
    EXPECT_TRUE(shows(scene->categoryLayer(2), "MainDressUpItem_2_8.png")) << "the makeup's necklace";
    EXPECT_TRUE(shows(scene->categoryLayer(3), "MainDressUpItem_3_9.png")) << "the makeup's earrings";

    player.menu(*scene);
    player.category(*scene, 1);
    player.item(*scene, 2);
    EXPECT_EQ(DressUpInt[1], 2);
    EXPECT_TRUE(shows(scene->categoryLayer(1), "MainDressUpItem_1_2.png"));
    // The second tap on the selected item takes it off: the value goes from 2 back to 0 and the
    // layer returns to the girl's own dress, whose file name carries girl 2 and item 0.
    player.item(*scene, 2);
    EXPECT_EQ(DressUpInt[1], 0);
    EXPECT_TRUE(shows(scene->categoryLayer(1), "MainDressUpItem_1_2_0.png"));
    EXPECT_EQ(scene->categoryLayer(1)->getTag(), Dressup::kDone) << "a removed item undid its category";

    for (int c = 2; c <= Dressup::kCategories; ++c) {
        // Checked before each remaining category is played, so Done has to stay hidden until the
        // last one has had its item.
        EXPECT_FALSE(scene->doneButton()->isVisible()) << c;
        player.menu(*scene);
        player.category(*scene, c);
        // Even categories take item 2 and odd ones item 3, so neighbouring categories never share
        // a value and a mix-up between them shows.
        const int item = 2 + c % 2;
        player.item(*scene, item);
        EXPECT_EQ(DressUpInt[static_cast<std::size_t>(c)], item);
    }
    EXPECT_TRUE(scene->doneButton()->isVisible());
    EXPECT_EQ(scene->frontCharacter()->getTag(), Dressup::kDone);

    player.pressDone(*scene);
    // The back view follows the final choices: girl 2 with category 1 emptied again gives
    // BackDress_2_0.
    EXPECT_TRUE(shows(scene->backDress(), "BackDress_2_0.png"));
    EXPECT_TRUE(shows(scene->backNecklace(), "BackDressNaklase_3.png"));
    EXPECT_LT(scene->sidePanel()->getPositionX(), 0) << "the panel slid away";
    EXPECT_EQ(scene->turnButton()->getPosition(), Vec2(75, 75));
}

TEST_F(DressupTest, TheCategoryButtonAndThumbnailsAnswerOnlyWhileEnabled) {
    Dressup* scene = open();
    ASSERT_NE(scene, nullptr);
    tap(worldCentreOf(scene->menuThumb(2)) + Vec2(0, 1));
    advance(2.6);
    // currentCategory is -1 until the menu has been opened, 0 while the menu is up and the
    // category's number while its list is shown.
    EXPECT_EQ(scene->currentCategory(), -1) << "a hidden thumbnail answered";

    play().menu(*scene);
    EXPECT_EQ(scene->currentCategory(), 0);
    for (int c = 1; c <= Dressup::kCategories; ++c)
        EXPECT_EQ(scene->menuThumb(c)->getTag(), Dressup::kDone);
    // Counted after the menu has opened, so the sound of that first tap is already in the
    // baseline.
    const std::size_t taps = sounds("Tap Button.mp3");
    tap(worldCentreOf(scene->categoryButton()));
    advance(2.6);
    EXPECT_EQ(sounds("Tap Button.mp3"), taps) << "the current category answered";

    play().category(*scene, 2);
    EXPECT_EQ(scene->currentCategory(), 2);
    // The place is worked out from the node itself, so the tap lands on the thumbnail even though
    // the menu has closed. Its tag of 0, against kDone in the open menu, marks it as not
    // answering.
    const Vec2 third = worldCentreOf(scene->menuThumb(3));
    EXPECT_EQ(scene->menuThumb(3)->getTag(), 0);
    tap(third);
    advance(2.6);
    EXPECT_EQ(scene->currentCategory(), 2) << "a thumbnail of the closed menu answered";
    play().menu(*scene);
    EXPECT_EQ(scene->currentCategory(), 0);
}

TEST_F(DressupTest, DoneComesBackOnlyAfterATurnAndCompletesOnce) {
    Dressup* scene = open();
    ASSERT_NE(scene, nullptr);
    DressupPlay player = play();
    player.dressAll(*scene);
    player.pressDone(*scene);
    // A generous wait, so that a Done button returning by itself after a delay would be caught.
    advance(3.0);
    EXPECT_FALSE(scene->doneButton()->isVisible());

    player.turn(*scene);
    EXPECT_EQ(scene->turnButton()->getTag(), Dressup::kBack);
    EXPECT_FLOAT_EQ(scene->backCharacter()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(scene->frontCharacter()->getScale(), 0.0f);
    EXPECT_TRUE(shows(scene->turnButton(), "DressupHairBtn_2.png"));
    ASSERT_TRUE(scene->doneButton()->isVisible());
    EXPECT_EQ(scene->doneButton()->getTag(), Dressup::kSecondDone);

    // This second press, made with the back in view, is the one that completes the scene: it sends
    // DressupEnd and raises LevelCount from 6 to 7.
    player.pressDone(*scene);
    EXPECT_EQ(events("DressupEnd"), 1u);
    EXPECT_EQ(LevelCount, 7);
    // From the back, three turns show front, back and front. Both directions are covered,
    // including the turn to the back that brought Done up before, and the odd count explains the
    // kFront tag below.
    for (int i = 0; i < 3; ++i) {
        player.turn(*scene);
        EXPECT_FALSE(scene->doneButton()->isVisible()) << "turn " << i;
    }
    EXPECT_EQ(scene->turnButton()->getTag(), Dressup::kFront);
    EXPECT_FLOAT_EQ(scene->frontCharacter()->getScale(), 1.0f);
    EXPECT_EQ(events("DressupEnd"), 1u);

    tapNode(scene->settingPanel()->nextButton());
    advance(1.0);
    EXPECT_EQ(sceneName(), "Loding_Screen");
}

TEST_F(DressupTest, TheBackHairIsTheMirroredPhotoOrElseTheDrawnHair) {
    ASSERT_TRUE(launch());
    GirlCharcterInt = 1;
    GirlHairColorInt = 3;
    struct Case {
        const char* what;
        std::string file; // "" for none
        int style;
        bool photo;
        Vec2 at;
        float scaleX, scaleY;
    };
    const std::string png = pngOf(90, 140);
    // Each row gives the file's contents, the hair style, whether the photo should be used, and
    // the expected position and scales. Every row without a usable photo expects the same place
    // and a scale of 1, while each photo row has its own scales.
    const Case cases[] = {
        {"no photo", "", 2, false, {523, 1454}, 1, 1},
        {"a photo that does not decode", "not a png", 2, false, {523, 1454}, 1, 1},
        {"a cut-off photo", png.substr(0, png.size() / 2), 2, false, {523, 1454}, 1, 1},
        {"style 1", png, 1, true, {431, 1458}, 0.6356f, 0.6364f},
        {"style 4", png, 4, true, {413, 1392}, 0.7656f, 0.8521f},
        {"style 5", png, 5, true, {432, 1417}, 0.6367f, 0.6379f},
        {"style 6", png, 6, true, {431, 1458}, 0.6378f, 0.6357f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the photo of the previous row, so the row without one really has none. Removing a
        // file that does not exist is not an error here.
        std::filesystem::remove(writableFolder() + "/HairPhoto.png");
        if (!c.file.empty()) writePhoto(c.file);
        // Set before reopen, since the scene picks its hair while it is being created.
        PhotoHair = c.style;
        Dressup* scene = reopen();
        ASSERT_NE(scene, nullptr);
        engine::Sprite* hair = scene->backHair();
        EXPECT_EQ(scene->backHairIsPhoto(), c.photo);
        EXPECT_EQ(hair->isFlippedX(), c.photo) << "the photo is seen from behind";
        EXPECT_EQ(hair->getPosition(), c.at);
        EXPECT_FLOAT_EQ(hair->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(hair->getScaleY(), c.scaleY);
        if (!c.photo)
            EXPECT_TRUE(shows(hair, "DressupBackHair_" + std::to_string(c.style) + "_3.png"));
        else
            EXPECT_EQ(hair->getContentSize().width, 90);
        // Only style 4 with a photo lifts the dress and necklace to order 2 and shows the overlay.
        // A drawn style would keep order 0 and a hidden overlay.
        const bool four = c.photo && c.style == 4;
        EXPECT_EQ(scene->backDress()->getLocalZOrder(), four ? 2 : 0);
        EXPECT_EQ(scene->backNecklace()->getLocalZOrder(), four ? 2 : 0);
        EXPECT_FLOAT_EQ(scene->backOverlay()->getScale(), four ? 1.0f : 0.0f) << "the nape over short hair";
        // Counts the children drawn behind their parent by their negative order, because the test
        // has no accessor for that sprite.
        int behind = 0;
        for (const auto& child : scene->backCharacter()->getChildren())
            behind += child->getLocalZOrder() < 0;
        EXPECT_EQ(behind, c.photo && c.style == 5 ? 1 : 0) << "the style-5 bun behind the photo";
    }
    // Two of the seven rows hold a broken photo, yet the total is one note, so the message is not
    // repeated for each scene.
    EXPECT_EQ(countTrace("note"), 1u) << "a broken photo is said once";
}

TEST_F(DressupTest, PhotoHairZeroTakesTheChosenStyleAndKeepsIt) {
    ASSERT_TRUE(launch());
    GirlCharcterInt = 3;
    HairStyleSelect = 4;
    PhotoHair = 0;
    GirlHairColorInt = 6;
    Dressup* scene = reopen();
    ASSERT_NE(scene, nullptr);
    // The scene writes the chosen style back into PhotoHair, so the global itself changes from 0
    // to 4 and the pictures are then named by style 4 and colour 6.
    EXPECT_EQ(PhotoHair, 4);
    EXPECT_TRUE(shows(scene->backHair(), "DressupBackHair_4_6.png"));
    // The front hair is looked for among the character's children by its texture; the cast skips
    // children that are not sprites.
    bool frontHair = false;
    for (const auto& child : scene->frontCharacter()->getChildren())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child.get()))
            frontHair = frontHair || shows(sprite, "MainDressUpHairUp_4_6.png");
    EXPECT_TRUE(frontHair);
}

} // namespace
} // namespace salon::test
