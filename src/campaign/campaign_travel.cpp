/*
 * Moves the hero between campaign locations and turns an ambush rolled on the way into a battle.
 * startTravel fills one shared journey state and glides the marker either to the destination,
 * where arriveAtLocation commits the move, or to the midpoint, where openAmbushDialog offers the
 * races. The fight button leads to startAmbushBattle, which saves a pending battle and launches
 * it, or falls back to arriveAtLocation when the battle does not start. The race choice lives in a
 * second shared list that openAmbushDialog rebuilds, so the dialog must come before the battle.
 * Map input is off during the glide, and the callback that ends it turns it on again.
 */
#include "campaign/campaign_travel.h"
#include "campaign/campaign_screen_parts.h"

#include <cstring>
#include <string>

#include "campaign/campaign_battle_map.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_travel_parts.h"
#include "gfx/display.h"
#include "rules/hero_record.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"

namespace campaign {
namespace {

constexpr int kAmbushX = 57, kAmbushY = 35;
constexpr int kLeftAligned = 3;
constexpr int kRaceNameGroups[3] = {277, 278, 349};
constexpr int kRaceNamesPerGroup = 8;
constexpr int kNamedRaces = 24;
constexpr int kWrapFont = 23;
constexpr int kLineStep = 20;
constexpr int kBattleLabelGroup = 316;
// The refusal of a battle that cannot be fought.
constexpr const char* kNoBattleTitle = "Battle";
constexpr const char* kNoBattleText = "This battle cannot be fought.";
constexpr const char* kNoBattleButton = "OK";

// The ambush painter's places.
constexpr int kAmbushNameFont = 36, kAmbushTextFont = 27, kAmbushLabelFont = 34;
constexpr int kAmbushCentreX = 400, kAmbushNameY = 180, kAmbushTextY = 250, kAmbushTextWidth = 300;
constexpr int kAmbushLabelX = 309, kAmbushLabelY = 359;

TravelState& journey() {
    static TravelState state;
    return state;
}

AmbushRaceList& ambushList() {
    static AmbushRaceList list;
    return list;
}

// Moves the hero marker to a map point over the time and calls `done` when it gets there; at
// once when the marker's window is not open or already stands there, so a journey always ends.
void glideMarker(int32_t mapX, int32_t mapY, int durationMs, void (*done)()) {
    int x = 0, y = 0;
    heroMarkerPosition(mapX, mapY, x, y);
    ui::InterfaceManager* m = screenInterface();
    const ui::ScreenRecord* marker = m && m->isScreenOpen(kHeroMarkerScreen) ? m->screenRecord(kHeroMarkerScreen) : nullptr;
    // A slide the manager refuses is handled like a missing one: the marker jumps to its target
    // and `done` runs inside this call. Callers must therefore have the journey state complete
    // before they call.
    if (!marker || (marker->x == x && marker->y == y) || !m->slideScreen(kHeroMarkerScreen, x, y, durationMs, false, done)) {
        if (m && marker) m->moveScreen(kHeroMarkerScreen, x, y);
        done();
    }
}

void departureSound(int from, int to) { playDialogSound(isLandRoute(from, to) ? "Land.wav" : "Sail.wav"); }

void pickAmbushRace(int line, int, int, int) {
    // A line that names no race keeps the earlier choice and makes no click.
    if (!travel::chooseRace(ambushList(), line)) return;
    playCampaignClick();
    travel::showChosenRace(kAmbushScreen, ambushList());
}

void drawCentredLine(const char* line, int y) {
    if (gfx::Display* d = screenDisplay()) d->drawTextCentred(kAmbushTextFont, kAmbushCentreX, y, line);
}

}  // namespace

namespace travel {

void openRacePopup(const AmbushRaceList& list, int x, int y, void (*pick)(int, int, int, int)) {
    std::string lines;
    for (int16_t race : list.races) {
        if (race < 0) break;
        // No entry is skipped before the end of the list, so a popup line's number is also its
        // index in `races`; chooseRace relies on that.
        lines += campaignRaceName(race);
        lines += '\n';
    }
    if (ui::InterfaceManager* m = screenInterface()) m->openPopupMenu(lines.c_str(), x, y, pick, 0, 0, 0);
}

bool chooseRace(AmbushRaceList& list, int line) {
    if (line < 0 || line >= kCampaignRaces || list.races[line] < 0) return false;
    list.chosen = static_cast<int16_t>(line);
    return true;
}

void showChosenRace(int screen, const AmbushRaceList& list) {
    // `chosen` is checked before it is used as an index, and an empty entry gives -1 as well, so
    // the button keeps its text in both cases.
    const int race = list.chosen >= 0 && list.chosen < kCampaignRaces ? list.races[list.chosen] : -1;
    if (race < 0) return;
    if (ui::InterfaceManager* m = screenInterface()) m->setControlText(screen, kRaceChoiceButton, 0, campaignRaceName(race));
}

void drawWrappedLines(const char* text, int wrapFont, int width, int y, void (*draw)(const char*, int)) {
    gfx::Display* d = screenDisplay();
    if (!d || !text || !*text) return;
    char wrapped[4 * kParagraphBytes];
    d->wrapTextToWidth(wrapFont, text, wrapped, sizeof wrapped, width, -1);
    const char* line = wrapped;
    while (true) {
        // The mark is a backslash followed by the letter n, not a newline character, hence the
        // step of 2 past it. From y 250, two texts with one mark between them land at 250 and 270;
        // a mark at the very end adds one empty line.
        const char* mark = std::strstr(line, "\\n");
        draw(std::string(line, mark ? static_cast<size_t>(mark - line) : std::strlen(line)).c_str(), y);
        if (!mark) return;
        line = mark + 2;
        y += kLineStep;
    }
}

bool battleCanStart(int map) {
    // Map -1 is refused here without asking canStartCampaignBattle. The message needs its hook;
    // with none set, the refusal is silent.
    if (map != -1 && canStartCampaignBattle(map)) return true;
    if (const auto show = campaignHooks().showMessage) show(kNoBattleTitle, kNoBattleText, "", "", kNoBattleButton, nullptr, nullptr);
    return false;
}

}  // namespace travel

const char* campaignRaceName(int race) {
    if (race < 0 || race >= kNamedRaces) return "";
    // Eight names to a group: race 10 is entry 2 of group 278, race 23 is entry 7 of group 349.
    return ui::interfaceStringOrEmpty(kRaceNameGroups[race / kRaceNamesPerGroup], race % kRaceNamesPerGroup);
}

AmbushRaceList buildAllyRaceList(int heroRace) {
    AmbushRaceList list;
    for (int16_t& r : list.races) r = -1;
    list.races[0] = static_cast<int16_t>(heroRace);
    int next = 1;
    for (int race = 0; race < kCampaignRaces && next < kCampaignRaces; ++race) {
        // The hero's race already holds entry 0 and is skipped here, so it is not listed twice.
        // For hero race 4, with races 1 and 7 in category 0, the list is 4, 1, 7 and then -1.
        if (race != heroRace && raceAttitudeCategory(race) == 0) list.races[next++] = static_cast<int16_t>(race);
    }
    return list;
}

const TravelState& travelState() { return journey(); }
const AmbushRaceList& ambushRaceList() { return ambushList(); }

void journeyMidpoint(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t& x, int32_t& y) {
    const auto half = [](int32_t a, int32_t b) {
        // The 64-bit values keep the difference from overflowing: -2000000000 and 2000000000 are
        // 4000000000 apart, too much for 32 bits, and give 0. An odd distance rounds towards the
        // smaller point, so 10 and 15 give 12 in either order.
        const int64_t low = a < b ? a : b, high = a < b ? b : a;
        return static_cast<int32_t>(low + (high - low) / 2);
    };
    x = half(ax, bx);
    y = half(ay, by);
}

void travelToLocation(int location, int row) {
    // Looked up into a local, so a row without an action leaves the journey state untouched;
    // startTravel then fetches it again into the shared state.
    LocationAction action;
    if (getLocationAction(location, row, action)) startTravel(location, row);
}

void startTravel(int location, int row) {
    Campaign& c = campaignState();
    TravelState& t = journey();
    t.from = c.currentLocation;
    if (!getLocationAction(location, row, t.row)) return;
    setCampaignStatusText("");
    t.to = t.row.destination;
    t.ambush = AmbushRoll{};
    t.active = true;
    // The index must lie below both the campaign's count and the kMaxAmbushes limit before it
    // selects a record. An index outside counts as no ambush.
    const bool ambushed = rollAmbush(t.from, t.to, t.ambush) >= 0 && t.ambush.ambush >= 0 &&
                          t.ambush.ambush < c.ambushCount && t.ambush.ambush < kMaxAmbushes;
    // Must precede the glide, whose callback may run at once and turn the input back on; the other
    // way round the map would stay locked.
    setCampaignMapInput(false);
    departureSound(t.from, t.to);
    if (!ambushed) {
        // Drops a roll whose index was turned down above, so none of it stays in the journey
        // state.
        t.ambush = AmbushRoll{};
        const bool known = t.to >= 0 && t.to < c.locationCount;
        glideMarker(known ? c.locations[t.to].x : 0, known ? c.locations[t.to].y : 0, kTravelMs, arriveAtLocation);
        return;
    }
    // The journey keeps its own copy of the record, which the dialog's painter and the battle
    // launch both read.
    t.ambushRecord = c.ambushes[t.ambush.ambush];
    const CampaignLocation* a = t.from >= 0 && t.from < c.locationCount ? &c.locations[t.from] : nullptr;
    const CampaignLocation* b = t.to >= 0 && t.to < c.locationCount ? &c.locations[t.to] : nullptr;
    int32_t x = 0, y = 0;
    journeyMidpoint(a ? a->x : 0, a ? a->y : 0, b ? b->x : 0, b ? b->y : 0, x, y);
    // Half the way in half of kTravelMs, so the marker keeps the pace of a full journey.
    glideMarker(x, y, kAmbushTravelMs, openAmbushDialog);
}

void arriveAtLocation() {
    TravelState& t = journey();
    // Location and date change before the save, so the progress is written with the journey
    // completed.
    setCurrentLocation(t.to, true);
    advanceCampaignDate(t.row.travelTime);
    saveCampaignProgress();
    refreshCampaignStatus(false);
    setCampaignMapInput(true);
    t.active = false;
    if (ui::InterfaceManager* m = screenInterface()) m->redrawScreen(kCampaignMapScreen);
}

void openAmbushDialog() {
    setCampaignMapInput(true);
    // A fresh list has `chosen` at 0, so each ambush starts with the hero's own race selected,
    // whatever was picked last time.
    ambushList() = buildAllyRaceList(rules::currentHero().race());
    if (ui::InterfaceManager* m = screenInterface();
        m && m->openScreen(kAmbushScreen, kAmbushX, kAmbushY, kCampaignDialogDepth, ambushDialogEvents)) {
        m->makeTopScreenModal();
        m->setControlState(kAmbushScreen, kAmbushFightButton, 0, 0);
        m->setControlState(kAmbushScreen, kRaceChoiceButton, 0, 0);
        m->setButtonAlignment(kAmbushScreen, kRaceChoiceButton, 0, kLeftAligned);
    }
    travel::showChosenRace(kAmbushScreen, ambushList());
    playDialogSound("Ambush.wav");
}

void startAmbushBattle() {
    Campaign& c = campaignState();
    TravelState& t = journey();
    if (!travel::battleCanStart(t.ambushRecord.map)) {
        // An ambush that cannot be fought lets the journey go on to its end.
        t.ambush = AmbushRoll{};
        // The glide ended at the midpoint, so the marker is placed again once the arrival has set
        // the new current location.
        arriveAtLocation();
        placeHeroMarker();
        return;
    }
    // The saved location of a journey's battle is its destination; the hero waits at the origin.
    PendingBattle& p = c.pending;
    // Cleared first, so that no field of an earlier pending battle survives, such as the location
    // code when the destination is out of range.
    p = PendingBattle{};
    p.kind = kPendingAmbush;
    p.index = t.ambush.ambush;
    copyField(p.code, t.ambushRecord.code);
    p.location = t.ambush.listLocation;
    p.to = t.to;
    p.from = t.from;
    if (t.to >= 0 && t.to < c.locationCount) copyField(p.locationCode, c.locations[t.to].code);
    // Saved before the launch, so the pending battle is already recorded when control passes to
    // it.
    saveCampaignProgress();
    t.active = false;
    // On success the function ends without arriveAtLocation: neither the current location nor the
    // date has moved yet.
    if (startCampaignBattle(t.ambushRecord.map, ambushList().races[ambushList().chosen])) return;
    // The launch failed after all: the journey ends as one without an ambush.
    p = PendingBattle{};
    // The pending battle has to be cleared before this call, because the arrival saves the
    // progress and would write it out again.
    arriveAtLocation();
    placeHeroMarker();
}

int ambushDialogEvents(ui::InterfaceEvent& event) {
    if (event.kind != ui::kEventClick) return 1;
    if (event.control == kRaceChoiceButton) {
        playCampaignClick();
        travel::openRacePopup(ambushList(), event.x, event.y, pickAmbushRace);
    } else if (event.control == kAmbushFightButton) {
        playCampaignClick();
        // The dialog closes before the battle is tried, since that may show the refusal message or
        // leave the map altogether.
        if (ui::InterfaceManager* m = screenInterface()) m->closeScreen(kAmbushScreen);
        setCampaignStatusText(nullptr);
        startAmbushBattle();
    }
    return 1;
}

void drawAmbushDialog() {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    const CampaignAmbush& a = journey().ambushRecord;
    d->drawTextCentred(kAmbushNameFont, kAmbushCentreX, kAmbushNameY, a.name);
    travel::drawWrappedLines(a.description, kWrapFont, kAmbushTextWidth, kAmbushTextY, drawCentredLine);
    d->drawTextRight(kAmbushLabelFont, kAmbushLabelX, kAmbushLabelY, ui::interfaceStringOrEmpty(kBattleLabelGroup, 6));
}

void installCampaignTravelScreens() {
    ui::registerCustomDrawRoutine(kAmbushDraw, [](const ui::CustomDrawRequest&) { drawAmbushDialog(); });
    ui::registerCustomDrawRoutine(kBattleDialogDraw, [](const ui::CustomDrawRequest&) { drawBattleDialog(); });
}

}  // namespace campaign
