// Frame animation: an Animation lists picture files shown one after another,
// `delayPerUnit` seconds each, `loops` times; Animate plays it on its target by
// calling Node::showAnimationFrame(file) whenever the frame changes (sprites
// swap their texture).
#pragma once

#include "engine/actions/Action.h"

#include <string>
#include <vector>

namespace engine {

class Animation : public Ref {
public:
    [[nodiscard]] static RefPtr<Animation> create(std::vector<std::string> files = {}, float delayPerUnit = 0,
                                                  unsigned loops = 1);
    void addSpriteFrameWithFile(std::string file) { files_.push_back(std::move(file)); }
    void setDelayPerUnit(float seconds) { delay_ = seconds > 0 ? seconds : 0; }
    [[nodiscard]] float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    [[nodiscard]] unsigned getLoops() const { return loops_; }
    [[nodiscard]] const std::vector<std::string>& getFrames() const { return files_; }
    // One pass over every frame.
    [[nodiscard]] double getDuration() const { return static_cast<double>(delay_) * files_.size(); }

private:
    Animation(std::vector<std::string> files, float delay, unsigned loops)
        : files_(std::move(files)), delay_(delay > 0 ? delay : 0), loops_(loops) {}
    std::vector<std::string> files_;
    float delay_;
    unsigned loops_;
};

class Animate : public ActionInterval {
public:
    // Null when animation is null. The frame list is read when created.
    [[nodiscard]] static RefPtr<Animate> create(RefPtr<Animation> animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    [[nodiscard]] Animation* getAnimation() const { return animation_.get(); }

private:
    explicit Animate(RefPtr<Animation> animation);
    RefPtr<Animation> animation_;
    long shown_ = -1;
};

} // namespace engine
