#pragma once
// The hero files: each hero is the entry "<name>.hro" of the user's hero archive ("HeroData35.xcr";
// "HeroData.xcr" in the earlier revision), holding its record byte for byte, and the entry
// "data.dat" lists the heroes in the archive. Every entry name and path made from a hero's name
// goes through one sanitiser.
#include "rules/hero_record.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rules {

// The name index "data.dat": a 32-bit count and 256 names of 256 bytes.
struct HeroNameIndex {
    static constexpr int kCapacity = 256;
    static constexpr int kNameSize = 256;
    static constexpr int kSize = 4 + kCapacity * kNameSize;  // 65540

    std::vector<std::string> names;  // the names in use, in order

    // Reads the stored index; the count is held to 0-256 and every name is cut to its field.
    static HeroNameIndex decode(std::span<const uint8_t> bytes);
    std::vector<uint8_t> encode() const;
    int find(const char* entryName) const;  // -1 when missing; compared without regard to case
};

// The remembered hero: the name and key of the hero last made current by the hero screens.
struct RememberedHero {
    char name[32] = {};
    uint32_t heroKey = 0;
};
RememberedHero& rememberedHero();

// A hero name made safe as a file name: each of " % ' * . / : ; < > ? \ | and every control
// character becomes "_"; cut to the name field. Empty for an empty name.
std::string safeHeroName(const char* name);
// "<safe name>.hro"; empty for an empty name.
std::string heroEntryName(const char* name);
// The user's hero archive (a path in the user folder).
std::string heroArchivePath();

// Whether the hero archive holds a hero of the name: its entry "<safe name>.hro" or a line of
// the name index naming it (compared without regard to case). False without an archive.
bool heroArchiveHolds(const char* name);

// Writes the current hero into the hero archive and its name index. True only when the record
// is marked not to be stored (nothing written); false otherwise, also after a successful store.
bool storeCurrentHero();
// Whether the last storeCurrentHero wrote the hero (tests and callers that need to know).
bool lastHeroStoreSucceeded();
// Reloads the remembered hero into the current record, unless it is current already.
void loadHero();
void rememberCurrentHeroKey();
// Removes the current hero's entry, its index line and its other files.
void deleteHero();
// The same removal for a hero whose death is final.
void eraseHeroFiles();
// The saved game kept under the current hero's name in the saved-games folder.
bool heroSaveExists();
// Removes that saved game; false when it could not be removed (or there is none).
bool deleteHeroSave();

}  // namespace rules
