// A stand-in for an activity scene that is not built yet: a plain layer
// named after the activity's class, with a caption, the activity panel and
// the calls every activity makes at creation (analytics screen and start
// event, `ExitName` / `NextName`, top banner, banner fit). A tap anywhere
// but on the panel's buttons finishes it: the panel is told the activity is
// complete (its next or done button then leads on), or, for a stage that
// leads to another scene (the hairstyle choice), that scene opens.
#pragma once

#include "engine/scene/Layer.h"

#include <functional>
#include <string>

namespace engine {
class Scene;
}

namespace salon {

class SettingPanel;

class InterimActivity : public engine::Layer {
public:
    struct Activity {
        std::string name;           // the activity's class name, also the layer's name
        std::string screen;         // the analytics screen it reports
        std::string startEvent;     // logged at creation
        std::string endEvent;       // logged when completed (empty: none)
        bool completesOnTap = true; // false: a tap opens `next` instead
        std::function<engine::RefPtr<engine::Scene>()> next;
    };

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene(Activity activity);

    bool init() override;

    [[nodiscard]] const Activity& activity() const { return activity_; }
    [[nodiscard]] bool isCompleted() const { return completed_; }
    [[nodiscard]] SettingPanel* panel() const { return panel_; }

    explicit InterimActivity(Activity activity) : activity_(std::move(activity)) {}

protected:
    ~InterimActivity() override = default;

private:
    void onTap();
    void addActivityPanel();
    void completeThroughPanel();
    // Whether a point (world space) lies on one of the panel's buttons.
    [[nodiscard]] bool onPanel(const engine::Vec2& world) const;

    Activity activity_;
    SettingPanel* panel_ = nullptr;
    bool completed_ = false;
};

} // namespace salon
