/*
 * Builds a layered picture of the girl from numbers for makeup, dress and hair. photo() copies the
 * current choices out of the global state, and dressUp() starts from that copy but replaces the
 * dress part. dressGirl() turns a look into picture names and stacks the sprites on a given body
 * in a fixed order; makeDressedGirl() does the same on a body it creates.
 */
#include "makeover/DressedGirl.h"

#include "app/GameState.h"
#include "screens/ScreenLayout.h"

#include <cstdio>

namespace salon::makeover {

namespace {

std::string format(const char* pattern, int a) {
    char name[64];
    // The buffer holds 63 characters and the terminator, and snprintf cuts a longer name. The
    // pattern must take exactly one int.
    std::snprintf(name, sizeof name, pattern, a);
    return name;
}

std::string format(const char* pattern, int a, int b) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

engine::Sprite* layer(engine::Sprite* body, const std::string& file, engine::Vec2 at, int z = 0,
                      float scale = 1) {
    return layout::addSprite(body, file, at, scale, z);
}

} // namespace

GirlLook GirlLook::dressUp() {
    GirlLook look = photo();
    // Drops the DressUpInt values that photo() copied; categories 2 and 3 then come from
    // MakeupInt, and the others stay at item 0.
    look.dress.fill(0);
    look.dress[2] = MakeupInt[7];
    look.dress[3] = MakeupInt[8];
    look.shoes = false;
    return look;
}

GirlLook GirlLook::photo() {
    GirlLook look;
    look.girl = GirlCharcterInt;
    // Entry 0 is not copied, as the numbering starts at 1. MakeupInt needs at least as many
    // entries as look.makeup.
    for (std::size_t i = 1; i < look.makeup.size(); ++i)
        look.makeup[i] = MakeupInt[i];
    for (std::size_t i = 1; i < look.dress.size(); ++i)
        look.dress[i] = DressUpInt[i];
    look.hairStyle = PhotoHair;
    look.hairColour = GirlHairColorInt;
    look.shoes = true;
    return look;
}

std::string dressPicture(int category, int item, int girl) {
    // Item 0 of category 1 has one picture per girl: girl 3 gives MainDressUpItem_1_3_0.png, while
    // item 0 of category 4 is MainDressUpItem_4_0.png whoever the girl is.
    if (category == 1 && item == 0) return format("MainDressUpItem_1_%d_0.png", girl);
    return format("MainDressUpItem_%d_%d.png", category, item);
}

std::string backDressPicture(int item, int girl) {
    return item == 0 ? format("BackDress_%d_0.png", girl) : format("BackDress_%d.png", item);
}

std::string frontHairPicture(int style, int colour) {
    return format("MainDressUpHairUp_%d_%d.png", style, colour);
}

DressedGirl makeDressedGirl(const GirlLook& look) {
    auto body = engine::Sprite::create(format("DressupCharcter_%d.png", look.girl));
    DressedGirl girl = dressGirl(body.get(), look);
    girl.body = body;
    return girl;
}

DressedGirl dressGirl(engine::Sprite* body, const GirlLook& look) {
    DressedGirl girl;
    girl.body = body;
    if (!body) return girl;
    const auto& m = look.makeup;
    // The makeup of the face, in the order the makeup scene stacks it.
    layer(body, "DressupWhitePart.png", {517, 1546}, -1);
    // Makeup entry i uses picture category i + 6, so m[2] = 4 gives MainDressUpItem_8_4.png.
    layer(body, format("MainDressUpItem_8_%d.png", m[2]), {516, 1547}, -1);
    layer(body, format("MainDressUpItem_11_%d.png", m[5]), layout::at(516, 1514), 0, layout::scale());
    layer(body, format("MainDressUpItem_7_%d.png", m[1]), {515, 1514});
    layer(body, format("MainDressUpItem_10_%d.png", m[4]), {516, 1514});
    layer(body, format("MainDressUpItem_9_%d.png", m[3]), {516, 1514});
    layer(body, format("MainDressUpItem_12_%d_%d.png", look.girl, m[6]), {516, 1514});

    const auto& d = look.dress;
    // The shoes have no number of their own: they follow d[1], so d[1] = 3 picks item 3 in both
    // category 6 and category 1.
    if (look.shoes) girl.shoes = layer(body, format("MainDressUpItem_6_%d.png", d[1]), {518, 125});
    girl.category[1] = layer(body, dressPicture(1, d[1], look.girl), {500, 843});
    girl.category[2] = layer(body, dressPicture(2, d[2], look.girl), {519, 1350});
    const engine::Size size = body->getContentSize();
    // The order of the calls matters here: the hand is added after categories 1 and 2 but before 4
    // and 5, and category 3 waits until the front hair is on.
    layer(body, format("DressupCharcter_Hand_%d.png", look.girl), {size.width / 2, size.height / 2});
    girl.category[4] = layer(body, dressPicture(4, d[4], look.girl), {520, 1105});
    girl.category[5] = layer(body, dressPicture(5, d[5], look.girl), {569, 940});
    girl.frontHair = layer(body, frontHairPicture(look.hairStyle, look.hairColour), {523, 1454});
    girl.category[3] = layer(body, dressPicture(3, d[3], look.girl), {515, 1476});
    return girl;
}

} // namespace salon::makeover
