/*
 * Creates the owned application object, replacing the one held before.
 */
#include "app/GameApp.h"
#include "bridge/NativeCallbacks.h"

void salonNativeEntryPoint() {
    salon::GameApp::createOwned();
}
