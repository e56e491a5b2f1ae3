#pragma once
// Sprite sets: the directory of the animations in use. Each slot holds a four-letter code, the
// archive its files come from, its ".ANI" header (frame sizes, hot spots and default drawing
// modes of the nine actions) and the load state of the nine actions. Slots lie in seven
// categories one after another (units and heroes, buildings, features, missiles, effects, two
// built-in pictures, editor markers). Action pictures are loaded on first use under the set's
// memory budget, the least recently used evicted first, and aged every 11 seconds.
//
// One set is in use at a time (`mainSpriteSet`): the world's set of 1500 slots with the sprite
// budget, or the hero screens' set of 512 slots with 8,000,000 bytes.
#include "gfx/sprite_frames.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

constexpr int kSpriteCategories = 7;
constexpr int kSpriteActions = 9;  // action 8 is the animation's sheet of portraits and icons
constexpr size_t kAniHeaderSize = 234;
constexpr size_t kAniActionRecordSize = 26;
constexpr int kWorldSpriteSlots = 1500;
constexpr int kHeroScreenSpriteSlots = 512;
constexpr int32_t kHeroScreenSpriteBudget = 8000000;
constexpr uint32_t kSpriteAgeingPeriodMs = 11000;

// File-name suffix of each action ("", "W", "F", "D", "A", "Z", "C", "S", "I").
const char* actionSuffix(int action);

struct AniActionRecord {
    uint8_t present = 0;
    uint8_t frameCount = 0;
    uint8_t defaultMode1 = 0;
    uint8_t defaultMode2 = 0;
    int16_t hotSpotX = 0;
    int16_t hotSpotY = 0;
    int16_t frameWidth = 0;
    int16_t frameHeight = 0;
    int16_t figureValueA = 0;
    int16_t figureValueB = 0;
    int16_t markerX = 0;
    int16_t markerY = 0;
    int16_t sizeClass = 0;
    int16_t figureValueC = 0;
    int16_t figureValueD = 0;
};

struct AniHeader {
    AniActionRecord actions[kSpriteActions];
};

// Reads a 234-byte ".ANI" header field by field; false (header all zero) for any other size.
bool parseAniHeader(const uint8_t* bytes, size_t size, AniHeader& header);

struct AnimationLoadState {
    ActionFrames* frames[kSpriteActions] = {};
    uint8_t loaded[kSpriteActions] = {};
    int32_t sizes[kSpriteActions] = {};
};

// "ABCD" as a code, first letter in the low byte.
uint32_t spriteCode(std::string_view letters);

class SpriteSet {
public:
    SpriteSet(int capacity, int32_t memoryBudget);
    ~SpriteSet();
    SpriteSet(const SpriteSet&) = delete;
    SpriteSet& operator=(const SpriteSet&) = delete;

    void allocateSpriteTables(int capacity);
    // Frees every resident action and the tables; the set has no slots afterwards.
    void clearSpriteSet();
    void freeSpriteSet() { clearSpriteSet(); }

    // Reserves n slots for a category; later categories move up by n.
    void addAnimationCount(int category, int n);
    // Stores the code in slot categoryStart[category] + n and reads its ".ANI" header from the
    // archive. A slot beyond the capacity is ignored; a missing header leaves it all zero and the
    // slot without an archive name.
    void registerAnimation(int category, int n, uint32_t code, const char* archiveName);
    int findAnimation(uint32_t code) const;  // lowest slot with the code, -1 when none
    uint32_t animationCode(int index) const;  // 0 outside the slots in use
    // Bounds of an action's frame relative to its hot spot; all 0 when absent.
    void animationBounds(int index, int action, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    int actionFrameCount(int index, int action) const;
    int actionSizeClass(int index, int action) const;
    void actionMarkerOffset(int index, int action, int16_t& x, int16_t& y) const;
    int globalAnimationIndex(int category, int n) const;
    int localAnimationIndex(int index) const;
    const char* animationArchive(int index) const;  // "" for a slot outside the set
    const char* archiveOfAnimationCode(uint32_t code) const;
    void setSpriteClipToScreen(bool flag) { clipToScreen_ = flag; }

    // The action record of a slot, or null when the slot or action is outside the set or the
    // action is absent.
    const AniActionRecord* actionRecord(int index, int action) const;
    const AniHeader* header(int index) const;  // null outside the slots in use

    // Frame cache.
    bool loadAnimationAction(int index, int action);
    // The resident picture of an action (after loadAnimationAction), or null.
    ActionFrames* actionFrames(int index, int action) const;
    int32_t readActionFrames(FrameSource& source, ActionFrames& frames);
    void ageSpriteFrames();
    bool preloadAnimation(uint32_t code, int actionMask);
    // x, y relative to the frame's top-left corner.
    bool spriteHitTest(int index, int action, int frameRow, int frameColumn, int32_t x, int32_t y, bool countEffects);

    int16_t defaultPalette = 0;  // 0-7, set by the day, night and lightning light

    int32_t memoryBudget() const { return memoryBudget_; }
    int32_t memoryUsed() const { return memoryUsed_; }
    void setMemoryBudget(int32_t bytes) { memoryBudget_ = bytes; }
    int capacity() const { return capacity_; }
    int count() const { return count_; }
    int categoryStart(int category) const;
    bool clipToScreen() const { return clipToScreen_; }
    const AnimationLoadState* loadState(int index) const;

    // Read access to a slot by category and number, for tests of the loaders.
    struct Slot {
        uint32_t code = 0;
        std::string_view archive;
    };
    const Slot* slot(int category, int n) const;
    int categoryCount(int category) const;  // slots reserved for the category
    // Preload requests in the order asked (code and mask), for tests of the loaders.
    struct Preload {
        uint32_t code = 0;
        int mask = 0;
    };
    const std::vector<Preload>& preloads() const { return preloads_; }

private:
    bool validSlot(int index) const { return index >= 0 && index < count_; }
    bool makeRoom(int32_t needed);
    void evictAction(int index, int action);

    int32_t memoryBudget_ = 0;
    int32_t memoryUsed_ = 0;
    int32_t nextAgeingTime_ = 0;
    int16_t categoryStart_[kSpriteCategories] = {};
    bool clipToScreen_ = false;
    int capacity_ = 0;
    int count_ = 0;
    std::vector<AniHeader> headers_;
    std::vector<uint32_t> codes_;
    std::vector<AnimationLoadState> loadState_;
    std::vector<char> archiveNames_;  // 32 characters a slot
    std::vector<Preload> preloads_;
    mutable Slot slotView_;
};

// The set in use. When none exists (or the one in use was freed), a world set of 1500 slots with
// the sprite budget is made.
SpriteSet& mainSpriteSet();
// Replaces the set in use by a new one (the previous one is freed).
SpriteSet& createMainSpriteSet(int capacity, int32_t memoryBudget);
// The same for the world's set: 1500 slots and the sprite budget of the memory budgets.
SpriteSet& createWorldSpriteSet();
// Frees the set in use.
void releaseMainSpriteSet();

}  // namespace gfx
