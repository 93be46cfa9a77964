// Draws the desktop simulation's overlays over the scene: each box as a
// coloured rectangle with its caption centred in it. Boxes come in window
// pixels and are placed in the director's design space; captions are
// rasterised once per text at the window's pixel size, so they stay sharp.
#pragma once

#include "platform/desktop/DesktopSimulation.h"

#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

#include <map>
#include <string>
#include <vector>

namespace salon::desktop {

class OverlayLayer final : public engine::Node {
public:
    [[nodiscard]] static engine::RefPtr<OverlayLayer> create();

    // Rebuilds the children when the boxes differ from those shown.
    void show(const std::vector<OverlayItem>& items);

    OverlayLayer() = default;

protected:
    ~OverlayLayer() override = default;

private:
    engine::Texture2D* caption(const std::string& text, float boxWidthPixels);

    std::vector<OverlayItem> shown_;
    std::map<std::string, engine::RefPtr<engine::Texture2D>> captions_;
};

} // namespace salon::desktop
