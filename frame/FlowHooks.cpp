/*
 * Holds one plain function pointer per flow screen in file-level statics. The setters overwrite
 * them, and each create call passes its own through make(), which calls it or falls back to a
 * trace note and null.
 */
#include "frame/FlowHooks.h"

#include "engine/base/Trace.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <string>

namespace salon {

namespace {

FlowHooks::SceneFactory s_loadingScreen = nullptr;
FlowHooks::SceneFactory s_girlSelection = nullptr;
FlowHooks::PopupFactory s_exitPopup = nullptr;
// Shared by the three hooks: after one missing hook is noted, another missing one stays silent
// until reset().
bool s_noted = false;

void noteMissing(const char* hook) {
    if (s_noted) return;
    s_noted = true;
    engine::Trace::line("note").str("text", std::string("no flow hook registered for ") + hook);
}

// Result cannot be deduced from the arguments, so callers name it; the nullptr then becomes an
// empty RefPtr.
template <class Result, class Factory> Result make(Factory factory, const char* hook) {
    if (factory) return factory();
    noteMissing(hook);
    return nullptr;
}

} // namespace

void FlowHooks::setLoadingScreen(SceneFactory factory) {
    s_loadingScreen = factory;
}

void FlowHooks::setGirlSelection(SceneFactory factory) {
    s_girlSelection = factory;
}

void FlowHooks::setExitPopup(PopupFactory factory) {
    s_exitPopup = factory;
}

engine::RefPtr<engine::Scene> FlowHooks::createLoadingScreen() {
    return make<engine::RefPtr<engine::Scene>>(s_loadingScreen, "Loding_Screen");
}

engine::RefPtr<engine::Scene> FlowHooks::createGirlSelection() {
    return make<engine::RefPtr<engine::Scene>>(s_girlSelection, "GirlSelection");
}

engine::RefPtr<engine::Node> FlowHooks::createExitPopup() {
    return make<engine::RefPtr<engine::Node>>(s_exitPopup, "Exit_PopUp_Ad_View");
}

void FlowHooks::reset() {
    s_loadingScreen = nullptr;
    s_girlSelection = nullptr;
    s_exitPopup = nullptr;
    s_noted = false;
}

} // namespace salon
