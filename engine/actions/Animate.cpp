/*
 * Maps progress to a frame index across all loops and tells the target only when that index
 * changes.
 */
#include "engine/actions/Animate.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

RefPtr<Animation> Animation::create(std::vector<std::string> files, float delayPerUnit, unsigned loops) {
    return RefPtr<Animation>(new Animation(std::move(files), delayPerUnit, loops), adoptRef);
}

RefPtr<Animate> Animate::create(RefPtr<Animation> animation) {
    if (!animation) return nullptr;
    return RefPtr<Animate>(new Animate(std::move(animation)), adoptRef);
}

Animate::Animate(RefPtr<Animation> animation)
    : ActionInterval(animation->getDuration() * std::max(1u, animation->getLoops())),
      animation_(std::move(animation)) {}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Matches no frame, so the first update of a new run shows its frame.
    shown_ = -1;
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (!target_ || frames.empty()) return;
    long count = static_cast<long>(frames.size());
    // With 3 frames and 2 loops total is 6: t = 0.5 gives unit 3, frame 0 again, and t = 1 is
    // clamped from 6 to 5, the last frame.
    long total = count * std::max(1u, animation_->getLoops());
    // A hair of slack so that t = k / total shows frame k despite rounding.
    long unit = std::clamp(static_cast<long>(static_cast<double>(t) * total + 1e-4), 0L, total - 1);
    long frame = unit % count;
    if (frame == shown_) return;
    shown_ = frame;
    target_->showAnimationFrame(frames[static_cast<std::size_t>(frame)]);
}

} // namespace engine
