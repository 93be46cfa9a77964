// Hooks the flow screens into the application and the activity frame: the
// start-up loading screen as the first scene, and the loading screen, girl
// selection and exit popup behind the activity panel's next, done and home
// buttons. Runners call it once before launching.
#pragma once

namespace salon {

void registerScreens();

} // namespace salon
