#pragma once
// The mercenary table: the bands that the world campaign offers for hire, read from
// "Mercenaries.xml" in the language folder's mercenaries archive, and the weighted random draw
// of a band.
#include <cstdint>

namespace rules {

struct MercenaryRecord {
    static constexpr int kNameSize = 64;
    static constexpr int kUnitNameSize = 32;
    static constexpr int kUnitTextSize = 64;
    static constexpr int kGroups = 3;

    int16_t rarity = 0;
    int16_t cost = 0;
    int16_t race = 0;
    int16_t quality = 0;  // 0, 1 or 2
    char name[kNameSize] = {};
    int16_t unitCount = 0;
    char unitNames[kGroups][kUnitNameSize] = {};
    char unitTexts[kGroups][kUnitTextSize] = {};
    int16_t numbers[kGroups] = {};
    int16_t levels[kGroups] = {};
    uint32_t unitTypes[kGroups] = {};  // four-letter codes, first letter in the low byte
};

class MercenaryTable {
public:
    static constexpr int kMaxBands = 256;  // index 0 unused

    MercenaryTable() { clearMercenaryTable(); }
    virtual ~MercenaryTable() = default;

    void clearMercenaryTable();
    // Copies "Mercenaries.xml" out of the archive and reads it; false (empty table) when it
    // cannot be copied, true otherwise.
    bool loadMercenaries();
    void readMercenariesFile(const char* path);

    int16_t count() const { return count_; }
    // The band, or null for an index outside 1 to count() - 1.
    const MercenaryRecord* band(int index) const;
    // A weighted draw over the bands of the race (-1: any) whose quality is allowed; 1 when none.
    int randomMercenary(bool quality0, bool quality1, bool quality2, int race) const;

private:
    int16_t count_ = 0;
    MercenaryRecord bands_[kMaxBands];
};

MercenaryTable& mercenaryTable();
// Fills the program's table (start-up).
bool loadMercenaries();

// The four-letter code of the first four characters of a text, the first letter in the low byte;
// "----" and an empty or missing text give 0.
uint32_t fourLetterCode(const char* text);

}  // namespace rules
