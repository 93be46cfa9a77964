// Activity 1, the hair spa: the girl's dirty hair is cleaned with nine tools
// taken one after the other from a sliding tool panel (debris into the bin,
// comb, shampoo, shower, towel, lice comb with its popup, second comb, oil
// rub, and the oil mask mixed in a popup and painted on with a brush). Each
// finished tool advances the step counter and runs the step machine
// ChackToolComplate, which enables the next tool; step 18 completes the
// activity through the activity panel.
//
// A finished tool is disabled (tag 10) by its completion path and cannot be
// taken again, so the step counter advances exactly once per tool.
//
// Every node is built at creation and lives until the scene is replaced; the
// accessors hand out plain pointers to them for tests.
#pragma once

#include "hair/CellGrid.h"
#include "hair/HairTools.h"
#include "hair/ToolPanel.h"

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

#include <array>
#include <functional>
#include <string>

namespace engine {
class ParticleSystem;
class RenderTexture;
class Scene;
class Sprite;
class Touch;
} // namespace engine

namespace salon {

class SettingPanel;

class HairSpa : public engine::Layer {
public:
    static constexpr int kDebris = 10;
    static constexpr int kLice = 5;

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();
    bool init() override;

    void onTouchesBegan(engine::Touch* touch);
    void onTouchesMoved(engine::Touch* touch);
    void onTouchesEnded(engine::Touch* touch);

    void ChackToolComplate();
    void JumpAction(engine::Node* sprite);
    void HintAnimation(int kind);
    void Show_Round_Indication(int k, float delay);
    void Hide_Round_Indication();
    void resetTexture();
    void ShowerDropAnimation();
    void scale_Change();
    void JooPopupOpen();
    void OilPopupOpen();

    // --- state, for tests ---------------------------------------------------
    [[nodiscard]] int stepCounter() const { return step_; }
    [[nodiscard]] int selectedTool() const { return selected_; }
    [[nodiscard]] int draggedDebris() const { return dragged_; }
    [[nodiscard]] int binCount() const { return binCount_; }
    [[nodiscard]] int cellCount() const { return cellCount_; }
    [[nodiscard]] int liceCount() const { return liceCount_; }
    [[nodiscard]] bool licePopupOpen() const { return licePopupOpen_; }
    [[nodiscard]] bool oilPopupOpen() const { return oilPopupOpen_; }
    [[nodiscard]] engine::Sprite* background() const { return bg_; }
    [[nodiscard]] engine::Node* hairLayer() const { return hairLayer_; }
    [[nodiscard]] engine::Node* toolPanel() const;
    [[nodiscard]] engine::Node* oilPanel() const { return oilPanel_; }
    [[nodiscard]] float panelWidth() const;
    // Panel tools 2 .. 9 (the comb is 2).
    [[nodiscard]] engine::Sprite* tool(int number) const;
    [[nodiscard]] engine::Sprite* toolNineBadge() const { return tool9Badge_; }
    [[nodiscard]] engine::Sprite* debris(int number) const;
    [[nodiscard]] engine::Sprite* debrisCopy(int number) const;
    [[nodiscard]] engine::Sprite* binMouth() const { return binMouth_; }
    [[nodiscard]] engine::Sprite* probe() const { return probe_; }
    [[nodiscard]] engine::Sprite* hairSprite() const { return hair_; }
    [[nodiscard]] engine::Sprite* combDirt(int number) const;
    [[nodiscard]] engine::Sprite* shampooDirt() const { return shampooDirt_; }
    [[nodiscard]] engine::Sprite* rubArea() const { return rubArea_; }
    [[nodiscard]] engine::Sprite* oilOverlay() const { return oilOverlay_; }
    [[nodiscard]] engine::Sprite* towel() const { return towel_; }
    [[nodiscard]] engine::Sprite* ring(int number) const;
    [[nodiscard]] engine::Sprite* louse(int number) const;
    // Oil popup items 1 .. 6 in the oil panel, and their moving copies.
    [[nodiscard]] engine::Sprite* oilItem(int number) const;
    [[nodiscard]] engine::Sprite* oilCopy(int number) const;
    [[nodiscard]] engine::Sprite* stirArea() const { return stirArea_; }
    [[nodiscard]] engine::Sprite* mixture() const { return mixture_; }
    [[nodiscard]] engine::RenderTexture* canvas() const { return canvas_; }
    [[nodiscard]] const hair::CellGrid& foamCells() const { return foam_; }
    [[nodiscard]] const hair::CellGrid& waterDrops() const { return drops_; }
    [[nodiscard]] SettingPanel* settingPanel() const { return panel_; }
    // Stamps drawn by the mask brush's last move.
    [[nodiscard]] int lastStampCount() const { return lastStamps_; }
    // Fixed points of the oil popup (hair-layer coordinates).
    [[nodiscard]] engine::Vec2 bowlPlace() const { return bowlPlace_; }
    [[nodiscard]] engine::Vec2 ringPoint() const { return ringPoint_; }
    [[nodiscard]] engine::Vec2 spoonPoint() const { return spoonPoint_; }

    HairSpa();

protected:
    ~HairSpa() override;

private:
    using Points = hair::TouchPoints;

    void buildHairLayer();
    void buildFollowTools();
    void buildToolPanel();
    [[nodiscard]] engine::Vec2 restingSpot(int k) const;
    void pickTool(const Points& p);
    void advanceStep();
    void restartDebrisRings();
    void ringAnimation(engine::Sprite* ring, float delay, float turn);

    // Tools while dragged.
    void moveDebris(const Points& p);
    void combStroke(int number, engine::Sprite* probe, engine::Sprite* dirt, const engine::Vec2& cutFrom,
                    const std::string& picture);
    void moveComb(const Points& p);
    void moveShampoo(const Points& p);
    void moveShower(const Points& p);
    void moveTowel(const Points& p);
    void moveLiceComb(const Points& p);
    void moveSecondComb(const Points& p);
    void moveRub(const Points& p);
    void moveMaskBrush(const Points& p);
    void releaseTool();

    // Popups.
    void liceTap(const Points& p);
    void closeLicePopup();
    void buildOilPopup();
    void oilPick(const Points& p);
    void oilMove(const Points& p);
    void oilRelease();
    [[nodiscard]] bool ringHit(const engine::Node& box) const;
    void oilItemPlaced(int item);
    void pourOil(int item);
    void crackEgg();
    void stir(const Points& p);
    void closeOilPopup();

    SettingPanel* panel_ = nullptr;
    engine::Sprite* bg_ = nullptr;
    engine::Node* hairLayer_ = nullptr;
    hair::ToolPanel tools_; // tools 2 .. 9 (slot 0 holds the bin)
    engine::Sprite* girl_ = nullptr;
    engine::Sprite* hair_ = nullptr;
    engine::RenderTexture* canvas_ = nullptr;
    engine::Sprite* brushTemplate_ = nullptr;
    engine::RefPtr<engine::Sprite> stamp_;
    engine::Sprite* rubArea_ = nullptr;
    engine::Sprite* oilOverlay_ = nullptr;
    std::array<engine::Sprite*, 2> combDirts_{};
    engine::Sprite* shampooDirt_ = nullptr;
    std::array<engine::Sprite*, kDebris> debris_{};
    std::array<engine::Sprite*, kDebris> debrisCopies_{};
    hair::CellGrid foam_;
    hair::CellGrid drops_;
    engine::Sprite* showerHead_ = nullptr;
    engine::Sprite* maskBrush_ = nullptr;
    engine::Sprite* towel_ = nullptr;
    engine::Sprite* shampooHand_ = nullptr;
    engine::ParticleSystem* soapBubbles_ = nullptr;
    engine::Sprite* binBack_ = nullptr;
    engine::Sprite* binFront_ = nullptr;
    engine::Sprite* binMouth_ = nullptr;
    engine::Sprite* probe_ = nullptr;
    engine::ParticleSystem* coin_ = nullptr;
    engine::Sprite* tool9Badge_ = nullptr;
    engine::Sprite* hintHand_ = nullptr;
    engine::ParticleSystem* panelBurst_ = nullptr;
    engine::ParticleSystem* hairBurst_ = nullptr;
    std::array<engine::Sprite*, 3> cutHair_{};
    std::array<engine::Sprite*, kDebris> rings_{};
    engine::ParticleSystem* rubParticle_ = nullptr;

    // Lice popup.
    engine::Sprite* licePicture_ = nullptr;
    engine::Sprite* liceHair_ = nullptr;
    std::array<engine::Sprite*, kLice> lice_{};

    // Oil popup.
    hair::ToolPanel oilTools_;
    engine::Node* oilPanel_ = nullptr;
    engine::Sprite* oilDim_ = nullptr;
    engine::Sprite* oilFrame_ = nullptr;
    engine::Sprite* oilBackdrop_ = nullptr;
    std::array<engine::Sprite*, 7> oilItems_{};  // 1..6
    std::array<engine::Sprite*, 7> oilCopies_{}; // 1..6
    engine::Sprite* bowlBack_ = nullptr;
    std::array<engine::Sprite*, 3> bowlOils_{};    // coconut, yellow, green
    std::array<engine::Sprite*, 3> pourStreams_{}; // coconut, yellow, green
    engine::Sprite* bowlEgg_ = nullptr;
    engine::Sprite* mixture_ = nullptr;
    engine::Sprite* stirArea_ = nullptr;
    engine::Sprite* bowlRim_ = nullptr;
    engine::Vec2 ringPoint_, bowlPlace_, spoonPoint_, eggTapPoint_, eggDropPoint_;
    std::array<engine::Vec2, 3> pourPoints_{};

    std::array<engine::Vec2, 5> hints_{}; // A .. E
    int step_ = 0;
    int selected_ = 0;
    int dragged_ = 0;
    int binCount_ = 0;
    int cellCount_ = 0;
    int liceCount_ = 0;
    bool licePopupOpen_ = false;
    bool oilPopupOpen_ = false;
    bool liceClosing_ = false;
    engine::Vec2 pickPoint_;
    engine::Vec2 brushPrevious_, brushCurrent_;
    int lastStamps_ = 0;
};

} // namespace salon
