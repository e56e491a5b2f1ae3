#pragma once
// A small map for world tests, drawn as text: one string per row, one character per tile.
// A digit is the tile's terrain kind, '.' kind 0, '#' a tile nothing may walk on (kind 0).
#include <cstdint>
#include <string>
#include <vector>

#include "world/map_queries.h"

namespace testsupport {

class AsciiMap final : public world::MapQueries {
public:
    explicit AsciiMap(std::vector<std::string> rows) : rows_(std::move(rows)) {}
    // A width x height map of one character.
    static AsciiMap filled(int width, int height, char c = '.') {
        return AsciiMap(std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), c)));
    }
    void set(int x, int y, char c) { rows_[static_cast<size_t>(y)][static_cast<size_t>(x)] = c; }

    int mapWidth() const override { return rows_.empty() ? 0 : static_cast<int>(rows_[0].size()); }
    int mapHeight() const override { return static_cast<int>(rows_.size()); }
    uint8_t tileTerrainKind(int x, int y) const override {
        const char c = at(x, y);
        return c >= '0' && c <= '9' ? static_cast<uint8_t>(c - '0') : 0;
    }
    int tileWalkable(int x, int y) const override { return at(x, y) != '#'; }
    int tileHeight(int, int) const override { return 0; }

private:
    char at(int x, int y) const {
        if (x < 0 || y < 0 || y >= mapHeight() || x >= mapWidth()) return '.';
        return rows_[static_cast<size_t>(y)][static_cast<size_t>(x)];
    }
    std::vector<std::string> rows_;
};

}  // namespace testsupport
