// What the activity panel's parent offers when a rewarded video can unlock
// one of its hairstyles (the hairstyle choice scene): the three lock-mark
// sprites it shows over each style. The panel hides them after a reward.
#pragma once

#include <array>

namespace engine {
class Node;
}

namespace salon {

class StyleLockHolder {
public:
    // The lock marks of hairstyle `style` (1 to 6); null entries, or all
    // null for a style outside that range.
    [[nodiscard]] virtual std::array<engine::Node*, 3> styleLockMarks(int style) const = 0;

protected:
    StyleLockHolder() = default;
    StyleLockHolder(const StyleLockHolder&) = default;
    StyleLockHolder& operator=(const StyleLockHolder&) = default;
    ~StyleLockHolder() = default;
};

} // namespace salon
