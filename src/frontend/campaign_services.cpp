// The front end's answers to the campaign rules.
#include "frontend/campaign_services.h"

#include <string>

#include "campaign/campaign_hooks.h"
#include "campaign/campaign_screens.h"
#include "core/user_folders.h"
#include "frontend/scenario_file.h"
#include "frontend/setup_room.h"
#include "game/game_setup.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace frontend {

namespace {
// The folder kind of the campaign's scenarios.
constexpr int kCampaignScenarioFolder = 7;
}  // namespace

bool readCampaignBattleScenario(const char* name, bool active[8]) {
    for (int i = 0; i < 8; ++i) active[i] = false;
    if (!name || !platform::isSafeFileName(name)) return false;
    const std::string path = core::locateFile((std::string(name) + ".scn").c_str(), kCampaignScenarioFolder, true);
    platform::File file;
    if (path.empty() || !file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting))
        return false;
    game::ScenarioHeader header;
    uint8_t records[game::kSideRecordBytes];
    if (!readScenarioHeader(file, header) || !findScenarioPlayers(file, records)) return false;
    platform::ByteReader in(records, sizeof records);
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) {
        game::PlayerHeader player;
        if (!game::readPlayerHeader(in, player)) return false;
        active[side] = player.active != 0;
    }
    setupRoom().setSetupScenario(name);
    return true;
}

void installCampaignServices() {
    campaign::campaignHooks().readBattleScenario = readCampaignBattleScenario;
    campaign::installCampaignScreens();
}

}  // namespace frontend
