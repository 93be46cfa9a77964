// Salon tools drawn as simple shapes: combs, bottles, scissors, dryer,
// brushes, sprays. Each is drawn centred on a world point.
#pragma once

#include "tools/assetgen/Painter.h"

namespace assetgen {

class Tools {
public:
    static void comb(const Painter& p, double cx, double cy, double w, double h, const Colour& c, int teeth);
    static void bottle(const Painter& p, double cx, double cy, double w, double h, const Colour& c);
    static void scissors(const Painter& p, double cx, double cy, double size, bool open, const Colour& c);
    static void dryer(const Painter& p, double cx, double cy, double size, const Colour& c);
    static void brush(const Painter& p, double cx, double cy, double w, double h, const Colour& tip);
    static void spray(const Painter& p, double cx, double cy, double w, double h, const Colour& c,
                      bool puffing);
    static void bowl(const Painter& p, double cx, double cy, double w, double h, const Colour& c);
    static void towel(const Painter& p, double cx, double cy, double w, double h, const Colour& c);
    static void hand(const Painter& p, double cx, double cy, double size);
    // A wooden spoon standing upright, bowl at the top.
    static void spoon(const Painter& p, double cx, double cy, double w, double h);
};

} // namespace assetgen
