/*
 * Shows the current hero's fallen units on two screens that open and close together and share one
 * event handler. Opening raises the display's cache budget, fills the labels from the hero record
 * and marks the hall open. Moving the pointer then changes the selected entry, which decides the
 * name, the place and the large picture. Going back takes off the raise and clears the open mark
 * before control returns to the retinue screen. Only the open mark and the selected index are kept
 * here; unit data is read from the hero record again whenever it is needed.
 */
#include "frontend/hall_of_fallen.h"

#include <cstring>
#include <string>

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "core/app_globals.h"
#include "frontend/main_menu.h"
#include "frontend/retinue.h"
#include "frontend/retinue_screen.h"
#include "frontend/room_screen_parts.h"
#include "game/game_mode.h"
#include "gfx/display.h"
#include "net/play_services.h"
#include "rules/hero_record.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"

namespace frontend {
namespace {

constexpr int kStateNormal = 0, kStateDisabled = 3;
constexpr int kCentred = 1;
constexpr int kHallHelp = 12;
constexpr int kPlaceGroup = 169, kRandomMapPlaceGroup = 38, kRandomMapNameGroup = 83;
constexpr int kHiddenStarImages = 8;
constexpr int kSelectedX = 184, kSelectedY = 478, kSelectedStarsX = 220, kSelectedStarsY = 512;

// Becomes true only once both screens have opened. The event handler ignores whatever arrives
// while it is false, so the closing steps, with their budget decrease, run once for each opening.
bool hallOpen = false;
int selected = -1;

ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }
std::string text(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }

void setLabel(int screen, int id, int line, const std::string& value, bool centred = false) {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    if (centred) m->setLabelAlignment(screen, id, line, kCentred);
    m->setLabelText(screen, id, line, value.c_str());
}

bool validEntry(int e) { return e >= 0 && e < kFallenEntries; }

// Does not check the index: callers test it with validEntry, loop below kFallenEntries, or pass a
// selection that was tested when it was stored.
FallenUnit entry(int e) { return readFallenUnit(rules::currentHero(), e); }

// A field that fills all its bytes leaves no room for a terminator. The zeroed buffer is one byte
// longer, so the copied string still ends.
std::string placeOf(const FallenUnit& unit) {
    char place[kFallenPlaceBytes + 1] = {};
    std::memcpy(place, unit.place, kFallenPlaceBytes);
    return place;
}

std::string nameOf(const FallenUnit& unit) {
    char name[kMemberNameChars + 1] = {};
    std::memcpy(name, unit.stats.name, kMemberNameChars);
    return name;
}

// Takes a signed change: the raise made on opening has to be matched by the same negative amount,
// both when the opening fails and when the player leaves.
void changeCacheBudget(int64_t delta) {
    if (gfx::Display* d = display()) d->cacheBudget += delta;
}

// Needs an interface manager that is not null, which openHallOfFallen has checked. One pass serves
// both screens: the same label number holds the level on the first screen and the battle count on
// the second.
void fillHall() {
    ui::InterfaceManager* m = interface();
    for (int button : {kHallBack, kHallNothingButton}) m->setControlState(kHallScreen, button, 0, kStateNormal);
    setLabel(kHallScreen, kHallTitleLabel, 0, text(kHallTextGroup, 2), true);
    for (int e = 0; e < kFallenEntries; ++e) {
        const FallenUnit unit = entry(e);
        const bool used = unit.inUse != 0;
        m->setControlState(kHallScreen, kFallenEntryButton, e, used ? kStateNormal : kStateDisabled);
        setLabel(kHallScreen, kFallenNameLabel, e, used ? nameOf(unit) : "");
        // The stored level counts from zero, so a unit of level 0 is shown as level 1.
        setLabel(kHallScreen, kFallenValueLabel, e, used ? fillRoomText(text(kHallTextGroup, 0), std::to_string(unit.stats.level + 1)) : "");
        setLabel(kHallSecondScreen, kFallenValueLabel, e, used ? fillRoomText(text(kHallTextGroup, 1), std::to_string(unit.battles)) : "");
        setLabel(kHallSecondScreen, kFallenNumberLabel, e, used ? std::to_string(e + 1) : "");
    }
    for (int line = 0; line < 2; ++line) {
        setLabel(kHallScreen, kSelectedNameLabel, line, "");
        setLabel(kHallScreen, kSelectedPlaceLabel, line, "");
    }
    for (int i = 0; i < kHiddenStarImages; ++i) m->setControlState(kHallScreen, kBigStarImage, i, kStateDisabled);
}

void highlightSound() { audio::playVoice(audio::interfaceVoices()[audio::kHighlightVoice], 0, 0); }

}  // namespace

void openHallOfFallen() {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    installRetinueScreenDraws();
    changeCacheBudget(kHallCacheRaise);
    selected = -1;
    {
        gfx::Display* d = display();
        if (d) d->beginFullUpdate();
        // The second screen is tried only after the first has opened, so a failure leaves at most
        // the first one to close.
        const bool opened = m->openScreen(kHallScreen, 0, 0, kHallDepth, onHallOfFallenEvent) &&
                            m->openScreen(kHallSecondScreen, 0, 0, kHallDepth, onHallOfFallenEvent);
        if (opened) {
            hallOpen = true;
            game::setAfterBattleRetinueOpen(true);
            fillHall();
        }
        if (d) d->endFullUpdate();
        if (!opened) {
            m->closeScreen(kHallScreen);
            changeCacheBudget(-kHallCacheRaise);
            enableRetinueScreen();
            return;
        }
    }
    if (gfx::Display* d = display()) d->setLoadingScreen(false);
    ui::showScreenHelp(kHallHelp, false);
}

bool isHallOfFallenOpen() { return hallOpen; }
int selectedFallen() { return selected; }

void selectFallen(int e) {
    // The range test comes first, so the hero record is not read with a bad index. An unused entry
    // counts as no selection. The index is stored even while the hall is closed; labels and
    // picture change only while it is open.
    selected = validEntry(e) && entry(e).inUse ? e : -1;
    if (!hallOpen) return;
    if (selected < 0) {
        setLabel(kHallScreen, kSelectedNameLabel, 0, "");
        setLabel(kHallScreen, kSelectedPlaceLabel, 0, "");
    } else {
        const FallenUnit unit = entry(selected);
        setLabel(kHallScreen, kSelectedNameLabel, 0, nameOf(unit));
        const std::string place = placeOf(unit);
        const std::string randomMap = text(kRandomMapNameGroup, 0);
        // A place equal to the random map name gets a text of its own; other places are inserted
        // into the general text. When the random map name is missing the comparison is skipped, so
        // an empty place cannot match it.
        setLabel(kHallScreen, kSelectedPlaceLabel, 0,
                 !randomMap.empty() && place == randomMap ? text(kRandomMapPlaceGroup, 0) : fillRoomText(text(kPlaceGroup, 0), place));
    }
    if (ui::InterfaceManager* m = interface()) m->redrawControl(kHallScreen, kSelectedFallenDraw, 0);
}

int onHallOfFallenEvent(ui::InterfaceEvent& event) {
    if (!hallOpen) return 1;
    switch (event.kind) {
        case ui::kEventClick:
            if (event.control != kHallBack) return 1;
            net::playServices().playInterfaceClick();
            changeCacheBudget(-kHallCacheRaise);
            // Cleared before the screens are closed, so an event that arrives during the closing
            // is ignored.
            hallOpen = false;
            selected = -1;
            game::setAfterBattleRetinueOpen(false);
            if (ui::InterfaceManager* m = interface()) {
                m->closeScreen(kHallScreen);
                m->closeScreen(kHallSecondScreen);
            }
            if (gfx::Display* d = display()) {
                d->unloadGraphic(kHallGraphic);
                d->invalidateScreen();
            }
            enableRetinueScreen();
            redrawRetinueScreen();
            return 1;
        case ui::kEventKey:
            if (event.control == kKeyF1) ui::showScreenHelp(kHallHelp, true);
            return 1;
        case ui::kEventHighlightChanged:
            // Pointing at the back button keeps the last selection, while controls other than the
            // entries clear it. An entry without a unit also clears it, and makes no sound.
            if (event.control == kHallBack) {
                highlightSound();
            } else if (event.control == kFallenEntryButton) {
                selectFallen(event.index);
                if (selected >= 0) highlightSound();
            } else {
                selectFallen(-1);
            }
            return 1;
        default: return 1;
    }
}

void drawFallenEntry(int e) {
    if (!validEntry(e)) return;
    const FallenUnit unit = entry(e);
    if (!unit.inUse) return;
    // The ten entries stand in two columns of five: entry 7 is drawn at x 420 and y 136 + 70 * 2 =
    // 276.
    drawRetinueUnitPicture(unit.unitCode, e < 5 ? 165 : 420, 136 + 70 * (e % 5));
}

void drawSelectedFallen() {
    // Opening and leaving both reset the selection to -1, so no large picture appears until the
    // pointer has reached a used entry.
    if (selected < 0) return;
    const FallenUnit unit = entry(selected);
    drawRetinueUnitPicture(unit.unitCode, kSelectedX, kSelectedY);
    drawLevelStars(unit.stats.level, kSelectedStarsX, kSelectedStarsY);
}

}  // namespace frontend
