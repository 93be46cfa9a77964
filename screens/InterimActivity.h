// A stand-in for an activity scene that is not built yet: a plain layer
// named after the activity's class, with a caption, the activity panel and
// the calls every activity makes at creation (analytics screen and start
// event, `ExitName` / `NextName`, top banner, banner fit). A tap anywhere
// outside the panel finishes it: the activity counts as completed, or, for a
// stage that leads to another scene (the hairstyle choice), that scene opens.
#pragma once

#include "engine/scene/Layer.h"

#include <functional>
#include <string>

namespace engine {
class Scene;
}

namespace salon {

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
    // The activity panel, or null while the panel is left out.
    [[nodiscard]] engine::Node* panel() const { return panel_; }

    explicit InterimActivity(Activity activity) : activity_(std::move(activity)) {}

protected:
    ~InterimActivity() override = default;

private:
    void onTap();
    // The two seams to the activity panel; see the definitions.
    void addActivityPanel();
    void completeThroughPanel();

    Activity activity_;
    engine::Node* panel_ = nullptr;
    bool completed_ = false;
};

} // namespace salon
