/*
 * Gives the screens their shared coordinates, input wiring and ready-made nodes. Two mappings
 * exist side by side: at() and scale() stretch a 640 x 1136 design (swapped for landscape) to
 * screenSize, while view() multiplies by the ratio of ViewResolutionSize to screenSize. The add
 * functions attach a node to its parent and return a plain pointer that does not own it. Input
 * locking needs no flag of its own, since a node counts as locked while it runs an action.
 */
#include "screens/ScreenLayout.h"

#include "app/GameState.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"

#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"

namespace salon::layout {

namespace {

// A square screen counts as portrait.
bool landscapeBase() {
    return screenSize.width > screenSize.height;
}

// A size not yet set (0) gives factor 1 instead of collapsing everything to the origin.
float factor(float have, float design) {
    return have > 0 ? have / design : 1.0f;
}

} // namespace

float baseX() {
    return factor(screenSize.width, landscapeBase() ? 1136.0f : 640.0f);
}

float baseY() {
    return factor(screenSize.height, landscapeBase() ? 640.0f : 1136.0f);
}

// One mean factor for both axes keeps pictures undistorted while positions stretch per axis: a
// 1280 x 1704 screen has factors 2 and 1.5, so sprites get 1.75.
float scale() {
    return (baseX() + baseY()) / 2;
}

engine::Vec2 at(float x, float y) {
    return {x * baseX(), y * baseY()};
}

float ratioX() {
    return screenSize.width > 0 ? ViewResolutionSize.width / screenSize.width : 1.0f;
}

float ratioY() {
    return screenSize.height > 0 ? ViewResolutionSize.height / screenSize.height : 1.0f;
}

// No design size is involved: with equal view and screen sizes the point stays as it is, and a
// view twice as wide as the screen turns x 320 into 640.
engine::Vec2 view(float x, float y) {
    return {x * ratioX(), y * ratioY()};
}

void reportScreen(const std::string& name) {
    Analytics::setCurrentScreen(name);
    Analytics::logEvent(name);
}

engine::Size window() {
    return engine::Director::instance().getWinSize();
}

// Counts actions of whatever kind, so a node used as a lock must not carry an endless animation. A
// null lock is open.
bool locked(const engine::Node* lock) {
    return lock && lock->getNumberOfRunningActions() > 0;
}

// Locks overlap rather than replace each other; the node opens when the longest one has run out.
void lockFor(engine::Node* lock, float seconds) {
    if (lock) lock->runAction(engine::DelayTime::create(seconds));
}

// A round lasts twice `half`. The first one starts from the node's current scale, so no jump is
// seen.
engine::RefPtr<engine::Action> pulse(float first, float second, float half) {
    return engine::RepeatForever::create(engine::Sequence::create(engine::ScaleTo::create(half, first),
                                                                  engine::ScaleTo::create(half, second)));
}

engine::Sprite* addSprite(engine::Node* parent, const std::string& file, const engine::Vec2& position,
                          float scale, int z) {
    auto sprite = engine::Sprite::create(file);
    sprite->setPosition(position);
    sprite->setScale(scale);
    parent->addChild(sprite, z);
    return sprite.get();
}

// The point must be in the space of the node's parent. A null node is never hit.
bool hit(const engine::Node* node, const engine::Vec2& parentPoint) {
    return node && node->containsPoint(parentPoint);
}

void listenTouches(engine::Node* node, TouchHandler began, TouchHandler moved, TouchHandler ended) {
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [began = std::move(began)](engine::Touch* touch, engine::Event*) {
        if (began) began(touch);
        // Claiming the touch is what makes the dispatcher deliver its later move and end events,
        // so this holds even without a `began` handler.
        return true;
    };
    if (moved)
        listener->onTouchMoved = [moved = std::move(moved)](engine::Touch* touch, engine::Event*) {
            moved(touch);
        };
    if (ended)
        listener->onTouchEnded = [ended = std::move(ended)](engine::Touch* touch, engine::Event*) {
            ended(touch);
        };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, node);
}

// `released` is called unchecked, so it must not be empty.
void listenKeys(engine::Node* node, std::function<void(engine::KeyCode)> released) {
    auto listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [released = std::move(released)](engine::KeyCode key, engine::Event*) {
        released(key);
    };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, node);
}

// Acts on the Director's one dispatcher, so it covers the key listeners too and lasts across scene
// changes until it is called again.
void enableTouches(bool enabled) {
    engine::Director::instance().getEventDispatcher().setEnabled(enabled);
}

engine::Sprite* addIconAd(engine::Node* parent, const engine::Vec2& shownAt, const engine::Vec2& adBox,
                          float pulseLow) {
    float L = scale();
    // Parked far outside the view and brought in only if an ad is loaded at this moment; the
    // sprite is returned in both cases.
    engine::Sprite* icon = addSprite(parent, "AD_icon.png", {570000, shownAt.y}, L, 10);
    icon->runAction(pulse(L, pulseLow * L));
    if (Pellora::isIconADLoaded()) {
        icon->setPosition(shownAt);
        Pellora::showIconAd(adBox.x, adBox.y, 100, 100);
    } else {
        Pellora::hideIconAd();
    }
    return icon;
}

engine::Sprite* addBottomBand(engine::Node* parent, float scale) {
    engine::Sprite* band = addSprite(parent, "DDBlack_Part.png", {320 * ratioX(), 0}, scale, 10);
    // Anchored by its top edge at y 0, the band hangs below the bottom of the parent's area.
    band->setAnchorPoint({0.5f, 1.0f});
    return band;
}

engine::Sprite* addSponsorButton(engine::Node* parent) {
    float L = scale();
    // The scale of 0.5 is only a start value; the pulse takes over at once. Layer 12 puts the
    // button above the icon ad and the band, both at 10.
    engine::Sprite* button = addSprite(parent, "YoutubeButton.png", at(95, 80), 0.5f, 12);
    button->runAction(pulse(0.6f * L, 0.5f * L));
    return button;
}

engine::Node* addParticles(engine::Node* parent, const std::string& file, const engine::Vec2& position,
                           float scale, int z, bool running) {
    auto particles = engine::ParticleSystem::create(file);
    particles->setPosition(position);
    particles->setScale(scale);
    // Stopped before it joins the scene, so nothing is emitted until restartParticles().
    if (!running) particles->stopSystem();
    parent->addChild(particles, z);
    return particles.get();
}

void restartParticles(engine::Node* particles) {
    if (auto* system = dynamic_cast<engine::ParticleSystem*>(particles)) system->resetSystem();
}

engine::Node* addLabel(engine::Node* parent, const std::string& text, const std::string& font, float size,
                       const engine::Vec2& position, const engine::Color3B& outline, int outlineWidth,
                       int z) {
    auto label = engine::Label::createWithTTF(text, font, size);
    label->setTextColor({255, 255, 255, 255});
    if (outlineWidth > 0) label->enableOutline({outline.r, outline.g, outline.b, 255}, outlineWidth);
    label->setPosition(position);
    parent->addChild(label, z);
    return label.get();
}

void setLabelText(engine::Node* label, const std::string& text) {
    // Labels are passed around as plain nodes, hence the cast; null or another kind of node is
    // ignored.
    if (auto* l = dynamic_cast<engine::Label*>(label)) l->setString(text);
}

std::string labelText(const engine::Node* label) {
    auto* l = dynamic_cast<const engine::Label*>(label);
    return l ? l->getString() : std::string();
}

// Takes 2 x `half` + `wait` seconds before `then` runs. It ends at scale(), not at the scale the
// node had before, so it suits nodes that rest at that size.
engine::RefPtr<engine::FiniteTimeAction> press(float pressed, float half, float wait,
                                               std::function<void()> then) {
    float L = scale();
    engine::ActionList steps{engine::ScaleTo::create(half, pressed * L), engine::ScaleTo::create(half, L)};
    if (wait > 0) steps.push_back(engine::DelayTime::create(wait));
    if (then) steps.push_back(engine::CallFunc::create(std::move(then)));
    return engine::Sequence::create(std::move(steps));
}

} // namespace salon::layout
