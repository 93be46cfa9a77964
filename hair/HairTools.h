// The mechanisms the hair activities share while a tool is dragged over the
// hair (the design-frame factors and the input lock are screens/ScreenLayout):
// the hop hint, the two sound
// throttles, the falling cut-hair pieces and the completion path that puts a
// finished tool away. The brush that paints a canvas along a move is
// frame/Painter.
//
// Every function works on nodes the calling scene owns; none keeps a pointer
// beyond the actions it starts on those nodes.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

#include <array>
#include <functional>
#include <string>

namespace engine {
class Node;
class ParticleSystem;
} // namespace engine

namespace salon::hair {

// Where a node not in use stands.
inline const engine::Vec2 kFarOff{100000, 100000};

// Tags as state: 10 marks a tool disabled or a target full / done.
inline constexpr int kDone = 10;

// A printf-style asset name with one number ("DustItemHair_%d.png").
[[nodiscard]] std::string numbered(const char* pattern, int n);

// A particle system of the file at a position and scale, added to parent;
// `running` starts it, otherwise it waits for a restart.
engine::ParticleSystem* addParticles(engine::Node* parent, const std::string& file, const engine::Vec2& at,
                                     float scale, int z, bool running);

// --- hints ---------------------------------------------------------------
// Forever: wait 0.5, then hop twice in place (height 10) in 1.0. Stopping
// the hop (picking the tool) puts the sprite back on the spot it hopped from.
void jumpAction(engine::Node* sprite);

// --- sounds --------------------------------------------------------------
void playEffect(const std::string& file, bool loop = false);
void stopEffects();
// Tool form: when the tool's opacity is 255, it dips to 254 for 0.48 s and
// the sound plays once. True when the sound played.
bool toolThrottle(engine::Node* tool, const std::string& sound);
// Probe form: when the probe's opacity is 255 and it overlaps `over`, it
// goes to 150 for `wait` seconds and the sound plays once.
bool probeThrottle(engine::Node* probe, const engine::Node& over, const std::string& sound, float wait);

// --- cut hair ------------------------------------------------------------
// The three pieces fall from `start` for 0.5 s, each turning to a random
// whole angle in -200..200; when the first piece lands it clears the stroke
// flag (tag 0 on `strokeFlag`), so no stroke scores during the flight.
void dropCutHair(const std::array<engine::Node*, 3>& pieces, const engine::Vec2& start,
                 engine::Node* strokeFlag);

// --- completion ----------------------------------------------------------
// Puts a finished tool away: effects stop, the target is cleared (opacity
// 0), "particle 1.mp3" plays, the burst restarts at `burstAt`, `putAway`
// runs at once, and after a 0.2 s wait on `lock` (an input lock) `then`
// runs; `then` advances the scene's step.
void completeTool(engine::Node* lock, engine::Node* target, engine::ParticleSystem* burst,
                  const engine::Vec2& burstAt, const std::function<void()>& putAway,
                  std::function<void()> then);
// Moves a burst to a point and plays it again.
void burstAt(engine::ParticleSystem* burst, const engine::Vec2& at);

} // namespace salon::hair
