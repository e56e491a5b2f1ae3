#pragma once
// The victory or defeat screen (323): opened by the end of a game once the world is freed. It
// names the hero, shows six battle statistics of the local side, awards every side's hero its
// experience (hero_experience.h), removes the hero's saved game once the battle has counted, and
// leads on to the level-up screens, the after-battle retinue screen or the main menu. Its results
// button opens the battle results screen (battle_results.h), which hands the events back.
#include <array>
#include <cstdint>

#include "ui/interface_event.h"

namespace frontend {

constexpr int kVictoryDefeatScreen = 323;
constexpr int kVictoryContinueButton = 75;
constexpr int kVictoryResultsButton = 373;
constexpr int kVictoryPlainButton = 224;
constexpr int kVictoryDefeatDepth = 2000;

// Labels: the hero's name, the title, the six statistics' values and captions, the experience
// lines, the hover hint (line 1) and the saved game's and the campaign's notes.
constexpr int kVictoryHeroName = 12081;
constexpr int kVictoryTitle = 12076;
constexpr int kVictoryValues = 12078;
constexpr int kVictoryCaptions = 12080;
constexpr int kVictoryExperience = 12082;
constexpr int kVictoryHint = 12014;
constexpr int kVictoryNotes = 12035;
constexpr int kVictoryStatistics = 6;
// The backdrop picture: "VictoryBG.bmp" or "DefeatBG.bmp".
constexpr int kVictoryBackdropGraphic = 637;

// Interface strings and game texts.
constexpr int kVictoryTitleGroup = 23;    // 4 victory, 5 defeat
constexpr int kVictoryTextGroup = 279;    // 0-5 statistic captions, 6 experience, 7 a new level
constexpr int kVictoryCampaignGroup = 330;  // 5 experience and reward, 7 new levels
constexpr int kVictoryNoHeroGroup = 333;  // 1 a game without heroes
constexpr int kVictoryHintGroup = 271;    // 6 results, 7 continue
constexpr int kHeroSaveRemovedText = 492;
constexpr int kVictoryHelpScreen = 14;

void enterVictoryDefeat(int outcome);
void drawVictoryDefeat();
void closeVictoryDefeat();
// The results screen switches the screen's events off while it shows and back on when it closes.
void suspendVictoryDefeat();
void resumeVictoryDefeat();
bool isVictoryDefeatOpen();
// The outcome the screen was opened with (1 victory, otherwise defeat).
int victoryDefeatOutcome();
int onVictoryDefeatEvent(ui::InterfaceEvent& event);

// The campaign's reward for the battle (0 outside a campaign).
int16_t victoryCampaignReward();
// Victories counted by the race the local side played (0-19), for this run of the program.
std::array<int32_t, 20>& raceVictoryCounts();

}  // namespace frontend
