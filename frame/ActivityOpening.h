// What every activity does as its layer opens: its names, the analytics
// screen and start event, the exit and next events the panel logs, the top
// banner with the icon ad hidden, the banner fit, no reward listener left
// from an earlier scene, and the activity panel at z-order 20.
#pragma once

#include <string>

namespace engine {
class Layer;
} // namespace engine

namespace salon {
class SettingPanel;
} // namespace salon

namespace salon::frame {

// The layer's name, the analytics screen, the event logged at creation,
// ExitName and NextName.
struct ActivityNames {
    std::string layer, screen, startEvent, exit, next;
};

// Opens `scene` under `names`. Returns the panel (null when it could not be
// made).
SettingPanel* openActivity(engine::Layer* scene, const ActivityNames& names);
// The same with the usual names: the layer and screen `name`, the event
// "<name>Start", ExitName "<name>Exit" and NextName "<name>Next".
SettingPanel* openActivity(engine::Layer* scene, const std::string& name);

} // namespace salon::frame
