// The confirmation shown over an activity when the player presses home: the
// activity panel pauses the engine and the sounds and adds this layer to
// itself. Yes leaves (to the hairstyle choice when `WhichLevel` is 3, else to
// the activity map, logging the event `ExitName` names); No puts everything
// back and parks the popup off screen, so a later home press can open a new
// one. While open, `open_check` is 1 and a rectangle banner replaces the top
// banner.
#pragma once

#include "engine/scene/Layer.h"

#include <array>

namespace engine {
class Button;
class Sprite;
} // namespace engine

namespace salon {

class Exit_PopUp_Ad_View : public engine::Layer {
public:
    [[nodiscard]] static engine::RefPtr<Exit_PopUp_Ad_View> create();

    bool init() override;

    // Button handlers; each acts when a press on its button begins.
    void Yes_touchEvent();
    void No_touchEvent();
    void More_touchEvent();

    [[nodiscard]] engine::Button* yesButton() const { return yes_; }
    [[nodiscard]] engine::Button* noButton() const { return no_; }
    [[nodiscard]] engine::Button* moreButton() const { return more_; }
    [[nodiscard]] engine::Sprite* message() const { return message_; }

    Exit_PopUp_Ad_View() = default;

protected:
    ~Exit_PopUp_Ad_View() override = default;

private:
    engine::Button* addButton(const std::string& picture, const engine::Vec2& at, bool samePressed,
                              void (Exit_PopUp_Ad_View::*handler)());

    engine::Button* backdrop_ = nullptr;
    engine::Sprite* message_ = nullptr;
    engine::Button* yes_ = nullptr;
    engine::Button* no_ = nullptr;
    engine::Button* more_ = nullptr;
};

} // namespace salon
