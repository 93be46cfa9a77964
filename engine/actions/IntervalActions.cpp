/*
 * Turns the progress t of an interval action into property values on a node. startWithTarget()
 * runs the base start and then records where the property stands, so it has to come before
 * update(), which blends from that record. Scale, rotation, opacity and colour are written as
 * absolute values and override changes made by others meanwhile, while moves and jumps fold such
 * changes into their start.
 */
#include "engine/actions/IntervalActions.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Linear blend that lands exactly on b at t = 1.
float lerp(float a, float b, float t) {
    return t == 1.0f ? b : a + (b - a) * t;
}

std::uint8_t blendChannel(int from, int to, float t) {
    // Rounds to the nearest integer and clamps before the cast, because TintBy can aim outside a
    // byte: from 200 to 300 at t = 0.75 gives 275, stored as 255, where the bare cast would wrap
    // to 19.
    long v = std::lround(from + (to - from) * static_cast<double>(t));
    return static_cast<std::uint8_t>(std::clamp(v, 0L, 255L));
}
} // namespace

RefPtr<MoveBy> MoveBy::create(float duration, const Vec2& delta) {
    return RefPtr<MoveBy>(new MoveBy(duration, delta), adoptRef);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since the last update shifts this move too.
    start_ += target_->getPosition() - previous_;
    // With start 0 and delta 100 the node is at 50 at t = 0.5. If something else then pushes it to
    // 60, start_ becomes 10 and the move ends at 110.
    Vec2 p(lerp(start_.x, start_.x + delta_.x, t), lerp(start_.y, start_.y + delta_.y, t));
    target_->setPosition(p);
    previous_ = p;
}

RefPtr<MoveTo> MoveTo::create(float duration, const Vec2& position) {
    return RefPtr<MoveTo>(new MoveTo(duration, position), adoptRef);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Measured at every start, so a second run from another place aims at end_ again: from x = 30
    // to 100 the delta is 70.
    delta_ = end_ - target->getPosition();
}

RefPtr<JumpBy> JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return RefPtr<JumpBy>(new JumpBy(duration, delta, height, jumps), adoptRef);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // previous_ includes the hop, so the action's own arc cancels out here and only outside
    // movement shifts start_.
    start_ += target_->getPosition() - previous_;
    // frac is the progress within the current hop, and 4 * frac * (1 - frac) is a parabola: 0 at
    // both ends, 1 in the middle. With 2 jumps, t = 0.25 gives frac 0.5 and the full height_, and
    // t = 0.5 gives frac 0, back on the straight line.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    float hop = t == 1.0f ? 0.0f : height_ * 4 * frac * (1 - frac);
    Vec2 p(lerp(start_.x, start_.x + delta_.x, t), lerp(start_.y, start_.y + delta_.y, t) + hop);
    target_->setPosition(p);
    previous_ = p;
}

RefPtr<JumpTo> JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return RefPtr<JumpTo>(new JumpTo(duration, position, height, jumps), adoptRef);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return RefPtr<ScaleTo>(new ScaleTo(duration, scaleX, scaleY), adoptRef);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(startX_, endX_, t));
    target_->setScaleY(lerp(startY_, endY_, t));
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float scaleX, float scaleY) {
    return RefPtr<ScaleBy>(new ScaleBy(duration, scaleX, scaleY), adoptRef);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the start scale that the base call has just read, and replaces the bare factors that
    // the constructor left in the end values.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) {
    return RefPtr<RotateTo>(new RotateTo(duration, degrees), adoptRef);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read the start angle as -180..180 so that the result stays near the
    // angle asked for (RotateTo 20 from 350 ends on 20, not 370), and fold the
    // turn by one revolution at most: a target beyond a full turn still spins
    // (RotateTo 720 from 0 makes one full turn, and one more every time it is
    // repeated), which is what scenes use it for.
    start_ = std::remainder(target->getRotation(), 360.0f);
    diff_ = end_ - start_;
    // From 170 to -170 the difference is -340, which becomes 20: the node turns forward and ends
    // on 190, the same heading as -170. A difference of exactly 180 either way is left alone.
    if (diff_ > 180)
        diff_ -= 360;
    else if (diff_ < -180)
        diff_ += 360;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(t == 1.0f ? start_ + diff_ : start_ + diff_ * t);
}

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) {
    return RefPtr<RotateBy>(new RotateBy(duration, degrees), adoptRef);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(lerp(start_, start_ + delta_, t));
}

RefPtr<FadeTo> FadeTo::create(float duration, std::uint8_t opacity) {
    return RefPtr<FadeTo>(new FadeTo(duration, opacity), adoptRef);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(blendChannel(start_, end_, t));
}

RefPtr<FadeIn> FadeIn::create(float duration) {
    return RefPtr<FadeIn>(new FadeIn(duration), adoptRef);
}

RefPtr<FadeOut> FadeOut::create(float duration) {
    return RefPtr<FadeOut>(new FadeOut(duration), adoptRef);
}

RefPtr<TintTo> TintTo::create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return RefPtr<TintTo>(new TintTo(duration, Color3B{r, g, b}), adoptRef);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor({blendChannel(start_.r, end_.r, t), blendChannel(start_.g, end_.g, t),
                       blendChannel(start_.b, end_.b, t)});
}

RefPtr<TintBy> TintBy::create(float duration, int dr, int dg, int db) {
    return RefPtr<TintBy>(new TintBy(duration, dr, dg, db), adoptRef);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    // The sum is an int and may leave 0..255. The channel then reaches its limit early and stays
    // there: 200 plus 100 is at 255 from about t = 0.55.
    target_->setColor({blendChannel(start_.r, start_.r + dr_, t), blendChannel(start_.g, start_.g + dg_, t),
                       blendChannel(start_.b, start_.b + db_, t)});
}

RefPtr<Blink> Blink::create(float duration, int times) {
    return RefPtr<Blink>(new Blink(duration, times), adoptRef);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink: hidden for the first half of its slice, shown for the second.
    float slice = 1.0f / static_cast<float>(times_);
    // With 2 blinks a slice is 0.5: t = 0.1 is hidden, 0.3 shown, and 0.6 wraps to 0.1 and is
    // hidden again.
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}

void Blink::stop() {
    // A blink cut short in a hidden half would otherwise leave the node invisible. This comes
    // before the base stop, while target_ can still be used.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

RefPtr<DelayTime> DelayTime::create(float duration) {
    return RefPtr<DelayTime>(new DelayTime(duration), adoptRef);
}

} // namespace engine
