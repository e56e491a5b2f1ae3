/*
 * Builds a new hero in one shared record while the player types a name and picks race, class and
 * looks, then makes it the current hero. openCreateHero resets the record and opens the screen;
 * typing and picking change the record first, and the controls are then refreshed from it.
 * commitNewHero finishes the record, copies it over the current hero, closes the screen and goes
 * on by mode: to the attribute points in a tournament, otherwise to the connection screen, the
 * campaign map or a single battle.
 */
#include "frontend/create_hero_screen.h"

#include "campaign/campaign_map_screen.h"
#include "core/app_globals.h"
#include "core/revision.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "frontend/connection_screen.h"
#include "frontend/front_end.h"
#include "frontend/hero_appearance_screen.h"
#include "frontend/hero_info.h"
#include "frontend/main_menu.h"
#include "frontend/message_screen.h"
#include "frontend/new_hero_record.h"
#include "gfx/display.h"
#include "net/play_services.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"
#include "world/experience.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace frontend {

namespace {

constexpr const char* kNameCharactersReplaced = "~!#$%^&*{}[]:;'\\|<>.,?/@\"`";
constexpr int kNameLength = rules::HeroRecord::kNameSize - 1;
constexpr int kButtonTextGroup = 285;

// Closing the screen clears only the open flag, because commitNewHero still reads the mode and the
// points after it has closed the screen.
struct CreateHeroState {
    bool open = false;
    bool tournament = false;
    int points = -1;
};

CreateHeroState& state() {
    static CreateHeroState s;
    return s;
}

ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }
void clickSound() { net::playServices().playInterfaceClick(); }

const char* text(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }

// The whole field is zeroed first, so no bytes of a longer earlier name remain, and the copy stops
// one byte short of the field's size to keep a terminator.
void setRecordFileName(rules::HeroRecord& record) {
    const std::string safe = rules::safeHeroName(record.name());
    std::memset(record.raw + kFileNameOffset, 0, kFileNameSize);
    std::memcpy(record.raw + kFileNameOffset, safe.data(), std::min<size_t>(safe.size(), kFileNameSize - 1));
}

void refreshDisplay() {
    ui::InterfaceManager* m = interface();
    if (!m || !state().open) return;
    const rules::HeroRecord& hero = newHeroRecord();
    if (gfx::Display* d = display()) {
        char portrait[32];
        std::snprintf(portrait, sizeof portrait, "Portrait%02d.bmp", hero.i16(kHeroPortraitOffset));
        d->setGraphicImageName(kHeroPortraitGraphic, portrait);
        d->loadGraphic(kHeroPortraitGraphic);
    }
    m->redrawControl(kCreateHeroScreen, kHeroPortraitPicture, 0);
    for (int i = 0; i < kHeroAttributes; ++i) {
        m->setLabelAlignment(kCreateHeroScreen, kCreateHeroAttributes, i, 1);
        m->setLabelText(kCreateHeroScreen, kCreateHeroAttributes, i,
                        formatWithNumber(text(kAttributeFormatGroup, i), hero.attribute(i)).c_str());
    }
    m->setControlText(kCreateHeroScreen, kHeroPickButton, 0, heroRaceName(hero.race()));
    m->setControlText(kCreateHeroScreen, kHeroPickButton, 1, heroClassName(hero.heroClass()));
}

// The record is brought in line before the check for an open screen, so the tournament flag and
// the cleaned name are set even when there are no controls to update.
void refreshButtons() {
    rules::HeroRecord& hero = newHeroRecord();
    hero.raw[kTournamentFlagOffset] = state().tournament ? 1 : 0;
    hero.setName(cleanHeroName(hero.name()).c_str());
    ui::InterfaceManager* m = interface();
    if (!m || !state().open) return;
    m->setControlState(kCreateHeroScreen, kCreateHeroBack, 0, state().tournament ? 3 : 0);
    m->setControlState(kCreateHeroScreen, kHeroPickButton, 0, 0);
    m->setControlState(kCreateHeroScreen, kHeroPickButton, 1, 0);
    m->setControlState(kCreateHeroScreen, kCreateHeroLooks, 0, 0);
    m->setControlState(kCreateHeroScreen, kCreateHeroOk, 0, hero.name()[0] ? 0 : 3);
}

void refreshAll() {
    refreshDisplay();
    refreshButtons();
}

std::vector<int>& classOrder() {
    static std::vector<int> order;
    return order;
}

// The comparison goes by bytes, so capitals come before small letters; the stable sort leaves
// classes with equal names in number order.
void sortClasses() {
    std::vector<int>& order = classOrder();
    order.clear();
    for (int c = 0; c < heroClassCount(); ++c) order.push_back(c);
    std::stable_sort(order.begin(), order.end(),
                     [](int a, int b) { return std::strcmp(heroClassName(a), heroClassName(b)) < 0; });
}

void pickRace(int line, int, int, int) {
    const std::vector<int> races = heroRaceList();
    if (line < 0 || static_cast<size_t>(line) >= races.size()) return;
    clickSound();
    setNewHeroRace(races[static_cast<size_t>(line)]);
    refreshAll();
}

void pickClass(int line, int, int, int) {
    const std::vector<int>& classes = sortedClassList();
    if (line < 0 || static_cast<size_t>(line) >= classes.size()) return;
    clickSound();
    setNewHeroClass(classes[static_cast<size_t>(line)]);
    refreshAll();
}

// The menu text holds only names, one to a line, so the handler must look the chosen line up in
// the same list, in the same order.
void openPickMenu(const std::vector<int>& entries, const char* (*name)(int), ui::PopupMenuHandler handler, int x, int y) {
    std::string lines;
    for (int entry : entries) lines += std::string(name(entry)) + "\n";
    clickSound();
    if (ui::InterfaceManager* m = interface()) m->openPopupMenu(lines.c_str(), x, y, handler, 0, 0, 0);
}

void closeCreateHeroScreen() {
    if (ui::InterfaceManager* m = interface()) m->closeScreen(kCreateHeroScreen);
    state().open = false;
}

// Another screen of this one stands over it: its events wait.
bool screenCovered() {
    const ui::InterfaceManager* m = interface();
    return isHeroAppearanceOpen() || (m && (m->isScreenOpen(kMessageScreen) || m->isScreenOpen(ui::kPopupMenuScreen)));
}

// The old saved games, journal and campaign of a hero of this file name.
void deleteOldHeroFiles(const char* fileName) {
    // Without this check an empty name would lead to paths ending in ".zq3" or "Quorvin.".
    if (!fileName[0]) return;
    const std::string folder = core::savedGamesFolder();
    const std::string name = fileName;
    for (const std::string& file : {name + ".zq3", "Quorvin." + name, name + ".journal", name + ".campaign"}) {
        platform::deleteFile(folder + "\\" + file);
    }
}

}  // namespace

// A format of the interface used with one number; a format that asks for anything but one
// integer shows as it stands.
std::string formatWithNumber(const char* format, int value) {
    // snprintf gets exactly one int below, so a format with %s or a second conversion must not
    // reach it. "%d%%" counts as one conversion and is used; "%d/%d" counts as two and comes back
    // unformatted.
    int conversions = 0;
    bool integer = true;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++conversions;
        // Only flags and width digits are stepped over: "%+3d" is accepted, while a precision or a
        // length letter, as in "%ld", makes the format show as it stands.
        const char* q = p + 1;
        while (*q && std::strchr("-+ 0#123456789", *q)) ++q;
        integer = integer && (*q == 'd' || *q == 'i');
    }
    if (conversions != 1 || !integer) return format;
    char out[256];
    std::snprintf(out, sizeof out, format, value);
    return out;
}

std::vector<int> heroRaceList() {
    std::vector<int> races;
    for (int r = 0; r < heroRaceCount(); ++r) races.push_back(r);
    return races;
}

// The order is rebuilt here only when its size differs from the class count; changed names are
// picked up by the fresh sort in openCreateHero.
const std::vector<int>& sortedClassList() {
    if (classOrder().size() != static_cast<size_t>(heroClassCount())) sortClasses();
    return classOrder();
}

const char* heroRaceName(int race) {
    if (race < 0) return "";
    if (race < 8) return text(15, race);
    if (race < 16) return text(104, race - 8);
    return text(347, race - 16);
}

// Classes 0-23 lie eight to a group from group 8 on. Class 13 gives group 8 + 13 / 8 = 9 and index
// 13 % 8 = 5; class 24 gives 11/0.
const char* heroClassName(int heroClass) {
    if (heroClass < 0) return "";
    if (heroClass < 24) return text(8 + heroClass / 8, heroClass % 8);
    return text(11, heroClass - 24);
}

// Null gives an empty name. The cut comes before the replacing, and each replaced character
// becomes one "_", so "A*b?" turns into "A_b_" and a second cleaning changes nothing.
std::string cleanHeroName(const char* typed) {
    std::string name(typed ? typed : "", typed ? strnlen(typed, kNameLength) : 0);
    for (char& c : name) {
        if (c != '\0' && std::strchr(kNameCharactersReplaced, c)) c = '_';
    }
    return name;
}

bool isHeroNameTaken(const char* name) {
    if (!name) return false;
    if (rules::heroArchiveHolds(name)) return true;
    std::string packed;
    for (const char* p = name; *p; ++p) {
        if (*p != ' ') packed += *p;
    }
    struct Reserved {
        int group, first, last;
    };
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    // Each row is a text group with its first and last index. In the Earlier revision the last row
    // ends at -1, so its loop does not run and 355/0 stays allowed.
    const Reserved words[] = {{103, 0, 1}, {214, 0, 7}, {355, 0, earlier ? -1 : 0}};
    for (const Reserved& w : words) {
        for (int i = w.first; i <= w.last; ++i) {
            const char* word = text(w.group, i);
            // Empty texts are passed over, or a name that is empty or all spaces would match them.
            if (word[0] && platform::equalsNoCase(packed, word)) return true;
        }
    }
    return false;
}

// The record is reset and given its first race and class 0 before the interface is checked, so it
// is ready even when no screen can open.
void openCreateHero(bool tournament, int points) {
    CreateHeroState& s = state();
    s.tournament = tournament;
    s.points = points;
    ui::InterfaceManager* m = interface();
    gfx::Display* d = display();
    resetNewHero();
    setNewHeroRace(heroRaceList().front());
    setNewHeroClass(0);
    if (!m) return;
    if (d) d->beginFullUpdate();
    // Opened again (the tutorial or a second route): the screen starts over.
    if (m->isScreenOpen(kCreateHeroScreen)) m->closeScreen(kCreateHeroScreen);
    s.open = m->openScreen(kCreateHeroScreen, 0, 0, kCreateHeroDepth, onCreateHeroEvent);
    if (s.open) {
        m->makeTopScreenModal();
        m->setLabelAlignment(kCreateHeroScreen, kCreateHeroTitle, 0, 1);
        m->setLabelText(kCreateHeroScreen, kCreateHeroTitle, 0, text(kCreateHeroTextGroup, 0));
        m->setEditFieldText(kCreateHeroScreen, kHeroNameField, 0, "");
        m->focusEditField(kCreateHeroScreen, kHeroNameField, 0, true);
        for (int i = 0; i < 3; ++i) m->setLabelText(kCreateHeroScreen, kCreateHeroNotes, i, text(kCreateHeroTextGroup, 2 + i));
        m->setButtonAlignment(kCreateHeroScreen, kHeroPickButton, 0, 0);
        m->setButtonAlignment(kCreateHeroScreen, kHeroPickButton, 1, 0);
        refreshDisplay();
    }
    if (d) d->endFullUpdate();
    sortClasses();
    refreshButtons();
    if (s.open && !tournament) ui::showScreenHelp(kCreateHeroHelpScreen, false);
}

bool isCreateHeroOpen() { return state().open; }
bool createHeroTournament() { return state().tournament; }

int onCreateHeroEvent(ui::InterfaceEvent& event) {
    ui::InterfaceManager* m = interface();
    if (!m || !state().open || screenCovered()) return 1;
    if (event.kind == ui::kEventKey && event.value == kKeyF1Code) {
        ui::showScreenHelp(kCreateHeroHelpScreen, true);
        return 1;
    }
    if (event.kind == ui::kEventEditKey && event.control == kHeroNameField) {
        if (event.value == kKeyF1Code) {
            ui::showScreenHelp(kCreateHeroHelpScreen, true);
            return 1;
        }
        // The typed text goes through the record and back: it is cleaned and stored, the buttons
        // follow the stored name, and the field is rewritten from it, so "Al*" becomes "Al_" while
        // typing.
        const char* typed = m->editFieldText(kCreateHeroScreen, kHeroNameField, 0);
        newHeroRecord().setName(cleanHeroName(typed).c_str());
        refreshButtons();
        m->setEditFieldText(kCreateHeroScreen, kHeroNameField, 0, newHeroRecord().name());
        return 1;
    }
    if (event.kind != ui::kEventClick) return 1;
    switch (event.control) {
        case kCreateHeroOk:
            clickSound();
            if (isHeroNameTaken(newHeroRecord().name())) {
                showMessageScreen(text(kCreateHeroTextGroup, 5), text(kCreateHeroTextGroup, 6),
                                  text(kCreateHeroTextGroup, 7), text(kButtonTextGroup, 0), nullptr, nullptr, 0, false,
                                  true, nullptr);
            } else {
                commitNewHero();
            }
            break;
        case kCreateHeroBack:
            if (state().tournament) break;
            clickSound();
            closeCreateHeroScreen();
            openMainMenu(0, 0);
            break;
        case kHeroPickButton:
            if (event.index == 0) openPickMenu(heroRaceList(), heroRaceName, pickRace, event.x, event.y);
            else if (event.index == 1) openPickMenu(sortedClassList(), heroClassName, pickClass, event.x, event.y);
            break;
        case kCreateHeroLooks:
            clickSound();
            openHeroAppearance(newHeroRecord());
            break;
        default: break;
    }
    return 1;
}

// The order matters: the level is set before initNewHero works on the record, the file name before
// the record is copied and the old files are deleted by that name, and the copy before the current
// hero is stored.
void commitNewHero() {
    CreateHeroState& s = state();
    rules::HeroRecord& hero = newHeroRecord();
    if (s.tournament) {
        hero.raw[kTournamentFlagOffset] = 1;
        // Points below 1 give level 1, and points above the top level give the top level;
        // openAttributePoints still receives the unclamped number.
        hero.setLevel(std::clamp(s.points, 1, static_cast<int>(rules::kTopHeroLevel)));
    }
    initNewHero(hero);
    setRecordFileName(hero);
    rules::currentHero() = hero;
    if (!s.tournament) rules::storeCurrentHero();
    deleteOldHeroFiles(reinterpret_cast<const char*>(hero.raw + kFileNameOffset));
    closeCreateHeroScreen();

    rules::HeroRecord& current = rules::currentHero();
    if (s.tournament) {
        // The current hero is a separate copy, so these values do not reach the new-hero record. A
        // level 5 hero gets the experience of level 5 and, as its next goal, that of level 6.
        const int16_t level = static_cast<int16_t>(current.level());
        current.setExperience(rules::experienceForLevel(level));
        current.setNextLevelExperience(rules::experienceForLevel(static_cast<int16_t>(level + 1)));
        openAttributePoints(true, s.points);
        return;
    }
    core::savePreselectedHero(current.name());
    if (game::gameMode() == game::kMultiplayer) {
        openConnectionScreen();
        return;
    }
    // The campaign and the single battle both follow on the local session, so it starts before
    // either; the multiplayer route has already returned.
    startLocalSession();
    if (game::gameMode() == game::kCampaign) {
        campaign::openCampaignMap(current.name());
        return;
    }
    enterSingleBattle();
}

}  // namespace frontend
