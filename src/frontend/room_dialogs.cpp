/*
 * Runs the dialogs that open over the setup room: advanced options, option switches, a hero's
 * sheet, the computer-hero editor with its AI file list, and the rankings picture. Opening an
 * options dialog or the editor copies the room's values into one shared DialogState; events change
 * that copy and the controls are redrawn from it, so refused input springs back. The host's OK
 * sends the copy to the room, while Cancel just drops it. The hero sheet works by question and
 * answer instead: a query goes out, the queried machine replies with a summary, and runDialogFlow
 * opens the sheet when that arrives. Each opener stores the room pointer that the event handlers
 * rely on, and closeRoomDialogs clears it again.
 */
#include "frontend/room_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ai/ai_settings.h"
#include "core/app_globals.h"
#include "core/dice.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "core/text_fitting.h"
#include "core/user_folders.h"
#include "frontend/create_hero_screen.h"
#include "frontend/hero_appearance_tables.h"
#include "frontend/room_screen_parts.h"
#include "gfx/display.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "rules/display_names.h"
#include "rules/hero_record.h"
#include "rules/hero_revision.h"
#include "rules/hero_skills.h"

namespace frontend {
namespace {

constexpr int kAdvancedButton = 260, kSwitchesButton = 277;
// The file list opens over the hero dialog, so its depth lies just past that one; the rankings
// picture takes the last depth of all.
constexpr int kOptionDialogDepth = 30000, kHeroDialogDepth = 40000, kFileListDepth = 40200, kTopDialogDepth = 50000;
constexpr int kFileListX = 108, kFileListY = 154;
constexpr int kStateNormal = 0, kStateDisabled = 3, kStateHidden = -1;
constexpr int kCentred = 1, kLeftAligned = 3;
constexpr int kPortraitGraphic = 14;
constexpr int kPortraitPicture = 21037;
// Interface string groups.
constexpr int kAdvancedGroup = 233, kAdvancedGroup2 = 236, kSwitchGroup = 238, kHeroDialogGroup = 288;
constexpr int kNotesGroup = 3, kHeroFormatGroup = 5, kSpeedGroup = 212;
constexpr int kPointsCaption = 7, kHeroViewTitle = 5, kComputerHeroTitle = 0, kLevelFormat = 4;
// Game texts.
constexpr int kAdvancedChangedText = 761, kSwitchesChangedText = 762, kDefaultAiText = 534;
constexpr uint16_t kGameSpeedOption = 14;
// The first two are box numbers of the advanced dialog and must match the cases of advancedField.
// kTournamentSwitch counts in the other set, the room's option switches, and locks box 3 from
// there.
constexpr int kBoxIAmTheGreatest = 4, kBoxTournament = 3, kTournamentSwitch = 6;
constexpr int kEscapeKey = 27;

// View and Editor share one screen and one event handler, so this value decides how a click is
// read.
enum class HeroDialog { None, View, Editor };

// What the open dialogs are working on. The copies here may differ from the room's own values
// until the host confirms, so nothing outside the dialogs should take them for settled settings.
struct DialogState {
    SetupRoom* room = nullptr;
    // Handlers test this flag before acting, so a late event or a pick menu that outlives the
    // dialog has no effect.
    bool advancedOpen = false;
    core::AdvancedOptions advanced;
    bool switchesOpen = false;
    OptionSwitches switches;
    HeroDialog hero = HeroDialog::None;
    // The seat whose record in sides is being edited, or -1 when no editor is open.
    int editSeat = -1;
    // A copy of the records of all seats, of which only the one at editSeat is edited and sent.
    game::ScenarioSideSettings sides[kRoomSeats];
    bool fileListOpen = false;
    // Kept in the same order as the lines of the list on screen, so a picked line number is
    // directly an index here.
    std::vector<AiFileChoice> files;
    bool rankingsOpen = false;
};

// A function-local static is built on first use and lives until the program ends, so the
// callbacks, which get nothing but the event, can all reach the same state.
DialogState& state() {
    static DialogState s;
    return s;
}

// False as well when no room is attached, so every host-only path is shut once closeRoomDialogs
// has run.
bool isHost() { return state().room && state().room->host; }

// An alignment of -1 leaves the label's present alignment alone. Without an interface manager the
// call does nothing.
void setLabel(int screen, int id, int index, const std::string& text, int alignment = -1) {
    ui::InterfaceManager* m = roomInterface();
    if (!m) return;
    m->setLabelText(screen, id, index, text.c_str());
    if (alignment >= 0) m->setLabelAlignment(screen, id, index, alignment);
}

// Returns false when there is no manager or the screen did not open. The modal call works on the
// top screen, so it has to follow a successful open directly; otherwise it would hit whatever
// screen is on top.
bool openModal(int screen, int x, int y, int depth, ui::EventCallback callback) {
    ui::InterfaceManager* m = roomInterface();
    if (!m || !m->openScreen(screen, x, y, depth, callback)) return false;
    m->makeTopScreenModal();
    return true;
}

void closeScreen(int screen) {
    if (ui::InterfaceManager* m = roomInterface()) m->closeScreen(screen);
}

void setState(int screen, int id, int index, int value) {
    if (ui::InterfaceManager* m = roomInterface()) m->setControlState(screen, id, index, value);
}

// Back to the room after a dialog: idle again, the host serves its waiting joiners.
void backToRoom() {
    if (SetupRoom* room = state().room) room->becomeIdle();
}

// Advanced options (303) -------------------------------------------------------------------------

uint8_t* advancedField(core::AdvancedOptions& a, int box) {
    // Maps a box number to its byte in the record, so reading, showing and toggling share one
    // order. Null for a number outside 0 to 6; the caller has to check unless its number is known
    // to be in range.
    switch (box) {
        case 0: return &a.randomWeather;
        case 1: return &a.resignationKillsSide;
        case 2: return &a.aiCanResign;
        case 3: return &a.tournamentMode;
        case 4: return &a.iAmTheGreatest;
        case 5: return &a.thoughTowers;
        case 6: return &a.noItems;
        default: return nullptr;
    }
}

std::string advancedCaption(int box) {
    return box <= kBoxIAmTheGreatest ? roomText(kAdvancedGroup, box + 1) : roomText(kAdvancedGroup2, box - 5);
}

bool tournamentSwitchOn() {
    return state().room && state().room->options.optionSwitch[kTournamentSwitch] != 0;
}

// Writes each box from the working copy, which also undoes a tick that was refused. The field
// pointer is used unchecked, so advancedField must have a case for every box below
// kOptionSwitchCount.
void showAdvancedBoxes() {
    ui::InterfaceManager* m = roomInterface();
    if (!m) return;
    for (int box = 0; box < game::kOptionSwitchCount; ++box)
        m->setControlValue(kAdvancedOptionsScreen, kAdvancedBoxes, box, *advancedField(state().advanced, box) ? 1 : 0);
}

// The points text and the slider follow TournamentMode (both gone under IAmTheGreatest); the
// slider is the host's alone and is disabled while option switch 6 is on.
void showTournamentPoints() {
    ui::InterfaceManager* m = roomInterface();
    if (!m) return;
    const core::AdvancedOptions& a = state().advanced;
    const bool shown = a.tournamentMode && !a.iAmTheGreatest;
    // An empty text is what makes the caption vanish; the label itself stays.
    setLabel(kAdvancedOptionsScreen, kTournamentPointsText, 0,
             shown ? roomText(kAdvancedGroup, kPointsCaption) + " " + std::to_string(a.tournamentModePoints) : "");
    // Starts hidden, which is what guests keep. With points shown, the host gets a slider that is
    // disabled while the tournament switch is on and usable otherwise.
    int slider = kStateHidden;
    if (shown && isHost()) slider = tournamentSwitchOn() ? kStateDisabled : kStateNormal;
    m->setSliderState(kAdvancedOptionsScreen, kTournamentPointsSlider, 0, slider);
}

void showGameSpeed(int speed) {
    if (ui::InterfaceManager* m = roomInterface()) {
        m->setControlText(kAdvancedOptionsScreen, kGameSpeedButton, 0, roomText(kSpeedGroup, speed).c_str());
        m->setButtonAlignment(kAdvancedOptionsScreen, kGameSpeedButton, 0, kLeftAligned);
    }
}

void onSpeedPicked(int line, int, int, int) {
    SetupRoom* room = state().room;
    if (!room || !room->host || !state().advancedOpen || line < 0 || line > 4) return;
    room->sendAll(kOptionChangeCode, OptionChange{kGameSpeedOption, static_cast<uint16_t>(line)}.encode());
    showGameSpeed(line);
}

// Only closes and clears the flag. Saving, sending and returning to the room belong to
// finishAdvanced, so closeRoomDialogs can use this to drop the dialog silently.
void closeAdvanced() {
    closeScreen(kAdvancedOptionsScreen);
    state().advancedOpen = false;
}

// The control has already flipped when this runs. Its new value is read, written to the copy only
// if the change is allowed, and the boxes are then redrawn from the copy.
void advancedBoxToggled(int box) {
    ui::InterfaceManager* m = roomInterface();
    DialogState& s = state();
    uint8_t* field = advancedField(s.advanced, box);
    if (!m || !field) return;
    const uint8_t ticked = m->controlValue(kAdvancedOptionsScreen, kAdvancedBoxes, box) ? 1 : 0;
    // The host alone may change a box. IAmTheGreatest needs a single-player room, and while it is
    // on every other box is frozen. TournamentMode is also frozen while its option switch is on.
    const bool allowed = isHost() && (box != kBoxIAmTheGreatest || s.room->singlePlayer) &&
                         (box == kBoxIAmTheGreatest || !s.advanced.iAmTheGreatest) &&
                         (box != kBoxTournament || !tournamentSwitchOn());
    if (allowed) {
        *field = ticked;
        // Ticking the preset forces four other values. Unticking does not bring the earlier ones
        // back: weather and resignation stay at 1, the other two at 0, until the host changes
        // them.
        if (box == kBoxIAmTheGreatest && ticked) {
            s.advanced.randomWeather = 1;
            s.advanced.resignationKillsSide = 1;
            s.advanced.aiCanResign = 0;
            s.advanced.tournamentMode = 0;
        }
    }
    // A refused toggle springs back; the preset's forced boxes show their values.
    showAdvancedBoxes();
    // These are the two boxes that decide whether the points caption and slider are shown.
    if (box == kBoxIAmTheGreatest || box == kBoxTournament) showTournamentPoints();
}

// Ends the dialog for OK and Cancel alike. The room pointer is taken first, and the message is
// built from the working copy before the dialog closes.
void finishAdvanced(bool ok) {
    DialogState& s = state();
    SetupRoom* room = s.room;
    if (ok && room && room->host) {
        room->sendAll(kAdvancedOptionsCode, AdvancedOptionsMessage{s.advanced}.encode());
        room->announceOptionChange(core::gameText(kAdvancedChangedText), 0);
    }
    closeAdvanced();
    // OK also stores the options on this machine. The host stores the copy just edited; a guest,
    // who cannot edit, stores the values the room holds.
    if (ok && room) core::saveAdvancedOptions(room->host ? s.advanced : room->advanced);
    backToRoom();
}

// Returns 1 for each event, whether or not it led to anything.
int onAdvancedEvent(ui::InterfaceEvent& event) {
    DialogState& s = state();
    if (!s.advancedOpen || !s.room) return 1;
    if (event.kind == ui::kEventCheckToggled && event.control == kAdvancedBoxes) {
        roomClick();
        advancedBoxToggled(event.index);
    } else if (event.kind == ui::kEventSliderChanged && event.control == kTournamentPointsSlider) {
        // The slider counts only while tournament mode is on in the copy, so a stray slider event
        // cannot alter points that are not shown.
        if (!isHost() || !s.advanced.tournamentMode) return 1;
        ui::InterfaceManager* m = roomInterface();
        const int points = m ? m->controlValue(kAdvancedOptionsScreen, kTournamentPointsSlider, 0) : kFewestTournamentPoints;
        // Clamped before narrowing to 16 bits, so the stored points stay inside the slider's range
        // whatever the control reports.
        s.advanced.tournamentModePoints =
            static_cast<int16_t>(std::clamp(points, kFewestTournamentPoints, kMostTournamentPoints));
        showTournamentPoints();
    } else if (event.kind == ui::kEventClick && event.control == kGameSpeedButton) {
        if (!isHost()) return 1;
        roomClick();
        std::vector<std::string> speeds;
        // The lines are added in speed order because onSpeedPicked uses the line number as the
        // speed.
        for (int speed = 0; speed <= 4; ++speed) speeds.push_back(roomText(kSpeedGroup, speed));
        openRoomPickMenu(speeds, onSpeedPicked, event.x, event.y);
    } else if (event.kind == ui::kEventClick && (event.control == kDialogOk || event.control == kDialogCancel)) {
        // A guest's Cancel button is hidden, and this check also refuses the event itself. OK
        // stays open to guests as their way out.
        if (event.control == kDialogCancel && !isHost()) return 1;
        roomClick();
        finishAdvanced(event.control == kDialogOk);
    }
    return 1;
}

// Option switches (306) --------------------------------------------------------------------------

bool switchChangeable(int box) {
    // Decides both whether a box is drawn enabled and whether its toggle is accepted, so the two
    // cannot drift apart. The range test comes before the locked lookup because the box number may
    // come straight from an event.
    const DialogState& s = state();
    if (!isHost() || box < 0 || box >= game::kOptionSwitchCount || s.switches.locked[box]) return false;
    // The tournament switch is further barred while the room has tournament mode on or its victory
    // condition is 3. This reads the room's settled options, not the advanced dialog's working
    // copy.
    return box != kTournamentSwitch || (!s.room->advanced.tournamentMode && s.room->options.victoryCondition != 3);
}

// Redraws value, state and caption of each box. It runs after every toggle, so a refused one
// returns to its stored value.
void showSwitches() {
    ui::InterfaceManager* m = roomInterface();
    if (!m) return;
    for (int box = 0; box < game::kOptionSwitchCount; ++box) {
        m->setControlValue(kOptionSwitchesScreen, kSwitchBoxes, box, state().switches.on[box] ? 1 : 0);
        m->setControlState(kOptionSwitchesScreen, kSwitchBoxes, box, switchChangeable(box) ? kStateNormal : kStateDisabled);
        m->setControlText(kOptionSwitchesScreen, kSwitchBoxes, box, roomText(kSwitchGroup, box + 1).c_str());
    }
}

// Only the host's OK sends the switches and announces the change; a guest's OK and the host's
// Cancel merely close.
void finishSwitches(bool ok) {
    DialogState& s = state();
    SetupRoom* room = s.room;
    if (ok && room && room->host) {
        room->sendAll(kOptionSwitchesCode, s.switches.encode());
        room->announceOptionChange(core::gameText(kSwitchesChangedText), 0);
    }
    closeScreen(kOptionSwitchesScreen);
    s.switchesOpen = false;
    backToRoom();
}

int onSwitchesEvent(ui::InterfaceEvent& event) {
    DialogState& s = state();
    if (!s.switchesOpen || !s.room) return 1;
    if (event.kind == ui::kEventCheckToggled && event.control == kSwitchBoxes) {
        roomClick();
        ui::InterfaceManager* m = roomInterface();
        const int box = event.index;
        // The value is read back from the control only when the box may change. Otherwise the copy
        // stays as it was and showSwitches restores the tick.
        if (m && switchChangeable(box))
            s.switches.on[box] = m->controlValue(kOptionSwitchesScreen, kSwitchBoxes, box) ? 1 : 0;
        showSwitches();
    } else if (event.kind == ui::kEventClick && (event.control == kDialogOk || event.control == kDialogCancel)) {
        if (event.control == kDialogCancel && !isHost()) return 1;
        roomClick();
        finishSwitches(event.control == kDialogOk);
    }
    return 1;
}

// Hero view and computer-hero editor (343, 337) -------------------------------------------------

void showPortrait(int number) {
    // One graphic slot serves every portrait, so the old picture is unloaded before the name
    // changes and the new one loads. The control is redrawn last, once the new picture is there.
    gfx::Display* d = core::appGlobals().display;
    if (!d) return;
    char name[32];
    // Two digits at least, three if needed: 7 gives Portrait07.bmp and 123 gives Portrait123.bmp.
    // The clamp keeps a number from a received summary from producing a minus sign or an overlong
    // name.
    std::snprintf(name, sizeof name, "Portrait%02d.bmp", std::clamp(number, 0, 999));
    d->unloadGraphic(kPortraitGraphic);
    d->setGraphicImageName(kPortraitGraphic, name);
    d->loadGraphic(kPortraitGraphic);
    if (ui::InterfaceManager* m = roomInterface()) m->redrawControl(kHeroViewScreen, kPortraitPicture, 0);
}

std::string levelLine(int level) { return fillRoomText(roomText(kHeroFormatGroup, kLevelFormat), std::to_string(level)); }

void showPicks(int race, int heroClass) {
    ui::InterfaceManager* m = roomInterface();
    if (!m) return;
    m->setControlText(kHeroViewScreen, kHeroDialogPicks, 0, heroRaceName(race));
    m->setControlText(kHeroViewScreen, kHeroDialogPicks, 1, heroClassName(heroClass));
    // The alignment is set again after the texts, as showGameSpeed does for its button.
    for (int line = 0; line < 2; ++line) m->setButtonAlignment(kHeroViewScreen, kHeroDialogPicks, line, kLeftAligned);
}

// Wraps the text to the label width and sets each line, including those a short text leaves over,
// so that no line of an earlier hero remains.
void showSkillLines(const std::string& text) {
    core::WrappedLines lines;
    core::wrapText(text.c_str(), kHeroSkillFont, kHeroSkillWrapWidth, kHeroDialogSkillLines, false, lines);
    for (int line = 0; line < kHeroDialogSkillLines; ++line) setLabel(kHeroViewScreen, kHeroDialogSkills, line, lines[line]);
}

// Declared early because openHeroScreen hands it to the interface, while its body needs the editor
// functions further down.
int onHeroEvent(ui::InterfaceEvent& event);

// The part common to both uses of the screen: it records which kind is open, marks the room busy,
// and sets the title and the two fixed captions. The caller fills in the rest afterwards.
void openHeroScreen(SetupRoom& room, HeroDialog kind, int titleIndex) {
    DialogState& s = state();
    s.room = &room;
    s.hero = kind;
    room.idle = 0;
    openModal(kHeroViewScreen, 0, 0, kHeroDialogDepth, onHeroEvent);
    setLabel(kHeroViewScreen, kHeroDialogTitle, 0, roomText(kHeroDialogGroup, titleIndex), kCentred);
    setLabel(kHeroViewScreen, kHeroDialogTexts, 0, roomText(kNotesGroup, 3));
    setLabel(kHeroViewScreen, kHeroDialogTexts, 1, roomText(kNotesGroup, 4));
}

void closeFileList() {
    closeScreen(kAiFileListScreen);
    state().fileListOpen = false;
}

// The file list lies over this dialog and edits its record, so it goes first. The room pointer
// stays, since callers still need it for backToRoom.
void closeHeroDialog() {
    DialogState& s = state();
    if (s.fileListOpen) closeFileList();
    closeScreen(kHeroViewScreen);
    s.hero = HeroDialog::None;
    s.editSeat = -1;
}

// Expects room.heroSummary to be filled already. The waiting screen put up by requestHeroView is
// closed before the sheet opens.
void openHeroView(SetupRoom& room) {
    const HeroSummary& hero = room.heroSummary;
    closeScreen(kHeroViewWaitScreen);
    openHeroScreen(room, HeroDialog::View, kHeroViewTitle);
    setLabel(kHeroViewScreen, kHeroDialogName, 0, hero.name, kCentred);
    setLabel(kHeroViewScreen, kHeroDialogTexts, 2, levelLine(hero.heroLevel));
    for (int line = 0; line < 4; ++line)
        setLabel(kHeroViewScreen, kHeroDialogStats, line,
                 fillRoomText(roomText(kHeroFormatGroup, line), std::to_string(hero.values40[line + 1])));
    showPicks(hero.value28, hero.value30);
    showPortrait(hero.values40[0]);
    std::string skills;
    // The skill bytes are packed as heroSummaryOf writes them, eight per slot: a 4-byte code, two
    // bytes not needed here, and a 2-byte level. Both places must keep the same layout.
    platform::ByteReader in(hero.skills, sizeof hero.skills);
    for (int slot = 0; slot < rules::HeroRecord::kSkillSlots; ++slot) {
        const int32_t code = in.i32();
        in.skip(2);
        const int16_t level = in.i16();
        // An empty slot is skipped only after all its eight bytes have been read; leaving earlier
        // would shift every later slot.
        if (code == 0) continue;
        char name[128] = {};
        rules::skillNameWithLevel(code, level, name, sizeof name);
        skills += (skills.empty() ? "" : ", ") + std::string(name);
    }
    showSkillLines(skills);
    // A click on a disabled button arrives as its own event kind, which onHeroEvent also takes as
    // a wish to close the view.
    for (const int control : {kHeroLevelDown, kHeroLevelUp, kHeroAiFileButton, kHeroDialogCancel})
        setState(kHeroViewScreen, control, 0, kStateDisabled);
    for (int line = 0; line < 2; ++line) setState(kHeroViewScreen, kHeroDialogPicks, line, kStateDisabled);
    setState(kHeroViewScreen, kHeroDialogOk, 0, kStateNormal);
    if (ui::InterfaceManager* m = roomInterface()) m->setControlText(kHeroViewScreen, kHeroAiFileButton, 0, "");
}

// Prefers the display name known for the file and falls back on the bare file name when there is
// none or it is empty.
std::string aiShownName(const char* file) {
    const std::string base = core::stripFolderAndExtension(file);
    const char* named = rules::computerAiDisplayName(base.c_str());
    return named && named[0] ? named : base;
}

// The record under edit, or null unless the editor is open on a valid seat. The editor's callbacks
// go through it, so a menu pick that arrives after closing changes nothing.
game::ScenarioSideSettings* editedRecord() {
    DialogState& s = state();
    return s.hero == HeroDialog::Editor && s.editSeat >= 0 && s.editSeat < kRoomSeats ? &s.sides[s.editSeat] : nullptr;
}

// Redraws the whole dialog from the record, so each edit need only change a field and call this.
// Name, stats and skills are blanked because the screen is shared with the hero view.
void showEditor() {
    const game::ScenarioSideSettings* record = editedRecord();
    ui::InterfaceManager* m = roomInterface();
    if (!record || !m) return;
    setLabel(kHeroViewScreen, kHeroDialogName, 0, "", kCentred);
    setLabel(kHeroViewScreen, kHeroDialogTexts, 2, levelLine(record->heroLevel));
    for (int line = 0; line < 4; ++line) setLabel(kHeroViewScreen, kHeroDialogStats, line, "");
    showSkillLines("");
    showPicks(record->heroRace, record->heroClass);
    showPortrait(firstRacePortrait(record->heroRace));
    // An empty file name means the default AI, and the button then shows the default's text.
    const std::string file = record->aiFile[0] ? aiShownName(record->aiFile) : core::gameText(kDefaultAiText);
    m->setControlText(kHeroViewScreen, kHeroAiFileButton, 0, file.c_str());
    // Guests see the same values with the controls disabled; their OK button stays usable so that
    // they can close the dialog.
    const int shown = isHost() ? kStateNormal : kStateDisabled;
    for (const int control : {kHeroLevelDown, kHeroLevelUp, kHeroAiFileButton, kHeroDialogCancel})
        m->setControlState(kHeroViewScreen, control, 0, shown);
    for (int line = 0; line < 2; ++line) m->setControlState(kHeroViewScreen, kHeroDialogPicks, line, shown);
    m->setControlState(kHeroViewScreen, kHeroDialogOk, 0, kStateNormal);
}

// What the editor chooses for the fields a record leaves open. Only this machine shows the
// choice, and the host's OK sends it, so the rolls are this machine's own.
void chooseOpenFields(SetupRoom& room, int seat, game::ScenarioSideSettings& record) {
    const rules::HeroRevision& revision = rules::heroRevision();
    // The seat's own race is used when it is valid, otherwise one die picks a race from 0 to one
    // less than the count. A race already in the record is kept.
    if (record.heroRace == -1) {
        const int32_t race = room.seats[seat].race;
        record.heroRace = static_cast<int16_t>(race >= 0 && race < revision.races
                                                   ? race
                                                   : core::rollMachineDice(1, static_cast<int16_t>(revision.races), -1));
    }
    if (record.heroLevel < 1) {
        // The die of 11 with -6 spreads the level from 5 below to 5 above the current hero: level
        // 20 gives 15 to 25. The clamp then holds it to the editor's limits.
        const int32_t level = rules::currentHero().level() + core::rollMachineDice(1, 11, -6);
        record.heroLevel = static_cast<int16_t>(std::clamp(level, kFewestComputerHeroLevel, kMostComputerHeroLevel));
    }
    // Copies the race, so it has to come after an open race has been settled; earlier it would
    // copy -1.
    if (record.reserved1 == -1) record.reserved1 = record.heroRace;
    if (record.heroClass == -1)
        record.heroClass = static_cast<int16_t>(core::rollMachineDice(1, static_cast<int16_t>(revision.heroClasses), -1));
}

// The menu lists races in number order, so the line is the race number. The upper bound is the
// race count of the active revision, checked again here before the value is stored.
void onRacePicked(int line, int, int, int) {
    game::ScenarioSideSettings* record = editedRecord();
    if (!record || !isHost() || line < 0 || line >= rules::heroRevision().races) return;
    roomClick();
    record->heroRace = static_cast<int16_t>(line);
    showEditor();
}

void onClassPicked(int line, int, int, int) {
    game::ScenarioSideSettings* record = editedRecord();
    if (!record || !isHost() || line < 0 || line >= rules::heroRevision().heroClasses) return;
    roomClick();
    record->heroClass = static_cast<int16_t>(line);
    showEditor();
}

// A picked line closes the list even when it could not be stored. Right click and Escape close it
// without touching the record.
int onFileListEvent(ui::InterfaceEvent& event) {
    DialogState& s = state();
    ui::InterfaceManager* m = roomInterface();
    if (!s.fileListOpen || !m) return 1;
    if (event.kind == ui::kEventListPick && event.control == kAiFileList) {
        const int line = m->listSelection(kAiFileListScreen, kAiFileList, 0);
        game::ScenarioSideSettings* record = editedRecord();
        if (record && isHost() && line >= 0 && static_cast<size_t>(line) < s.files.size()) {
            const std::string& file = s.files[static_cast<size_t>(line)].file;
            std::memset(record->aiFile, 0, sizeof record->aiFile);
            std::memcpy(record->aiFile, file.data(), std::min(file.size(), sizeof record->aiFile - 1));
        }
        closeFileList();
        showEditor();
    } else if (event.kind == ui::kEventRightDown || (event.kind == ui::kEventKey && event.value == kEscapeKey)) {
        closeFileList();
    }
    return 1;
}

// Does nothing if the list is already open or its screen cannot be opened. The list is read anew
// each time, so files added since the last opening appear.
void openFileList() {
    DialogState& s = state();
    ui::InterfaceManager* m = roomInterface();
    if (!m || s.fileListOpen || !m->openScreen(kAiFileListScreen, kFileListX, kFileListY, kFileListDepth, onFileListEvent))
        return;
    m->makeTopScreenModal();
    s.fileListOpen = true;
    s.files = aiFileChoices();
    m->clearList(kAiFileListScreen, kAiFileList, 0);
    // Lines are added in the order of s.files because the pick handler looks up the file by line
    // number.
    for (const AiFileChoice& choice : s.files) m->addListLine(kAiFileListScreen, kAiFileList, 0, choice.shown.c_str());
}

// Steps with wrap-around: up from the highest level gives the lowest, and down from the lowest
// gives the highest. A level outside the limits is first pulled to the nearer one.
int stepLevel(int level, int step) {
    int next = std::clamp(level, kFewestComputerHeroLevel, kMostComputerHeroLevel) + step;
    if (next < kFewestComputerHeroLevel) next = kMostComputerHeroLevel;
    if (next > kMostComputerHeroLevel) next = kFewestComputerHeroLevel;
    return next;
}

// The seat is copied and the record sent before closeHeroDialog, which sets editSeat to -1. The
// room's own record is not written here; the change goes out through the update message.
void finishEditor(bool ok) {
    DialogState& s = state();
    SetupRoom* room = s.room;
    const int seat = s.editSeat;
    if (ok && room && room->host && seat >= 0 && seat < kRoomSeats)
        room->sendAll(kSideSettingsCode, SideSettingsUpdate{static_cast<int16_t>(seat), s.sides[seat]}.encode());
    closeHeroDialog();
    backToRoom();
    roomClick();
}

// OK is handled ahead of the host check so that guests can leave; finishEditor sends nothing for
// them. Everything after that check is the host's alone.
void editorEvent(ui::InterfaceEvent& event) {
    game::ScenarioSideSettings* record = editedRecord();
    if (!record || event.kind != ui::kEventClick) return;
    if (event.control == kHeroDialogOk) {
        finishEditor(true);
        return;
    }
    if (!isHost()) return;
    std::vector<std::string> lines;
    switch (event.control) {
        case kHeroDialogCancel: finishEditor(false); return;
        case kHeroLevelDown:
        case kHeroLevelUp:
            roomClick();
            record->heroLevel = static_cast<int16_t>(stepLevel(record->heroLevel, event.control == kHeroLevelUp ? 1 : -1));
            showEditor();
            return;
        case kHeroDialogPicks:
            if (event.index == 0) {
                for (int race = 0; race < rules::heroRevision().races; ++race) lines.emplace_back(heroRaceName(race));
                openRoomPickMenu(lines, onRacePicked, event.x, event.y);
            } else {
                for (int c = 0; c < rules::heroRevision().heroClasses; ++c) lines.emplace_back(heroClassName(c));
                openRoomPickMenu(lines, onClassPicked, event.x, event.y);
            }
            return;
        case kHeroAiFileButton:
            roomClick();
            openFileList();
            return;
        default: return;
    }
}

int onHeroEvent(ui::InterfaceEvent& event) {
    DialogState& s = state();
    if (s.hero == HeroDialog::View) {
        // Any click closes the view, on its one active button or on a disabled one.
        if (event.kind == ui::kEventClick || event.kind == ui::kEventDisabledButton) {
            closeHeroDialog();
            backToRoom();
        }
    } else if (s.hero == HeroDialog::Editor) {
        editorEvent(event);
    }
    return 1;
}

// Answers with this machine's current hero. The query's time stamp is sent back unchanged so that
// the reply can be tied to the question, and the reply goes to the asking slot only.
void answerHeroQuery(SetupRoom& room, int slot) {
    HeroSummary summary = heroSummaryOf(rules::currentHero());
    summary.requesterSlot = static_cast<uint16_t>(slot);
    summary.timeStamp = room.heroQuery.timeStamp;
    room.sendToSlot(slot, kHeroSummaryCode, summary.encode());
}

}  // namespace

// Null for a result other than 0, 1 or 2, which makes showRankingsPicture leave the screen as it
// is.
const char* rankingsPictureName(int result) {
    switch (result) {
        case 0: return "SSMessageGROn.bmp";
        case 1: return "SSMessageGROff.bmp";
        case 2: return "SSMessageGRSome.bmp";
        default: return nullptr;
    }
}

// Entry 0 is always the default AI with an empty file name, so the result is never empty, even
// when the folder holds no files.
std::vector<AiFileChoice> aiFileChoices() {
    std::vector<AiFileChoice> choices{{"", core::gameText(kDefaultAiText)}};
    auto files = std::make_unique<core::FileList>();
    files->scanFilesIntoList(ai::kAiSettingsFolderKind, "*.ai", nullptr, true);
    for (int i = 0; i < files->fileListCount(); ++i) {
        const char* name = files->fileName(i);
        // A longer name would be stored cut in a side record and name another file.
        if (!name || !name[0] || std::strlen(name) > kLongestAiFileName || !bareFileName(name)) continue;
        choices.push_back({name, aiShownName(name)});
    }
    return choices;
}

// Packs a hero record into the fixed-size summary that travels to another machine; openHeroView is
// the reader of this layout.
HeroSummary heroSummaryOf(const rules::HeroRecord& hero) {
    HeroSummary summary;
    // Copies at most one byte less than the field holds and leaves the last byte untouched, so the
    // ending zero of a long name comes from the summary's initial state.
    std::strncpy(summary.name, hero.name(), sizeof summary.name - 1);
    summary.value20 = hero.value348();
    summary.value24 = hero.value352();
    summary.value28 = static_cast<uint16_t>(hero.race());
    summary.value30 = static_cast<uint16_t>(hero.heroClass());
    summary.heroLevel = static_cast<uint16_t>(hero.level());
    summary.experience = hero.experience();
    // Entry 0 carries the portrait number and the four attributes follow at 1 to 4.
    summary.values40[0] = static_cast<uint16_t>(hero.i16(88));
    for (int i = 0; i < 4; ++i) summary.values40[i + 1] = static_cast<uint16_t>(hero.attribute(i));
    // Ten 16-bit values taken six bytes apart, from offset 424 for the first to 478 for the last.
    for (int i = 0; i < 10; ++i) summary.values60[i] = static_cast<uint16_t>(hero.i16(424 + 6 * i));
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // Empty slots are written too, so a skill keeps its slot position and the reader can step
    // through in equal strides.
    for (int slot = 0; slot < rules::HeroRecord::kSkillSlots; ++slot) {
        const rules::SkillSlot skill = hero.skill(slot);
        out.i32(skill.code);
        out.i16(skill.requiredLevel);
        out.i16(skill.level);
    }
    // The smaller of the two sizes is copied, so neither the buffer nor the field is overrun if
    // the slot count and the field ever differ.
    std::memcpy(summary.skills, bytes.data(), std::min(bytes.size(), sizeof summary.skills));
    summary.value168 = static_cast<uint16_t>(hero.heroMode());
    return summary;
}

// Returns -1 for the hero view as well, though it uses the same screen as the editor.
int computerHeroSeat() { return state().hero == HeroDialog::Editor ? state().editSeat : -1; }
const game::ScenarioSideSettings* computerHeroRecord() { return editedRecord(); }

// Fills the dialog from a fresh copy of the room's options, so edits dropped by an earlier Cancel
// do not come back.
void openAdvancedOptions(SetupRoom& room) {
    DialogState& s = state();
    ui::InterfaceManager* m = roomInterface();
    s.room = &room;
    // The setup screen's button is released before anything can fail, so it does not stay pressed
    // when the dialog cannot open.
    setState(kSetupScreen, kAdvancedButton, 0, kStateNormal);
    room.idle = 0;
    if (!m || !openModal(kAdvancedOptionsScreen, 0, 0, kOptionDialogDepth, onAdvancedEvent)) return;
    s.advancedOpen = true;
    s.advanced = room.advanced;
    // Points outside the slider's range are pulled in at once, so the caption, the slider and a
    // later OK agree on the same number.
    s.advanced.tournamentModePoints =
        static_cast<int16_t>(std::clamp<int>(s.advanced.tournamentModePoints, kFewestTournamentPoints, kMostTournamentPoints));
    // The preset belongs to single-player rooms. Clearing it here matters because a set value
    // would freeze every other box while its own box is hidden.
    if (!room.singlePlayer) s.advanced.iAmTheGreatest = 0;
    m->setSliderRange(kAdvancedOptionsScreen, kTournamentPointsSlider, 0, kFewestTournamentPoints, kMostTournamentPoints, 1);
    m->setSliderValue(kAdvancedOptionsScreen, kTournamentPointsSlider, 0, s.advanced.tournamentModePoints);
    setLabel(kAdvancedOptionsScreen, kDialogTitle, 0, roomText(kAdvancedGroup, 0), kCentred);
    for (int box = 0; box < game::kOptionSwitchCount; ++box) {
        m->setControlText(kAdvancedOptionsScreen, kAdvancedBoxes, box, advancedCaption(box).c_str());
        m->setControlState(kAdvancedOptionsScreen, kAdvancedBoxes, box, kStateNormal);
        setLabel(kAdvancedOptionsScreen, kAdvancedLabels, box, "");
    }
    // These two exceptions follow the loop, which sets every box to normal and would otherwise
    // undo them.
    if (!room.singlePlayer) m->setControlState(kAdvancedOptionsScreen, kAdvancedBoxes, kBoxIAmTheGreatest, kStateHidden);
    if (tournamentSwitchOn()) m->setControlState(kAdvancedOptionsScreen, kAdvancedBoxes, kBoxTournament, kStateDisabled);
    m->setControlState(kAdvancedOptionsScreen, kDialogOk, 0, kStateNormal);
    m->setControlState(kAdvancedOptionsScreen, kDialogCancel, 0, room.host ? kStateNormal : kStateHidden);
    m->setControlState(kAdvancedOptionsScreen, kGameSpeedButton, 0, room.host ? kStateNormal : kStateDisabled);
    // The speed is capped at 4, the last line of the speed texts.
    showGameSpeed(std::min<int>(room.gameSpeed, 4));
    showAdvancedBoxes();
    showTournamentPoints();
}

// Works like openAdvancedOptions, with a copy of the switches and their locks. showSwitches comes
// last, as it needs both to decide which boxes are enabled.
void openOptionSwitches(SetupRoom& room) {
    DialogState& s = state();
    ui::InterfaceManager* m = roomInterface();
    s.room = &room;
    setState(kSetupScreen, kSwitchesButton, 0, kStateNormal);
    room.idle = 0;
    if (!m || !openModal(kOptionSwitchesScreen, 0, 0, kOptionDialogDepth, onSwitchesEvent)) return;
    s.switchesOpen = true;
    for (int box = 0; box < game::kOptionSwitchCount; ++box) {
        s.switches.on[box] = room.options.optionSwitch[box];
        s.switches.locked[box] = room.options.optionSwitchLocked[box];
    }
    setLabel(kOptionSwitchesScreen, kDialogTitle, 0, roomText(kSwitchGroup, 0), kCentred);
    m->setControlState(kOptionSwitchesScreen, kDialogOk, 0, kStateNormal);
    m->setControlState(kOptionSwitchesScreen, kDialogCancel, 0, room.host ? kStateNormal : kStateHidden);
    showSwitches();
}

// Notes the seat and time of the request, shows a waiting screen and sends the query. The sheet
// opens only when a summary arrives, so this returns without having shown a hero.
void requestHeroView(SetupRoom& room, int seat) {
    if (seat < 0 || seat >= kRoomSeats) return;
    state().room = &room;
    room.heroViewRequested = 1;
    room.heroViewSeat = seat;
    room.heroViewTime = platform::timeGetTime();
    if (ui::InterfaceManager* m = roomInterface()) {
        // Closed first so that a second request does not stack another waiting screen on the one
        // still open.
        m->closeScreen(kHeroViewWaitScreen);
        if (m->openScreen(kHeroViewWaitScreen, 0, 0, kHeroDialogDepth, nullptr))
            setLabel(kHeroViewWaitScreen, kHeroViewWaitText, 0, roomText(kHeroDialogGroup, kHeroViewTitle), kCentred);
    }
    room.sendAll(kHeroQueryCode, HeroQuery{room.sessionSlotNow(), seat, room.heroViewTime}.encode());
}

// Withdraws the request on this machine only; no message tells the queried player.
void cancelHeroView(SetupRoom& room) {
    room.heroViewRequested = 0;
    closeScreen(kHeroViewWaitScreen);
}

// An open hero dialog is closed before the new seat is stored, since closing resets editSeat. Open
// fields are settled in the copy before the screen is drawn, so the editor never shows an unset
// race, level or class.
void openComputerHeroEditor(SetupRoom& room, int seat) {
    if (seat < 0 || seat >= kRoomSeats) return;
    DialogState& s = state();
    if (s.hero != HeroDialog::None) closeHeroDialog();
    std::copy(std::begin(room.sideSettings), std::end(room.sideSettings), s.sides);
    chooseOpenFields(room, seat, s.sides[seat]);
    s.editSeat = seat;
    openHeroScreen(room, HeroDialog::Editor, kComputerHeroTitle);
    showEditor();
}

void showRankingsPicture(int result) {
    const char* picture = rankingsPictureName(result);
    ui::InterfaceManager* m = roomInterface();
    if (!picture || !m) return;
    if (gfx::Display* d = core::appGlobals().display) {
        // The picture is swapped while the slot is unloaded, and only then is the screen reopened
        // and the control redrawn with it.
        d->unloadGraphic(kRankingsGraphic);
        d->setGraphicImageName(kRankingsGraphic, picture);
        d->loadGraphic(kRankingsGraphic);
    }
    m->closeScreen(kRankingsPictureScreen);
    // Opened without a callback and not made modal; the flag records whether it really opened.
    state().rankingsOpen = m->openScreen(kRankingsPictureScreen, 0, 0, kTopDialogDepth, nullptr);
    if (state().rankingsOpen) m->redrawControl(kRankingsPictureScreen, kRankingsPicture, 0);
}

void closeRankingsPicture() {
    closeScreen(kRankingsPictureScreen);
    state().rankingsOpen = false;
}

// The waiting screen of a hero request does not count as an open dialog here.
bool roomDialogOpen() {
    const DialogState& s = state();
    return s.advancedOpen || s.switchesOpen || s.hero != HeroDialog::None || s.fileListOpen || s.rankingsOpen;
}

// Drops all dialogs without sending, saving or making the room idle. The room pointer is cleared
// last, after which the handlers ignore events.
void closeRoomDialogs() {
    DialogState& s = state();
    if (s.advancedOpen) closeAdvanced();
    if (s.switchesOpen) {
        closeScreen(kOptionSwitchesScreen);
        s.switchesOpen = false;
    }
    if (s.hero != HeroDialog::None) closeHeroDialog();
    if (s.fileListOpen) closeFileList();
    closeRankingsPicture();
    closeScreen(kHeroViewWaitScreen);
    s.room = nullptr;
}

// Returns true when the flow was one of the two handled here, so the caller can deal with the
// others itself. For a query, number is the slot to answer; for an arrived summary it is not used.
bool runDialogFlow(SetupRoom& room, RoomFlow flow, int32_t number) {
    switch (flow) {
        case RoomFlow::HeroQueried:
            answerHeroQuery(room, number);
            return true;
        case RoomFlow::HeroSummaryArrived:
            // A new summary replaces whatever hero dialog is open, including an editor, whose
            // unsent changes are lost.
            if (state().hero != HeroDialog::None) closeHeroDialog();
            openHeroView(room);
            return true;
        default:
            return false;
    }
}

}  // namespace frontend
