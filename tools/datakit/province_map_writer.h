#pragma once
// The province map's files: the raster "Data/Quorvin.prv", the province records
// "Data/Quorvin.cmp" and the language's "Quorvin.cfg" with the provinces' names and texts. The
// hero's copy of the records is made by the game itself.
//
// The demo has three provinces; the third is of kind 11 and lets race 0 alone recruit the unit
// type that its key names.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

inline constexpr const char* kProvinceRasterPath = "Data/Quorvin.prv";
inline constexpr const char* kProvinceRecordsPath = "Data/Quorvin.cmp";
inline constexpr const char* kProvinceCfgPath = "English/Quorvin.cfg";

// What a record holds: the name and description stored in the record, its kind and key, and the
// state that the hero's copy starts with.
struct ProvinceDescription {
    std::string name;
    int16_t kind = 0;
    int16_t key = 0;
    int16_t state = 0;
    std::string description;
};

// The raster: 800 x 600 bytes, each the number of the province it belongs to (vertical bands).
std::vector<uint8_t> provinceRaster(int provinces);
// One 4180-byte record per description; the bytes that nothing reads are zero.
std::vector<uint8_t> provinceRecordsFile(const std::vector<ProvinceDescription>& provinces);
// A line of the text file: field "PROVNAME" or "PROVDESC" (scenario ignored), "SCENVIC" or
// "SCENRUL" (with the scenario digit), e.g. "[CAMP_SCENVIC1_002] text".
std::string provinceTextLine(const std::string& field, int scenario, int province, const std::string& text);

// The demo's provinces and its text file (a name and a description for each, the rules and
// victory texts of scenario 0 of the first).
std::vector<ProvinceDescription> demoProvinces();
std::string demoProvinceCfgText();
// The army type index that the demo's kind-11 province names.
int16_t demoProvinceRecruitKey();

// Writes the three files into an installation folder; false on failure.
bool writeProvinceMap(const std::string& installFolder, const std::vector<ProvinceDescription>& provinces,
                      const std::string& cfgText);
bool writeDemoProvinceMap(const std::string& installFolder);

}  // namespace datakit
