// The hair, drawn parametrically so that every style, styling step and
// colour looks different. The back view lives in the hair world of the hair
// scenes (see Figures.h); the front view frames a Face.
#pragma once

#include "tools/assetgen/Figures.h"

namespace assetgen {

struct HairBack {
    int style = 0;     // 0 the long untidy hair, 1..6 the hairstyles
    double t = 1;      // styling progress towards the style, 0..1
    Colour colour;     // hair colour
    double mess = 0.3; // 0 tidy .. 1 wild strands
    bool wet = false;
};

enum class HairFront { Full, Bangs };

class HairLook {
public:
    // Number of styling steps N of each style (1..6).
    static int steps(int style);
    static void drawBack(const Painter& p, const HairBack& hair);
    // The style's feature alone (braid, bun, pigtails, curls), as drawBack
    // draws it over the hair mass; for art that lays marks between the two.
    static void drawFeature(const Painter& p, const HairBack& hair);
    // The outline of the back-view hair mass as the current path (for clipping overlays).
    static void backPath(const Painter& p, const HairBack& hair);
    static void drawFront(const Painter& p, int style, const Colour& colour, const Face& f, HairFront part);
};

} // namespace assetgen
