#pragma once
// The main sprite set as the game database uses it: animation slots in seven categories, each
// holding a four-letter code and the archive its header comes from.
//
// Interim: until the sprite sets are built, the set keeps the codes and archive names of its
// slots and records preload requests; no animation header or frame is read. A test may set how
// many preloads succeed before the memory budget runs out.
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

class SpriteSet {
public:
    static constexpr int kCategories = 7;

    struct Slot {
        uint32_t code = 0;
        std::string archive;
    };
    struct Preload {
        uint32_t code = 0;
        int mask = 0;
    };

    // Reserves count more slots in a category; later categories move up by count.
    void addAnimationCount(int category, int count);
    // Puts a code into slot index of a category; false when the slot was not reserved.
    bool registerAnimation(int category, int index, uint32_t code, const char* archive);
    // Index of the first slot over all categories with the code, -1 when absent.
    int findAnimation(uint32_t code) const;
    int globalAnimationIndex(int category, int n) const;
    uint32_t animationCode(int index) const;  // 0 out of range
    bool preloadAnimation(uint32_t code, int mask);
    void freeSpriteSet();

    int categoryCount(int category) const;
    const Slot* slot(int category, int index) const;
    const std::vector<Preload>& preloads() const { return preloads_; }
    void setPreloadBudget(int count) { preloadBudget_ = count; }  // -1: unlimited

private:
    std::vector<Slot> categories_[kCategories];
    std::vector<Preload> preloads_;
    int preloadBudget_ = -1;
};

SpriteSet& mainSpriteSet();

}  // namespace gfx
