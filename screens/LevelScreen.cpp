/*
 * Shows the activity map and walks the girl's figure along the path of the segment that
 * `LevelCount` selects. After an opening delay, CharcterMove() and arrivalCheck() call each other,
 * one path point at a time, until the last point is reached. Only then does the map scroll by
 * touch and an invisible tap target lie over the current icon. A tap on it saves the scroll offset
 * and stores the segment in `WhichLevel`, and after a short icon animation ReplaceScreen() opens
 * that activity. The globals carry progress and map position from one visit to the next.
 */
#include "screens/LevelScreen.h"

#include "app/GameState.h"
#include "bridge/AdSponsor.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"
#include "screens/ActivityScenes.h"
#include "screens/LevelWalkPaths.h"
#include "screens/MainScreen.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/Touch.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <string>

namespace salon {

using namespace engine;

namespace {

// Icon places in design coordinates, where index 0 belongs to segment 1; mapPoint() turns them
// into places on the map.
const std::array<Vec2, 7> kIcons = {
    {{282, 661}, {562, 1032}, {306, 1260}, {640, 1545}, {281, 1898}, {571, 2161}, {315, 2454}}};

// The vertical content offset that brings each segment into view.
constexpr std::array<float, 7> kSegmentOffsets = {0, -200, -400, -700, -1200, -1500, -1800};

constexpr float kTapDistance = 10;

Vec2 mapPoint(const Vec2& p) {
    return layout::at(p.x, p.y);
}

} // namespace

// Segments count from 1 and the table from 0. Clamping comes before the subtraction, so 0 gives
// the first path and 9 the last, and the index is never negative.
const std::vector<Vec2>& LevelScreen::walkPath(int segment) {
    return kLevelWalkPaths.at(static_cast<std::size_t>(std::clamp(segment, 1, 7) - 1));
}

// The first point is where the girl already stands, so a path of 5 points takes 4 steps. A path
// must hold at least one point.
int LevelScreen::stepCount(int segment) {
    return static_cast<int>(walkPath(segment).size()) - 1;
}

float LevelScreen::segmentOffset(int segment) {
    return kSegmentOffsets.at(static_cast<std::size_t>(std::clamp(segment, 1, 7) - 1));
}

int LevelScreen::currentSegment() {
    return std::clamp(LevelCount, 1, 7);
}

RefPtr<Scene> LevelScreen::createScene() {
    return layout::sceneWith<LevelScreen>();
}

bool LevelScreen::init() {
    if (!Layer::init()) return false;
    layout::reportScreen("LevelScreen");
    Pellora::hideIconAd();
    Pellora::hideBannerAds();
    LevelHairSelect = 0;
    isPlayAreaPopupOpen = false;
    AudioEngine::instance().stopAllEffects();

    const float L = layout::scale();
    const float rx = layout::ratioX(), ry = layout::ratioY();
    background_ = layout::addSprite(this, "LevleScreen_Bg_9.png", layout::view(320, 568), L);
    buildMap();

    layout::addBottomBand(this, 1.0f);
    sponsorButton_ = layout::addSponsorButton(this);
    moreGames_ = layout::addSprite(this, "more_games_button.png", layout::view(560, 60), L);
    moreGames_->runAction(layout::pulse(L, 0.9f * L));
    home_ = layout::addSprite(this, "HomeBtn.png", {65 * rx - 1000, 1040 * ry}, L);
    home_->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.5f, layout::view(65, 1040))));

    // The map starts at its minimum offset, the far end. On the first visit it then glides for 5 s
    // to the start of the chain; later visits jump to the offset saved when an activity was
    // opened.
    map_->setContentOffset(map_->minContainerOffset());
    float wait = 0.5f;
    if (ScrollLevelPosX == 0) {
        // Any value but 0 marks the opening glide as done, so the next visit takes the other
        // branch.
        ScrollLevelPosX = 1;
        map_->setContentOffsetInDuration({0, 1}, 5.0f);
        wait = 5.0f;
    } else {
        map_->setContentOffset({0, ScrollLevelPosX});
    }
    // The delay runs on `lock_`, the node that locked() asks about. It matches the glide, so the
    // girl sets off after 5 s on a first visit and after 0.5 s on later ones.
    lock_->runAction(Sequence::create(DelayTime::create(wait), CallFunc::create([this] { CharcterMove(); })));

    layout::listenTouches(
        this, [this](Touch* t) { onTouchBegan(t->getLocation()); },
        [this](Touch* t) {
            if (!locked()) touchCurrent_ = convertToNodeSpace(t->getLocation());
        },
        [this](Touch* t) { onTouchEnded(t->getLocation()); });
    layout::enableTouches(true);
    return true;
}

// Needs `background_` to exist, as its size becomes the visible window of the scroll view and the
// map is added as its child.
void LevelScreen::buildMap() {
    const float L = layout::scale();
    const Size bg = background_->getContentSize();

    std::array<RefPtr<Sprite>, 4> pieces;
    for (int k = 0; k <= 3; ++k)
        pieces[k] = Sprite::create("LevelBg_" + std::to_string(k) + ".png");
    // Pieces 1 to 3 are stacked upwards, `below` being the height already used. If the background
    // and each piece were 1136 high, their centres would be at 568, 1704 and 2840, and the content
    // would be 3408 - 500 = 2908 high.
    float below = 0;
    for (int k = 1; k <= 3; ++k) {
        const Size size = pieces[k]->getContentSize();
        pieces[k]->setPosition(size.width / 2, below + bg.height / 2);
        below += size.height;
    }

    auto map = ScrollView::create(bg);
    map_ = map.get();
    map_->setDirection(ScrollView::Direction::VERTICAL);
    map_->setContentSize({bg.width, below - 500});
    // Scrolling by hand stays off during the walk, which moves the map itself; arrivalCheck()
    // turns it on.
    map_->setTouchEnabled(false);
    map_->setPosition(0, 0);
    background_->addChild(map);

    for (int k = 1; k <= 3; ++k)
        map_->addChild(pieces[k], k);
    // Piece 0 hangs by its top edge below the centre of piece 1, at a distance of half its own
    // height. With equal heights its top meets the bottom edge of piece 1.
    const Size piece0 = pieces[0]->getContentSize();
    pieces[0]->setAnchorPoint({0.5f, 1.0f});
    pieces[0]->setPosition(piece0.width / 2, pieces[1]->getPositionY() - piece0.height / 2);
    map_->addChild(pieces[0]);
    // A plain pointer is enough, since the map keeps the piece as a child after the local array is
    // gone.
    lock_ = pieces[1].get();

    Sprite* shop = layout::addSprite(map_, "Level_Foundation_Animation_1.png", layout::at(635, 355), L, 5);
    // Eight frames of 0.1 s make a loop of 0.8 s.
    auto frames = Animation::create({}, 0.1f);
    for (int i = 1; i <= 8; ++i)
        frames->addSpriteFrameWithFile("Level_Foundation_Animation_" + std::to_string(i) + ".png");
    shop->runAction(RepeatForever::create(Animate::create(frames)));

    for (int k = 1; k <= 7; ++k)
        icons_[k - 1] =
            layout::addSprite(map_, "LevelIcon_" + std::to_string(k) + ".png", mapPoint(kIcons[k - 1]), L, 5);

    // She starts on the first point of the segment's path, drawn above the icons (10 against 5).
    girl_ = layout::addSprite(map_, "Level_Chacter_Icon_" + std::to_string(GirlCharcterInt) + ".png",
                              mapPoint(walkPath(currentSegment()).front()), L, 10);
    // Parked far outside the map so that no tap can hit it until arrivalCheck() moves it onto the
    // current icon. It is never shown; only its place and size matter.
    tapTarget_ = layout::addSprite(map_, "DOT.png", {100000, 100000}, 2.5f * L, 5);
    tapTarget_->setVisible(false);
    tapSparkle_ = layout::addParticles(map_, "stars_click.plist", tapTarget_->getPosition(), L, 20, false);
    arrivalRing_ = layout::addParticles(map_, "RingPartical.plist", girl_->getPosition(), L, 50, false);
}

bool LevelScreen::locked() const {
    return layout::locked(lock_);
}

// Moves the girl to the point whose index is the raised step counter, and leaves it to
// arrivalCheck() to decide whether another step follows.
void LevelScreen::CharcterMove() {
    const int segment = currentSegment();
    ++stepCounter_;
    // From the second step she drops to the icons' own level. In segment 2 the first icon also
    // rises to 6, so she passes behind it.
    if (stepCounter_ == 2) {
        girl_->setLocalZOrder(5);
        if (segment == 2) icons_[0]->setLocalZOrder(6);
    }
    const auto& path = walkPath(segment);
    // The index is held at the last point, so a counter beyond the path cannot read past its end.
    const std::size_t point = std::min<std::size_t>(static_cast<std::size_t>(stepCounter_), path.size() - 1);
    girl_->runAction(Sequence::create(MoveTo::create(0.3f, mapPoint(path[point])),
                                      CallFunc::create([this] { arrivalCheck(); })));
    // The first step also starts the map scroll, which takes as long as seven steps of 0.3 s.
    // Segment 3, for example, scrolls to -400; segment 1 leaves the map where it is.
    if (stepCounter_ == 1 && segment >= 2)
        map_->setContentOffsetInDuration({0, segmentOffset(segment)}, 2.1f);
}

// On a path of 5 points, steps 1 to 3 each start the next one, and step 4 ends the walk and makes
// the icon ready for a tap.
void LevelScreen::arrivalCheck() {
    const int segment = currentSegment();
    if (stepCounter_ < stepCount(segment)) {
        CharcterMove();
        return;
    }
    const float L = layout::scale();
    walkFinished_ = true;
    girl_->setLocalZOrder(10);
    map_->setTouchEnabled(true);
    Sprite* icon = icons_[segment - 1];
    tapTarget_->setPosition(icon->getPosition());
    girl_->runAction(layout::pulse(0.9f * L, L));
    icon->runAction(Sequence::create(ScaleTo::create(0.5f, 0.9f * L), ScaleTo::create(0.5f, L)));
    arrivalRing_->setPosition(girl_->getPosition());
    layout::restartParticles(arrivalRing_);
    AudioEngine::instance().playEffect("RingSound.mp3");
}

void LevelScreen::onTouchBegan(const Vec2& touch) {
    if (locked()) return;
    const Vec2 at = convertToNodeSpace(touch);
    // Kept in the layer's space, like the end point, so that onTouchEnded() can tell a tap from a
    // drag by their distance.
    touchStart_ = at;
    touchCurrent_ = at;
    AudioEngine& audio = AudioEngine::instance();
    if (layout::hit(sponsorButton_, at)) {
        Analytics::logEvent("LevelScreenYoutubeClick");
        AdSponsor::showVideoSponsorAds();
        audio.playEffect("chat.mp3");
    } else if (layout::hit(home_, at)) {
        audio.playEffect("bubble pop.mp3");
        layout::enableTouches(false);
        unscheduleAllCallbacks();
        home_->runAction(layout::press(0.9f, 0.2f, 0.5f,
                                       [] { Director::instance().replaceScene(MainScreen::createScene()); }));
    } else if (layout::hit(moreGames_, at)) {
        IsAdsPlay = true;
        audio.playEffect("bubble pop.mp3");
        Pellora::showMoreApps();
    }
}

void LevelScreen::onTouchEnded(const Vec2& touch) {
    if (locked()) return;
    touchCurrent_ = convertToNodeSpace(touch);
    // A finger that moved by (6, 8) has gone exactly 10 and already counts as a drag, so scrolling
    // the map does not open an activity.
    if (touchCurrent_.distance(touchStart_) >= kTapDistance) return;

    const Vec2 inBackground = background_->convertToNodeSpace(touch);
    // The target can be scrolled out of view, so the touch must first lie inside the visible part
    // of the map.
    if (!Rect(map_->getPosition(), map_->getViewSize()).containsPoint(inBackground)) return;
    // Taking off the offset turns a place in the view into one in the content: at offset -400, a
    // touch at y 300 lies at content y 700, the space in which the target is placed.
    const Vec2 inContent = map_->convertToNodeSpace(touch) - map_->getContentOffset();
    if (!layout::hit(tapTarget_, inContent)) return;

    // Input goes off before the 0.4 s icon animation, so a second tap cannot start another scene
    // change.
    layout::enableTouches(false);
    unscheduleAllCallbacks();
    AudioEngine::instance().playEffect("particle 1.mp3");
    tapSparkle_->setPosition(tapTarget_->getPosition());
    layout::restartParticles(tapSparkle_);
    // Saved here because this scene is replaced afterwards; the next map screen starts from this
    // offset.
    ScrollLevelPosX = map_->getContentOffset().y;
    // `LevelCount` stands at 8 once the last activity has been completed;
    // the map then offers the last activity again.
    const int segment = currentSegment();
    WhichLevel = segment;
    const float sx = layout::baseX(), sy = layout::baseY();
    icons_[segment - 1]->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f * sx, 0.9f * sy),
                                                    ScaleTo::create(0.2f, sx, sy),
                                                    CallFunc::create([this] { ReplaceScreen(); })));
}

// Runs as the last action of the tapped icon, once `WhichLevel` is set.
void LevelScreen::ReplaceScreen() {
    Pellora::showInterstitialAds();
    // A number outside the chain opens nothing: give the map its input back
    // rather than leave it frozen.
    if (!openActivity(WhichLevel)) layout::enableTouches(true);
}

} // namespace salon
