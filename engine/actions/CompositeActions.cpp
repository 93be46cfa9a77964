/*
 * Composites start their children on their own target and drive them with updateElapsed in the
 * child's local time. Sequence, Spawn and Repeat receive their elapsed time from ActionInterval,
 * while RepeatForever keeps its own clock. A child may stop its composite from inside an update,
 * which nulls target_; the loops check for that before touching the child again.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>

namespace engine {

namespace {
ActionList withoutNulls(ActionList actions) {
    std::erase_if(actions, [](const RefPtr<FiniteTimeAction>& a) { return !a; });
    return actions;
}

// Upper bound on restarts of a RepeatForever child in one frame.
constexpr int kMaxRestartsPerStep = 10000;
} // namespace

RefPtr<Sequence> Sequence::create(ActionList actions) {
    actions = withoutNulls(std::move(actions));
    double total = 0;
    for (const auto& a : actions)
        total += a->getDurationExact();
    return RefPtr<Sequence>(new Sequence(std::move(actions), total), adoptRef);
}

Sequence::Sequence(ActionList actions, double duration)
    : ActionInterval(duration), actions_(std::move(actions)) {
    // Each start is the sum of the durations before it: children of 0.5 s, 0 s and 1 s start at 0,
    // 0.5 and 0.5.
    double start = 0;
    for (const auto& a : actions_) {
        starts_.push_back(start);
        start += a->getDurationExact();
    }
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child is started here; updateElapsed starts each one when its turn comes.
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only the current child can be running: earlier ones were stopped as they ended and later
    // ones have not started.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::updateElapsed(double seconds) {
    // Children finish in order; a child that ends inside this step is
    // completed (update to its end) before the next starts, so the time past
    // its end carries into the next.
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_].get();
        if (!currentStarted_) {
            action->startWithTarget(target_);
            currentStarted_ = true;
        }
        // With starts 0, 0.5, 0.5 and durations 0.5, 0, 1, a first call at 0.6 s completes the
        // first child, fires the instant one and gives the third 0.1 s, all in one pass.
        double local = seconds - starts_[current_];
        double duration = action->getDurationExact();
        if (local + kActionTimeEpsilon < duration) {
            // The previous child may end up to the epsilon early, which leaves local slightly
            // negative.
            action->updateElapsed(std::max(local, 0.0));
            return;
        }
        action->updateElapsed(duration);
        // Sequence::stop has already stopped the child in this case, so going on would stop it a
        // second time.
        if (!target_) return; // the child stopped this sequence
        action->stop();
        currentStarted_ = false;
        ++current_;
    }
}

RefPtr<Spawn> Spawn::create(ActionList actions) {
    actions = withoutNulls(std::move(actions));
    double longest = 0;
    for (const auto& a : actions)
        longest = std::max(longest, a->getDurationExact());
    return RefPtr<Spawn>(new Spawn(std::move(actions), longest), adoptRef);
}

Spawn::Spawn(ActionList actions, double duration)
    : ActionInterval(duration), actions_(std::move(actions)), finished_(actions_.size(), 0) {}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Cleared before the children start, so stop() reaches every child of the new run.
    std::fill(finished_.begin(), finished_.end(), 0);
    for (auto& a : actions_)
        a->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) {
            // Marked first, so a nested stop() does not stop the same child again.
            finished_[i] = 1;
            actions_[i]->stop();
        }
    ActionInterval::stop();
}

void Spawn::updateElapsed(double seconds) {
    // target_ is tested on each round because a child that is still in progress may also stop this
    // spawn.
    for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* action = actions_[i].get();
        double duration = action->getDurationExact();
        if (seconds + kActionTimeEpsilon < duration) {
            action->updateElapsed(std::max(seconds, 0.0));
            continue;
        }
        action->updateElapsed(duration);
        if (!target_) return;
        finished_[i] = 1;
        action->stop();
    }
}

RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> action, unsigned times) {
    if (!action) return nullptr;
    return RefPtr<Repeat>(new Repeat(std::move(action), times), adoptRef);
}

Repeat::Repeat(RefPtr<FiniteTimeAction> action, unsigned times)
    : ActionInterval(action->getDurationExact() * times), inner_(std::move(action)), times_(times) {}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    innerRunning_ = false;
}

void Repeat::stop() {
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

void Repeat::updateElapsed(double seconds) {
    double duration = inner_->getDurationExact();
    while (target_ && completed_ < times_) {
        if (!innerRunning_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
        // The start of the pass is multiplied out rather than summed, so no error builds up. For a
        // 0.5 s child at 1.2 s with one pass completed, local is 0.7: that pass ends and the next
        // gets 0.2.
        double local = seconds - duration * completed_;
        if (local + kActionTimeEpsilon < duration) {
            inner_->updateElapsed(std::max(local, 0.0));
            return;
        }
        inner_->updateElapsed(duration);
        if (!target_) return;
        inner_->stop();
        innerRunning_ = false;
        ++completed_;
    }
}

RefPtr<RepeatForever> RepeatForever::create(RefPtr<FiniteTimeAction> action) {
    if (!action) return nullptr;
    return RefPtr<RepeatForever>(new RepeatForever(std::move(action)), adoptRef);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // target_ is null after the first stop, so a repeated call does not reach the child.
    if (target_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(double dt) {
    elapsed_ += dt;
    double duration = inner_->getDurationExact();
    // A 0.4 s child given a first dt of 1 s finishes two passes here, and the remaining 0.2 s goes
    // to the third below.
    for (int restarts = 0; elapsed_ + kActionTimeEpsilon >= duration; ++restarts) {
        // An instant child runs once a frame rather than endlessly.
        if (restarts == kMaxRestartsPerStep || (duration <= 0 && restarts == 1)) {
            // Drops the time left over; the child has already been restarted and continues next
            // frame.
            elapsed_ = 0;
            return;
        }
        inner_->updateElapsed(duration);
        if (!target_) return; // stopped from inside
        // A full stop and start between passes resets the child's progress.
        inner_->stop();
        elapsed_ -= duration;
        inner_->startWithTarget(target_);
    }
    inner_->updateElapsed(std::max(elapsed_, 0.0));
}

} // namespace engine
