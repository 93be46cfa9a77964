// The full-length girl of the dress-up and photo-shoot scenes, rebuilt from
// every earlier choice: the chosen girl's body, her makeup layers, her hair
// in its colour and the dress-up pieces, each showing its item-0 or default
// picture while its choice is 0.
//
//   auto look = makeover::GirlLook::photo();   // from the game state
//   makeover::DressedGirl girl = makeover::makeDressedGirl(look);
//   layer->addChild(girl.body);                // the caller places it
//
// Positions of the layers are in the body picture's own pixels. The pointers
// are plain: the body owns its layers, and the caller owns the body once it
// adds it to a parent.
#pragma once

#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"

#include <array>
#include <string>

namespace salon::makeover {

struct GirlLook {
    static constexpr int kDressCategories = 5;

    int girl = 1;                                  // `GirlCharcterInt`
    std::array<int, 9> makeup{};                   // entries 1..8 as in `MakeupInt`
    std::array<int, kDressCategories + 1> dress{}; // entries 1..5 as in `DressUpInt`
    int hairStyle = 1;                             // `PhotoHair`
    int hairColour = 1;                            // `GirlHairColorInt`
    bool shoes = false;                            // the dress's shoes at the feet

    // The girl as the dress-up scene first shows her: bare of dress-up items
    // except the necklace and earrings chosen with the makeup.
    [[nodiscard]] static GirlLook dressUp();
    // The girl of the photo shoot: everything chosen, shoes included.
    [[nodiscard]] static GirlLook photo();
};

struct DressedGirl {
    engine::RefPtr<engine::Sprite> body;
    // The dress-up layer of each category 1..5 (index 0 unused).
    std::array<engine::Sprite*, GirlLook::kDressCategories + 1> category{};
    engine::Sprite* shoes = nullptr; // null unless the look has shoes
    engine::Sprite* frontHair = nullptr;
};

// The picture of item `item` of dress-up category `category` (item 0 of the
// dress is the girl's own dress).
[[nodiscard]] std::string dressPicture(int category, int item, int girl);
// The dress seen from behind: the girl's own one for item 0.
[[nodiscard]] std::string backDressPicture(int item, int girl);
// The front hair of a style in a colour.
[[nodiscard]] std::string frontHairPicture(int style, int colour);

// A new "DressupCharcter_%d.png" body dressed with the look's layers.
[[nodiscard]] DressedGirl makeDressedGirl(const GirlLook& look);
// Adds the look's layers to a body made elsewhere.
DressedGirl dressGirl(engine::Sprite* body, const GirlLook& look);

} // namespace salon::makeover
