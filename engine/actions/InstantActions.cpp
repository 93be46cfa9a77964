/*
 * Applies one-shot changes to a node. The factories only store their arguments; the work waits
 * until execute(), which changes target_ or runs the stored function and keeps no progress between
 * frames. The actions that change the node do nothing when target_ is null.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {

RefPtr<Show> Show::create() {
    return RefPtr<Show>(new Show(), adoptRef);
}
void Show::execute() {
    if (target_) target_->setVisible(true);
}

RefPtr<Hide> Hide::create() {
    return RefPtr<Hide>(new Hide(), adoptRef);
}
void Hide::execute() {
    if (target_) target_->setVisible(false);
}

RefPtr<ToggleVisibility> ToggleVisibility::create() {
    return RefPtr<ToggleVisibility>(new ToggleVisibility(), adoptRef);
}
void ToggleVisibility::execute() {
    // Reads the state at this moment, so two toggles in a row cancel out.
    if (target_) target_->setVisible(!target_->isVisible());
}

RefPtr<Place> Place::create(const Vec2& position) {
    return RefPtr<Place>(new Place(position), adoptRef);
}
void Place::execute() {
    if (target_) target_->setPosition(position_);
}

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) {
    return RefPtr<RemoveSelf>(new RemoveSelf(cleanup), adoptRef);
}
void RemoveSelf::execute() {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return RefPtr<CallFunc>(new CallFunc(std::move(fn)), adoptRef);
}
void CallFunc::execute() {
    // Calling an empty std::function would throw std::bad_function_call.
    if (fn_) fn_();
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    return RefPtr<CallFuncN>(new CallFuncN(std::move(fn)), adoptRef);
}
void CallFuncN::execute() {
    if (fn_) fn_(target_);
}

} // namespace engine
