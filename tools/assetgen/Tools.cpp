/*
 * Draws small tool pictures from simple outlined shapes, placed around a centre and mostly scaled
 * by the given size. Each function adds a shape to the painter's path, fills it and goes on to the
 * next, so later shapes cover earlier ones and the order of the calls decides which edges stay
 * visible. The functions keep no state of their own.
 */
#include "tools/assetgen/Tools.h"

#include <cmath>

namespace assetgen {

void Tools::comb(const Painter& p, double cx, double cy, double w, double h, const Colour& c, int teeth) {
    p.roundRect(cx, cy + h * 0.25, w, h * 0.45, h * 0.2);
    p.fillOutlined(c, 3);
    // The teeth share 90 percent of the width. With w = 100 and 9 teeth the step is 10, centres
    // run from cx - 40 to cx + 40, and each tooth is 5.5 wide.
    const double step = w * 0.9 / teeth;
    for (int i = 0; i < teeth; ++i) {
        p.roundRect(cx - w * 0.45 + step * (i + 0.5), cy - h * 0.12, step * 0.55, h * 0.6, step * 0.25);
        p.fillOutlined(c, 2);
    }
}

void Tools::bottle(const Painter& p, double cx, double cy, double w, double h, const Colour& c) {
    p.roundRect(cx, cy - h * 0.1, w, h * 0.75, w * 0.3);
    p.fillOutlined(c, 3);
    // The cap begins at 0.26h while the body ends at 0.275h, and this small overlap prevents a
    // gap.
    p.roundRect(cx, cy + h * 0.36, w * 0.45, h * 0.2, w * 0.1);
    p.fillOutlined(c.darker(0.3), 3);
    p.roundRect(cx, cy - h * 0.1, w * 0.7, h * 0.3, w * 0.12);
    p.fill(palette::white.withAlpha(0.75));
    p.circle(cx, cy - h * 0.1, w * 0.12);
    p.fill(c.darker(0.2));
}

void Tools::scissors(const Painter& p, double cx, double cy, double s, bool open, const Colour& c) {
    // Radians by which each half turns from the axis, in opposite directions: open scissors span
    // 0.9, about 52 degrees.
    const double spread = open ? 0.45 : 0.08;
    cairo_t* cr = p.cr();
    for (int side = -1; side <= 1; side += 2) {
        // Saving and restoring around each half stops the second rotation from adding to the
        // first.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, side * spread);
        p.polygon({{-s * 0.05, 0}, {s * 0.55, side * s * 0.04}, {s * 0.05, side * s * 0.08}});
        p.fillOutlined(palette::silver, 2.5);
        // The finger ring lies on the other side of the axis from its blade, so the two halves
        // cross at the pivot.
        p.circle(-s * 0.3, -side * s * 0.08, s * 0.14);
        p.fillOutlined(c, 3);
        p.circle(-s * 0.3, -side * s * 0.08, s * 0.07);
        p.clearPath();
        cairo_restore(cr);
    }
    p.circle(cx, cy, s * 0.04);
    p.fill(palette::plum);
}

void Tools::dryer(const Painter& p, double cx, double cy, double s, const Colour& c) {
    p.roundRect(cx + s * 0.05, cy - s * 0.3, s * 0.22, s * 0.6, s * 0.08);
    p.fillOutlined(c.darker(0.2), 3);
    // Painted after the handle so that the barrel hides its upper end.
    p.ellipse(cx + s * 0.1, cy + s * 0.15, s * 0.3, s * 0.2);
    p.fillOutlined(c, 3);
    p.roundRect(cx - s * 0.28, cy + s * 0.15, s * 0.3, s * 0.22, s * 0.05);
    p.fillOutlined(c, 3);
    p.circle(cx + s * 0.12, cy + s * 0.15, s * 0.08);
    p.fill(palette::white.withAlpha(0.7));
}

void Tools::brush(const Painter& p, double cx, double cy, double w, double h, const Colour& tip) {
    p.roundRect(cx, cy - h * 0.18, w * 0.28, h * 0.62, w * 0.12);
    p.fillOutlined(palette::wood, 3);
    // rect() is given a corner here, unlike roundRect(), which is given the centre; hence the - w
    // * 0.2 for a width of 0.4w.
    p.rect(cx - w * 0.2, cy + h * 0.1, w * 0.4, h * 0.12);
    p.fillOutlined(palette::silver, 2.5);
    p.polygon({{cx - w * 0.3, cy + h * 0.22},
               {cx + w * 0.3, cy + h * 0.22},
               {cx + w * 0.18, cy + h * 0.48},
               {cx - w * 0.18, cy + h * 0.48}});
    p.fillOutlined(tip, 3);
}

void Tools::spray(const Painter& p, double cx, double cy, double w, double h, const Colour& c, bool puffing) {
    p.roundRect(cx, cy - h * 0.12, w * 0.7, h * 0.7, w * 0.2);
    p.fillOutlined(c, 3);
    p.rect(cx - w * 0.18, cy + h * 0.23, w * 0.36, h * 0.12);
    p.fillOutlined(palette::silver, 2.5);
    p.roundRect(cx - w * 0.05, cy + h * 0.4, w * 0.4, h * 0.1, w * 0.05);
    p.fillOutlined(palette::plum, 2.5);
    if (puffing) {
        for (int i = 0; i < 5; ++i) {
            // Puff spacing and radii are in fixed units, so the cloud keeps its size when the
            // bottle is scaled.
            p.circle(cx - w * 0.35 - i * 6, cy + h * 0.42 + (i % 2) * 6, 4 + i);
            p.fill(c.lighter(0.5).withAlpha(0.8));
        }
    }
}

void Tools::bowl(const Painter& p, double cx, double cy, double w, double h, const Colour& c) {
    cairo_t* cr = p.cr();
    // A new subpath does not clear an old one, so no unfilled path may be left over when this
    // starts.
    cairo_move_to(cr, cx - w / 2, cy + h * 0.2);
    // The curve bottoms out at 0.25 * 0.2h - 0.75 * 0.6h = -0.4h, not at the control points'
    // -0.6h.
    cairo_curve_to(cr, cx - w / 2, cy - h * 0.6, cx + w / 2, cy - h * 0.6, cx + w / 2, cy + h * 0.2);
    cairo_close_path(cr);
    p.fillOutlined(c, 3);
    p.ellipse(cx, cy + h * 0.2, w / 2, h * 0.16);
    p.fillOutlined(c.darker(0.25), 3);
}

void Tools::towel(const Painter& p, double cx, double cy, double w, double h, const Colour& c) {
    p.roundRect(cx, cy, w, h, 20);
    p.fillOutlined(c, 3);
    for (int i = 1; i < 4; ++i) {
        // Stripes fall on the quarter lines: for h = 80 at cy - 20, cy and cy + 20.
        cairo_move_to(p.cr(), cx - w / 2 + 10, cy - h / 2 + i * h / 4);
        cairo_line_to(p.cr(), cx + w / 2 - 10, cy - h / 2 + i * h / 4);
        p.stroke(c.darker(0.15), 4);
    }
    p.rect(cx - w / 2, cy - h / 2, w, h * 0.12);
    p.fill(palette::white.withAlpha(0.6));
}

void Tools::hand(const Painter& p, double cx, double cy, double s) {
    const Colour skin = hex(0xFFE0C2);
    p.roundRect(cx, cy - s * 0.1, s * 0.55, s * 0.6, s * 0.2);
    p.fillOutlined(skin, 3);
    for (int i = 0; i < 4; ++i) {
        // Fingers are 0.12s wide at a step of 0.135s, leaving thin gaps, and reach 0.075s into the
        // palm.
        p.roundRect(cx - s * 0.2 + i * s * 0.135, cy + s * 0.3, s * 0.12, s * 0.35, s * 0.06);
        p.fillOutlined(skin, 3);
    }
    p.roundRect(cx - s * 0.32, cy, s * 0.12, s * 0.3, s * 0.06);
    p.fillOutlined(skin, 3);
}

void Tools::spoon(const Painter& p, double cx, double cy, double w, double h) {
    p.roundRect(cx, cy - h * 0.13, w * 0.2, h * 0.7, w * 0.1);
    p.fillOutlined(palette::wood, 2.5);
    // The bowl overlaps the handle by 0.04h and is painted second, which hides the handle's end.
    p.ellipse(cx, cy + h * 0.33, w * 0.37, h * 0.15);
    p.fillOutlined(palette::wood.lighter(0.2), 2.5);
}

} // namespace assetgen
