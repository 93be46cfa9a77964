/*
 * Draws vector shapes and text onto a cairo image and returns it as RGBA bytes or PNG. Callers
 * work in a world with y pointing up, which applyWorld maps to pixels. Shape methods only add to
 * the current path; a fill or stroke then paints that path and uses it up, except for
 * fillPreserve. The methods are const, yet they share and change the context's state, so a dash
 * pattern or fill rule set from outside lasts until it is reset.
 */
#include "tools/assetgen/Painter.h"

#include "tools/assetgen/LabelFont.h"
#include "tools/assetgen/PngWriter.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

// Puts the world's origin at the lower left corner with one unit per pixel.
Painter::Painter(int width, int height) : Painter(width, height, width / 2.0, height / 2.0, 1.0) {}

Painter::Painter(int width, int height, double cx, double cy, double scale)
    : width_(std::max(1, width)), height_(std::max(1, height)), cx_(cx), cy_(cy), scale_(scale) {
    // Uses the clamped members, not the parameters, so a zero or negative size still gives a 1 x 1
    // image.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    applyWorld();
}

Painter::~Painter() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// Cairo applies the last transform first: a point is moved relative to the centre, scaled and
// flipped, then moved to the image's middle. On a default 100 x 100 painter, (0, 0) becomes (-50,
// -50), then (-50, 50), then pixel (0, 100), the lower left corner.
void Painter::applyWorld() const {
    cairo_identity_matrix(cr_);
    cairo_translate(cr_, width_ / 2.0, height_ / 2.0);
    cairo_scale(cr_, scale_, -scale_);
    cairo_translate(cr_, -cx_, -cy_);
}

void Painter::setColour(const Colour& c) const {
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
}

// Takes the lower left corner, unlike roundRect, which takes the centre.
void Painter::rect(double x, double y, double w, double h) const {
    cairo_rectangle(cr_, x, y, w, h);
}

void Painter::roundRect(double cx, double cy, double w, double h, double radius) const {
    // Capping the radius at half the shorter side keeps the corner arcs from overlapping; 18 x 50
    // with radius 9 becomes a capsule.
    const double r = std::min({radius, w / 2, h / 2});
    const double x0 = cx - w / 2, x1 = cx + w / 2, y0 = cy - h / 2, y1 = cy + h / 2;
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x1 - r, y0 + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x1 - r, y1 - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x0 + r, y1 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Painter::ellipse(double cx, double cy, double rx, double ry) const {
    // A zero scale could not be inverted and would put the context into an error state, so an
    // empty ellipse adds nothing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    // The scale is undone before any stroke, so the outline keeps an even width instead of being
    // stretched with the ellipse.
    cairo_restore(cr_);
}

void Painter::polygon(const std::vector<Point>& points) const {
    if (points.empty()) return;
    cairo_new_sub_path(cr_);
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_close_path(cr_);
}

// Joins the points with a smooth Catmull-Rom curve, written as Bezier segments that pass through
// each point. Neighbours past the ends repeat the end point, or wrap round when closed. For the
// open points (0, 0), (6, 0), (12, 6), the first segment gets the control points (1, 0) and (4,
// -1). Fewer than two points add nothing.
void Painter::curve(const std::vector<Point>& p, bool closed) const {
    const std::size_t n = p.size();
    if (n < 2) return;
    auto at = [&](long i) -> const Point& {
        if (closed) return p[static_cast<std::size_t>(((i % static_cast<long>(n)) + n) % n)];
        return p[static_cast<std::size_t>(std::clamp<long>(i, 0, static_cast<long>(n) - 1))];
    };
    cairo_new_sub_path(cr_);
    cairo_move_to(cr_, p[0].x, p[0].y);
    const long segments = closed ? static_cast<long>(n) : static_cast<long>(n) - 1;
    for (long i = 0; i < segments; ++i) {
        const Point &p0 = at(i - 1), &p1 = at(i), &p2 = at(i + 1), &p3 = at(i + 2);
        cairo_curve_to(cr_, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6,
                       p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    if (closed) cairo_close_path(cr_);
}

void Painter::star(double cx, double cy, double outer, double inner, int points, double rotation) const {
    std::vector<Point> pts;
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        // The first tip points straight up and the corners alternate between outer and inner
        // radius; five points give steps of 36 degrees.
        const double a = rotation + M_PI / 2 + i * M_PI / points;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    polygon(pts);
}

void Painter::fill(const Colour& c) const {
    setColour(c);
    cairo_fill(cr_);
}

void Painter::fillPreserve(const Colour& c) const {
    setColour(c);
    cairo_fill_preserve(cr_);
}

void Painter::stroke(const Colour& c, double width) const {
    setColour(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

// The outline is centred on the edge and painted last, so its inner half covers the fill.
void Painter::fillOutlined(const Colour& c, double width, const Colour& outline) const {
    fillPreserve(c);
    stroke(outline, width);
}

void Painter::fillVertical(const Colour& bottom, const Colour& top, double y0, double y1) const {
    cairo_pattern_t* pat = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pat, 0, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_pattern_add_color_stop_rgba(pat, 1, top.r, top.g, top.b, top.a);
    cairo_set_source(cr_, pat);
    cairo_fill(cr_);
    // The context holds its own reference to the pattern, so this drops only ours.
    cairo_pattern_destroy(pat);
}

void Painter::fillRadial(const Colour& inner, const Colour& outer, double cx, double cy, double r) const {
    cairo_pattern_t* pat = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(pat, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(pat, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr_, pat);
    cairo_fill(cr_);
    cairo_pattern_destroy(pat);
}

// Makes the path's area transparent again. Save and restore confine the clear operator to this one
// fill.
void Painter::clearPath() const {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Painter::paintAll(const Colour& c) const {
    setColour(c);
    cairo_paint(cr_);
}

// Centres the text's ink on a world point, with the size in pixels whatever the world's scale.
// Call it with no path pending, as that would be painted along with the letters.
void Painter::text(const std::string& s, double x, double y, double size, const Colour& fillColour,
                   const Colour& outline) const {
    cairo_save(cr_);
    double px = x, py = y;
    cairo_user_to_device(cr_, &px, &py);
    // Without the identity matrix the flipped y axis would turn the letters upside down.
    cairo_identity_matrix(cr_);
    LabelFont::apply(cr_, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, s.c_str(), &ext);
    cairo_move_to(cr_, px - ext.width / 2 - ext.x_bearing, py - ext.height / 2 - ext.y_bearing);
    cairo_text_path(cr_, s.c_str());
    setColour(outline);
    cairo_set_line_width(cr_, std::max(1.5, size / 7));
    // The outline goes first and the fill then covers its inner half, so the letters keep their
    // full weight.
    cairo_stroke_preserve(cr_);
    setColour(fillColour);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Painter::label(const std::string& s, int row) const {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    LabelFont::apply(cr_, 10);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, s.c_str(), &ext);
    // Fit the name into 90 % of the width, at most 22 pixels high (and at least 6).
    double size = std::clamp(10 * 0.9 * width_ / std::max(1.0, ext.x_advance), 6.0, 22.0);
    // Low pictures get smaller text, even below 6: a height of 20 allows 5.
    size = std::min(size, height_ / 4.0);
    // The world matrix must be back before the conversion below, because text() expects world
    // coordinates. Row 0 is the lowest line and higher rows stack upward.
    cairo_restore(cr_);
    cairo_save(cr_);
    double x = width_ / 2.0, y = height_ - size * (0.9 + 1.2 * row);
    cairo_device_to_user(cr_, &x, &y);
    text(s, x, y, size, palette::white, palette::plum);
    cairo_restore(cr_);
}

std::vector<std::uint8_t> Painter::rgba() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Cairo stores colours multiplied by alpha, while the output needs them plain: red 64
            // at alpha 128 becomes 128. Fully transparent pixels skip the division and become
            // zero.
            if (a != 0 && a != 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            } else if (a == 0) {
                r = g = b = 0;
            }
            dst[x * 4 + 0] = static_cast<std::uint8_t>(r);
            dst[x * 4 + 1] = static_cast<std::uint8_t>(g);
            dst[x * 4 + 2] = static_cast<std::uint8_t>(b);
            dst[x * 4 + 3] = static_cast<std::uint8_t>(a);
        }
    }
    return out;
}

std::vector<std::uint8_t> Painter::png() const {
    return encodePng(width_, height_, rgba());
}

} // namespace assetgen
