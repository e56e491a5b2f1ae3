#pragma once
// The province map: a raster ("Data\Quorvin.prv", 480,000 bytes) and one 4180-byte record per
// province ("Data\Quorvin.cmp"), with names and texts from the language folder's "Quorvin.cfg" and
// a per-hero state from the hero's copy of the province file in the saved-games folder. Its one
// reader is the recruit offer: records of kind 11 decide whether the hero's race may recruit four
// special unit types.
#include <cstdint>
#include <string>
#include <vector>

namespace campaign {

constexpr int kProvinceRasterBytes = 480000;
constexpr int kProvinceRecordBytes = 4180;
constexpr int kProvinceRecruitKind = 11;
constexpr int kProvinceScenarios = 4;
// The bytes the hero's copy holds after the records: four rolls of 1d255.
constexpr int kProvinceCopyRollBytes = 4;

inline constexpr const char* kProvinceRasterFile = "Data\\Quorvin.prv";
inline constexpr const char* kProvinceFile = "Data\\Quorvin.cmp";
inline constexpr const char* kProvinceTextFile = "Quorvin.cfg";  // in the language folder

// Where the fields lie in a record of the province file. A scenario's rules and victory texts lie
// kProvinceScenarioStride bytes after the previous scenario's; every text field ends where the
// next field begins, so the last victory text is shorter than the others.
constexpr int kProvinceNameOffset = 0, kProvinceNameSize = 64;
constexpr int kProvinceDescriptionOffset = 64, kProvinceDescriptionSize = 260;
constexpr int kProvinceStateOffset = 324;
constexpr int kProvinceRulesOffset = 1068, kProvinceRulesSize = 128;
constexpr int kProvinceVictoryOffset = 1196;
constexpr int kProvinceScenarioStride = 948;
constexpr int kProvinceKindOffset = 4170, kProvinceKeyOffset = 4172;
constexpr int kProvinceVictorySize[kProvinceScenarios] = {820, 820, 820, 130};

struct ProvinceRecord {
    char name[kProvinceNameSize] = {};
    char description[kProvinceDescriptionSize] = {};
    int16_t state = 0;  // from the hero's copy
    char rules[kProvinceScenarios][kProvinceRulesSize] = {};
    // Scenario s's text holds at most kProvinceVictorySize[s] - 1 characters.
    char victory[kProvinceScenarios][820] = {};
    int16_t kind = 0;
    int16_t key = 0;  // kind 11: an army type index
};

// The current hero's copy of the province file: "Quorvin.<safe hero name>" in the saved-games
// folder.
std::string provinceCopyPath();

// Replaces the records. The hero's copy is made once when it is missing (the province file and
// four rolls of 1d255). False, with no records, when the raster, the province file or the copy
// cannot be read, when the copy is shorter than the province file and its rolls, or when a missing
// copy cannot be written; a missing text file leaves the texts of the records.
bool loadProvinceMap();
void freeProvinceMap();
const std::vector<ProvinceRecord>& provinceRecords();
// The first kind-11 record whose key is the army type index decides: true when its state is the
// race. True without one.
bool provinceAllowsRecruit(int race, int armyType);

}  // namespace campaign
