#pragma once
// What the campaign rules ask of the campaign's screens and of the game setup above them: the cut
// scene player, the found-item window, the diplomacy notice, the offer of an easier difficulty and
// the player table of a battle's scenario file. Each hook left unset does nothing (the scenario
// reader answers no file).
#include <cstdint>

namespace campaign {

struct CampaignHooks {
    void (*playCutScene)(const char* name) = nullptr;
    void (*openFoundItem)(int16_t item) = nullptr;
    // The four notice lines (empty lines end it).
    void (*showCampaignNotice)(const char* const lines[4]) = nullptr;
    void (*offerEasierDifficulty)() = nullptr;
    // The scenario of that base name (the campaign scenario folder's): which of its player
    // headers 0-7 are active; it becomes the setup scenario. False when the file cannot be read.
    bool (*readBattleScenario)(const char* name, bool active[8]) = nullptr;
};
CampaignHooks& campaignHooks();

}  // namespace campaign
