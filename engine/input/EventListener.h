// The base of input listeners. A listener is registered on the dispatcher
// either with a node (scene-graph priority: the node drawn on top hears first;
// the listener is paused while its node is outside the running scene or
// paused, and removed when the node dies) or with a fixed priority (lower
// first, before scene-graph listeners when negative, after them otherwise).
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD };

    [[nodiscard]] Type getType() const { return type_; }
    // A disabled listener hears nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    [[nodiscard]] bool isRegistered() const { return registered_; }
    // The node of a scene-graph listener (null for fixed priority).
    [[nodiscard]] Node* getAssociatedNode() const { return node_; }
    [[nodiscard]] int getFixedPriority() const { return fixedPriority_; }

protected:
    explicit EventListener(Type type) : type_(type) {}
    ~EventListener() override = default;

private:
    friend class EventDispatcher;

    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long long order_ = 0;
};

} // namespace engine
