/*
 * Lays the hair cells out on fixed design points and answers the tools' questions from the sprites
 * themselves: opacity and tag are the only state a cell has. build() fills the pointer array, and
 * every other member that touches sprites reads it. Cell numbers start at 1 for callers and at 0
 * in the array.
 */
#include "hair/CellGrid.h"

#include "hair/HairTools.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"

namespace salon::hair {

const std::array<engine::Vec2, CellGrid::kCells>& CellGrid::designPoints() {
    static const std::array<engine::Vec2, kCells> points{{
        {194, 401}, {169, 464},  {153, 524},  {141, 592},  {135, 659},  {134, 737},  {144, 816}, {149, 896},
        {173, 952}, {202, 1013}, {237, 1059}, {293, 1090}, {365, 1076}, {415, 1033}, {453, 962}, {473, 897},
        {483, 837}, {489, 772},  {488, 701},  {488, 628},  {479, 564},  {459, 501},  {438, 435}, {408, 378},
        {336, 374}, {261, 384},  {233, 463},  {219, 530},  {206, 607},  {195, 675},  {195, 759}, {197, 829},
        {212, 899}, {242, 962},  {281, 1019}, {339, 1018}, {377, 968},  {401, 900},  {415, 830}, {430, 774},
        {431, 701}, {428, 627},  {418, 561},  {400, 496},  {368, 438},  {301, 457},  {284, 525}, {271, 601},
        {257, 682}, {259, 763},  {257, 830},  {272, 901},  {311, 953},  {341, 887},  {309, 823}, {358, 810},
        {374, 734}, {314, 748},  {314, 676},  {369, 647},  {322, 604},  {369, 577},  {339, 523},
    }};
    return points;
}

engine::Vec2 CellGrid::position(int number) {
    if (number < 1 || number > kCells) return {};
    // Cell 1 reads index 0, {194, 401}; cell 63 reads index 62, {339, 523}.
    const engine::Vec2& p = designPoints()[static_cast<std::size_t>(number - 1)];
    return layout::at(p.x, p.y);
}

void CellGrid::build(engine::Node* parent, const std::string& picture, int z) {
    for (int i = 0; i < kCells; ++i) {
        auto sprite = engine::Sprite::create(picture);
        sprite->setPosition(position(i + 1));
        sprite->setScale(layout::baseX(), layout::baseY());
        sprite->setOpacity(0);
        parent->addChild(sprite, z);
        // The plain pointer stays good after the local reference goes because the parent now holds
        // the sprite.
        cells_[static_cast<std::size_t>(i)] = sprite.get();
    }
}

engine::Sprite* CellGrid::cell(int number) const {
    if (number < 1 || number > kCells) return nullptr;
    return cells_[static_cast<std::size_t>(number - 1)];
}

void CellGrid::setAll(std::uint8_t opacity, int tag) const {
    for (engine::Sprite* c : cells_) {
        if (!c) continue;
        c->setOpacity(opacity);
        c->setTag(tag);
    }
}

int CellGrid::countTagged(int tag) const {
    int n = 0;
    for (engine::Sprite* c : cells_)
        n += c && c->getTag() == tag;
    return n;
}

void CellGrid::drip(int number) const {
    engine::Sprite* drop = cell(number);
    // A second drip started mid-fall would add its own 60 down to the first, hence the test for
    // running actions.
    if (!drop || drop->getTag() != kDone || drop->getNumberOfRunningActions() > 0) return;
    drop->runAction(engine::Sequence::create(engine::MoveBy::create(0.5f, {0, -60}), engine::Hide::create(),
                                             engine::Place::create(position(number)),
                                             engine::DelayTime::create(0.6f), engine::Show::create()));
}

// Dereferences the slot unchecked; forEachUnder() skips null slots before calling this.
bool CellGrid::under(const engine::Node& probe, int index) const {
    return probe.intersects(*cells_[static_cast<std::size_t>(index)]);
}

} // namespace salon::hair
