#pragma once
// The retinue screen (233): the hero's eight retinue places on the right, eight other places on
// the left (the recruit offer before a battle, the veterans after it), the two name boxes (250 for
// a member, 251 for the retinue), the unit information box (300) and the draws of the places.
// The rules it applies (capacity, costs, the copy of the hero's units) are the retinue model's
// (retinue.h); the screen keeps only what it shows and what is being dragged.
#include <array>
#include <cstdint>
#include <span>

#include "ui/interface_event.h"

namespace frontend {


constexpr int kRetinueScreen = 233;
constexpr int kRetinuePlaceScreen = 234;  // + place, 0-7
constexpr int kLeftPlaceScreen = 242;     // + place, 0-7
constexpr int kUnitNameScreen = 250;
constexpr int kRetinueNameScreen = 251;
constexpr int kUnitInfoScreen = 300;
constexpr int kRetinueScreenDepth = 2000;
constexpr int kPlaceScreenDepth = 2021;
constexpr int kRetinueBoxDepth = 3000;
constexpr int kUnitInfoDepth = 33000;

// Controls.
constexpr int kRetinueContinue = 75;
constexpr int kRetinueHallButton = 214;
constexpr int kPlaceButton = 215;
constexpr int kPlaceRenameButton = 216;
constexpr int kRetinueRenameButton = 217;
constexpr int kPlaceNameLabel = 12074;  // on screen 233, lines 15 and 16 the build level and a note
constexpr int kPlaceTextA = 12003, kPlaceTextB = 12005;
constexpr int kBigStarImage = 21286, kSmallStarImage = 21285;
constexpr int kRetinueTitleLabel = 12047;
constexpr int kRetinueNotesLabel = 12007;
constexpr int kRetinueHintLabel = 12033;
constexpr int kRetinuePointsLabel = 12008;
constexpr int kUnitNameField = 3017;
constexpr int kRetinueNameField = 3018;
constexpr int kInfoCaptionLabel = 12004;
constexpr int kUnitInfoTitle = 12002;
constexpr int kInfoValuesLabel = 12037;
constexpr int kRetinuePlaceDraw = 21287;
constexpr int kLeftPlaceDraw = 21288;

// Graphics.
constexpr int kRetinueBackdropGraphic = 394;
constexpr int kStarsGraphic = 395;
constexpr int kBadgeGraphic = 396;
constexpr int kPlaceFrameGraphic = 400;
constexpr int kUnaffordableGraphic = 401;

// Interface string groups.
constexpr int kRetinueTitleGroup = 168;
constexpr int kRetinueCostGroup = 169;
constexpr int kRetinueHintGroup = 164;
constexpr int kRetinueNoteGroup = 171;
constexpr int kBuildLevelGroup = 174;

// Milliseconds after opening during which Continue is ignored; ticks of hovering before the
// information box; waiting messages dropped at most when the screen opens.
constexpr uint32_t kContinueGuardMs = 1000;
constexpr int kInfoHoverTicks = 650;
constexpr int kDroppedInputLimit = 500;

struct PlacePosition {
    int x, y;
};
inline constexpr std::array<PlacePosition, 8> kRetinuePlaces{
    {{417, 125}, {515, 125}, {613, 125}, {515, 245}, {613, 245}, {417, 365}, {515, 365}, {613, 365}}};
inline constexpr std::array<PlacePosition, 8> kLeftPlaces{
    {{93, 125}, {191, 125}, {289, 125}, {93, 245}, {191, 245}, {93, 365}, {191, 365}, {289, 365}}};

struct RetinueScreenState {
    bool active = false;
    bool open = false;
    uint32_t openedAt = 0;
    int hoverTicks = 0;
    int draggedRetinue = -1;
    int draggedLeft = -1;
    bool dragAllowed = true;
    int editedPlace = -1;
    std::array<uint8_t, 8> selectable{};
    std::array<uint8_t, 8> affordable{};
    int capacity = 8;
};
RetinueScreenState& retinueScreenState();

// Where the screen's Continue leads when the retinue model's and the shell's parts are wired:
// before a battle, play starts (or, in a network game, the start waits for the others); after a
// battle outside a campaign, the network game is left and the main menu opens. Unset, play starts
// through the game lifecycle and the main menu opens directly.
struct RetinueScreenExits {
    void (*startPlay)() = nullptr;
    void (*leaveGameToMainMenu)() = nullptr;
};
RetinueScreenExits& retinueScreenExits();

void drawRetinueScreen();
void redrawRetinueScreen();
void closeRetinueScreens(bool freeSprites);
void disableRetinueScreen();
void enableRetinueScreen();
// Registers the draws of the places, the hall's entries and the selected fallen unit.
void installRetinueScreenDraws();

int onRetinueScreenEvent(ui::InterfaceEvent& event);
int onRetinuePlaceEvent(ui::InterfaceEvent& event);
int onLeftPlaceEvent(ui::InterfaceEvent& event);
int onUnitNameEvent(ui::InterfaceEvent& event);
int onRetinueNameEvent(ui::InterfaceEvent& event);
int onUnitInfoEvent(ui::InterfaceEvent& event);
void showRetinueUnitInfo(bool retinue, int place);

// "%d / %d", or "%d/%d" when either number is above 20.
void formatRetinuePoints(int used, int limit, char (&out)[32]);

// The names kept for the story's own characters: a member renamed to one of them (compared
// without regard to case) gets "2" after the name, which is cut to 18 characters first so that
// the digit always fits. `name` holds at most 19 characters and its terminator.
std::span<const char* const> reservedStoryNames();
void applyReservedNameRule(char (&name)[20], std::span<const char* const> reserved);

// The drawing routines of the places (the custom draws 21287 and 21288).
void drawRetinuePlace(int place);
void drawLeftPlace(int place);
// What the places and the hall draw of a unit: the picture of its animation (none when the game's
// sprite set does not hold the code) and its level as stars (the level held to 0-19).
void drawRetinueUnitPicture(uint32_t code, int x, int y);
void drawLevelStars(int level, int x, int y);

}  // namespace frontend
