// Activity 3's styling scene: the long hair is cut away, the hair is combed
// into the chosen style by tracing guide arrows, a colour is sprayed over it,
// pins from two sets are placed, and the finished head is photographed for
// the later scenes ("HairPhoto.png", `PhotoHair`, `GirlHairColorInt`).
//
// Stages: 0 cutting, 1 styling strokes, 2 colour, 3 colour done (the done
// button shows; a second colour may be sprayed), 4 first pin set, 5 second
// pin set, 6 end. Style 6 has no pins: it ends at stage 4. Every advance
// names the stage it leaves, and an advance from a stage the scene has
// already left does nothing, so a late callback can never skip a stage.
//
// The scene is split by job: HairStyle.cpp (layout, stage machine, touch
// dispatch, cutting, releases, rewards), HairStyleStrokes.cpp (arrows and
// dots), HairStyleSpray.cpp (colour sprays), HairStylePins.cpp (pin popups,
// dish and photo). Every node is built at creation except the pin popup and
// the dish, which are rebuilt each time they open; the accessors hand out
// plain pointers for tests.
#pragma once

#include "bridge/PelloraRewardListener.h"
#include "frame/LockedItems.h"
#include "hair/CellGrid.h"
#include "hair/HairStyleSteps.h"
#include "hair/ToolPanel.h"

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class LayerColor;
class ParticleSystem;
class RenderTexture;
class Scene;
class Sprite;
class Touch;
} // namespace engine

namespace salon {

class SettingPanel;

class HairStyle : public engine::Layer, public PelloraRewardListener {
public:
    static constexpr int kTools = 13;
    static constexpr int kFirstSpray = 4, kLastSpray = 10;
    static constexpr int kPinHand = 101; // tool in hand 101 + i: dish pin i
    // Reward categories ("BA_ThumbButtons%d"): the colour sprays, the pin sets.
    static constexpr int kColourCategory = 2, kPinCategory1 = 3, kPinCategory2 = 4;

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();
    bool init() override;
    // Leaving with the pin popup open clears `isPlayAreaPopupOpen`, so the
    // next scene does not take the popup for its own.
    void onExit() override;

    void onTouchesBegan(engine::Touch* touch);
    void onTouchesMoved(engine::Touch* touch);
    void onTouchesEnded(engine::Touch* touch);

    void ChackToolComplate();
    void ArrowSet();
    void ArrowSetReset();
    void resetTexture();
    void HairPinPopupCreate();
    void DishCreate();
    // Saves the photo and records the style and colour; false when the file
    // could not be written (the earlier photo stays).
    bool PhotoChapture();

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override;

    // --- state, for tests -------------------------------------------------
    [[nodiscard]] int style() const { return style_; }
    [[nodiscard]] int stage() const { return stage_; }
    [[nodiscard]] int styleStep() const { return styleStep_; }
    [[nodiscard]] int litCount() const { return litCount_; }
    [[nodiscard]] int toolInHand() const { return hand_; }
    [[nodiscard]] int chosenColour() const { return chosenColour_; }
    [[nodiscard]] int colourNumber() const { return colourNumber_; }
    [[nodiscard]] int cellCount() const { return cellCount_; }
    [[nodiscard]] int rewardCategory() const { return rewardCategory_; }
    [[nodiscard]] int pinSet() const { return set_; }
    [[nodiscard]] int chosenDesign(int set) const;
    [[nodiscard]] int pinsInDish() const { return pinsInDish_; }
    [[nodiscard]] int pinsPlaced() const { return pinsPlaced_; }
    [[nodiscard]] bool pinPopupOpen() const { return popupOpen_; }
    [[nodiscard]] int lastStampCount() const { return lastStamps_; }

    [[nodiscard]] engine::Sprite* background() const { return bg_; }
    [[nodiscard]] engine::Node* hairLayer() const { return hairLayer_; }
    [[nodiscard]] engine::Node* toolPanelLayer() const { return tools_.layer(); }
    [[nodiscard]] const hair::ToolPanel& toolPanel() const { return tools_; }
    [[nodiscard]] engine::Sprite* tool(int number) const { return tools_.tool(number); }
    // The lock badge of spray 4 .. 10.
    [[nodiscard]] engine::Sprite* sprayBadge(int tool) const;
    [[nodiscard]] engine::Sprite* hairSprite() const { return hair_; }
    [[nodiscard]] engine::Sprite* longHair() const { return longHair_; }
    [[nodiscard]] engine::Sprite* character() const { return girl_; }
    [[nodiscard]] engine::Sprite* colourOverlay() const { return overlay_; }
    [[nodiscard]] engine::RenderTexture* canvas() const { return canvas_; }
    [[nodiscard]] engine::Sprite* probe() const { return probe_; }
    [[nodiscard]] engine::Sprite* spray() const { return spray_; }
    [[nodiscard]] engine::Sprite* placementTarget() const { return placeTarget_; }
    [[nodiscard]] engine::Sprite* doneButton() const { return done_; }
    // Arrow kind 1 or 2, and its dot 0 .. 5 or 0 .. 10.
    [[nodiscard]] engine::Sprite* arrow(int kind) const;
    [[nodiscard]] engine::Sprite* dot(int kind, int number) const;
    // The arrow of the current step (null at the end or for a step without one).
    [[nodiscard]] engine::Sprite* currentArrow() const;
    [[nodiscard]] const hair::CellGrid& waterDrops() const { return drops_; }
    [[nodiscard]] SettingPanel* settingPanel() const { return panel_; }
    [[nodiscard]] LockedItems& lockedItems() { return locks_; }
    // Pin popup parts (null while none was built).
    [[nodiscard]] engine::Node* pinPopup() const { return pinPopup_; }
    [[nodiscard]] engine::Sprite* okButton() const { return ok_; }
    [[nodiscard]] engine::Sprite* designBox(int design) const;
    [[nodiscard]] engine::Sprite* designBadge(int design) const;
    // Dish parts (null while no dish exists).
    [[nodiscard]] engine::Sprite* dish() const { return dish_; }
    [[nodiscard]] engine::Sprite* dishPin(int index) const;
    // Target and dragged pin `pin` (1-based) of set 1 or 2.
    [[nodiscard]] engine::Sprite* pinTarget(int set, int pin) const;
    [[nodiscard]] engine::Sprite* pinSprite(int set, int pin) const;

    HairStyle();

protected:
    ~HairStyle() override;

private:
    struct Points {
        engine::Vec2 scene, hair, panel;
    };
    [[nodiscard]] Points convert(const engine::Vec2& world) const;
    // "HairStyle_%d_%d.png" (style, step) and "ColorHair_%d_%d.png" (style, colour).
    [[nodiscard]] static std::string stepPicture(int style, int step);
    [[nodiscard]] static std::string colourPicture(int style, int colour);

    // Building.
    void buildHairLayer();
    void buildToolPanel();
    void buildArrows();

    // Stages.
    void advanceStage(int from);
    void endScene();
    void enableSprays(bool usable);

    // Touches.
    void pickTool(const Points& p);
    void cut(const Points& p);
    void EndMethodeForCrash_1();
    void EndMethodeForCrash_2();
    void EndMethodeForCrash_3();
    void EndMethodeForCrash_4();
    void EndMethodeForCrash_5();
    void EndMethodeForCrash_6();

    // Strokes.
    void pickStylingTool(int number);
    void lightDots(const Points& p);
    void placeTool13(const Points& p);
    void finishStyling();
    [[nodiscard]] const hair::StyleStep* currentStep() const;

    // Sprays.
    void pickSpray(int number, const Points& p);
    void sprayMove(const Points& p);
    void completeColour();
    // Drops a colour half sprayed when the stage moves on: the overlay, the
    // canvas and the recorded colour agree on the last completed colour.
    void settleColour();

    // Pins.
    void pinPopupTouch(const Points& p);
    void closePinPopup();
    void removeDish();
    [[nodiscard]] bool pickDishPin(const Points& p);
    void dragPin(const Points& p);
    [[nodiscard]] std::vector<engine::Sprite*>& setTargets(int set) { return targets_[set == 2 ? 1 : 0]; }
    [[nodiscard]] std::vector<engine::Sprite*>& setPins(int set) { return pinSprites_[set == 2 ? 1 : 0]; }
    [[nodiscard]] engine::Vec2 pinTargetPoint(int set, int design, int pin) const;
    void openItemPopup(int category, engine::Vec2 blockerAt);

    SettingPanel* panel_ = nullptr;
    engine::Sprite* bg_ = nullptr;
    engine::Node* hairLayer_ = nullptr;
    engine::Sprite* girl_ = nullptr;
    engine::Sprite* hair_ = nullptr;
    engine::Sprite* longHair_ = nullptr;
    engine::Sprite* overlay_ = nullptr;
    engine::RenderTexture* canvas_ = nullptr;
    engine::Sprite* brushTemplate_ = nullptr;
    engine::RefPtr<engine::Sprite> stamp_;
    hair::CellGrid drops_;
    engine::Sprite* spray_ = nullptr;
    engine::ParticleSystem* sprayParticle_ = nullptr;
    engine::Sprite* placeTarget_ = nullptr;
    std::array<engine::Sprite*, 2> arrows_{};
    std::array<std::vector<engine::Sprite*>, 2> dots_;
    std::array<engine::Sprite*, 3> cutHair_{};
    engine::Sprite* probe_ = nullptr;
    hair::ToolPanel tools_;
    std::array<engine::Sprite*, 7> sprayBadges_{};
    engine::Sprite* done_ = nullptr;
    engine::ParticleSystem* burst_ = nullptr;
    LockedItems locks_;

    // Pin popup and dish.
    engine::LayerColor* dim_ = nullptr;
    engine::Node* pinPopup_ = nullptr;
    engine::Sprite* ok_ = nullptr;
    std::vector<engine::Sprite*> boxes_;
    std::vector<engine::Sprite*> designBadges_;
    engine::Sprite* dish_ = nullptr;
    std::vector<engine::Sprite*> dishPins_;
    std::array<std::vector<engine::Sprite*>, 2> targets_;
    std::array<std::vector<engine::Sprite*>, 2> pinSprites_;

    int style_ = 1;
    int stage_ = 0;
    int styleStep_ = 1;
    int litCount_ = 0;
    int hand_ = 0;
    int chosenColour_ = 0;
    int colourNumber_ = 0;
    int cellCount_ = 0;
    int rewardCategory_ = 0;
    int watchedCategory_ = 0;
    engine::Vec2 sprayStart_, sprayLast_;
    int lastStamps_ = 0;
    bool popupOpen_ = false;
    int set_ = 1;
    std::array<int, 2> design_{};
    int designCount_ = 0;
    int pinsInDish_ = 0;
    int pinsPlaced_ = 0;
    bool ended_ = false;
};

} // namespace salon
