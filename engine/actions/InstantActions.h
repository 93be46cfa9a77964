// Actions that act once, in the frame they are reached.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

#include <functional>

namespace engine {

class Show : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<Show> create();

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<Hide> create();

protected:
    void execute() override;
};

class ToggleVisibility : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<ToggleVisibility> create();

protected:
    void execute() override;
};

// Sets the target's position.
class Place : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<Place> create(const Vec2& position);

protected:
    void execute() override;

private:
    explicit Place(const Vec2& position) : position_(position) {}
    Vec2 position_;
};

// Removes the target from its parent; the target lives until the frame's
// action step ends.
class RemoveSelf : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<RemoveSelf> create(bool cleanup = true);

protected:
    void execute() override;

private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

// Calls a function. It may stop this action, its sequence or every action of
// the target.
class CallFunc : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<CallFunc> create(std::function<void()> fn);

protected:
    void execute() override;

private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// Calls a function with the target.
class CallFuncN : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);

protected:
    void execute() override;

private:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    std::function<void(Node*)> fn_;
};

} // namespace engine
