/*
 * Turns the setup room's seats into captions and control states for six row screens, and turns
 * clicks on those rows into seat updates and seat requests. An event enters through seatRowEvent,
 * which drops it unless the room is idle, and goes on to the action for the local player's seat or
 * for another seat. Pick menus and the send-away question finish later through handlers, so the
 * seat they concern waits in one shared RowsState and is checked again when the answer comes.
 * rebuildSeatRows opens the row screens and has to run before a refresh can show anything, since
 * refreshSeatRow skips a row whose screen is not open.
 */
#include "frontend/seat_rows.h"

#include <algorithm>

#include "core/game_text.h"
#include "core/revision.h"
#include "frontend/message_screen.h"
#include "frontend/room_dialogs.h"
#include "frontend/room_screen_parts.h"
#include "frontend/setup_room_join.h"
#include "frontend/setup_screen.h"
#include "rules/hero_levels.h"
#include "rules/hero_record.h"
#include "ui/interface_manager.h"

namespace frontend {
namespace {

// These go out in SeatUpdate's `change` field and say which property of the seat the `value`
// beside them sets.
constexpr int kChangeKind = 0, kChangeTeam = 2, kChangeRace = 3, kChangeHandicap = 4, kChangeReady = 5;
constexpr int kStateEnabled = 0, kStateDisabled = 3, kStateHidden = -1;
constexpr int kHelpBoxLabel = 12033, kHelpBoxLines = 3;

// Interface string groups.
constexpr int kRaceGroup = 15, kMoreRacesGroup = 104, kLastRacesGroup = 347, kRandomGroup = 83;
// The handicap menu lists texts 0 to 4 in order and the picked line number is sent as the
// handicap, so the order of the texts is the order of the values.
constexpr int kHandicapGroup = 102, kHandicapCount = 5;
constexpr int kSeatWordsGroup = 103;  // 0 the menu's closing line, 1 a closed seat's caption
constexpr int kLevelNameGroup = 214, kComputerCaptionGroup = 232, kOpenGroup = 355;
constexpr int kOwnHelpGroup = 207, kComputerHelpGroup = 208, kSeatHelpGroup = 209;
constexpr int kQuestionGroup = 287, kAnswerGroup = 285;

// Game texts.
constexpr int kOwnSeatChangeText = 757, kOtherSeatChangeText = 758;
constexpr int kEarlierOwnSeatChangeText = 745, kEarlierOtherSeatChangeText = 746;
// Each of these is the first of three consecutive texts: 1203 stands for 1203, 1204 and 1205.
constexpr int kRefusedText = 1200, kRefusedAloneText = 1203, kEarlierRefusedText = 1140, kEarlierRefusedAloneText = 1143;
constexpr int kRefusalButtonText = 300;

constexpr int kTeamButtonTeams = 4, kBadgeButtonTeams = 5;
constexpr int kScenarioAnyLevel = 8;  // a scenario `aiLevel` that offers one more level line

// None means that no pick is awaited. The pick functions go back to it before they do anything
// else.
enum class MenuKind { None, Race, Handicap, SeatKind };

// What a row shows: captions, control states (enabled, disabled or hidden), the ready mark and
// the badge frame.
struct RowView {
    std::string kindCaption, raceCaption, handicapCaption, teamCaption;
    int raceState = kStateDisabled, handicapState = kStateDisabled, readyState = kStateDisabled;
    int teamState = kStateDisabled, badgeState = kStateDisabled, kindState = kStateDisabled;
    int readyValue = 0;
    int badgeX = 0, badgeY = 0;
    // Compares every field, which is how refreshSeatRow finds out that a row needs no work. A
    // field added here joins the comparison by itself but still has to be written to its control
    // there.
    bool operator==(const RowView&) const = default;
};

// Lives between events: what the rows show now, and what an open menu or question was about when
// it opened.
struct RowsState {
    int sendAwaySeat = -1;     // the seat whose player the host is about to send away
    bool open[kRoomSeats] = {};
    RowView shown[kRoomSeats];       // what each row was last given
    // False forces the next refresh to write the whole row, even when the new view equals the
    // remembered one.
    bool applied[kRoomSeats] = {};
    // The open pick menu.
    MenuKind menu = MenuKind::None;
    int menuSeat = -1;
    // This and the level below are kept from the moment the menu opened, so a picked line is read
    // with the same table that its text came from, even if the local player's seat has changed
    // since.
    bool menuElsewhere = false;
    int32_t menuLevel = 0;
    std::vector<int> menuTableLines;  // seat-kind menu: the table line of each shown line
    std::vector<std::string> menuLines;
};

// One instance, made on the first call and kept until the program ends. It outlasts a single room,
// which is why rebuildSeatRows clears the pending menu and question.
RowsState& rows() {
    static RowsState s;
    return s;
}

bool earlier() { return core::revision().id == core::RevisionId::Earlier; }
bool seatInRange(int seat) { return seat >= 0 && seat < kRoomSeats; }
int rowScreen(int seat) { return kFirstSeatRowScreen + seat; }
SeatKind kindOf(const SetupRoom& room, int seat) { return static_cast<SeatKind>(room.kinds[seat]); }

int32_t localHeroLevel() {
    return std::clamp<int32_t>(rules::currentHero().level(), -1, rules::kTopHeroLevel);
}

// The random race is tested first because its number would otherwise fall through to the race
// groups below. The others are split over three string groups: race 3 is text 3 of the first, race
// 10 is text 2 of the second, and race 17 is text 1 of the third, unless that number is the random
// race. A negative race also reads as random.
std::string raceCaption(int32_t race) {
    if (race == randomRace() || race < 0) return roomText(kRandomGroup, 0);
    if (race < 8) return roomText(kRaceGroup, race);
    if (race < 16) return roomText(kMoreRacesGroup, race - 8);
    return roomText(kLastRacesGroup, race - 16);
}

std::vector<std::string> raceLines() {
    std::vector<std::string> lines;
    // The loop includes randomRace(), so the last line is the random choice and each line's number
    // is the race it stands for. pickValue relies on that and sends the line number unchanged.
    for (int32_t race = 0; race <= randomRace(); ++race) lines.push_back(raceCaption(race));
    return lines;
}

std::string computerCaption(int32_t level) {
    return fillRoomText(roomText(kComputerCaptionGroup, 0), roomText(kLevelNameGroup, level));
}

int seatChangeText(bool ownSeat) {
    if (earlier()) return ownSeat ? kEarlierOwnSeatChangeText : kEarlierOtherSeatChangeText;
    return ownSeat ? kOwnSeatChangeText : kOtherSeatChangeText;
}

// The help box of the setup screen shows one text.
void showHelp(int group, int index) {
    ui::InterfaceManager* m = roomInterface();
    if (!m) return;
    const std::string text = roomText(group, index);
    // The lines after the first are emptied, so nothing of an earlier text stays below the new
    // one.
    for (int line = 0; line < kHelpBoxLines; ++line)
        m->setLabelText(kSetupScreen, kHelpBoxLabel, line, line == 0 ? text.c_str() : "");
}

void setLeaveEnabled(bool enabled) {
    if (ui::InterfaceManager* m = roomInterface())
        m->setControlState(kSetupScreen, kSetupLeaveButton, 0, enabled ? kStateEnabled : kStateDisabled);
}

// Sends one seat update. The local player's own seat carries its slot, hero level and computer
// level; another seat (a computer's) carries no slot and keeps its computer level.
void sendSeatChange(SetupRoom& room, int seat, int change, int value) {
    const bool own = seat == room.localSeat;
    SeatUpdate update;
    update.seat = static_cast<int16_t>(seat);
    update.change = static_cast<int16_t>(change);
    update.value = static_cast<int16_t>(value);
    // -1 stands for no session slot, so an update for a computer's seat does not name this machine
    // as its player.
    update.netSlot = own ? room.sessionSlotNow() : -1;
    update.heroLevel = own ? room.heroLevels[seat] : 0;
    update.computerLevel = static_cast<int16_t>(room.computerLevels[seat]);
    room.sendAll(kSeatUpdateCode, update.encode());
}

void announceSeatChange(SetupRoom& room, bool ownSeat) {
    // The check sits here so that callers need not know whether they run on the host; on a guest
    // the call does nothing.
    if (room.host) room.announceOptionChange(core::gameText(seatChangeText(ownSeat)), 0);
}

// A seat's kind set by the host: no player in it, the computer level given.
void sendSeatKind(SetupRoom& room, int seat, SeatKind kind, int32_t level) {
    SeatUpdate update;
    update.seat = static_cast<int16_t>(seat);
    update.change = kChangeKind;
    update.value = static_cast<int16_t>(kind);
    update.netSlot = -1;
    update.heroLevel = 0;
    update.computerLevel = static_cast<int16_t>(level);
    room.sendAll(kSeatUpdateCode, update.encode());
}

// This machine asks for a seat; the room takes no input until the answer (3000 or 3041).
void requestSeat(SetupRoom& room, int seat) {
    room.idle = 0;  // before sending: on the host the answer runs inside the send
    SeatRequest request;
    request.requesterSlot = room.sessionSlotNow();
    request.seat = static_cast<int16_t>(seat);
    // The whole array is copied, not just the name, so heroName must be at least as large as
    // localName. The last byte is then set to zero, which ends the name even if it filled the
    // array.
    std::copy(room.localName, room.localName + sizeof room.localName, request.heroName);
    request.heroName[sizeof request.heroName - 1] = '\0';
    // Only the upper bound needs a limit before narrowing, as localHeroLevel never returns less
    // than -1.
    request.heroLevel = static_cast<int16_t>(std::min<int32_t>(localHeroLevel(), INT16_MAX));
    room.sendAll(kSeatRequestCode, request.encode(), true);
}

// Menus -----------------------------------------------------------------------------------------

void openMenu(MenuKind kind, int seat, std::vector<std::string> lines, ui::PopupMenuHandler handler, int x, int y) {
    // The menu's kind, seat and lines are stored before the menu opens, because the handler gets
    // only a line number and finds the rest here. Opening another menu replaces them.
    RowsState& s = rows();
    s.menu = kind;
    s.menuSeat = seat;
    s.menuLines = std::move(lines);
    roomClick();
    openRoomPickMenu(s.menuLines, handler, x, y);
}

// A race or handicap menu's seat is still one the chooser may change.
bool menuSeatChangeable(const SetupRoom& room, int seat) {
    // Asked when a line is picked, not when the menu opens, because the room can change in
    // between. If the host opens the race menu of a computer's seat and that seat is closed before
    // the pick, the pick is dropped.
    if (!seatInRange(seat) || !room.idle || room.advanced.iAmTheGreatest) return false;
    if (seat == room.localSeat) return true;
    return room.host && kindOf(room, seat) == SeatKind::Computer;
}

void pickValue(int line, int change) {
    RowsState& s = rows();
    SetupRoom& room = setupRoom();
    const int seat = s.menuSeat;
    s.menu = MenuKind::None;
    if (line < 0 || line >= static_cast<int>(s.menuLines.size()) || !menuSeatChangeable(room, seat)) return;
    const bool own = seat == room.localSeat;
    sendSeatChange(room, seat, change, line);
    if (room.host) announceSeatChange(room, own);
}

void pickRace(int line, int, int, int) { pickValue(line, kChangeRace); }
void pickHandicap(int line, int, int, int) { pickValue(line, kChangeHandicap); }

// The line for taking the seat shows the local player's own name, and a computer line the name of
// its level. The empty text for None is not reached from the menu, as seatKindMenuLines stops at
// the first such result.
std::string seatKindLineText(const SetupRoom& room, const SeatKindResult& result) {
    switch (result.choice) {
        case SeatChoice::TakeSeat: return room.localName;
        case SeatChoice::Computer: return roomText(kLevelNameGroup, result.level);
        case SeatChoice::Open: return roomText(kOpenGroup, 0);
        case SeatChoice::Closed: return roomText(kSeatWordsGroup, 0);
        case SeatChoice::None: break;
    }
    return "";
}

void applySeatKindResult(SetupRoom& room, int seat, const SeatKindResult& result) {
    const bool own = seat == room.localSeat;
    if (result.choice == SeatChoice::None) return;
    if (result.choice == SeatChoice::TakeSeat) {
        // The player already sits there, so there is nothing to ask for.
        if (own) return;
        // The room gives only an open seat to a request: a computer or closed seat is opened first.
        if (kindOf(room, seat) != SeatKind::Open) sendSeatKind(room, seat, SeatKind::Open, -1);
        // Comes after the opening update, since a request that arrived first would still meet a
        // computer or closed seat. Nothing is announced on this path.
        requestSeat(room, seat);
        return;
    }
    const SeatKind kind = result.choice == SeatChoice::Computer ? SeatKind::Computer
                          : result.choice == SeatChoice::Open   ? SeatKind::Open
                                                                : SeatKind::Closed;
    sendSeatKind(room, seat, kind, result.level);
    announceSeatChange(room, own);
    room.becomeIdle();
}

void pickSeatKind(int line, int, int, int) {
    RowsState& s = rows();
    SetupRoom& room = setupRoom();
    const int seat = s.menuSeat;
    s.menu = MenuKind::None;
    if (line < 0 || line >= static_cast<int>(s.menuTableLines.size()) || !seatInRange(seat)) return;
    if (!room.host || !room.idle || room.advanced.iAmTheGreatest) return;
    applySeatKindResult(room, seat, seatKindMenuResult(s.menuElsewhere, s.menuLevel, s.menuTableLines[line]));
}

void openSeatKindMenu(SetupRoom& room, int seat, int x, int y) {
    RowsState& s = rows();
    // True when the local player holds a different seat: with seat 0 held, the menu of seat 2
    // gives true and that of seat 0 false, as does having no seat at all. seatKindMenuLines works
    // out the same condition for itself, and the two must agree or the texts and the picks would
    // use different halves of the table.
    s.menuElsewhere = room.localSeat >= 0 && room.localSeat != seat;
    s.menuLevel = room.playerHeaders[seat].aiLevel;
    s.menuTableLines = seatKindMenuLines(room, seat);
    std::vector<std::string> lines;
    for (int t : s.menuTableLines) lines.push_back(seatKindLineText(room, seatKindMenuResult(s.menuElsewhere, s.menuLevel, t)));
    openMenu(MenuKind::SeatKind, seat, std::move(lines), pickSeatKind, x, y);
}

// A side whose computer level the scenario locks: the button steps the seat's kind instead (a
// player, a computer at the scenario's level, closed, open).
void stepSeatKind(SetupRoom& room, int seat) {
    const bool own = seat == room.localSeat;
    const bool mayTake = room.localSeat < 0;
    roomClick();
    // For a host that holds a seat, another seat goes from computer to closed to open and back to
    // computer. Without a seat, the step from open asks for the seat instead and returns before
    // the announcement. The Human case serves the host's own seat, because otherSeatAction sends a
    // click on another player's seat to the send-away question.
    switch (kindOf(room, seat)) {
        case SeatKind::Human: sendSeatKind(room, seat, SeatKind::Computer, room.computerLevels[seat]); break;
        case SeatKind::Computer: sendSeatKind(room, seat, SeatKind::Closed, room.computerLevels[seat]); break;
        case SeatKind::Closed: sendSeatKind(room, seat, SeatKind::Open, room.computerLevels[seat]); break;
        case SeatKind::Open:
            if (mayTake) {
                requestSeat(room, seat);
                return;
            }
            sendSeatKind(room, seat, SeatKind::Computer, room.computerLevels[seat]);
            break;
    }
    announceSeatChange(room, own);
}

// Ready mark ------------------------------------------------------------------------------------

void closeRefusal(int, int32_t, int isTick) {
    // A tick leaves the message standing; any other call closes it.
    if (!isTick) closeMessageScreen(false);
}

// The host may mark itself ready only when the room could then start.
bool hostMayBeReady(SetupRoom& room, int seat) {
    // Asked with the mark set, as the room will hold it once the update has arrived.
    const uint8_t before = room.seats[seat].ready;
    // This writes to the live seat just for the length of the question. The old mark has to be put
    // back on every path, since the real change comes only with the update that toggleReady sends.
    room.seats[seat].ready = 1;
    const bool may = room.canStartGame();
    room.seats[seat].ready = before;
    return may;
}

void showReadyRefusal(const SetupRoom& room) {
    // sessionPlayerCount is an optional service; when it is not set, the player counts as alone
    // and gets the text for that case.
    const bool many = room.services.sessionPlayerCount && room.services.sessionPlayerCount() > 1;
    const int first = earlier() ? (many ? kEarlierRefusedText : kEarlierRefusedAloneText)
                                : (many ? kRefusedText : kRefusedAloneText);
    showMessageScreen(core::gameText(first), core::gameText(first + 1), core::gameText(first + 2),
                      core::gameText(kRefusalButtonText), nullptr, closeRefusal, 0, false, false, nullptr);
}

// Sends the opposite of the seat's present mark. A host whose room could not start gets the
// refusal message and its mark goes out as 0, so Leave stays enabled. In a one-player room the own
// mark cannot be changed, matching rowView, which shows it as set.
void toggleReady(SetupRoom& room, int seat) {
    const bool own = seat == room.localSeat;
    if (own && room.singlePlayer) return;
    bool ready = !room.seats[seat].ready;
    if (own) {
        if (ready && room.host && !hostMayBeReady(room, seat)) {
            ready = false;
            showReadyRefusal(room);
        }
        setLeaveEnabled(!ready);
    }
    roomClick();
    sendSeatChange(room, seat, kChangeReady, ready ? 1 : 0);
    if (!own) announceSeatChange(room, false);
}

void cycleTeam(SetupRoom& room, int seat, int teams) {
    if (room.teamsLocked || room.seats[seat].teamLocked) return;
    roomClick();
    // The remainder wraps the team round, and the two buttons differ in where: from team 3 the
    // team button gives (3 + 1) % 4 = 0, while the badge button gives (3 + 1) % 5 = 4.
    sendSeatChange(room, seat, kChangeTeam, (room.seats[seat].team + 1) % teams);
    announceSeatChange(room, seat == room.localSeat);
}

// Send-away question ----------------------------------------------------------------------------

void answerSendAway(int answer, int32_t, int isTick) {
    // Ticks must not count as an answer, or the question would close before the player had chosen.
    if (isTick) return;
    closeMessageScreen(false);
    SetupRoom& room = setupRoom();
    RowsState& s = rows();
    const int seat = s.sendAwaySeat;
    // Cleared before acting, so one question sends away one player at most. rebuildSeatRows also
    // sets it to -1, and an answer given after that only closes the question.
    s.sendAwaySeat = -1;
    if (answer == 0 && seatInRange(seat)) sendAwayFromSeat(room, seat);
    // Runs for either answer, since askSendAway stopped the room's input and a refusal has to give
    // it back too.
    room.becomeIdle();
}

void askSendAway(SetupRoom& room, int seat) {
    rows().sendAwaySeat = seat;
    // While this is 0, seatRowEvent ignores the rows, so no second change can start behind the
    // question.
    room.idle = 0;
    roomClick();
    showMessageScreen(roomText(kQuestionGroup, 2).c_str(), roomText(kQuestionGroup, 3).c_str(),
                      roomText(kQuestionGroup, 4).c_str(), roomText(kAnswerGroup, 3).c_str(),
                      roomText(kAnswerGroup, 2).c_str(), answerSendAway, seat, false, false, nullptr);
}

// Row actions -----------------------------------------------------------------------------------

void hostSeatKindButton(SetupRoom& room, int seat, int x, int y) {
    if (room.seats[seat].aiLevelLocked) stepSeatKind(room, seat);
    else openSeatKindMenu(room, seat, x, y);
}

// A click on a row whose seat the chooser changes: its own, or (the host) a computer's.
void seatChangeAction(SetupRoom& room, int seat, int control, int x, int y) {
    // Race and handicap only open a menu here and their update follows when a line is picked; the
    // other controls send theirs at once.
    switch (control) {
        case kSeatRaceButton: openMenu(MenuKind::Race, seat, raceLines(), pickRace, x, y); break;
        case kSeatHandicapButton: {
            std::vector<std::string> lines;
            for (int h = 0; h < kHandicapCount; ++h) lines.push_back(roomText(kHandicapGroup, h));
            openMenu(MenuKind::Handicap, seat, std::move(lines), pickHandicap, x, y);
            break;
        }
        case kSeatReadyBox: toggleReady(room, seat); break;
        case kSeatTeamButton: cycleTeam(room, seat, kTeamButtonTeams); break;
        case kSeatBadgeButton: cycleTeam(room, seat, kBadgeButtonTeams); break;
        case kSeatKindButton:
            if (room.host) {
                hostSeatKindButton(room, seat, x, y);
            } else {
                // A guest gives the seat up.
                roomClick();
                // Only the seat, the kind of change and the hero level are set. Everything else,
                // the new kind in `value` included, goes out with SeatUpdate's defaults, so
                // changing those defaults changes what giving up a seat sends.
                SeatUpdate update;
                update.seat = static_cast<int16_t>(seat);
                update.change = kChangeKind;
                update.heroLevel = 0;
                room.sendAll(kSeatUpdateCode, update.encode());
            }
            break;
        default: break;
    }
}

// A guest can do one thing on a seat that is not its own: ask for an open one while it has none.
// The host gets the seat-kind button on all other seats, but race, handicap and team only on a
// computer's.
void otherSeatAction(SetupRoom& room, int seat, int control, int x, int y) {
    const SeatKind kind = kindOf(room, seat);
    if (!room.host) {
        if (control == kSeatKindButton && room.localSeat < 0 && kind == SeatKind::Open) {
            roomClick();
            requestSeat(room, seat);
        }
        return;
    }
    if (control == kSeatKindButton) {
        if (kind == SeatKind::Human) askSendAway(room, seat);
        else hostSeatKindButton(room, seat, x, y);
        return;
    }
    if (kind == SeatKind::Computer) seatChangeAction(room, seat, control, x, y);
}

// Picks the help text by whose seat it is, who is looking and which control is pointed at. Where
// there is no text the box is restored, so the help of the control pointed at before does not
// stay.
void hoverHelp(const SetupRoom& room, int seat, int control) {
    const SeatKind kind = kindOf(room, seat);
    if (seat == room.localSeat) {
        switch (control) {
            case kSeatRaceButton: return showHelp(kOwnHelpGroup, 0);
            case kSeatHandicapButton: return showHelp(kOwnHelpGroup, 1);
            case kSeatReadyBox: return showHelp(kOwnHelpGroup, 2);
            case kSeatTeamButton:
            case kSeatBadgeButton: return showHelp(kOwnHelpGroup, 4);
            case kSeatKindButton: return showHelp(kOwnHelpGroup, 7);
            default: return restoreHelpBox();
        }
    }
    if (control == kSeatKindButton) {
        if (room.host) {
            switch (kind) {
                case SeatKind::Open: return showHelp(kSeatHelpGroup, 4);
                case SeatKind::Human: return showHelp(kOwnHelpGroup, 6);
                case SeatKind::Computer: {
                    const int32_t level = room.computerLevels[seat];
                    return showHelp(kSeatHelpGroup, level == 4 || level == 5 ? 1 : 5);
                }
                case SeatKind::Closed: return showHelp(kSeatHelpGroup, 0);
            }
        }
        // A guest without a seat gets this text whatever the seat's kind, even though only an open
        // one can be asked for.
        if (room.localSeat < 0) return showHelp(kSeatHelpGroup, 2);
        return restoreHelpBox();
    }
    if (kind == SeatKind::Computer) {
        switch (control) {
            case kSeatRaceButton: return showHelp(kComputerHelpGroup, 0);
            case kSeatHandicapButton: return showHelp(kComputerHelpGroup, 1);
            case kSeatTeamButton:
            case kSeatBadgeButton: return showHelp(kComputerHelpGroup, 3);
            default: break;
        }
    }
    restoreHelpBox();
}

// Works out a row from the room alone and touches no control, so the result can be compared with
// what the row already shows. A null name falls back to the one in the seat's record; the local
// player's own row uses localName in any case.
RowView rowView(const SetupRoom& room, int seat, const char* name) {
    const SetupSeat& record = room.seats[seat];
    const SeatKind kind = kindOf(room, seat);
    const bool own = seat == room.localSeat;
    // The local player's own seat is fixed while its ready mark is set (in a network room).
    const bool ownFree = own && !(record.ready && !room.singlePlayer);
    // Open and closed seats leave the race, handicap and team captions empty, which also wipes
    // what an earlier occupant's row showed.
    const bool shown = kind == SeatKind::Human || kind == SeatKind::Computer;
    bool changeable = false;  // race, handicap and team
    RowView view;
    switch (kind) {
        case SeatKind::Human:
            view.kindCaption = own ? room.localName : name ? name : record.name;
            changeable = ownFree;
            break;
        case SeatKind::Computer:
            view.kindCaption = computerCaption(room.computerLevels[seat]);
            changeable = room.host != 0;
            break;
        case SeatKind::Closed: view.kindCaption = roomText(kSeatWordsGroup, 1); break;
        case SeatKind::Open: view.kindCaption = roomText(kOpenGroup, 0); break;
    }
    if (shown) {
        view.raceCaption = raceCaption(record.race);
        view.handicapCaption = roomText(kHandicapGroup, record.handicap);
        view.teamCaption = std::to_string(record.team);
    }
    const auto enabledIf = [](bool on) { return on ? kStateEnabled : kStateDisabled; };
    // The race and handicap locks bind only the local player's own seat: the host can still change
    // a computer's race when raceLocked is set. The team lock further down holds for computers as
    // well.
    view.raceState = enabledIf(changeable && !(own && record.raceLocked));
    view.handicapState = enabledIf(changeable && !(own && record.handicapLocked));
    // Computers are always ready; in a one-player room every seat that plays counts as ready.
    view.readyValue = kind == SeatKind::Computer || (room.singlePlayer && kind != SeatKind::Open) ||
                      (kind == SeatKind::Human && record.ready);
    // Does not depend on ownFree, unlike the other controls of the own seat: the box has to stay
    // usable while the mark is set, or the player could not take it back.
    view.readyState = enabledIf(kind == SeatKind::Human && own && !room.singlePlayer);
    const bool teamFree = changeable && shown && !record.teamLocked;
    // Teams locked for the whole room hide the team button but only disable the badge, which still
    // shows the seat's colour.
    view.teamState = room.teamsLocked ? kStateHidden : enabledIf(teamFree);
    view.badgeState = enabledIf(teamFree && !room.teamsLocked);
    // The seat-kind button: the host manages every seat; a player its own seat, a seatless guest
    // an open one.
    view.kindState = enabledIf(own ? ownFree : room.host ? true : room.localSeat < 0 && kind == SeatKind::Open);
    // Picks the frame from the badge graphic: colour 3 and team 2 give x = 3 * 25 = 75 and y = 2 *
    // 20 = 40.
    view.badgeX = kind == SeatKind::Closed ? kClosedBadgeX : record.colour * kBadgeWidth;
    view.badgeY = kind == SeatKind::Closed ? 0 : record.team * kBadgeHeight;
    return view;
}

// A row's callback receives only the event, so each seat gets its own function with the number
// built in. The list below must have one entry for each of the kRoomSeats rows.
template <int Seat>
int rowCallback(ui::InterfaceEvent& event) {
    return seatRowEvent(Seat, event);
}

constexpr ui::EventCallback kRowCallbacks[kRoomSeats] = {rowCallback<0>, rowCallback<1>, rowCallback<2>,
                                                         rowCallback<3>, rowCallback<4>, rowCallback<5>};

void setState(ui::InterfaceManager& m, int seat, int control, int state) {
    m.setControlState(rowScreen(seat), control, 0, state);
}
void setCaption(ui::InterfaceManager& m, int seat, int control, const std::string& text) {
    m.setControlText(rowScreen(seat), control, 0, text.c_str());
}

}  // namespace

// Seat-kind menu --------------------------------------------------------------------------------

SeatKindResult seatKindMenuResult(bool seatElsewhere, int32_t e, int line) {
    if (seatElsewhere) {
        const int levelLines = e == kScenarioAnyLevel ? 8 : 7;
        const int32_t firstLevel = e == 0 ? 0 : 1;
        if (line >= 0 && line < levelLines) return {SeatChoice::Computer, firstLevel + line};
        if (line == levelLines) return {SeatChoice::Open, 1};
        if (line == levelLines + 1) return {SeatChoice::Closed, 1};
        return {};
    }
    if (line == 0) return {SeatChoice::TakeSeat, 0};
    if (line >= 1 && line <= 7) return {SeatChoice::Computer, e == 0 ? line - 1 : line};
    if (line == 8) return {SeatChoice::Open, 0};
    if (line == 9) return {SeatChoice::Closed, 0};
    return {};
}

std::vector<int> seatKindMenuLines(const SetupRoom& room, int seat) {
    std::vector<int> lines;
    if (!seatInRange(seat)) return lines;
    const bool elsewhere = room.localSeat >= 0 && room.localSeat != seat;
    const int32_t e = room.playerHeaders[seat].aiLevel;
    // Has no upper bound and ends at the first None, so the table must have no gap: a None in the
    // middle would cut off all lines after it.
    for (int t = 0;; ++t) {
        const SeatKindResult result = seatKindMenuResult(elsewhere, e, t);
        if (result.choice == SeatChoice::None) break;
        // Skips the line but keeps counting, so the numbers stored remain those of the table and
        // pickSeatKind can look them up again.
        if (result.choice == SeatChoice::Computer && (result.level < 0 || result.level > kTopComputerLevel)) continue;
        if (result.choice == SeatChoice::Closed && room.seats[seat].editorSetting2) continue;
        lines.push_back(t);
    }
    return lines;
}

const std::vector<std::string>& seatRowMenuLines() { return rows().menuLines; }

// Does what choosing the line in the popup would do, then closes the popup itself. With no pick
// awaited it only closes the popup.
void pickSeatRowMenu(int line) {
    switch (rows().menu) {
        case MenuKind::Race: pickRace(line, 0, 0, 0); break;
        case MenuKind::Handicap: pickHandicap(line, 0, 0, 0); break;
        case MenuKind::SeatKind: pickSeatKind(line, 0, 0, 0); break;
        case MenuKind::None: break;
    }
    if (ui::InterfaceManager* m = roomInterface()) m->closeScreen(ui::kPopupMenuScreen);
}

// Rows ------------------------------------------------------------------------------------------

void refreshSeatRow(SetupRoom& room, int seat, const char* name) {
    ui::InterfaceManager* m = roomInterface();
    if (!m || !seatInRange(seat) || !m->isScreenOpen(rowScreen(seat))) return;
    const RowView view = rowView(room, seat, name);
    RowsState& s = rows();
    // Saves writing and redrawing a row that has not changed. Code that knows a control differs
    // from the remembered view must clear `applied` first, as seatRowEvent does for clicks.
    if (s.applied[seat] && s.shown[seat] == view) return;
    s.shown[seat] = view;
    s.applied[seat] = true;
    setCaption(*m, seat, kSeatKindButton, view.kindCaption);
    setCaption(*m, seat, kSeatRaceButton, view.raceCaption);
    setCaption(*m, seat, kSeatHandicapButton, view.handicapCaption);
    setCaption(*m, seat, kSeatTeamButton, view.teamCaption);
    setState(*m, seat, kSeatRaceButton, view.raceState);
    setState(*m, seat, kSeatHandicapButton, view.handicapState);
    m->setControlValue(rowScreen(seat), kSeatReadyBox, 0, view.readyValue);
    setState(*m, seat, kSeatReadyBox, view.readyState);
    setState(*m, seat, kSeatTeamButton, view.teamState);
    setState(*m, seat, kSeatBadgeButton, view.badgeState);
    setState(*m, seat, kSeatKindButton, view.kindState);
    m->setControlPictureOffset(rowScreen(seat), kSeatBadgePicture, 0, view.badgeX, view.badgeY);
    m->redrawControl(rowScreen(seat), kSeatBadgePicture, 0);
    // In a network room the local player's ready mark holds it in the room: Leave waits.
    if (seat == room.localSeat && !room.singlePlayer && kindOf(room, seat) == SeatKind::Human)
        setLeaveEnabled(!room.seats[seat].ready);
}

void refreshSeatRows(SetupRoom& room) {
    for (int seat = 0; seat < kRoomSeats; ++seat)
        if (rows().open[seat]) refreshSeatRow(room, seat);
}

// Clears `applied` along with `open`, because a row opened again later has a new screen that must
// be filled even if its seat is unchanged.
void closeSeatRowScreens() {
    RowsState& s = rows();
    ui::InterfaceManager* m = roomInterface();
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        if (m) m->closeScreen(rowScreen(seat));
        s.open[seat] = s.applied[seat] = false;
    }
    s.menu = MenuKind::None;
}

void rebuildSeatRows(SetupRoom& room, int count) {
    RowsState& s = rows();
    // A question or menu from before the rebuild may be about a seat that now has another
    // occupant, so both are forgotten.
    s.sendAwaySeat = -1;
    s.menu = MenuKind::None;
    // Keeps the count within the arrays: 9 becomes 6, and a negative count becomes 0, which closes
    // all the rows.
    count = std::clamp(count, 0, kRoomSeats);
    ui::InterfaceManager* m = roomInterface();
    int seatToTake = -1;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        if (seat >= count) {
            // A row above the room's player count shows a seat that does not exist.
            if (m && s.open[seat]) m->closeScreen(rowScreen(seat));
            s.open[seat] = s.applied[seat] = false;
            continue;
        }
        // A row already on screen is left open and keeps its remembered view. Only a newly opened
        // one is marked as not filled.
        if (m && !m->isScreenOpen(rowScreen(seat))) {
            m->openScreen(rowScreen(seat), kSeatRowX, kSeatRowY + kSeatRowStep * seat, kSeatRowDepth, kRowCallbacks[seat]);
            s.applied[seat] = false;
        }
        s.open[seat] = true;
        // The first seat that qualifies wins; later ones are passed over once seatToTake is set.
        if (room.host && room.singlePlayer && seatToTake < 0 && room.seats[seat].editorSetting1) seatToTake = seat;
    }
    if (room.host) {
        const bool canStart = room.canStartGame();
        if (m) m->setControlState(kSetupScreen, kSetupStartButton, 0, canStart ? kStateEnabled : kStateDisabled);
        // A host whose network room can no longer start must not stay marked ready, so the mark is
        // withdrawn and Leave is freed, as it is disabled while the mark stands.
        if (!canStart && room.localSeat >= 0 && !room.singlePlayer) {
            if (room.seats[room.localSeat].ready) sendSeatChange(room, room.localSeat, kChangeReady, 0);
            setLeaveEnabled(true);
        }
    }
    if (seatToTake >= 0) requestSeat(room, seatToTake);
    if (room.host && room.singlePlayer) {
        for (int seat = 0; seat < count; ++seat) {
            // The seat just asked for is left out, or the player's own seat would be turned into a
            // computer's.
            if (seat == seatToTake || !room.seats[seat].editorSetting2) continue;
            // A locked level stays as the room has it; otherwise the computer starts at level 1.
            const int32_t level = room.seats[seat].aiLevelLocked ? room.computerLevels[seat] : 1;
            sendSeatKind(room, seat, SeatKind::Computer, level);
        }
    }
    // Comes last so that the rows also show what the messages above have already changed in the
    // room.
    refreshSeatRows(room);
}

int seatRowEvent(ui::InterfaceEvent& event) {
    int screen = -1;
    if (ui::InterfaceManager* m = roomInterface()) m->controlAtPoint(event.x, event.y, &screen);
    int seat = screen - kFirstSeatRowScreen;
    // If no row screen lies under the point, the height decides: y = 270 gives (270 - 201) / 31 =
    // 2.
    if (!seatInRange(seat)) seat = (event.y - kSeatRowY) / kSeatRowStep;
    // The test on y is needed besides the range check because integer division rounds toward zero:
    // y = 190 gives -11 / 31 = 0, which would pass for seat 0.
    if (!seatInRange(seat) || event.y < kSeatRowY) return 0;
    return seatRowEvent(seat, event);
}

int seatRowEvent(int seat, ui::InterfaceEvent& event) {
    SetupRoom& room = setupRoom();
    if (!seatInRange(seat)) return 0;
    // A click may have changed a control by itself (a check box toggles): the row is shown anew.
    if (event.kind == ui::kEventClick || event.kind == ui::kEventCheckToggled) rows().applied[seat] = false;
    // Stands after the clearing of `applied` above, so the refresh in this branch really rewrites
    // the box instead of finding the view unchanged.
    if (room.advanced.iAmTheGreatest || !room.idle) {
        // A check box toggles itself: it shows the seat again.
        if (event.kind == ui::kEventCheckToggled) refreshSeatRow(room, seat);
        return 0;
    }
    switch (event.kind) {
        case ui::kEventClick:
        case ui::kEventCheckToggled:
            // A right click only cancels the hero view that the right press below may have asked
            // for, and must not reach the actions that change the seat.
            if (event.flags & ui::kFlagRight) {
                cancelHeroView(room);
                break;
            }
            if (seat == room.localSeat) seatChangeAction(room, seat, event.control, event.x, event.y);
            else otherSeatAction(room, seat, event.control, event.x, event.y);
            // Writes the row from what the room holds now. If the update has not taken effect yet,
            // the old values return, including a check box that had toggled itself.
            refreshSeatRow(room, seat);
            break;
        case ui::kEventRightDown:
            if (kindOf(room, seat) == SeatKind::Human) requestHeroView(room, seat);
            else if (kindOf(room, seat) == SeatKind::Computer) openComputerHeroEditor(room, seat);
            break;
        case ui::kEventHighlightChanged: hoverHelp(room, seat, event.control); break;
        default: return 0;
    }
    return 1;
}

}  // namespace frontend
