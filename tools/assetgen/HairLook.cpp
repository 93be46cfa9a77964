/*
 * Draws hair from behind at a given styling progress, and from the front around a Face. For the
 * back view, massOf turns style and progress into a size, massOutline makes a closed outline of
 * it, and drawBack fills that, clips strands, tangles and shine to it, then lays the style's
 * feature on top. The irregularities come from Wobble generators seeded afresh in each function,
 * so the same HairBack gives the same picture and a path can be rebuilt exactly.
 */
#include "tools/assetgen/HairLook.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace assetgen {
namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// A small deterministic generator, the same on every platform.
struct Wobble {
    std::uint32_t state;
    // The added 12345 matters for seed 0, which strands uses for style 0 at t 0: a state of 0
    // would stay 0 through the shifts and xors, and next would return -1 for ever. Overflow just
    // wraps, as the type is unsigned.
    explicit Wobble(std::uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    double next() { // -1 .. 1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state % 20001) / 10000.0 - 1.0;
    }
};

// Bottom line and side width of the loose hair mass for a style at progress t.
struct Mass {
    double bottom, halfWidth, visible; // visible: 0 when the style gathers all hair away
};

// Each style starts at t 0 from the loose hair's bottom 380 and half width 175, so the first
// styling steps grow out of it without a jump. Style 3 at t 0.5 gives bottom 510 and half width
// 162.5. t is not clamped, so values outside 0..1 extrapolate.
Mass massOf(const HairBack& h) {
    const double t = h.style == 0 ? 0 : h.t;
    switch (h.style) {
    case 1:
        return {lerp(380, 440, t), lerp(175, 160, t), 1};
    case 2:
        return {lerp(380, 620, t), lerp(175, 150, t), 1};
    case 3:
        return {lerp(380, 640, t), lerp(175, 150, t), 1};
    case 4:
        return {lerp(380, 600, t), lerp(175, 185, t), 1};
    case 5:
        return {lerp(380, 680, t), lerp(175, 155, t), 1};
    case 6:
        return {lerp(380, 400, t), lerp(175, 205, t), 1};
    default:
        return {380, 175, 1};
    }
}

std::vector<Point> massOutline(const HairBack& h) {
    const Mass m = massOf(h);
    const double cx = 312;
    // Seeded by style alone, so the ragged ends keep their pattern while t moves, and two calls
    // with the same hair return identical points.
    Wobble w(static_cast<std::uint32_t>(h.style * 97 + 7));
    std::vector<Point> pts;
    // Crown, from the left temple over the top to the right temple.
    for (int i = 0; i <= 12; ++i) {
        const double a = M_PI - i * M_PI / 12;
        pts.push_back({cx + 168 * std::cos(a), 820 + 270 * std::sin(a)});
    }
    // Right side down to the bottom, the ragged ends, then up the left side.
    const double jag = 10 + 40 * h.mess;
    pts.push_back({cx + m.halfWidth + 8, 700});
    pts.push_back({cx + m.halfWidth, (700 + m.bottom) / 2});
    const int ends = 9;
    for (int i = 0; i <= ends; ++i) {
        const double x = cx + m.halfWidth - i * (2 * m.halfWidth) / ends;
        // Even points dip fully and odd ones by 0.3, which makes the zigzag. With mess 0.9 jag is
        // 46, so an even point dips between 9.2 and 46, an odd one between 2.76 and 13.8.
        const double dip = (i % 2 == 0 ? 1.0 : 0.3) * jag * (0.6 + 0.4 * w.next());
        pts.push_back({x, m.bottom + 25 - dip});
    }
    pts.push_back({cx - m.halfWidth, (700 + m.bottom) / 2});
    pts.push_back({cx - m.halfWidth - 8, 700});
    return pts;
}

void strands(const Painter& p, const HairBack& h, const Colour& dark) {
    const Mass m = massOf(h);
    Wobble w(static_cast<std::uint32_t>(h.style * 31 + static_cast<int>(h.t * 100)));
    const int count = 14;
    for (int i = 0; i < count; ++i) {
        // Spreads the strands evenly, 20 in from either side. Their upper ends are drawn towards x
        // 312 by the factor 0.4: at half width 175 they run from x 157 to 467 below, but from 250
        // to 374 at the crown.
        const double x = 312 - m.halfWidth + 20 + i * (2 * m.halfWidth - 40) / (count - 1);
        const double sway = 25 * h.mess * w.next();
        p.curve({{312 + (x - 312) * 0.4, 1060},
                 {x + sway, 850},
                 {x - sway, 650},
                 {x + sway * 0.5, m.bottom + 40}},
                false);
        p.stroke(dark.withAlpha(0.55), 3);
    }
    // Fly-away strands for untidy hair.
    const int wild = static_cast<int>(h.mess * 16);
    for (int i = 0; i < wild; ++i) {
        const double a = M_PI * (0.1 + 0.8 * (i + 0.5) / std::max(1, wild));
        const Point base{312 + 160 * std::cos(a), 820 + 260 * std::sin(a)};
        const double len = 35 + 25 * w.next();
        p.curve({base,
                 {base.x + len * std::cos(a) + 15 * w.next(), base.y + len * std::sin(a)},
                 {base.x + 1.6 * len * std::cos(a), base.y + 1.5 * len * std::sin(a) + 10 * w.next()}},
                false);
        p.stroke(dark, 3);
    }
}

void braid(const Painter& p, const HairBack& h, const Colour& c) {
    // The braid grows downwards from y 760, one segment per 44. At t 1 there are 9, the last at y
    // 408, with the ribbon at 380. Below about t 0.056 the count rounds to 0 and the ribbon is
    // left out too.
    const int segments = static_cast<int>(std::round(h.t * 9));
    for (int i = 0; i < segments; ++i) {
        const double y = 760 - i * 44;
        const double x = 312 + (i % 2 == 0 ? -7 : 7);
        p.ellipse(x, y, 42 - i * 1.5, 30);
        p.fillOutlined(c, 3, c.darker(0.45));
        cairo_move_to(p.cr(), x - 30, y + 10);
        cairo_line_to(p.cr(), x + 30, y - 10);
        p.stroke(c.darker(0.3), 3);
    }
    if (segments > 0) {
        const double y = 760 - segments * 44 + 16;
        p.roundRect(312, y, 46, 16, 8);
        p.fillOutlined(palette::rose, 2);
    }
}

void bun(const Painter& p, const HairBack& h, const Colour& c) {
    if (h.t < 0.05) return;
    // Starts a little over half size and is full from t 0.5 on: t 0.2 gives 95 * 0.7 = 66.5.
    const double r = 95 * std::min(1.0, 0.5 + h.t);
    p.circle(326, 860, r + 6);
    p.fill(c.darker(0.45).withAlpha(0.5));
    p.circle(326, 860, r);
    p.fillRadial(c.lighter(0.2), c.darker(0.1), 300, 890, r);
    p.circle(326, 860, r);
    p.stroke(c.darker(0.45), 3);
    for (int i = 0; i < 4; ++i) {
        p.ellipse(326, 860, r * (0.25 + 0.18 * i), r * (0.2 + 0.16 * i));
        p.stroke(c.darker(0.3), 3);
    }
    p.roundRect(326, 860 - r + 6, 80, 14, 7);
    p.fillOutlined(palette::lavender, 2);
}

void pigtails(const Painter& p, const HairBack& h, const Colour& c) {
    const double len = 300 * h.t;
    if (len < 10) return;
    for (int side = -1; side <= 1; side += 2) {
        const double x0 = 312 + side * 125, y0 = 720;
        // At t 1 the length 300 gives 6 beads, from y 720 down to 495. Short lengths that pass the
        // check above still get one bead, so the tie never sits there alone.
        const int beads = std::max(1, static_cast<int>(len / 45));
        for (int i = 0; i < beads; ++i) {
            const double y = y0 - i * 45;
            const double x = x0 + side * (12 * std::sin(i * 0.9));
            p.ellipse(x, y, 40 - i * 2.5, 30);
            p.fillOutlined(c, 3, c.darker(0.45));
        }
        p.circle(x0, y0 + 22, 16);
        p.fillOutlined(palette::pink, 2);
    }
}

void curls(const Painter& p, const HairBack& h, const Colour& c) {
    const Mass m = massOf(h);
    // Curls climb from the ends towards the crown as t grows. At t 0.5 the mass ends at 390 and 4
    // rows lie at y 430 to 640; at t 1 there are 8 rows, from 440 to 930.
    const int rows = static_cast<int>(std::round(h.t * 8));
    for (int r = 0; r < rows; ++r) {
        const double y = m.bottom + 40 + r * 70;
        const int cols = 5;
        for (int i = 0; i < cols; ++i) {
            const double x = 312 - m.halfWidth + 40 + i * (2 * m.halfWidth - 80) / (cols - 1) + (r % 2) * 20;
            p.circle(x, y, 28);
            p.stroke(c.darker(0.35), 4);
            p.circle(x, y, 13);
            p.stroke(c.lighter(0.25), 3);
        }
    }
}

} // namespace

int HairLook::steps(int style) {
    static constexpr int n[7] = {1, 14, 36, 24, 19, 26, 17};
    return style >= 1 && style <= 6 ? n[style] : 1;
}

void HairLook::backPath(const Painter& p, const HairBack& hair) {
    p.curve(massOutline(hair), true);
}

void HairLook::drawBack(const Painter& p, const HairBack& h) {
    Colour c = h.wet ? h.colour.darker(0.35) : h.colour;
    const Colour dark = c.darker(0.4);
    backPath(p, h);
    p.fillOutlined(c, 4, dark);
    p.save();
    // The fill above has used up the path, so it is built again for the clip. The clip keeps
    // strands, tangles and shine inside the hair until the restore.
    backPath(p, h);
    p.clipPath();
    strands(p, h, dark);
    // Styling works from the crown down: above the tidy line the hair is
    // smooth, below it tangles remain, so every step looks a little further on.
    {
        const Mass m = massOf(h);
        // Tangles survive below this height. Style 2 at t 0.5 has its bottom at 500, so tidy is
        // 1100 - 0.5 * 640 = 780. At t 1 it is bottom - 40, under the lowest possible tangle at
        // bottom + 30, so none is left. Loose hair goes by mess instead: 0.9 gives 1030, 0.15
        // gives 505.
        const double tidy = h.style == 0 ? 1100 - 700 * (1 - h.mess) : 1100 - h.t * (1100 - m.bottom + 40);
        Wobble w(static_cast<std::uint32_t>(h.style * 13 + 5));
        for (int i = 0; i < 40; ++i) {
            const double x = 312 + (m.halfWidth - 20) * w.next();
            const double y = m.bottom + 30 + (1080 - m.bottom) * (0.5 + 0.5 * w.next());
            // Skip only after both random numbers are drawn, so a hidden tangle does not shift the
            // places of those after it.
            if (y > tidy) continue;
            for (int r = 0; r < 3; ++r) {
                p.ellipse(x + r * 4, y - r * 3, 22 - r * 5, 13 - r * 3);
                p.stroke(dark.darker(0.3).withAlpha(0.85), 3);
            }
        }
        if (h.style != 0 && h.t > 0 && h.t < 1) {
            cairo_move_to(p.cr(), 100, tidy);
            cairo_line_to(p.cr(), 520, tidy);
            p.stroke(palette::white.withAlpha(0.25), 6);
        }
    }
    // A shine band that grows as the hair gets tidy.
    const double shine = h.style == 0 ? 0.15 : 0.15 + 0.35 * h.t;
    p.ellipse(312, 930, 130, 38);
    p.fill(palette::white.withAlpha(shine));
    if (h.style == 4) {
        const Mass m = massOf(h);
        p.ellipse(312, m.bottom + 30, m.halfWidth + 10, 30);
        p.stroke(dark, 4);
    }
    p.restore();
    // Has to follow the restore, because features reach beyond the mass: the finished braid ends
    // near y 380, while the hair behind it stops at about 620.
    drawFeature(p, h);
    if (h.wet) {
        Wobble w(99);
        for (int i = 0; i < 28; ++i) {
            const double x = 312 + 150 * w.next(), y = 700 + 300 * w.next();
            p.ellipse(x, y, 6, 9);
            p.fill(palette::sky.lighter(0.4).withAlpha(0.85));
        }
    }
}

void HairLook::drawFeature(const Painter& p, const HairBack& h) {
    const Colour c = h.wet ? h.colour.darker(0.35) : h.colour;
    switch (h.style) {
    case 2:
        braid(p, h, c);
        break;
    case 3:
        bun(p, h, c);
        break;
    case 5:
        pigtails(p, h, c);
        break;
    case 6:
        curls(p, h, c);
        break;
    default:
        break;
    }
}

void HairLook::drawFront(const Painter& p, int style, const Colour& colour, const Face& f, HairFront part) {
    const double s = f.s;
    const Colour dark = colour.darker(0.4);
    // Scales offsets only; radii and line widths below carry their own factor s.
    auto P = [&](double dx, double dy) { return f.at(dx, dy); };
    if (part == HairFront::Bangs) {
        p.curve({P(-150, 120), P(-120, 230), P(0, 265), P(120, 230), P(150, 120), P(90, 150), P(30, 110),
                 P(-30, 150), P(-90, 110)},
                true);
        p.fillOutlined(colour, 3 * s, dark);
        return;
    }
    // Length of the side curtains per style, below the face centre.
    static constexpr double drop[7] = {260, 330, 120, 60, -10, 120, 300};
    // An unknown style takes the loose hair's length. The -10 of style 4 puts the curtain ends
    // above the face centre, at y +10.
    const double d = drop[style < 0 || style > 6 ? 0 : style];
    const double wide = style == 6 ? 235 : 190;
    p.curve({P(-wide, -d), P(-wide - 10, 80), P(-150, 240), P(0, 300), P(150, 240), P(wide + 10, 80),
             P(wide, -d), P(120, -d + 30), P(130, 60), P(0, 150), P(-130, 60), P(-120, -d + 30)},
            true);
    p.fillOutlined(colour, 3 * s, dark);
    if (style == 6) {
        for (int i = 0; i < 12; ++i) {
            const double a = M_PI * i / 11.0;
            const Point q = P(-205 * std::cos(a), 80 + 200 * std::sin(a) - 40);
            p.circle(q.x, q.y, 34 * s);
            p.fillOutlined(colour, 3 * s, dark);
        }
    }
    if (style == 3) {
        const Point b = P(0, 310);
        p.circle(b.x, b.y, 80 * s);
        p.fillOutlined(colour, 3 * s, dark);
    }
    if (style == 2) {
        // The front braid hangs on one side, from 60 down to 375 below the face centre, so it
        // carries on where the short curtains end at 120.
        for (int i = 0; i < 8; ++i) {
            const Point b = P(-175 + (i % 2) * 10, -60 - i * 45);
            p.ellipse(b.x, b.y, (38 - i * 1.5) * s, 28 * s);
            p.fillOutlined(colour, 3 * s, dark);
        }
    }
    if (style == 5) {
        for (int side = -1; side <= 1; side += 2) {
            for (int i = 0; i < 7; ++i) {
                const Point b = P(side * (215 + 8 * std::sin(i)), 120 - i * 48);
                p.ellipse(b.x, b.y, (40 - i * 2) * s, 30 * s);
                p.fillOutlined(colour, 3 * s, dark);
            }
            const Point tie = P(side * 200, 150);
            p.circle(tie.x, tie.y, 16 * s);
            p.fillOutlined(palette::pink, 2 * s);
        }
    }
    if (style == 4) {
        p.curve({P(-200, -40), P(-160, -75), P(-110, -50)}, false);
        p.stroke(dark, 4 * s);
        p.curve({P(200, -40), P(160, -75), P(110, -50)}, false);
        p.stroke(dark, 4 * s);
    }
    // Strands and a shine over the crown.
    for (int i = -3; i <= 3; ++i) {
        p.curve({P(i * 10, 290), P(i * 45, 230), P(i * 52, 170)}, false);
        p.stroke(dark.withAlpha(0.6), 3 * s);
    }
    const Point sh = P(-60, 250);
    p.ellipse(sh.x, sh.y, 50 * s, 14 * s);
    p.fill(palette::white.withAlpha(0.35));
}

} // namespace assetgen
