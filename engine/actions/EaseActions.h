// Eases: wrap an interval action and reshape its progress curve. Back eases
// overshoot (in: pull back first; out: go past the end and return); elastic
// eases oscillate with the given period (in progress units, default 0.3).
// Every ease starts at 0 and ends at exactly 1.
#pragma once

#include "engine/actions/Action.h"

namespace engine {

namespace ease {
// The curves expect t in 0..1 and may return values outside that range between the end points.
float backIn(float t);
float backOut(float t);
float backInOut(float t);
// The elastic curves divide by period, so it must not be 0.
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
} // namespace ease

// Base of the eases: a subclass supplies only the curve, and this class keeps the inner action
// started and stopped together with itself.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // Borrowed pointer; the ease keeps its own reference.
    [[nodiscard]] FiniteTimeAction* getInnerAction() const { return inner_.get(); }

protected:
    // The duration is taken from the inner action once, at construction.
    explicit ActionEase(RefPtr<FiniteTimeAction> inner);
    // Must map 1 to 1, or the inner action would not finish on its end state.
    [[nodiscard]] virtual float ease(float t) const = 0;
    RefPtr<FiniteTimeAction> inner_;
};

// An inner action that moves linearly from 100 to 200 first dips to about 90.
class EaseBackIn : public ActionEase {
public:
    [[nodiscard]] static RefPtr<EaseBackIn> create(RefPtr<FiniteTimeAction> inner);

protected:
    using ActionEase::ActionEase;
    // Before `::` the compiler ignores functions in name lookup, so `ease` means the namespace
    // here and not this method.
    float ease(float t) const override { return ease::backIn(t); }
};

// The same move from 100 to 200 peaks at about 210 before it settles.
class EaseBackOut : public ActionEase {
public:
    [[nodiscard]] static RefPtr<EaseBackOut> create(RefPtr<FiniteTimeAction> inner);

protected:
    using ActionEase::ActionEase;
    float ease(float t) const override { return ease::backOut(t); }
};

class EaseBackInOut : public ActionEase {
public:
    [[nodiscard]] static RefPtr<EaseBackInOut> create(RefPtr<FiniteTimeAction> inner);

protected:
    using ActionEase::ActionEase;
    float ease(float t) const override { return ease::backInOut(t); }
};

class EaseElastic : public ActionEase {
public:
    [[nodiscard]] float getPeriod() const { return period_; }

protected:
    // Zero, negative and NaN periods all fail the comparison and become 0.3, which keeps the
    // division in the curves valid.
    EaseElastic(RefPtr<FiniteTimeAction> inner, float period)
        : ActionEase(std::move(inner)), period_(period > 0 ? period : 0.3f) {}
    float period_;
};

// The swings grow towards the end.
class EaseElasticIn : public EaseElastic {
public:
    [[nodiscard]] static RefPtr<EaseElasticIn> create(RefPtr<FiniteTimeAction> inner, float period = 0.3f);

protected:
    using EaseElastic::EaseElastic;
    float ease(float t) const override { return ease::elasticIn(t, period_); }
};

// The swings are largest at the start and die away around the end value.
class EaseElasticOut : public EaseElastic {
public:
    [[nodiscard]] static RefPtr<EaseElasticOut> create(RefPtr<FiniteTimeAction> inner, float period = 0.3f);

protected:
    using EaseElastic::EaseElastic;
    float ease(float t) const override { return ease::elasticOut(t, period_); }
};

// The swings grow up to the middle, pass through 0.5 there and then fade.
class EaseElasticInOut : public EaseElastic {
public:
    [[nodiscard]] static RefPtr<EaseElasticInOut> create(RefPtr<FiniteTimeAction> inner, float period = 0.3f);

protected:
    using EaseElastic::EaseElastic;
    float ease(float t) const override { return ease::elasticInOut(t, period_); }
};

} // namespace engine
