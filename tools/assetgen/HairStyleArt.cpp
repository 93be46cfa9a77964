/*
 * Registers with the asset catalog the pictures for choosing a hairstyle, styling it step by step
 * and pinning ornaments into it. Three helpers share the work; each names its scene and then hands
 * the catalog file names, sizes and painter lambdas. Hair frames are painted in hair world
 * coordinates on the canvas shared with the spa art, so frames, colour variants and step marks
 * line up. Step geometry comes from the hair/HairStyleSteps.h tables: a point of an arrow picture
 * is mapped into the hair world, and the mark for that step is stroked through such points. Pins
 * come from one parametric painter, whose set and design numbers decide shape and colour.
 */
#include "tools/assetgen/HairStyleArt.h"

#include "hair/HairStyleSteps.h"

#include "tools/assetgen/HairLook.h"
#include "tools/assetgen/HairSpaArt.h"
#include "tools/assetgen/Tools.h"
#include "tools/assetgen/Ui.h"

#include <array>
#include <cmath>

namespace assetgen {
namespace {

using P = Painter;

// Spray tools are numbered 4 to 10 and colour variants 1 to 7, so tool 4 gives hairColour(1) and
// tool 10 gives hairColour(7). The same index paints ColorHair_s_c, which keeps a can matched to
// the hair it produces.
Colour sprayColour(int tool) {
    return hairColour(tool - 3);
}

// Paints one pin: a slanted bar with an ornament centred at (cx + 10s, cy + 10s), not at (cx, cy),
// so callers place the pin a little off the middle of their picture. A silhouette keeps the same
// geometry in white and therefore registers exactly on the coloured pin drawn with the same
// arguments.
void pin(const P& p, int set, int design, double cx, double cy, double s, bool silhouette) {
    // The index grows with both numbers: set 1 design 3 asks for colour 22, and the largest
    // request in this file, design 13 of set 2, asks for 79. familyColour has to accept that whole
    // range.
    const Colour c = silhouette ? palette::white.withAlpha(0.55) : familyColour(design * 5 + set * 7);
    const Colour edge = silhouette ? palette::white : c.darker(0.4);
    cairo_move_to(p.cr(), cx - 20 * s, cy - 18 * s);
    cairo_line_to(p.cr(), cx + 20 * s, cy + 18 * s);
    p.stroke(silhouette ? edge : palette::silver.darker(0.2), 4 * s);
    // The shape repeats every four designs, and the set shifts the cycle by one: design 3 is a
    // heart in set 1 (4 % 4 = 0) but a star in set 2 (5 % 4 = 1).
    switch ((design + set) % 4) {
    case 0:
        Ui::glyph(p, Glyph::Heart, cx + 10 * s, cy + 10 * s, 34 * s, c);
        break;
    case 1:
        p.star(cx + 10 * s, cy + 10 * s, 18 * s, 8 * s, 5);
        p.fillOutlined(c, 2 * s, edge);
        break;
    case 2:
        // Five petals at steps of 1.256 radians, about a fifth of a turn. On a ring of radius 10
        // neighbouring centres are about 11.8 apart, less than the petal diameter of 14, so the
        // petals overlap into a closed flower.
        for (int k = 0; k < 5; ++k) {
            p.circle(cx + 10 * s + 10 * s * std::cos(k * 1.256), cy + 10 * s + 10 * s * std::sin(k * 1.256),
                     7 * s);
            p.fillOutlined(c, 1.5 * s, edge);
        }
        break;
    default:
        // Two triangles that meet at the ornament's centre form a bow; the white dot painted last
        // covers the joint.
        p.polygon({{cx + 10 * s, cy + 10 * s}, {cx - 8 * s, cy + 24 * s}, {cx - 8 * s, cy - 4 * s}});
        p.fillOutlined(c, 2 * s, edge);
        p.polygon({{cx + 10 * s, cy + 10 * s}, {cx + 28 * s, cy + 24 * s}, {cx + 28 * s, cy - 4 * s}});
        p.fillOutlined(c, 2 * s, edge);
        break;
    }
    if (!silhouette) {
        p.circle(cx + 10 * s, cy + 10 * s, 4 * s);
        p.fill(palette::white);
    }
}

// Where a point of an arrow picture lands in the hair world when the arrow
// of a styling step stands there: the picture's centre on the step's point,
// turned clockwise by its rotation, scaled by the style's arrow factor.
Point onStep(const salon::hair::StyleStep& step, int style, double lx, double ly) {
    // These sizes must equal those of HairArrow_1.png (90 x 200) and HairArrow_2.png (190 x 170)
    // registered in styling(), because the picture's centre is derived from them. If a picture is
    // resized alone, its marks drift off the guide arrow.
    const bool curve = step.arrow == 2;
    const double w = curve ? 190 : 90, h = curve ? 170 : 200;
    // Mirroring happens in picture coordinates, before scaling and rotation, and only for the
    // curved arrow: with LeftRight, lx 51 becomes 139. A straight arrow ignores the step's mirror
    // value.
    if (curve &&
        (step.mirror == salon::hair::Mirror::LeftRight || step.mirror == salon::hair::Mirror::LeftRightWide))
        lx = w - lx;
    if (curve && step.mirror == salon::hair::Mirror::TopBottom) ly = h - ly;
    const double f = salon::hair::arrowFactor(style);
    // With factor 1 and rotation 90, the straight arrow's point (45, 182) has the offset (0, 82)
    // and lands at (at.x + 82, at.y). The picture's centre (45, 100) lands on step.at whatever the
    // rotation or factor.
    const double x = (lx - w / 2) * f, y = (ly - h / 2) * f;
    const double r = step.rotation * M_PI / 180;
    return {step.at.x + x * std::cos(r) + y * std::sin(r), step.at.y - x * std::sin(r) + y * std::cos(r)};
}

// The mark a traced step leaves on the hair: along a straight arrow a band
// of combed, glossy strands in the arrow's direction; along a curved one a
// rolled curl following its U. Drawn in the hair's own colour, so a colour
// variant shows the same marks.
void stepMark(const P& p, const salon::hair::StyleStep& step, int style, const Colour& c) {
    // Only x is compared with the sentinel, so a real step must not share kNoArrow's x or it would
    // leave no mark.
    if (step.at.x == salon::hair::kNoArrow.x) return;
    const Colour light = c.lighter(0.45), dark = c.darker(0.35);
    if (step.arrow == 1) {
        std::vector<Point> spine;
        // Five points, 18, 59, 100, 141 and 182, all on the arrow's centre line x = 45. The bounds
        // are exact multiples of the step, so the band does reach 182, where the highlight dot is
        // placed below.
        for (double ly = 18; ly <= 182; ly += 41)
            spine.push_back(onStep(step, style, 45, ly));
        p.curve(spine, false);
        p.stroke(c.lighter(0.12), 52 * salon::hair::arrowFactor(style));
        // Five strands at x = 27, 36, 45, 54 and 63. k % 2 is -1, 0 or 1 in C++, so the two odd
        // strands sway in opposite directions while the even ones stay straight. Only the band's
        // width follows the arrow factor; strand widths are fixed.
        for (int k = -2; k <= 2; ++k) {
            std::vector<Point> strand;
            for (double ly = 22; ly <= 178; ly += 39)
                strand.push_back(onStep(step, style, 45 + k * 9 + (k % 2) * 2 * std::sin(ly / 30), ly));
            p.curve(strand, false);
            p.stroke(k == 0 ? light : dark.withAlpha(0.7), k == 0 ? 5 : 3);
        }
        const Point tip = onStep(step, style, 45, 182);
        p.circle(tip.x, tip.y, 5);
        p.fill(light.withAlpha(0.9));
        return;
    }
    std::vector<Point> arc;
    for (int d = 1; d <= 10; ++d) {
        // The dot is requested unmirrored because onStep applies the step's mirror itself. Passing
        // step.mirror here would flip the point twice and put the curl back on the wrong side.
        const auto dot = salon::hair::arrowDot(2, salon::hair::Mirror::None, d);
        arc.push_back(onStep(step, style, dot.x, dot.y));
    }
    const double f = salon::hair::arrowFactor(style);
    // The same arc is stroked three times, widest first: 40 dark, 30 hair colour, 6 light, all
    // times the factor. The body leaves a dark rim of 5 on each side, and reversing the order
    // would bury the highlight. The path is set again before each stroke.
    p.curve(arc, false);
    p.stroke(dark, 40 * f);
    p.curve(arc, false);
    p.stroke(c.lighter(0.15), 30 * f);
    p.curve(arc, false);
    p.stroke(light, 6 * f);
    // The rolled core goes through onStep as well, so it stays within the U when the arrow is
    // mirrored or turned.
    const Point inner = onStep(step, style, 86, 80);
    p.circle(inner.x, inner.y, 14 * f);
    p.fillOutlined(c, 3, dark);
}

// Frame `frame` (1 .. N) of a style: the styled hair with the feature grown
// as far as the frame goes and a mark for every step traced before it.
void styleFrame(const P& p, int style, int frame, const Colour& colour) {
    const int n = salon::hair::styleFrames(style);
    // Growth runs from 0 at frame 1 to 1 at frame n; with n = 5, frame 3 gives 0.5. A style with a
    // single frame counts as fully grown, which also avoids dividing by zero.
    const double t = n > 1 ? (frame - 1.0) / (n - 1.0) : 1.0;
    const HairBack hair{style, t, colour, 0.9 * (1 - t) + 0.05, false};
    HairLook::drawBack(p, hair);
    const auto steps = salon::hair::styleSteps(style);
    // Marks are clipped to the hair's outline so that wide strokes do not spill beyond it. The
    // restore must come before drawFeature, otherwise the feature would be cut to the same
    // outline.
    p.save();
    HairLook::backPath(p, hair);
    p.clipPath();
    // Frame 1 shows no marks and frame n shows n - 1, so styleSteps must hold at least n - 1
    // entries for the style. Steps are stored from 0, hence the k - 1.
    for (int k = 1; k < frame; ++k)
        stepMark(p, steps[static_cast<std::size_t>(k - 1)], style, colour);
    p.restore();
    // The feature (braid, bun, pigtails, curls) stays on top of the marks.
    HairLook::drawFeature(p, hair);
}

void selection(AssetCatalog& cat) {
    cat.scene("HairSelection");
    cat.picture("HairSelection_Bg.png", kScreenW, kScreenH, kScreenCx, kScreenCy,
                [](P& p) { Ui::background(p, hex(0xF3E5F5), hex(0xB2EBF2), 13); });
    cat.picture("HairSelection_Bg_Up.png", kScreenW, kScreenH, kScreenCx, kScreenCy, [](P& p) {
        p.roundRect(320, 1080, 460, 80, 40);
        p.fillOutlined(palette::violet, 5, palette::white);
        p.text("Pick a hairstyle", 320, 1080, 34, palette::white);
        p.rect(kScreenCx - kScreenW / 2.0, kScreenCy - kScreenH / 2.0, kScreenW, 40);
        p.fill(palette::violet.withAlpha(0.5));
    });
    cat.picture("HairSelection_UpBtn.png", 110, 110,
                [](P& p) { Ui::roundButton(p, 55, 55, 50, palette::teal, Glyph::Up); });
    cat.picture("HairSelection_DownBtn.png", 110, 110,
                [](P& p) { Ui::roundButton(p, 55, 55, 50, palette::teal, Glyph::Down); });
    cat.picture("PreviewBtn.png", 110, 110,
                [](P& p) { Ui::roundButton(p, 55, 55, 50, palette::violet, Glyph::Back); });
    // Growth 1.0 gives each card the finished style, without step marks. At 0.36 the 460 x 812
    // hair canvas measures about 166 x 292, which fits the 290 x 370 card.
    for (int s = 1; s <= 6; ++s) {
        cat.picture(fmt("HairSelectionIcon_%d.png", s), 300, 380, [s](P& p) {
            p.roundRect(150, 190, 290, 370, 30);
            p.fillOutlined(palette::white, 8, familyColour(s + 2));
            p.inset(315, 760, 150, 200, 0.36, [&] {
                Figures::girlBack(p, 1);
                HairLook::drawBack(p, HairBack{s, 1.0, hairColour(0), 0.1, false});
            });
            p.circle(40, 340, 26);
            p.fillOutlined(familyColour(s + 2), 3, palette::white);
            p.text(std::to_string(s), 40, 340, 28, palette::white);
        });
    }
    cat.picture("HairSelect_Right.png", 100, 100,
                [](P& p) { Ui::roundButton(p, 50, 50, 46, palette::green, Glyph::Check); });
    // Same size, rounded rectangle and corner radius as the style cards above, so the shade covers
    // a card exactly when laid over it. Change both together.
    cat.picture(
        "Lock_BlackPart.png", 300, 380,
        [](P& p) {
            p.roundRect(150, 190, 290, 370, 30);
            p.fill(palette::black.withAlpha(0.55));
        },
        kNoLabel);
    cat.picture("Lock_1.png", 120, 140, [](P& p) { Ui::glyph(p, Glyph::Lock, 60, 70, 110, palette::gold); });
    cat.picture(
        "Lock_Back.png", 180, 180,
        [](P& p) {
            p.circle(90, 90, 80);
            // cairo copies the dash array, so the temporary may die at the end of this statement.
            // The dash stays in the context's state until it is reset after the stroke.
            cairo_set_dash(p.cr(), std::array<double, 2>{20, 12}.data(), 2, 0);
            p.stroke(palette::gold, 8);
            cairo_set_dash(p.cr(), nullptr, 0, 0);
        },
        kNoLabel);
}

void styling(AssetCatalog& cat) {
    cat.scene("HairStyle");
    // Hair frames and their colours are photographed: they carry no label.
    for (int s = 1; s <= 6; ++s) {
        const int n = salon::hair::styleFrames(s);
        for (int k = 1; k <= n; ++k) {
            cat.picture(
                fmt("HairStyle_%d_%d.png", s, k), kHairW, kHairH, kHairCx, kHairCy,
                [s, k](P& p) { styleFrame(p, s, k, hairColour(0)); }, kNoLabel);
        }
        // Variants use the last frame n, so they carry the full feature and every step mark of the
        // finished hair. Colour 0 needs no variant, since HairStyle_s_n already shows it.
        for (int c = 1; c <= 7; ++c) {
            cat.picture(
                fmt("ColorHair_%d_%d.png", s, c), kHairW, kHairH, kHairCx, kHairCy,
                [s, c, n](P& p) { styleFrame(p, s, n, hairColour(c)); }, kNoLabel);
        }
    }
    // Guide arrows: dots of arrow 1 run up a straight line, those of arrow 2 along a U.
    cat.picture(
        "HairArrow_1.png", 90, 200,
        [](P& p) {
            // The shaft is centred on x = 45, the line stepMark follows, and the tip is at y =
            // 196. Moving the drawing inside its picture would separate the guide from the mark it
            // leaves.
            p.polygon({{30, 20}, {60, 20}, {60, 160}, {80, 160}, {45, 196}, {10, 160}, {30, 160}});
            p.fillOutlined(palette::white.withAlpha(0.6), 3, palette::rose);
        },
        kNoLabel);
    cat.picture(
        "HairArrow_2.png", 190, 170,
        [](P& p) {
            p.curve({{51, 146}, {19, 89}, {52, 32}, {117, 32}, {150, 88}, {149, 126}}, false);
            p.stroke(palette::rose, 26);
            p.curve({{51, 146}, {19, 89}, {52, 32}, {117, 32}, {150, 88}, {149, 126}}, false);
            p.stroke(palette::white.withAlpha(0.7), 18);
            // The arrowhead carries on from the curve's last point (149, 126), so it has to move
            // with the end of the curve.
            p.polygon({{132, 126}, {166, 126}, {149, 160}});
            p.fillOutlined(palette::white, 3, palette::rose);
        },
        kNoLabel);
    for (int a = 1; a <= 2; ++a) {
        // Numbering starts at 0 and includes the upper bound: six dots for arrow 1 and eleven for
        // arrow 2. The dots of both arrows look identical; only their file names differ.
        for (int d = 0; d <= (a == 1 ? 5 : 10); ++d) {
            cat.picture(
                fmt("HairArrow_Ligth_%d_%d.png", a, d), 30, 30,
                [](P& p) {
                    p.circle(15, 15, 13);
                    p.fillRadial(palette::white, palette::lemon.withAlpha(0.9), 15, 15, 13);
                    p.circle(15, 15, 13);
                    p.stroke(palette::gold, 2);
                },
                kNoLabel);
        }
    }
    // Tools: 1 cutter, 2 comb, 3 curling iron (style 6), 13 the bun of style 3.
    cat.picture("HairStylePenalTool_1.png", 170, 130,
                [](P& p) { Tools::scissors(p, 85, 65, 150, false, palette::orange); });
    cat.picture("HairStyleMoveTool_1.png", 200, 150,
                [](P& p) { Tools::scissors(p, 100, 75, 180, true, palette::orange); });
    cat.picture("HairStylePenalTool_2.png", 190, 100,
                [](P& p) { Tools::comb(p, 95, 52, 180, 80, palette::pink, 12); });
    cat.picture("HairStyleMoveTool_2.png", 220, 110,
                [](P& p) { Tools::comb(p, 110, 58, 210, 90, palette::pink, 12); });
    auto curler = [](const P& p, double cx, double cy, bool hot) {
        p.roundRect(cx, cy - 40, 36, 90, 14);
        p.fillOutlined(palette::plum.lighter(0.3), 3);
        p.roundRect(cx, cy + 40, 28, 90, 14);
        p.fillOutlined(hot ? palette::red : palette::silver, 3);
    };
    cat.picture("HairStylePenalTool_3.png", 120, 190, [curler](P& p) { curler(p, 60, 95, false); });
    cat.picture("HairStyleMoveTool_3.png", 120, 200, [curler](P& p) { curler(p, 60, 100, false); });
    cat.picture("HairStyleMoveTool_3_1.png", 120, 200, [curler](P& p) { curler(p, 60, 100, true); });
    auto donut = [](const P& p, double cx, double cy, double r, double alpha) {
        p.circle(cx, cy, r);
        p.fillOutlined(hairColour(0).withAlpha(alpha), 4, palette::white.withAlpha(alpha));
        p.circle(cx, cy, r * 0.4);
        p.clearPath();
    };
    cat.picture("HairStylePenalTool_13.png", 150, 150, [donut](P& p) { donut(p, 75, 75, 62, 1); });
    cat.picture("HairStyleMoveTool_13.png", 150, 150, [donut](P& p) { donut(p, 75, 75, 62, 1); });
    // Painted in hair world coordinates, with the picture centred on the donut's own centre (326,
    // 847). The radius of 90 plus half the outline stays within the 200 x 200 canvas, and alpha
    // 0.8 lets what lies beneath show through.
    cat.picture("HairStyleMoveTool_13_1.png", 200, 200, 326, 847,
                [donut](P& p) { donut(p, 326, 847, 90, 0.8); });
    for (int t = 4; t <= 10; ++t) {
        const Colour c = sprayColour(t);
        cat.picture(fmt("HairStylePenalTool_%d.png", t), 84, 160,
                    [c](P& p) { Tools::spray(p, 42, 80, 80, 150, c, false); });
        // In hand the nozzle is at (23, 148), where the spray particle sits.
        cat.picture(fmt("HairStyleMoveTool_%d.png", t), 100, 170,
                    [c](P& p) { Tools::spray(p, 50, 85, 90, 160, c, false); });
        cat.picture(fmt("HairStyleMoveTool_%d_1.png", t), 100, 170,
                    [c](P& p) { Tools::spray(p, 50, 85, 90, 160, c, true); });
    }
    // Pin sets 1 and 2 become tools 11 and 12, continuing after the sprays. Each button previews
    // designs 1 and 2 of its set.
    for (int set = 1; set <= 2; ++set) {
        const int tool = 10 + set;
        cat.picture(fmt("HairStylePenalTool_%d.png", tool), 150, 150, [set](P& p) {
            p.roundRect(75, 75, 136, 136, 26);
            p.fillOutlined(palette::cream, 4, palette::rose);
            pin(p, set, 1, 55, 60, 1.3, false);
            pin(p, set, 2, 85, 85, 1.3, false);
        });
    }
}

void pins(AssetCatalog& cat) {
    cat.scene("HairPins");
    // 860 high: the title band stands above the first row of boxes (its top at 895).
    cat.picture("HairPinPopup.png", 580, 860,
                [](P& p) { Ui::panel(p, 290, 430, 570, 850, palette::rose, "Hair Pins"); });
    for (const bool chosen : {false, true}) {
        cat.picture(
            chosen ? "HairPinPopupBox_1.png" : "HairPinPopupBox.png", 150, 130,
            [chosen](P& p) {
                p.roundRect(75, 65, 144, 124, 22);
                p.fillOutlined(chosen ? palette::lemon : palette::white, chosen ? 6 : 4,
                               chosen ? palette::orange : palette::lavender);
            },
            kNoLabel);
    }
    cat.picture("HairPinPopupBtn.png", 120, 90,
                [](P& p) { Ui::pillButton(p, 60, 45, 114, 80, palette::green, "OK"); });
    cat.picture("HairPinDish.png", 220, 130, [](P& p) {
        p.ellipse(110, 60, 104, 44);
        p.fillOutlined(palette::silver, 4, palette::plum);
        p.ellipse(110, 66, 80, 30);
        p.fill(palette::white.withAlpha(0.6));
    });
    // Indexed directly by set number, so entry 0 is only filler: set 1 has 10 designs and set 2
    // has 12. The loops below repeat these counts as literals and must change with them.
    static const int designs[3] = {0, 10, 12};
    for (int set = 1; set <= 2; ++set) {
        for (int d = 1; d <= designs[set]; ++d) {
            cat.picture(
                fmt("HairPinInPoup_%d_%d.png", set, d), 110, 100,
                [set, d](P& p) {
                    pin(p, set, d, 50, 45, 1.6, false);
                    p.text(std::to_string(d), 18, 84, 18, palette::plum, palette::white);
                },
                kNoLabel);
        }
    }
    for (int d = 1; d <= 10; ++d) {
        cat.picture(
            fmt("HairPinDish_1_%d.png", d), 70, 70, [d](P& p) { pin(p, 1, d, 30, 30, 1.0, false); },
            kNoLabel);
        // Both copies of a design are painted alike. MoveS is the silhouette and Move the coloured
        // pin, with the same position and scale so that one covers the other.
        for (int k = 1; k <= 2; ++k) {
            cat.picture(
                fmt("HairPinMoveS_%d_%d.png", d, k), 70, 70, [d](P& p) { pin(p, 1, d, 30, 30, 1.0, true); },
                kNoLabel);
            cat.picture(
                fmt("HairPinMove_%d_%d.png", d, k), 70, 70, [d](P& p) { pin(p, 1, d, 30, 30, 1.0, false); },
                kNoLabel);
        }
    }
    for (int d = 1; d <= 12; ++d) {
        // Design 11 of set 2 comes in five copies, the others in two. Dish pictures count copies
        // from 0 and move pictures from 1, so for design 11 they run 0 to 4 and 1 to 5.
        const int count = d == 11 ? 5 : 2;
        for (int i = 0; i < count; ++i) {
            cat.picture(
                fmt("HairPinDish_2_%d_%d.png", d, i), 70, 70, [d](P& p) { pin(p, 2, d, 30, 30, 1.0, false); },
                kNoLabel);
        }
        for (int k = 1; k <= count; ++k) {
            cat.picture(
                fmt("HairPin1MoveS_%d_%d.png", d, k), 70, 70, [d](P& p) { pin(p, 2, d, 30, 30, 1.0, true); },
                kNoLabel);
            cat.picture(
                fmt("HairPin1Move_%d_%d.png", d, k), 70, 70, [d](P& p) { pin(p, 2, d, 30, 30, 1.0, false); },
                kNoLabel);
        }
        // The opened look borrows the next design number, which changes both shape and colour:
        // design 8 is a flower (10 % 4 = 2) and opens as a bow (11 % 4 = 3). Design 12 borrows 13,
        // which exists only as an argument to pin() and has no pictures of its own.
        if (d == 8 || d == 9 || d == 10 || d == 12) {
            // Placed pins that open up: drawn larger and turned.
            cat.picture(
                fmt("HairPin1Move_%d_1_1.png", d), 80, 80,
                [d](P& p) { pin(p, 2, d + 1, 36, 36, 1.2, false); }, kNoLabel);
        }
    }
    // The second copy of design 10 opens differently from the first: it borrows design 12, a
    // flower, while the loop above gives the first copy design 11, a star.
    cat.picture(
        "HairPin1Move_10_2_1.png", 80, 80, [](P& p) { pin(p, 2, 12, 36, 36, 1.2, false); }, kNoLabel);
}

} // namespace

void HairStyleArt::add(AssetCatalog& catalog) {
    selection(catalog);
    styling(catalog);
    pins(catalog);
}

} // namespace assetgen
