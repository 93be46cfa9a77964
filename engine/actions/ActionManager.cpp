/*
 * Keeps running actions in a list in start order and steps those whose nodes are running and not
 * paused. Removal has two stages: kill marks an entry dead and stops its action, and compact later
 * drops the dead entries. compact waits until no update is in progress, so indices stay valid
 * while actions add or remove others.
 */
#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target) {
    // A non-null target means the action is running, either here or as the child of a composite,
    // and it cannot be started twice.
    if (!action || !target || action->getTarget()) return;
    entries_.push_back(Entry{RefPtr<Action>(action), RefPtr<Node>(target)});
    ++alive_;
    ++target->runningActions_;
    action->startWithTarget(target);
}

void ActionManager::kill(Entry& entry) {
    // Marked dead before stop(), so a removal made from inside stop() skips this entry and the
    // counts drop only once.
    entry.dead = true;
    hasDead_ = true;
    --alive_;
    --entry.target->runningActions_;
    // Must come last: stop() may add an action, which can reallocate entries_ and leave `entry`
    // dangling.
    entry.action->stop();
}

void ActionManager::removeAction(Action* action) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].dead && entries_[i].action.get() == action) {
            kill(entries_[i]);
            break;
        }
    if (!stepping_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].dead && entries_[i].target.get() == target) kill(entries_[i]);
    if (!stepping_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.dead && e.target.get() == target && e.action->getTag() == tag) {
            kill(e);
            break;
        }
    }
    if (!stepping_) compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.dead && e.target.get() == target && e.action->getTag() == tag) kill(e);
    }
    if (!stepping_) compact();
}

void ActionManager::removeAllActions() {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].dead) kill(entries_[i]);
    if (!stepping_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : entries_)
        if (!e.dead && e.target.get() == target && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

void ActionManager::update(double dt) {
    // A counter rather than a flag, so a nested update does not compact the list under the outer
    // one.
    ++stepping_;
    // Walk by index and re-read the entry after each step: actions may append
    // entries (first stepped next frame) or kill any entry.
    for (std::size_t i = 0, n = entries_.size(); i < n; ++i) {
        if (entries_[i].dead) continue;
        Node* target = entries_[i].target.get();
        if (!target->isRunning() || target->isPaused()) continue;
        // The raw pointer stays valid through step() because even a killed entry keeps its
        // references until compact.
        Action* action = entries_[i].action.get();
        action->step(dt);
        Entry& e = entries_[i];
        if (!e.dead && action->isDone()) kill(e);
    }
    if (--stepping_ == 0) compact();
}

void ActionManager::compact() {
    if (!hasDead_) return;
    hasDead_ = false;
    // Released once the list is consistent: the last reference to a node may
    // go here, and its destructor may call back into the engine.
    std::vector<Entry> dead;
    // Survivors slide down in order. With A, dead B, C: A stays in slot 0, B moves to `dead`, C
    // moves from slot 2 to slot 1 and kept ends at 2.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].dead)
            dead.push_back(std::move(entries_[i]));
        else if (kept++ != i)
            entries_[kept - 1] = std::move(entries_[i]);
    }
    entries_.resize(kept);
}

} // namespace engine
