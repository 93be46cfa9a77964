// Actions made of actions: one after another (Sequence), side by side
// (Spawn), a number of times (Repeat) or until stopped (RepeatForever).
//
// The factories take any mix of raw pointers and RefPtrs; null entries are
// skipped, so `Sequence::create(a, b, nullptr)` works. Time crosses from one
// child to the next with the remainder carried, so an instant child (CallFunc)
// that follows a delay fires in the frame in which the delay ends.
#pragma once

#include "engine/actions/Action.h"

#include <type_traits>
#include <vector>

namespace engine {

using ActionList = std::vector<RefPtr<FiniteTimeAction>>;

class Sequence : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<Sequence> create(ActionList actions);
    template <class... A>
    requires(std::is_constructible_v<RefPtr<FiniteTimeAction>, A&&>&&...)
        [[nodiscard]] static RefPtr<Sequence> create(A&&... actions) {
        return create(ActionList{RefPtr<FiniteTimeAction>(std::forward<A>(actions))...});
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateElapsed(t * duration_); }
    void updateElapsed(double seconds) override;

private:
    explicit Sequence(ActionList actions, double duration);
    ActionList actions_;
    std::vector<double> starts_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its children together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<Spawn> create(ActionList actions);
    template <class... A>
    requires(std::is_constructible_v<RefPtr<FiniteTimeAction>, A&&>&&...)
        [[nodiscard]] static RefPtr<Spawn> create(A&&... actions) {
        return create(ActionList{RefPtr<FiniteTimeAction>(std::forward<A>(actions))...});
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateElapsed(t * duration_); }
    void updateElapsed(double seconds) override;

private:
    explicit Spawn(ActionList actions, double duration);
    ActionList actions_;
    std::vector<char> finished_;
};

class Repeat : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateElapsed(t * duration_); }
    void updateElapsed(double seconds) override;

private:
    Repeat(RefPtr<FiniteTimeAction> action, unsigned times);
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
};

// Restarts its child each time it ends, carrying the time left over; never
// done (stop it, or remove its target).
class RepeatForever : public Action {
public:
    [[nodiscard]] static RefPtr<RepeatForever> create(RefPtr<FiniteTimeAction> action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(double dt) override;
    [[nodiscard]] bool isDone() const override { return false; }

private:
    explicit RepeatForever(RefPtr<FiniteTimeAction> action) : inner_(std::move(action)) {}
    RefPtr<FiniteTimeAction> inner_;
    double elapsed_ = 0;
};

} // namespace engine
