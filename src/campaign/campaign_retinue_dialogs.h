#pragma once
// The campaign's ways of strengthening the retinue: a recruit at a location (and the replacement
// list when the retinue is full), a trainer's experience, and before a campaign battle the army
// points bought with gold and the companions chosen to fight (both over the retinue screen).
namespace campaign {

constexpr int kArmyPointsWindow = 11;
constexpr int kCompanionChoiceWindow = 373;
constexpr int kTrainingWindow = 377;
constexpr int kRecruitWindow = 378;
constexpr int kRetinueReplaceWindow = 379;

void openRecruit(int location, int row);
void openTraining(int location, int row);
// True when the purchase window opened (the gold is at least 10).
bool offerArmyPoints(int points);
void openCompanionChoice();

// Registers the painters and fills the recruit and training openers.
void installRetinueDialogs();

}  // namespace campaign
