#include "frame/FrameLayout.h"

#include "app/GameState.h"

#include "engine/actions/IntervalActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace salon::frame {

namespace {

bool fitted() {
    return screenSize.width > 0 && screenSize.height > 0;
}

bool portraitWindow() {
    const engine::Size& win = engine::Director::instance().getWinSize();
    return win.width < win.height;
}

bool landscapeWindow() {
    const engine::Size& win = engine::Director::instance().getWinSize();
    return win.width > win.height;
}

} // namespace

bool portraitScreen() {
    return !(CurscreenSize.width > 0 && CurscreenSize.height > 0) ||
           CurscreenSize.width < CurscreenSize.height;
}

bool portraitBase() {
    return !fitted() || screenSize.width <= screenSize.height;
}

engine::Vec2 layoutAt(float x, float y) {
    if (!fitted()) return {x, y};
    const bool portrait = portraitBase();
    return {x * screenSize.width / (portrait ? 640.0f : 1136.0f),
            y * screenSize.height / (portrait ? 1136.0f : 640.0f)};
}

float layoutScale() {
    const engine::Vec2 unit = layoutAt(1, 1);
    return (unit.x + unit.y) / 2;
}

engine::Vec2 viewAt(float x, float y) {
    if (!fitted()) return {x, y};
    return {x * ViewResolutionSize.width / screenSize.width,
            y * ViewResolutionSize.height / screenSize.height};
}

float popupScaleX() {
    return (portraitBase() ? 640.0f : 1136.0f) / (portraitWindow() ? 768.0f : 1024.0f);
}

float popupScaleY() {
    return (portraitBase() ? 1136.0f : 640.0f) / (landscapeWindow() ? 768.0f : 1024.0f);
}

float panelScale() {
    return (popupScaleX() + popupScaleY()) / 2;
}

bool locked(const engine::Node* lock) {
    return lock && lock->getNumberOfRunningActions() > 0;
}

void lockFor(engine::Node* lock, float seconds) {
    if (lock) lock->runAction(engine::DelayTime::create(seconds));
}

} // namespace salon::frame
