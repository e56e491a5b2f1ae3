#pragma once
// The hero list of the hero selection screen: the heroes of the user's hero archive in the order
// of its name index. Only the first 100 names are read; a name whose entry cannot be opened, fails
// its checksum or is shorter than a record is skipped, and a record whose version is not 2 is
// dropped. The list counts the heroes it holds.
#include "rules/hero_record.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace frontend {

constexpr int kHeroListNames = 100;
constexpr uint32_t kHeroRecordVersion = 2;

struct HeroList {
    std::vector<rules::HeroRecord> heroes;
    int count() const { return static_cast<int>(heroes.size()); }
    // The hero of that name (compared without regard to case), or -1.
    int find(const char* name) const;
};

// Reads an entry of the archive whole; false when it cannot be opened, read or verified.
using HeroEntryReader = std::function<bool(const std::string& entry, std::vector<uint8_t>& bytes)>;

// The list from the name index's bytes and the entries the reader gives.
HeroList buildHeroList(std::span<const uint8_t> indexBytes, const HeroEntryReader& readEntry);
// The list from the user's hero archive; empty when the archive or its index cannot be read.
HeroList readHeroArchiveList();

// The screen's list, read afresh when the screen opens and freed when it hands over.
HeroList& heroList();
void readHeroList();
void freeHeroList();
int heroListCount();

}  // namespace frontend
