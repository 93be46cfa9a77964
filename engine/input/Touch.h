// One finger on the screen, in engine coordinates: where it went down, where
// it was at the previous event and where it is now.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {

class Touch {
public:
    Touch() = default;
    Touch(int id, const Vec2& location)
        : id_(id), start_(location), previous_(location), current_(location) {}

    [[nodiscard]] int getID() const { return id_; }
    [[nodiscard]] Vec2 getLocation() const { return current_; }
    [[nodiscard]] Vec2 getPreviousLocation() const { return previous_; }
    [[nodiscard]] Vec2 getStartLocation() const { return start_; }
    [[nodiscard]] Vec2 getDelta() const { return current_ - previous_; }

    // Moves the touch to a new location (the dispatcher does this).
    void moveTo(const Vec2& location) {
        previous_ = current_;
        current_ = location;
    }

private:
    int id_ = 0;
    Vec2 start_, previous_, current_;
};

} // namespace engine
