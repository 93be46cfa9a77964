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
class Layer;
class Node;
class ParticleSystem;
class Sprite;
} // namespace engine

namespace salon::hair {

class CellGrid;
class ToolPanel;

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

// The hair layer added to `scene`: scale L at (GameLayerPositionX,
// GameLayerPositionY), holding the girl's back "HairStyleChacrter_%d.png" of
// `GirlCharcterInt` at (330, 580). Returns the layer; `girl` gets the girl.
engine::Node* addHairLayer(engine::Node* scene, engine::Sprite** girl);

// A touch in the four spaces the tools use.
struct TouchPoints {
    engine::Vec2 gl, hair, panel, layer;
};
// Converts a touch (world point) into the hair layer's, the panel's and the
// scene layer's spaces; `floored`: a move below y 150 (scene space) counts
// at y 150 in every space.
[[nodiscard]] TouchPoints convertTouch(const engine::Node& scene, const engine::Node& hairLayer,
                                       const engine::Node& panel, const engine::Vec2& gl, bool floored);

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

// --- towel ---------------------------------------------------------------
// One move of the towel over the wet drops (tag 10) of the grid, the
// towel's own box against the drops' boxes unconverted: a drop above `step`
// opacity loses `step`, otherwise it dries (opacity 0, tag 0) and `dried`
// counts it. On the move that dries the 61st drop the walk stops, every drop
// is made dry and `dried` goes back to 0: then true.
bool towelPass(const CellGrid& drops, const engine::Node& towel, int step, int& dried);

// --- combs ---------------------------------------------------------------
// A comb taken from a panel and the scene parts its strokes use.
struct Comb {
    ToolPanel* panel = nullptr;
    int number = 0;           // the comb's tool number on the panel
    std::string panelPicture; // the picture it takes back in its slot
    engine::Node* lock = nullptr;
    engine::ParticleSystem* burst = nullptr;
    std::array<engine::Node*, 3> pieces{};
};
// One move of a comb whose probe may stand over `target`, the layer it combs
// out: over it, the tool-form throttle plays "comb.mp3"; a stroke scores when
// the probe is not flagged (tag 10): the flag is set, the cut hair falls from
// `cutFrom` (its landing clears the flag) and the target loses 10 opacity.
// The stroke that finds the target at 9 or less finishes the comb: it is
// disabled, the completion path runs (the comb goes home in 0.2 s) and after
// 0.2 s it takes its panel picture and `finished` runs. True for that stroke.
bool combStroke(const Comb& comb, engine::Node* probe, engine::Node* target, const engine::Vec2& cutFrom,
                std::function<void()> finished);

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
