#pragma once
// What the line-of-sight walks of recent viewers found. A viewer standing still asks about the
// same tiles pass after pass: the tiles hidden behind heights wait for a recheck until the
// expiry and are tested on every fog-of-war pass, and on the hidden map they are tested on every
// pass for good. The answers depend on nothing but the heights, the viewer's tile, its height
// bonus and the map's size, so they are kept per viewer place (tile, sight radius, height bonus)
// and the heights are walked once. The fog map forgets everything as soon as the heights may
// have changed (see FogMap::recallSight).
//
// A place keeps two bits per tile of its square (2R + 1 a side, column by column, each column
// top to bottom): the tile has been tested, and it was seen. A tile is tested the first time a
// pass asks about it, so a viewer that turns or whose sector widens adds to the same record.
//
// A place also keeps what its last pass of each kind left behind, so that a pass that can change
// nothing skips the grid: the shape it walked, the fog map's mark clock after it (see
// FogMap::markedSince), whether the line of sight was tested and, for the fog-of-war pass, a word
// per column of the square with a bit for each tile of the shape that was still waiting for a
// recheck (tiles it cannot see; none without the line of sight).
//
// The memory holds at most kPlaces places; when it is full it keeps the half used last.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace view {

struct SightPlace {
    int32_t x = 0;
    int32_t y = 0;
    int32_t radius = 0;  // 0-30
    int32_t heightBonus = 0;
    bool operator==(const SightPlace&) const = default;
};

// What a place's last pass of one kind left behind; no shape for none.
struct SightPassRecord {
    const void* shape = nullptr;
    uint64_t clock = 0;
    bool tested = false;  // under the line-of-sight setting
};

// The bits of one place; valid until the memory's next recall() or forget().
struct SightAnswers {
    uint64_t* tested = nullptr;
    uint64_t* seen = nullptr;
    uint64_t* waiting = nullptr;  // a word per column of the square, bit (y - top)
    SightPassRecord* refresh = nullptr;
    SightPassRecord* reveal = nullptr;
    int32_t left = 0;  // the square's first column and row
    int32_t top = 0;
    int32_t side = 0;
    // The bit of a tile of the square in either set.
    size_t bitOf(int x, int y) const {
        return static_cast<size_t>(x - left) * static_cast<size_t>(side) + static_cast<size_t>(y - top);
    }
};

class SightMemory {
public:
    static constexpr size_t kPlaces = 16384;

    // The record of a place; a new place starts with nothing tested.
    SightAnswers recall(const SightPlace& place);
    void forget();
    size_t places() const { return entries_.size(); }

private:
    struct Entry {
        SightPlace place;
        uint64_t lastUse = 0;
        size_t offset = 0;  // its bits in words_: tested words, as many seen words, the waiting columns
        size_t words = 0;
        SightPassRecord refresh;
        SightPassRecord reveal;
    };
    SightAnswers answersOf(Entry& entry);
    static size_t spanOf(const Entry& entry);  // the words of an entry
    // Keeps the half of the places used last and rebuilds the slots.
    void shrink();
    void insertSlot(size_t entry);

    std::vector<Entry> entries_;
    std::vector<uint64_t> words_;
    std::vector<uint32_t> slots_;  // open addressing: entry + 1, 0 for a free slot
    uint64_t uses_ = 0;
};

}  // namespace view
