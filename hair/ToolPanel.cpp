/*
 * Keeps the tool sprites of a paged layer and runs the timed moves around them. build() has to
 * come first, because the page width, the slots and addTool() depend on the layer and slot table
 * it stores. Tools are then added, enabled, hit-tested and taken; putBackTool() or sendHome()
 * brings one to its slot again, and slideTo() shows another page. The tag is what hit() reads to
 * tell a disabled tool from an enabled one.
 */
#include "hair/ToolPanel.h"

#include "app/GameState.h"
#include "hair/HairTools.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"

namespace salon::hair {

engine::Node* ToolPanel::build(engine::Node* parent, engine::Node* lock, Layout layout,
                               std::function<void()> landed) {
    lock_ = lock;
    slots_ = std::move(layout.slots);
    slotBaseY_ = layout.slotBaseY;
    // One null entry per slot, so tool() answers null for a number in range until addTool() has
    // filled it.
    tools_.assign(slots_.size(), nullptr);
    auto panel = engine::Layer::create();
    panel->setScale(layout::scale());
    parent->addChild(panel, layout.z);
    layer_ = panel.get();
    const float y = GameLayerPositionY - LongdeviceScaleYDiff;
    // layer_ must be set before this line, since pageX() reads the width through it. With W 640
    // and startPages 3 the panel waits at x -1920.
    panel->setPosition(pageX(layout.startPages), y);
    panel->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                              engine::MoveTo::create(2.0f, {0, y}),
                                              engine::CallFunc::create(std::move(landed))));
    return layer_;
}

float ToolPanel::width() const {
    return layer_ ? layer_->getContentSize().width : 0;
}

engine::Vec2 ToolPanel::slot(int index) const {
    if (index < 0 || index >= slotCount()) return {};
    const Slot& s = slots_[static_cast<std::size_t>(index)];
    // The view ratio scales the design point but not the page offset: design x 100 on page 2, with
    // ratio 1 and W 640, gives 100 + 1280 = 1380.
    return {s.design.x * layout::ratioX() + static_cast<float>(s.page) * width(),
            slotBaseY_ + s.design.y * layout::ratioY()};
}

float ToolPanel::pageX(int page) const {
    return -static_cast<float>(page) * width();
}

engine::Sprite* ToolPanel::addTool(int number, const std::string& picture, int tag, int z) {
    if (!layer_ || number < 1 || number > slotCount()) return nullptr;
    engine::Sprite* sprite = layout::addSprite(layer_, picture, slot(number - 1), layout::scale(), z);
    sprite->setTag(tag);
    tools_[static_cast<std::size_t>(number - 1)] = sprite;
    return sprite;
}

engine::Sprite* ToolPanel::tool(int number) const {
    if (number < 1 || number > static_cast<int>(tools_.size())) return nullptr;
    return tools_[static_cast<std::size_t>(number - 1)];
}

bool ToolPanel::hit(int number, const engine::Vec2& panelPoint) const {
    const engine::Sprite* t = tool(number);
    return t && t->getTag() != kDone && t->containsPoint(panelPoint);
}

engine::Sprite* ToolPanel::take(int number) const {
    engine::Sprite* t = tool(number);
    // This also ends a glide begun by sendHome(), which would otherwise keep moving the tool while
    // it is in the hand.
    if (t) t->stopAllActions();
    return t;
}

void ToolPanel::enable(engine::Node* node, int tag) {
    if (!node) return;
    jumpAction(node);
    node->setTag(tag);
}

void ToolPanel::enable(int number, int tag) const {
    enable(tool(number), tag);
}

void ToolPanel::slideTo(int page, int next, std::function<void()> then) {
    if (!layer_) return;
    // The lock outlasts the 1.0 s slide by 0.2 s, so `next` is enabled before input returns.
    layout::lockFor(lock_, 1.2f);
    layer_->runAction(
        engine::Sequence::create(engine::MoveTo::create(1.0f, {pageX(page), layer_->getPositionY()}),
                                 engine::CallFunc::create([this, next, then = std::move(then)] {
                                     if (next) enable(next);
                                     if (then) then();
                                 })));
}

void ToolPanel::putBack(engine::Node* carrier, const engine::Vec2& home, int number,
                        std::function<void()> restore) const {
    stopEffects();
    layout::lockFor(lock_, 0.5f);
    if (!carrier) return;
    engine::Sprite* t = tool(number);
    // The sequence runs on the carrier, so stopping the carrier's actions midway also drops
    // `restore` and the hint. `restore` comes before the hop so that the tool has its panel look
    // again when it starts to move.
    carrier->runAction(engine::Sequence::create(engine::MoveTo::create(0.3f, home),
                                                engine::DelayTime::create(0),
                                                engine::CallFunc::create([t, restore = std::move(restore)] {
                                                    if (restore) restore();
                                                    jumpAction(t);
                                                })));
}

void ToolPanel::putBackTool(int number, const std::string& panelPicture) const {
    engine::Sprite* t = tool(number);
    // A missing tool makes putBack() return before it builds the sequence, so this callback never
    // runs with a null `t`.
    putBack(t, slot(number - 1), number, [t, panelPicture] { t->setTexture(panelPicture); });
}

void ToolPanel::sendHome(int number, float seconds) const {
    engine::Sprite* t = tool(number);
    if (!t) return;
    t->stopAllActions();
    t->runAction(engine::MoveTo::create(seconds, slot(number - 1)));
}

} // namespace salon::hair
