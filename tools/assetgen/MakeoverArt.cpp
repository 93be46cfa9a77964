/*
 * Registers the pictures of the makeup and nail scenes in the catalogue, each with a name, a size
 * and a lambda that paints it. The layers of a scene are drawn in one shared set of coordinates,
 * and a window given by centre and size picks the part each picture shows, so the layers line up
 * when stacked. The thumbnails reuse the painting code of the layers: makeup goes through
 * drawMakeup on a smaller Face, nail decorations through nailMotif, which moves and scales them
 * onto a tile. Item 0 stands for the bare layer throughout, and jewel supplies the gems for both
 * scenes.
 */
#include "tools/assetgen/MakeoverArt.h"

#include "tools/assetgen/HairLook.h"
#include "tools/assetgen/Ui.h"

#include <cmath>

namespace assetgen {
namespace {

using P = Painter;

// Neighbouring items lie seven steps apart in the family colours, and the category shifts the
// start: category 1, item 2 gives index 2 * 7 + 1 * 3 = 17. The largest index used here is 94, for
// category 8, item 10.
Colour itemColour(int category, int item) {
    return familyColour(item * 7 + category * 3);
}

// The item's remainder by 4 picks the shape: circle, star, diamond, heart. Item 5 leaves 1 and
// becomes a star.
void jewel(const P& p, double x, double y, double r, int item, const Colour& c) {
    switch (item % 4) {
    case 0:
        p.circle(x, y, r);
        break;
    case 1:
        p.star(x, y, r * 1.3, r * 0.55, 5);
        break;
    case 2:
        p.polygon({{x, y + r * 1.2}, {x + r, y}, {x, y - r * 1.2}, {x - r, y}});
        break;
    default:
        // Ui::glyph takes the colour and paints the heart itself, so this case returns before the
        // fill and outline that the other three paths share.
        Ui::glyph(p, Glyph::Heart, x, y, r * 2.4, c);
        return;
    }
    // The outline is 15% of the radius but at least one unit: radius 10 gives 1.5, while radius 5
    // would give 0.75 and is raised to 1, so that small gems keep a visible edge.
    p.fillOutlined(c, std::max(1.0, r * 0.15), c.darker(0.4));
}

// Thumbnails are drawn on a 150 x 150 tile and shrunk to this side, so that
// a list of them sits inside the side panel's frame.
constexpr int kThumb = 130;

// A makeup item on a small face on a white tile, so that the lists read at a
// glance.
void makeupTile(const P& p, int category, int item, int girl) {
    p.roundRect(75, 75, 144, 144, 24);
    p.fillOutlined(palette::white, 4, itemColour(category, item).darker(0.3));
    // At scale 0.36 the head below gets half-axes of 54 and 68.4 units. The makeup must come last:
    // category 2 paints its irises over the brown ones, and the other items lie on top of the
    // skin.
    const Face mini{{75, 80}, 0.36};
    p.ellipse(75, 80, 150 * mini.s, 190 * mini.s);
    p.fill(skinColour(girl).withAlpha(0.8));
    Figures::eyeWhites(p, mini);
    Figures::irises(p, mini, hex(0x6D4C41));
    MakeoverArt::drawMakeup(p, category, item, girl, mini);
}

void makeupThumb(const P& p, int category, int item, int girl) {
    // The inset moves the tile's centre (75, 75) to the thumbnail's centre (65, 65) and scales by
    // 130 / 150, so the 144 wide tile becomes about 125 wide.
    p.inset(75, 75, kThumb / 2.0, kThumb / 2.0, kThumb / 150.0, [&] { makeupTile(p, category, item, girl); });
}

// Every picture lambda captures its loop variables and the face by value, so it keeps its own
// numbers after the loops have moved on.
void makeupScene(AssetCatalog& cat) {
    cat.scene("MakeupView");
    cat.picture("Makeup_Bg.png", kScreenW, kScreenH, kScreenCx, kScreenCy,
                [](P& p) { Ui::background(p, hex(0xF8BBD0), hex(0xFFF9C4), 6); });
    constexpr Face f = kMakeupFace;
    cat.picture(
        "MakeupEyeBackPart.png", 300, 110, 242, 792, [f](P& p) { Figures::eyeWhites(p, f); }, kNoLabel);
    for (int g = 1; g <= 3; ++g) {
        cat.picture(
            fmt("MakeupCharcter_%d.png", g), 640, 1240, 283, 405, [g](P& p) { Figures::bust(p, g); },
            kNoLabel);
    }
    // Layer windows per category: centre and size, all drawn in the makeup world.
    struct Window {
        double cx, cy;
        int w, h;
    };
    // Entry 0 is a filler so that the category number indexes the table directly. A window only
    // crops: if drawMakeup is changed to paint further out for a category, its window has to grow
    // as well or the layer is cut off.
    static const Window windows[9] = {{0, 0, 0, 0},         {242, 680, 400, 180}, {242, 792, 300, 110},
                                      {242, 806, 340, 150}, {242, 806, 340, 150}, {245, 845, 340, 110},
                                      {243, 646, 200, 120}, {247, 451, 340, 200}, {243, 667, 420, 180}};
    for (int c = 1; c <= 8; ++c) {
        const Window w = windows[c];
        for (int n = 0; n <= 10; ++n) {
            // Only lipstick depends on the girl, because its width follows her number. Category 6
            // therefore gets 3 * 11 = 33 layers with the girl in the name, and the other
            // categories get 11 each.
            if (c == 6) {
                for (int g = 1; g <= 3; ++g) {
                    cat.picture(
                        fmt("MakeupGirlItem_6_%d_%d.png", g, n), w.w, w.h, w.cx, w.cy,
                        [g, n, f](P& p) { MakeoverArt::drawMakeup(p, 6, n, g, f); }, kNoLabel);
                }
            } else {
                // The girl is fixed at 1 here, since drawMakeup reads that argument only for
                // category 6.
                cat.picture(
                    fmt("MakeupGirlItem_%d_%d.png", c, n), w.w, w.h, w.cx, w.cy,
                    [c, n, f](P& p) { MakeoverArt::drawMakeup(p, c, n, 1, f); }, kNoLabel);
            }
        }
        // Thumbnails start at 1, as item 0 is the bare layer and has nothing to choose. For
        // lipstick the girl also sets the skin colour of the small face.
        for (int n = 1; n <= 10; ++n) {
            if (c == 6) {
                for (int g = 1; g <= 3; ++g) {
                    cat.picture(fmt("MakeupThumb_6_%d_%d.png", g, n), kThumb, kThumb,
                                [g, n](P& p) { makeupThumb(p, 6, n, g); });
                }
            } else {
                cat.picture(fmt("MakeupThumb_%d_%d.png", c, n), kThumb, kThumb,
                            [c, n](P& p) { makeupThumb(p, c, n, 1); });
            }
        }
        cat.picture(fmt("MakeupDownPenalIcon_%d.png", c), 150, 130, [c](P& p) {
            p.roundRect(75, 65, 140, 120, 26);
            p.fillOutlined(familyColour(c), 5, palette::white);
            // The category's second item on a small face.
            p.inset(75, 75, 75, 65, 0.68, [&] { makeupTile(p, c, 2, 1); });
        });
    }
    // Hair in front view, by style and colour; the front fringe only for styles 4 and 5.
    for (int s = 1; s <= 6; ++s) {
        for (int col = 1; col <= 7; ++col) {
            cat.picture(
                fmt("MakeupHairColor_%d_%d.png", s, col), 580, 820, 254, 630,
                [s, col, f](P& p) { HairLook::drawFront(p, s, hairColour(col), f, HairFront::Full); },
                kNoLabel);
            // The fringe is a separate picture so that it can be stacked apart from the full hair.
            // Both styles get the fringe of style 4: the lambda passes 4 and captures no style, so
            // the pictures for 4 and 5 are equal in each colour.
            if (s == 4 || s == 5) {
                cat.picture(
                    fmt("MakeupHairColorF_%d_%d.png", s, col), 580, 820, 254, 630,
                    [col, f](P& p) { HairLook::drawFront(p, 4, hairColour(col), f, HairFront::Bangs); },
                    kNoLabel);
            }
        }
    }
    cat.picture("MakeupDownPenal.png", kScreenW, 300, 320, 25,
                [](P& p) { Ui::tray(p, 25, 300, palette::pink); });
    // The side panels lie behind their lists: a caption would show through
    // at the bottom, cut by the screen's edge.
    cat.picture(
        "MAkeupSidePenal.png", 190, 800,
        [](P& p) {
            p.roundRect(95, 400, 180, 790, 40);
            p.fillOutlined(palette::cream, 6, palette::rose);
        },
        kNoLabel);
    cat.picture(
        "MAkeupSidePenalUp.png", 190, 800,
        [](P& p) {
            // Only the rim is stroked and the inside stays transparent, so what lies under this
            // picture shows through. Its rectangle has to equal that of the panel above for the
            // two rims to meet.
            p.roundRect(95, 400, 180, 790, 40);
            p.stroke(palette::rose, 10);
            p.roundRect(95, 790, 120, 30, 15);
            p.fillOutlined(palette::rose, 3, palette::white);
        },
        kNoLabel);
}

// The nail decorations, drawn in the hand's world (item 0 draws nothing).
void nailTexture(const P& p, int n) {
    // Six marks sit on a circle of radius 14 around a point 14 below each tip, 60 degrees apart.
    // Adding n radians turns the ring, so items with the same mark still differ. The mark follows
    // n % 3: item 4 leaves 1 and gets dots, in family colour 4 * 5 + 1 = 21.
    if (n == 0) return;
    const Colour c = familyColour(n * 5 + 1);
    for (const Point& t : kNailTips) {
        for (int k = 0; k < 6; ++k) {
            const double a = k * M_PI / 3 + n;
            const double x = t.x + 14 * std::cos(a), y = t.y - 14 + 14 * std::sin(a);
            if (n % 3 == 0) {
                p.star(x, y, 6, 2.5, 5);
            } else if (n % 3 == 1) {
                p.circle(x, y, 4);
            } else {
                // The rectangle is given by its corner, unlike roundRect, which is given its
                // centre; the offsets of half the size put the bar's middle on (x, y).
                p.rect(x - 12, y - 1.5, 24, 3);
            }
            p.fill(c.withAlpha(0.9));
        }
    }
}

// One gem per nail, with shape and size running on different cycles: item 5 is a star (5 % 4 = 1)
// of radius 8 + 2 * 2 = 12.
void nailDiamonds(const P& p, int n) {
    if (n == 0) return;
    for (const Point& t : kNailTips)
        jewel(p, t.x, t.y - 20, 8 + n % 3 * 2, n, familyColour(n + 5).lighter(0.2));
}

void ring(const P& p, int n) {
    if (n == 0) return;
    // The gem below sits at y 736, which is the band's centre 722 plus its half-height 14, so it
    // rests on the rim. It is drawn after the band to cover it there.
    p.ellipse(216, 722, 40, 14);
    p.stroke(n % 2 ? palette::gold : palette::silver, 9);
    jewel(p, 216, 736, 13, n, familyColour(n + 2));
}

void bracelet(const P& p, int n) {
    if (n == 0) return;
    // Five gems follow at x 70, 115, 160, 205 and 250. The middle one drops by 8 to y 275 because
    // the band sags towards its centre. Since shapes repeat every four numbers, the first and last
    // gem have the same shape.
    p.curve({{40, 300}, {160, 265}, {290, 300}}, false);
    p.stroke(n % 2 ? palette::gold : palette::silver, 12);
    for (int k = 0; k < 5; ++k)
        jewel(p, 70 + k * 45, 283 - (k == 2 ? 8 : 0), 10, n + k, familyColour(n + k));
}

void tattoo(const P& p, int n) {
    if (n == 0) return;
    // Four shapes combine with the three sizes 70, 85 and 100. As 4 and 3 share no factor, items 1
    // to 11 never repeat a pair: item 5 is a star of size 100, item 1 a star of size 85.
    static const Glyph shapes[4] = {Glyph::Heart, Glyph::Star, Glyph::Drop, Glyph::Check};
    Ui::glyph(p, shapes[n % 4], 170, 502, 70 + (n % 3) * 15, familyColour(n + 8).darker(0.3).withAlpha(0.8));
}

// A nail item's picture for the lists and the strip: the decoration itself,
// on a nail where it is worn on the nails, around (75, 75).
void nailMotif(const P& p, int category, int n) {
    // Each inset names a point in the hand's coordinates, which lands on (75, 75), and a scale
    // that fits the decoration to the tile. Moving a decoration on the hand means moving its point
    // here too. The default case is the tattoo, so callers must handle categories 1 and 2
    // themselves.
    const Point mid = kNailTips[2];
    switch (category) {
    case 3:
    case 4:
        p.inset(mid.x, mid.y - 20, 75, 75, 2.2, [&] {
            Figures::nailPath(p, 1, 2);
            p.fillOutlined(hex(0xFFE4EC), 1.5, hex(0xE091A8));
            if (category == 3) {
                nailTexture(p, n);
            } else {
                nailDiamonds(p, n);
            }
        });
        break;
    case 5:
        p.inset(216, 726, 75, 75, 1.4, [&] { ring(p, n); });
        break;
    case 6:
        p.inset(165, 285, 75, 75, 0.45, [&] { bracelet(p, n); });
        break;
    default:
        p.inset(170, 502, 75, 75, 0.9, [&] { tattoo(p, n); });
        break;
    }
}

void nailThumb(const P& p, int category, int n) {
    p.roundRect(75, 75, 144, 144, 24);
    p.fillOutlined(palette::white, 4, palette::plum);
    nailMotif(p, category, n);
}

// Nail art: stencils, layers and the decorations around the hand.
void nailScene(AssetCatalog& cat) {

    cat.scene("NailView");
    // The full-hand layers share this size and centre, which is what keeps nails, stencils,
    // highlights and creases in register with the hand.
    constexpr int kHandW = 680, kHandH = 1320;
    constexpr double kHandX = 188, kHandY = 406;
    cat.picture("NailViewBg.png", kScreenW, kScreenH, kScreenCx, kScreenCy,
                [](P& p) { Ui::background(p, hex(0xB2EBF2), hex(0xF8BBD0), 7); });
    cat.picture(
        "NailViewHand.png", kHandW, kHandH, kHandX, kHandY, [](P& p) { Figures::hand(p, 1); }, kNoLabel);
    // Nail sets 0..8: the picture shows the bare nails, the stencil is opaque exactly on them.
    for (int n = 0; n <= 8; ++n) {
        cat.picture(
            fmt("UseNail_Item_1_%d.png", n), kHandW, kHandH, kHandX, kHandY,
            [n](P& p) {
                for (int tip = 0; tip < 5; ++tip) {
                    Figures::nailPath(p, n, tip);
                    p.fillOutlined(hex(0xFFE4EC), 2.5, hex(0xE091A8));
                }
            },
            kNoLabel);
        // The extra 1 before the number sets the stencil names apart: set 3 has its picture in
        // UseNail_Item_1_3.png and its stencil in UseNail_Item_1_13.png.
        cat.picture(
            fmt("UseNail_Item_1_1%d.png", n), kHandW, kHandH, kHandX, kHandY,
            [n](P& p) {
                // Without antialiasing each stencil pixel is either fully white or empty, with no
                // half-transparent rim. The path and the width 2.5 must stay the same as in the
                // nail picture.
                cairo_set_antialias(p.cr(), CAIRO_ANTIALIAS_NONE);
                // The nail picture's fill and outline, so the stencil covers exactly what it shows.
                for (int tip = 0; tip < 5; ++tip) {
                    Figures::nailPath(p, n, tip);
                    p.fillOutlined(palette::white, 2.5, palette::white);
                }
            },
            kNoLabel);
    }
    cat.picture(
        "UseNail_Item_1_00.png", kHandW, kHandH, kHandX, kHandY,
        [](P& p) {
            for (const Point& t : kNailTips) {
                p.ellipse(t.x - 5, t.y - 8, 4, 9);
                p.fill(palette::white.withAlpha(0.7));
            }
        },
        kNoLabel);
    // Two creases per finger, at 35% and 62% of the way from base to tip: with a base at y 100 and
    // a tip at y 200 they lie at 135 and 162. The bases and tips are paired by index, so both
    // tables need the same finger order.
    cat.picture(
        "NailHandF.png", kHandW, kHandH, kHandX, kHandY,
        [](P& p) {
            for (std::size_t i = 0; i < kNailTips.size(); ++i) {
                const Point a = kFingerBases[i], b = kNailTips[i];
                for (double u : {0.35, 0.62}) {
                    const Point m{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
                    p.curve({{m.x - 14, m.y + 3}, {m.x, m.y - 3}, {m.x + 14, m.y + 3}}, false);
                    p.stroke(hex(0xC98E72).withAlpha(0.7), 2.5);
                }
            }
        },
        kNoLabel);
    // Item 0 is registered too and yields an empty picture, so taking a decoration off is just
    // another item number. Rings, bracelets and gems use small windows around their place on the
    // hand.
    for (int n = 0; n <= 10; ++n) {
        cat.picture(
            fmt("NailTexture_%d.png", n), kHandW, kHandH, kHandX, kHandY, [n](P& p) { nailTexture(p, n); },
            kNoLabel);
        cat.picture(
            fmt("NailViewDimand_%d.png", n), 480, 420, 250, 845, [n](P& p) { nailDiamonds(p, n); }, kNoLabel);
        cat.picture(
            fmt("NailViewRing_%d.png", n), 160, 130, 216, 722, [n](P& p) { ring(p, n); }, kNoLabel);
        cat.picture(
            fmt("NailViewBraslate_%d.png", n), 330, 170, 158, 277, [n](P& p) { bracelet(p, n); }, kNoLabel);
    }
    for (int n = 0; n <= 11; ++n) {
        cat.picture(
            fmt("NailViewTatto_%d.png", n), 200, 200, 170, 502, [n](P& p) { tattoo(p, n); }, kNoLabel);
    }
    // Thumbnails per category, with index 0 unused. The 15 for category 2 must not exceed the
    // colours listed below, which also start at index 1, and the 11 for category 7 matches the
    // tattoo layers above.
    static const int counts[8] = {0, 8, 15, 10, 10, 10, 10, 11};
    static const Colour nailColours[16] = {{},
                                           hex(0xFF003D),
                                           hex(0xE402A6),
                                           hex(0x9903C0),
                                           hex(0x0004CA),
                                           hex(0x008ABD),
                                           hex(0x00C595),
                                           hex(0x00BF25),
                                           hex(0xC1B829),
                                           hex(0xD85E1D),
                                           hex(0xCD0015),
                                           hex(0x520207),
                                           hex(0x005F2A),
                                           hex(0x2C3264),
                                           hex(0xFFFFFF),
                                           hex(0x000000)};
    static const Glyph icons[3] = {Glyph::None, Glyph::Polish, Glyph::Drop};
    for (int c = 1; c <= 7; ++c) {
        cat.picture(fmt("NailViewMainThumb_%d.png", c), 150, 130, [c](P& p) {
            p.roundRect(75, 65, 140, 120, 26);
            p.fillOutlined(familyColour(c + 4), 5, palette::white);
            if (c <= 2) {
                Ui::glyph(p, icons[c], 75, 75, 64, palette::white);
            } else {
                // The category's first item, on a white disc.
                p.circle(75, 68, 50);
                p.fill(palette::white.withAlpha(0.9));
                // Category 7 shows its second item, a drop, where the others show their first.
                p.inset(75, 75, 75, 68, 0.62, [&] { nailMotif(p, c, c == 7 ? 2 : 1); });
            }
        });
        for (int n = 1; n <= counts[c]; ++n) {
            cat.picture(fmt("NailViewSubThumb_%d_%d.png", c, n), kThumb, kThumb, [c, n](P& p) {
                // All three branches draw on the 150 unit tile, and this one inset shrinks the
                // result to the thumbnail's side.
                p.inset(75, 75, kThumb / 2.0, kThumb / 2.0, kThumb / 150.0, [&] {
                    if (c == 2) {
                        p.roundRect(75, 75, 144, 144, 24);
                        p.fillOutlined(palette::white, 4, palette::plum);
                        // A soft disc behind the bottle, so that white polish shows on the white tile.
                        p.circle(75, 78, 52);
                        p.fill(palette::plum.withAlpha(0.18));
                        Ui::glyph(p, Glyph::Polish, 75, 80, 90, nailColours[n]);
                    } else if (c == 1) {
                        p.roundRect(75, 75, 144, 144, 24);
                        p.fillOutlined(palette::white, 4, palette::plum);
                        p.inset(kNailTips[2].x, kNailTips[2].y - 20, 75, 75, 1.6, [&] {
                            Figures::nailPath(p, n, 2);
                            p.fillOutlined(hex(0xFFE4EC), 2, hex(0xE091A8));
                        });
                    } else {
                        nailThumb(p, c, n);
                    }
                });
            });
        }
    }
    cat.picture("NailDownPenal.png", kScreenW, 260, [](P& p) { Ui::tray(p, 130, 250, palette::mint); });
}

} // namespace

// Positions come from f.at and lengths are multiplied by f.s, so an item keeps its proportions on
// a face of another size. New shapes must do both, or they drift on the small faces.
void MakeoverArt::drawMakeup(const P& p, int category, int item, int girl, const Face& f) {
    if (item <= 0) {
        if (category == 2) Figures::irises(p, f, hex(0x6D4C41)); // the default brown eyes
        return;
    }
    const Colour c = itemColour(category, item);
    const double s = f.s;
    switch (category) {
    case 1: // blush
        // The loop mirrors the shape: side is -1, then 1. Item 5 gives an ellipse 44 units to each
        // side and a fade radius of 48, so the colour has almost vanished where the ellipse ends.
        for (int side = -1; side <= 1; side += 2) {
            const Point q = f.at(100 * side, -30);
            p.ellipse(q.x, q.y, (34 + item * 2) * s, 22 * s);
            p.fillRadial(c.withAlpha(0.75), c.withAlpha(0), q.x, q.y, (38 + item * 2) * s);
        }
        break;
    case 2:
        Figures::irises(p, f, c);
        break;
    case 3: // eyeshadow arcs over the lids
        for (int side = -1; side <= 1; side += 2) {
            const Point e = f.at(75 * side, 70);
            // Only the height grows with the item, from 27 for item 1 to 36 for item 10.
            p.ellipse(e.x, e.y + 20 * s, 48 * s, (26 + item) * s);
            p.fillRadial(c.withAlpha(0.85), c.withAlpha(0.1), e.x, e.y + 22 * s, 50 * s);
        }
        break;
    case 4: // lashes and liner, wing length by item
        for (int side = -1; side <= 1; side += 2) {
            const Point e = f.at(75 * side, 70);
            // cairo_arc draws a line from the current point if there is one, so the path must be
            // empty here. The five lashes start on this arc at 0.5 to 2.5 radians, inside its ends
            // at 0.35 and about 2.79.
            cairo_arc(p.cr(), e.x, e.y - 8 * s, 42 * s, 0.35, M_PI - 0.35);
            p.stroke(c.darker(0.55), (3 + item % 3) * s);
            for (int k = 0; k < 5; ++k) {
                const double a = 0.5 + k * 0.5;
                const Point q{e.x + 42 * s * std::cos(a), e.y - 8 * s + 42 * s * std::sin(a)};
                cairo_move_to(p.cr(), q.x, q.y);
                cairo_line_to(p.cr(), q.x + 10 * s * std::cos(a), q.y + (8 + item) * s * std::sin(a));
                p.stroke(c.darker(0.55), 2.5 * s);
            }
            // The wing runs outwards on either side because its x offsets are multiplied by side.
            // For item 10 it ends 70 units out and 24 up.
            cairo_move_to(p.cr(), e.x + side * 40 * s, e.y + 8 * s);
            cairo_line_to(p.cr(), e.x + side * (50 + item * 2) * s, e.y + (14 + item) * s);
            p.stroke(c.darker(0.55), 3 * s);
        }
        break;
    case 5: // brows
        for (int side = -1; side <= 1; side += 2) {
            // Brows take hair colours instead of the item's colour. Arch and thickness cycle
            // separately: item 5 rises 6 + 1 * 2 = 8 and is 7 + 2 * 2 = 11 thick.
            const Point b = f.at(75 * side, 122);
            p.curve({{b.x - side * 42 * s, b.y - 6 * s},
                     {b.x, b.y + (6 + item % 4 * 2) * s},
                     {b.x + side * 45 * s, b.y}},
                    false);
            p.stroke(hairColour(item % 8).darker(0.2), (7 + item % 3 * 2) * s);
        }
        break;
    case 6: { // lipstick, shaped like the girl's lips
        // Half the lip width: 40, 46 and 52 units for girls 1 to 3. The closed curve runs over two
        // peaks at 14 with a dip to 8 between them, then back below the mouth line at -17.
        const double lw = (34 + 6 * girl) * s;
        const Point m = f.at(0, -95);
        p.curve({{m.x - lw, m.y},
                 {m.x - lw * 0.4, m.y + 14 * s},
                 {m.x, m.y + 8 * s},
                 {m.x + lw * 0.4, m.y + 14 * s},
                 {m.x + lw, m.y},
                 {m.x, m.y - 17 * s}},
                true);
        p.fillOutlined(c.darker(0.15), 1.5 * s, c.darker(0.5));
        p.ellipse(m.x - lw * 0.3, m.y - 7 * s, lw * 0.25, 3 * s);
        p.fill(palette::white.withAlpha(0.5));
        break;
    }
    case 7: { // necklace
        const Point n = f.at(0, -270);
        // The negative direction makes cairo take the arc through the bottom of the circle. Its
        // lowest point is 70 - 95 = -25 from n.y, exactly where the pendant is hung.
        cairo_arc_negative(p.cr(), n.x, n.y + 70 * s, 95 * s, -0.35, M_PI + 0.35);
        p.stroke(item % 2 ? palette::gold : palette::silver, 6 * s);
        jewel(p, n.x, n.y - 25 * s, (14 + item % 3 * 3) * s, item, c);
        break;
    }
    case 8: // earrings
        for (int side = -1; side <= 1; side += 2) {
            const Point e = f.at(155 * side, -55);
            // The hook is stroked first so that the gem covers its lower end.
            cairo_move_to(p.cr(), e.x, e.y + 30 * s);
            cairo_line_to(p.cr(), e.x, e.y + 8 * s);
            p.stroke(palette::gold, 3 * s);
            jewel(p, e.x, e.y, (12 + item % 3 * 3) * s, item, c);
        }
        break;
    default:
        break;
    }
}

void MakeoverArt::add(AssetCatalog& catalog) {
    makeupScene(catalog);
    nailScene(catalog);
}

} // namespace assetgen
