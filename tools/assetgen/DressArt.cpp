/*
 * Registers the pictures of two scenes, Dressup and PhotoShootView, in the catalogue, each with a
 * name, a size, an optional centre and a callback that draws it. add runs dressUp and then
 * photoShoot, and each selects its scene before adding pictures. The clothes, face and hair pieces
 * are drawn in one shared character space, with kDressFace placing the face work, so that
 * separately stored pictures line up when stacked at their centres. drawDress, drawGirlHead and
 * drawGirl work in that same space, and drawDress also serves the dress pictures and their
 * thumbnails.
 */
#include "tools/assetgen/DressArt.h"

#include "tools/assetgen/Figures.h"
#include "tools/assetgen/HairLook.h"
#include "tools/assetgen/MakeoverArt.h"
#include "tools/assetgen/Ui.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace assetgen {
namespace {

using P = Painter;

// Odd items are five-pointed stars, even ones circles. The colour index follows the same formula
// as in drawDress, so jewel 3 and dress 3 both take familyColour(17).
void jewelAt(const P& p, double x, double y, double r, int item) {
    const Colour c = familyColour(item * 5 + 2);
    if (item % 2)
        p.star(x, y, r * 1.3, r * 0.55, 5);
    else
        p.circle(x, y, r);
    p.fillOutlined(c, 2, c.darker(0.4));
}

void dressUp(AssetCatalog& cat) {
    cat.scene("Dressup");
    const double W = kDressWidth, H = kDressHeight, cx = W / 2, cy = H / 2;
    cat.picture("DressupBg.png", kScreenW, kScreenH, kScreenCx, kScreenCy,
                [](P& p) { Ui::background(p, hex(0xD1C4E9), hex(0xFFCCBC), 8); });
    for (int g = 1; g <= 3; ++g) {
        // Body and arms are separate pictures so that a dress can be stacked between them, as
        // drawGirl does.
        cat.picture(
            fmt("DressupCharcter_%d.png", g), static_cast<int>(W), static_cast<int>(H), cx, cy,
            [g](P& p) { Figures::bodyFront(p, g); }, kNoLabel);
        cat.picture(
            fmt("DressupCharcter_Hand_%d.png", g), static_cast<int>(W), static_cast<int>(H), cx, cy,
            [g](P& p) { Figures::armsFront(p, g); }, kNoLabel);
        cat.picture(
            fmt("DressupCharcterBack_%d.png", g), static_cast<int>(W), static_cast<int>(H), cx, cy,
            [g](P& p) { Figures::bodyBack(p, g); }, kNoLabel);
        cat.picture(
            fmt("DressupCharcterBack_1%d.png", g), static_cast<int>(W), static_cast<int>(H), cx, cy,
            [g](P& p) {
                // The nape and shoulders, drawn over a short back hair.
                p.roundRect(516, 1360, 64, 110, 24);
                p.fillOutlined(skinColour(g), 3);
            },
            kNoLabel);
        // Dress 0 takes its colour from the girl, so it needs a front and a back picture for each
        // of the three.
        cat.picture(
            fmt("MainDressUpItem_1_%d_0.png", g), 640, 1000, 500, 843,
            [g](P& p) { DressArt::drawDress(p, 0, g, false); }, kNoLabel);
        cat.picture(
            fmt("BackDress_%d_0.png", g), 640, 1000, 500, 843,
            [g](P& p) { DressArt::drawDress(p, 0, g, true); }, kNoLabel);
    }
    cat.picture(
        "DressupWhitePart.png", 240, 120, 517, 1546, [](P& p) { Figures::eyeWhites(p, kDressFace); },
        kNoLabel);
    // The stacked pieces carry no label: the girl wears them in the photo.
    for (int n = 1; n <= 10; ++n) {
        // drawDress looks at the girl only for dress 0, so the 1 passed here has no effect.
        cat.picture(
            fmt("MainDressUpItem_1_%d.png", n), 640, 1000, 500, 843,
            [n](P& p) { DressArt::drawDress(p, n, 1, false); }, kNoLabel);
        cat.picture(
            fmt("BackDress_%d.png", n), 640, 1000, 500, 843,
            [n](P& p) { DressArt::drawDress(p, n, 1, true); }, kNoLabel);
    }
    // Counts from 0, unlike the dresses. For items 4 and 5 and BackDressNaklase the 0 picture is
    // blank but still exists under its name, while item 6 draws a white pair.
    for (int n = 0; n <= 10; ++n) {
        // Necklace and earrings are the makeup scene's jewellery on this face.
        cat.picture(
            fmt("MainDressUpItem_2_%d.png", n), 260, 200, 519, 1350,
            [n](P& p) { MakeoverArt::drawMakeup(p, 7, n, 1, kDressFace); }, kNoLabel);
        cat.picture(
            fmt("MainDressUpItem_3_%d.png", n), 300, 140, 515, 1476,
            [n](P& p) { MakeoverArt::drawMakeup(p, 8, n, 1, kDressFace); }, kNoLabel);
        cat.picture(
            fmt("MainDressUpItem_4_%d.png", n), 360, 220, 520, 1105,
            [n](P& p) {
                if (n == 0) return;
                const Colour c = familyColour(n * 5 + 1);
                p.roundRect(516, 1085, 250, 34, 10);
                p.fillOutlined(c, 3);
                if (n % 2) {
                    p.polygon({{516, 1085}, {470, 1115}, {470, 1055}});
                    p.fillOutlined(c.lighter(0.2), 3);
                    p.polygon({{516, 1085}, {562, 1115}, {562, 1055}});
                    p.fillOutlined(c.lighter(0.2), 3);
                } else {
                    p.roundRect(516, 1085, 46, 40, 8);
                    p.fillOutlined(palette::gold, 3);
                }
            },
            kNoLabel);
        cat.picture(
            fmt("MainDressUpItem_5_%d.png", n), 240, 240, 569, 940,
            [n](P& p) {
                if (n == 0) return;
                const Colour c = familyColour(n * 7 + 3);
                // With y upwards this is the top half circle, from 960 up to 1005. The body drawn
                // next reaches 965 and hides the ends of the arc.
                cairo_arc(p.cr(), 569, 960, 45, 0, M_PI);
                p.stroke(c.darker(0.3), 8);
                p.roundRect(569, 920, 130 - n * 3, 90, 18);
                p.fillOutlined(c, 4);
                jewelAt(p, 569, 930, 10, n);
            },
            kNoLabel);
        cat.picture(
            fmt("MainDressUpItem_6_%d.png", n), 320, 140, 518, 125,
            [n](P& p) {
                const Colour c = n == 0 ? palette::white : familyColour(n * 5 + 7);
                for (double x : {462.0, 574.0}) {
                    p.roundRect(x, 140, 84, 44, 20);
                    p.fillOutlined(c, 3);
                    if (n % 3 == 1) {
                        p.rect(x + 20, 100, 10, 30);
                        p.fill(c.darker(0.3));
                    }
                }
            },
            kNoLabel);
        cat.picture(
            fmt("BackDressNaklase_%d.png", n), 260, 160, 518, 1372,
            [n](P& p) {
                if (n == 0) return;
                // The end angle is below the start, so cairo adds a full turn to it and the arc
                // runs through the bottom, at 1420 - 60 = 1360. The jewel at 1362 sits there.
                cairo_arc(p.cr(), 518, 1420, 60, M_PI + 0.4, -0.4);
                p.stroke(n % 2 ? palette::gold : palette::silver, 5);
                jewelAt(p, 518, 1362, 9, n);
            },
            kNoLabel);
        // Makeup categories 1..5 on the dress-up character (6, the lips, per girl below).
        struct FaceLayer {
            const char* name;
            int category;
            int w, h;
            double cx, cy;
        };
        // The number in the name is the make-up category plus 6, so 7 to 11 are categories 1 to 5,
        // and 12 below is category 6.
        for (const FaceLayer& l : {FaceLayer{"MainDressUpItem_7_%d.png", 1, 300, 300, 515, 1514},
                                   FaceLayer{"MainDressUpItem_8_%d.png", 2, 240, 120, 516, 1547},
                                   FaceLayer{"MainDressUpItem_9_%d.png", 3, 300, 300, 516, 1514},
                                   FaceLayer{"MainDressUpItem_10_%d.png", 4, 300, 300, 516, 1514},
                                   FaceLayer{"MainDressUpItem_11_%d.png", 5, 300, 300, 516, 1514}}) {
            // The category is copied into the callback because l refers to an element of a
            // temporary list that is gone once the loop ends.
            cat.picture(
                fmt(l.name, n), l.w, l.h, l.cx, l.cy,
                [n, c = l.category](P& p) { MakeoverArt::drawMakeup(p, c, n, 1, kDressFace); }, kNoLabel);
        }
        for (int g = 1; g <= 3; ++g) {
            cat.picture(
                fmt("MainDressUpItem_12_%d_%d.png", g, n), 300, 300, 516, 1514,
                [g, n](P& p) { MakeoverArt::drawMakeup(p, 6, n, g, kDressFace); }, kNoLabel);
        }
    }
    // Six styles in seven colours make 42 front and 42 back pictures, all in one frame, so a style
    // can be swapped without moving the layer.
    for (int s = 1; s <= 6; ++s) {
        for (int col = 1; col <= 7; ++col) {
            cat.picture(
                fmt("MainDressUpHairUp_%d_%d.png", s, col), 560, 700, 523, 1454,
                [s, col](P& p) { HairLook::drawFront(p, s, hairColour(col), kDressFace, HairFront::Full); },
                kNoLabel);
            cat.picture(
                fmt("DressupBackHair_%d_%d.png", s, col), 560, 700, 523, 1454,
                [s, col](P& p) {
                    // The back view of the hair world, scaled onto this head.
                    p.inset(315, 800, 516, 1500, 0.6, [&] {
                        HairLook::drawBack(p, HairBack{s, 1.0, hairColour(col), 0.1, false});
                    });
                },
                kNoLabel);
        }
    }
    cat.picture(
        "DressupPenal.png", 180, 920,
        [](P& p) {
            // The category button is the panel's child drawn beneath it (at
            // (85, 827)): the panel leaves a window where it stands.
            p.roundRect(90, 460, 170, 910, 40);
            p.roundRect(85, 827, 146, 120, 52);
            // Under the even-odd rule the inner shape, lying within the panel, counts as outside,
            // which makes the window. Both shapes must be in one path, and the rule must be set
            // before the fill.
            cairo_set_fill_rule(p.cr(), CAIRO_FILL_RULE_EVEN_ODD);
            p.fillOutlined(palette::cream, 6, palette::violet);
            cairo_set_fill_rule(p.cr(), CAIRO_FILL_RULE_WINDING);
        },
        kNoLabel);
    cat.picture(
        "DressupPenalUp.png", 180, 920,
        [](P& p) {
            p.roundRect(90, 460, 170, 910, 40);
            p.stroke(palette::violet, 10);
        },
        kNoLabel);
    cat.picture("DressupCategery_Button.png", 140, 110,
                [](P& p) { Ui::pillButton(p, 70, 55, 130, 96, palette::violet, "", Glyph::More); });
    // Entry 0 only fills the slot, so that category c indexes the table directly.
    static const Glyph icons[6] = {Glyph::None, Glyph::Dress, Glyph::Heart,
                                   Glyph::Star, Glyph::Check, Glyph::Lock};
    for (int c = 1; c <= 5; ++c) {
        cat.picture(fmt("DressupMainThumb_%d.png", c), 130, 120, [c](P& p) {
            p.roundRect(65, 60, 122, 112, 24);
            p.fillOutlined(familyColour(c + 6), 5, palette::white);
            Ui::glyph(p, icons[c], 65, 68, 60, palette::white);
        });
        for (int n = 1; n <= 10; ++n) {
            // 120 wide: the list stands 20 left of the panel's centre, and a
            // wider thumbnail would run under the panel's left frame.
            cat.picture(fmt("DressUpSubThumb_%d_%d.png", c, n), 120, 140, [c, n](P& p) {
                p.roundRect(60, 70, 114, 134, 22);
                p.fillOutlined(palette::white, 4, palette::violet);
                // Category 1 shows the real dress: its 640 by 1000 frame shrinks by 0.12 to about
                // 77 by 120 and fits the 114 by 134 card. The other categories get a tile varied
                // by n and c.
                if (c == 1) {
                    p.inset(500, 843, 60, 74, 0.12, [&] { DressArt::drawDress(p, n, 1, false); });
                } else {
                    Ui::tile(p, 60, 74, 96, 110, familyColour(n * 5 + c * 3), n + c);
                }
            });
        }
    }
    for (int i = 1; i <= 2; ++i) {
        cat.picture(fmt("DressupHairBtn_%d.png", i), 110, 110, [i](P& p) {
            Ui::roundButton(p, 55, 55, 50, palette::teal, i == 1 ? Glyph::Prev : Glyph::Next);
        });
    }
}

void photoShoot(AssetCatalog& cat) {
    cat.scene("PhotoShootView");
    for (int b = 1; b <= 11; ++b) {
        cat.picture(fmt("PhotoShoot_Bg_%d.png", b), kScreenW, kScreenH, kScreenCx, kScreenCy, [b](P& p) {
            Ui::background(p, familyColour(b).lighter(0.3), familyColour(b + 5), 10 + b);
            // Each backdrop has its own pattern band behind the girl.
            for (int k = 0; k < 6; ++k) {
                // Centres run from -5 to 645 across the screen, and radii stay between 50 and 89.
                // Backdrop 1 starts with radius 57 at y 940.
                p.circle(320 + (k - 2.5) * 130, 900 + (b % 3) * 40, 50 + (b * 7 + k * 11) % 40);
                p.fill(palette::white.withAlpha(0.2));
            }
        });
    }
    // Each light is drawn so that its hint point (where the hand taps) lies on
    // the lamp and its beam starts at the lamp's lens.
    struct Lamp {
        int w, h;
        Point body, lens, mount; // own pixels; the arm runs from the body to the mount
        double radius;
    };
    // Indexed by the number in the file name, so entry 0 is a filler.
    static const Lamp lamps[5] = {{},
                                  {400, 330, {85, 90}, {45, 55}, {400, 330}, 72},
                                  {446, 388, {370, 240}, {412, 258}, {0, 0}, 72},
                                  {240, 420, {80, 340}, {36, 384}, {170, 0}, 78},
                                  {200, 200, {100, 100}, {100, 100}, {100, 100}, 92}};
    // The studio lights stand half off the screen's edges, where a caption
    // would be cut; they and the stand go without one.
    for (int i = 1; i <= 4; ++i) {
        const Lamp lamp = lamps[i];
        cat.picture(
            fmt("PhotoSootFox_%d.png", i), lamp.w, lamp.h,
            [lamp, i](P& p) {
                if (i == 4) {
                    // A round softbox on the stand beside it.
                    p.roundRect(100, 100, 188, 188, 40);
                    p.fillOutlined(palette::plum.lighter(0.2), 5, palette::black);
                    p.circle(100, 100, 70);
                    p.fillOutlined(palette::white.withAlpha(0.85), 3, palette::silver);
                    return;
                }
                // The arm goes first so that the body covers its end.
                cairo_move_to(p.cr(), lamp.body.x, lamp.body.y);
                cairo_line_to(p.cr(), lamp.mount.x, lamp.mount.y);
                p.stroke(palette::plum.darker(0.3), 16);
                p.circle(lamp.body.x, lamp.body.y, lamp.radius);
                p.fillOutlined(palette::plum.lighter(0.2), 5, palette::black);
                p.circle(lamp.lens.x, lamp.lens.y, 34);
                p.fillOutlined(palette::lemon, 4, palette::white);
            },
            kNoLabel);
        // Beams: a translucent cone from the anchor corner across the picture,
        // short enough that its far corners stay inside it (the picture's
        // border would cut the cone with a hard edge) and fading out before
        // its far end.
        static const Point anchors[5] = {{}, {0.85, 0.85}, {0.1, 0.2}, {0.85, 0.2}, {0.5, 0.5}};
        cat.picture(
            fmt("PhotoSootLigth_%d.png", i), 400, 400,
            [i](P& p) {
                const Point a{anchors[i].x * 400, anchors[i].y * 400};
                if (i == 4) {
                    p.circle(200, 200, 190);
                    p.fillRadial(palette::lemon.withAlpha(0.7), palette::lemon.withAlpha(0), 200, 200, 190);
                    return;
                }
                // The axis runs from the anchor through the picture's centre to the mirrored
                // point; for beam 1, anchored at 340, 340, that is -280, -280.
                double dx = 400 - 2 * a.x, dy = 400 - 2 * a.y;
                // The largest length along the beam's axis whose two far
                // corners, spread 0.35 of it to each side, stay 2 pixels in.
                double fit = 1;
                // Each side gives one far corner, and the pairs hold its start and travel in x and
                // y. For beam 1 the longest travel is -280 - 98 = -378, so fit = (2 - 340) / -378
                // = 0.894; the axis then ends at about 90, 90 with corners near 177, 2 and 2, 177.
                // A travel of zero sets no limit and must not be divided by.
                for (const double side : {-0.35, 0.35})
                    for (const auto& [from, along] :
                         {std::pair{a.x, dx - side * dy}, std::pair{a.y, dy + side * dx}}) {
                        if (along > 0) fit = std::min(fit, (398 - from) / along);
                        if (along < 0) fit = std::min(fit, (2 - from) / along);
                    }
                dx *= fit;
                dy *= fit;
                const Point far{a.x + dx, a.y + dy};
                p.polygon(
                    {a, {far.x - dy * 0.35, far.y + dx * 0.35}, {far.x + dy * 0.35, far.y - dx * 0.35}});
                // The far corners are sqrt(1 + 0.35 * 0.35) = 1.059 beam lengths from the anchor,
                // so a radius of 1.06 lets the colour run out just as it reaches them.
                p.fillRadial(palette::lemon.withAlpha(0.75), palette::lemon.withAlpha(0), a.x, a.y,
                             std::hypot(dx, dy) * 1.06);
            },
            kNoLabel);
    }
    cat.picture(
        "PhotoSootFox_4Stand.png", 160, 420,
        [](P& p) {
            // The pole starts at 60 and the tip of the legs reaches 70, so the two fills overlap
            // without a gap.
            p.rect(74, 60, 12, 340);
            p.fill(palette::plum);
            p.polygon({{80, 70}, {20, 10}, {30, 0}, {80, 50}, {130, 0}, {140, 10}});
            p.fill(palette::plum);
        },
        kNoLabel);
    cat.picture("PhotoShootBgBtn.png", 220, 100,
                [](P& p) { Ui::pillButton(p, 110, 50, 210, 86, palette::orange, "Backdrop", Glyph::None); });
    // The viewfinder shape: opaque where the stencil cuts the scene open.
    cat.picture(
        "CamaraPhotosize.png", 300, 220, 302, 260,
        [](P& p) {
            // Same 292 by 212 size and corner radius as the window cut into PhotoShootCamera;
            // change both together.
            p.roundRect(302, 260, 292, 212, 30);
            p.fill(palette::white);
        },
        kNoLabel);
    cat.picture(
        "PhotoShootCamera.png", 620, 640, 320, 68,
        [](P& p) {
            p.roundRect(320, 100, 600, 560, 60);
            p.fillOutlined(palette::plum.lighter(0.15), 6, palette::black);
            p.roundRect(320, 380, 200, 50, 16);
            p.fillOutlined(palette::plum, 4, palette::black);
            p.circle(560, 340, 20);
            p.fillOutlined(palette::red, 3);
            // The screen window, transparent so the viewfinder layer shows through.
            p.roundRect(303, 260, 300, 220, 32);
            p.fill(palette::silver);
            // The silver plate is 4 larger on each side, so a thin rim is left after the cut.
            // clearPath has to follow the fills, as paint laid here later would close the window
            // again.
            p.roundRect(303, 260, 292, 212, 30);
            p.clearPath();
            p.text("PhotoShootCamera", 320, -150, 20, palette::white);
        },
        kNoLabel);
    cat.picture(
        "PhotoShoot_Camera_Flash.png", 430, 700, [](P& p) { p.paintAll(palette::white); }, kNoLabel);
}

} // namespace

// Dress 0 is the girl's own outfit in the mini shape; the others cycle through the five shapes, so
// dress 7 is (7 - 1) % 5 = 1, the ball gown, in familyColour(37). dress must not be negative, as
// the remainder could then index before the tables.
void DressArt::drawDress(const P& p, int dress, int girl, bool back) {
    const Colour c = dress == 0 ? outfitColour(girl) : familyColour(dress * 5 + 2);
    const Colour fill = back ? c.darker(0.12) : c;
    // Silhouettes: A-line, ball gown, mermaid, mini, empire.
    const int kind = dress == 0 ? 3 : (dress - 1) % 5;
    // The y of the lower edge, so the mini's 760 is the shortest skirt; flare is half the width
    // there. The ball gown's 300 puts its right edge at 816, close to the dress pictures' limit of
    // 820.
    const double hem[5] = {520, 420, 430, 760, 560};
    const double flare[5] = {230, 300, 170, 170, 210};
    const double h = hem[kind], fl = flare[kind];
    // The points run clockwise from the top left: bodice and right waist here, then the skirt,
    // then the left waist. Added in another order, the outline would cross itself.
    std::vector<Point> outline{{440, 1290}, {592, 1290}, {612, 1090}, {600, 1070}};
    if (kind == 2) {
        outline.insert(outline.end(),
                       {{640, 900}, {590, 560}, {516 + fl, h}, {516 - fl, h}, {442, 560}, {392, 900}});
    } else {
        outline.insert(outline.end(),
                       {{516 + fl * 0.55, 900}, {516 + fl, h}, {516 - fl, h}, {516 - fl * 0.55, 900}});
    }
    outline.insert(outline.end(), {{432, 1070}, {420, 1090}});
    p.polygon(outline);
    p.fillOutlined(fill, 4);
    p.roundRect(516, 1080, 190, 26, 10);
    p.fill(fill.darker(0.2));
    if (back) {
        cairo_move_to(p.cr(), 516, 1280);
        cairo_line_to(p.cr(), 516, 960);
        p.stroke(fill.darker(0.45), 4);
    } else {
        for (int i = 0; i < 6; ++i) {
            // Two rows of three at x 470, 516 and 562. The mini's hem is at 760, so its rows move
            // up from 760 and 640 to 880 and 760.
            p.star(470 + (i % 3) * 46, 760 - (i / 3) * 120 + (kind == 3 ? 120 : 0), 12, 5, 5);
            p.fill(palette::white.withAlpha(0.6));
        }
    }
}

// girl indexes the style table: 1, 2 and 3 wear styles 1, 5 and 6, all in hair colour 0. The hair
// goes on last so that it falls over the face.
void DressArt::drawGirlHead(const P& p, int girl) {
    static const int styles[4] = {0, 1, 5, 6};
    Figures::face(p, girl, kDressFace, false);
    HairLook::drawFront(p, styles[girl], hairColour(0), kDressFace, HairFront::Full);
}

// Stacks body, dress, arms and hair in one go. Style 0 draws no front hair, and girl affects the
// dress colour only when dress is 0.
void DressArt::drawGirl(const P& p, int girl, int dress, int style, int hairColourIndex) {
    Figures::bodyFront(p, girl, false);
    drawDress(p, dress, girl, false);
    Figures::armsFront(p, girl);
    if (style > 0) HairLook::drawFront(p, style, hairColour(hairColourIndex), kDressFace, HairFront::Full);
}

void DressArt::add(AssetCatalog& catalog) {
    dressUp(catalog);
    photoShoot(catalog);
}

} // namespace assetgen
