// The activity map: a tall vertical scroll view of a winding road with seven
// activity icons. The chosen girl's head walks along the road, point by
// point, to the icon of the newest open activity (`LevelCount`, taken as 7
// when it stands above 7); once she has arrived that icon, and only that one,
// starts the activity with a tap. On the first visit of a run the map first
// slides from its top end to its bottom end over 5 s; later visits open at
// the remembered offset. Home returns to the main screen.
#pragma once

#include "engine/scene/Layer.h"

#include <array>
#include <vector>

namespace engine {
class Scene;
class Sprite;
class ScrollView;
} // namespace engine

namespace salon {

class LevelScreen : public engine::Layer {
public:
    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    bool init() override;

    // One step of the walk.
    void CharcterMove();
    // Asks for an interstitial, then opens the activity `WhichLevel` names;
    // any other value leaves the map on screen with its input back on.
    void ReplaceScreen();

    // The walk path of a segment (1..7), in walking order, and its number of
    // steps (the points after the first).
    [[nodiscard]] static const std::vector<engine::Vec2>& walkPath(int segment);
    [[nodiscard]] static int stepCount(int segment);
    // The map's vertical content offset while a segment is walked (0 for 1).
    [[nodiscard]] static float segmentOffset(int segment);
    // `LevelCount` as the map uses it: 1 to 7.
    [[nodiscard]] static int currentSegment();

    [[nodiscard]] engine::ScrollView* map() const { return map_; }
    [[nodiscard]] engine::Sprite* girl() const { return girl_; }
    [[nodiscard]] engine::Sprite* icon(int number) const { return icons_.at(number - 1); }
    [[nodiscard]] engine::Sprite* tapTarget() const { return tapTarget_; }
    [[nodiscard]] engine::Sprite* homeButton() const { return home_; }
    [[nodiscard]] int stepCounter() const { return stepCounter_; }
    [[nodiscard]] bool walkFinished() const { return walkFinished_; }

    LevelScreen() = default;

protected:
    ~LevelScreen() override = default;

private:
    void buildMap();
    void arrivalCheck();
    void onTouchBegan(const engine::Vec2& touch);
    void onTouchEnded(const engine::Vec2& touch);
    [[nodiscard]] bool locked() const;

    engine::Sprite* background_ = nullptr;
    engine::ScrollView* map_ = nullptr;
    engine::Sprite* lock_ = nullptr; // map piece 1
    engine::Sprite* girl_ = nullptr;
    std::array<engine::Sprite*, 7> icons_{};
    engine::Sprite* tapTarget_ = nullptr;
    engine::Node* tapSparkle_ = nullptr;
    engine::Node* arrivalRing_ = nullptr;
    engine::Sprite* sponsorButton_ = nullptr;
    engine::Sprite* moreGames_ = nullptr;
    engine::Sprite* home_ = nullptr;
    int stepCounter_ = 0;
    bool walkFinished_ = false;
    engine::Vec2 touchStart_;
    engine::Vec2 touchCurrent_;
};

} // namespace salon
