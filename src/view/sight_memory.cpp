// The line-of-sight answers of recent viewer places: a table of places with their bits, found
// through open addressing.
#include "view/sight_memory.h"

#include <algorithm>

namespace view {

namespace {

constexpr size_t kSlots = 2 * SightMemory::kPlaces;  // a power of two: at most half are taken

size_t slotOf(const SightPlace& place) {
    // The casts to 32 bits keep a negative y from spreading its sign over the bits of x.
    uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(place.x)) << 32 | static_cast<uint32_t>(place.y);
    // The radius fits in the low 8 bits, below the height bonus. Places that still collide only
    // cost extra probes, since recall compares the whole place.
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(place.heightBonus)) << 8 | static_cast<uint32_t>(place.radius)) *
         0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<size_t>(h) & (kSlots - 1);
}

size_t wordsOf(int radius) {
    // One bit a tile, rounded up to whole words: radius 10 gives 21 x 21 = 441 bits, so 7 words.
    const size_t side = 2 * static_cast<size_t>(radius) + 1;
    return (side * side + 63) / 64;
}


}  // namespace

size_t SightMemory::spanOf(const Entry& entry) {
    // For radius 10 that is 7 + 7 + 21 = 35 words. This sum must match the layout that answersOf
    // hands out.
    return 2 * entry.words + 2 * static_cast<size_t>(entry.place.radius) + 1;
}

SightAnswers SightMemory::answersOf(Entry& entry) {
    SightAnswers answers;
    answers.tested = words_.data() + entry.offset;
    answers.seen = answers.tested + entry.words;
    answers.waiting = answers.seen + entry.words;
    answers.refresh = &entry.refresh;
    answers.reveal = &entry.reveal;
    answers.left = entry.place.x - entry.place.radius;
    answers.top = entry.place.y - entry.place.radius;
    answers.side = 2 * entry.place.radius + 1;
    return answers;
}

// Does not look for duplicates: the place must not be in the table yet. The probe ends because at
// least half of the slots are free.
void SightMemory::insertSlot(size_t entry) {
    for (size_t i = slotOf(entries_[entry].place);; i = (i + 1) & (kSlots - 1)) {
        if (slots_[i] != 0) continue;
        slots_[i] = static_cast<uint32_t>(entry + 1);
        return;
    }
}

SightAnswers SightMemory::recall(const SightPlace& place) {
    ++uses_;
    if (slots_.empty()) slots_.assign(kSlots, 0);
    for (size_t i = slotOf(place); slots_[i] != 0; i = (i + 1) & (kSlots - 1)) {
        Entry& entry = entries_[slots_[i] - 1];
        if (entry.place == place) {
            entry.lastUse = uses_;
            return answersOf(entry);
        }
    }
    // Must come before the new entry takes its offset, because shrinking moves the words and
    // renumbers the entries.
    if (entries_.size() >= kPlaces) shrink();
    Entry entry;
    entry.place = place;
    entry.lastUse = uses_;
    entry.offset = words_.size();
    entry.words = wordsOf(place.radius);
    // The zeros mean nothing tested, seen or waiting. The vector may move here, so the pointers
    // are taken afterwards.
    words_.resize(words_.size() + spanOf(entry), 0);
    entries_.push_back(entry);
    insertSlot(entries_.size() - 1);
    return answersOf(entries_.back());
}

void SightMemory::forget() {
    entries_.clear();
    words_.clear();
    if (!slots_.empty()) std::fill(slots_.begin(), slots_.end(), 0);
}

void SightMemory::shrink() {
    std::vector<Entry> kept = entries_;
    const size_t keep = kept.size() / 2;
    // Puts the most recently used half in front, unsorted. Each recall stamps one entry with a new
    // count, so no two are equal.
    std::nth_element(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(keep), kept.end(),
                     [](const Entry& a, const Entry& b) { return a.lastUse > b.lastUse; });
    kept.resize(keep);
    std::vector<uint64_t> words;
    for (Entry& entry : kept) {
        const size_t offset = words.size();
        // Copies from the old offset, which is overwritten only afterwards.
        words.insert(words.end(), words_.begin() + static_cast<std::ptrdiff_t>(entry.offset),
                     words_.begin() + static_cast<std::ptrdiff_t>(entry.offset + spanOf(entry)));
        entry.offset = offset;
    }
    entries_ = std::move(kept);
    words_ = std::move(words);
    // The slots hold entry numbers, which have all been reassigned, so the table is refilled from
    // scratch.
    std::fill(slots_.begin(), slots_.end(), 0);
    for (size_t i = 0; i < entries_.size(); ++i) insertSlot(i);
}

}  // namespace view
