#pragma once
// What the campaign asks of the screens and of the game setup above it: the cut scene player, the
// found-item window, the player table of a battle's scenario file, the front end's message screen,
// the main menu, the hero sheet and the battle launch through the setup room. The campaign's own
// screens fill the notice and the easier-difficulty offer (`installCampaignScreens`). Each hook
// left unset does nothing (the scenario reader answers no file, the launch refuses).
#include <cstdint>

namespace campaign {

// The answer of a message: 0 the left (or only) button, 1 the right one; isTick 1 when the call
// comes from the message screen's timer tick.
using CampaignMessageResult = void (*)(int answer, int isTick);

struct CampaignHooks {
    void (*playCutScene)(const char* name) = nullptr;
    void (*openFoundItem)(int16_t item) = nullptr;
    // The four notice lines (empty lines end it).
    void (*showCampaignNotice)(const char* const lines[4]) = nullptr;
    void (*offerEasierDifficulty)() = nullptr;
    // The scenario of that base name (the campaign scenario folder's): which of its player
    // headers 0-7 are active; it becomes the setup scenario. False when the file cannot be read.
    bool (*readBattleScenario)(const char* name, bool active[8]) = nullptr;

    // The front end's message screen 341: title, up to three lines, one or two buttons (a null
    // right button shows the left one alone). False when it could not open.
    bool (*showMessage)(const char* title, const char* line1, const char* line2, const char* line3,
                        const char* leftButton, const char* rightButton, CampaignMessageResult result) = nullptr;
    void (*closeMessage)() = nullptr;
    // The campaign menu's quit: the transport resets at its next pump, host enumeration stops and
    // the main menu opens.
    void (*quitToMainMenu)() = nullptr;
    // The hero sheet of the current hero (the screen shade cleared first).
    void (*openHeroSheet)() = nullptr;
    // Whether battle map `map` can be fought: its scenario file (or random map settings) can be
    // read and give a usable room. Checked before any gold, pending battle or screen changes.
    bool (*canLaunchBattle)(int map) = nullptr;
    // The setup room preset from battle map `map` with the allied race and the opponents' level
    // (1-6), the local session hosted and the launch (3014) sent. False when it could not start.
    bool (*launchBattle)(int map, int race, int level) = nullptr;

    // The retinue screen before a campaign battle: points bought for gold (the gold lowered by the
    // cost and the progress saved there), the hero's point limit, its Continue, and the two
    // companions chosen to join the battle (1 taken, 0 not).
    void (*addRetinuePoints)(int points, int cost) = nullptr;
    int (*retinuePointLimit)() = nullptr;
    void (*confirmRetinue)() = nullptr;
    void (*setCompanionsTaken)(const uint8_t taken[2]) = nullptr;
};
CampaignHooks& campaignHooks();

}  // namespace campaign
