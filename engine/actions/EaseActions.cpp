/*
 * Reshapes the progress of a wrapped action: ActionEase runs for the inner action's duration,
 * bends t through a curve and hands the result to the inner update. The inner action is never
 * stepped itself, so its own elapsed time plays no part.
 */
#include "engine/actions/EaseActions.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace ease {

namespace {
constexpr float kOvershoot = 1.70158f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
} // namespace

// The end points are returned as they are so that an eased action lands
// exactly on its end value.
float backIn(float t) {
    if (t == 0 || t == 1) return t;
    // Negative for small t: at t = 0.42 the result is about -0.1, the pull-back before the start.
    return t * t * ((kOvershoot + 1) * t - kOvershoot);
}

float backOut(float t) {
    if (t == 0 || t == 1) return t;
    // Shifting t to -1..0 makes this the mirror of backIn, equal to 1 - backIn(1 - t).
    t -= 1;
    return t * t * ((kOvershoot + 1) * t + kOvershoot) + 1;
}

float backInOut(float t) {
    if (t == 0 || t == 1) return t;
    constexpr float o = kOvershoot * 1.525f;
    // Each half runs its own curve at double speed and half height. At t = 0.5 the second branch
    // gives (-1) / 2 + 1 = 0.5, where the halves meet.
    t *= 2;
    if (t < 1) return (t * t * ((o + 1) * t - o)) / 2;
    t -= 2;
    return (t * t * ((o + 1) * t + o)) / 2 + 1;
}

float elasticIn(float t, float period) {
    if (t == 0 || t == 1) return t;
    // A quarter period of shift puts the sine at -1 when the shifted t is 0, so the curve arrives
    // at 1 as t nears 1.
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period);
}

float elasticOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    float s = period / 4;
    // The swing shrinks to 2^-10 near t = 1, not to zero, hence the separate end case.
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
}

float elasticInOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    float s = period / 4;
    // Now -1..1; both branches give 0.5 at the middle.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) * 0.5f + 1;
}

} // namespace ease

ActionEase::ActionEase(RefPtr<FiniteTimeAction> inner)
    : ActionInterval(inner ? inner->getDurationExact() : 0), inner_(std::move(inner)) {}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // Once stopped, target_ is null and the inner action is not stopped again.
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Calls update rather than updateElapsed, whose default clamps to 0..1 and would cut off the
    // overshoot.
    inner_->update(ease(t));
}

// The factories return null for a null inner action because the ease uses inner_ without checking
// it.
RefPtr<EaseBackIn> EaseBackIn::create(RefPtr<FiniteTimeAction> inner) {
    return inner ? RefPtr<EaseBackIn>(new EaseBackIn(std::move(inner)), adoptRef) : nullptr;
}
RefPtr<EaseBackOut> EaseBackOut::create(RefPtr<FiniteTimeAction> inner) {
    return inner ? RefPtr<EaseBackOut>(new EaseBackOut(std::move(inner)), adoptRef) : nullptr;
}
RefPtr<EaseBackInOut> EaseBackInOut::create(RefPtr<FiniteTimeAction> inner) {
    return inner ? RefPtr<EaseBackInOut>(new EaseBackInOut(std::move(inner)), adoptRef) : nullptr;
}
RefPtr<EaseElasticIn> EaseElasticIn::create(RefPtr<FiniteTimeAction> inner, float period) {
    return inner ? RefPtr<EaseElasticIn>(new EaseElasticIn(std::move(inner), period), adoptRef) : nullptr;
}
RefPtr<EaseElasticOut> EaseElasticOut::create(RefPtr<FiniteTimeAction> inner, float period) {
    return inner ? RefPtr<EaseElasticOut>(new EaseElasticOut(std::move(inner), period), adoptRef) : nullptr;
}
RefPtr<EaseElasticInOut> EaseElasticInOut::create(RefPtr<FiniteTimeAction> inner, float period) {
    return inner ? RefPtr<EaseElasticInOut>(new EaseElasticInOut(std::move(inner), period), adoptRef)
                 : nullptr;
}

} // namespace engine
