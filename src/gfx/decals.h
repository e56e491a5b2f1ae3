#pragma once
// Ground decals: marks on the ground that belong to no game object - tracks of moving units,
// blood, the marks of breath effects and the permanent marks a figure lays under itself. Each
// lies on one tile and is drawn from frame (row, column) of action 0 of its kind's animation.
// At most one decal lies on a tile: a new one replaces the old one unless its priority is lower.
//
// Decals are kept per tile row, sorted by x, so that drawing stops at the right edge of the area
// being redrawn, and those that expire in one list sorted by expiry time, so that expiry looks
// only at its head.
#include <cstdint>
#include <memory>

namespace world {
class Figure;
}

namespace gfx {

class SpriteSet;

struct DecalKind {
    uint32_t code = 0;
    int16_t animationIndex = -1;
    int16_t frameRow = 0;
    int16_t frameCount = 0;
    uint8_t priority = 0;
    int32_t lifetime = 0;  // game-clock milliseconds; 0 = never expires
    bool randomFrame = false;
    bool inUse = false;
};

struct Decal {
    bool inUse = false;
    uint8_t priority = 0;
    int16_t kind = 0;
    int16_t animationIndex = -1;
    int16_t tileX = 0;
    int16_t tileY = 0;
    int16_t frameColumn = 0;
    int16_t frameRow = 0;
    int32_t expiryTime = 0;  // game-clock milliseconds; 0 = none
    const world::Figure* owner = nullptr;
    Decal* nextInRow = nullptr;
    Decal* nextExpiring = nullptr;
};

// The kind indexes of a game, as registered (-1 where no kind slot was free).
struct DecalKindIndexes {
    int16_t tracks[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // "EDFS" rows 0-7
    int16_t blood[2] = {-1, -1};                            // "EDBL" rows 0, 1
    int16_t breath = -1;                                    // "EDFS" row 8
    int16_t permanent[3] = {-1, -1, -1};                    // "EDBA", "EDBD", "EDBI"
};

// A map-pixel rectangle (left, top, right, bottom).
struct DecalArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

constexpr int kDecalKindCapacity = 128;
constexpr int kDecalCapacity = 2048;

class GroundDecals {
public:
    GroundDecals() = default;
    ~GroundDecals();
    GroundDecals(const GroundDecals&) = delete;
    GroundDecals& operator=(const GroundDecals&) = delete;

    // Frees the old tables and makes new, empty ones; false (and no tables) when the heap
    // cannot give them or a capacity is not positive.
    bool initDecals(int kindCapacity, int decalCapacity);
    void freeDecals();
    // Registers the fourteen kinds of a game, looking their animations up in the set.
    void registerDecalKinds(const SpriteSet& set);
    // The first free kind slot, or -1 when none is free.
    int16_t registerDecalKind(const SpriteSet& set, uint32_t code, int16_t frameRow, int32_t lifetime,
                              int16_t frameCount, uint8_t priority, bool randomFrame);

    bool addDecal(int kind, int tileX, int tileY, const world::Figure* owner);
    void removeDecal(Decal* decal);
    void removeDecalsOfOwner(const world::Figure* owner);
    // Removes every decal whose expiry time is not after now (game-clock milliseconds).
    void expireDecals(int32_t now);
    // Draws the decals of the tile rectangle that the local player sees, area being the
    // map-pixel rectangle redrawn.
    void drawDecals(SpriteSet& set, const DecalArea& area, int tileX0, int tileY0, int tileX1, int tileY1);

    const DecalKindIndexes& kindIndexes() const { return kindIndexes_; }
    const DecalKind* kind(int index) const;
    // The decal on a tile, or null.
    const Decal* decalAt(int tileX, int tileY) const;
    const Decal* firstExpiring() const { return expiryHead_; }
    const Decal* firstInRow(int tileY) const;
    int decalCount() const;
    int rowCount() const { return rowCount_; }

private:
    Decal* findFreeDecal();
    bool insertDecalInRow(Decal* decal);
    void scheduleDecalExpiry(Decal* decal);
    void invalidateDecalTile(const Decal& decal);
    void unlinkFromRow(Decal* decal);

    std::unique_ptr<DecalKind[]> kinds_;
    std::unique_ptr<Decal[]> decals_;
    int kindCapacity_ = 0;
    int decalCapacity_ = 0;
    std::unique_ptr<Decal*[]> decalRows_;
    int rowCount_ = 0;
    Decal* expiryHead_ = nullptr;
    DecalKindIndexes kindIndexes_;
};

// The decals of the running game.
GroundDecals& groundDecals();

}  // namespace gfx
