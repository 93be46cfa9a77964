// The shared vocabulary of the placeholder art: buttons with glyphs, tool
// icons, scenic backgrounds and popup panels, all in one palette. Every
// function draws into the painter's world around a given centre.
#pragma once

#include "tools/assetgen/Painter.h"

#include <string>

namespace assetgen {

// Full-screen pictures cover the visible area of the tallest (1080 x 2340)
// and the widest (1536 x 2048) window the game fits, in design units.
inline constexpr int kScreenW = 852, kScreenH = 1388;
inline constexpr double kScreenCx = 320, kScreenCy = 568;

enum class Glyph {
    None,
    Play,
    Home,
    Next,
    Prev,
    Up,
    Down,
    Back,
    SoundOn,
    SoundOff,
    Gear,
    Video,
    Close,
    Check,
    Lock,
    More,
    Ad,
    Camera,
    Star,
    Heart,
    Drop,
    Comb,
    Scissors,
    Polish,
    Lipstick,
    Dress,
    Question
};

class Ui {
public:
    static void glyph(const Painter& p, Glyph g, double cx, double cy, double size, const Colour& c);
    // A round or rounded-square button with a glyph.
    static void roundButton(const Painter& p, double cx, double cy, double r, const Colour& fill, Glyph g);
    static void pillButton(const Painter& p, double cx, double cy, double w, double h, const Colour& fill,
                           const std::string& caption, Glyph g = Glyph::None);
    // A popup panel with a title band.
    static void panel(const Painter& p, double cx, double cy, double w, double h, const Colour& band,
                      const std::string& title);
    // A scenic full-screen background: gradient sky, soft shapes, a floor.
    static void background(const Painter& p, const Colour& top, const Colour& bottom, int motif);
    // A tool tray backdrop across the bottom of the screen.
    static void tray(const Painter& p, double cy, double h, const Colour& c);
    // A generic item: a rounded tile with a motif shape in the given colour.
    static void tile(const Painter& p, double cx, double cy, double w, double h, const Colour& c, int motif);
    static void sparkles(const Painter& p, double cx, double cy, double spread, int count, const Colour& c,
                         unsigned seed);
};

} // namespace assetgen
