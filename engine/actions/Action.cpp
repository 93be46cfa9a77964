/*
 * Turns accumulated frame time into progress: step adds up dt, updateElapsed divides by the
 * duration and update applies the result.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

void FiniteTimeAction::updateElapsed(double seconds) {
    // A zero duration maps to 1, the end state, which also avoids dividing by zero.
    update(duration_ > 0 ? static_cast<float>(std::clamp(seconds / duration_, 0.0, 1.0)) : 1.0f);
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(double dt) {
    elapsed_ += dt;
    // Same test as isDone, so the step that applies the end state also finishes the action.
    if (elapsed_ + kActionTimeEpsilon >= duration_) {
        elapsed_ = std::max(elapsed_, duration_);
        updateElapsed(duration_);
    } else {
        updateElapsed(elapsed_);
    }
}

bool ActionInterval::isDone() const {
    return elapsed_ + kActionTimeEpsilon >= duration_;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(double) {
    update(1);
}

void ActionInstant::update(float) {
    if (done_) return;
    // Set before execute so that a nested update cannot run the effect twice.
    done_ = true;
    execute();
}

} // namespace engine
