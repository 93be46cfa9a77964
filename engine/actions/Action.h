// Actions change a node over time. The action manager starts an action on its
// target, steps it once a frame with the frame's dt and removes it when done.
//
// FiniteTimeAction has a duration; ActionInterval spreads its effect over it
// (update(t) with t from 0 to 1, the end state reached exactly at t = 1);
// ActionInstant acts once. Composites (Sequence, Spawn, Repeat) drive their
// children by elapsed seconds in double precision, carrying the remainder, so
// long chains do not drift. An action object runs on one target at a time.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Scheduler.h"

namespace engine {

class Node;

// Slack for comparing accumulated frame time with a duration: 60 frames of
// 1/60 s end a 1 s action even though their float sum falls a hair short.
inline constexpr double kActionTimeEpsilon = 1e-6;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to its target and resets its progress.
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Called once when the action finishes or is stopped; the target is
    // released from the action.
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds.
    virtual void step(double dt) = 0;
    [[nodiscard]] virtual bool isDone() const = 0;

    // The target while running, null once stopped.
    [[nodiscard]] Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int getTag() const { return tag_; }

protected:
    Action() = default;
    ~Action() override = default;

    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    [[nodiscard]] float getDuration() const { return static_cast<float>(duration_); }
    [[nodiscard]] double getDurationExact() const { return duration_; }

    // Applies progress t (0 start, 1 end; eases may overshoot either side).
    virtual void update(float t) = 0;
    // Applies the state after `seconds` of running; composites override it to
    // keep full precision, leaves map it to update(seconds / duration).
    virtual void updateElapsed(double seconds);

protected:
    // Durations are snapped to whole microseconds (see exactSeconds).
    explicit FiniteTimeAction(double duration) : duration_(duration > 0 ? exactSeconds(duration) : 0) {}
    ~FiniteTimeAction() override = default;

    double duration_;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    [[nodiscard]] bool isDone() const override;
    [[nodiscard]] double getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(double duration) : FiniteTimeAction(duration) {}
    ~ActionInterval() override = default;

    double elapsed_ = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    [[nodiscard]] bool isDone() const override { return done_; }
    // Acts once per start, whatever t.
    void update(float t) final;
    void updateElapsed(double seconds) final { update(1); }

protected:
    ActionInstant() : FiniteTimeAction(0) {}
    ~ActionInstant() override = default;
    // The action's one effect.
    virtual void execute() = 0;

private:
    bool done_ = false;
};

} // namespace engine
