#pragma once
// The campaign's ways of strengthening the retinue: a recruit at a location (and the replacement
// list when the retinue is full), a trainer's experience, and before a campaign battle the army
// points bought with gold and the companions chosen to fight (both over the retinue screen).
namespace ui {
struct InterfaceEvent;
}

namespace campaign {

constexpr int kArmyPointsWindow = 11;
constexpr int kCompanionChoiceWindow = 373;
constexpr int kTrainingWindow = 377;
constexpr int kRecruitWindow = 378;
constexpr int kRetinueReplaceWindow = 379;

constexpr int kRetinueReplaceDepth = 25000, kCompanionChoiceDepth = 25000, kArmyPointsDepth = 22000;

// Controls of the five windows.
constexpr int kRetinueDialogClose = 374;    // recruit and training: close; companions: continue
constexpr int kRetinueDialogBuy = 421;      // recruit: hire; training: buy
constexpr int kRetinueReplaceOk = 422;
constexpr int kRetinueReplaceLines = 423;   // radio lines 0-7 (radio group 0)
constexpr int kRetinueReplaceTitle = 12094;
constexpr int kRetinueReplaceNotes = 12085;  // two lines
constexpr int kTrainingSlider = 6007;
constexpr int kCompanionToggle = 413;       // index 0 and 1
constexpr int kRetinueDialogTitle = 12093;  // companions and army points
constexpr int kCompanionInfo = 12032;       // index 0 and 1
constexpr int kArmyPointsOk = 370;
constexpr int kArmyPointsChoices = 42;      // radio choices 0-2 (radio group 0)
constexpr int kArmyPointsLines = 12042;     // lines 0-2
constexpr int kArmyPointsChoiceTexts = 12043;
constexpr int kArmyPointsNote = 12013;

// Painters.
constexpr int kCompanionChoiceDraw = 21552;
constexpr int kRecruitDraw = 21559;
constexpr int kTrainingDraw = 21560;

// The trainers' portraits (70 x 110 cells); the others are the dialogs' shared pictures
// (campaign_screen_parts.h).
constexpr int kTrainerGraphic = 735;

// The army points on sale: choice 1 and choice 2.
constexpr int kSmallPointsCost = 10, kSmallPoints = 4;
constexpr int kLargePointsCost = 30, kLargePoints = 10;

void openRecruit(int location, int row);
void openTraining(int location, int row);
// True when the purchase window opened (the gold is at least 10).
bool offerArmyPoints(int points);
void openCompanionChoice();

// The windows' events.
int recruitEvents(ui::InterfaceEvent& event);
int retinueReplaceEvents(ui::InterfaceEvent& event);
int trainingEvents(ui::InterfaceEvent& event);
int armyPointsEvents(ui::InterfaceEvent& event);
int companionChoiceEvents(ui::InterfaceEvent& event);

// The training's lots on the slider (0 when nothing can be bought).
int trainingAmount();
// The two companion choices (1 taken) while the companion window is open.
bool companionChosen(int slot);
// The slot a recruit takes: the first empty one within the hero's retinue capacity, or -1.
int freeRecruitSlot();
// The hero's retinue capacity (1-8).
int heroRetinueCapacity();

// Registers the painters and fills the recruit and training openers.
void installRetinueDialogs();

}  // namespace campaign
