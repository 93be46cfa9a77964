// The styling steps of the six hairstyles and the fixed points the styling
// scene places things on. The scene shows the guide arrows from these tables
// and the asset generator draws each step's hair frame from the same tables,
// so a frame changes exactly where its arrow was traced.
//
// Positions are layout positions in the hair layer (design units of the
// 640 x 1136 frame); rotations are in degrees, positive clockwise; dot
// positions are in the arrow picture's own unscaled pixels, y up.
#pragma once

#include <array>
#include <span>

namespace salon::hair {

struct StylePoint {
    float x = 0, y = 0;
};

// How arrow 2 and its dots are turned for a step (arrow 1 is never mirrored).
enum class Mirror {
    None,
    LeftRight,     // the narrow left-right mirror of style 5
    TopBottom,     // style 4
    LeftRightWide, // the left-right mirror of style 6's curls
};

struct StyleStep {
    int arrow = 1;      // arrow kind 1 (straight, 5 dots) or 2 (U-shaped, 10 dots)
    float rotation = 0; // degrees clockwise
    StylePoint at;      // arrow centre; kNoArrow for a step done without one
    Mirror mirror = Mirror::None;
};

// The entry of a step that a tool other than the comb does (style 3, step 2).
inline constexpr StylePoint kNoArrow{100000, 100000};

inline constexpr int kStyles = 6;
inline constexpr int kArrowDots[3] = {0, 5, 10};

// Dots 1 .. n of each arrow (index 0 is dot 1); dot 0 is a sentinel with no place.
inline constexpr std::array<StylePoint, 5> kArrow1Dots{{{45, 37}, {44, 68}, {44, 99}, {44, 130}, {44, 166}}};
inline constexpr std::array<std::array<StylePoint, 10>, 4> kArrow2Dots{{
    // plain
    {{{51, 146},
      {27, 123},
      {19, 89},
      {28, 56},
      {52, 32},
      {86, 23},
      {117, 32},
      {140, 56},
      {150, 88},
      {149, 126}}},
    // mirrored left-right (style 5)
    {{{139, 146},
      {164, 122},
      {174, 89},
      {164, 55},
      {139, 32},
      {107, 24},
      {75, 33},
      {51, 57},
      {42, 89},
      {43, 125}}},
    // mirrored top-bottom (style 4)
    {{{50, 21},
      {27, 44},
      {19, 77},
      {30, 111},
      {53, 137},
      {86, 145},
      {119, 136},
      {143, 111},
      {150, 80},
      {148, 42}}},
    // mirrored left-right (style 6)
    {{{142, 145},
      {165, 121},
      {173, 87},
      {165, 54},
      {139, 29},
      {107, 21},
      {75, 29},
      {51, 52},
      {43, 88},
      {43, 125}}},
}};

inline constexpr std::array<StyleStep, 13> kStyle1Steps{{
    {1, 180, {322, 927}, Mirror::None},
    {1, 120, {257, 894}, Mirror::None},
    {1, 200, {374, 883}, Mirror::None},
    {1, 180, {316, 883}, Mirror::None},
    {1, 180, {329, 785}, Mirror::None},
    {1, 180, {331, 726}, Mirror::None},
    {1, 180, {329, 678}, Mirror::None},
    {1, 180, {327, 626}, Mirror::None},
    {1, 180, {331, 566}, Mirror::None},
    {1, 180, {328, 514}, Mirror::None},
    {1, 180, {327, 493}, Mirror::None},
    {1, 180, {328, 456}, Mirror::None},
    {1, 180, {325, 406}, Mirror::None},
}};
inline constexpr std::array<StyleStep, 35> kStyle2Steps{{
    {1, 180, {318, 1010}, Mirror::None}, {1, 110, {250, 975}, Mirror::None},
    {1, 140, {228, 935}, Mirror::None},  {1, 140, {212, 875}, Mirror::None},
    {1, 140, {200, 815}, Mirror::None},  {1, 140, {192, 755}, Mirror::None},
    {1, 120, {262, 915}, Mirror::None},  {1, 120, {250, 855}, Mirror::None},
    {1, 120, {240, 795}, Mirror::None},  {1, 120, {232, 735}, Mirror::None},
    {1, 200, {396, 975}, Mirror::None},  {1, 200, {412, 915}, Mirror::None},
    {1, 200, {422, 855}, Mirror::None},  {1, 200, {428, 795}, Mirror::None},
    {1, 200, {432, 735}, Mirror::None},  {1, 210, {380, 925}, Mirror::None},
    {1, 210, {392, 865}, Mirror::None},  {1, 210, {400, 805}, Mirror::None},
    {1, 210, {405, 745}, Mirror::None},  {2, 0, {312, 790}, Mirror::None},
    {2, 0, {312, 735}, Mirror::None},    {2, 0, {312, 680}, Mirror::None},
    {2, 0, {312, 625}, Mirror::None},    {2, 0, {312, 570}, Mirror::None},
    {1, 180, {314, 700}, Mirror::None},  {1, 180, {310, 668}, Mirror::None},
    {1, 180, {314, 636}, Mirror::None},  {1, 180, {310, 604}, Mirror::None},
    {1, 180, {314, 572}, Mirror::None},  {1, 180, {310, 540}, Mirror::None},
    {1, 180, {314, 508}, Mirror::None},  {1, 180, {310, 476}, Mirror::None},
    {1, 180, {314, 444}, Mirror::None},  {1, 180, {310, 412}, Mirror::None},
    {1, 180, {313, 380}, Mirror::None},
}};
inline constexpr std::array<StyleStep, 23> kStyle3Steps{{
    {1, 180, {318, 1005}, Mirror::None}, {1, 0, {100000, 100000}, Mirror::None},
    {1, 200, {392, 965}, Mirror::None},  {1, 220, {410, 905}, Mirror::None},
    {1, 220, {420, 845}, Mirror::None},  {1, 220, {425, 785}, Mirror::None},
    {1, 180, {300, 800}, Mirror::None},  {1, 180, {340, 783}, Mirror::None},
    {1, 180, {300, 766}, Mirror::None},  {1, 180, {340, 749}, Mirror::None},
    {1, 180, {300, 732}, Mirror::None},  {1, 180, {340, 715}, Mirror::None},
    {1, 180, {300, 698}, Mirror::None},  {1, 180, {340, 681}, Mirror::None},
    {1, 180, {318, 664}, Mirror::None},  {1, 120, {222, 935}, Mirror::None},
    {1, 220, {402, 935}, Mirror::None},  {1, 120, {214, 865}, Mirror::None},
    {1, 220, {410, 865}, Mirror::None},  {1, 120, {210, 795}, Mirror::None},
    {1, 220, {414, 795}, Mirror::None},  {1, 120, {212, 725}, Mirror::None},
    {1, 220, {412, 725}, Mirror::None},
}};
inline constexpr std::array<StyleStep, 18> kStyle4Steps{{
    {1, 180, {315, 1010}, Mirror::None},
    {1, 200, {372, 985}, Mirror::None},
    {1, 160, {258, 985}, Mirror::None},
    {1, 220, {405, 935}, Mirror::None},
    {1, 140, {222, 935}, Mirror::None},
    {1, 220, {425, 865}, Mirror::None},
    {1, 140, {202, 865}, Mirror::None},
    {1, 280, {372, 790}, Mirror::None},
    {1, 80, {255, 790}, Mirror::None},
    {1, 290, {382, 725}, Mirror::None},
    {1, 70, {245, 725}, Mirror::None},
    {1, 290, {390, 665}, Mirror::None},
    {1, 70, {236, 665}, Mirror::None},
    {1, -10, {170, 640}, Mirror::None},
    {1, 10, {458, 640}, Mirror::None},
    {2, 0, {314, 585}, Mirror::None},
    {1, 180, {314, 875}, Mirror::TopBottom},
    {2, 260, {445, 770}, Mirror::TopBottom},
}};
inline constexpr std::array<StyleStep, 25> kStyle5Steps{{
    {1, 180, {315, 1010}, Mirror::None},   {1, 200, {372, 985}, Mirror::None},
    {1, 160, {258, 985}, Mirror::None},    {1, 220, {405, 935}, Mirror::None},
    {1, 140, {222, 935}, Mirror::None},    {1, 220, {425, 865}, Mirror::None},
    {1, 140, {202, 865}, Mirror::None},    {1, 280, {372, 790}, Mirror::None},
    {1, 80, {255, 790}, Mirror::None},     {1, 290, {382, 725}, Mirror::None},
    {1, 70, {245, 725}, Mirror::None},     {1, 290, {390, 665}, Mirror::None},
    {1, 70, {236, 665}, Mirror::None},     {1, -10, {175, 690}, Mirror::None},
    {1, 10, {452, 690}, Mirror::None},     {2, 0, {187, 650}, Mirror::None},
    {2, 0, {437, 650}, Mirror::LeftRight}, {2, 0, {187, 590}, Mirror::LeftRight},
    {2, 0, {437, 590}, Mirror::LeftRight}, {2, 0, {187, 530}, Mirror::LeftRight},
    {2, 0, {437, 530}, Mirror::LeftRight}, {2, 0, {187, 470}, Mirror::LeftRight},
    {2, 0, {437, 470}, Mirror::LeftRight}, {1, 180, {312, 1000}, Mirror::None},
    {2, 50, {312, 905}, Mirror::None},
}};
inline constexpr std::array<StyleStep, 16> kStyle6Steps{{
    {2, 180, {255, 990}, Mirror::None},
    {2, 180, {370, 990}, Mirror::None},
    {2, 180, {200, 900}, Mirror::LeftRightWide},
    {2, 180, {312, 900}, Mirror::LeftRightWide},
    {2, 180, {425, 900}, Mirror::LeftRightWide},
    {2, 180, {180, 800}, Mirror::LeftRightWide},
    {2, 180, {290, 800}, Mirror::None},
    {2, 180, {400, 800}, Mirror::None},
    {2, 180, {175, 700}, Mirror::LeftRightWide},
    {2, 180, {290, 700}, Mirror::LeftRightWide},
    {2, 180, {405, 700}, Mirror::LeftRightWide},
    {2, 180, {200, 600}, Mirror::None},
    {2, 180, {312, 600}, Mirror::None},
    {2, 180, {425, 600}, Mirror::LeftRightWide},
    {2, 180, {250, 500}, Mirror::LeftRightWide},
    {2, 180, {375, 500}, Mirror::LeftRightWide},
}};

// The steps of a style (1 .. 6): entry s - 1 is step s; the style's step
// count N is size() + 1, and step N means the styling is done.
[[nodiscard]] constexpr std::span<const StyleStep> styleSteps(int style) {
    switch (style) {
    case 1:
        return kStyle1Steps;
    case 2:
        return kStyle2Steps;
    case 3:
        return kStyle3Steps;
    case 4:
        return kStyle4Steps;
    case 5:
        return kStyle5Steps;
    case 6:
        return kStyle6Steps;
    default:
        return {};
    }
}
// N: the number of the last hair frame of a style ("HairStyle_%d_%d.png").
[[nodiscard]] constexpr int styleFrames(int style) {
    return static_cast<int>(styleSteps(style).size()) + 1;
}
// Arrow scale factor of a style, times the layout scale.
[[nodiscard]] constexpr float arrowFactor(int style) {
    return style == 4 || style == 5 ? 0.8f : style == 6 ? 0.7f : 1.0f;
}
// Dot i (1-based) of an arrow kind drawn with a mirror.
[[nodiscard]] constexpr StylePoint arrowDot(int arrow, Mirror mirror, int i) {
    if (arrow == 1) return kArrow1Dots[static_cast<std::size_t>(i - 1)];
    return kArrow2Dots[static_cast<std::size_t>(mirror)][static_cast<std::size_t>(i - 1)];
}
// The styling tool of a style: the comb (tool 2), or tool 3 for style 6.
[[nodiscard]] constexpr int stylingTool(int style) {
    return style == 6 ? 3 : 2;
}
// A colour completes on this counted drop.
[[nodiscard]] constexpr int colourDrops(int style) {
    return style == 4 || style == 5 ? 31 : 51;
}

// Where the first pin set's two pins go, per style 1 .. 5 (style 6 has no pins).
inline constexpr std::array<std::array<StylePoint, 2>, 5> kPinTargets1{{
    {{{215, 920}, {425, 920}}},
    {{{199, 949}, {431, 944}}},
    {{{202, 821}, {433, 830}}},
    {{{431, 727}, {453, 840}}},
    {{{183, 815}, {449, 804}}},
}};
// Where the second set's pins go, per style 1 .. 5: the two of an ordinary
// design and the five of the cluster design 11, near the middle of the head.
struct PinCluster {
    std::array<StylePoint, 2> pair;
    std::array<StylePoint, 5> cluster;
};
inline constexpr std::array<PinCluster, 5> kPinTargets2{{
    {{{{320, 880}, {320, 800}}}, {{{320, 885}, {278, 850}, {362, 850}, {292, 800}, {348, 800}}}},
    {{{{312, 905}, {312, 845}}}, {{{312, 900}, {270, 865}, {354, 865}, {284, 815}, {340, 815}}}},
    {{{{326, 760}, {326, 935}}}, {{{326, 765}, {284, 742}, {368, 742}, {300, 712}, {352, 712}}}},
    {{{{312, 880}, {312, 810}}}, {{{312, 890}, {270, 855}, {354, 855}, {284, 805}, {340, 805}}}},
    {{{{312, 880}, {312, 810}}}, {{{312, 900}, {270, 865}, {354, 865}, {285, 815}, {340, 815}}}},
}};
// Pins of the second set in a dish: 5 for design 11, else 2; style 5 takes
// 4 of design 11 and style 4 one of any design.
[[nodiscard]] constexpr int secondSetPins(int style, int design) {
    if (style == 4) return 1;
    if (design == 11) return style == 5 ? 4 : 5;
    return 2;
}

} // namespace salon::hair
