// The 63 cells laid over the hair mass, each a sprite on one grid point of
// the hair layer. A cell's opacity is its fill level and its tag 10 marks it
// full (or done); the tools count cells by walking the grid in order and
// testing their probe against each cell's box.
//
// The grid's sprites belong to the parent given to build(); the grid keeps
// plain pointers to them for the life of that scene.
#pragma once

#include "engine/base/Geometry.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {
class Node;
class Sprite;
} // namespace engine

namespace salon::hair {

class CellGrid {
public:
    static constexpr int kCells = 63;

    // The grid points in design units, cell 1 first.
    [[nodiscard]] static const std::array<engine::Vec2, kCells>& designPoints();

    // Creates one sprite of `picture` per point at its layout position, at
    // z-order `z`, scaled per axis by w / 640 and h / 1136, opacity 0.
    void build(engine::Node* parent, const std::string& picture, int z);

    // Cell 1 .. 63 (null before build or out of range).
    [[nodiscard]] engine::Sprite* cell(int number) const;
    // The layout position of cell 1 .. 63.
    [[nodiscard]] static engine::Vec2 position(int number);

    // Calls fn(number, cell) for each cell, in grid order, whose box the
    // probe's box overlaps (both in their parents' spaces); fn returns false
    // to stop the walk.
    template <class F> void forEachUnder(const engine::Node& probe, F&& fn) const;

    void setAll(std::uint8_t opacity, int tag) const;
    // The drip of a wet cell: when cell `number` is tagged 10 and idle, it
    // falls 60 in 0.5 s, hides, goes back to its grid point and shows again
    // 0.6 s later. Anything else is left alone.
    void drip(int number) const;
    [[nodiscard]] int countTagged(int tag) const;

private:
    [[nodiscard]] bool under(const engine::Node& probe, int index) const;

    std::array<engine::Sprite*, kCells> cells_{};
};

template <class F> void CellGrid::forEachUnder(const engine::Node& probe, F&& fn) const {
    for (int i = 0; i < kCells; ++i) {
        if (!cells_[static_cast<std::size_t>(i)] || !under(probe, i)) continue;
        if (!fn(i + 1, *cells_[static_cast<std::size_t>(i)])) return;
    }
}

} // namespace salon::hair
