// What a listener's handler learns about the event being dispatched besides
// its payload: the node the listener is attached to, and a way to keep the
// event from the listeners after it.
#pragma once

namespace engine {

class Node;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD };

    explicit Event(Type type) : type_(type) {}
    [[nodiscard]] Type getType() const { return type_; }
    // The node of the listener being called (null for fixed-priority listeners).
    [[nodiscard]] Node* getCurrentTarget() const { return currentTarget_; }
    void stopPropagation() { stopped_ = true; }
    [[nodiscard]] bool isStopped() const { return stopped_; }

    void setCurrentTarget(Node* node) { currentTarget_ = node; }

private:
    Type type_;
    Node* currentTarget_ = nullptr;
    bool stopped_ = false;
};

} // namespace engine
