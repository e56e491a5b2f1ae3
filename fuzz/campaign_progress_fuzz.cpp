// Arbitrary bytes as a campaign progress file read over a small campaign, and as a journal that
// an entry is appended to.
// The progress: after reading, the state is written again; the bytes hold the block, one record
// per variable and per shown location and the end tag, and reading them into a fresh state writes
// the same bytes. The journal: an append either leaves the file as it was or keeps everything
// before the closing tag and ends the file with it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_journal.h"
#include "campaign/campaign_progress.h"
#include "core/user_folders.h"
#include "fuzz_files.h"
#include "platform/files.h"

namespace {

using namespace campaign;

void require(bool condition) {
    if (!condition) std::abort();
}

constexpr int kLocations = 3;

// The data: three locations (the start, one with two variables), three globals, a battle action
// and an ambush with journal blocks and video effects.
void buildData() {
    resetCampaign();
    setCampaignName("Fuzz");
    Campaign& c = campaignState();
    c.locationCount = kLocations;
    const char* codes[kLocations] = {"LOC_GREYHOLM", "LOC_FORD", "LOC_TOWER"};
    for (int l = 0; l < kLocations; ++l) copyField(c.locations[l].code, codes[l]);
    c.locations[1].variableCount = 2;
    copyField(c.locations[1].variables[0].name, "bridge");
    copyField(c.locations[1].variables[1].name, "toll");
    c.globalCount = 3;
    for (int i = 0; i < 3; ++i) copyField(c.globals[i].name, ("g" + std::to_string(i)).c_str());
    c.actionCount = 1;
    CampaignAction& action = c.actions[0];
    copyField(action.code, "ACT_BATTLE");
    action.type = kActionBattle;
    copyField(action.battle.victory.paragraphs[0], "a < b & \"c\"");
    action.battle.rewardCount = 1;
    action.battle.rewards[0].type = kRewardVideo;
    copyField(action.battle.rewards[0].variable, "Ford.bik");
    c.ambushCount = 1;
    copyField(c.ambushes[0].code, "AMB_WOLVES");
    copyField(c.ambushes[0].defeat.paragraphs[0], "wolves");
}

// The state a progress file sets, back to what the data gives.
void freshState() {
    Campaign& c = campaignState();
    c.currentLocation = -1;
    c.currentLocationCode[0] = 0;
    c.day = 0;
    std::memset(c.diplomacy, 0, sizeof c.diplomacy);
    c.crowns = 0;
    std::memset(c.bonusOwned, 0, sizeof c.bonusOwned);
    c.options = {};
    c.companions[0] = c.companions[1] = -1;
    for (int32_t& word : c.diceWords) word = -1;
    c.pending = {};
    for (CampaignVariable& g : c.globals) g.value = 0;
    for (int l = 0; l < kLocations; ++l) {
        c.locations[l].shown = 0;
        for (CampaignVariable& v : c.locations[l].variables) v.value = 0;
    }
}

size_t expectedSize() {
    const Campaign& c = campaignState();
    size_t size = kProgressBlockBytes + 4 + 80u * static_cast<size_t>(c.globalCount);
    for (int l = 0; l < kLocations; ++l)
        size += 80u * static_cast<size_t>(c.locations[l].variableCount) + (c.locations[l].shown ? 37u : 0u);
    return size;
}

void progress(const uint8_t* data, size_t size) {
    freshState();
    decodeCampaignProgress(data, size);
    const std::vector<uint8_t> written = encodeCampaignProgress();
    require(written.size() == expectedSize());
    require(std::memcmp(written.data() + written.size() - 4, "CCEN", 4) == 0);
    freshState();
    decodeCampaignProgress(written.data(), written.size());
    require(encodeCampaignProgress() == written);
}

void journal(const uint8_t* data, size_t size) {
    const std::string path = campaignJournalPath();
    require(makeCampaignFolder() && platform::writeFileAtomically(path, data, size));
    const bool appended = appendJournalEntry(0, static_cast<int>(size & 1), (size & 2) != 0);
    std::vector<unsigned char> after;
    require(platform::readWholeFile(path, after));
    if (!appended) {
        require(after.size() == size && (size == 0 || std::memcmp(after.data(), data, size) == 0));
        return;
    }
    require(size >= 10 && after.size() > size);
    require(std::memcmp(after.data(), data, size - 10) == 0);
    require(std::memcmp(after.data() + after.size() - 10, "</Journal>", 10) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        const std::string user = fuzzfiles::scratchFolder("campaign-progress").string();
        std::snprintf(core::folderPaths().user, sizeof core::folderPaths().user, "%s", user.c_str());
        buildData();
        return true;
    }();
    (void)ready;
    progress(data, size);
    journal(data, size);
    return 0;
}
