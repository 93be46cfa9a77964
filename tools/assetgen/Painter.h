// A picture being drawn with cairo. Drawing happens in world coordinates
// (y up, like the engine): the picture is a w x h pixel window onto the world
// centred on (cx, cy), at `scale` pixels per world unit. Pictures that must
// sit on one another in the game share the world they are drawn in, so they
// register wherever their windows are.
#pragma once

#include "tools/assetgen/Palette.h"

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Point {
    double x = 0, y = 0;
};

class Painter {
public:
    // A picture whose world is its own pixels, origin at the bottom left.
    Painter(int width, int height);
    // A window of width x height pixels onto the world, centred on (cx, cy).
    Painter(int width, int height, double cx, double cy, double scale = 1.0);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    [[nodiscard]] cairo_t* cr() const { return cr_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    // The world point at the window's centre and the world size of the window.
    [[nodiscard]] Point centre() const { return {cx_, cy_}; }
    [[nodiscard]] double worldWidth() const { return width_ / scale_; }
    [[nodiscard]] double worldHeight() const { return height_ / scale_; }

    void setColour(const Colour& c) const;
    // Paths in world coordinates; fill/stroke take the current path.
    void rect(double x, double y, double w, double h) const;
    void roundRect(double cx, double cy, double w, double h, double radius) const;
    void ellipse(double cx, double cy, double rx, double ry) const;
    void circle(double cx, double cy, double r) const { ellipse(cx, cy, r, r); }
    void polygon(const std::vector<Point>& points) const;
    // A smooth closed or open curve through the points (Catmull-Rom).
    void curve(const std::vector<Point>& points, bool closed) const;
    void star(double cx, double cy, double outer, double inner, int points, double rotation = 0) const;

    void fill(const Colour& c) const;
    void fillPreserve(const Colour& c) const;
    void stroke(const Colour& c, double width) const;
    // Fill with an outline of `outline` (plum by default) `width` wide.
    void fillOutlined(const Colour& c, double width = 3, const Colour& outline = palette::plum) const;
    // Vertical gradient over the world rectangle [y0, y1], top colour at y1.
    void fillVertical(const Colour& bottom, const Colour& top, double y0, double y1) const;
    void fillRadial(const Colour& inner, const Colour& outer, double cx, double cy, double r) const;
    // Clears the current path to transparent.
    void clearPath() const;

    void paintAll(const Colour& c) const;
    // Text centred on a world point; size in pixels.
    void text(const std::string& s, double x, double y, double size, const Colour& fill,
              const Colour& outline = palette::plum) const;
    // The short-name label, at the bottom of the picture, row 0 upwards.
    void label(const std::string& s, int row = 0) const;

    // Draws `draw` with the world point (wx, wy) mapped onto the current
    // point (x, y), scaled by s: a small copy of another world.
    template <class F> void inset(double wx, double wy, double x, double y, double s, F&& draw) const {
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        cairo_scale(cr_, s, s);
        cairo_translate(cr_, -wx, -wy);
        draw();
        cairo_restore(cr_);
    }
    // Limits drawing to the current path until the matching restore().
    void clipPath() const { cairo_clip(cr_); }

    void save() const { cairo_save(cr_); }
    void restore() const { cairo_restore(cr_); }

    // Straight-alpha RGBA, rows top first.
    [[nodiscard]] std::vector<std::uint8_t> rgba() const;
    [[nodiscard]] std::vector<std::uint8_t> png() const;

private:
    void applyWorld() const;

    int width_, height_;
    double cx_, cy_, scale_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

} // namespace assetgen
