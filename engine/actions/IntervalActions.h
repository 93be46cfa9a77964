// The actions that change one property of their target over a duration.
//
// "To" actions read the start value when they start and end on the given
// value; "By" actions add to it. Moves and jumps stack: two running on one node
// add their offsets instead of fighting over the position.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

#include <cstdint>

namespace engine {

// Moves the node along a straight line. Each update works out the whole offset from start_ instead
// of adding a step, so uneven frames do not change where the move ends.
class MoveBy : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<MoveBy> create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), delta_(delta) {}
    Vec2 delta_;
    // previous_ is the position this action wrote last. Any gap between it and the node's position
    // is movement that came from elsewhere.
    Vec2 start_, previous_;
};

// A MoveBy whose delta_ is found at the start; update() is inherited unchanged, so outside
// movement shifts the end point here too.
class MoveTo : public MoveBy {
public:
    [[nodiscard]] static RefPtr<MoveTo> create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

private:
    // The empty delta is a placeholder until startWithTarget() fills it in.
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, {}), end_(position) {}
    Vec2 end_;
};

// Hops `jumps` times along delta, each hop `height` high.
class JumpBy : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<JumpBy> create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // A jump count of 0 or less is stored as 1, so there is at least one hop.
    JumpBy(float duration, const Vec2& delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps > 0 ? jumps : 1) {}
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_, previous_;
};

// A JumpBy whose delta_ is found at the start. The hop is 0 at t = 1, so with no outside movement
// the node lands on end_ itself.
class JumpTo : public JumpBy {
public:
    [[nodiscard]] static RefPtr<JumpTo> create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;

private:
    JumpTo(float duration, const Vec2& position, float height, int jumps)
        : JumpBy(duration, {}, height, jumps), end_(position) {}
    Vec2 end_;
};

// Scales each axis on its own from the value read at the start to a fixed end value.
class ScaleTo : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<ScaleTo> create(float duration, float scale);
    [[nodiscard]] static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    // Not constant over the action's life: ScaleBy writes new end values at every start.
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
};

// Multiplies the scale the target has when the action starts.
class ScaleBy : public ScaleTo {
public:
    [[nodiscard]] static RefPtr<ScaleBy> create(float duration, float scale);
    [[nodiscard]] static RefPtr<ScaleBy> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;

private:
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), byX_(sx), byY_(sy) {}
    // Kept apart from endX_ and endY_, which get overwritten with products. With factor 3 and
    // scale 2 the first run ends at 6; a second run from there needs the 3 again to reach 18, and
    // the stored 6 would give 36.
    float byX_, byY_;
};

// Turns to an angle the short way round (at most 180 degrees).
class RotateTo : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    float end_;
    float start_ = 0, diff_ = 0;
};

// Turns by a signed amount without folding it, so 720 makes two full turns and a negative value
// turns the other way. The start angle is used as the node reports it: 350 plus 20 ends on 370.
class RotateBy : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
    float delta_;
    float start_ = 0;
};

// Blends opacity from what the node has at the start, not from a fixed value. FadeIn and FadeOut
// only fix the end, so a FadeIn on a node already at 255 shows no change.
class FadeTo : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<FadeTo> create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    std::uint8_t end_;
    std::uint8_t start_ = 255;
};

// Fades to opacity 255.
class FadeIn : public FadeTo {
public:
    [[nodiscard]] static RefPtr<FadeIn> create(float duration);

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// Fades to opacity 0.
class FadeOut : public FadeTo {
public:
    [[nodiscard]] static RefPtr<FadeOut> create(float duration);

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

// Blends the three colour channels separately, each rounded to a whole value, towards a fixed
// colour.
class TintTo : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<TintTo> create(float duration, std::uint8_t r, std::uint8_t g,
                                               std::uint8_t b);
    [[nodiscard]] static RefPtr<TintTo> create(float duration, const Color3B& color) {
        return create(duration, color.r, color.g, color.b);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo(float duration, Color3B color) : ActionInterval(duration), end_(color) {}
    Color3B end_;
    Color3B start_;
};

// Adds to each colour channel (clamped to 0..255).
class TintBy : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<TintBy> create(float duration, int dr, int dg, int db);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintBy(float duration, int dr, int dg, int db) : ActionInterval(duration), dr_(dr), dg_(dg), db_(db) {}
    // Signed and wider than a channel so that a change can be negative: 30 with -50 ends at 0.
    int dr_, dg_, db_;
    Color3B start_;
};

// Hides and shows the target `times` times; restores its visibility when done.
class Blink : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<Blink> create(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    // update() divides by the count, so 0 or less is stored as 1.
    Blink(float duration, int times) : ActionInterval(duration), times_(times > 0 ? times : 1) {}
    int times_;
    // Read at every start and written back at the end or on stop(), so a node that was hidden
    // before the blink is hidden again after it.
    bool originalVisible_ = true;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<DelayTime> create(float duration);
    // Nothing to change on the target; only the duration given to the base class matters.
    void update(float) override {}

private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

} // namespace engine
