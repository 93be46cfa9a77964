// Delivers input to listeners. The runner queues events (window pixels); the
// director delivers the queue at the start of each frame, converting touch
// locations to engine coordinates. Listeners may add or remove listeners (and
// replace the scene) from inside a handler: a removed listener hears nothing
// more, one added hears the next event.
//
// Order: fixed-priority listeners below 0, then scene-graph listeners with the
// node drawn on top first (higher global z, then later in drawing order), then
// fixed-priority listeners of 0 and above. A touch id that begins again
// before it ended cancels its first touch. Disabling the dispatcher drops
// every event, queued or dispatched, until it is enabled again.
#pragma once

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/InputEvent.h"
#include "engine/input/Touch.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class EventListener;
class EventListenerTouchOneByOne;
class EventListenerKeyboard;
class Node;

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The dispatcher retains the listener. A listener is registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower priorities hear first; below 0 before every scene-graph listener,
    // 0 and above after them.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    template <class T> void addEventListenerWithSceneGraphPriority(const RefPtr<T>& listener, Node* node) {
        addEventListenerWithSceneGraphPriority(static_cast<EventListener*>(listener.get()), node);
    }
    template <class T> void addEventListenerWithFixedPriority(const RefPtr<T>& listener, int priority) {
        addEventListenerWithFixedPriority(static_cast<EventListener*>(listener.get()), priority);
    }
    void removeEventListener(EventListener* listener);
    // The listeners of node (and of its descendants when recursive).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    [[nodiscard]] std::size_t listenerCount() const;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }

    // Queues an event for the next frame.
    void queue(const InputEvent& event) { queue_.push_back(event); }
    [[nodiscard]] std::size_t queuedCount() const { return queue_.size(); }
    // Delivers and clears the queue (the director calls it).
    void dispatchQueued();
    // Delivers one event now; touch locations already in engine coordinates.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    void dispatchKey(KeyCode key, bool pressed);

    // Touches currently down (by id), for tests and the runners.
    [[nodiscard]] std::size_t activeTouchCount() const { return touches_.size(); }

private:
    struct ActiveTouch {
        Touch touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;
    };
    enum class Phase { MOVED, ENDED, CANCELLED };

    void add(EventListener* listener, Node* node, int priority);
    void unregister(std::size_t index);
    // Registered listeners of one type, in dispatch order.
    const std::vector<RefPtr<EventListener>>& ordered(int type);
    void refreshSceneGraphOrder();
    void invalidateOrder(int type);
    [[nodiscard]] static bool canHear(const EventListener& listener);
    void finishTouch(int id, const Vec2& location, Phase phase);

    std::vector<RefPtr<EventListener>> listeners_;
    std::vector<InputEvent> queue_;
    // Shared: a handler may drop every touch while one is being dispatched.
    std::map<int, std::shared_ptr<ActiveTouch>> touches_;
    std::vector<std::pair<const Node*, std::uint64_t>> drawOrder_; // sorted by node
    std::uint64_t drawOrderVersion_ = ~0ull;
    const Node* drawOrderScene_ = nullptr;
    std::vector<RefPtr<EventListener>> sorted_[2];
    bool sortedValid_[2] = {false, false};
    unsigned long long nextOrder_ = 0;
    bool enabled_ = true;
};

} // namespace engine
