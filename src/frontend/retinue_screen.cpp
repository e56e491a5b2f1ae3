/*
 * Runs the dialog where the player picks retinue units and recruits before a battle, or moves
 * veterans into the retinue after one. openRetinueScreen prepares the shared retinue state, opens
 * the main screen and draws it. Clicks on the places then change that state, and
 * redrawRetinueScreen reopens the place screens and fills them from it. The file's one screen
 * record holds what is dragged, hovered over or edited; its active flag makes the main and place
 * callbacks ignore events while a box is up. Continue leaves through confirmRetinue, which splits
 * by mode.
 */
#include "frontend/retinue_screen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_retinue_dialogs.h"
#include "campaign/campaign_rules.h"
#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "frontend/full_update.h"
#include "frontend/game_lifecycle.h"
#include "frontend/hall_of_fallen.h"
#include "frontend/main_menu.h"
#include "frontend/message_screen.h"
#include "frontend/retinue.h"
#include "frontend/retinue_campaign.h"
#include "frontend/room_screen_parts.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "net/play_services.h"
#include "net/start_handshake.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "rules/display_names.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/type_records.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"

namespace frontend {
namespace {

constexpr int kStateNormal = 0, kStateDisabled = 3;
constexpr int kCentred = 1, kRightAligned = 2;
constexpr int kArrowCursor = 1, kWaitCursor = 5;
constexpr int kFadeSteps = 6;
constexpr int kLoadingPicture = 486;
constexpr int kHelpBeforeBattle = 8, kHelpAfterBattle = 9;
constexpr int kEnterKey = 13;
// The box time is used twice, as the length of the animation and as the sleep after it, so the two
// have to stay equal.
constexpr int kBoxAnimation = 3, kBoxCloseAnimation = 1, kBoxMs = 300;
// The dragged place hangs 45 pixels up and left of the pointer, near the middle of its 96-pixel
// side. It spans -45 to 51 around the pointer, within the -75 to 75 that is redrawn.
constexpr int kDragOffset = 45, kDragSquare = 150;
constexpr int kPlaceSide = 96;
// The information box opens no further right or down than this, which leaves it 170 by 150 pixels
// of the 800 by 600 screen.
constexpr int kInfoMaxX = 630, kInfoMaxY = 450;
constexpr int kInfoCaptionTexts[4] = {258, 259, 260, 261};
constexpr int kInfoLevelText = 767, kEarlierInfoLevelText = 755;
constexpr int kInfoCaptionLines = 6;
constexpr int kBuildLevelLine = 15, kNoteLine = 16;
constexpr int kContinueWaitMs = 100;

RetinueScreenState screen;
RetinueScreenExits exits;

ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }
void clickSound() { net::playServices().playInterfaceClick(); }
std::string text(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }
bool beforeBattle() { return retinueState().mode == 1; }
bool validPlace(int k) { return k >= 0 && k < kRetinueSlots; }

// A unit type row of the army table, null for an index the table does not hold (hero files may
// carry any number there).
const rules::ArmyType* armyRow(int typeIndex) {
    if (typeIndex < 0 || typeIndex >= rules::typeTables().armyCount) return nullptr;
    return &rules::typeTables().armies[typeIndex];
}

std::string abbreviation(int typeIndex) {
    if (!armyRow(typeIndex)) return "";
    const char* name = rules::armyAbbreviation(typeIndex);
    return name ? name : "";
}

// A name that fills its field has no terminator, so the copy goes into a zeroed buffer one
// character longer.
std::string unitName(const RetinueUnit& unit) {
    char name[kMemberNameChars + 1] = {};
    std::memcpy(name, unit.stats.name, kMemberNameChars);
    return name;
}

void setLabel(int screenNumber, int id, int line, const std::string& value, int alignment = -1) {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    // The default of -1 leaves the label's alignment as it was.
    if (alignment >= 0) m->setLabelAlignment(screenNumber, id, line, alignment);
    m->setLabelText(screenNumber, id, line, value.c_str());
}

void setState(int screenNumber, int id, int index, int state) {
    if (ui::InterfaceManager* m = interface()) m->setControlState(screenNumber, id, index, state);
}

// A member whose type the table does not hold (a damaged hero file) shows as an empty place.
bool memberInUse(int k) {
    const RetinueUnit& unit = retinueState().units[static_cast<size_t>(k)];
    return unit.inUse != 0 && armyRow(unit.stats.typeIndex);
}
bool placeOpen(int k) { return retinueState().open[static_cast<size_t>(k)] != 0; }

// The member's cost before a battle; -1 (never affordable) for a type the table does not hold.
int memberCost(int k) {
    const RetinueUnit& unit = retinueState().units[static_cast<size_t>(k)];
    return retinueCost(unit.stats.typeIndex, unit.stats.level);
}

// Must run before the places are filled, since fillRetinuePlace reads the result. With 17 of 20
// points used, a member of cost 3 can be chosen and one of cost 4 cannot.
void updateSelectable() {
    RetinueState& s = retinueState();
    for (int k = 0; k < kRetinueSlots; ++k) {
        const size_t i = static_cast<size_t>(k);
        const int cost = memberCost(k);
        // A chosen member stays selectable whatever the points, or it could not be taken out again
        // once they are spent. The test for a negative cost is needed because adding -1 would pass
        // the limit test.
        screen.selectable[i] = s.chosen[i] || (memberInUse(k) && cost >= 0 && s.pointLimit >= s.pointsUsed + cost);
        const rules::ArmyType* offer = armyRow(s.offerType[i]);
        screen.affordable[i] = offer && s.pointLimit >= s.pointsUsed + recruitCost(s.offerType[i]);
    }
}

void fillScreenTexts() {
    const bool before = beforeBattle();
    setLabel(kRetinueScreen, kRetinueTitleLabel, 0, text(kRetinueTitleGroup, before ? 4 : 1));
    setLabel(kRetinueScreen, kRetinueTitleLabel, 1, text(kRetinueTitleGroup, 0));
    // Both modes share one screen, so each branch also blanks the labels that only the other one
    // fills.
    if (before) {
        const int16_t buildLevel = game::gameOptions().buildLevel;
        // Build level 0 has a text of its own; any other level is set into text 5 as a number.
        const std::string level =
            buildLevel ? fillRoomText(text(kBuildLevelGroup, 5), std::to_string(buildLevel)) : text(kBuildLevelGroup, 0);
        setLabel(kRetinueScreen, kPlaceNameLabel, kBuildLevelLine, level, kCentred);
        for (int line = 0; line < 3; ++line) setLabel(kRetinueScreen, kRetinueNotesLabel, line, "");
        setLabel(kRetinueScreen, kPlaceNameLabel, kNoteLine, text(kRetinueNoteGroup, 2), kCentred);
        setLabel(kRetinueScreen, kRetinueHintLabel, 0, text(kRetinueHintGroup, 2));
        setLabel(kRetinueScreen, kRetinueHintLabel, 1, text(kRetinueHintGroup, 3));
    } else {
        setLabel(kRetinueScreen, kPlaceNameLabel, kBuildLevelLine, "");
        setLabel(kRetinueScreen, kPlaceNameLabel, kNoteLine, "");
        for (int line = 0; line < 3; ++line)
            setLabel(kRetinueScreen, kRetinueNotesLabel, line, text(kRetinueTitleGroup, 5 + line), line == 2 ? kCentred : -1);
        setLabel(kRetinueScreen, kRetinueHintLabel, 0, text(kRetinueTitleGroup, 2));
        setLabel(kRetinueScreen, kRetinueHintLabel, 1, text(kRetinueTitleGroup, 3));
    }
}

// Place k has its own screen, and its controls carry k as their index, which is how a later event
// tells the places apart. Three cases follow: a closed place, a filled one and an empty one.
void fillRetinuePlace(int k) {
    const int number = kRetinuePlaceScreen + k;
    const bool before = beforeBattle();
    if (!placeOpen(k)) {
        setLabel(number, kPlaceNameLabel, k, "");
        setState(number, kPlaceButton, k, kStateDisabled);
        setState(number, kPlaceRenameButton, k, kStateDisabled);
        return;
    }
    if (memberInUse(k)) {
        setLabel(number, kPlaceNameLabel, k, unitName(retinueState().units[static_cast<size_t>(k)]), kCentred);
        // Before a battle the button works only for a selectable member and renaming is off.
        // Afterwards both are on, since a click then picks the member up.
        setState(number, kPlaceButton, k, before && !screen.selectable[static_cast<size_t>(k)] ? kStateDisabled : kStateNormal);
        setState(number, kPlaceRenameButton, k, before ? kStateDisabled : kStateNormal);
        return;
    }
    setLabel(number, kPlaceNameLabel, k, "");
    // After a battle an empty place stays clickable, because a dragged veteran is dropped by
    // clicking on it.
    setState(number, kPlaceButton, k, before ? kStateDisabled : kStateNormal);
    setState(number, kPlaceRenameButton, k, kStateDisabled);
}

// Left places show recruits on offer before a battle and the veterans after it. An offer with a
// count of 3 reads as its abbreviation followed by (3); a count of 0 shows the abbreviation alone.
void fillLeftPlace(int k) {
    const int number = kLeftPlaceScreen + k;
    const RetinueState& s = retinueState();
    const size_t i = static_cast<size_t>(k);
    std::string name;
    if (beforeBattle()) {
        if (armyRow(s.offerType[i])) {
            name = abbreviation(s.offerType[i]);
            if (s.offerCount[i] > 0) name += " (" + std::to_string(s.offerCount[i]) + ")";
        }
    } else if (armyRow(s.candidates[i].stats.typeIndex)) {
        name = unitName(s.candidates[i]);
    }
    setLabel(number, kPlaceNameLabel, k, name, kCentred);
    // Enabled even when empty, so that a dragged member can be put down here after a battle.
    setState(number, kPlaceButton, k, kStateNormal);
}

// Closing and opening again puts each place back at its own position and depth, which is what
// returns a dragged place that followPointer has moved.
void reopenPlaceScreens() {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    for (int k = 0; k < kRetinueSlots; ++k) {
        const size_t i = static_cast<size_t>(k);
        m->closeScreen(kRetinuePlaceScreen + k);
        m->openScreen(kRetinuePlaceScreen + k, kRetinuePlaces[i].x, kRetinuePlaces[i].y, kPlaceScreenDepth, onRetinuePlaceEvent);
        m->closeScreen(kLeftPlaceScreen + k);
        m->openScreen(kLeftPlaceScreen + k, kLeftPlaces[i].x, kLeftPlaces[i].y, kPlaceScreenDepth, onLeftPlaceEvent);
    }
}

// Input the player gave before the screen appeared is dropped; everything else (a close request,
// timers, the program's own messages) stays in the queue in its order.
void dropWaitingInput() {
    platform::MessageQueue& queue = platform::messageQueue();
    std::vector<platform::Message> kept;
    platform::Message message;
    // The messages are taken out of the queue as they are read, and the limit bounds the loop
    // however fast new ones arrive.
    for (int n = 0; n < kDroppedInputLimit && queue.peek(message, true); ++n) {
        // The key range runs from WM_KEYDOWN to WM_SYSKEYUP and so takes in WM_CHAR: typed
        // characters are dropped along with the keys.
        const bool input = (message.message >= platform::WM_KEYDOWN && message.message <= platform::WM_SYSKEYUP) ||
                           (message.message >= platform::WM_MOUSEMOVE && message.message <= platform::WM_MOUSEWHEEL);
        if (input) continue;
        kept.push_back(message);
        if (message.message == platform::WM_QUIT) break;
    }
    // Kept messages go back only after the reading loop has ended, or it would meet them again. A
    // quit goes through postQuit with its exit code instead of being posted as an ordinary
    // message.
    for (const platform::Message& m : kept) {
        if (m.message == platform::WM_QUIT) queue.postQuit(static_cast<int>(m.wParam));
        else queue.post(m);
    }
}

// Loading mode stays on until openRetinueScreen or enableRetinueScreen turns it off, or the code
// that takes over does.
void loadingModeOn() {
    if (gfx::Display* d = display()) {
        d->setLoadingScreen(true);
        d->showLoadingPicture(kLoadingPicture);
    }
}

void fadeOut() {
    if (gfx::Display* d = display()) d->fadeScreenOut(kFadeSteps, false);
}

void setCursor(int shape) {
    if (gfx::Display* d = display()) d->setCursorShape(shape);
}

void storeFailedMessage() {
    showMessageScreen("The hero could not be saved.", "The hero's file could not be written; the hero stays as it was",
                      "before this battle.", "OK", nullptr, nullptr, 0, false, false, nullptr);
}

void continueBeforeBattle() {
    clickSound();
    // The choice goes back to the hero before anything closes or play begins, so both paths below
    // start from the updated record.
    writeRetinueBackToHero();
    fadeOut();
    loadingModeOn();
    // The sprites are kept here because play follows; after a battle they are freed.
    closeRetinueScreens(false);
    setCursor(kArrowCursor);
    // A network game cannot begin on one machine's word, so it opens the wait dialog. Otherwise a
    // startPlay set in the exits takes the place of the usual one.
    if (game::gameMode() == game::kMultiplayer) net::openStartWaitDialog();
    else if (exits.startPlay) exits.startPlay();
    else startPlay();
}

void continueAfterBattle() {
    setCursor(kWaitCursor);
    clickSound();
    platform::sleepMs(kContinueWaitMs);
    rules::HeroRecord& hero = rules::currentHero();
    // The value only ever rises and ends at 1 or more: 0 with a value352 of 3 becomes 3, and 0
    // with 0 becomes 1. It is set before the store so that the file receives it.
    hero.setValue348(std::max({hero.value348(), int32_t{1}, hero.value352()}));
    bool failed = false;
    // A hero marked as not stored skips the write, and so can never raise the failure message.
    if (!hero.notStored()) {
        rules::storeCurrentHero();
        failed = !rules::lastHeroStoreSucceeded();
    }
    setCursor(kArrowCursor);
    if (game::gameMode() == game::kCampaign) {
        closeRetinueScreens(true);
        // With the hook unset the retinue screens close and nothing opens in their place.
        if (auto open = retinueCampaignHooks().openCampaignMap) open();
    } else {
        fadeOut();
        loadingModeOn();
        closeRetinueScreens(true);
        if (exits.leaveGameToMainMenu) exits.leaveGameToMainMenu();
        else openMainMenu(0, 0);
    }
    // Shown last, over the screen that follows, and not among the screens being closed above.
    if (failed) storeFailedMessage();
}

void openNameBox(int number, int field, int x, int y, const char* value, ui::EventCallback callback) {
    ui::InterfaceManager* m = interface();
    // The box opens far outside the picture, is hidden and only then moved, so it is not seen at
    // its place before the animation. If it cannot open, active is left alone and the screen stays
    // usable.
    if (!m || !m->openScreen(number, 2000, 2000, kRetinueBoxDepth, callback)) return;
    m->hideScreen(number, 0, 0, false);
    m->moveScreen(number, x, y);
    m->setEditFieldText(number, field, 0, value);
    m->focusEditField(number, field, 0, true);
    // From here the main and place callbacks ignore their events until closeNameBox sets the flag
    // again; the box's own callback does not look at it.
    screen.active = false;
    m->showScreen(number, kBoxAnimation, kBoxMs);
    platform::sleepMs(kBoxMs);
}

// The box is hidden and not closed; closeRetinueScreens closes it at the end. Clicks count again
// only after the animation has run.
void closeNameBox(int number) {
    if (ui::InterfaceManager* m = interface()) m->hideScreen(number, kBoxCloseAnimation, kBoxMs, true);
    platform::sleepMs(kBoxMs);
    screen.active = true;
}

// The edited text, terminated within n characters.
template <size_t N>
void editedText(int number, int field, char (&out)[N]) {
    const char* typed = interface() ? interface()->editFieldText(number, field, 0) : nullptr;
    // A missing manager or text gives an empty string, and longer input is cut to N - 1
    // characters.
    std::snprintf(out, N, "%s", typed ? typed : "");
}

// The right and bottom edges are outside: a place at x 10 covers 10 to 105.
bool inside(PlacePosition place, int x, int y) {
    return x >= place.x && x < place.x + kPlaceSide && y >= place.y && y < place.y + kPlaceSide;
}

// Ticks while nothing is dragged count towards the information box of the place under the pointer.
void hoverTick() {
    if (screen.draggedRetinue >= 0 || screen.draggedLeft >= 0) return;
    if (++screen.hoverTicks <= kInfoHoverTicks) return;
    // The count starts again even when no place is under the pointer, so the next look comes a
    // full wait later.
    screen.hoverTicks = 0;
    // Without a display the point stays at -1, -1.
    int x = -1, y = -1;
    if (gfx::Display* d = display()) d->getMousePosition(x, y);
    for (int k = 0; k < kRetinueSlots; ++k) {
        if (inside(kRetinuePlaces[static_cast<size_t>(k)], x, y)) return showRetinueUnitInfo(true, k);
        if (inside(kLeftPlaces[static_cast<size_t>(k)], x, y)) return showRetinueUnitInfo(false, k);
    }
}

// Every end of a drag passes here, whether by drop or cancel. Setting dragAllowed again also frees
// the rename buttons, which are refused while something is held.
void endDrag() {
    screen.draggedRetinue = -1;
    screen.draggedLeft = -1;
    screen.dragAllowed = true;
}

// A veteran arriving in the retinue becomes a member that has fought one battle.
void makeMember(RetinueUnit& unit) {
    // A unit already in use keeps its battle count and code, so moving an old member out and back
    // does not make it a newcomer. An unknown type is left as it is.
    if (!armyRow(unit.stats.typeIndex) || unit.inUse) return;
    unit.inUse = 1;
    unit.fallen = 0;
    unit.unitCode = rules::typeTables().armies[unit.stats.typeIndex].code;
    unit.reserved4 = -1;
    unit.battles = 1;
    unit.reserved8 = -1;
}

void dropLeftOnRetinue(int e, int k) {
    RetinueState& s = retinueState();
    RetinueUnit& member = s.units[static_cast<size_t>(k)];
    RetinueUnit& veteran = s.candidates[static_cast<size_t>(e)];
    // Read before the swap, because afterwards the two references name the exchanged contents:
    // member is the arriving veteran and veteran is whatever the retinue place held.
    const bool fresh = !veteran.inUse;
    std::swap(member, veteran);
    if (fresh) {
        makeMember(member);
        // When the retinue place gave back a record with flag 0 clear, its type is set to -1.
        // armyRow then finds no row, so the left place shows as empty and cannot be picked up.
        if (veteran.stats.flags[0] == 0) veteran.stats.typeIndex = -1;
    }
}

void dropRetinueOnLeft(int k, int e) {
    RetinueState& s = retinueState();
    // The left place may hold a veteran or nothing. A veteran comes into the retinue in exchange
    // and is made a member; an empty record has no known type, so makeMember ignores it.
    std::swap(s.units[static_cast<size_t>(k)], s.candidates[static_cast<size_t>(e)]);
    makeMember(s.units[static_cast<size_t>(k)]);
}

// Dragging works by two clicks, one to pick up and one to put down. A veteran dropped on a closed
// place changes nothing, but the drag still ends and the redraw sends it home.
void retinuePlaceClickAfter(int k) {
    if (screen.draggedLeft >= 0) {
        if (placeOpen(k)) dropLeftOnRetinue(screen.draggedLeft, k);
        endDrag();
        redrawRetinueScreen();
        return;
    }
    // A second click on the same place cancels the drag.
    if (screen.draggedRetinue == k) {
        endDrag();
        redrawRetinueScreen();
        return;
    }
    // While another member is held this fails too, so members cannot be exchanged within the
    // retinue and the drag goes on.
    if (screen.draggedRetinue < 0 && memberInUse(k)) {
        clickSound();
        screen.draggedRetinue = k;
        screen.dragAllowed = false;
    }
}

// The mirror of retinuePlaceClickAfter. A held member may be dropped on any left place, filled or
// empty, since the two records simply change places.
void leftPlaceClickAfter(int k) {
    RetinueState& s = retinueState();
    if (screen.draggedRetinue >= 0) {
        dropRetinueOnLeft(screen.draggedRetinue, k);
        endDrag();
        redrawRetinueScreen();
        return;
    }
    if (screen.draggedLeft == k) {
        endDrag();
        redrawRetinueScreen();
        return;
    }
    // Only a place with a known type can be picked up, so dropLeftOnRetinue never starts from an
    // empty one. With another veteran held, the click does nothing and the drag continues.
    if (screen.draggedLeft < 0 && armyRow(s.candidates[static_cast<size_t>(k)].stats.typeIndex)) {
        clickSound();
        screen.draggedLeft = k;
        screen.dragAllowed = false;
    }
}

void followPointer(int x, int y) {
    // At most one of the two is set, as each pick-up needs the other to be -1. With neither set
    // the number is -1 and the move is ignored.
    const int number = screen.draggedRetinue >= 0   ? kRetinuePlaceScreen + screen.draggedRetinue
                       : screen.draggedLeft >= 0 ? kLeftPlaceScreen + screen.draggedLeft
                                                 : -1;
    ui::InterfaceManager* m = interface();
    if (number < 0 || !m) return;
    m->moveScreen(number, x - kDragOffset, y - kDragOffset);
    m->setScreenDepth(number, kRetinueScreenDepth);
    m->redrawScreen(number);
    if (gfx::Display* d = display()) d->invalidateRect(x - kDragSquare / 2, y - kDragSquare / 2, kDragSquare, kDragSquare);
}

// What both kinds of place do with an event: ticks count towards the information box, any other
// event starts the count again and a move drags the dragged place along. True for a click on a
// place, which the caller handles.
bool placeClick(const ui::InterfaceEvent& event) {
    if (!screen.active) return false;
    if (event.kind == ui::kEventTick) {
        hoverTick();
        return false;
    }
    // The place handlers index their arrays with event.index straight after a true answer, so an
    // index out of range must stop here.
    if (!validPlace(event.index)) return false;
    screen.hoverTicks = 0;
    if (event.kind == ui::kEventMove) followPointer(event.x, event.y);
    return event.kind == ui::kEventClick;
}

}  // namespace

RetinueScreenState& retinueScreenState() { return screen; }
RetinueScreenExits& retinueScreenExits() { return exits; }

void formatRetinuePoints(int used, int limit, char (&out)[32]) {
    // Numbers above 20 lose the spaces: 18 of 20 gives "18 / 20", 18 of 25 gives "18/25".
    std::snprintf(out, sizeof out, used > 20 || limit > 20 ? "%d/%d" : "%d / %d", used, limit);
}

bool openRetinueScreen(int mode, int points) {
    // The state comes first, as the mode it sets decides every text and button drawn below. It
    // stays prepared even if the screen then fails to open.
    prepareRetinueState(mode, points);
    installRetinueScreenDraws();
    ui::InterfaceManager* m = interface();
    if (!m) return false;
    {
        // The block ends the update object's life as soon as the screen is open, before the rest
        // of the setup.
        FullUpdate update;
        if (!m->openScreen(kRetinueScreen, 0, 0, kRetinueScreenDepth, onRetinueScreenEvent)) return false;
    }
    // Clears any drag, hover count or edited place left from the last time. The flags have to
    // follow this line, and the drawing has to follow them, since drawRetinueScreen returns at
    // once unless open is set.
    screen = RetinueScreenState{};
    m->setControlState(kRetinueScreen, kRetinueContinue, 0, kStateNormal);
    m->setControlState(kRetinueScreen, kRetinueHallButton, 0, kStateNormal);
    screen.active = true;
    screen.open = true;
    game::setRetinueScreenOpen(true);
    drawRetinueScreen();
    if (gfx::Display* d = display()) d->setLoadingScreen(false);
    setCursor(kArrowCursor);
    // confirmRetinue measures its guard time from here.
    screen.openedAt = platform::timeGetTime();
    dropWaitingInput();
    // Before a campaign battle the gold may buy army points; without that window the companions
    // are chosen at once when the campaign has any.
    const bool campaignStart = mode == 1 && game::gameMode() == game::kCampaign;
    const bool pointsOffered = campaignStart && campaign::offerArmyPoints(points);
    if (campaignStart && !pointsOffered && campaign::countCampaignCompanions() > 0) {
        campaign::openCompanionChoice();
    } else {
        ui::showScreenHelp(mode == 1 ? kHelpBeforeBattle : kHelpAfterBattle, false);
    }
    return true;
}

void drawRetinueScreen() {
    ui::InterfaceManager* m = interface();
    if (!m || !screen.open) return;
    gfx::Display* d = display();
    // The lock starts out empty and is taken only when there is a display. It is held until the
    // return, so the closing, reopening and filling of the places happen under one lock.
    std::unique_lock<platform::RecursiveMutex> lock;
    if (d) lock = std::unique_lock<platform::RecursiveMutex>(d->displayLock());
    reopenPlaceScreens();
    fillScreenTexts();
    if (beforeBattle()) updateSelectable();
    for (int k = 0; k < kRetinueSlots; ++k) {
        fillRetinuePlace(k);
        fillLeftPlace(k);
    }
    if (d) d->invalidateRect(0, 0, 800, 600);
    char points[32] = {};
    // After a battle there are no points to show, and the empty buffer blanks the label.
    if (beforeBattle()) formatRetinuePoints(retinueState().pointsUsed, retinueState().pointLimit, points);
    setLabel(kRetinueScreen, kRetinuePointsLabel, 0, points, kCentred);
}

void redrawRetinueScreen() { drawRetinueScreen(); }

void closeRetinueScreens(bool freeSprites) {
    screen.active = false;
    screen.open = false;
    game::setRetinueScreenOpen(false);
    if (ui::InterfaceManager* m = interface()) {
        FullUpdate update;
        // This counts on the place screens being numbered from kRetinuePlaceScreen to just below
        // kUnitNameScreen. A number given to another screen in that range would be closed as well.
        for (int number = kRetinuePlaceScreen; number < kUnitNameScreen; ++number) m->closeScreen(number);
        for (int number : {kRetinueScreen, kUnitNameScreen, kRetinueNameScreen, kUnitInfoScreen}) m->closeScreen(number);
    }
    if (gfx::Display* d = display()) d->unloadGraphic(kRetinueBackdropGraphic);
    if (freeSprites) gfx::mainSpriteSet().freeSpriteSet();
}

// Only the flags change: the screens stay open in the interface manager. The hall of the fallen is
// opened on top this way, and enableRetinueScreen brings the retinue back without losing the
// state.
void disableRetinueScreen() {
    screen.active = false;
    screen.open = false;
    game::setRetinueScreenOpen(false);
}

void enableRetinueScreen() {
    if (gfx::Display* d = display()) d->setLoadingScreen(false);
    screen.active = true;
    screen.open = true;
    game::setRetinueScreenOpen(true);
}

bool isRetinueScreenOpen() { return screen.open; }
bool isRetinueBeforeBattle() { return screen.open && retinueState().mode == 1; }

void confirmRetinue() {
    if (!screen.open || !screen.active) return;
    // A Continue that comes too soon after opening has no effect, so a hasty click cannot skip the
    // screen.
    if (platform::timeGetTime() - screen.openedAt < kContinueGuardMs) return;
    if (beforeBattle()) continueBeforeBattle();
    else continueAfterBattle();
}

// The crowns are charged and the campaign saved first. Negative points count as 0, so the limit is
// never lowered by them, and the sum is held to kRetinuePointCap.
void addRetinuePoints(int points, int campaignCost) {
    campaign::campaignState().crowns -= campaignCost;
    campaign::saveCampaignProgress();
    RetinueState& s = retinueState();
    s.pointLimit = std::min(kRetinuePointCap, s.pointLimit + std::max(0, points));
    redrawRetinueScreen();
    rules::storeCurrentHero();
}

int onRetinueScreenEvent(ui::InterfaceEvent& event) {
    if (!screen.active) return 1;
    switch (event.kind) {
        case ui::kEventClick:
            if (event.control == kRetinueContinue) {
                confirmRetinue();
            } else if (event.control == kRetinueHallButton) {
                clickSound();
                disableRetinueScreen();
                openHallOfFallen();
            } else if (event.control == kRetinueRenameButton && screen.dragAllowed && !beforeBattle()) {
                char name[kRetinueNameChars + 1];
                retinueName(rules::currentHero(), name);
                openNameBox(kRetinueNameScreen, kRetinueNameField, 0, 5, name, onRetinueNameEvent);
            }
            return 1;
        case ui::kEventKey:
        case ui::kEventEditKey:
            if (event.control == kKeyF1) ui::showScreenHelp(beforeBattle() ? kHelpBeforeBattle : kHelpAfterBattle, true);
            return 1;
        // The main screen passes moves on as well, so a dragged place keeps following when the
        // pointer is between the places.
        case ui::kEventMove: followPointer(event.x, event.y); return 1;
        default: return 1;
    }
}

int onRetinuePlaceEvent(ui::InterfaceEvent& event) {
    if (!placeClick(event)) return 1;
    const int k = event.index;
    if (event.control == kPlaceButton) {
        if (beforeBattle()) {
            clickSound();
            // A member that cannot be afforded still gives the click sound but is not toggled, and
            // the redraw runs only when the toggle succeeds.
            if (screen.selectable[static_cast<size_t>(k)] && toggleRetinueMember(k)) redrawRetinueScreen();
        } else {
            retinuePlaceClickAfter(k);
        }
    } else if (event.control == kPlaceRenameButton && !beforeBattle() && screen.dragAllowed && memberInUse(k)) {
        // The name box's event does not tell which place it is for, so the place is remembered
        // here for onUnitNameEvent.
        screen.editedPlace = k;
        const PlacePosition p = kRetinuePlaces[static_cast<size_t>(k)];
        openNameBox(kUnitNameScreen, kUnitNameField, p.x + 2, p.y + 94,
                    unitName(retinueState().units[static_cast<size_t>(k)]).c_str(), onUnitNameEvent);
    }
    return 1;
}

int onLeftPlaceEvent(ui::InterfaceEvent& event) {
    if (!placeClick(event) || event.control != kPlaceButton) return 1;
    const int k = event.index;
    if (beforeBattle()) {
        clickSound();
        changeRecruits(k, (event.flags & 1) != 0);
        // Changing one offer moves the points used, which can alter what every other place allows,
        // so the whole screen is drawn again.
        redrawRetinueScreen();
    } else {
        leftPlaceClickAfter(k);
    }
    return 1;
}

int onUnitNameEvent(ui::InterfaceEvent& event) {
    // Only Enter in the field does anything; other keys leave the box open.
    if (event.kind != ui::kEventEditKey || event.control != kUnitNameField || event.value != kEnterKey) return 1;
    const int k = screen.editedPlace;
    if (!beforeBattle() && validPlace(k)) {
        char name[kMemberNameChars + 1];
        editedText(kUnitNameScreen, kUnitNameField, name);
        // The rule runs on the typed copy, so the member never carries a reserved name, even
        // briefly.
        applyReservedNameRule(name, reservedStoryNames());
        world::setUnitName(retinueState().units[static_cast<size_t>(k)].stats, name);
    }
    closeNameBox(kUnitNameScreen);
    redrawRetinueScreen();
    return 1;
}

int onRetinueNameEvent(ui::InterfaceEvent& event) {
    if (event.kind != ui::kEventEditKey || event.control != kRetinueNameField || event.value != kEnterKey) return 1;
    if (!beforeBattle()) {
        char name[kRetinueNameChars + 1];
        editedText(kRetinueNameScreen, kRetinueNameField, name);
        // The name goes into the hero's record only; the file is written when continueAfterBattle
        // stores the hero.
        setRetinueName(rules::currentHero(), name);
    }
    closeNameBox(kRetinueNameScreen);
    return 1;
}

int onUnitInfoEvent(ui::InterfaceEvent& event) {
    // The first pointer move closes the box. The active flag is not tested, as it is off for as
    // long as the box is shown.
    if (event.kind != ui::kEventMove) return 1;
    if (ui::InterfaceManager* m = interface()) m->closeScreen(kUnitInfoScreen);
    screen.active = true;
    return 1;
}

void showRetinueUnitInfo(bool retinue, int k) {
    ui::InterfaceManager* m = interface();
    if (!m || !validPlace(k)) return;
    const RetinueState& s = retinueState();
    const size_t i = static_cast<size_t>(k);
    const bool offer = !retinue && beforeBattle();
    // A null unit stands for a recruit on offer, which has no stats of its own: its type comes
    // from the offer and its numbers from the type table.
    const RetinueUnit* unit = retinue ? &s.units[i] : offer ? nullptr : &s.candidates[i];
    const int typeIndex = unit ? unit->stats.typeIndex : s.offerType[i];
    if (!armyRow(typeIndex) || (retinue && !unit->inUse)) return;
    // Turned off before opening so that ticks and clicks on the places behind are ignored. If the
    // box fails to open the flag must go back on, or the screen would stay dead.
    screen.active = false;
    int x = 0, y = 0;
    if (gfx::Display* d = display()) d->getMousePosition(x, y);
    if (!m->openScreen(kUnitInfoScreen, std::min(x, kInfoMaxX), std::min(y, kInfoMaxY), kUnitInfoDepth, onUnitInfoEvent)) {
        screen.active = true;
        return;
    }
    for (int line = 0; line < kInfoCaptionLines; ++line) m->setLabelAlignment(kUnitInfoScreen, kInfoCaptionLabel, line, kRightAligned);
    for (int line = 0; line < 4; ++line) setLabel(kUnitInfoScreen, kInfoCaptionLabel, line, core::gameText(kInfoCaptionTexts[line]));
    setLabel(kUnitInfoScreen, kInfoCaptionLabel, 4, core::gameText(core::revision().id == core::RevisionId::Earlier ? kEarlierInfoLevelText : kInfoLevelText));
    const rules::ArmyType& type = rules::typeTables().armies[typeIndex];
    // The order has to match the captions and the own values below: base stats 0, 3 and 1 stand
    // beside combat, hit points and speed.
    const int values[5] = {type.baseStats[0], type.baseStats[3], type.baseStats[1], type.attackValues.damage,
                           type.attackValues.range};
    if (unit) {
        const int own[5] = {unit->stats.combat, unit->stats.maxHitPoints, unit->stats.speed, unit->stats.damage,
                            unit->stats.range};
        setLabel(kUnitInfoScreen, kUnitInfoTitle, 0, unitName(*unit) + " (" + abbreviation(typeIndex) + ")", kCentred);
        for (int line = 0; line < 5; ++line) setLabel(kUnitInfoScreen, kInfoValuesLabel, line, std::to_string(own[line]));
    } else {
        setLabel(kUnitInfoScreen, kUnitInfoTitle, 0, abbreviation(typeIndex), kCentred);
        for (int line = 0; line < 5; ++line) setLabel(kUnitInfoScreen, kInfoValuesLabel, line, std::to_string(values[line]));
    }
}

std::span<const char* const> reservedStoryNames() {
    // The story's characters are named by the campaign's data; until it names them no member's
    // name is taken.
    static constexpr const char* const kNames[] = {nullptr};
    // The length of 0 makes the list empty. The null entry is there only because C++ allows no
    // array without elements.
    return std::span<const char* const>(kNames, 0);
}

namespace {
bool sameIgnoringCase(const char* a, const char* b) {
    // The cast is needed because tolower is undefined for negative char values, which accented
    // letters may have.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // Equal only when both strings ended together: "Ann" against "Anna" stops with a terminator
    // beside an a and fails.
    return *a == *b;
}
}  // namespace

void applyReservedNameRule(char (&name)[20], std::span<const char* const> reserved) {
    // The comparison and strlen below both rely on a terminator, so it is set whatever the caller
    // passed.
    name[sizeof name - 1] = '\0';
    for (const char* taken : reserved) {
        if (!taken || !sameIgnoringCase(name, taken)) continue;
        // Cuts the name to 18 characters so that the added 2 always fits: "Anna" becomes "Anna2",
        // while a name of 19 characters loses its last one. The result is not compared with the
        // list again.
        name[sizeof name - 2] = '\0';
        std::strncat(name, "2", sizeof name - 1 - std::strlen(name));
        return;
    }
}

}  // namespace frontend
