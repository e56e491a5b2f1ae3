// The campaign's data readers over arbitrary input, on top of the demo campaign: the input (after
// its first byte) is read as a location, action, ambush, battle map, globals and bonuses file in
// turn, starting with the kind the first byte picks (its top bit chooses the earlier revision's
// limits). The references are resolved and every campaign rule runs over the tables with indexes
// from them and a few outside them. Whatever the input holds, every count stays within its table,
// every resolved index names a record or is -1, and every text is terminated in its field. The
// map screen then paints the map and opens every location's menu, without a window.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_data.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_rules.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "datakit/demo_campaign.h"
#include "fuzz_files.h"
#include "platform/files.h"
#include "platform/shell_folders.h"

namespace {

using namespace campaign;
using Loader = bool (*)(const char*);
constexpr Loader kLoaders[] = {loadLocationFile, loadActionFile, loadAmbushFile, loadMapFile, loadGlobalVariables, loadGlobalBonuses};
constexpr int kKinds = sizeof kLoaders / sizeof kLoaders[0];

struct DemoFile {
    std::string path;
    Loader load;
};

Loader loaderOf(const std::string& name) {
    const std::string extension = name.substr(name.size() - 3);
    if (extension == "loc") return loadLocationFile;
    if (extension == "act") return loadActionFile;
    if (extension == "amb") return loadAmbushFile;
    if (extension == "map") return loadMapFile;
    if (name == "Global.var") return loadGlobalVariables;
    if (name == "Global.bon") return loadGlobalBonuses;
    return nullptr;
}

// Once: the demo campaign's files in a scratch folder, and every folder the rules may write to
// (progress, settings) pointed into it.
const std::vector<DemoFile>& demoFiles() {
    static const std::vector<DemoFile> files = [] {
        const std::string folder = fuzzfiles::scratchFolder("campaign_data").string();
        platform::setConfigFolderOverride(folder);
        platform::setDocumentsFolderOverride(folder);
        for (char* path : {core::folderPaths().install, core::folderPaths().user, core::folderPaths().temp})
            std::snprintf(path, core::kMaxPath, "%s", folder.c_str());
        std::vector<DemoFile> out;
        const datakit::DemoCampaignFiles demo = datakit::demoCampaignFiles();
        for (const auto* list : {&demo.archived, &demo.loose}) {
            for (const datakit::CampaignFile& file : *list) {
                const Loader load = loaderOf(file.name);
                const std::string path = folder + "/" + file.name;
                if (load && platform::writeFileAtomically(path, file.text.data(), file.text.size())) out.push_back({path, load});
            }
        }
        return out;
    }();
    return files;
}

void trapUnless(bool condition) {
    if (!condition) __builtin_trap();
}
template <size_t N>
void terminated(const char (&field)[N]) {
    trapUnless(strnlen(field, N) < N);
}
bool indexOrNone(int index, int count) { return index >= -1 && index < count; }

void checkTables() {
    const Campaign& c = campaignState();
    trapUnless(c.locationCount >= 0 && c.locationCount <= campaignLimits().locations);
    trapUnless(c.actionCount >= 0 && c.actionCount <= kMaxActions);
    trapUnless(c.ambushCount >= 0 && c.ambushCount <= kMaxAmbushes);
    trapUnless(c.mapCount >= 0 && c.mapCount <= kMaxMaps);
    trapUnless(c.globalCount >= 0 && c.globalCount <= kMaxVariables);
    trapUnless(c.bonusCount >= 0 && c.bonusCount <= kMaxBonuses);
    for (int i = 0; i < c.locationCount; ++i) {
        const CampaignLocation& l = c.locations[i];
        terminated(l.code);
        terminated(l.name);
        for (const auto& paragraph : l.description) terminated(paragraph);
        trapUnless(l.linkCount >= 0 && l.linkCount <= kMaxLinks);
        for (int j = 0; j < l.linkCount; ++j) {
            terminated(l.links[j].text);
            trapUnless(indexOrNone(l.links[j].location, c.locationCount));
        }
        trapUnless(l.ambushCount >= 0 && l.ambushCount <= kMaxLocationAmbushes);
        for (int j = 0; j < l.ambushCount; ++j) trapUnless(indexOrNone(l.ambushIndexes[j], c.ambushCount));
        trapUnless(l.actionCount >= 0 && l.actionCount <= kMaxLocationActions);
        for (int j = 0; j < l.actionCount; ++j) trapUnless(indexOrNone(l.actionIndexes[j], c.actionCount));
        trapUnless(l.variableCount >= 0 && l.variableCount <= kMaxVariables);
        trapUnless(l.conditionCount >= 0 && l.conditionCount <= kMaxConditions);
        for (int j = 0; j < l.conditionCount; ++j) terminated(l.conditions[j].variable);
    }
    for (int i = 0; i < c.actionCount; ++i) {
        const CampaignAction& a = c.actions[i];
        terminated(a.name);
        terminated(a.message);
        trapUnless(a.conditionCount >= 0 && a.conditionCount <= kMaxConditions);
        trapUnless(a.battle.rewardCount >= 0 && a.battle.rewardCount <= kMaxRewards);
        trapUnless(a.battle.diplomacyCount >= 0 && a.battle.diplomacyCount <= campaignLimits().diplomacyChanges);
        trapUnless(indexOrNone(a.battle.map, c.mapCount));
        for (int n = 0; n < 2; ++n) {
            trapUnless(a.choice.rewardCount[n] >= 0 && a.choice.rewardCount[n] <= kMaxRewards);
            trapUnless(a.choice.diplomacyCount[n] >= 0 && a.choice.diplomacyCount[n] <= campaignLimits().diplomacyChanges);
        }
        trapUnless(a.shop.count >= 0 && a.shop.count <= kMaxOffers);
        trapUnless(a.mercenaries.count >= 0 && a.mercenaries.count <= kMaxOffers);
    }
    for (int i = 0; i < c.ambushCount; ++i) {
        const CampaignAmbush& a = c.ambushes[i];
        trapUnless(a.rewardCount >= 0 && a.rewardCount <= kMaxRewards);
        trapUnless(a.diplomacyCount >= 0 && a.diplomacyCount <= campaignLimits().diplomacyChanges);
        trapUnless(indexOrNone(a.map, c.mapCount));
    }
    for (int i = 0; i < c.mapCount; ++i) terminated(c.maps[i].scenario);
}

// Every rule, with the tables' indexes and one or two past either end.
void exerciseRules(uint8_t seed) {
    Campaign& c = campaignState();
    const int locations = c.locationCount;
    for (int l = -1; l <= locations; ++l) {
        isLocationShown(l);
        locationEntryAllowed(l);
        locationStanding(l);
        countLocationTexts(l);
        linkText(l, l + 1);
        linkTravelTime(l, 0);
        isLandRoute(0, l);
        static LocationAction row;
        const int rows = countLocationActions(l);
        for (int r = -1; r <= rows && r < 20; ++r) getLocationAction(l, r, row);
        AmbushRoll roll;
        rollAmbush(l, (l + 1) % (locations + 1), roll);
        if (l >= 0 && l < locations) {
            for (int j = 0; j < c.locations[l].conditionCount; ++j) {
                testCampaignCondition(l, c.locations[l].conditions[j]);
                applyCampaignEffect(l, (seed & 1) != 0, c.locations[l].conditions[j]);
            }
            findLocationAt(c.locations[l].x, c.locations[l].y, 50, (seed & 2) != 0);
        }
    }
    setCurrentLocation(locations > 0 ? seed % locations : -1, (seed & 4) != 0);
    revealLocationAndNeighbours(locations > 0 ? (seed >> 1) % locations : 0);
    currentLocationName();
    advanceCampaignDate(seed);
    campaignYear();
    campaignDayOfYear();
    const int actions = c.actionCount < 24 ? c.actionCount : 24;
    for (int a = 0; a < actions; ++a) {
        runCampaignAction(c.actions[a], (seed + a) & 1);
        takeRewardMessage();
        rateCampaignBattle(c.actions[a], seed % 21);
    }
    for (int race = -1; race <= kCampaignRaces; ++race) {
        raceAttitudeCategory(race);
        opponentStrength(race);
    }
    // A pending battle from the tables, or a stale one.
    c.pending.kind = seed & 1;
    c.pending.index = static_cast<int16_t>((seed & 1 ? c.ambushCount : c.actionCount) - (seed & 8 ? 0 : 1));
    c.pending.location = static_cast<int16_t>(locations - 1);
    c.pending.from = static_cast<int16_t>(locations > 0 ? 0 : -1);
    c.pending.to = static_cast<int16_t>(locations);
    finishPendingAction((seed & 16) != 0);
    for (int slot = -1; slot <= 2; ++slot) campaignCompanion(slot);
    setCampaignCompanion(seed, false);
    setCampaignCompanion(seed & 3, true);
    countCampaignCompanions();
    hasFreeCompanionSlot();
    isCampaignCompanion(seed);
    for (int kind : {0, 5, 24, 99, -1}) campaignBonusTotal(kind, seed & 3);
    setCampaignOptions(seed % 4 - 1, seed % 3, seed & 1, seed % 5);
    char hint[256];
    int count = 0;
    loadCampaignHint(seed % 3, hint, sizeof hint, count);
}

// The map screen over the tables: its painters, every location's menu from a few mouse positions
// (its rows must stay on the ten buttons) and the centring on each location.
void exerciseMapScreen(uint8_t seed) {
    const Campaign& c = campaignState();
    campaignMapView().scrollX = seed % 401;
    campaignMapView().scrollY = (seed * 3) % 601;
    drawCampaignMap();
    drawLocationNames();
    for (int l = -1; l <= c.locationCount; ++l) {
        for (const int mouse : {0, 300, 799}) {
            openLocationMenu(l, mouse, mouse * 3 / 4);
            const LocationMenu& menu = locationMenu();
            trapUnless(menu.rowCount >= 0 && menu.rowCount <= kMenuRows);
            trapUnless(menu.leaveRow >= -1 && menu.leaveRow < kMenuRows);
            drawLocationMenuFrame();
            drawLocationMenuIcons();
        }
        centreCampaignMapOn(l);
        trapUnless(campaignMapView().scrollX >= 0 && campaignMapView().scrollX <= kMaxScrollX);
        trapUnless(campaignMapView().scrollY >= 0 && campaignMapView().scrollY <= kMaxScrollY);
        campaignMapLocationAt(seed, seed);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile file;
    const std::vector<DemoFile>& demo = demoFiles();
    const uint8_t first = size > 0 ? data[0] : 0;
    core::setRevision(first & 0x80 ? core::RevisionId::Earlier : core::RevisionId::Current);
    resetCampaign();
    for (const DemoFile& f : demo) f.load(f.path.c_str());
    const std::string& path = fuzzfiles::asMemoryFile(file, size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    for (int i = 0; i < kKinds; ++i) kLoaders[(first + i) % kKinds](path.c_str());
    resolveCampaignRefs();
    checkTables();
    exerciseRules(first);
    checkTables();
    exerciseMapScreen(first);
    return 0;
}
