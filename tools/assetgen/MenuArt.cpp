/*
 * Registers the pictures and fonts of the game's flow screens in an AssetCatalog. MenuArt::add
 * runs one function per group of screens; each names its scene first and then adds entries made of
 * a file name, a pixel size and a function that draws the picture. The draw functions get a
 * Painter whose y axis points up, and they capture values by copy, so an entry does not lean on
 * the loop or function that made it. kNoLabel keeps the caption off a picture. The activity map is
 * one world painted by drawMap, which each map piece shows through its own window.
 */
#include "tools/assetgen/MenuArt.h"

#include "tools/assetgen/DressArt.h"
#include "tools/assetgen/Figures.h"
#include "tools/assetgen/Ui.h"

#include "screens/LevelWalkPaths.h"

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

namespace assetgen {
namespace {

using P = Painter;

// Walk paths of the activity map, in map coordinates: the road is drawn under
// the paths the map walks the girl along.
const std::vector<std::vector<Point>>& walkPaths() {
    // Built once, on the first call, and handed out by reference after that, since drawMap asks
    // for it again for each map piece. The segments stay separate lists here; drawMap joins them
    // into one road.
    static const std::vector<std::vector<Point>> paths = [] {
        std::vector<std::vector<Point>> out;
        for (const auto& segment : salon::kLevelWalkPaths) {
            std::vector<Point>& points = out.emplace_back();
            for (const engine::Vec2& v : segment)
                points.push_back({v.x, v.y});
        }
        return out;
    }();
    return paths;
}

// Spots in map coordinates that drawMap keeps free of trees and flowers. An icon moved on the map
// needs its entry here moved too, or plants may stand under it.
constexpr std::array<Point, 7> kIcons{
    {{282, 661}, {562, 1032}, {306, 1260}, {640, 1545}, {281, 1898}, {571, 2161}, {315, 2454}}};
// Held as doubles, so that halving them for window centres never cuts off a fraction.
constexpr double kMapW = kScreenW, kMapPiece = kScreenH;

// The whole map world: meadow, the winding road through every walk point,
// trees and flowers beside it. Pieces 0..3 are windows onto it.
void drawMap(const P& p) {
    // The ground reaches 2 units past the window on each side. The outermost pixels are then fully
    // covered, and no half-transparent edge shows where two pieces meet.
    const Point c = p.centre();
    p.rect(c.x - kMapW / 2 - 2, c.y - kMapPiece / 2 - 2, kMapW + 4, kMapPiece + 4);
    p.fill(hex(0xB5DCA6)); // one flat meadow colour, so the pieces join without a seam
    // Height bands with a different tint per activity region.
    for (int band = -1; band < 9; ++band) {
        // Bands lie at fixed map heights, not relative to the window, so a band cut by a join goes
        // on in the next piece. Each is 260 high in steps of 520: band 0 spans 0 to 260, band 1
        // spans 520 to 780.
        p.rect(0, band * 520.0, kMapW, 260);
        p.fill(palette::white.withAlpha(0.07));
    }
    // The extra points before and after the walk paths carry the road on at both ends, from y =
    // -400 up to 4300. Their order matters, because the curve passes through the points one after
    // another.
    std::vector<Point> road;
    road.push_back({600, -400});
    road.push_back({560, 100});
    for (const auto& seg : walkPaths())
        road.insert(road.end(), seg.begin(), seg.end());
    road.push_back({300, 2600});
    road.push_back({420, 3200});
    road.push_back({300, 3800});
    road.push_back({420, 4300});
    // The path is built anew for each pass because stroke() uses it up. The brown line, 92 wide,
    // goes under the one 78 wide, which leaves a border of 7 on each side.
    p.curve(road, false);
    p.stroke(hex(0x8D6E63), 92);
    p.curve(road, false);
    p.stroke(hex(0xF5DEB3), 78);
    p.curve(road, false);
    // The painter's round caps lengthen each dash by half the line width at both ends: with width
    // 5, a dash of 18 shows as 23 and a gap of 22 as 17.
    cairo_set_dash(p.cr(), std::array<double, 2>{18, 22}.data(), 2, 0);
    p.stroke(palette::white.withAlpha(0.8), 5);
    // Dashing belongs to the cairo context, not to one stroke. Left on, it would break up the tree
    // outlines drawn below.
    cairo_set_dash(p.cr(), nullptr, 0, 0);
    // Trees and flowers on a fixed grid, skipped where they would sit on the road or an icon.
    for (int row = -30; row < 90; ++row) {
        for (int col = 0; col < 7; ++col) {
            // Odd rows are shifted by 60 so that the columns do not line up. The remainder keeps
            // its sign in C++, so below zero the shift goes left: in column 0, row 1 gives x = 120
            // and row -1 gives x = 0.
            const double x = 60 + col * 125 + (row % 2) * 60, y = row * 55.0;
            bool clear = true;
            // A plant needs 110 units to each road point. Half the road's width takes 46 of them,
            // which leaves 64 for the crown or the petals.
            for (const Point& q : road) {
                if (std::hypot(q.x - x, q.y - y) < 110) clear = false;
            }
            for (const Point& q : kIcons) {
                if (std::hypot(q.x - x, q.y - y) < 140) clear = false;
            }
            // The remainder is zero only where row and column differ by a multiple of 5, so plants
            // stand on diagonals: row 0 keeps columns 0 and 5, row 1 keeps 1 and 6, row 2 keeps 2.
            // Nothing random or window-dependent enters the choice, so a plant cut by a join
            // matches in both pieces.
            if (!clear || (row * 7 + col * 3) % 5 != 0) continue;
            if ((row + col) % 3 == 0) {
                p.rect(x - 7, y - 40, 14, 40);
                p.fill(palette::wood.darker(0.2));
                p.circle(x, y + 10, 42);
                p.fillOutlined(hex(0x66BB6A), 3, hex(0x2E7D32));
            } else {
                p.star(x, y, 16, 7, 5, row * 0.3);
                p.fill(familyColour(row + col));
                p.circle(x, y, 6);
                p.fill(palette::lemon);
            }
        }
    }
}

// Centres the picture's world on the screen centre, so the background is drawn in screen
// coordinates. The colours and the motif are copied into the draw function, as the parameters are
// gone once this returns.
void screenBackground(AssetCatalog& cat, const std::string& name, Colour top, Colour bottom, int motif) {
    cat.picture(name, kScreenW, kScreenH, kScreenCx, kScreenCy,
                [=](P& p) { Ui::background(p, top, bottom, motif); });
}

void girlHead(const P& p, int girl, double cx, double cy, double size) {
    // The dress-up world face, scaled into a round badge.
    p.circle(cx, cy, size / 2);
    p.fillOutlined(outfitColour(girl).lighter(0.4), 4);
    // The scale makes 420 dress-up units span the badge: a size of 104 gives about 0.25. The point
    // 10 above the face centre lands 5 % of the size below the badge's centre.
    p.inset(kDressFace.c.x, kDressFace.c.y + 10, cx, cy - size * 0.05, size / 420,
            [&] { DressArt::drawGirlHead(p, girl); });
}

void common(AssetCatalog& cat) {
    cat.scene("Common");
    // The brush stamp and probe: an opaque white disc, no label.
    cat.picture(
        "DOT.png", 90, 90,
        [](P& p) {
            // Radius 44 on a canvas of 90 leaves one pixel free all round, so the soft rim is not
            // cut off.
            p.circle(45, 45, 44);
            p.fill(palette::white);
        },
        kNoLabel);
    cat.picture(
        "DDBlack_Part.png", kScreenW, 300, [](P& p) { p.paintAll(palette::black); }, kNoLabel);
    for (int i = 1; i <= 2; ++i) {
        cat.picture(fmt("head_click%d.png", i), 100, 110, [i](P& p) {
            // A pointing hand; frame 2 presses down.
            const double dy = i == 2 ? -8 : 0;
            // With y pointing up, -8 lowers the whole hand. The palm is painted before the finger,
            // so the finger's outline stays visible where the two overlap.
            p.roundRect(50, 40 + dy, 56, 60, 20);
            p.fillOutlined(hex(0xFFE0C2), 3);
            p.roundRect(40, 78 + dy, 18, 50, 9);
            p.fillOutlined(hex(0xFFE0C2), 3);
            if (i == 2) {
                p.circle(40, 104, 14);
                p.stroke(palette::white.withAlpha(0.9), 4);
            }
        });
    }
    // Uses the canvas size and hand position of head_click1.png, so switching between the two
    // pictures does not make the hand jump.
    cat.picture("head_move.png", 100, 110, [](P& p) {
        p.roundRect(50, 40, 56, 60, 20);
        p.fillOutlined(hex(0xFFE0C2), 3);
        p.roundRect(40, 78, 18, 50, 9);
        p.fillOutlined(hex(0xFFE0C2), 3);
        Ui::glyph(p, Glyph::Next, 82, 92, 30, palette::rose);
    });
    cat.picture(
        "BA_video_bt.png", 56, 56,
        [](P& p) {
            p.roundRect(28, 28, 52, 52, 12);
            p.fillOutlined(palette::red, 3, palette::white);
            Ui::glyph(p, Glyph::Video, 29, 28, 34, palette::white);
        },
        kNoLabel);
    cat.picture("CommonDoneButton.png", 120, 120,
                [](P& p) { Ui::roundButton(p, 60, 60, 54, palette::green, Glyph::Check); });
    cat.picture("NextBtn.png", 120, 120,
                [](P& p) { Ui::roundButton(p, 60, 60, 54, palette::orange, Glyph::Next); });
    cat.picture("HomeBtn.png", 110, 110,
                [](P& p) { Ui::roundButton(p, 55, 55, 50, palette::violet, Glyph::Home); });
    cat.picture("YoutubeButton.png", 200, 140, [](P& p) {
        p.roundRect(100, 72, 190, 128, 36);
        p.fillOutlined(palette::red, 6, palette::white);
        Ui::glyph(p, Glyph::Video, 104, 72, 80, palette::white);
    });
    cat.picture("more_games_button.png", 120, 120,
                [](P& p) { Ui::roundButton(p, 60, 60, 54, palette::blue, Glyph::More); });
    cat.picture("AD_icon.png", 100, 100, [](P& p) {
        p.roundRect(50, 50, 94, 94, 20);
        p.fillOutlined(palette::gold, 4, palette::white);
        Ui::glyph(p, Glyph::Ad, 50, 54, 60, palette::white);
    });
    cat.picture("ComplateBg.png", kScreenW, kScreenH, kScreenCx, kScreenCy,
                [](P& p) { p.paintAll(palette::black.withAlpha(0.6)); });
}

// The game's two fonts: the freely licensed face the generator draws its
// labels with (DejaVu Sans Bold), under the names the game loads. A studio's
// own font files replace them like any other asset.
std::function<std::vector<AssetFile>()> labelFontAs(std::string name) {
    // The font is read when the returned function runs, not when the entry is added, and binary
    // mode keeps its bytes unchanged. The captured name is copied into the result, so the function
    // can run more than once. If the font cannot be opened, the result is still one AssetFile,
    // with its name and no bytes.
    return [name = std::move(name)]() -> std::vector<AssetFile> {
        std::ifstream in(SALON_LABEL_FONT, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return {{name, std::move(bytes)}};
    };
}

void startup(AssetCatalog& cat) {
    cat.scene("StartupLoading");
    // The name is given twice, once for the entry and once for the file it produces; keep the two
    // the same.
    cat.add("ARCO for OSX.otf", AssetKind::Font, labelFontAs("ARCO for OSX.otf"));
    cat.add("GROBOLD.ttf", AssetKind::Font, labelFontAs("GROBOLD.ttf"));
    cat.picture("bg_quorvel.png", 700, 1000, [](P& p) {
        Ui::background(p, hex(0xF8BBD0), hex(0xCE93D8), 1);
        // Taking i as an angle in radians scatters the circles the same way on each run; i = 0
        // lands at (610, 500). They reach at most 320 sideways and 460 up or down from the centre,
        // so they stay inside 700 x 1000.
        for (int i = 0; i < 6; ++i) {
            p.circle(350 + 260 * std::cos(i), 500 + 400 * std::sin(i * 1.3), 60);
            p.fill(palette::white.withAlpha(0.15));
        }
    });
    cat.picture("title_quorvel.png", 520, 300, [](P& p) {
        p.roundRect(260, 150, 500, 240, 60);
        p.fillOutlined(palette::rose, 8, palette::white);
        p.text("Hair Salon", 260, 185, 64, palette::white);
        p.text("makeover", 260, 110, 40, palette::lemon);
        Ui::sparkles(p, 260, 150, 230, 10, palette::white, 3);
    });
    cat.picture("progress_bar_back_part_quorvel.png", 520, 64, [](P& p) {
        p.roundRect(260, 32, 512, 56, 28);
        p.fillOutlined(palette::plum.withAlpha(0.6), 5, palette::white);
    });
    // The filled part is 20 pixels smaller than the back part in both directions, which leaves a
    // rim of 10 when it is centred on it.
    cat.picture(
        "progress_bar_up_part_quorvel.png", 500, 44,
        [](P& p) {
            p.roundRect(250, 22, 496, 40, 20);
            // The gradient's ends must match the bar's edges: a height of 40 around y = 22 gives 2
            // and 42.
            p.fillVertical(palette::rose, palette::pink.lighter(0.3), 2, 42);
            p.roundRect(250, 30, 470, 10, 5);
            p.fill(palette::white.withAlpha(0.5));
        },
        kNoLabel);
    for (int i = 1; i <= 4; ++i) {
        cat.picture(
            fmt("loading_%02d_quorvel.png", i), 120, 120,
            [i](P& p) {
                for (int k = 0; k < 8; ++k) {
                    // Dot 0 of frame 1 is at the top; each further dot sits 45 degrees clockwise,
                    // smaller and fainter, down to radius 4.4 and opacity 0.3 for dot 7. Each
                    // frame turns the whole ring another 22.5 degrees.
                    const double a = M_PI / 2 - k * M_PI / 4 - (i - 1) * M_PI / 8;
                    p.circle(60 + 40 * std::cos(a), 60 + 40 * std::sin(a), 10 - k * 0.8);
                    p.fill(palette::white.withAlpha(1 - k * 0.1));
                }
            },
            kNoLabel);
    }
}

void mainScreen(AssetCatalog& cat) {
    cat.scene("MainScreen");
    screenBackground(cat, "MainScreenBackground.png", hex(0x90CAF9), hex(0xF8BBD0), 2);
    // Point (516, 1250) of the dress-up world lands at (190, 220). At scale 0.7 the picture shows
    // heights from about 936 to 1707, so the figure is cropped at the lower edge.
    cat.picture("MainScreenChacrter.png", 380, 540,
                [](P& p) { p.inset(516, 1250, 190, 220, 0.7, [&] { DressArt::drawGirl(p, 1, 0, 1, 0); }); });
    cat.picture("MainScreenTitle.png", 400, 260, [](P& p) {
        p.roundRect(200, 130, 380, 220, 50);
        p.fillOutlined(palette::pink, 8, palette::white);
        p.text("Hair", 200, 170, 64, palette::white);
        p.text("Salon", 200, 95, 56, palette::lemon);
    });
    cat.picture("PlayBtn.png", 250, 120,
                [](P& p) { Ui::pillButton(p, 125, 62, 240, 104, palette::green, "PLAY", Glyph::Play); });
    // The sound-on and sound-off buttons share canvas, centre and radius, so one can replace the
    // other in place.
    cat.picture("SettingItem3.png", 96, 96,
                [](P& p) { Ui::roundButton(p, 48, 48, 44, palette::teal, Glyph::SoundOn); });
    cat.picture("SettingItem4.png", 96, 96,
                [](P& p) { Ui::roundButton(p, 48, 48, 44, palette::grey, Glyph::SoundOff); });
}

void girlSelection(AssetCatalog& cat) {
    cat.scene("GirlSelection");
    screenBackground(cat, "CharcterSelectonBg.png", hex(0xE1BEE7), hex(0xFFE0B2), 3);
    cat.picture("CharcterSelectonBgUp.png", kScreenW, kScreenH, kScreenCx, kScreenCy, [](P& p) {
        // A frame around the stage, open in the middle.
        p.rect(kScreenCx - kScreenW / 2.0, kScreenCy - kScreenH / 2.0, kScreenW, kScreenH);
        p.roundRect(320, 600, 560, 900, 60);
        // The rectangle and the rounded one form a single path and run in the same direction, so
        // the winding rule would fill the middle too. Even-odd counts the middle as enclosed twice
        // and leaves it open.
        cairo_set_fill_rule(p.cr(), CAIRO_FILL_RULE_EVEN_ODD);
        p.fill(palette::violet.withAlpha(0.35));
        // The fill rule stays set in the context, so it goes back to the default for later fills.
        cairo_set_fill_rule(p.cr(), CAIRO_FILL_RULE_WINDING);
        p.roundRect(320, 600, 560, 900, 60);
        p.stroke(palette::white, 10);
        p.roundRect(320, 1110, 420, 80, 40);
        p.fillOutlined(palette::rose, 5, palette::white);
        p.text("Choose your girl", 320, 1110, 34, palette::white);
    });
    for (int g = 1; g <= 3; ++g) {
        cat.picture(
            fmt("CharcterSelectonGirl_%d.png", g), 480, 900,
            [g](P& p) {
                // The ground shadow comes first, so the girl is painted over it.
                p.ellipse(240, 40, 180, 30);
                p.fill(palette::black.withAlpha(0.15));
                // At scale 0.5 the 900 pixels of height show 1800 dress-up units, from 40 to 1840,
                // against the cropped figure of the main screen.
                p.inset(516, 900, 240, 430, 0.5,
                        [&] { DressArt::drawGirl(p, g, 0, g == 1 ? 1 : (g == 2 ? 5 : 6), 0); });
            },
            kNoLabel);
    }
    cat.picture("CharcterSelectonNext.png", 110, 110,
                [](P& p) { Ui::roundButton(p, 55, 55, 50, palette::rose, Glyph::Next); });
    cat.picture("CharcterSelectonPrv.png", 110, 110,
                [](P& p) { Ui::roundButton(p, 55, 55, 50, palette::rose, Glyph::Prev); });
}

void activityMap(AssetCatalog& cat) {
    cat.scene("LevelScreen");
    screenBackground(cat, "LevleScreen_Bg_9.png", hex(0xB3E5FC), hex(0xC8E6C9), 4);
    for (int k = 0; k <= 3; ++k) {
        // The windows stack without gap or overlap: piece 0 covers one piece height below y = 0,
        // piece 1 the one above it, and pieces 2 and 3 follow upward. Only this centre differs
        // between them, as drawMap paints the same world each time.
        const double cy = k == 0 ? -kMapPiece / 2 : (k - 1) * kMapPiece + kMapPiece / 2;
        cat.picture(
            fmt("LevelBg_%d.png", k), kScreenW, kScreenH, kMapW / 2, cy, [](P& p) { drawMap(p); }, kNoLabel);
    }
    for (int f = 1; f <= 8; ++f) {
        cat.picture(fmt("Level_Foundation_Animation_%d.png", f), 180, 190, [f](P& p) {
            // A little salon shop with a turning sign.
            p.rect(30, 20, 120, 100);
            p.fillOutlined(palette::cream, 4);
            p.polygon({{20, 120}, {160, 120}, {140, 150}, {40, 150}});
            p.fillOutlined(palette::pink, 4);
            p.rect(75, 20, 30, 55);
            p.fillOutlined(palette::wood, 3);
            // Each frame turns the sign by 45 degrees and the cosine narrows it: half-width 24.2
            // in frame 1, 3 in frame 2 (edge-on), 33 in frame 4. The added 3 keeps the edge-on
            // sign visible.
            const double a = f * M_PI / 4;
            p.ellipse(90, 170, 30 * std::abs(std::cos(a)) + 3, 16);
            p.fillOutlined(f % 2 ? palette::gold : palette::rose, 3);
        });
    }
    // Static, so the draw functions can read it without capturing it and after this function has
    // returned. Icon i takes entry i - 1, so the loop below must not run past the end of this
    // list.
    static const Glyph icons[7] = {Glyph::Drop,     Glyph::Comb,  Glyph::Scissors, Glyph::Polish,
                                   Glyph::Lipstick, Glyph::Dress, Glyph::Camera};
    for (int i = 1; i <= 7; ++i) {
        cat.picture(fmt("LevelIcon_%d.png", i), 140, 140, [i](P& p) {
            p.circle(70, 66, 62);
            p.fill(palette::black.withAlpha(0.2));
            p.circle(70, 72, 60);
            p.fillOutlined(familyColour(i), 6, palette::white);
            Ui::glyph(p, icons[i - 1], 70, 78, 64, palette::white);
            p.circle(112, 112, 22);
            p.fillOutlined(palette::plum, 3, palette::white);
            p.text(std::to_string(i), 112, 112, 24, palette::white);
        });
    }
    for (int g = 1; g <= 3; ++g) {
        cat.picture(
            fmt("Level_Chacter_Icon_%d.png", g), 110, 110, [g](P& p) { girlHead(p, g, 55, 55, 104); },
            kNoLabel);
    }
}

void loadingScreen(AssetCatalog& cat) {
    cat.scene("LoadingScreen");
    screenBackground(cat, "Loding_Bg.png", hex(0xFFCCBC), hex(0xD1C4E9), 5);
    // The title and the progress bar show their own text and dots: a caption
    // would run across them.
    cat.picture(
        "LodingIocn_Text.png", 440, 120,
        [](P& p) {
            p.roundRect(220, 60, 420, 96, 48);
            p.fillOutlined(palette::violet, 5, palette::white);
            p.text("Loading...", 220, 60, 44, palette::white);
        },
        kNoLabel);
    cat.picture("LodingIocn.png", 300, 300, [](P& p) {
        p.circle(150, 150, 140);
        p.fillOutlined(palette::pink, 8, palette::white);
        Ui::glyph(p, Glyph::Comb, 150, 170, 150, palette::white);
        Ui::glyph(p, Glyph::Heart, 150, 80, 60, palette::rose);
    });
    for (int variant = 0; variant <= 1; ++variant) {
        for (int i = 1; i <= 4; ++i) {
            // Variant 0 yields Loading_1 to Loading_4. In variant 1 the literal 1 stands before
            // the number, which yields Loading_11 to Loading_14.
            const std::string name = variant ? fmt("Loading_1%d.png", i) : fmt("Loading_%d.png", i);
            cat.picture(
                name, 420, 80,
                [variant, i](P& p) {
                    p.roundRect(210, 46, 400, 50, 25);
                    p.fillOutlined(palette::white.withAlpha(0.8), 4, palette::plum);
                    // Frame i colours the first i dots and leaves the rest silver: frame 3 shows
                    // three coloured dots and one silver.
                    for (int k = 0; k < 4; ++k) {
                        p.circle(90 + k * 80, 46, 16);
                        p.fill(k < i ? (variant ? palette::gold : palette::rose) : palette::silver);
                    }
                    if (variant) Ui::glyph(p, Glyph::Ad, 390, 46, 34, palette::orange);
                },
                kNoLabel);
        }
    }
}

void exitPopup(AssetCatalog& cat) {
    cat.scene("ExitPopup");
    cat.picture("exit_popup_tranperent_bg.png", kScreenW, kScreenH,
                [](P& p) { p.paintAll(palette::black.withAlpha(0.55)); });
    // File names are the keys the game loads pictures by, so the double dot here and odd spellings
    // elsewhere must stay as they are.
    cat.picture(
        "all-changes-will-be-lost..png", 620, 420,
        [](P& p) {
            Ui::panel(p, 310, 210, 600, 400, palette::rose, "Leave?");
            p.text("All changes", 310, 210, 46, palette::rose, palette::white);
            p.text("will be lost!", 310, 150, 46, palette::rose, palette::white);
        },
        kNoLabel);
    cat.picture("yes.png", 170, 100, [](P& p) { Ui::pillButton(p, 85, 50, 160, 84, palette::green, "YES"); });
    cat.picture("no.png", 170, 100, [](P& p) { Ui::pillButton(p, 85, 50, 160, 84, palette::red, "NO"); });
    cat.picture("exit_moregames.png", 170, 100,
                [](P& p) { Ui::pillButton(p, 85, 50, 160, 84, palette::blue, "", Glyph::More); });
}

void activityPanel(AssetCatalog& cat) {
    cat.scene("ActivityPanel");
    cat.picture("SettingItem1.png", 96, 96,
                [](P& p) { Ui::roundButton(p, 48, 48, 44, palette::violet, Glyph::Gear); });
    cat.picture("SettingItem2.png", 96, 96,
                [](P& p) { Ui::roundButton(p, 48, 48, 44, palette::orange, Glyph::Home); });
    cat.picture("LevelComplate_Penal.png", 580, 440,
                [](P& p) { Ui::panel(p, 290, 220, 560, 420, palette::violet, "Unlock"); });
    // Both frames share canvas and centre and only the button shrinks, from 190 x 86 to 180 x 80,
    // so alternating them makes it pulse in place.
    for (int i = 1; i <= 2; ++i) {
        cat.picture(fmt("VideoBtn_%d.png", i), 200, 100, [i](P& p) {
            Ui::pillButton(p, 100, 50, i == 1 ? 190 : 180, i == 1 ? 86 : 80,
                           i == 1 ? palette::red : palette::rose, "Watch", Glyph::Video);
        });
    }
    cat.picture("WatchVideoPopupCloseBtn.png", 84, 84,
                [](P& p) { Ui::roundButton(p, 42, 42, 38, palette::red, Glyph::Close); });
    // The locked-item popup shared by the item scenes.
    cat.scene("ItemPopup");
    cat.picture("BA_item_pop_up.png", 620, 520, [](P& p) {
        Ui::panel(p, 310, 260, 600, 500, palette::red, "Locked");
        Ui::glyph(p, Glyph::Lock, 310, 300, 140, palette::plum);
        p.text("Watch a video to unlock", 310, 180, 28, palette::plum, palette::white);
    });
    cat.picture("BA_watch_ad_btn.png", 270, 100,
                [](P& p) { Ui::pillButton(p, 135, 50, 260, 86, palette::green, "Watch", Glyph::Video); });
    cat.picture("BA_close_btn.png", 84, 84,
                [](P& p) { Ui::roundButton(p, 42, 42, 38, palette::red, Glyph::Close); });
}

} // namespace

// The order of these calls sets the order of the catalogue, which the manifest follows.
void MenuArt::add(AssetCatalog& catalog) {
    common(catalog);
    startup(catalog);
    mainScreen(catalog);
    girlSelection(catalog);
    activityMap(catalog);
    loadingScreen(catalog);
    exitPopup(catalog);
    activityPanel(catalog);
}

} // namespace assetgen
