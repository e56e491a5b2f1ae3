#pragma once
// The province map: a raster ("Data\Quorvin.prv", 480,000 bytes) and one 4180-byte record per
// province ("Data\Quorvin.cmp"), with names and texts from the language folder's "Quorvin.cfg" and
// a per-hero state from the hero's copy of the province file in the saved-games folder. Its one
// reader is the recruit offer: records of kind 11 decide whether the hero's race may recruit four
// special unit types.
#include <cstdint>
#include <vector>

namespace campaign {

constexpr int kProvinceRasterBytes = 480000;
constexpr int kProvinceRecordBytes = 4180;
constexpr int kProvinceRecruitKind = 11;

struct ProvinceRecord {
    char name[64] = {};
    char description[260] = {};
    int16_t state = 0;
    char rules[4][128] = {};
    char victory[4][820] = {};
    int16_t kind = 0;
    int16_t key = 0;
};

// False (no records) when the raster, the province file or the hero's copy cannot be read.
bool loadProvinceMap();
void freeProvinceMap();
const std::vector<ProvinceRecord>& provinceRecords();
// The first kind-11 record whose key is the army type index decides; true without one.
bool provinceAllowsRecruit(int race, int armyType);

}  // namespace campaign
