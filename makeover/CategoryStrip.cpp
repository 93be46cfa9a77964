/*
 * Turns touches on a paged strip of icons into a page change or an icon choice. began() opens a
 * drag when the finger lands on the hit area, moved() shifts the layer with it, and ended()
 * settles the layer on a page and reports a tapped icon; the last two do nothing unless a drag is
 * open. build() and setHitArea() must both have run before a drag can start.
 */
#include "makeover/CategoryStrip.h"

#include "app/GameState.h"
#include "frame/LockedItems.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"

namespace salon::makeover {

using engine::Vec2;

void CategoryStrip::build(engine::Node* scene, const std::vector<Icon>& icons, int pages, float lift) {
    auto strip = engine::Layer::create();
    layer_ = strip.get();
    layer_->setScale(layout::scale());
    layer_->setPosition(GameLayerPositionX, GameLayerPositionY - 2.3f * LongdeviceScaleYDiff);
    scene->addChild(strip, 10);
    pages_ = pages > 0 ? pages : 1;
    page_ = 0;
    const float L = layout::scale();
    for (const Icon& icon : icons) {
        const Vec2 at =
            layout::view(icon.view.x, icon.view.y) + Vec2(width() * static_cast<float>(icon.page), lift);
        icons_.push_back(layout::addSprite(layer_, icon.file, at, L));
    }
}

float CategoryStrip::width() const {
    return layer_ ? layer_->getContentSize().width : 0;
}

engine::Sprite* CategoryStrip::icon(int number) const {
    return number >= 1 && number <= iconCount() ? icons_[static_cast<std::size_t>(number - 1)] : nullptr;
}

void CategoryStrip::slideIn(int widths) {
    if (!layer_) return;
    const float y = layer_->getPositionY();
    layer_->setPositionX(-width() * static_cast<float>(widths));
    layer_->runAction(
        engine::Sequence::create(engine::DelayTime::create(1.0f), engine::MoveTo::create(2.0f, {0, y})));
}

Vec2 CategoryStrip::sceneSpace(const Vec2& world) const {
    const engine::Node* scene = layer_ ? layer_->getParent() : nullptr;
    // The strip's own space moves with the strip, so a distance measured there would be distorted
    // as it follows the finger. The parent's space does not shift with the drag.
    return scene ? scene->convertToNodeSpace(world) : world;
}

bool CategoryStrip::began(const Vec2& world, bool accepted) {
    dragging_ = false;
    if (!accepted || !layer_ || !hitArea_ || !hitArea_->getParent()) return false;
    if (!hitArea_->containsPoint(hitArea_->getParent()->convertToNodeSpace(world))) return false;
    dragging_ = true;
    dragStart_ = previous_ = sceneSpace(world);
    return true;
}

bool CategoryStrip::moved(const Vec2& world) {
    if (!dragging_ || !layer_) return false;
    const Vec2 point = sceneSpace(world);
    layer_->setPositionX(layer_->getPositionX() + point.x - previous_.x);
    previous_ = point;
    return true;
}

int CategoryStrip::ended(const Vec2& world, const Vec2& touchStart, engine::Node* inputLock, int current) {
    if (!dragging_ || !layer_) return 0;
    dragging_ = false;
    layout::lockFor(inputLock, 1.0f);

    const Vec2 release = sceneSpace(world);
    // A positive dx means the finger went left, towards the next page. On page 1 of 3 (pages count
    // from 0), a start at x 400 and a release at 240 give 160, which reaches kSwipe, so the page
    // becomes 2; on page 2 the same swipe leaves the page alone and the strip springs back.
    const float dx = dragStart_.x - release.x;
    int page = page_;
    if (dx <= -kSwipe && page_ > 0) {
        page = page_ - 1;
    } else if (dx >= kSwipe && page_ < pages_ - 1) {
        page = page_ + 1;
    }
    // Cancels a move still running on the layer, such as the one from slideIn(), so that it does
    // not compete with the move to the new page.
    if (page != page_) layer_->stopAllActions();
    page_ = page;
    layer_->runAction(engine::MoveTo::create(1.0f, {restingX(page_), layer_->getPositionY()}));

    // `touchStart` is compared with a scene space point, so the caller must pass it in that space
    // too.
    if (release.distance(touchStart) >= LockedItems::kTapSlop) return 0;
    const Vec2 inStrip = layer_->convertToNodeSpace(world);
    for (int i = 1; i <= iconCount(); ++i) {
        if (i != current && icon(i)->containsPoint(inStrip)) return i;
    }
    return 0;
}

engine::RefPtr<engine::FiniteTimeAction> iconSquash() {
    const float w = layout::baseX(), h = layout::baseY();
    // The targets are absolute: with w 1.2 and h 1 the scale goes to (1.08, 1), (1.2, 0.9) and
    // (1.2, 1), whatever it was before.
    return engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.9f * w, h),
                                    engine::ScaleTo::create(0.2f, w, 0.9f * h),
                                    engine::ScaleTo::create(0.2f, w, h));
}

} // namespace salon::makeover
