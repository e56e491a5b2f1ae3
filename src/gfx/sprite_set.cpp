// Interim main sprite set.
#include "gfx/sprite_set.h"

namespace gfx {

void SpriteSet::addAnimationCount(int category, int count) {
    if (category < 0 || category >= kCategories || count <= 0) return;
    auto& slots = categories_[category];
    slots.resize(slots.size() + static_cast<size_t>(count));
}

bool SpriteSet::registerAnimation(int category, int index, uint32_t code, const char* archive) {
    if (category < 0 || category >= kCategories || index < 0 || index >= categoryCount(category)) return false;
    Slot& slot = categories_[category][static_cast<size_t>(index)];
    slot.code = code;
    slot.archive = archive ? archive : "";
    return true;
}

int SpriteSet::findAnimation(uint32_t code) const {
    int base = 0;
    for (const auto& slots : categories_) {
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].code == code) return base + static_cast<int>(i);
        }
        base += static_cast<int>(slots.size());
    }
    return -1;
}

int SpriteSet::globalAnimationIndex(int category, int n) const {
    int base = 0;
    for (int c = 0; c < category && c < kCategories; ++c) base += categoryCount(c);
    return base + n;
}

uint32_t SpriteSet::animationCode(int index) const {
    for (const auto& slots : categories_) {
        if (index >= 0 && static_cast<size_t>(index) < slots.size()) return slots[static_cast<size_t>(index)].code;
        index -= static_cast<int>(slots.size());
    }
    return 0;
}

bool SpriteSet::preloadAnimation(uint32_t code, int mask) {
    if (preloadBudget_ == 0) return false;
    if (preloadBudget_ > 0) --preloadBudget_;
    preloads_.push_back({code, mask});
    return true;
}

void SpriteSet::freeSpriteSet() {
    for (auto& slots : categories_) slots.clear();
    preloads_.clear();
    preloadBudget_ = -1;
}

int SpriteSet::categoryCount(int category) const {
    return category >= 0 && category < kCategories ? static_cast<int>(categories_[category].size()) : 0;
}

const SpriteSet::Slot* SpriteSet::slot(int category, int index) const {
    if (index < 0 || index >= categoryCount(category)) return nullptr;
    return &categories_[category][static_cast<size_t>(index)];
}

SpriteSet& mainSpriteSet() {
    static SpriteSet set;
    return set;
}

}  // namespace gfx
