/*
 * Builds one vertical scroll list of thumbnails per category inside a side panel and moves the
 * chosen one into view. build has to run first, as it stores the panel, the layout and the lock
 * helper; before it there are no lists, and enter and showList return at once. Both park every
 * list, call the lock helper for the category and end in listStep, which places the list and
 * scrolls it. The scroll views belong to the panel.
 */
#include "makeover/ItemLists.h"

#include "frame/LockedItems.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"

namespace salon::makeover {

using engine::Vec2;

namespace {

// The offset that shows the top of a vertical list.
Vec2 topOffset(const engine::ScrollView& list) {
    return {0, list.minContainerOffset().y};
}

} // namespace

void ItemLists::build(engine::Node* panel, const std::vector<int>& counts,
                      const std::function<std::string(int, int)>& thumbnail, const Layout& layout,
                      LockedItems& locked) {
    panel_ = panel;
    locked_ = &locked;
    layout_ = layout;
    lists_.clear();
    const engine::Size panelSize = panel->getContentSize();
    // A name before :: is looked up among namespaces and types only, so this reaches the namespace
    // and not the parameter called layout.
    const float L = layout::scale();
    for (std::size_t c = 0; c < counts.size(); ++c) {
        const int category = static_cast<int>(c) + 1;
        auto list = engine::ScrollView::create({panelSize.width, panelSize.height - layout.heightCut});
        list->setDirection(engine::ScrollView::Direction::VERTICAL);
        list->setScale(L);
        panel->addChild(list);

        Entry entry;
        entry.list = list.get();
        float top = 50;
        float width = 0;
        std::vector<engine::Node*> nodes;
        for (int n = 1; n <= counts[c]; ++n) {
            auto thumb = engine::Sprite::create(thumbnail(category, n));
            const engine::Size size = thumb->getContentSize();
            if (n == 1) width = size.width;
            // With two pictures 100 high, the first is centred at 100 and leaves top at 170; the
            // second is centred at 220 and the content ends 290 high.
            thumb->setPosition(panelSize.width / 2, top + size.height / 2);
            top += size.height + 20;
            list->addChild(thumb);
            entry.thumbnails.push_back(thumb.get());
            nodes.push_back(thumb.get());
        }
        list->setContentSize({width, top});
        list->setContentOffset(topOffset(*list));
        list->setPosition(layout.builtAt);
        locked.addCategory(category, nodes);
        lists_.push_back(std::move(entry));
    }
}

int ItemLists::count(int category) const {
    return category >= 1 && category <= categories()
               ? static_cast<int>(lists_[static_cast<std::size_t>(category - 1)].thumbnails.size())
               : 0;
}

engine::ScrollView* ItemLists::list(int category) const {
    return category >= 1 && category <= categories() ? lists_[static_cast<std::size_t>(category - 1)].list
                                                     : nullptr;
}

engine::Sprite* ItemLists::thumbnail(int category, int item) const {
    if (item < 1 || item > count(category)) return nullptr;
    return lists_[static_cast<std::size_t>(category - 1)].thumbnails[static_cast<std::size_t>(item - 1)];
}

void ItemLists::parkAll() {
    for (const Entry& entry : lists_) {
        // Cancels a Place still waiting from listStep, which would otherwise bring the list back
        // after it was parked.
        entry.list->stopAllActions();
        entry.list->setPosition(layout_.parkedAt);
    }
}

void ItemLists::enter(int category) {
    if (!list(category) || !panel_) return;
    parkAll();
    locked_->ThumbEnteryEffect(category);
    // Drops an entry still under way, so that its last step cannot show the earlier category.
    panel_->stopAllActions();
    panel_->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.3f),
        engine::Spawn::create(engine::MoveTo::create(0.3f, layout_.panelAt), engine::CallFunc::create([] {
                                  engine::AudioEngine::instance().playEffect("Panel Entry.mp3");
                              })),
        engine::CallFunc::create([this, category] { listStep(category); })));
}

void ItemLists::showList(int category) {
    if (!list(category)) return;
    parkAll();
    locked_->ThumbEnteryEffect(category);
    listStep(category);
}

void ItemLists::listStep(int category) {
    engine::ScrollView* shown = list(category);
    if (!shown) return;
    shown->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.7f), engine::Place::create(layout_.shownAt)));
    shown->setContentOffset(topOffset(*shown));
    // Counted from the start of enter, the scroll runs from 0.6 s to 1.6 s and the list is placed
    // at 1.3 s, so only the last 0.3 s of it shows there. Offset (0, 0) is the bottom, where item
    // 1 stands.
    shown->setContentOffsetInDuration({0, 0}, 1.0f);
}

engine::RefPtr<engine::FiniteTimeAction> thumbSquash(float half) {
    const float w = layout::baseX(), h = layout::baseY();
    return engine::Sequence::create(engine::ScaleTo::create(half, 0.9f * w, 0.9f * h),
                                    engine::ScaleTo::create(half, w, h));
}

} // namespace salon::makeover
