/*
 * Carries out the strokes, sounds, falling pieces and finishing moves that a scene triggers while
 * a tool is dragged over the hair. Progress is kept on the nodes themselves: opacity says how much
 * of a layer or drop is left, the kDone tag flags a probe, a finished tool or a wet drop, and a
 * lowered opacity on a tool or probe holds back its next sound. combStroke ties the parts
 * together: it calls toolThrottle and dropCutHair, and on its last stroke completeTool.
 */
#include "hair/HairTools.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "hair/CellGrid.h"
#include "hair/ToolPanel.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"

#include <cstdio>

namespace salon::hair {

// The pattern must hold exactly one int conversion. snprintf keeps the last byte for the
// terminator, so a name longer than 127 characters is cut short.
std::string numbered(const char* pattern, int n) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, n);
    return buffer;
}

engine::ParticleSystem* addParticles(engine::Node* parent, const std::string& file, const engine::Vec2& at,
                                     float scale, int z, bool running) {
    return static_cast<engine::ParticleSystem*>(layout::addParticles(parent, file, at, scale, z, running));
}

namespace {

// The hop hint on a tool at rest. Picking a tool stops every action it runs,
// often in the middle of a hop; stopped, the hint puts the tool back on the
// spot it hops from, so the next hint starts there instead of from the
// height the tool had reached (which would lift it a little more with every
// pick).
class Hop final : public engine::Action {
public:
    // The jump's end point is the point it starts from, so the sprite rises and lands without
    // drifting sideways.
    explicit Hop(engine::Vec2 rest)
        : rest_(rest), inner_(engine::RepeatForever::create(engine::Sequence::create(
                           engine::DelayTime::create(0.5f), engine::JumpTo::create(1.0f, rest, 10, 2)))) {}

    void startWithTarget(engine::Node* target) override {
        Action::startWithTarget(target);
        inner_->startWithTarget(target);
    }
    void stop() override {
        // Without a target there is no node to put back, so only the base class is stopped.
        if (engine::Node* target = target_) {
            inner_->stop();
            target->setPosition(rest_);
        }
        Action::stop();
    }
    void step(double dt) override { inner_->step(dt); }
    [[nodiscard]] bool isDone() const override { return false; }

private:
    engine::Vec2 rest_;
    engine::RefPtr<engine::RepeatForever> inner_;
};

} // namespace

void jumpAction(engine::Node* sprite) {
    if (!sprite) return;
    // The position at this moment becomes the resting spot, so call this only when the sprite
    // already stands in its place.
    sprite->runAction(engine::makeRef<Hop>(sprite->getPosition()));
}

void playEffect(const std::string& file, bool loop) {
    engine::AudioEngine::instance().playEffect(file, loop);
}

void stopEffects() {
    engine::AudioEngine::instance().stopAllEffects();
}

bool toolThrottle(engine::Node* tool, const std::string& sound) {
    // Opacity doubles as the timer: 254 looks the same as 255 but fails this test, so calls during
    // the 0.48 s wait return false.
    if (tool->getOpacity() != 255) return false;
    tool->runAction(engine::Sequence::create(engine::FadeTo::create(0, 254), engine::DelayTime::create(0.48f),
                                             engine::FadeTo::create(0, 255)));
    playEffect(sound);
    return true;
}

bool probeThrottle(engine::Node* probe, const engine::Node& over, const std::string& sound, float wait) {
    if (probe->getOpacity() != 255 || !probe->intersects(over)) return false;
    probe->setOpacity(150);
    playEffect(sound);
    probe->runAction(
        engine::Sequence::create(engine::DelayTime::create(wait), engine::FadeTo::create(0, 255)));
    return true;
}

void dropCutHair(const std::array<engine::Node*, 3>& pieces, const engine::Vec2& start,
                 engine::Node* strokeFlag) {
    for (int j = -1; j <= 1; ++j) {
        engine::Node* piece = pieces[static_cast<std::size_t>(j + 1)];
        if (!piece) continue;
        const float x = start.x + 50.0f * static_cast<float>(j);
        const auto angle = static_cast<float>(engine::Random::instance().uniformInt(-200, 200));
        engine::ActionList steps{
            engine::Place::create({x, start.y}),
            engine::Show::create(),
            engine::Spawn::create(engine::MoveTo::create(0.5f, {x, start.y - 200}),
                                  engine::RotateTo::create(0.5f, angle)),
            engine::Hide::create(),
            engine::Place::create(kFarOff),
            engine::RotateTo::create(0, 0),
        };
        // Only the first piece carries the callback, so the flag is cleared once per stroke; the
        // captured RefPtr keeps the flag node alive until then.
        if (j == -1 && strokeFlag) {
            engine::RefPtr<engine::Node> flag(strokeFlag);
            steps.push_back(engine::CallFunc::create([flag] { flag->setTag(0); }));
        }
        // A piece still falling from an earlier stroke drops that flight and starts again from the
        // new point.
        piece->stopAllActions();
        piece->runAction(engine::Sequence::create(std::move(steps)));
    }
}

void burstAt(engine::ParticleSystem* burst, const engine::Vec2& at) {
    if (!burst) return;
    burst->setPosition(at);
    burst->resetSystem();
}

void completeTool(engine::Node* lock, engine::Node* target, engine::ParticleSystem* burst,
                  const engine::Vec2& burstPoint, const std::function<void()>& putAway,
                  std::function<void()> then) {
    // Looping tool sounds have to stop before the success sound starts, or this call would silence
    // that one too.
    stopEffects();
    if (target) target->setOpacity(0);
    playEffect("particle 1.mp3");
    burstAt(burst, burstPoint);
    if (putAway) putAway();
    lock->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.2f), engine::CallFunc::create(std::move(then))));
}

bool combStroke(const Comb& comb, engine::Node* probe, engine::Node* target, const engine::Vec2& cutFrom,
                std::function<void()> finished) {
    engine::Sprite* tool = comb.panel ? comb.panel->tool(comb.number) : nullptr;
    if (!tool || !probe || !target) return false;
    const bool over = probe->intersects(*target);
    // The sound depends on the overlap alone, so it goes on while the probe is flagged and no
    // stroke can score.
    if (over) toolThrottle(tool, "comb.mp3");
    if (!over || probe->getTag() == kDone) return false;
    probe->setTag(kDone);
    dropCutHair(comb.pieces, cutFrom, probe);
    // The test keeps the subtraction from wrapping below zero. A target at 255 takes 25 strokes to
    // reach 5, and the 26th finishes the comb.
    if (target->getOpacity() > 9) {
        target->setOpacity(static_cast<std::uint8_t>(target->getOpacity() - 10));
        return false;
    }
    tool->setTag(kDone);
    ToolPanel* panel = comb.panel;
    const int number = comb.number;
    // The callbacks capture the panel, number, tool and picture rather than the Comb, because the
    // last one runs 0.2 s later, when the caller's Comb may be gone.
    completeTool(
        comb.lock, target, comb.burst, target->getPosition(), [panel, number] { panel->sendHome(number); },
        [tool, picture = comb.panelPicture, finished = std::move(finished)] {
            tool->setTexture(picture);
            if (finished) finished();
        });
    return true;
}

engine::Node* addHairLayer(engine::Node* scene, engine::Sprite** girl) {
    const float L = layout::scale();
    auto layer = engine::Layer::create();
    layer->setScale(L);
    layer->setPosition(GameLayerPositionX, GameLayerPositionY);
    scene->addChild(layer);
    engine::Sprite* back = layout::addSprite(
        layer.get(), numbered("HairStyleChacrter_%d.png", GirlCharcterInt), layout::at(330, 580), L);
    if (girl) *girl = back;
    return layer.get();
}

TouchPoints convertTouch(const engine::Node& scene, const engine::Node& hairLayer, const engine::Node& panel,
                         const engine::Vec2& gl, bool floored) {
    TouchPoints p{gl, hairLayer.convertToNodeSpace(gl), panel.convertToNodeSpace(gl),
                  scene.convertToNodeSpace(gl)};
    // The number 150 is written as y in each space's own coordinates, not converted between them:
    // a touch at scene y 90 gets y 150 in all four points, and x stays as it was.
    if (floored && p.layer.y < 150) p.gl.y = p.layer.y = p.hair.y = p.panel.y = 150;
    return p;
}

bool towelPass(const CellGrid& drops, const engine::Node& towel, int step, int& dried) {
    bool finished = false;
    drops.forEachUnder(towel, [&](int, engine::Sprite& drop) {
        if (drop.getTag() != kDone) return true;
        // With step 10 a drop at 255 needs 25 passes to come down to 5, and the 26th dries it.
        if (drop.getOpacity() > step) {
            drop.setOpacity(static_cast<std::uint8_t>(drop.getOpacity() - step));
            return true;
        }
        drop.setOpacity(0);
        drop.setTag(0);
        // The old count is compared, so the 61st drop finds 60 here and ends the walk.
        if (dried++ < 60) return true;
        finished = true;
        return false;
    });
    if (!finished) return false;
    dried = 0;
    drops.setAll(0, 0);
    return true;
}

} // namespace salon::hair
