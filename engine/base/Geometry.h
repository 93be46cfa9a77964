// Plain value types of the engine's 2D space: points, sizes, rectangles,
// colours and affine transforms. Origin bottom left, y up; angles in degrees
// with positive clockwise where a node's rotation is concerned.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// Operators work component by component and return new values. Equality compares the floats
// exactly, so two positions reached by different arithmetic can differ in the last bit and count
// as unequal.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { return x += o.x, y += o.y, *this; }
    constexpr Vec2& operator-=(Vec2 o) { return x -= o.x, y -= o.y, *this; }
    constexpr Vec2& operator*=(float s) { return x *= s, y *= s, *this; }
    constexpr bool operator==(const Vec2&) const = default;
    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough for comparing distances: (3, 4) gives 25 here and 5
    // from length(). Compare it with a squared limit.
    [[nodiscard]] constexpr float lengthSquared() const { return x * x + y * y; }
    [[nodiscard]] float distance(Vec2 o) const { return (*this - o).length(); }
    [[nodiscard]] constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// Stores one corner and a size; the far edges are computed on demand. A negative size is kept as
// given: the max edge then lies below the min edge, and containsPoint() is false for every point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;
    [[nodiscard]] constexpr float getMinX() const { return origin.x; }
    [[nodiscard]] constexpr float getMaxX() const { return origin.x + size.width; }
    [[nodiscard]] constexpr float getMidX() const { return origin.x + size.width / 2; }
    [[nodiscard]] constexpr float getMinY() const { return origin.y; }
    [[nodiscard]] constexpr float getMaxY() const { return origin.y + size.height; }
    [[nodiscard]] constexpr float getMidY() const { return origin.y + size.height / 2; }
    // Edges included, as in the common engines.
    [[nodiscard]] constexpr bool containsPoint(Vec2 p) const {
        // Neighbouring rectangles both contain a point on their shared edge: (10, 5) lies in {0,
        // 0, 10, 10} and in {10, 0, 10, 10}.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    [[nodiscard]] constexpr bool intersectsRect(const Rect& r) const {
        // Rules out the four ways to be apart and negates the result. The comparisons are strict,
        // so touching counts as intersecting: spans 0..10 and 10..20 meet because 10 < 10 is
        // false.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
};

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
    // Only declared here, because Color3B is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, GRAY;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4F&) const = default;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity. (a, b) is where the unit x vector lands and (c, d) where the
    // unit y vector lands; (tx, ty) is the image of the origin.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    [[nodiscard]] constexpr Vec2 apply(Vec2 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // Applies only the linear part (for directions and sizes).
    [[nodiscard]] constexpr Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // (this * o)(p) == this(o(p)).
    [[nodiscard]] constexpr AffineTransform operator*(const AffineTransform& o) const {
        // Order matters. With this = move by (10, 0) and o = scale by 2, the product has a = 2 and
        // tx = 10, so (1, 0) goes to (12, 0). Swapped, tx becomes 2 * 10 = 20 and the point goes
        // to (22, 0).
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    [[nodiscard]] AffineTransform inverse() const {
        float det = a * d - b * c;
        // A zero determinant flattens the plane to a line or a point and cannot be undone. The
        // identity comes back instead, so a caller who must tell the cases apart has to check the
        // determinant itself.
        if (det == 0) return {};
        float id = 1.0f / det;
        // The linear part is inverted first, and the translation is the old one sent through that
        // inverse and negated. For scale 2 with translation (10, 4): det = 4, id = 0.25, a = d =
        // 0.5, tx = -20 * 0.25 = -5, ty = -8 * 0.25 = -2, which takes (12, 4) back to (1, 0).
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    // Axis-aligned bounds of the transformed rectangle.
    [[nodiscard]] Rect applyRect(const Rect& r) const {
        // Rotation or skew can make any corner the extreme one, so all four are transformed. With
        // a = 0, b = 1, c = -1, d = 0, the rectangle {0, 0, 4, 2} becomes {-2, 0, 2, 4}.
        Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                     apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        // Starts from a real corner; starting from zero would stretch the bounds to the origin for
        // a rectangle that lies away from it.
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (const Vec2& q : p) {
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
    constexpr bool operator==(const AffineTransform&) const = default;
};

} // namespace engine
