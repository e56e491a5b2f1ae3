#pragma once
// The unit behaviour profile set of the computer player: the built-in profiles and those of the
// "*.uai" files in the CustomUnitAI folders, each with its name, description and icon number.
//
// Interim: the profiles' rules, their evaluation and the attack records are not held yet; the set
// keeps what the behaviour list and the control panel show of each profile.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ai {

struct UnitProfileInfo {
    std::string name;
    std::string description;
    int16_t value = 0;  // the icon number
};

constexpr int kMaxUnitProfiles = 100;
// A profile file: a header of the display texts, version, magic and record size, then the record.
constexpr size_t kProfileHeaderSize = 254;
constexpr size_t kProfileRecordSize = 1204;
constexpr size_t kProfileNameField = 40, kProfileDescriptionField = 200;
constexpr size_t kProfileVersionAt = 240, kProfileMagicAt = 242, kProfileSizeAt = 252;
constexpr size_t kProfileIconAt = kProfileHeaderSize + 1200;  // in the record
inline constexpr const char* kProfileMagic = "UnitAIV1";
inline constexpr const char* kProfilePattern = "*.uai";

// The profile set, created on first use (the built-in profiles, then the profile files), or null
// when it cannot be created.
std::vector<UnitProfileInfo>* getUnitProfileSet();

// The built-in profiles of the running revision: names and descriptions from the game texts.
std::vector<UnitProfileInfo> builtInUnitProfiles();
// Appends the valid profile files of the CustomUnitAI folders, in list order, until the set holds
// kMaxUnitProfiles.
void loadUnitProfileFiles(std::vector<UnitProfileInfo>& set);
// A profile file's bytes: true, with out filled, when the header matches (record size 1204,
// version 1, the magic) and the whole record follows.
bool parseUnitProfile(const uint8_t* data, size_t size, UnitProfileInfo& out);
// Reads one profile file and applies the display texts of the language's names file for its
// bare name; false when it cannot be read or is not valid.
bool readUnitProfile(const char* path, UnitProfileInfo& out);

}  // namespace ai
