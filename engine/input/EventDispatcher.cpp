/*
 * Keeps the registered listeners, sorts them into a cached dispatch order for each type, and walks
 * that order to deliver touches and keys. A touch's beginning is offered down the list, and the
 * listeners that claim it are remembered under its id; later moves, ends and cancels go to those
 * claimers alone. Keys have no claiming and are offered afresh each time. Registration changes and
 * changes to the scene graph make the cached order stale. Handlers may change all of this while it
 * is in use, so the delivery loops run over copies and check each listener again just before
 * calling it.
 */
#include "engine/input/EventDispatcher.h"

#include "engine/input/Event.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
// Inherits the call operators of several lambdas, so that std::visit can pick one by the event's
// type.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// The result indexes sorted_ and sortedValid_: 0 for touches, 1 for keys. The static casts in the
// delivery loops rely on this split.
int typeIndex(EventListener::Type type) {
    return type == EventListener::Type::TOUCH_ONE_BY_ONE ? 0 : 1;
}
} // namespace

RefPtr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return RefPtr<EventListenerTouchOneByOne>(new EventListenerTouchOneByOne(), adoptRef);
}

RefPtr<EventListenerKeyboard> EventListenerKeyboard::create() {
    return RefPtr<EventListenerKeyboard>(new EventListenerKeyboard(), adoptRef);
}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

// Stamps the listener with a rising order number, which later breaks ties in favour of the one
// registered first. A listener that is already registered is left as it was, even where the assert
// is compiled out.
void EventDispatcher::add(EventListener* listener, Node* node, int priority) {
    assert(!listener->registered_ && "a listener can be registered once; create another");
    if (listener->registered_) return;
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = priority;
    listener->order_ = ++nextOrder_;
    listeners_.emplace_back(listener);
    invalidateOrder(typeIndex(listener->type_));
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && "a scene-graph listener needs a listener and a node");
    if (listener && node) add(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(listener && "addEventListenerWithFixedPriority(nullptr)");
    if (listener) add(listener, nullptr, priority);
}

void EventDispatcher::unregister(std::size_t index) {
    // Takes the reference out before erasing, so the listener survives the writes below. If this
    // was the last reference, it is destroyed on return, when the list is already consistent.
    RefPtr<EventListener> listener = std::move(listeners_[index]);
    listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(index));
    listener->registered_ = false;
    listener->node_ = nullptr;
    invalidateOrder(typeIndex(listener->type_));
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].get() == listener) return unregister(i);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Runs backwards because unregister() shifts only the entries after i, which have been checked
    // already.
    for (std::size_t i = listeners_.size(); i-- > 0;)
        if (listeners_[i]->node_ == node) unregister(i);
    if (recursive)
        for (const auto& child : node->getChildren())
            removeEventListenersForTarget(child.get(), true);
}

void EventDispatcher::removeAllEventListeners() {
    // Released after the lists are consistent: a listener's destructor may
    // release nodes that call back in here.
    std::vector<RefPtr<EventListener>> old = std::move(listeners_);
    listeners_.clear();
    for (auto& l : old)
        l->registered_ = false, l->node_ = nullptr;
    invalidateOrder(0);
    invalidateOrder(1);
    // Moved out first, so the claimers are released after touches_ is empty. A dispatch in
    // progress keeps its own ActiveTouch alive through a shared pointer.
    auto touches = std::move(touches_);
    touches_.clear();
}

void EventDispatcher::invalidateOrder(int type) {
    // Cleared, not only marked: the cached list holds its listeners.
    sorted_[type].clear();
    sortedValid_[type] = false;
}

std::size_t EventDispatcher::listenerCount() const {
    return listeners_.size();
}

// Asked right before each call rather than while sorting, since an earlier handler may have
// removed or disabled the listener or paused its node. Listeners without a node skip the node
// checks.
bool EventDispatcher::canHear(const EventListener& listener) {
    if (!listener.registered_ || !listener.enabled_) return false;
    return !listener.node_ || (listener.node_->isRunning() && !listener.node_->isPaused());
}

void EventDispatcher::refreshSceneGraphOrder() {
    Director* director = Director::alive();
    const Node* scene = director ? director->getRunningScene() : nullptr;
    // The numbering stays valid while both the graph version and the running scene are the same,
    // so most of the cost falls on frames that changed the graph.
    if (drawOrderVersion_ == Node::graphVersion() && drawOrderScene_ == scene) return;
    drawOrderVersion_ = Node::graphVersion();
    drawOrderScene_ = scene;
    drawOrder_.clear();
    if (!scene) return;
    // Number the nodes in drawing order (as Node::visit walks them), so that
    // a higher number is drawn later, on top.
    std::uint64_t next = 0;
    auto walk = [&](auto& self, const Node* node) -> void {
        const auto& children = node->getChildren();
        std::size_t i = 0;
        // Children with negative local z are drawn before their parent. The loop stops at the
        // first other child, so it relies on the children being sorted by local z. A parent with
        // children at z -1 and 0 gets number 1, and they get 0 and 2.
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
            self(self, children[i].get());
        drawOrder_.emplace_back(node, next++);
        for (; i < children.size(); ++i)
            self(self, children[i].get());
    };
    walk(walk, scene);
    // Sorted by node pointer, not by drawing number, for the binary search in ordered().
    std::sort(drawOrder_.begin(), drawOrder_.end());
}

const std::vector<RefPtr<EventListener>>& EventDispatcher::ordered(int type) {
    bool hasSceneGraph = false;
    // Without a scene-graph listener of this type, the walk over the scene is skipped altogether.
    for (const auto& l : listeners_)
        hasSceneGraph |= typeIndex(l->type_) == type && l->node_;
    if (hasSceneGraph) {
        std::uint64_t before = drawOrderVersion_;
        const Node* beforeScene = drawOrderScene_;
        refreshSceneGraphOrder();
        // A new numbering outdates both cached lists, though just one type was asked for. The
        // other type would otherwise find the numbering current on its next call and keep its old
        // order.
        if (before != drawOrderVersion_ || beforeScene != drawOrderScene_) {
            invalidateOrder(0);
            invalidateOrder(1);
        }
    }
    auto& list = sorted_[type];
    if (sortedValid_[type]) return list;

    struct Key {
        // 0 for fixed priorities below zero, 1 for scene-graph listeners, 2 for fixed priorities
        // from zero up.
        int group;
        float globalZ;
        std::int64_t primary;
        unsigned long long order;
    };
    std::vector<std::pair<Key, EventListener*>> keyed;
    for (const auto& l : listeners_) {
        if (typeIndex(l->type_) != type) continue;
        Key k{};
        k.order = l->order_;
        if (l->node_) {
            // Zero is the lowest drawing number, so this pair sorts no later than the node's own
            // entry, and the search lands on that entry if there is one.
            auto it = std::lower_bound(drawOrder_.begin(), drawOrder_.end(),
                                       std::make_pair(static_cast<const Node*>(l->node_), std::uint64_t{0}));
            bool drawn = it != drawOrder_.end() && it->first == l->node_;
            k.group = 1;
            // Negated, like the drawing number below, because the sort is ascending and the
            // topmost node must come first. At equal global z, a node numbered 5 gets -5 and
            // precedes one numbered 2 with -2; an undrawn node gets 1 and follows both.
            k.globalZ = -l->node_->getGlobalZOrder();
            // Later in drawing order first; nodes outside the running scene last.
            k.primary = drawn ? -static_cast<std::int64_t>(it->second) : 1;
        } else {
            k.group = l->fixedPriority_ < 0 ? 0 : 2;
            k.primary = l->fixedPriority_;
        }
        keyed.emplace_back(k, l.get());
    }
    // std::sort isn't stable, so the unique registration number settles full ties and keeps the
    // order repeatable.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const Key &x = a.first, &y = b.first;
        if (x.group != y.group) return x.group < y.group;
        if (x.globalZ != y.globalZ) return x.globalZ < y.globalZ;
        if (x.primary != y.primary) return x.primary < y.primary;
        return x.order < y.order;
    });
    list.clear();
    for (auto& [k, l] : keyed)
        list.emplace_back(l);
    sortedValid_[type] = true;
    return list;
}

void EventDispatcher::dispatchQueued() {
    std::vector<InputEvent> events;
    // Taken out before delivery, so events that a handler queues wait for the next call. While the
    // dispatcher is disabled, the events taken out here are dropped.
    events.swap(queue_);
    if (!enabled_) return;
    Director& director = Director::instance();
    for (const InputEvent& event : events) {
        std::visit(
            Overloaded{
                [&](const TouchBegan& e) { dispatchTouchBegan(e.id, director.convertToGL(e.windowPixels)); },
                [&](const TouchMoved& e) { dispatchTouchMoved(e.id, director.convertToGL(e.windowPixels)); },
                [&](const TouchEnded& e) { dispatchTouchEnded(e.id, director.convertToGL(e.windowPixels)); },
                [&](const TouchCancelled& e) {
                    dispatchTouchCancelled(e.id, director.convertToGL(e.windowPixels));
                },
                [&](const KeyPressed& e) { dispatchKey(e.key, true); },
                [&](const KeyReleased& e) { dispatchKey(e.key, false); },
            },
            event);
    }
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    if (!enabled_) return;
    // The same id beginning again means the host lost the first touch's end:
    // its claimers hear it cancelled rather than wait for an end forever.
    if (auto old = touches_.find(id); old != touches_.end())
        finishTouch(id, old->second->touch.getLocation(), Phase::CANCELLED);
    auto active = std::make_shared<ActiveTouch>();
    active->touch = Touch(id, location);
    touches_[id] = active;
    // Copy: handlers may register and remove listeners.
    std::vector<RefPtr<EventListener>> list = ordered(0);
    Event event(Event::Type::TOUCH);
    for (auto& l : list) {
        if (!enabled_) break;
        auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (!canHear(*listener) || !listener->onTouchBegan) continue;
        event.setCurrentTarget(listener->node_);
        bool claimed = listener->onTouchBegan(&active->touch, &event);
        // A handler may remove its own listener; it then gets no claim and doesn't swallow the
        // touch, even if it returned true.
        if (claimed && listener->registered_) {
            active->claimers.emplace_back(listener);
            if (listener->isSwallowTouches()) break;
        }
        if (event.isStopped()) break;
    }
    auto it = touches_.find(id);
    // An unclaimed touch isn't tracked further. The entry is compared with this touch because a
    // handler may have dropped it or begun the same id again, and a newer entry must stay.
    if (active->claimers.empty() && it != touches_.end() && it->second == active) touches_.erase(it);
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    finishTouch(id, location, Phase::MOVED);
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
    finishTouch(id, location, Phase::ENDED);
}

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    finishTouch(id, location, Phase::CANCELLED);
}

void EventDispatcher::finishTouch(int id, const Vec2& location, Phase phase) {
    if (!enabled_) return;
    auto it = touches_.find(id);
    // Touches that nobody claimed have no entry, so their moves and ends stop here.
    if (it == touches_.end()) return;
    std::shared_ptr<ActiveTouch> active = it->second;
    // Erased before the handlers run: a handler that begins the same id again then gets a new
    // touch instead of cancelling the one just finishing.
    if (phase != Phase::MOVED) touches_.erase(it);
    active->touch.moveTo(location);
    // The copy holds its own references, so a listener stays alive while its handler runs, even if
    // that handler removes it.
    auto claimers = active->claimers;
    Event event(Event::Type::TOUCH);
    for (auto& listener : claimers) {
        if (!enabled_) break;
        if (!canHear(*listener)) continue;
        auto& handler = phase == Phase::MOVED   ? listener->onTouchMoved
                        : phase == Phase::ENDED ? listener->onTouchEnded
                                                : listener->onTouchCancelled;
        event.setCurrentTarget(listener->node_);
        if (handler) handler(&active->touch, &event);
        if (event.isStopped() || listener->isSwallowTouches()) break;
    }
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) return;
    // Copied because adding or removing a listener in a handler clears the cached list that
    // ordered() returned a reference to.
    std::vector<RefPtr<EventListener>> list = ordered(1);
    Event event(Event::Type::KEYBOARD);
    for (auto& l : list) {
        if (!enabled_) break;
        auto* listener = static_cast<EventListenerKeyboard*>(l.get());
        if (!canHear(*listener)) continue;
        auto& handler = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        // A listener that handles just presses or just releases is passed over for the other kind.
        if (!handler) continue;
        event.setCurrentTarget(listener->node_);
        handler(key, &event);
        if (event.isStopped()) break;
    }
}

} // namespace engine
