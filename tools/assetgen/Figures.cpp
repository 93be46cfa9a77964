/*
 * Draws the girls' bodies, heads, faces, hands and nail outlines from layered vector shapes, in
 * coordinates whose y grows upwards. Colours follow from the girl's number, and no state is kept
 * between calls. Painting order does much of the modelling: a later part hides the joins of
 * earlier ones, as the slip hides the tops of the legs. bust and bodyFront finish with face, which
 * scales itself to the Face it gets, while nailPath leaves a path for its caller to paint.
 */
#include "tools/assetgen/Figures.h"

#include <cmath>

namespace assetgen {
namespace {

// Strokes one line twice, first plum and 5 wider, then in the colour, which leaves a rim of 2.5 on
// either side. The first stroke has to preserve the path: a plain cairo_stroke clears it, and the
// second pass would draw nothing.
void limb(const Painter& p, Point a, Point b, double width, const Colour& c) {
    cairo_t* cr = p.cr();
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    p.setColour(palette::plum);
    cairo_set_line_width(cr, width + 5);
    cairo_stroke_preserve(cr);
    p.setColour(c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

} // namespace

void Figures::girlBack(const Painter& p, int girl) {
    const Colour skin = skinColour(girl);
    const Colour top = outfitColour(girl);
    // Shoulders and back in the girl's top.
    p.polygon({{20, 0}, {40, 420}, {120, 540}, {240, 590}, {390, 590}, {510, 540}, {590, 420}, {610, 0}});
    p.fillOutlined(top, 4);
    p.roundRect(315, 300, 260, 40, 20);
    p.fill(top.darker(0.12));
    // Neck and head from behind.
    p.roundRect(315, 620, 110, 140, 40);
    p.fillOutlined(skin, 3);
    p.ellipse(172, 800, 22, 36);
    p.fillOutlined(skin, 3);
    p.ellipse(458, 800, 22, 36);
    p.fillOutlined(skin, 3);
    p.ellipse(315, 820, 142, 170);
    p.fillOutlined(skin.darker(0.05), 3);
}

// f.at scales positions, but radii and line widths need their own factor s, or the parts no longer
// fit together at the 0.575 scale of kDressFace.
void Figures::face(const Painter& p, int girl, const Face& f, bool holes) {
    const Colour skin = skinColour(girl);
    const double s = f.s;
    Point l = f.at(-152, 20), r = f.at(152, 20);
    p.ellipse(l.x, l.y, 24 * s, 40 * s);
    p.fillOutlined(skin, 3 * s);
    p.ellipse(r.x, r.y, 24 * s, 40 * s);
    p.fillOutlined(skin, 3 * s);
    p.ellipse(f.c.x, f.c.y, 150 * s, 190 * s);
    p.fillOutlined(skin, 3 * s);
    // Nose and natural lips; lip width differs per girl.
    Point n = f.at(0, 0);
    p.curve({{n.x - 8 * s, n.y + 20 * s}, {n.x - 12 * s, n.y - 15 * s}, {n.x + 8 * s, n.y - 18 * s}}, false);
    p.stroke(skin.darker(0.3), 3 * s);
    // Half the lip width: 40 for girl 1 and 52 for girl 3 at scale 1; girl 2 at scale 0.575 gets
    // 46 * 0.575 = 26.45.
    const double lw = (34 + 6 * girl) * s;
    Point m = f.at(0, -95);
    p.ellipse(m.x, m.y, lw, 13 * s);
    p.fill(skin.mix(palette::rose, 0.35));
    cairo_move_to(p.cr(), m.x - lw, m.y);
    cairo_line_to(p.cr(), m.x + lw, m.y);
    p.stroke(skin.darker(0.4), 2 * s);
    // Eye holes with a lid line above them.
    for (int side = -1; side <= 1; side += 2) {
        Point e = f.at(75 * side, 70);
        p.ellipse(e.x, e.y, 40 * s, 24 * s);
        if (holes) {
            p.clearPath();
        } else {
            p.fill(palette::white);
            // irises paints both eyes on each call, so the clip limits this pass to the eye at e.
            // The restore lifts it again before the outline and the other side.
            p.save();
            p.ellipse(e.x, e.y, 40 * s, 24 * s);
            p.clipPath();
            irises(p, f, hex(0x6D4C41));
            p.restore();
        }
        p.ellipse(e.x, e.y, 40 * s, 24 * s);
        p.stroke(palette::plum, 3 * s);
    }
}

// The whites reach 46 by 30 while the holes cut by face are 40 by 24, so a margin of 6 stays
// behind the skin and no gap shows at the edge.
void Figures::eyeWhites(const Painter& p, const Face& f) {
    for (int side = -1; side <= 1; side += 2) {
        Point e = f.at(75 * side, 70);
        p.ellipse(e.x, e.y, 46 * f.s, 30 * f.s);
        p.fill(palette::white);
    }
}

void Figures::irises(const Painter& p, const Face& f, const Colour& colour) {
    for (int side = -1; side <= 1; side += 2) {
        Point e = f.at(75 * side, 68);
        p.circle(e.x, e.y, 19 * f.s);
        p.fillOutlined(colour, 2 * f.s, colour.darker(0.5));
        p.circle(e.x, e.y, 8 * f.s);
        p.fill(palette::black);
        p.circle(e.x + 6 * f.s, e.y + 6 * f.s, 5 * f.s);
        p.fill(palette::white);
    }
}

void Figures::bust(const Painter& p, int girl) {
    const Colour skin = skinColour(girl);
    p.roundRect(243, 470, 120, 200, 40);
    p.fillOutlined(skin, 3);
    p.polygon(
        {{-40, -220}, {-30, 250}, {40, 350}, {180, 400}, {306, 400}, {446, 350}, {516, 250}, {526, -220}});
    p.fillOutlined(skin, 4);
    p.polygon(
        {{-40, -220}, {-20, 180}, {60, 250}, {180, 300}, {306, 300}, {426, 250}, {506, 180}, {526, -220}});
    p.fillOutlined(outfitColour(girl), 4);
    face(p, girl, kMakeupFace);
}

void Figures::bodyFront(const Painter& p, int girl, bool holes) {
    const Colour skin = skinColour(girl);
    // Legs.
    limb(p, {470, 880}, {462, 170}, 70, skin);
    limb(p, {562, 880}, {574, 170}, 70, skin);
    // Upper arms under the sleeves.
    limb(p, {380, 1280}, {350, 1080}, 52, skin);
    limb(p, {652, 1280}, {682, 1080}, 52, skin);
    // Torso and a plain slip.
    p.polygon({{380, 1300}, {652, 1300}, {610, 1080}, {650, 900}, {382, 900}, {422, 1080}});
    p.fillOutlined(skin, 4);
    p.polygon({{420, 1250}, {612, 1250}, {600, 1080}, {640, 780}, {392, 780}, {432, 1080}});
    p.fillOutlined(palette::white.mix(outfitColour(girl), 0.25), 4);
    p.roundRect(516, 1360, 64, 110, 24);
    p.fillOutlined(skin, 3);
    face(p, girl, kDressFace, holes);
}

// Kept apart from bodyFront so that a dress can be drawn between body and arms. The forearms start
// at y 1090, 10 above the end of the upper arms and at the same x, which closes the elbow.
void Figures::armsFront(const Painter& p, int girl) {
    const Colour skin = skinColour(girl);
    limb(p, {350, 1090}, {330, 900}, 46, skin);
    limb(p, {682, 1090}, {702, 900}, 46, skin);
    p.ellipse(328, 872, 30, 38);
    p.fillOutlined(skin, 3);
    p.ellipse(704, 872, 30, 38);
    p.fillOutlined(skin, 3);
}

void Figures::bodyBack(const Painter& p, int girl) {
    const Colour skin = skinColour(girl);
    limb(p, {470, 880}, {462, 170}, 70, skin);
    limb(p, {562, 880}, {574, 170}, 70, skin);
    limb(p, {380, 1280}, {340, 900}, 50, skin);
    limb(p, {652, 1280}, {692, 900}, 50, skin);
    p.polygon({{380, 1300}, {652, 1300}, {610, 1080}, {650, 900}, {382, 900}, {422, 1080}});
    p.fillOutlined(skin, 4);
    p.roundRect(516, 1360, 64, 110, 24);
    p.fillOutlined(skin, 3);
    // Same head as in front: 150 * 0.575 and 190 * 0.575 give about 86 and 109, so a change to
    // kDressFace has to be repeated here.
    p.ellipse(516, 1505, 86, 109);
    p.fillOutlined(skin.darker(0.05), 3);
}

void Figures::hand(const Painter& p, int girl) {
    const Colour skin = skinColour(girl);
    // Forearm, tilted down to the left, then palm and fingers.
    p.polygon({{60, -260}, {250, -260}, {275, 330}, {95, 330}});
    p.fillOutlined(skin, 4);
    for (std::size_t i = 0; i < kNailTips.size(); ++i) {
        const double width = i == 0 ? 52 : (i == 4 ? 70 : 64);
        limb(p, kFingerBases[i], kNailTips[i], width, skin);
    }
    p.ellipse(205, 520, 150, 200);
    p.fillOutlined(skin, 4);
    p.ellipse(205, 520, 146, 196);
    p.fill(skin);
    // Paints the fingers again without a rim, which wipes out the palm's outline where they join
    // it. The widths must equal those of the first loop: wider strokes would eat into the plum
    // rims, narrower ones would leave traces of the outline.
    for (std::size_t i = 0; i < kNailTips.size(); ++i) {
        const double width = i == 0 ? 52 : (i == 4 ? 70 : 64);
        cairo_move_to(p.cr(), kFingerBases[i].x, kFingerBases[i].y);
        cairo_line_to(p.cr(), kNailTips[i].x, kNailTips[i].y);
        p.setColour(skin);
        cairo_set_line_width(p.cr(), width);
        cairo_stroke(p.cr());
    }
}

// Adds the nail to the current path and paints nothing. A set outside 0..8 falls back to the round
// nail of set 0; tip must lie in 0..4, as it indexes both arrays directly.
void Figures::nailPath(const Painter& p, int set, int tip) {
    const Point t = kNailTips[static_cast<std::size_t>(tip)];
    const Point b = kFingerBases[static_cast<std::size_t>(tip)];
    // Turns the nail's +y axis to point from finger base to tip. For the thumb the offset is (113,
    // 204), an angle of about 61 degrees, so the nail turns by about -29.
    const double angle = std::atan2(t.y - b.y, t.x - b.x) - M_PI / 2;
    const double w = tip == 0 ? 17 : (tip == 4 ? 24 : 21); // half width
    // Length and tip shape per nail set: round, oval, square, almond,
    // stiletto, coffin, long square, long round, squoval.
    static constexpr double lengths[9] = {40, 48, 44, 54, 64, 58, 62, 60, 46};
    const double len = lengths[set < 0 || set > 8 ? 0 : set];
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_translate(cr, t.x, t.y);
    cairo_rotate(cr, angle);
    // Nail-local space: x across the finger, y along it; the tip end lies at y = +10.
    const double base = 10 - len;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, -w, base + 8);
    switch (set) {
    case 2:
    case 6:
    case 8:
        cairo_line_to(cr, -w, 10 - (set == 8 ? 6 : 0));
        if (set == 8)
            cairo_curve_to(cr, -w, 12, w, 12, w, 4);
        else
            cairo_line_to(cr, w, 10);
        break;
    case 3:
        cairo_curve_to(cr, -w, 0, -w * 0.4, 10, 0, 14);
        cairo_curve_to(cr, w * 0.4, 10, w, 0, w, base + 8);
        break;
    case 4:
        cairo_line_to(cr, 0, 16);
        break;
    case 5:
        cairo_line_to(cr, -w * 0.55, 10);
        cairo_line_to(cr, w * 0.55, 10);
        break;
    default:
        cairo_curve_to(cr, -w, 10 + w * 0.6, w, 10 + w * 0.6, w, base + 8);
        break;
    }
    // Draws the right side of the square, stiletto and coffin shapes; after the curved ones the
    // pen is already here and the segment has no length.
    cairo_line_to(cr, w, base + 8);
    cairo_curve_to(cr, w, base - 2, -w, base - 2, -w, base + 8);
    cairo_close_path(cr);
    // Restoring undoes the transform but not the path, whose points were converted as they were
    // added, so the caller can fill or stroke the nail in its own space.
    cairo_restore(cr);
}

} // namespace assetgen
