/*
 * Draws icons, buttons, panels, backdrops and item tiles by putting a path on the painter and then
 * filling or stroking it, one shape after another. Later shapes cover earlier ones, so the order
 * of calls is the layering. World y grows upward: a larger y is nearer the top of the picture.
 * Circles and rounded rectangles are placed by their centre, plain rectangles by their lower-left
 * corner. No state is kept between calls; scattered decorations are computed from a motif number
 * or a seed, so equal arguments repeat the same layout.
 */
#include "tools/assetgen/Ui.h"

#include <cmath>

namespace assetgen {

void Ui::glyph(const Painter& p, Glyph g, double cx, double cy, double s, const Colour& c) {
    cairo_t* cr = p.cr();
    // Glyph coordinates are multiples of half the size, so a shape reaching from -1 to 1 fills the
    // box. With s = 100, h is 50 and an offset of 0.8 lands 40 units from the centre.
    const double h = s / 2;
    // Takes end points and width in units of h and strokes at once, so each call is a separate
    // line with no join to the next.
    auto line = [&](double x0, double y0, double x1, double y1, double w) {
        cairo_move_to(cr, cx + x0 * h, cy + y0 * h);
        cairo_line_to(cr, cx + x1 * h, cy + y1 * h);
        p.stroke(c, w * h);
    };
    switch (g) {
    case Glyph::None:
        break;
    case Glyph::Play:
    case Glyph::Video:
        p.polygon({{cx - 0.5 * h, cy - 0.7 * h}, {cx - 0.5 * h, cy + 0.7 * h}, {cx + 0.75 * h, cy}});
        p.fill(c);
        break;
    case Glyph::Home:
        p.polygon({{cx - 0.8 * h, cy},
                   {cx, cy + 0.8 * h},
                   {cx + 0.8 * h, cy},
                   {cx + 0.55 * h, cy},
                   {cx + 0.55 * h, cy - 0.7 * h},
                   {cx - 0.55 * h, cy - 0.7 * h},
                   {cx - 0.55 * h, cy}});
        p.fill(c);
        break;
    case Glyph::Next:
    case Glyph::Prev:
    case Glyph::Up:
    case Glyph::Down:
    case Glyph::Back: {
        // One right-pointing arrow serves all five cases by rotation. Prev and Back both end up at
        // the final half turn and look the same.
        const double a = g == Glyph::Next   ? 0
                         : g == Glyph::Up   ? M_PI / 2
                         : g == Glyph::Down ? -M_PI / 2
                                            : M_PI;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        p.polygon({{-0.7 * h, 0.3 * h},
                   {0.1 * h, 0.3 * h},
                   {0.1 * h, 0.7 * h},
                   {0.8 * h, 0},
                   {0.1 * h, -0.7 * h},
                   {0.1 * h, -0.3 * h},
                   {-0.7 * h, -0.3 * h}});
        // Cairo's path is not part of the saved state, so the rotated arrow survives the restore
        // and is filled under the caller's matrix.
        cairo_restore(cr);
        p.fill(c);
        break;
    }
    case Glyph::SoundOn:
    case Glyph::SoundOff:
        p.polygon({{cx - 0.7 * h, cy - 0.25 * h},
                   {cx - 0.7 * h, cy + 0.25 * h},
                   {cx - 0.35 * h, cy + 0.25 * h},
                   {cx + 0.05 * h, cy + 0.65 * h},
                   {cx + 0.05 * h, cy - 0.65 * h},
                   {cx - 0.35 * h, cy - 0.25 * h}});
        p.fill(c);
        if (g == Glyph::SoundOn) {
            // The angles are radians, so each wave opens about 52 degrees above and below the
            // horizontal, facing away from the speaker.
            cairo_arc(cr, cx + 0.1 * h, cy, 0.4 * h, -0.9, 0.9);
            p.stroke(c, 0.12 * h);
            cairo_arc(cr, cx + 0.1 * h, cy, 0.65 * h, -0.9, 0.9);
            p.stroke(c, 0.12 * h);
        } else {
            line(0.3, 0.35, 0.8, -0.35, 0.16);
            line(0.3, -0.35, 0.8, 0.35, 0.16);
        }
        break;
    case Glyph::Gear:
        p.star(cx, cy, 0.8 * h, 0.6 * h, 8);
        p.fill(c);
        p.circle(cx, cy, 0.28 * h);
        p.clearPath();
        break;
    case Glyph::Close:
        line(-0.55, -0.55, 0.55, 0.55, 0.28);
        line(-0.55, 0.55, 0.55, -0.55, 0.28);
        break;
    case Glyph::Check:
        // Both strokes of the tick form one path, which gives a proper join at the corner.
        cairo_move_to(cr, cx - 0.6 * h, cy);
        cairo_line_to(cr, cx - 0.15 * h, cy - 0.45 * h);
        cairo_line_to(cr, cx + 0.65 * h, cy + 0.5 * h);
        p.stroke(c, 0.28 * h);
        break;
    case Glyph::Lock:
        p.roundRect(cx, cy - 0.2 * h, 1.2 * h, 0.95 * h, 0.15 * h);
        p.fill(c);
        // With y upward, 0 to pi is the upper half circle. Its ends sit at 0.25 h, just under the
        // body's top edge at 0.275 h, so shackle and body touch.
        cairo_arc(cr, cx, cy + 0.25 * h, 0.38 * h, 0, M_PI);
        p.stroke(c, 0.18 * h);
        break;
    case Glyph::More:
        for (int i = -1; i <= 1; ++i) {
            // Stepping by 2 skips the middle row, leaving two rows of three squares.
            for (int j = -1; j <= 1; j += 2) {
                p.roundRect(cx + i * 0.5 * h, cy + j * 0.28 * h, 0.38 * h, 0.38 * h, 0.08 * h);
                p.fill(c);
            }
        }
        break;
    case Glyph::Ad:
        p.text("AD", cx, cy, 0.9 * h, c, c.darker(0.5));
        break;
    case Glyph::Camera:
        p.roundRect(cx, cy - 0.1 * h, 1.5 * h, 1.0 * h, 0.15 * h);
        p.fill(c);
        p.circle(cx, cy - 0.1 * h, 0.33 * h);
        p.clearPath();
        break;
    case Glyph::Star:
        p.star(cx, cy, 0.8 * h, 0.35 * h, 5);
        p.fill(c);
        break;
    case Glyph::Heart:
        p.curve({{cx, cy - 0.75 * h},
                 {cx + 0.75 * h, cy + 0.05 * h},
                 {cx + 0.4 * h, cy + 0.65 * h},
                 {cx, cy + 0.3 * h},
                 {cx - 0.4 * h, cy + 0.65 * h},
                 {cx - 0.75 * h, cy + 0.05 * h}},
                true);
        p.fill(c);
        break;
    case Glyph::Drop:
        p.curve({{cx, cy + 0.8 * h},
                 {cx + 0.5 * h, cy - 0.2 * h},
                 {cx, cy - 0.7 * h},
                 {cx - 0.5 * h, cy - 0.2 * h}},
                true);
        p.fill(c);
        break;
    case Glyph::Comb:
        p.rect(cx - 0.75 * h, cy + 0.15 * h, 1.5 * h, 0.35 * h);
        p.fill(c);
        // Teeth start at 0.2, inside the spine that begins at 0.15, so no gap shows. The last one
        // stands at -0.65 + 7 * 0.185 = 0.645, nearly mirroring the first.
        for (int i = 0; i < 8; ++i)
            line(-0.65 + i * 0.185, 0.2, -0.65 + i * 0.185, -0.5, 0.1);
        break;
    case Glyph::Scissors:
        p.circle(cx - 0.35 * h, cy - 0.45 * h, 0.22 * h);
        p.stroke(c, 0.12 * h);
        p.circle(cx + 0.35 * h, cy - 0.45 * h, 0.22 * h);
        p.stroke(c, 0.12 * h);
        line(-0.2, -0.3, 0.45, 0.8, 0.13);
        line(0.2, -0.3, -0.45, 0.8, 0.13);
        break;
    case Glyph::Polish:
        p.roundRect(cx, cy - 0.25 * h, 0.8 * h, 0.9 * h, 0.2 * h);
        p.fill(c);
        p.rect(cx - 0.18 * h, cy + 0.2 * h, 0.36 * h, 0.6 * h);
        p.fill(c.darker(0.4));
        break;
    case Glyph::Lipstick:
        p.rect(cx - 0.3 * h, cy - 0.8 * h, 0.6 * h, 0.8 * h);
        p.fill(c.darker(0.4));
        p.polygon({{cx - 0.22 * h, cy},
                   {cx - 0.22 * h, cy + 0.5 * h},
                   {cx + 0.22 * h, cy + 0.8 * h},
                   {cx + 0.22 * h, cy}});
        p.fill(c);
        break;
    case Glyph::Dress:
        p.polygon({{cx - 0.25 * h, cy + 0.8 * h},
                   {cx + 0.25 * h, cy + 0.8 * h},
                   {cx + 0.3 * h, cy + 0.2 * h},
                   {cx + 0.75 * h, cy - 0.8 * h},
                   {cx - 0.75 * h, cy - 0.8 * h},
                   {cx - 0.3 * h, cy + 0.2 * h}});
        p.fill(c);
        break;
    case Glyph::Question:
        p.text("?", cx, cy, 1.2 * h, c, c.darker(0.5));
        break;
    }
}

void Ui::roundButton(const Painter& p, double cx, double cy, double r, const Colour& fill, Glyph g) {
    // The darker disc sits lower than the face and shows as a rim beneath it. It reaches 1.08 r
    // below the centre, so r = 50 needs 54 units of room there.
    p.circle(cx, cy - r * 0.08, r);
    p.fill(fill.darker(0.35));
    p.circle(cx, cy, r * 0.94);
    p.fillOutlined(fill, r * 0.07, palette::white);
    p.ellipse(cx, cy + r * 0.45, r * 0.6, r * 0.22);
    p.fill(palette::white.withAlpha(0.35));
    glyph(p, g, cx, cy, r * 1.1, palette::white);
}

void Ui::pillButton(const Painter& p, double cx, double cy, double w, double h, const Colour& fill,
                    const std::string& caption, Glyph g) {
    p.roundRect(cx, cy - h * 0.06, w, h, h / 2);
    p.fill(fill.darker(0.35));
    p.roundRect(cx, cy, w * 0.97, h * 0.92, h / 2);
    p.fillOutlined(fill, h * 0.06, palette::white);
    p.roundRect(cx, cy + h * 0.22, w * 0.8, h * 0.22, h * 0.11);
    p.fill(palette::white.withAlpha(0.3));
    if (g != Glyph::None) {
        // The glyph is placed from the left end and the caption moves right and shrinks to make
        // room. For w = 200 and h = 60 the glyph is centred 67 left of cx and the caption 18 right
        // of it.
        glyph(p, g, cx - w / 2 + h * 0.55, cy, h * 0.6, palette::white);
        if (!caption.empty()) p.text(caption, cx + h * 0.3, cy, h * 0.36, palette::white);
    } else if (!caption.empty()) {
        p.text(caption, cx, cy, h * 0.4, palette::white);
    }
}

void Ui::panel(const Painter& p, double cx, double cy, double w, double h, const Colour& band,
               const std::string& title) {
    // Shadow offset, corner radii and insets are fixed world units that don't scale with the
    // panel, so w and h must be well above the 40 taken off for the inner frame.
    p.roundRect(cx + 6, cy - 8, w, h, 36);
    p.fill(palette::black.withAlpha(0.25));
    p.roundRect(cx, cy, w, h, 36);
    p.fillOutlined(palette::cream, 8, band.darker(0.35));
    p.roundRect(cx, cy, w - 40, h - 40, 24);
    p.stroke(band.withAlpha(0.5), 4);
    if (!title.empty()) {
        // The band spans 13 to 77 units below the top edge and is drawn last to cover the inner
        // frame's upper line, which runs at 20.
        p.roundRect(cx, cy + h / 2 - 45, w * 0.7, 64, 32);
        p.fillOutlined(band, 5);
        p.text(title, cx, cy + h / 2 - 45, 30, palette::white);
    }
}

void Ui::background(const Painter& p, const Colour& top, const Colour& bottom, int motif) {
    const Point c = p.centre();
    const double w = p.worldWidth(), h = p.worldHeight();
    p.rect(c.x - w / 2, c.y - h / 2, w, h);
    p.fillVertical(bottom, top, c.y - h / 2, c.y + h / 2);
    // Soft circles and a floor band give each background its own look.
    for (int i = 0; i < 9; ++i) {
        // The remainder wraps each circle back into the world: with w = 852 and motif 0, circle 5
        // gets 865 and lands 13 from the left edge. A negative motif can give negative remainders
        // and push circles outside.
        const double x = c.x - w / 2 + std::fmod(i * 173.0 + motif * 61.0, w);
        const double y = c.y - h / 2 + std::fmod(i * 311.0 + motif * 97.0, h);
        p.circle(x, y, 40 + (i * 37 + motif * 13) % 90);
        p.fill(palette::white.withAlpha(0.12));
    }
    p.rect(c.x - w / 2, c.y - h / 2, w, h * 0.22);
    p.fill(bottom.darker(0.15).withAlpha(0.6));
    for (int i = 0; i < 14; ++i) {
        // Stars are measured down from the top edge and wrap within the upper 60 percent, which
        // keeps their centres above the floor band.
        p.star(c.x - w / 2 + std::fmod(i * 97.0 + motif * 41.0, w),
               c.y + h / 2 - std::fmod(i * 131.0 + motif * 17.0, h * 0.6), 9, 4, 5);
        p.fill(palette::white.withAlpha(0.45));
    }
}

void Ui::tray(const Painter& p, double cy, double h, const Colour& c) {
    const Point ctr = p.centre();
    const double w = p.worldWidth();
    // The extra 40 pushes both side edges 20 units beyond the world, so the tray appears to run
    // off the screen.
    p.roundRect(ctr.x, cy, w + 40, h, 40);
    p.fillOutlined(c, 6, c.darker(0.4));
    p.roundRect(ctr.x, cy + h / 2 - 24, w - 20, 14, 7);
    p.fill(palette::white.withAlpha(0.4));
}

void Ui::tile(const Painter& p, double cx, double cy, double w, double h, const Colour& c, int motif) {
    p.roundRect(cx, cy, w, h, std::min(w, h) * 0.18);
    p.fillOutlined(palette::white, 4, c.darker(0.3));
    const double s = std::min(w, h) * 0.32;
    // The other cases only lay down a path for the shared fill at the end. The heart paints itself
    // and returns early, so it has no darker outline. A negative motif with a non-zero remainder
    // falls to the default.
    switch (motif % 5) {
    case 0:
        p.circle(cx, cy, s);
        break;
    case 1:
        p.star(cx, cy, s * 1.2, s * 0.5, 5);
        break;
    case 2:
        p.roundRect(cx, cy, s * 1.8, s * 1.4, s * 0.3);
        break;
    case 3:
        glyph(p, Glyph::Heart, cx, cy, s * 2.2, c);
        return;
    default:
        p.star(cx, cy, s * 1.2, s * 0.9, 8);
        break;
    }
    p.fillOutlined(c, 3, c.darker(0.35));
}

void Ui::sparkles(const Painter& p, double cx, double cy, double spread, int count, const Colour& c,
                  unsigned seed) {
    // Unsigned arithmetic wraps, which the generator relies on. Adding 1 gives seed 0 a non-zero
    // start.
    unsigned s = seed * 2654435761u + 1;
    for (int i = 0; i < count; ++i) {
        s = s * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so they are shifted out. The remainder
        // 0 to 2000 maps to -1 to 1, filling a square rather than a disc: seed 0 first yields
        // 1083, so dx is 0.083, or 8.3 units at spread 100.
        const double dx = ((s >> 8) % 2001) / 1000.0 - 1;
        s = s * 1664525u + 1013904223u;
        const double dy = ((s >> 8) % 2001) / 1000.0 - 1;
        p.star(cx + dx * spread, cy + dy * spread, 10, 3.5, 4);
        p.fill(c);
    }
}

} // namespace assetgen
