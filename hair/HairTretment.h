// Activity 2, the hair treatment: the girl's hair is wetted, combed, trimmed
// and dried with nine tools taken one after the other from a tool panel of
// five pages (shower, towel, smoke machine, first comb, second comb,
// scissors, dryer, third comb, steamer). Each finished tool advances the step
// counter and runs the step machine ChackToolComplate, which enables the next
// tool and slides the panel on; step 9 completes the activity through the
// activity panel.
//
// The shower fills three wet layers and the 63 drops of the cell grid; the
// towel dries the drops; each comb combs one wet layer away; the scissors cut
// five pieces along the guide line; the dryer and the steamer each count a
// hidden copy of wet layer 1 down from 255.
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

namespace engine {
class ParticleSystem;
class Scene;
class Sprite;
class Touch;
} // namespace engine

namespace salon {

class SettingPanel;

class HairTretment : public engine::Layer {
public:
    static constexpr int kTools = 9;
    static constexpr int kPieces = 5;
    static constexpr int kLastStep = 9;

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();
    bool init() override;

    void onTouchesBegan(engine::Touch* touch);
    void onTouchesMoved(engine::Touch* touch);
    void onTouchesEnded(engine::Touch* touch);

    void ChackToolComplate();
    void JumpAction(engine::Node* sprite);
    void ShowerDropAnimation();

    // --- state, for tests ---------------------------------------------------
    [[nodiscard]] int stepCounter() const { return step_; }
    [[nodiscard]] int selectedTool() const { return selected_; }
    [[nodiscard]] int counter() const { return counter_; }
    [[nodiscard]] int cutIndex() const { return cutIndex_; }
    [[nodiscard]] engine::Sprite* background() const { return bg_; }
    [[nodiscard]] engine::Node* hairLayer() const { return hairLayer_; }
    [[nodiscard]] engine::Node* toolPanel() const { return tools_.layer(); }
    [[nodiscard]] float panelWidth() const { return tools_.width(); }
    [[nodiscard]] const hair::ToolPanel& panel() const { return tools_; }
    // Panel tools 1 .. 9.
    [[nodiscard]] engine::Sprite* tool(int number) const { return tools_.tool(number); }
    [[nodiscard]] engine::Sprite* hairSprite() const { return hair_; }
    // Wet layers 1 .. 3.
    [[nodiscard]] engine::Sprite* wetLayer(int number) const;
    // Cut pieces 1 .. 5.
    [[nodiscard]] engine::Sprite* piece(int number) const;
    [[nodiscard]] engine::Sprite* guideLine() const { return guide_; }
    [[nodiscard]] engine::Sprite* probe() const { return probe_; }
    [[nodiscard]] engine::Sprite* showerHead() const { return showerHead_; }
    [[nodiscard]] engine::Sprite* towel() const { return towel_; }
    [[nodiscard]] engine::Sprite* dryer() const { return dryer_; }
    [[nodiscard]] engine::Sprite* smokeMachine() const { return smokeMachine_; }
    [[nodiscard]] engine::ParticleSystem* smoke() const { return smoke_; }
    [[nodiscard]] engine::ParticleSystem* steam() const { return steam_; }
    [[nodiscard]] engine::Sprite* cutHair(int number) const;
    [[nodiscard]] const hair::CellGrid& waterDrops() const { return drops_; }
    [[nodiscard]] SettingPanel* settingPanel() const { return panel_; }

    HairTretment();

protected:
    ~HairTretment() override;

private:
    using Points = hair::TouchPoints;

    void buildHairLayer();
    void buildFollowTools();
    void buildToolPanel();
    void pickTool(const Points& p);
    void startSmokeMachine();
    void advanceStep();
    // Finishes the shower (1) or the towel (2): what the hand carried is
    // parked and the tool shows in its slot again.
    void finishCarried(int number, engine::Node* carrier);

    void moveShower(const Points& p);
    void moveTowel(const Points& p);
    void moveComb(int number, const Points& p);
    void moveScissors(const Points& p);
    void cut(int number);
    void pieceCut();
    void moveDryer(const Points& p);
    void moveSteamer(const Points& p);
    // One move over the hidden counter layer (wet layer 1) of the dryer or
    // the steamer; true when it finished the counter.
    bool countDown();
    void stopFlutter();
    void releaseTool();

    SettingPanel* panel_ = nullptr;
    engine::Sprite* bg_ = nullptr;
    engine::Node* hairLayer_ = nullptr;
    hair::ToolPanel tools_;
    engine::Sprite* girl_ = nullptr;
    engine::Sprite* hair_ = nullptr;
    std::array<engine::Sprite*, 3> wet_{};
    std::array<engine::Sprite*, kPieces> pieces_{};
    engine::Sprite* guide_ = nullptr;
    hair::CellGrid drops_;
    engine::Sprite* probe_ = nullptr;
    engine::ParticleSystem* hairBurst_ = nullptr;
    std::array<engine::Sprite*, 3> cutHair_{};
    engine::Sprite* smokeMachine_ = nullptr;
    engine::ParticleSystem* smoke_ = nullptr;
    engine::Sprite* showerHead_ = nullptr;
    engine::Sprite* towel_ = nullptr;
    engine::Sprite* dryer_ = nullptr;
    engine::ParticleSystem* steam_ = nullptr;

    int step_ = 0;
    int selected_ = 0;
    int counter_ = 0;
    int cutIndex_ = 0;
    engine::Vec2 pickPoint_;
};

} // namespace salon
