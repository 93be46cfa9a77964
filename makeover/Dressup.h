// Activity 6, dress-up: the girl stands full length on the right, already
// wearing her makeup and hairstyle; a panel on the left shows a pulsing
// category button, the menu of five categories (category 1 is the dress) or
// one category's ten items. An item goes on with a sparkle, a sound and a
// praise voice; tapping it again takes it off, and the category stays done.
// The choices are kept in `DressUpInt` (1..5; 0 = none) for the photo shoot.
//
// Once every category is done, Done shows. Its first press slides the panel
// away and brings in the turn button, which shows the girl from behind and
// from the front by turns; the back view wears the dress and necklace from
// behind and the hair photo of the styling scene ("HairPhoto.png", mirrored)
// or, without a photo that decodes, the drawn back hair. The first turn
// shows Done again; its second press completes the activity, once: later
// turns do not bring Done back.
//
// Items 3 to 10 of each category may be locked behind a rewarded video.
#pragma once

#include "makeover/DressedGirl.h"
#include "makeover/ItemScene.h"

#include <array>

namespace engine {
class Node;
class Scene;
class Sprite;
class Touch;
} // namespace engine

namespace salon {

class Dressup : public ItemScene {
public:
    static constexpr int kCategories = makeover::GirlLook::kDressCategories;
    static constexpr int kItems = 10;
    // Tags of the turn button (the side shown) and of the Done button (its stage).
    static constexpr int kFront = 10;
    static constexpr int kBack = 20;
    static constexpr int kFirstDone = 10;
    static constexpr int kSecondDone = 20;

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    void ThumbEnteryEffect() override;
    void onTouchesBegan(engine::Touch* touch) override;
    void onTouchesEnded(engine::Touch* touch) override;

    // --- for tests ------------------------------------------------------------
    [[nodiscard]] engine::Sprite* frontCharacter() const { return front_.body.get(); }
    [[nodiscard]] engine::Sprite* backCharacter() const { return back_; }
    [[nodiscard]] engine::Sprite* categoryLayer(int category) const;
    [[nodiscard]] engine::Sprite* backDress() const { return backDress_; }
    [[nodiscard]] engine::Sprite* backNecklace() const { return backNecklace_; }
    [[nodiscard]] engine::Sprite* backHair() const { return backHair_; }
    [[nodiscard]] engine::Sprite* backOverlay() const { return backOverlay_; }
    // True when the back hair is the saved hair photo.
    [[nodiscard]] bool backHairIsPhoto() const { return hairPhoto_; }
    [[nodiscard]] engine::Sprite* turnButton() const { return turn_; }
    [[nodiscard]] engine::Sprite* categoryButton() const { return categoryButton_; }
    // Category thumbnails 1..5 of the menu.
    [[nodiscard]] engine::Sprite* menuThumb(int category) const;
    [[nodiscard]] bool isFinished() const { return finished_; }

    Dressup();

protected:
    ~Dressup() override;

private:
    void build() override;
    void itemTapped(int item) override;
    void pressDone() override;
    void buildBackCharacter();
    void buildFrontCharacter();
    void buildPanel();
    void buildParticles();
    void addBackHair();
    void applyItem(int category, int item);
    void backViewStep();
    void turn();

    makeover::DressedGirl front_;
    engine::Sprite* back_ = nullptr;
    engine::Sprite* backOverlay_ = nullptr;
    engine::Sprite* backDress_ = nullptr;
    engine::Sprite* backNecklace_ = nullptr;
    engine::Sprite* backHair_ = nullptr;
    bool hairPhoto_ = false;
    engine::Sprite* turn_ = nullptr;
    engine::Sprite* categoryButton_ = nullptr;
    std::array<engine::Sprite*, kCategories + 1> thumbs_{};
    std::array<engine::Node*, kCategories + 1> sparkles_{};
    engine::Node* secondSparkle_ = nullptr; // category 3 fires two
    bool finished_ = false;
};

} // namespace salon
