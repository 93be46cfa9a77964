/*
 * Registers the pictures of three hair scenes: the wash and clean-up, the oil mixing popup and the
 * wet cut and care. Each builder opens its scene and then hands the catalogue a name, a size and a
 * drawing function per picture. Layers of the hair world share one canvas and are clipped to the
 * outline from HairLook, so they line up when stacked on the clean hair. Drawing functions capture
 * loop values by copy, so they do not depend on the loop still running.
 */
#include "tools/assetgen/HairSpaArt.h"

#include "tools/assetgen/Figures.h"
#include "tools/assetgen/HairLook.h"
#include "tools/assetgen/Tools.h"
#include "tools/assetgen/Ui.h"

#include <array>
#include <cmath>

namespace assetgen {
namespace {

using P = Painter;

// Both are loose hair with the same wobble seed and differ in mess alone, so their outlines match
// except at the ends. There jag is 46 for the untidy hair and 16 for the clean one, and its points
// dip that much deeper. Overlays clipped to kUntidy therefore end a little above the clean hair
// under them.
const HairBack kUntidy{0, 0, hairColour(0), 0.9, false};
const HairBack kClean{0, 0, hairColour(0), 0.15, false};

// Places of the debris in the hair world; entry k - 1 belongs to picture number k.
constexpr std::array<Point, 10> kDebris{{{289, 976},
                                         {233, 839},
                                         {415, 827},
                                         {328, 737},
                                         {195, 624},
                                         {175, 432},
                                         {433, 420},
                                         {476, 620},
                                         {332, 543},
                                         {476, 736}}};

// A layer of the hair world. It lies on the girl's head, so by default it
// carries no label: a caption would show on her hair and in the hair photo.
void hairPicture(AssetCatalog& cat, const std::string& name, std::function<void(P&)> draw, int row = 0,
                 bool labelled = false) {
    // Size and centre are the same for each layer, which is what keeps the layers aligned. Wet and
    // dirt overlays must come through here and not choose a canvas of their own.
    cat.picture(name, kHairW, kHairH, kHairCx, kHairCy, std::move(draw), Labelling{labelled, row});
}

// Draws `draw` clipped to the hair mass.
template <class F> void onHair(const P& p, const HairBack& hair, F&& draw) {
    // A cairo clip can only shrink, so the save and restore pair is what removes it afterwards.
    // draw runs before this returns, and so callers may capture by reference.
    p.save();
    HairLook::backPath(p, hair);
    p.clipPath();
    draw();
    p.restore();
}

void debris(const P& p, int k, double x, double y) {
    // For k 1..10 each of the five kinds comes up twice: 1 and 6 are twigs, 2 and 7 wrappers, 5
    // and 10 leaves. The wrappers alone use this colour, with familyColour(5) for k 2 and
    // familyColour(15) for k 7, so the two can differ.
    const Colour c = familyColour(k * 2 + 1);
    switch (k % 5) {
    case 0: // leaf
        p.curve({{x - 24, y - 10}, {x, y + 18}, {x + 24, y + 8}, {x, y - 16}}, true);
        p.fillOutlined(palette::green, 2.5, hex(0x33691E));
        break;
    case 1: // twig
        cairo_move_to(p.cr(), x - 26, y - 12);
        cairo_line_to(p.cr(), x + 26, y + 12);
        p.stroke(palette::wood.darker(0.3), 7);
        cairo_move_to(p.cr(), x, y);
        cairo_line_to(p.cr(), x + 6, y + 20);
        p.stroke(palette::wood.darker(0.3), 5);
        break;
    case 2: // candy wrapper
        p.roundRect(x, y, 30, 18, 5);
        p.fillOutlined(c, 2.5);
        p.polygon({{x - 15, y}, {x - 27, y + 10}, {x - 27, y - 10}});
        p.fillOutlined(c, 2.5);
        p.polygon({{x + 15, y}, {x + 27, y + 10}, {x + 27, y - 10}});
        p.fillOutlined(c, 2.5);
        break;
    case 3: // paper scrap
        p.polygon({{x - 20, y - 16}, {x + 18, y - 20}, {x + 22, y + 14}, {x - 14, y + 20}});
        p.fillOutlined(palette::cream, 2.5, palette::grey.darker(0.3));
        break;
    default: // feather
        p.ellipse(x, y, 10, 26);
        p.fillOutlined(palette::white, 2.5, palette::grey);
        cairo_move_to(p.cr(), x, y - 30);
        cairo_line_to(p.cr(), x, y + 24);
        p.stroke(palette::grey, 2);
        break;
    }
}

void louse(const P& p, int frame, bool dead) {
    const Colour body = dead ? palette::grey : hex(0x6D4C41);
    for (int i = -1; i <= 1; ++i) {
        // Leg ends swing by up to 6, shifted by i so that the three pairs are out of step.
        // Multiplying by side below moves the two sides in opposite directions: frame 1 with i 0
        // gives about 5.2 up on the right and 5.2 down on the left. A dead louse has no swing, so
        // its frame number does not matter.
        const double swing = dead ? 0 : 6 * std::sin(frame * 2.1 + i);
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(p.cr(), 30, 35 + i * 10);
            cairo_line_to(p.cr(), 30 + side * 24, 35 + i * 12 + swing * side);
            p.stroke(body.darker(0.3), 3);
        }
    }
    p.ellipse(30, 32, 13, 18);
    p.fillOutlined(body, 2.5);
    p.circle(30, 54, 8);
    p.fillOutlined(body.darker(0.2), 2.5);
    if (dead) {
        for (double dx : {-3.0, 3.0}) {
            cairo_move_to(p.cr(), 30 + dx - 2, 52);
            cairo_line_to(p.cr(), 30 + dx + 2, 56);
            p.stroke(palette::white, 1.5);
        }
    }
}

// The scene call has to come before the pictures, as they do not name a scene themselves. Pictures
// with a centre are drawn in world coordinates, those without one in their own pixels from the
// corner (0, 0).
void spaScene(AssetCatalog& cat) {
    cat.scene("HairSpa");
    cat.picture("HairSpaBg.png", kScreenW, kScreenH, kScreenCx, kScreenCy,
                [](P& p) { Ui::background(p, hex(0xB2DFDB), hex(0xE1F5FE), 9); });
    for (int g = 1; g <= 3; ++g) {
        cat.picture(
            fmt("HairStyleChacrter_%d.png", g), 600, 1100, 330, 580, [g](P& p) { Figures::girlBack(p, g); },
            kNoLabel);
    }
    hairPicture(cat, "HairSpa_HairN.png", [](P& p) { HairLook::drawBack(p, kClean); });
    // The oil coat: erasing it in the canvas uncovers the clean hair beneath.
    hairPicture(
        cat, "Oil_Remover_Hair.png",
        [](P& p) {
            onHair(p, kUntidy, [&] {
                // The rectangle is wider than the hair on purpose; the clip gives the coat its
                // shape. Streaks run from y 1080 to 420 over it.
                p.rect(0, 300, 640, 850);
                p.fillVertical(hex(0x9E9D24, 0.75), hex(0xC0CA33, 0.6), 320, 1120);
                for (int i = 0; i < 9; ++i) {
                    p.curve({{160 + i * 36.0, 1080}, {150 + i * 38.0, 800}, {170 + i * 34.0, 420}}, false);
                    p.stroke(hex(0xF0F4C3, 0.7), 6);
                }
            });
        },
        1);
    for (int k = 1; k <= 2; ++k) {
        hairPicture(
            cat, fmt("CombHairDurt_%d.png", k),
            [k](P& p) {
                onHair(p, kUntidy, [&] {
                    // Tangles: scribbled knots, upper half for 2, lower half for 1.
                    for (int i = 0; i < 14; ++i) {
                        // Multiplying by 73 and 131 and taking the remainder scatters the knots
                        // without a generator, the same on each run. For i 5, x is 170 + 75 = 245,
                        // and y for k 1 is 400 + 325 = 725. Centres stay within 400..729 for k 1
                        // and 760..1089 for k 2, so the two layers divide the hair between them.
                        const double x = 170 + (i * 73) % 290, y = (k == 2 ? 760 : 400) + (i * 131) % 330;
                        for (int r = 0; r < 3; ++r) {
                            p.ellipse(x + r * 3, y - r * 2, 26 - r * 6, 16 - r * 3);
                            p.stroke(hex(0x3E2723, 0.8), 3);
                        }
                    }
                });
            },
            1 + k);
    }
    hairPicture(
        cat, "Shampoo_Dirt.png",
        [](P& p) {
            onHair(p, kUntidy, [&] {
                for (int i = 0; i < 26; ++i) {
                    // The same remainder trick for blots of radius 14 to 33: i 3 lands at (417,
                    // 851) with radius 15. The blots are translucent, so they look darker where
                    // they overlap.
                    p.circle(150 + (i * 89) % 330, 380 + (i * 157) % 700, 14 + (i * 7) % 20);
                    p.fill(hex(0x795548, 0.45));
                }
            });
        },
        4);
    for (int k = 1; k <= 10; ++k) {
        const Point d = kDebris[static_cast<std::size_t>(k - 1)];
        cat.picture(
            fmt("DustItemHair_%d.png", k), 70, 70, d.x, d.y, [k, d](P& p) { debris(p, k, d.x, d.y); },
            kNoLabel);
        // The same item once more on a canvas of its own, with 35, 35 as the middle of the 70 by
        // 70 picture. Sharing debris keeps it looking just like the one lying in the hair.
        cat.picture(
            fmt("HairDustBeenDustItemMove_%d.png", k), 70, 70, [k](P& p) { debris(p, k, 35, 35); }, kNoLabel);
    }
    cat.picture(
        "Foam_Partical_S.png", 72, 72,
        [](P& p) {
            for (int i = 0; i < 5; ++i) {
                // Steps of 1.3 radians take the five bubbles once round the centre, close enough
                // to overlap into one clump.
                p.circle(36 + 16 * std::cos(i * 1.3), 36 + 14 * std::sin(i * 1.3), 16);
                p.fillOutlined(palette::white.withAlpha(0.95), 2, palette::sky);
            }
        },
        kNoLabel);
    cat.picture(
        "WaterDropHair.png", 40, 52,
        [](P& p) {
            p.curve({{20, 50}, {35, 18}, {20, 4}, {5, 18}}, true);
            p.fillOutlined(palette::sky.withAlpha(0.85), 2, palette::blue);
            p.circle(15, 18, 4);
            p.fill(palette::white);
        },
        kNoLabel);
    cat.picture("HairSpaDownPenal.png", 860, 420, 320, 25,
                [](P& p) { Ui::tray(p, 25, 420, palette::peach); });
    // The shower head's emitter sits at (48, 685) of the picture; a hose runs down to the right.
    cat.picture(
        "HairSpaUseTool_4.png", 1340, 880,
        [](P& p) {
            // The hose is stroked dark at 30 and then silver at 22, which leaves a rim of 4 on
            // either side. The curve is given twice because the first stroke uses it up, so a
            // change of route has to be made in both.
            p.curve({{150, 720}, {420, 620}, {800, 300}, {1320, 40}}, false);
            p.stroke(palette::silver.darker(0.3), 30);
            p.curve({{150, 720}, {420, 620}, {800, 300}, {1320, 40}}, false);
            p.stroke(palette::silver, 22);
            p.save();
            // From here the shower head is drawn about its own centre and tilted by 0.3 radians.
            // The nozzle plate's centre, (0, -34) in this space, lands near (70, 688) of the
            // picture. The restore must come before the text, which would be moved and tilted as
            // well.
            cairo_translate(p.cr(), 80, 720);
            cairo_rotate(p.cr(), -0.3);
            p.roundRect(0, 0, 150, 80, 30);
            p.fillOutlined(palette::silver, 4, palette::plum);
            p.rect(-60, -40, 120, 12);
            p.fill(palette::blue.darker(0.2));
            p.restore();
            // The automatic label is switched off for this picture, so its name is written by hand
            // at a chosen spot.
            p.text("HairSpaUseTool_4", 300, 780, 22, palette::white);
        },
        kNoLabel);
    cat.picture("HairSpaUseTool_5.png", 220, 170,
                [](P& p) { Tools::towel(p, 110, 85, 200, 150, palette::pink); });
    cat.picture("HairSpaUseTool_6.png", 220, 100,
                [](P& p) { Tools::comb(p, 110, 55, 200, 80, palette::teal, 18); });
    cat.picture("HairSpaUseTool_7.png", 240, 110,
                [](P& p) { Tools::comb(p, 120, 60, 220, 90, palette::violet, 10); });
    cat.picture("HairSpaMoveTool_9.png", 130, 230,
                [](P& p) { Tools::brush(p, 65, 115, 110, 220, hex(0xAFB42B)); });
    cat.picture("ShampooHand.png", 210, 210, [](P& p) {
        Tools::hand(p, 105, 95, 170);
        for (int i = 0; i < 6; ++i) {
            p.circle(70 + i * 14, 160 + (i % 2) * 10, 14);
            p.fillOutlined(palette::white, 2, palette::sky);
        }
    });
    cat.picture(
        "HairSpa_DustBeenDownPart.png", 160, 190,
        [](P& p) {
            // The dark inside of the bin, on the same 160 by 190 canvas as the front part that
            // follows. Placed at the same spot, the opening here reaches y 168 and so shows above
            // the front's upper edge at 140.
            p.polygon({{20, 150}, {140, 150}, {128, 20}, {32, 20}});
            p.fill(palette::grey.darker(0.3));
            p.ellipse(80, 150, 62, 18);
            p.fill(palette::plum);
        },
        kNoLabel);
    cat.picture(
        "HairSpa_DustBeenUpPart.png", 160, 190,
        [](P& p) {
            p.polygon({{18, 140}, {142, 140}, {128, 10}, {32, 10}});
            p.fillOutlined(palette::mint, 4, palette::teal.darker(0.3));
            p.ellipse(80, 146, 64, 14);
            p.stroke(palette::teal.darker(0.3), 8);
            Ui::glyph(p, Glyph::Star, 80, 75, 50, palette::white);
            p.text("bin", 80, 36, 20, palette::white);
        },
        kNoLabel);
    cat.picture("HairSpa_Panle_Comb.png", 200, 110,
                [](P& p) { Tools::comb(p, 100, 60, 180, 90, palette::orange, 12); });
    cat.picture("HairSpa_Move_Comb.png", 220, 110,
                [](P& p) { Tools::comb(p, 110, 60, 200, 90, palette::orange.lighter(0.2), 12); });
    cat.picture("HairSpaPenalTool_3.png", 130, 190,
                [](P& p) { Tools::bottle(p, 65, 95, 100, 180, palette::sky); });
    cat.picture("HairSpaPenalTool_4.png", 150, 150, [](P& p) {
        p.roundRect(75, 95, 110, 60, 24);
        p.fillOutlined(palette::silver, 4, palette::plum);
        p.rect(60, 20, 30, 60);
        p.fillOutlined(palette::silver.darker(0.2), 3);
        Ui::glyph(p, Glyph::Drop, 75, 50, 30, palette::blue);
    });
    cat.picture("HairSpaPenalTool_5.png", 150, 130,
                [](P& p) { Tools::towel(p, 75, 65, 130, 100, palette::pink); });
    cat.picture("HairSpaPenalTool_6.png", 180, 90,
                [](P& p) { Tools::comb(p, 90, 48, 170, 70, palette::teal, 18); });
    cat.picture("HairSpaPenalTool_7.png", 190, 90,
                [](P& p) { Tools::comb(p, 95, 48, 180, 74, palette::violet, 10); });
    cat.picture("HairSpaPenalTool_8.png", 130, 190,
                [](P& p) { Tools::bottle(p, 65, 95, 100, 180, palette::lemon); });
    for (const char* name : {"HairSpaPenalTool_9.png", "HairSpaPenalTool_9_1.png"}) {
        // The look is picked from the file name: "_9_1" is found in the second name alone, and
        // that bowl holds the mixed paste. Renaming these files would change what is drawn.
        const bool mixed = std::string(name).find("_9_1") != std::string::npos;
        cat.picture(name, 180, 130, [mixed](P& p) {
            Tools::bowl(p, 90, 60, 160, 100, palette::white);
            p.ellipse(90, 80, 72, 13);
            p.fill(mixed ? hex(0xAFB42B) : palette::silver);
        });
    }
    for (const char* name : {"HairSpaPenalTool_9_2.png", "HairSpaPenalTool_9_3.png"}) {
        const bool coated = std::string(name).find("_9_3") != std::string::npos;
        cat.picture(
            name, 180, 130,
            [coated](P& p) {
                p.save();
                // The brush is drawn around (0, 0), so moving the origin first makes it turn about
                // its own middle, by 0.6 radians or about 34 degrees.
                cairo_translate(p.cr(), 120, 80);
                cairo_rotate(p.cr(), -0.6);
                Tools::brush(p, 0, 0, 60, 120, coated ? hex(0xAFB42B) : palette::white);
                p.restore();
            },
            kNoLabel);
    }
    cat.picture(
        "CutHair.png", 60, 70,
        [](P& p) {
            for (int i = 0; i < 4; ++i) {
                p.curve({{22 + i * 5.0, 62}, {18 + i * 6.0, 36}, {26 + i * 5.0, 8}}, false);
                p.stroke(hairColour(0), 4);
            }
        },
        kNoLabel);
    cat.picture(
        "round_Indicator.png", 110, 110,
        [](P& p) {
            p.circle(55, 55, 48);
            // Dashes of 14 with gaps of 10. cairo copies the numbers during the call, so the
            // temporary array may go right after it. The dash pattern stays set in the context,
            // which is why it is cleared after the stroke; later lines would be dashed too.
            cairo_set_dash(p.cr(), std::array<double, 2>{14, 10}.data(), 2, 0);
            p.stroke(palette::lemon, 7);
            cairo_set_dash(p.cr(), nullptr, 0, 0);
        },
        kNoLabel);
    // Lice popup: a scalp close-up with hair above the lice.
    cat.picture("Hair_Joo_Popup.png", 560, 600, 330, 660, [](P& p) {
        p.circle(330, 660, 285);
        p.fillOutlined(skinColour(1).darker(0.05), 8, palette::white);
        for (int i = 0; i < 16; ++i) {
            cairo_move_to(p.cr(), 100 + i * 30.0, 400);
            cairo_line_to(p.cr(), 110 + i * 29.0, 930);
            p.stroke(hairColour(0).withAlpha(0.5), 5);
        }
    });
    cat.picture(
        "Hair_Joo_Popup_HairUp.png", 560, 600, 330, 660,
        [](P& p) {
            p.save();
            // The clip radius of 280 lies just inside the scalp's 285, so the hair, whose curves
            // run from y 960 to 380, stops within the round popup instead of crossing its rim.
            p.circle(330, 660, 280);
            p.clipPath();
            for (int i = 0; i < 9; ++i) {
                p.curve({{80 + i * 55.0, 960}, {100 + i * 52.0, 700}, {70 + i * 58.0, 380}}, false);
                p.stroke(hairColour(0).withAlpha(0.8), 7);
            }
            p.restore();
        },
        Labelling{true, 1});
    for (int f = 1; f <= 3; ++f) {
        cat.picture(
            fmt("Joo_Animation_%d.png", f), 60, 70, [f](P& p) { louse(p, f, false); }, kNoLabel);
    }
    for (int f = 1; f <= 7; ++f) {
        cat.picture(
            fmt("Dead_Animation_%d.png", f), 60, 70,
            [f](P& p) {
                p.save();
                // Moves the louse's centre (30, 35) to the origin for the scaling and back again,
                // so it is squashed in place. Frame 1 is 1.06 wide and 0.9 high, frame 7 is 1.42
                // wide and 0.3 high. The height would reach 0 at frame 10, which cairo cannot
                // invert, so more frames need a smaller step.
                cairo_translate(p.cr(), 30, 35);
                cairo_scale(p.cr(), 1 + f * 0.06, 1 - f * 0.1);
                cairo_translate(p.cr(), -30, -35);
                louse(p, 0, true);
                p.restore();
                // Drawn after the restore, so the sparkles keep their shape while the louse
                // flattens.
                Ui::sparkles(p, 30, 35, 24, f, palette::lemon, static_cast<unsigned>(f));
            },
            kNoLabel);
    }
}

void oilPopup(AssetCatalog& cat) {
    cat.scene("HairSpaOilPopup");
    cat.picture("HairSpaBlackImages.png", kScreenW, kScreenH, kScreenCx, kScreenCy,
                [](P& p) { p.paintAll(palette::black.withAlpha(0.6)); });
    cat.picture("Oil_Popup.png", 620, 820,
                [](P& p) { Ui::panel(p, 310, 410, 600, 800, palette::green, "Oil Mask"); });
    cat.picture("OilPenalBowl.png", 170, 130, [](P& p) { Tools::bowl(p, 85, 60, 150, 100, palette::white); });
    for (int k = 1; k <= 2; ++k) {
        cat.picture(fmt("OilPenalCoconet_%d.png", k), 130, 130, [k](P& p) {
            p.circle(65, 62, 52);
            p.fillOutlined(palette::wood.darker(0.2), 4);
            p.circle(65, 62, 38);
            // Half 1 shows the pale flesh, half 2 the dark shell after pouring; the larger
            // COCONetMove pictures below follow the same rule.
            p.fill(k == 1 ? palette::cream : palette::wood.darker(0.35));
        });
    }
    cat.picture("OilPenalYBattel.png", 100, 180,
                [](P& p) { Tools::bottle(p, 50, 90, 80, 170, palette::gold); });
    cat.picture("OilPenalGBattel.png", 100, 180,
                [](P& p) { Tools::bottle(p, 50, 90, 80, 170, palette::green); });
    cat.picture("OilPenalEgg.png", 100, 120, [](P& p) {
        p.ellipse(50, 58, 36, 48);
        p.fillOutlined(palette::cream, 3, palette::wood);
    });
    cat.picture(
        "OilPenalSpoon.png", 60, 190, [](P& p) { Tools::spoon(p, 30, 95, 60, 190); }, kNoLabel);
    // The bowl and everything drawn inside it share the bowl's 260 x 200 canvas.
    cat.picture(
        "OilMoveBowl_B.png", 260, 200,
        [](P& p) {
            // The opening of the bowl, 112 by 34 around (130, 130). The oils and the mixture are
            // ellipses of about 100 by 26 at y 126, so they fit inside it when the pictures are
            // stacked at one position.
            p.ellipse(130, 130, 112, 34);
            p.fill(palette::silver.darker(0.35));
        },
        kNoLabel);
    cat.picture(
        "OilMoveBowl_F.png", 260, 200,
        [](P& p) {
            cairo_move_to(p.cr(), 18, 130);
            // The outer curve sinks to y 40 in the middle (0.25 * 130 + 0.75 * 10), and the
            // returning edge to 113.5. An oil layer reaches down to y 100, so this front, laid
            // over the contents, hides their lower edge and makes them seem to lie inside the
            // bowl.
            cairo_curve_to(p.cr(), 18, 10, 242, 10, 242, 130);
            cairo_curve_to(p.cr(), 242, 108, 18, 108, 18, 130);
            cairo_close_path(p.cr());
            p.fillOutlined(palette::white, 4, palette::plum);
            // The negative direction makes cairo take a full turn off the end angle, so the arc
            // runs from -0.05 down to 0.05 - pi, through the lowest point (130, 18). A plain
            // cairo_arc with these angles would go over the top instead.
            cairo_arc_negative(p.cr(), 130, 130, 112, -0.05, M_PI + 0.05);
            p.stroke(palette::plum, 3);
            p.text("bowl", 130, 50, 22, palette::sky.darker(0.3), palette::white);
        },
        kNoLabel);
    struct Layer {
        const char* name;
        Colour c;
    };
    for (const Layer& l :
         {Layer{"BowlCocnetOil.png", palette::cream}, Layer{"BowlYallowOil.png", palette::gold},
          Layer{"BowlGreenOil.png", palette::green}}) {
        // Copies the colour out of l, because the list the loop walks over is gone once the loop
        // ends.
        cat.picture(
            l.name, 260, 200,
            [c = l.c](P& p) {
                p.ellipse(130, 126, 100, 26);
                p.fill(c.withAlpha(0.85));
            },
            kNoLabel);
    }
    cat.picture(
        "BowlEgg.png", 260, 200,
        [](P& p) {
            p.ellipse(130, 128, 40, 16);
            p.fill(palette::white);
            p.circle(130, 129, 12);
            p.fill(palette::orange);
        },
        kNoLabel);
    for (int f = 1; f <= 5; ++f) {
        cat.picture(
            fmt("Bow_Mixin_Animation_%d.png", f), 260, 200,
            [f](P& p) {
                // The mixture moves step by step to the finished shade, which the last frame uses
                // exactly. The spa scene paints its mixed bowl and coated brush in the same shade,
                // so they have to change together.
                const Colour mix = f == 5 ? hex(0xAFB42B) : hex(0xD4E157).mix(hex(0xAFB42B), f / 5.0);
                p.ellipse(130, 126, 102, 27);
                p.fill(mix);
                for (int k = 0; k < 3; ++k) {
                    // Three arcs of radius 20, 45 and 70, each 2.2 radians long and starting 1
                    // radian after the one before. The whole figure turns by 0.9 radians per
                    // frame, which gives the stirring. Stroking inside the loop matters: cairo_arc
                    // would otherwise join each arc to the last with a straight line.
                    cairo_arc(p.cr(), 130, 126, 20 + k * 25, f * 0.9 + k, f * 0.9 + k + 2.2);
                    cairo_save(p.cr());
                    cairo_restore(p.cr());
                    p.stroke(palette::white.withAlpha(0.5), 4);
                }
            },
            kNoLabel);
    }
    // Pour streams: the coconut stream hangs from its top right corner, the others from their top centre.
    for (int f = 1; f <= 2; ++f) {
        cat.picture(
            fmt("COCONetMove_flow_%d.png", f), 90, 210,
            [f](P& p) {
                p.curve({{88, 208}, {60 + f * 4.0, 120}, {12, 4}}, false);
                p.stroke(palette::cream, 10 + f * 2);
            },
            kNoLabel);
        cat.picture(
            fmt("OilMoveYallowFlow_%d.png", f), 40, 205,
            [f](P& p) {
                // The ends stay at x 20 while the middle swings between 24 and 16, so the stream
                // wavers as the two frames alternate. The green stream swings the other way round,
                // 16 first.
                p.curve({{20, 204}, {20.0 + (f == 1 ? 4 : -4), 100}, {20, 2}}, false);
                p.stroke(palette::gold, 9 + f);
            },
            kNoLabel);
        cat.picture(
            fmt("OilMoveGreenFlow_%d.png", f), 40, 205,
            [f](P& p) {
                p.curve({{20, 204}, {20.0 + (f == 1 ? -4 : 4), 100}, {20, 2}}, false);
                p.stroke(palette::green, 9 + f);
            },
            kNoLabel);
        cat.picture(fmt("COCONetMove_%d.png", f), 150, 150, [f](P& p) {
            p.circle(75, 75, 60);
            p.fillOutlined(palette::wood.darker(0.2), 4);
            p.circle(75, 75, 44);
            p.fill(f == 1 ? palette::cream : palette::wood.darker(0.35));
        });
        cat.picture(fmt("OilMoveYallowBottal_%d.png", f), 110, 200, [f](P& p) {
            Tools::bottle(p, 55, 100, 86, 190, f == 1 ? palette::gold : palette::gold.darker(0.15));
        });
    }
    cat.picture("OilMoveGreenBottal_1.png", 110, 200,
                [](P& p) { Tools::bottle(p, 55, 100, 86, 190, palette::green); });
    for (int f = 1; f <= 4; ++f) {
        cat.picture(fmt("MoveEgg_%d.png", f), 120, 140, [f](P& p) {
            // Frames 1 and 2 are the whole egg, the second with a crack across it; frames 3 and 4
            // are the two halves drawn apart.
            if (f <= 2) {
                p.ellipse(60, 70, 40, 54);
                p.fillOutlined(palette::cream, 3, palette::wood);
                if (f == 2) {
                    p.polygon({{22, 80}, {40, 66}, {55, 84}, {72, 64}, {88, 82}, {98, 74}});
                    p.stroke(palette::plum, 3);
                }
            } else {
                // Distance of each half from the middle: the flat sides are 28 apart in frame 3
                // and 60 apart in frame 4. The yolk appears in frame 3 alone, having dropped out
                // by the next.
                const double gap = f == 3 ? 14 : 30;
                for (int side = -1; side <= 1; side += 2) {
                    // The left half sweeps from pi / 2 to 3 pi / 2 and the right half from -pi / 2
                    // to pi / 2, so the round sides face outwards.
                    cairo_arc(p.cr(), 60 + side * gap, 70, 38, side < 0 ? M_PI / 2 : -M_PI / 2,
                              side < 0 ? 3 * M_PI / 2 : M_PI / 2);
                    p.fillOutlined(palette::cream, 3, palette::wood);
                }
                if (f == 3) {
                    p.ellipse(60, 34, 10, 14);
                    p.fill(palette::orange);
                }
            }
        });
    }
    cat.picture(
        "OilMoveSpoon.png", 70, 230, [](P& p) { Tools::spoon(p, 35, 115, 70, 230); }, kNoLabel);
}

void treatment(AssetCatalog& cat) {
    cat.scene("HairTretment");
    cat.picture("HairTretmentBG.png", kScreenW, kScreenH, kScreenCx, kScreenCy,
                [](P& p) { Ui::background(p, hex(0xFFE0B2), hex(0xE1BEE7), 12); });
    hairPicture(
        cat, "HairTretmentNormal.png", [](P& p) { HairLook::drawBack(p, kClean); }, 0, false);
    // Wet layers 1 (the lower hair) and 2 (the upper hair): the hair soaked
    // dark, drawn together in wet clumps with a few wet shines and drops.
    for (int k = 1; k <= 2; ++k) {
        hairPicture(
            cat, fmt("HairTretmentComb_Hair_%d.png", k),
            [k](P& p) {
                onHair(p, kClean, [&] {
                    // The two bands overlap between y 700 and 720, so no dry strip shows where the
                    // layers meet. The rectangle darkens the whole band, and the clip trims it to
                    // the hair.
                    const double low = k == 1 ? 300 : 700, high = k == 1 ? 720 : 1130;
                    p.rect(0, low, 640, high - low);
                    p.fill(hairColour(0).darker(0.55).withAlpha(0.7));
                    for (int i = 0; i < 9; ++i) {
                        const double x = 160 + i * 38.0, tip = low + 20 + (i % 3) * 25;
                        for (int s = -1; s <= 1; ++s) {
                            // Three strands start 14 apart and meet at one tip, which reads as a
                            // wet clump. The tips lie 20, 45 or 70 above the band's lower end in
                            // turn, so for k 1 they are at y 320, 345 and 370, and a drop hangs
                            // just below each.
                            p.curve({{x + s * 14, high}, {x + s * 8, (low + high) / 2}, {x, tip}}, false);
                            p.stroke(hairColour(0).darker(0.75), 7);
                        }
                        p.curve({{x + 5, high - 20}, {x + 6, (low + high) / 2}, {x + 2, tip + 30}}, false);
                        p.stroke(palette::white.withAlpha(0.35), 2.5);
                        p.circle(x, tip - 6, 5);
                        p.fillOutlined(palette::sky.lighter(0.4).withAlpha(0.9), 1.5, palette::blue);
                    }
                });
            },
            k, false);
    }
    // Wet layer 3, the long soaked hair hanging from the top of the head (the
    // canvas' top edge, y 1126) down past the ends of the dry hair.
    hairPicture(
        cat, "HairTretmentComb_Hair_3.png",
        [](P& p) {
            HairBack wet{0, 0, hairColour(0), 1.0, true};
            // These strands go down before drawBack, which covers their upper parts from y 700.
            // Their tips at y 325 are left showing, since even the deepest ragged end of the mass
            // stays at about 355. Drawn the other way round, they would lie across the hair and
            // its drops.
            for (int i = 0; i < 13; ++i) {
                const double x = 150 + i * 26.0;
                p.curve({{x, 700}, {x + 10 * std::sin(i), 500}, {x - 8, 325}}, false);
                p.stroke(hairColour(0).darker(0.45), 13);
            }
            HairLook::drawBack(p, wet);
        },
        3, false);
    // Centres of the five tufts, left to right along the cutting line at y 367; each picture is
    // placed at its own centre and drawn in world coordinates.
    static const std::array<Point, 5> pieces{{{219, 361}, {270, 362}, {312, 350}, {355, 350}, {402, 354}}};
    for (int k = 1; k <= 5; ++k) {
        const Point c = pieces[static_cast<std::size_t>(k - 1)];
        cat.picture(
            fmt("HairTretmentCatting_Hair_%d.png", k), 60, 70, c.x, c.y,
            [c](P& p) {
                // A tuft of split, uneven ends (light rimmed so it shows
                // over the dark wet hair) hanging across the guide line.
                for (int pass = 0; pass < 2; ++pass)
                    for (int i = 0; i < 4; ++i) {
                        p.curve({{c.x - 12 + i * 8, c.y + 30},
                                 {c.x - 14 + i * 9, c.y},
                                 {c.x - 10 + i * 7, c.y - 22 - (i % 2) * 8}},
                                false);
                        // All four strands get their cream pass at width 9 before any gets its
                        // hair pass at 5, which leaves a rim of 2 around the whole tuft. With the
                        // loops swapped, the rim of a later strand would cut across the strands
                        // before it.
                        if (pass == 0)
                            p.stroke(palette::cream.withAlpha(0.85), 9);
                        else
                            p.stroke(hairColour(0).lighter(0.15), 5);
                    }
            },
            kNoLabel);
    }
    cat.picture(
        "KlineLine.png", 320, 24, 315, 367,
        [](P& p) {
            // The line runs from x 160 to 470 on a canvas that covers 155 to 475, which leaves 5
            // spare at either end. The dash is cleared after the stroke, as for the round
            // indicator.
            cairo_move_to(p.cr(), 160, 367);
            cairo_line_to(p.cr(), 470, 367);
            cairo_set_dash(p.cr(), std::array<double, 2>{16, 10}.data(), 2, 0);
            p.stroke(palette::red, 6);
            cairo_set_dash(p.cr(), nullptr, 0, 0);
        },
        kNoLabel);
    cat.picture(
        "CutHair1.png", 60, 70,
        [](P& p) {
            for (int i = 0; i < 4; ++i) {
                p.curve({{22 + i * 5.0, 62}, {18 + i * 6.0, 36}, {26 + i * 5.0, 8}}, false);
                // Darker by 0.35, the same step HairLook takes for wet hair, so these clippings
                // match the hair being cut here, while CutHair.png has the dry shade.
                p.stroke(hairColour(0).darker(0.35), 4);
            }
        },
        kNoLabel);
    // Panel icons and in-hand pictures of tools 3..9.
    cat.picture("HairTretment_PenalTool_3.png", 150, 140, [](P& p) {
        p.roundRect(75, 70, 130, 100, 20);
        p.fillOutlined(palette::lavender, 4);
        p.circle(75, 70, 26);
        p.fillOutlined(palette::white, 3);
    });
    cat.picture("HairTretment_MoveTool_3.png", 448, 400, [](P& p) {
        // The smoke machine, its vent at (224, 284).
        p.roundRect(224, 250, 400, 200, 40);
        p.fillOutlined(palette::lavender, 5);
        p.roundRect(224, 284, 120, 44, 18);
        p.fillOutlined(palette::plum, 4, palette::white);
        // Two grey posts stand on the body's upper edge, at 250 + 200 / 2 = 350, and mirror each
        // other about the middle x of 224.
        p.rect(60, 350, 12, 50);
        p.fill(palette::grey);
        p.rect(376, 350, 12, 50);
        p.fill(palette::grey);
        p.text("smoke", 224, 190, 30, palette::white);
    });
    static const Colour combs[3] = {palette::orange, palette::teal, palette::rose};
    // Counts through combs while t takes the tool numbers, so tools 4, 5 and 8 become orange, teal
    // and rose. A further tool in the list needs a further colour in the array. The colour is
    // copied into c, so the drawing functions do not depend on ci.
    int ci = 0;
    for (int t : {4, 5, 8}) {
        const Colour c = combs[ci++];
        cat.picture(fmt("HairTretment_PenalTool_%d.png", t), 190, 100,
                    [c, t](P& p) { Tools::comb(p, 95, 52, 180, 80, c, 8 + t); });
        cat.picture(fmt("HairTretment_MoveTool_%d.png", t), 230, 110,
                    [c, t](P& p) { Tools::comb(p, 115, 58, 220, 90, c.lighter(0.15), 8 + t); });
    }
    cat.picture("HairTretment_PenalTool_6.png", 170, 120,
                [](P& p) { Tools::scissors(p, 85, 60, 150, false, palette::rose); });
    cat.picture("HairTretment_MoveTool_6.png", 200, 140,
                [](P& p) { Tools::scissors(p, 100, 70, 180, true, palette::rose); });
    cat.picture("HairTretment_MoveTool_6_1.png", 200, 140,
                [](P& p) { Tools::scissors(p, 100, 70, 180, false, palette::rose); });
    cat.picture("HairTretment_PenalTool_7.png", 170, 170,
                [](P& p) { Tools::dryer(p, 85, 85, 160, palette::sky); });
    cat.picture("HairTretment_MoveTool_7.png", 200, 270, [](P& p) {
        // The dryer's nozzle points left at (19, 215).
        Tools::dryer(p, 110, 190, 190, palette::sky);
        // Drawn after the dryer, so the nozzle lies over its body and is not hidden by it.
        p.roundRect(60, 215, 90, 40, 8);
        p.fillOutlined(palette::sky.darker(0.2), 3);
    });
    cat.picture("HairTretment_PenalTool_9.png", 170, 190, [](P& p) {
        p.roundRect(85, 80, 110, 130, 20);
        p.fillOutlined(palette::mint, 4);
        p.roundRect(85, 165, 60, 36, 10);
        p.fillOutlined(palette::silver, 3);
    });
    cat.picture("HairTretment_MoveTool_9.png", 200, 220, [](P& p) {
        p.roundRect(100, 90, 130, 150, 24);
        p.fillOutlined(palette::mint, 4);
        p.roundRect(100, 185, 70, 40, 12);
        p.fillOutlined(palette::silver, 3);
    });
}

} // namespace

// Runs the three builders one after another. Each begins with its own scene call, so their order
// can change, but the pictures must stay with the builder that opens their scene.
void HairSpaArt::add(AssetCatalog& catalog) {
    spaScene(catalog);
    oilPopup(catalog);
    treatment(catalog);
}

} // namespace assetgen
