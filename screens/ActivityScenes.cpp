/*
 * Builds a new scene by calling the factory of the class that belongs to an activity number, and
 * swaps it in through the Director only when the number matched. The styling stage has no number,
 * so it is reached through its own function.
 */
#include "screens/ActivityScenes.h"

#include "hair/HairSelection.h"
#include "hair/HairSpa.h"
#include "hair/HairStyle.h"
#include "hair/HairTretment.h"
#include "makeover/Dressup.h"
#include "makeover/MakeupView.h"
#include "makeover/NailView.h"
#include "makeover/PhotoShootView.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace salon {

engine::RefPtr<engine::Scene> createHairStyleScene() {
    return HairStyle::createScene();
}

engine::RefPtr<engine::Scene> createActivityScene(int whichLevel) {
    switch (whichLevel) {
    case 1:
        return HairSpa::createScene();
    case 2:
        return HairTretment::createScene();
    case 3:
        return HairSelection::createScene();
    case 4:
        return NailView::createScene();
    case 5:
        return MakeupView::createScene();
    case 6:
        return Dressup::createScene();
    case 7:
        return PhotoShootView::createScene();
    default:
        return nullptr;
    }
}

bool openActivity(int whichLevel) {
    auto scene = createActivityScene(whichLevel);
    // With 8, for example, the switch ends in its default, the scene is null and the Director is
    // not called.
    if (!scene) return false;
    engine::Director::instance().replaceScene(scene);
    return true;
}

} // namespace salon
