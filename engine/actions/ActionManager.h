// Runs every action of every node, stepped once a frame by the director after
// the scheduler.
//
// A running action holds its target (RefPtr), so a node removed by its own
// action lives until the step ends. Finished actions are stopped and removed.
// Actions may start and stop actions (their own included) while the manager
// steps: a stopped action is not stepped again, an action started during a
// step is first stepped in the next frame. Actions of a paused node keep their
// progress and are not stepped.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"

#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts action on target. An action that is already running is left as
    // it is.
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    // The first running action of target with the tag / every one of them.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActions();
    [[nodiscard]] Action* getActionByTag(int tag, const Node* target) const;
    [[nodiscard]] std::size_t getNumberOfRunningActions() const { return alive_; }

    void update(double dt);

private:
    struct Entry {
        RefPtr<Action> action;
        RefPtr<Node> target;
        bool dead = false;
    };

    void kill(Entry& entry);
    void compact();

    std::vector<Entry> entries_;
    std::size_t alive_ = 0;
    int stepping_ = 0;
    bool hasDead_ = false;
};

} // namespace engine
