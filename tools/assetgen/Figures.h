// The girls and their parts, drawn in the worlds the scenes place them in:
//  - the hair world of the hair scenes (girl seen from behind, head centre
//    near (315, 800), the hair canvas centred on (310, 720));
//  - the makeup world (a close front view, face centred on (243, 720));
//  - the dress-up world, the character picture's own pixels (a full figure,
//    1032 x 1720, face centred on (516, 1505));
//  - the nail world (a hand, nail tips at the fingertip sparkle points).
#pragma once

#include "tools/assetgen/Painter.h"

#include <array>

namespace assetgen {

struct Face {
    Point c;      // face centre
    double s = 1; // 1 in the makeup world
    [[nodiscard]] Point at(double dx, double dy) const { return {c.x + dx * s, c.y + dy * s}; }
};

inline constexpr Face kMakeupFace{{243, 720}, 1.0};
inline constexpr Face kDressFace{{516, 1505}, 0.575};
inline constexpr double kDressWidth = 1032, kDressHeight = 1720;
// Nail tips of the nail world, little finger to thumb, and where each finger starts.
inline constexpr std::array<Point, 5> kNailTips{{{66, 862}, {140, 980}, {235, 1019}, {335, 969}, {431, 674}}};
inline constexpr std::array<Point, 5> kFingerBases{
    {{100, 640}, {150, 690}, {218, 700}, {296, 690}, {318, 470}}};

class Figures {
public:
    // Hair world: head, neck and shoulders from behind, no hair.
    static void girlBack(const Painter& p, int girl);
    // Skin of a front face with ears, nose and natural lips; the eyes are
    // cut out so that eye layers drawn behind show through.
    // With holes false the eyes (brown) are painted in instead, for composites.
    static void face(const Painter& p, int girl, const Face& f, bool holes = true);
    static void eyeWhites(const Painter& p, const Face& f);
    static void irises(const Painter& p, const Face& f, const Colour& colour);
    // Makeup world: neck, shoulders and top below the face.
    static void bust(const Painter& p, int girl);
    // Dress-up world: the whole figure in a plain slip, without hair and hands.
    static void bodyFront(const Painter& p, int girl, bool holes = true);
    static void armsFront(const Painter& p, int girl);
    static void bodyBack(const Painter& p, int girl);
    // Nail world: the hand; its nails are drawn by the nail layers.
    static void hand(const Painter& p, int girl);
    // The outline of nail `tip` (0..4) in nail set `set` (0..8), as a path.
    static void nailPath(const Painter& p, int set, int tip);
};

} // namespace assetgen
