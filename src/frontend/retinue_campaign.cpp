// The campaign's answers to the retinue. The province map answers here and the campaign services
// fill the battle map, location and campaign map hooks.
#include "frontend/retinue_campaign.h"

#include "campaign/province_map.h"
#include "rules/type_records.h"

namespace frontend {

namespace {

void loadProvinceMap() { campaign::loadProvinceMap(); }

// The province records name a unit type by its army type index; a code without one is allowed.
bool provinceAllowsRecruit(int race, rules::TypeCode code) {
    const int armyType = rules::unitTypeIndex(code);
    return armyType < 0 || campaign::provinceAllowsRecruit(race, armyType);
}

RetinueCampaignHooks defaultHooks() {
    RetinueCampaignHooks hooks;
    hooks.loadProvinceMap = loadProvinceMap;
    hooks.provinceAllowsRecruit = provinceAllowsRecruit;
    return hooks;
}

}  // namespace

RetinueCampaignHooks& retinueCampaignHooks() {
    static RetinueCampaignHooks hooks = defaultHooks();
    return hooks;
}

}  // namespace frontend
