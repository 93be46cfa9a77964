// The generated placeholder set against the names the game's scenes form.
#include "tests/assets/AssetFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace assettest;

namespace {

// Fills one printf template with a number, so f("loading_%02d_quorvel.png", 3) gives
// loading_03_quorvel.png. The templates are often picked at run time from a list, so each needs
// exactly as many int conversions as there are arguments. A result over 255 characters would be
// cut by snprintf, which still ends it with a null.
std::string f(const char* pattern, int a) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}
std::string f(const char* pattern, int a, int b) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}
std::string f(const char* pattern, int a, int b, int c) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, a, b, c);
    return buf;
}

// Every file name the scenes can load: the fixed names and each template
// expanded over the numbers the game forms it with.
std::vector<std::string> expectedNames() {
    // The spelling, letter case and spaces here are part of the names, as the tests look each file
    // up exactly as written; "oil  pour.mp3" has two spaces. A name may stand here twice, as
    // HairSpaDownPenal.png does, because the test that walks the list skips repeats.
    std::vector<std::string> n = {
        // start-up loading screen and its twelve preloaded sheets
        "bg_quorvel.png",
        "title_quorvel.png",
        "progress_bar_back_part_quorvel.png",
        "progress_bar_up_part_quorvel.png",
        "BillPopupS.plist",
        "LevelComplateS.plist",
        "DailyMissonPopupS.plist",
        "SuperCoinTitleS.plist",
        "SuperCoinBtnS.plist",
        "SuparCoinPopupS.plist",
        "DailyMissonPenalS1.plist",
        "DailyMissonPenalS2.plist",
        "DailyMissonPenalS3.plist",
        "DailyMissonPenalS4.plist",
        "OtherBtns.plist",
        "OtherBtns1.plist",
        // main screen, girl selection, map, loading screen, exit popup
        "MainScreenBackground.png",
        "YoutubeButton.png",
        "PhotoShootPartical_100.plist",
        "MainScreenChacrter.png",
        "MainScreenTitle.png",
        "PlayBtn.png",
        "PlayBtnPartical.plist",
        "more_games_button.png",
        "SettingItem3.png",
        "SettingItem4.png",
        "AD_icon.png",
        "DDBlack_Part.png",
        "CharcterSelectonBg.png",
        "CharcterSelectonBgUp.png",
        "CharcterSelectonNext.png",
        "CharcterSelectonPrv.png",
        "HomeBtn.png",
        "stepdoneparitcle.plist",
        "LevleScreen_Bg_9.png",
        "DOT.png",
        "stars_click.plist",
        "RingPartical.plist",
        "Loding_Bg.png",
        "LodingIocn_Text.png",
        "LodingIocn.png",
        "exit_popup_tranperent_bg.png",
        "all-changes-will-be-lost..png",
        "yes.png",
        "no.png",
        "exit_moregames.png",
        // activity panel and locked items
        "SettingItem1.png",
        "SettingItem2.png",
        "CommonDoneButton.png",
        "NextBtn.png",
        "ComplateBg.png",
        "LevelComplate_Penal.png",
        "VideoBtn_1.png",
        "VideoBtn_2.png",
        "WatchVideoPopupCloseBtn.png",
        "complete_particle_1.plist",
        "BA_video_bt.png",
        "BA_item_pop_up.png",
        "BA_watch_ad_btn.png",
        "BA_close_btn.png",
        // hair spa and its popups
        "HairSpaBg.png",
        "HairSpa_HairN.png",
        "Oil_Remover_Hair.png",
        "Shampoo_Dirt.png",
        "Foam_Partical_S.png",
        "WaterDropHair.png",
        "HairSpaDownPenal.png",
        "HairSpaMoveTool_9.png",
        "ShampooHand.png",
        "HairSpa_DustBeenDownPart.png",
        "HairSpa_DustBeenUpPart.png",
        "head_click1.png",
        "head_click2.png",
        "head_move.png",
        "HairSpa_Panle_Comb.png",
        "HairSpa_Move_Comb.png",
        "HairSpaPenalTool_9_1.png",
        "HairSpaPenalTool_9_2.png",
        "HairSpaPenalTool_9_3.png",
        "CutHair.png",
        "round_Indicator.png",
        "soapBubbles.plist",
        "shower_view1_particle 2.plist",
        "CoinFollow.plist",
        "birthdaySuccesTool.plist",
        "SpaTool13Partical.plist",
        "Hair_Joo_Popup.png",
        "Hair_Joo_Popup_HairUp.png",
        "HairSpaBlackImages.png",
        "Oil_Popup.png",
        "OilPenalBowl.png",
        "OilPenalCoconet_1.png",
        "OilPenalCoconet_2.png",
        "OilPenalYBattel.png",
        "OilPenalGBattel.png",
        "OilPenalEgg.png",
        "OilPenalSpoon.png",
        "OilMoveBowl_F.png",
        "OilMoveBowl_B.png",
        "COCONetMove_1.png",
        "COCONetMove_2.png",
        "OilMoveYallowBottal_1.png",
        "OilMoveYallowBottal_2.png",
        "OilMoveGreenBottal_1.png",
        "OilMoveSpoon.png",
        "BowlCocnetOil.png",
        "BowlYallowOil.png",
        "BowlGreenOil.png",
        "COCONetMove_flow_1.png",
        "COCONetMove_flow_2.png",
        "OilMoveYallowFlow_1.png",
        "OilMoveYallowFlow_2.png",
        "OilMoveGreenFlow_1.png",
        "OilMoveGreenFlow_2.png",
        "BowlEgg.png",
        // hair treatment
        "HairTretmentBG.png",
        "HairTretmentNormal.png",
        "KlineLine.png",
        "CutHair1.png",
        "HairTretment_MoveTool_6_1.png",
        "steamSp.plist",
        "DryerParticle.plist",
        "HairSmoklePartical.plist",
        // hairstyle choice and styling
        "HairSelection_Bg.png",
        "HairSelection_Bg_Up.png",
        "HairSelection_UpBtn.png",
        "HairSelection_DownBtn.png",
        "PreviewBtn.png",
        "HairSelect_Right.png",
        "Lock_BlackPart.png",
        "Lock_1.png",
        "Lock_Back.png",
        "HairStyleMoveTool_1.png",
        "HairStyleMoveTool_2.png",
        "HairStyleMoveTool_3.png",
        "HairStyleMoveTool_3_1.png",
        "HairStyleMoveTool_13.png",
        "HairStyleMoveTool_13_1.png",
        "HairArrow_1.png",
        "HairArrow_2.png",
        "SprayPartical.plist",
        "HairPinPopup.png",
        "HairPinPopupBox.png",
        "HairPinPopupBox_1.png",
        "HairPinPopupBtn.png",
        "HairPinDish.png",
        // makeup, nails, dress-up, photo shoot
        "Makeup_Bg.png",
        "MakeupEyeBackPart.png",
        "MakeupDownPenal.png",
        "MAkeupSidePenal.png",
        "MAkeupSidePenalUp.png",
        "dec.plist",
        "bling.plist",
        "toolComplete.plist",
        "effect_start_dianji.plist",
        "NailViewBg.png",
        "NailViewHand.png",
        "UseNail_Item_1_00.png",
        "NailHandF.png",
        "HairSpaDownPenal.png",
        "NailDownPenal.png",
        "BarstaltePartical.plist",
        "DressupWhitePart.png",
        "BackDressNaklase_1.png",
        "DressupBg.png",
        "DressupPenal.png",
        "DressupPenalUp.png",
        "DressupCategery_Button.png",
        "DressupHairBtn_1.png",
        "DressupHairBtn_2.png",
        "PhotoSootFox_4Stand.png",
        "PhotoShootBgBtn.png",
        "CamaraPhotosize.png",
        "PhotoShootCamera.png",
        "PhotoShoot_Camera_Flash.png",
        "BgPartical.plist",
        // sounds
        "HairGameSound.mp3",
        "chat.mp3",
        "particle 1.mp3",
        "bubble pop.mp3",
        "RingSound.mp3",
        "click_btn.mp3",
        "puzzlePut.mp3",
        "PARTICLE2.mp3",
        "pop up Window open.mp3",
        "pop up Window close.mp3",
        "amzing.mp3",
        "GOOD_JOB.mp3",
        "owsome.mp3",
        "perfect.mp3",
        "Well_Done.mp3",
        "Spa_shower.mp3",
        "germ 2.mp3",
        "oil  pour.mp3",
        "MilkSound.mp3",
        "eating.mp3",
        "egg_crack.mp3",
        "TametoMoveSound.mp3",
        "put in dust bin.mp3",
        "comb.mp3",
        "blue mask.mp3",
        "towel rub.mp3",
        "BraslateSound.mp3",
        "cream.mp3",
        "machine.mp3",
        "spa_steam machine.mp3",
        "Smoke Machine.mp3",
        "scissors_cut.mp3",
        "ArrowMoveSound.mp3",
        "LigthTouchSound.mp3",
        "spa_spray.mp3",
        "Panel Entry.mp3",
        "Panel Exit.mp3",
        "Tap Button.mp3",
        "PARTICLE1.mp3",
        "NailPutSound.mp3",
        "FruteTap.mp3",
        "Tool Entry & Exit 1.mp3",
        "LigthSoundEffect.mp3",
        "CamaraFocus.mp3",
        "CamaraTap.mp3",
    };
    // Takes the string by value and moves it in, so the temporaries that f returns are not copied
    // again.
    auto add = [&](std::string s) { n.push_back(std::move(s)); };
    for (int i = 1; i <= 4; ++i) {
        add(f("loading_%02d_quorvel.png", i));
        add(f("Loading_%d.png", i));
        // The 1 is a literal digit in front of the number: i = 1..4 gives Loading_11 to
        // Loading_14, beside Loading_1 to Loading_4 from the line above. Other templates below use
        // the same trick.
        add(f("Loading_1%d.png", i));
        add(f("PhotoSootFox_%d.png", i));
        add(f("PhotoSootLigth_%d.png", i));
    }
    for (int g = 1; g <= 3; ++g) {
        // Each template here takes the girl's number as its one argument. For MainDressUpItem_1
        // and BackDress the girl stands before a fixed item 0, so the empty choice is a separate
        // picture per girl; items 1 to 10 are added further down without a girl number.
        for (const char* t :
             {"CharcterSelectonGirl_%d.png", "Level_Chacter_Icon_%d.png", "HairStyleChacrter_%d.png",
              "MakeupCharcter_%d.png", "DressupCharcter_%d.png", "DressupCharcter_Hand_%d.png",
              "DressupCharcterBack_%d.png", "DressupCharcterBack_1%d.png", "MainDressUpItem_1_%d_0.png",
              "BackDress_%d_0.png"}) {
            add(f(t, g));
        }
    }
    for (int k = 0; k <= 3; ++k)
        add(f("LevelBg_%d.png", k));
    for (int k = 1; k <= 8; ++k)
        add(f("Level_Foundation_Animation_%d.png", k));
    for (int k = 1; k <= 7; ++k)
        add(f("LevelIcon_%d.png", k));
    for (int k = 1; k <= 10; ++k) {
        add(f("DustItemHair_%d.png", k));
        add(f("HairDustBeenDustItemMove_%d.png", k));
    }
    for (int k = 4; k <= 7; ++k)
        add(f("HairSpaUseTool_%d.png", k));
    // Tool 9 of the hair spa panel also has three part pictures, _9_1 to _9_3, which stand in the
    // fixed list above because no other tool in this range has them.
    for (int k = 3; k <= 9; ++k) {
        add(f("HairSpaPenalTool_%d.png", k));
        add(f("HairTretment_PenalTool_%d.png", k));
        add(f("HairTretment_MoveTool_%d.png", k));
    }
    for (int k = 1; k <= 2; ++k)
        add(f("CombHairDurt_%d.png", k));
    for (int k = 1; k <= 3; ++k)
        add(f("HairTretmentComb_Hair_%d.png", k));
    for (int k = 1; k <= 5; ++k)
        add(f("HairTretmentCatting_Hair_%d.png", k));
    for (int k = 1; k <= 3; ++k)
        add(f("Joo_Animation_%d.png", k));
    for (int k = 1; k <= 7; ++k)
        add(f("Dead_Animation_%d.png", k));
    for (int k = 1; k <= 4; ++k)
        add(f("MoveEgg_%d.png", k));
    for (int k = 1; k <= 5; ++k)
        add(f("Bow_Mixin_Animation_%d.png", k));
    // Hairstyles with their styling steps and colours.
    const int steps[7] = {0, 14, 36, 24, 19, 26, 17};
    // The step table is indexed by the style number itself, so its entry 0 is only padding. Style
    // 1 adds HairStyle_1_1 to HairStyle_1_14, and the six styles together add 136 step pictures.
    // HairPicturesDifferPerStyleStepAndColour keeps its own copy of the table, so a changed step
    // count has to be changed in both.
    for (int s = 1; s <= 6; ++s) {
        add(f("HairSelectionIcon_%d.png", s));
        for (int k = 1; k <= steps[s]; ++k)
            add(f("HairStyle_%d_%d.png", s, k));
        for (int c = 1; c <= 7; ++c) {
            add(f("ColorHair_%d_%d.png", s, c));
            add(f("MakeupHairColor_%d_%d.png", s, c));
            add(f("MainDressUpHairUp_%d_%d.png", s, c));
            add(f("DressupBackHair_%d_%d.png", s, c));
            // Only styles 4 and 5 have this additional picture, which makes 14 files, seven
            // colours for each of the two.
            if (s == 4 || s == 5) add(f("MakeupHairColorF_%d_%d.png", s, c));
        }
    }
    for (int t = 1; t <= 13; ++t)
        add(f("HairStylePenalTool_%d.png", t));
    // Tools 4 to 10 come as a pair, the plain picture and its _1 partner. Tools 1, 2, 3 and 13
    // stand in the fixed list, since tools 1 and 2 have no partner there.
    for (int t = 4; t <= 10; ++t) {
        add(f("HairStyleMoveTool_%d.png", t));
        add(f("HairStyleMoveTool_%d_1.png", t));
    }
    // The two arrow sets have different lengths: set 1 runs from 0 to 5 and set 2 from 0 to 10,
    // giving 6 and 11 pictures.
    for (int d = 0; d <= 5; ++d)
        add(f("HairArrow_Ligth_%d_%d.png", 1, d));
    for (int d = 0; d <= 10; ++d)
        add(f("HairArrow_Ligth_%d_%d.png", 2, d));
    // Hair pins: set 1 has ten designs of two pins, set 2 twelve designs, design 11 with five.
    for (int d = 1; d <= 10; ++d) {
        add(f("HairPinInPoup_%d_%d.png", 1, d));
        add(f("HairPinDish_%d_%d.png", 1, d));
        for (int p = 1; p <= 2; ++p) {
            add(f("HairPinMoveS_%d_%d.png", d, p));
            add(f("HairPinMove_%d_%d.png", d, p));
        }
    }
    for (int d = 1; d <= 12; ++d) {
        // Dish pictures count their pins from 0 and the move pictures count from 1. Design 11
        // therefore gives HairPinDish_2_11_0 to _4, but HairPin1Move_11_1 to _5.
        const int pins = d == 11 ? 5 : 2;
        add(f("HairPinInPoup_%d_%d.png", 2, d));
        for (int i = 0; i < pins; ++i)
            add(f("HairPinDish_%d_%d_%d.png", 2, d, i));
        for (int p = 1; p <= pins; ++p) {
            add(f("HairPin1MoveS_%d_%d.png", d, p));
            add(f("HairPin1Move_%d_%d.png", d, p));
        }
    }
    // A few designs have one more picture for a pin, marked by a trailing _1: the first pin of
    // designs 8, 9, 10 and 12 and, on the line after the loop, the second pin of design 10.
    for (int d : {8, 9, 10, 12})
        add(f("HairPin1Move_%d_1_1.png", d));
    add(f("HairPin1Move_%d_2_1.png", 10));
    // Makeup: eight categories of ten items (category 6 per girl), item 0 the bare layer.
    for (int c = 1; c <= 8; ++c) {
        add(f("MakeupDownPenalIcon_%d.png", c));
        for (int i = 0; i <= 10; ++i) {
            // Category 6 has the girl's number between category and item, so it gives 33 layers
            // and 30 thumbnails where the other categories give 11 and 10.
            if (c == 6) {
                for (int g = 1; g <= 3; ++g) {
                    add(f("MakeupGirlItem_%d_%d_%d.png", 6, g, i));
                    // Item 0 gets a layer but no thumbnail, so the thumbnails start at 1.
                    if (i > 0) add(f("MakeupThumb_%d_%d_%d.png", 6, g, i));
                }
            } else {
                add(f("MakeupGirlItem_%d_%d.png", c, i));
                if (i > 0) add(f("MakeupThumb_%d_%d.png", c, i));
            }
        }
    }
    // Nails: seven categories with their own item counts.
    const int nailItems[8] = {0, 8, 15, 10, 10, 10, 10, 11};
    // The item counts are indexed by category, with entry 0 as padding, and add up to 74
    // thumbnails. ThumbnailsOfOneCategoryShareAWidth holds the same table, so the two must change
    // together.
    for (int c = 1; c <= 7; ++c) {
        add(f("NailViewMainThumb_%d.png", c));
        for (int i = 1; i <= nailItems[c]; ++i)
            add(f("NailViewSubThumb_%d_%d.png", c, i));
    }
    // Each nail set has two files: i = 8 gives UseNail_Item_1_8 and UseNail_Item_1_18. The second,
    // in the range 10 to 18, is the stencil that NailStencilsAreOpaqueExactlyOnTheNails compares
    // with the first. UseNail_Item_1_00 is a separate file from the fixed list.
    for (int i = 0; i <= 8; ++i) {
        add(f("UseNail_Item_1_%d.png", i));
        add(f("UseNail_Item_1_1%d.png", i));
    }
    for (int i = 0; i <= 10; ++i) {
        for (const char* t : {"NailTexture_%d.png", "NailViewDimand_%d.png", "NailViewRing_%d.png",
                              "NailViewBraslate_%d.png"}) {
            add(f(t, i));
        }
    }
    // This family has twelve pictures, 0 to 11, one more than the four families in the loop above.
    for (int i = 0; i <= 11; ++i)
        add(f("NailViewTatto_%d.png", i));
    // Dress-up: five categories of ten items; the makeup layers 7..12 over entries 0..10.
    for (int c = 1; c <= 5; ++c) {
        add(f("DressupMainThumb_%d.png", c));
        for (int i = 1; i <= 10; ++i)
            add(f("DressUpSubThumb_%d_%d.png", c, i));
    }
    for (int i = 1; i <= 10; ++i) {
        add(f("MainDressUpItem_1_%d.png", i));
        add(f("BackDress_%d.png", i));
    }
    // Layers 2 to 11 are shared by the girls, while layer 12 has its own picture per girl, so one
    // entry adds ten shared files, three per-girl files and a necklace back.
    for (int i = 0; i <= 10; ++i) {
        for (int c : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
            add(f("MainDressUpItem_%d_%d.png", c, i));
        for (int g = 1; g <= 3; ++g)
            add(f("MainDressUpItem_12_%d_%d.png", g, i));
        add(f("BackDressNaklase_%d.png", i));
    }
    for (int b = 1; b <= 11; ++b)
        add(f("PhotoShoot_Bg_%d.png", b));
    // The list may hold repeats and is in no special order, so a caller that counts names has to
    // make them unique first.
    return n;
}

std::string path(const std::string& name) {
    return (fs::path(assetDir()) / name).string();
}

// An unreadable file comes back as an empty string, the same as an empty file. The failure is left
// to the caller, whose check on the parsePlist result has to report it.
std::string text(const std::string& name) {
    const auto bytes = readFile(path(name));
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The length test must come first: the sizes are unsigned, so for a name shorter than the tail the
// subtraction would wrap round to a huge start position and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Uses EXPECT because a fatal ASSERT can only return from a void function. After a failed read the
// caller goes on with a 0 x 0 picture. Loops over its pixels then do nothing, and a later check
// that happens to pass on it cannot hide the problem, as the test is already marked as failed.
Picture picture(const std::string& name) {
    auto p = readPng(path(name));
    EXPECT_TRUE(p.has_value()) << name;
    return p ? *p : Picture{};
}

// Holds three lists against each other: the names printed by the generator, the JSON manifest and
// the plain text table. The generator's list is read first because the other two are measured
// against it. Both manifests are read from the build directory, so the build must have written
// them before this test runs.
TEST(AssetSet, TheManifestListsEveryAssetWithItsSizeAndWhoLoadsIt) {
    // Every name the generator makes, from the generator itself.
    const std::string listing = fs::path(SALON_BINARY_DIR) / "assetgen-list.txt";
    // The listing goes through a shell redirect, and the single quotes keep a build path with
    // spaces in one piece. Any exit status but 0 ends the test before a partial list can be used.
    ASSERT_EQ(std::system((std::string(SALON_ASSETGEN) + " --list > '" + listing + "'").c_str()), 0);
    std::set<std::string> generated;
    {
        // The inner block closes the stream before the file is removed, since some systems refuse
        // to delete an open file.
        std::ifstream in(listing);
        for (std::string line; std::getline(in, line);)
            generated.insert(line);
    }
    fs::remove(listing);
    // A floor for the list itself: with an empty listing the count comparisons below would have
    // nothing to measure against.
    ASSERT_GT(generated.size(), 100u);

    // One entry a line: {"name": ..., "kind": ..., "width": ..., "height": ..., "scenes": [...]}
    auto field = [](const std::string& line, const std::string& key, char end) -> std::optional<std::string> {
        // Cuts one value out of an entry by text search instead of parsing JSON, so it depends on
        // exactly one space after the colon. From "width": 640, with the end character ',' it
        // returns 640. The value must not contain its own end character, as the cut is made at the
        // first one found.
        const std::string start = "\"" + key + "\": ";
        auto at = line.find(start);
        if (at == std::string::npos) return std::nullopt;
        at += start.size();
        // Strings and arrays open with a character that is not part of the value; numbers and null
        // do not. For scenes the inner quotes stay in the result, so ["HairSpa"] yields "HairSpa"
        // with its quotes, and an empty array yields an empty string.
        if (end == '"' || end == ']') ++at; // past the opening quote or bracket
        auto stop = line.find(end, at);
        if (stop == std::string::npos) return std::nullopt;
        return line.substr(at, stop - at);
    };
    std::map<std::string, std::string> scenesOf;
    std::ifstream json(fs::path(SALON_BINARY_DIR) / "asset-manifest.json");
    ASSERT_TRUE(json.good());
    std::size_t lines = 0;
    for (std::string line; std::getline(json, line);) {
        // The array's brackets stand alone on their lines and are not entries, so they must be
        // skipped before the counter goes up.
        if (line == "[" || line == "]") continue;
        ++lines;
        // Pins the layout that the field search relies on, with one whole entry to a line. The
        // last entry has no comma after its brace, hence the two accepted endings.
        ASSERT_TRUE(line.starts_with("  {\"name\": ") && (line.ends_with("},") || line.ends_with("}")))
            << line;
        auto name = field(line, "name", '"'), kind = field(line, "kind", '"'),
             width = field(line, "width", ',');
        auto height = field(line, "height", ','), scenes = field(line, "scenes", ']');
        // All five values are dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(name && kind && width && height && scenes) << line;
        EXPECT_TRUE(generated.count(*name)) << *name << " is not generated";
        EXPECT_NE(*scenes, "") << *name << " has no loader";
        // A repeated name overwrites its earlier entry, and the count check after the loop depends
        // on that.
        scenesOf[*name] = *scenes;
        if (*kind == "picture") {
            // The size in the file's header (IHDR, big endian, after the signature).
            auto bytes = readFile(path(name->c_str()));
            // The two sizes read below occupy bytes 16 to 23, so the file has to be long enough
            // before it is indexed.
            ASSERT_TRUE(bytes && bytes->size() > 24) << *name;
            // Gives the number as decimal text, because the manifest values are still text: the
            // bytes 00 00 02 80 become "640". Each byte is made unsigned before the shift, so that
            // a high first byte is not shifted into the sign bit of an int.
            auto be32 = [&](std::size_t at) {
                return std::to_string((unsigned{(*bytes)[at]} << 24) | (unsigned{(*bytes)[at + 1]} << 16) |
                                      (unsigned{(*bytes)[at + 2]} << 8) | unsigned{(*bytes)[at + 3]});
            };
            // The signature takes 8 bytes and the chunk's length and type another 4 each, which
            // puts the width at byte 16 and the height at byte 20.
            EXPECT_EQ(*width, be32(16)) << *name;
            EXPECT_EQ(*height, be32(20)) << *name;
        } else if (*kind == "sound" || *kind == "particle") {
            EXPECT_EQ(*width, "null") << *name;
        }
    }
    // Every entry was checked above to be a generated name, so an equal count of lines and of
    // distinct names means that the manifest and the generator list the same set. If three names
    // are generated and the manifest has A, A, B, the line count is 3 as it should be, but only 2
    // distinct names remain and the second check fails.
    EXPECT_EQ(lines, generated.size()) << "one entry per generated asset";
    EXPECT_EQ(scenesOf.size(), generated.size()) << "no name twice";

    struct Loader {
        const char* name;
        const char* scene;
    };
    // The scene names keep their quotes so that they match a whole entry of the scenes list;
    // without them a longer scene name that starts the same way would match too.
    for (const Loader& l : {Loader{"HairSpaBg.png", "\"HairSpa\""},          // named as it is
                            Loader{"HairSpaPenalTool_3.png", "\"HairSpa\""}, // through a template
                            Loader{"particle_bubble.png", "\"HairSpa\""},    // through a particle file
                            Loader{"MainScreenBackground.png", "\"MainScreen\""}}) {
        // Indexing the map adds an empty entry for an unknown name, in which the search finds
        // nothing, so a missing asset fails the check instead of throwing. It also changes the
        // map's size, so this loop must stay after the size comparison.
        EXPECT_NE(scenesOf[l.name].find(l.scene), std::string::npos) << l.name << ": " << scenesOf[l.name];
    }

    // The table: a header, then one row per asset with its size.
    std::ifstream table(fs::path(SALON_BINARY_DIR) / "asset-manifest.txt");
    std::string header;
    // The header is read off first, so that the row count below covers assets alone.
    std::getline(table, header);
    EXPECT_TRUE(header.starts_with("name ")) << header;
    std::size_t rows = 0;
    for (std::string line; std::getline(table, line);) {
        ++rows;
        // The space after the name marks the end of the column, so a longer name with the same
        // beginning is not taken for this row.
        if (line.starts_with("HairSpaBg.png ")) {
            auto png = readPng(path("HairSpaBg.png"));
            ASSERT_TRUE(png.has_value());
            EXPECT_NE(line.find(std::to_string(png->width) + "x" + std::to_string(png->height)),
                      std::string::npos)
                << line;
        }
    }
    EXPECT_EQ(rows, generated.size());
}

} // namespace

// Walks the whole name list and opens each file with the reader for its extension. A missing or
// undecodable file ends the test at once, so later names go unchecked until that one is mended.
TEST(AssetSet, EveryNameTheScenesFormExistsAndLoads) {
    std::set<std::string> seen;
    for (const std::string& name : expectedNames()) {
        // The insert reports whether the name is new, which both skips repeats and leaves a set of
        // distinct names for the count at the end.
        if (!seen.insert(name).second) continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(path(name))) << "missing " << name;
        if (endsWith(name, ".png")) {
            const auto p = readPng(path(name));
            ASSERT_TRUE(p.has_value()) << name << " does not decode";
            EXPECT_GT(p->width, 0);
            EXPECT_GT(p->height, 0);
        } else if (endsWith(name, ".plist")) {
            std::string error;
            const auto root = parsePlist(text(name), &error);
            ASSERT_TRUE(root.has_value()) << name << ": " << error;
            EXPECT_EQ(root->type, "dict");
        } else if (endsWith(name, ".mp3")) {
            const auto sound = readMp3(path(name));
            ASSERT_TRUE(sound.has_value()) << name << " does not decode";
            // A twentieth of the sample rate is 50 ms: at 44100 Hz a sound needs more than 2205
            // samples per channel.
            EXPECT_GT(sound->samples, sound->rate / 20) << "shorter than 50 ms";
        }
    }
    // A lower bound on the distinct names, so that a loop in expectedNames that loses much of its
    // range cannot let the test pass on a short list.
    EXPECT_GT(seen.size(), 1400u);
}

// Fonts the set carries (the counter font, under the name the game loads)
// are real font files, not empty stand-ins.
TEST(AssetSet, ShippedFontsAreFontFiles) {
    for (const char* name : {"ARCO for OSX.otf", "GROBOLD.ttf"}) {
        // The fonts are optional: a set without one passes, and only a font that is present is
        // examined.
        if (!fs::exists(path(name))) continue;
        const auto bytes = readFile(path(name));
        // Also guards the next line, which reads the first four bytes.
        ASSERT_TRUE(bytes && bytes->size() > 1000) << name;
        const std::string magic(bytes->begin(), bytes->begin() + 4);
        // The length 4 is given because this signature starts with a null byte; built from the
        // plain literal, the string would stop there and be empty. The other two accepted values
        // are readable four-letter tags at the start of a font file.
        EXPECT_TRUE(magic == std::string("\0\1\0\0", 4) || magic == "OTTO" || magic == "true") << name;
    }
}

// Layers that the scenes stack at one position are drawn on one canvas.
TEST(AssetSet, StackedLayersShareTheirCanvas) {
    struct Group {
        std::string first;
        std::vector<std::string> others;
    };
    // Numbered families are sampled near their ends instead of in full: HairStyle_2_36 and
    // HairStyle_6_17 are the last steps of their styles, and UseNail_Item_1_0 and _18 the first
    // and last of their range.
    std::vector<Group> groups = {
        {"HairSpa_HairN.png",
         {"Oil_Remover_Hair.png", "CombHairDurt_1.png", "CombHairDurt_2.png", "Shampoo_Dirt.png",
          "HairTretmentNormal.png", "HairTretmentComb_Hair_1.png", "HairTretmentComb_Hair_2.png",
          "HairTretmentComb_Hair_3.png", "HairStyle_1_1.png", "HairStyle_2_36.png", "HairStyle_6_17.png",
          "ColorHair_3_4.png", "ColorHair_6_7.png"}},
        {"NailViewHand.png",
         {"UseNail_Item_1_0.png", "UseNail_Item_1_18.png", "UseNail_Item_1_00.png", "NailHandF.png",
          "NailTexture_0.png", "NailTexture_10.png"}},
        {"DressupCharcter_1.png",
         {"DressupCharcter_3.png", "DressupCharcter_Hand_2.png", "DressupCharcterBack_1.png",
          "DressupCharcterBack_13.png"}},
        {"OilMoveBowl_F.png",
         {"OilMoveBowl_B.png", "BowlCocnetOil.png", "BowlYallowOil.png", "BowlGreenOil.png", "BowlEgg.png",
          "Bow_Mixin_Animation_1.png", "Bow_Mixin_Animation_5.png"}},
        {"HairSpaPenalTool_9.png",
         {"HairSpaPenalTool_9_1.png", "HairSpaPenalTool_9_2.png", "HairSpaPenalTool_9_3.png"}},
        {"HairSelectionIcon_1.png", {"Lock_BlackPart.png"}},
    };
    // The long hair hangs from (310, 1126) in one scene and is centred on
    // (310, 720) in another: only a canvas 812 high puts both in one place.
    EXPECT_EQ(picture("HairTretmentComb_Hair_3.png").height, 2 * (1126 - 720));
    // Comparing each member with the group's first picture is enough to make them all equal. As
    // HairTretmentComb_Hair_3.png is in the first group, the height of 812 checked above holds for
    // that whole group.
    for (const auto& g : groups) {
        const Picture a = picture(g.first);
        for (const auto& other : g.others) {
            const Picture b = picture(other);
            EXPECT_EQ(b.width, a.width) << other << " vs " << g.first;
            EXPECT_EQ(b.height, a.height) << other << " vs " << g.first;
        }
    }
}

TEST(AssetSet, ThumbnailsOfOneCategoryShareAWidth) {
    // The list must not be empty, since the first name sets the width for the rest. Each mismatch
    // is reported under its own name.
    auto sameWidth = [](const std::vector<std::string>& names) {
        const int w = picture(names.front()).width;
        for (const auto& n : names)
            EXPECT_EQ(picture(n).width, w) << n;
    };
    const int nailItems[8] = {0, 8, 15, 10, 10, 10, 10, 11};
    for (int c = 1; c <= 8; ++c) {
        std::vector<std::string> makeup, nails, dress;
        for (int i = 1; i <= 10; ++i) {
            // Category 6 has thumbnails per girl, so the girl changes with the item: items 1, 2, 3
            // use girls 2, 3, 1. Ten pictures thus sample all three girls at one width.
            makeup.push_back(c == 6 ? f("MakeupThumb_6_%d_%d.png", 1 + i % 3, i)
                                    : f("MakeupThumb_%d_%d.png", c, i));
            if (c <= 5) dress.push_back(f("DressUpSubThumb_%d_%d.png", c, i));
        }
        // One loop serves three families of different lengths: eight makeup, seven nail and five
        // dress-up categories. The bound here also keeps the index inside the nail table, which
        // ends at 7.
        if (c <= 7) {
            for (int i = 1; i <= nailItems[c]; ++i)
                nails.push_back(f("NailViewSubThumb_%d_%d.png", c, i));
            sameWidth(nails);
        }
        sameWidth(makeup);
        // For categories 6 to 8 the dress-up list stays empty, and sameWidth may not be called
        // with an empty list.
        if (!dress.empty()) sameWidth(dress);
    }
}

// Caption pixels near the bottom edge: opaque white glyph pixels with the
// plum outline beside them in the same row, which is how a label is drawn.
long captionPixels(const Picture& p, std::uint32_t outline = 0x4A2545) {
    // Splits the 0xRRGGBB value by shifting and keeping the low byte: 0x4A2545 gives 0x4A, 0x25
    // and 0x45.
    const auto r = static_cast<std::uint8_t>(outline >> 16), g = static_cast<std::uint8_t>(outline >> 8),
               b = static_cast<std::uint8_t>(outline);
    // The match is exact and needs full opacity, so blended pixels at the edge of a glyph do not
    // count. The parameters r, g and b hide the outline's components of the same names, which is
    // why those are passed in below.
    auto is = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
        return px[0] == r && px[1] == g && px[2] == b && px[3] == 255;
    };
    long n = 0;
    // A picture lower than 140 rows is scanned from its top: a height of 100 starts at row 0, a
    // height of 1000 at row 860.
    for (int y = std::max(0, p.height - 140); y < p.height; ++y) {
        // Three columns are left out at each side, so that looking up to three pixels left or
        // right stays inside the row.
        for (int x = 3; x + 3 < p.width; ++x) {
            if (!is(x, y, 0xFF, 0xFF, 0xFF)) continue;
            for (int d = 1; d <= 3; ++d) {
                if (is(x - d, y, r, g, b) || is(x + d, y, r, g, b)) {
                    ++n;
                    // Stops at the first outline pixel, so a white pixel counts once even with the
                    // outline on both sides.
                    break;
                }
            }
        }
    }
    return n;
}

// The dress-up panel: its category button is drawn beneath it (a child of
// the panel behind its picture) at (85, 827), so the panel leaves it in view;
// its lists stand 20 left of the panel's centre, and every thumbnail lies
// inside the opening of the frame drawn over them.
TEST(AssetSet, DressUpPanelShowsItsButtonAndFramesItsLists) {
    const Picture panel = picture("DressupPenal.png");
    const Picture button = picture("DressupCategery_Button.png");
    long shown = 0, covered = 0;
    for (int y = 0; y < button.height; ++y) {
        for (int x = 0; x < button.width; ++x) {
            if (button.alpha(x, y) < 128) continue;
            // The scene measures y upwards from the panel's bottom, while picture rows run
            // downwards, hence the subtraction from the panel's height. With a panel 1000 high and
            // a button 100 x 60, the button's top left pixel would fall on column 35, row 143 of
            // the panel.
            const int px = 85 - button.width / 2 + x, py = panel.height - 827 - button.height / 2 + y;
            // Must precede the alpha lookup, which indexes the pixel buffer without a range check.
            ASSERT_TRUE(px >= 0 && px < panel.width && py >= 0 && py < panel.height);
            // The conditional picks the counter to raise: a half or more opaque panel pixel hides
            // the button pixel under it.
            ++(panel.alpha(px, py) >= 128 ? covered : shown);
        }
    }
    // Fewer than 2 in 100 of the button's opaque pixels may be covered; of 5000, at most 99. A
    // button with no opaque pixels fails as well, since 0 is not less than 0.
    EXPECT_LT(covered, (shown + covered) / 50) << "the panel hides its category button";

    const Picture frame = picture("DressupPenalUp.png");
    // With equal widths, columns found in the frame can be compared directly with positions
    // measured on the panel.
    ASSERT_EQ(frame.width, panel.width);
    // Finds the frame's opening along its middle row. From the left it steps over the clear
    // margin, then over the opaque border, and stops at the first clear column; the same walk from
    // the right gives the last clear column. Were the row clear throughout, the left value would
    // end at the full width and the checks below would fail.
    const int row = frame.height / 2;
    int x = 0;
    while (x < frame.width && frame.alpha(x, row) < 128)
        ++x;
    while (x < frame.width && frame.alpha(x, row) >= 128)
        ++x;
    const int innerLeft = x;
    x = frame.width - 1;
    while (x >= 0 && frame.alpha(x, row) < 128)
        --x;
    while (x >= 0 && frame.alpha(x, row) >= 128)
        --x;
    const int innerRight = x;
    const double centre = panel.width / 2.0 - 20;
    for (int c = 1; c <= 5; ++c) {
        // The first item stands for its whole category, because ThumbnailsOfOneCategoryShareAWidth
        // already holds the others to the same width.
        const Picture thumb = picture(f("DressUpSubThumb_%d_1.png", c));
        EXPECT_GE(centre - thumb.width / 2.0, innerLeft) << c;
        // The right side gets 1 added because innerRight is the index of a column and its far edge
        // lies one further. For a panel 600 wide the centre is 280, so a thumbnail 200 wide
        // reaches from 180 to 380 and both ends must lie in the opening.
        EXPECT_LE(centre + thumb.width / 2.0, innerRight + 1) << c;
    }
}

// The pin popup stands centred on (320, 568) at scale 1 and its first row of
// design boxes is centred on y 830: the popup's title band ends above them.
TEST(AssetSet, PinPopupTitleClearsTheFirstRowOfBoxes) {
    const Picture popup = picture("HairPinPopup.png");
    const Picture box = picture("HairPinPopupBox.png");
    const int x = popup.width / 2 - popup.width / 4; // left of the title's text
    // Stays at -1 until a row matches, so that a band ending at row 0 can be told from no band at
    // all.
    int bandBottom = -1;
    for (int y = 0; y < popup.height / 3; ++y) {
        const std::uint8_t* px = &popup.rgba[(static_cast<std::size_t>(y) * popup.width + x) * 4];
        // Each match overwrites the last, leaving the lowest matching row. The colour must match
        // exactly, and the search ends a third of the way down so that the same colour lower in
        // the popup does not count.
        if (px[0] == 0xEC && px[1] == 0x40 && px[2] == 0x7A && px[3] == 255) bandBottom = y;
    }
    ASSERT_GE(bandBottom, 0) << "no title band found";
    // Turns a row counted from the top into a scene height counted upwards: the popup's top edge
    // lies half its height above 568. For a popup 800 high whose band ends at row 100 this gives
    // 968 - 100 = 868. Boxes 70 high reach up to 865 and would just clear it.
    const double bandBottomY = 568 + popup.height / 2.0 - bandBottom;
    EXPECT_GE(bandBottomY, 830 + box.height / 2.0);
}

// Full-screen pictures cover the visible area of the tallest (1080 x 2340)
// and widest (1536 x 2048) windows, in design units, at layout scale 1.
TEST(AssetSet, BackgroundsCoverTheVisibleArea) {
    for (const char* name :
         {"MainScreenBackground.png", "CharcterSelectonBg.png", "LevleScreen_Bg_9.png", "Loding_Bg.png",
          "HairSpaBg.png", "HairTretmentBG.png", "HairSelection_Bg.png", "Makeup_Bg.png", "NailViewBg.png",
          "DressupBg.png", "PhotoShoot_Bg_1.png", "PhotoShoot_Bg_11.png", "ComplateBg.png",
          "exit_popup_tranperent_bg.png", "CharcterSelectonBgUp.png", "HairSelection_Bg_Up.png"}) {
        const Picture p = picture(name);
        // The width bound comes from the widest window and the height bound from the tallest, so
        // each picture has to meet both at once.
        EXPECT_GE(p.width, 852) << name;
        EXPECT_GE(p.height, 1387) << name;
        // Its bottom rows are on screen on a long phone: no caption there.
        EXPECT_EQ(captionPixels(p), 0) << name;
    }
}

// The map's scroll content (three pieces less 500) reaches past the topmost
// icon and walk point, and the pieces are as wide as the map background.
TEST(AssetSet, MapPiecesAreLongEnoughForTheIconsAndPaths) {
    const Picture bg = picture("LevleScreen_Bg_9.png");
    int total = 0;
    // Only pieces 1 to 3 count towards the length; piece 0 is checked further down for captions
    // alone.
    for (int k = 1; k <= 3; ++k) {
        const Picture piece = picture(f("LevelBg_%d.png", k));
        EXPECT_EQ(piece.width, bg.width);
        total += piece.height;
    }
    const int content = total - 500;
    // The pieces scroll past the screen's left edge: no caption on them,
    // neither a picture's own nor a region's name in the map's green.
    for (int k = 0; k <= 3; ++k) {
        // captionPixels looks for one outline colour at a time, so the pieces are scanned twice,
        // first with its default and then with the green.
        EXPECT_EQ(captionPixels(picture(f("LevelBg_%d.png", k))), 0) << k;
        EXPECT_EQ(captionPixels(picture(f("LevelBg_%d.png", k)), 0x2E7D32), 0) << k;
    }
    // With 500 taken off, the three pieces together must be more than 3024 high for this to hold.
    EXPECT_GT(content, 2454 + 70) << "icon 7 stands at y 2454";
    EXPECT_GT(bg.width, 711 + 40) << "walk point (711, 703)";
    // The scroll offsets of segments 2..7 must stay inside the content.
    EXPECT_GE(content - bg.height, 1800);
}

// Gives the average, per visible pixel, of the summed differences in red, green, blue and alpha,
// so the scale runs from 0 to 1020 and not to 255. A pixel that differs by 10 in red alone adds
// 10.
double meanDifference(const Picture& a, const Picture& b) {
    double sum = 0;
    long count = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
        // Pixels that are clear in both pictures are left out, since their hidden colour cannot be
        // seen and a large empty canvas would pull the average down.
        if (a.rgba[i + 3] == 0 && b.rgba[i + 3] == 0) continue;
        for (int c = 0; c < 4; ++c)
            sum += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
        ++count;
    }
    // Two empty or wholly clear pictures give 0, which fails the checks in this file that ask for
    // a difference above a limit.
    return count ? sum / count : 0;
}

// Over-composites b on a (straight alpha, same size).
Picture over(const Picture& a, const Picture& b) {
    // Starting from a copy carries over the size. The loop still reads its input from a, so
    // writing one channel does not disturb the sums for the next.
    Picture out = a;
    // Runs to the end of a's pixels and reads b at the same index, so b must be at least as large.
    for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        const double ab = b.rgba[i + 3] / 255.0, aa = a.rgba[i + 3] / 255.0;
        // The upper layer's alpha plus the part of the lower layer that shows through it.
        const double ao = ab + aa * (1 - ab);
        for (int c = 0; c < 3; ++c) {
            // The weighted colours are divided by the result's alpha because the pictures hold
            // straight, not premultiplied, colour. At half coverage, 200 over an opaque 100 gives
            // 150. A wholly clear result takes 0 and so avoids dividing by zero.
            const double v = ao > 0 ? (b.rgba[i + c] * ab + a.rgba[i + c] * aa * (1 - ab)) / ao : 0;
            // Adding one half before the cast rounds to the nearest value; the cast alone would
            // cut the fraction off.
            out.rgba[i + c] = static_cast<std::uint8_t>(v + 0.5);
        }
        out.rgba[i + 3] = static_cast<std::uint8_t>(ao * 255 + 0.5);
    }
    return out;
}

// Erasing the oil coat from the baked canvas must visibly uncover clean hair.
TEST(AssetSet, OilyHairLooksDifferentFromCleanHair) {
    const Picture clean = picture("HairSpa_HairN.png");
    // The coat can be laid over pixel by pixel because StackedLayersShareTheirCanvas requires both
    // pictures to have the same size.
    const Picture oily = over(clean, picture("Oil_Remover_Hair.png"));
    EXPECT_GT(meanDifference(clean, oily), 40.0);
}

// Each hairstyle, styling step and colour is its own picture.
TEST(AssetSet, HairPicturesDifferPerStyleStepAndColour) {
    const int steps[7] = {0, 14, 36, 24, 19, 26, 17};
    for (int s = 1; s <= 6; ++s) {
        SCOPED_TRACE(s);
        const Picture first = picture(f("HairStyle_%d_1.png", s));
        const Picture last = picture(f("HairStyle_%d_%d.png", s, steps[s]));
        EXPECT_GT(meanDifference(first, last), 10.0) << "style " << s << " barely changes over its steps";
        // Identical pixel buffers collapse into one entry, so the size shows whether two looks are
        // the same. Style 1 must reach 14 + 7 = 21. A single differing byte is enough here, while
        // the check above asks for a clear change from the first to the last step.
        std::set<std::vector<std::uint8_t>> looks;
        for (int k = 1; k <= steps[s]; ++k)
            looks.insert(picture(f("HairStyle_%d_%d.png", s, k)).rgba);
        for (int c = 1; c <= 7; ++c)
            looks.insert(picture(f("ColorHair_%d_%d.png", s, c)).rgba);
        EXPECT_EQ(looks.size(), static_cast<std::size_t>(steps[s] + 7));
    }
    // The set is built anew for each style, so it says nothing across styles; this compares the
    // same colour number in styles 1 and 2.
    EXPECT_GT(meanDifference(picture("ColorHair_1_1.png"), picture("ColorHair_2_1.png")), 5.0);
}

// A nail stencil is opaque exactly on its set's nails: fully opaque or fully
// clear, inside the nail picture, covering nearly all of it.
TEST(AssetSet, NailStencilsAreOpaqueExactlyOnTheNails) {
    std::set<std::vector<std::uint8_t>> shapes;
    for (int n = 0; n <= 8; ++n) {
        SCOPED_TRACE(n);
        // The literal 1 in the template pairs set n with file 10 + n, so n = 3 compares
        // UseNail_Item_1_13 with UseNail_Item_1_3.
        const Picture stencil = picture(f("UseNail_Item_1_1%d.png", n));
        const Picture nails = picture(f("UseNail_Item_1_%d.png", n));
        // The loops below use one pair of coordinates for both pictures, which needs rows of equal
        // length.
        ASSERT_EQ(stencil.width, nails.width);
        long inStencil = 0, inNails = 0, outside = 0, partial = 0;
        for (int y = 0; y < stencil.height; ++y) {
            for (int x = 0; x < stencil.width; ++x) {
                const int s = stencil.alpha(x, y), a = nails.alpha(x, y);
                if (s != 0 && s != 255) ++partial;
                // The limits differ on purpose. A stencil pixel counts at any opacity, and is
                // outside only where the nail picture is wholly clear, so soft nail edges are
                // allowed under it. The nail area itself counts pixels above half opacity.
                if (s > 0) ++inStencil;
                if (a > 128) ++inNails;
                if (s > 0 && a == 0) ++outside;
            }
        }
        EXPECT_EQ(partial, 0);
        EXPECT_EQ(outside, 0) << "stencil pixels off the nails";
        // More than nine tenths of the nail area: for 10000 nail pixels the stencil needs over
        // 9000. The fixed floor on the next line matters when the nail picture is itself almost
        // empty.
        EXPECT_GT(inStencil, inNails * 9 / 10);
        EXPECT_GT(inStencil, 500);
        shapes.insert(stencil.rgba);
    }
    EXPECT_EQ(shapes.size(), 9u) << "every nail set has its own shape";
}

// What is laid on the girl, and so ends up in the hair photo and the girl's
// photo, shows no caption, nor do the side panels behind the item lists, the
// studio lights half off the screen and the loading screen's progress bar; a
// button keeps its own (the check's control).
TEST(AssetSet, NothingOnTheGirlCarriesACaption) {
    // The rest of the test expects a count of 0, which would also come out if the label style
    // changed and captionPixels stopped recognising it. These three buttons must therefore still
    // give a count.
    for (const char* button : {"HairSpa_Panle_Comb.png", "SettingItem1.png", "NextBtn.png"})
        EXPECT_GT(captionPixels(picture(button)), 5) << button << ": the check no longer sees its caption";
    std::vector<std::string> names = {"HairSpa_HairN.png",
                                      "Oil_Remover_Hair.png",
                                      "CombHairDurt_1.png",
                                      "CombHairDurt_2.png",
                                      "Shampoo_Dirt.png",
                                      "HairTretmentNormal.png",
                                      "HairTretmentComb_Hair_1.png",
                                      "HairTretmentComb_Hair_2.png",
                                      "HairTretmentComb_Hair_3.png",
                                      "all-changes-will-be-lost..png",
                                      "MAkeupSidePenal.png",
                                      "DressupPenal.png",
                                      "PhotoSootFox_1.png",
                                      "PhotoSootFox_2.png",
                                      "PhotoSootFox_3.png",
                                      "PhotoSootFox_4.png",
                                      "PhotoSootFox_4Stand.png"};
    // These templates take the girl's number, unlike the item pictures added below, which are
    // numbered by item and carry no girl.
    for (int g = 1; g <= 3; ++g) {
        for (const char* t :
             {"HairStyleChacrter_%d.png", "DressupCharcter_%d.png", "DressupCharcterBack_%d.png",
              "MainDressUpItem_1_%d_0.png", "BackDress_%d_0.png", "CharcterSelectonGirl_%d.png"})
            names.push_back(f(t, g));
    }
    for (int i = 1; i <= 4; ++i) {
        names.push_back(f("Loading_%d.png", i));
        names.push_back(f("Loading_1%d.png", i));
    }
    for (int n = 1; n <= 10; ++n) {
        names.push_back(f("MainDressUpItem_1_%d.png", n));
        names.push_back(f("BackDress_%d.png", n));
    }
    for (int s = 1; s <= 6; ++s) {
        for (int c = 1; c <= 7; ++c) {
            names.push_back(f("MainDressUpHairUp_%d_%d.png", s, c));
            names.push_back(f("DressupBackHair_%d_%d.png", s, c));
        }
    }
    // A picture that cannot be read also has no caption pixels, but picture() has then already
    // recorded a failure.
    for (const auto& n : names)
        EXPECT_EQ(captionPixels(picture(n)), 0) << n;
}

// Sheets: frames inside their atlas, sizes consistent, at least one rotated.
TEST(AssetSet, SpriteSheetFramesLieInsideTheirAtlas) {
    // Counts over all the sheets together, so a single sheet without a rotated frame is fine.
    int rotated = 0;
    for (const char* sheet :
         {"BillPopupS.plist", "LevelComplateS.plist", "DailyMissonPopupS.plist", "SuperCoinTitleS.plist",
          "SuperCoinBtnS.plist", "SuparCoinPopupS.plist", "DailyMissonPenalS1.plist",
          "DailyMissonPenalS2.plist", "DailyMissonPenalS3.plist", "DailyMissonPenalS4.plist",
          "OtherBtns.plist", "OtherBtns1.plist"}) {
        SCOPED_TRACE(sheet);
        std::string error;
        const auto root = parsePlist(text(sheet), &error);
        ASSERT_TRUE(root) << error;
        const PlistValue* meta = root->get("metadata");
        const PlistValue* frames = root->get("frames");
        // Both pointers are null when the key is absent, so they are checked before use.
        ASSERT_TRUE(meta && frames);
        const Picture atlas = picture(meta->get("textureFileName")->text);
        const auto size = geometry(meta->get("size")->text);
        // Exact comparison of doubles works here because the values are whole pixel counts.
        EXPECT_EQ(size, (std::vector<double>{double(atlas.width), double(atlas.height)}));
        const int format = std::stoi(meta->get("format")->text);
        ASSERT_FALSE(frames->dict.empty());
        for (const auto& [name, frame] : frames->dict) {
            SCOPED_TRACE(name);
            // Format 3 stores the same facts under other key names than the older layout, so the
            // flag selects the key for each lookup below.
            const bool v3 = format == 3;
            const auto rect = geometry(frame->get(v3 ? "textureRect" : "frame")->text);
            const auto source = geometry(frame->get(v3 ? "spriteSourceSize" : "sourceSize")->text);
            // A plist boolean is an element of its own, so its value lies in the type and not in
            // the text.
            const bool isRotated = frame->get(v3 ? "textureRotated" : "rotated")->type == "true";
            rotated += isRotated;
            ASSERT_EQ(rect.size(), 4u);
            // The rectangle keeps the frame's upright size even when it is stored turned, so width
            // and height swap for the space taken in the atlas. A rotated frame of 100 x 40 fills
            // 40 columns and 100 rows there.
            const double w = isRotated ? rect[3] : rect[2], h = isRotated ? rect[2] : rect[3];
            EXPECT_LE(rect[0] + w, atlas.width);
            EXPECT_LE(rect[1] + h, atlas.height);
            // The source size is upright too, so it is compared with the rectangle as written,
            // without the swap.
            EXPECT_LE(rect[2], source[0]);
            EXPECT_LE(rect[3], source[1]);
            if (!v3) {
                // The offset is the trimmed centre's shift from the source centre, y up.
                const auto colour = geometry(frame->get("sourceColorRect")->text);
                const auto offset = geometry(frame->get("offset")->text);
                ASSERT_EQ(colour.size(), 4u);
                // For a source 100 wide with the trimmed part at x 10 and 60 wide, the trimmed
                // centre is 40 and the offset is 40 - 50 = -10.
                EXPECT_DOUBLE_EQ(offset[0], colour[0] + colour[2] / 2 - source[0] / 2);
                // The terms are the other way round because the rectangle counts y downwards and
                // the offset upwards. In a source 80 high, a part at y 10 and 40 high has its
                // centre at 30, which gives 40 - 30 = 10.
                EXPECT_DOUBLE_EQ(offset[1], source[1] / 2 - (colour[1] + colour[3] / 2));
            }
        }
    }
    EXPECT_GE(rotated, 1);
}

// Particles: gravity or radial emitters whose texture is a file of the set
// or embedded (gzip'd PNG or TIFF); at least one embeds it.
TEST(AssetSet, ParticleDefinitionsHaveTheirTextures) {
    int embedded = 0;
    // Goes through the directory instead of the name list, so a particle file that expectedNames
    // leaves out is examined as well.
    for (const auto& entry : fs::directory_iterator(assetDir())) {
        const std::string name = entry.path().filename().string();
        if (!endsWith(name, ".plist")) continue;
        std::string error;
        const auto root = parsePlist(text(name), &error);
        ASSERT_TRUE(root) << name << ": " << error;
        // Sheets and particles share the .plist extension; the emitterType key tells them apart.
        if (!root->get("emitterType")) continue; // a sprite sheet
        SCOPED_TRACE(name);
        for (const char* key : {"maxParticles", "duration", "particleLifespan", "angle", "startParticleSize",
                                "blendFuncSource", "blendFuncDestination", "startColorAlpha"}) {
            EXPECT_TRUE(root->get(key)) << key;
        }
        EXPECT_GT(std::stod(root->get("maxParticles")->text), 0);
        const std::string data = root->get("textureImageData")->text;
        // Empty image data means the texture is a separate file named in the definition, which
        // must then decode as a PNG.
        if (data.empty()) {
            EXPECT_TRUE(readPng(path(root->get("textureFileName")->text))) << "texture file";
        } else {
            ++embedded;
            // The order undoes the packing: the text is base64 around gzip data, and the image
            // file lies inside that.
            const auto image = gunzip(base64Decode(data));
            ASSERT_TRUE(image.has_value());
            const auto& b = *image;
            // The size test comes first and short-circuits, so short data is never indexed. Only
            // the leading bytes are looked at: 0x89 and P for PNG, and MM or II, the two
            // byte-order marks, for TIFF.
            const bool png = b.size() > 8 && b[0] == 0x89 && b[1] == 'P';
            const bool tiff = b.size() > 8 && ((b[0] == 'M' && b[1] == 'M') || (b[0] == 'I' && b[1] == 'I'));
            EXPECT_TRUE(png || tiff);
        }
    }
    EXPECT_GE(embedded, 1);
}

// Every sound has its own recipe: no two files are the same, and the short
// effects stay short.
TEST(AssetSet, SoundsAreDistinctAndShort) {
    std::set<std::vector<std::uint8_t>> distinct;
    int count = 0;
    for (const auto& e : fs::directory_iterator(assetDir())) {
        const std::string name = e.path().filename().string();
        if (!endsWith(name, ".mp3")) continue;
        ++count;
        // The set holds whole file contents, so two sounds with the same bytes merge into one
        // entry and leave it smaller than the count.
        distinct.insert(*readFile(e.path().string()));
        const auto sound = readMp3(e.path().string());
        ASSERT_TRUE(sound) << name;
        if (name != "HairGameSound.mp3") {
            // Three seconds at most, which is 132300 samples per channel at 44100 Hz. The
            // background track is exempt, and BackgroundMusicIsAnExactLoop checks its length.
            EXPECT_LE(sound->samples, sound->rate * 3) << name;
        }
    }
    // This equals the number of mp3 names in expectedNames, so a new sound needs a change in both
    // places. A stray mp3 in the directory fails here too.
    EXPECT_EQ(count, 45);
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(count));
}

// The background track loops without a gap: the decoder, trimming the
// encoder delay and padding from the LAME header, gets exactly the loop.
TEST(AssetSet, BackgroundMusicIsAnExactLoop) {
    const auto sound = readMp3(path("HairGameSound.mp3"));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->rate, 44100);
    // 282240 samples at 44100 Hz are exactly 6.4 seconds. The comparison has no tolerance, because
    // even a few samples of leftover padding would be a gap in the loop.
    EXPECT_EQ(sound->samples, 282240);
}

TEST(AssetSet, GeneratorLeavesForeignFilesAlone) {
    const fs::path dir = fs::path(SALON_BINARY_DIR) / "assetgen-foreign";
    // Clears what an earlier run may have left behind, as a failed ASSERT below returns before the
    // final clean-up.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the generator starts.
    std::ofstream(dir / "keep.txt") << "not an asset";
    ASSERT_EQ(std::system((std::string(SALON_ASSETGEN) + " --out '" + dir.string() + "'").c_str()), 0);
    EXPECT_TRUE(fs::exists(dir / "keep.txt"));
    // Shows that the generator really wrote into this directory; otherwise the check on keep.txt
    // would prove nothing.
    EXPECT_TRUE(fs::exists(dir / "DOT.png"));
    fs::remove_all(dir);
}

// Generates the whole set twice and compares the files byte for byte. The directories a and b are
// not created here, so the generator has to make them itself.
TEST(AssetSet, GeneratorIsDeterministic) {
    const fs::path base = fs::path(SALON_BINARY_DIR) / "assetgen-determinism";
    fs::remove_all(base);
    const fs::path a = base / "a", b = base / "b";
    const std::string exe = SALON_ASSETGEN;
    // The two runs use different job counts, so output that depends on how the work is shared out
    // or in which order it finishes would show up as a difference.
    ASSERT_EQ(std::system((exe + " --jobs 3 --out '" + a.string() + "'").c_str()), 0);
    ASSERT_EQ(std::system((exe + " --jobs 8 --out '" + b.string() + "'").c_str()), 0);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(a))
        names.insert(e.path().filename().string());
    std::set<std::string> namesB;
    for (const auto& e : fs::directory_iterator(b))
        namesB.insert(e.path().filename().string());
    // Comparing the names first means that walking a's names is enough below; a file present only
    // in b is caught here.
    EXPECT_EQ(names, namesB);
    for (const auto& name : names) {
        EXPECT_EQ(readFile((a / name).string()), readFile((b / name).string())) << name;
    }
    // The build's own set is the same too.
    for (const char* name : {"HairStyle_2_20.png", "HairGameSound.mp3", "bling.plist", "OtherBtns.png"}) {
        // Takes one file of each sort, a picture, a sound, a particle definition and a sheet's
        // image, and compares it with the set the other tests read.
        EXPECT_EQ(readFile((a / name).string()), readFile(path(name))) << name;
    }
    fs::remove_all(base);
}
