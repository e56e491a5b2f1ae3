// Placeholder bodies until this file is written.
#include "campaign/province_map.h"

namespace campaign {

bool loadProvinceMap() { return false; }
void freeProvinceMap() {}
const std::vector<ProvinceRecord>& provinceRecords() { static std::vector<ProvinceRecord> none; return none; }
bool provinceAllowsRecruit(int, int) { return true; }

}  // namespace campaign
