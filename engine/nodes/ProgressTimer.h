// A bar that shows part of a sprite's picture: the percentage (0..100) of it
// along the axes whose change rate is 1, growing from the midpoint (normalised
// in the picture; (0, 0.5) with rate (1, 0) fills from the left). An axis with
// rate 0 always shows whole. The bar draws with its own colour and opacity;
// the sprite only lends its picture.
#pragma once

#include "engine/nodes/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { BAR };

    // Null without a sprite.
    [[nodiscard]] static RefPtr<ProgressTimer> create(Sprite* sprite);

    void setSprite(Sprite* sprite);
    [[nodiscard]] Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    [[nodiscard]] Type getType() const { return type_; }
    void setMidpoint(const Vec2& midpoint);
    [[nodiscard]] const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    [[nodiscard]] const Vec2& getBarChangeRate() const { return rate_; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    [[nodiscard]] float getPercentage() const { return percentage_; }

    // The shown part of the picture, normalised (0..1 on both axes, y up).
    [[nodiscard]] Rect shownPart() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    ProgressTimer();

protected:
    ~ProgressTimer() override = default;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::BAR;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

} // namespace engine
