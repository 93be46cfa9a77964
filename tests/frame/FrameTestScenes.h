// Stand-ins for the scenes around the activity frame: an activity layer
// that can hold hairstyle lock marks, and flow-screen factories that only
// name what they make, registered as the frame's flow hooks.
#pragma once

#include "frame/FlowHooks.h"
#include "frame/StyleLockHolder.h"

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <array>

namespace salon::test {

class ActivityLayer : public engine::Layer, public StyleLockHolder {
public:
    [[nodiscard]] std::array<engine::Node*, 3> styleLockMarks(int style) const override {
        return style == markedStyle ? marks : std::array<engine::Node*, 3>{};
    }
    int markedStyle = 0;
    std::array<engine::Node*, 3> marks{};

protected:
    ~ActivityLayer() override = default;
};

inline engine::RefPtr<engine::Scene> namedScene(const char* name) {
    auto scene = engine::Scene::create();
    scene->setName(name);
    return scene;
}

inline engine::RefPtr<engine::Scene> fakeLoadingScreen() {
    return namedScene("FakeLoading");
}

inline engine::RefPtr<engine::Scene> fakeGirlSelection() {
    return namedScene("FakeGirlSelection");
}

inline engine::RefPtr<engine::Node> fakeExitPopup() {
    auto popup = engine::Node::create();
    popup->setName("FakeExitPopup");
    return popup;
}

inline void registerFakeFlow() {
    FlowHooks::reset();
    FlowHooks::setLoadingScreen(&fakeLoadingScreen);
    FlowHooks::setGirlSelection(&fakeGirlSelection);
    FlowHooks::setExitPopup(&fakeExitPopup);
}

// The centre of a node in world coordinates.
inline engine::Vec2 worldCentre(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
}

} // namespace salon::test
