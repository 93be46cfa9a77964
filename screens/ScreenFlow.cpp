/*
 * Hands over factory functions rather than finished screens, so nothing is created while
 * registering; the exit popup goes through a small wrapper that returns it as a plain Node.
 */
#include "screens/ScreenFlow.h"

#include "frame/FlowHooks.h"
#include "screens/Exit_PopUp_Ad_View.h"
#include "screens/GirlSelection.h"
#include "screens/LodingScreen_PortraitQuorvel.h"
#include "screens/Loding_Screen.h"

namespace salon {

namespace {

engine::RefPtr<engine::Node> createExitPopup() {
    return Exit_PopUp_Ad_View::create();
}

} // namespace

void registerScreens() {
    LodingScreen_PortraitQuorvel::registerAsFirstScene();
    FlowHooks::setLoadingScreen(&Loding_Screen::createScene);
    FlowHooks::setGirlSelection(&GirlSelection::createScene);
    FlowHooks::setExitPopup(&createExitPopup);
}

} // namespace salon
