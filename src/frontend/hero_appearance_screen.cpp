/*
 * Lets the player choose the portrait, figure, voice, death rule and password of a hero record
 * supplied by the caller. Events lead to setters that write each choice into the record at once;
 * apart from the password, they then run a shared refresh that rebuilds labels, portrait and
 * preview from the record. A single state object holds the record pointer, the open mark and the
 * preview sprites between opening and closing. Ticks advance the preview frame and ask for a
 * redraw, which is carried out by a registered draw routine.
 */
#include "frontend/hero_appearance_screen.h"

#include "core/app_globals.h"
#include "core/dice.h"
#include "core/command_line.h"
#include "core/text_fitting.h"
#include "frontend/create_hero_screen.h"
#include "frontend/hero_appearance_tables.h"
#include "frontend/new_hero_record.h"
#include "audio/sound_engine.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "net/play_services.h"
#include "rules/display_names.h"
#include "rules/hero_password.h"
#include "rules/hero_record.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"

#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace frontend {

namespace {

constexpr int kPreviewCategory = 0;
constexpr int kNotesLines = 5;
constexpr int kVoicePreviewPan = 64;
constexpr int kVoicePreviewVolume = 127;

// The record is borrowed, so it has to outlive the open screen. The figure index is used both for
// the figure tables and for the sprite set; the frame counts within the preview action of that
// figure.
struct AppearanceState {
    rules::HeroRecord* record = nullptr;
    bool open = false;
    std::unique_ptr<gfx::SpriteSet> sprites;
    int figure = 0;
    int frame = 0;
};

AppearanceState& state() {
    static AppearanceState s;
    return s;
}

ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }
void clickSound() { net::playServices().playInterfaceClick(); }

const char* text(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }

int16_t portraitOf(const rules::HeroRecord& record) { return record.i16(kHeroPortraitOffset); }
bool permanentDeath(const rules::HeroRecord& record) { return record.i32(kPermanentDeathOffset) != 0; }
bool tournamentHero(const rules::HeroRecord& record) { return record.raw[kTournamentFlagOffset] != 0; }

// The place of a value in a list, -1 when it is not there.
int placeIn(std::span<const int16_t> list, int value) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == value) return static_cast<int>(i);
    }
    return -1;
}

// The place one step on, the last place below 0 and the first past the end.
int steppedPlace(int place, int step, size_t count) {
    // With five places, stepping 4 by 1 gives 0 and stepping 0 by -1 gives 4. An overshoot lands
    // on the first or last place and is not carried further round. Callers come here only with a
    // place found in the list, so the count is at least one.
    const int next = place + step;
    if (next < 0) return static_cast<int>(count) - 1;
    if (next >= static_cast<int>(count)) return 0;
    return next;
}

// Figure n is registered as animation n of the preview category, which lets the drawing code use
// the figure index directly when it looks up the global animation.
void buildPreviewSprites() {
    AppearanceState& s = state();
    s.sprites = std::make_unique<gfx::SpriteSet>(gfx::kHeroScreenSpriteSlots, gfx::kHeroScreenSpriteBudget);
    s.sprites->setSpriteClipToScreen(true);
    s.sprites->addAnimationCount(kPreviewCategory, heroFigureCount());
    for (int n = 0; n < heroFigureCount(); ++n) {
        s.sprites->registerAnimation(kPreviewCategory, n, heroFigureCode(n), heroFigure(n)->archive);
    }
    // The ramp entries are 16-bit pixels, so they have to be built for the display's own colour
    // layout; without a display the 565 layout is used. They replace the contents of team colour
    // ramp 0.
    const gfx::Display* d = display();
    const std::array<uint16_t, kPreviewRampEntries> ramp = previewColourRamp(d ? d->isRgb555() : false);
    for (int i = 0; i < kPreviewRampEntries; ++i) gfx::teamColourRamps()[0][i] = ramp[static_cast<size_t>(i)];
}

void refreshDeathRule(ui::InterfaceManager& m, const rules::HeroRecord& record) {
    const bool permanent = permanentDeath(record);
    // The two texts are joined with a space and wrapped as one paragraph, so the line break
    // follows the width and not the boundary between the texts.
    const std::string rule = std::string(text(kDeathRuleTextGroup, permanent ? 6 : 0)) + " " +
                             text(kDeathRuleTextGroup, permanent ? 7 : 1);
    core::WrappedLines lines;
    core::wrapText(rule.c_str(), kDeathRuleFont, kDeathRuleWidth, kDeathRuleLines, false, lines);
    for (int i = 0; i < kDeathRuleLines; ++i) m.setLabelText(kHeroAppearanceScreen, kDeathRuleText, i, lines[i]);
    m.setControlText(kHeroAppearanceScreen, kAppearancePick, 1, text(kDeathRuleCaptionGroup, permanent ? 3 : 0));
}

// Controls are touched only while the screen is open, but the figure is looked up whenever a
// record is set. A hero type code that matches no figure leaves the previous figure and frame in
// place.
void refresh() {
    AppearanceState& s = state();
    ui::InterfaceManager* m = interface();
    if (!s.record) return;
    const rules::HeroRecord& record = *s.record;
    if (m && s.open) {
        refreshDeathRule(*m, record);
        if (gfx::Display* d = display()) {
            char portrait[32];
            // The number is padded to two digits, so portrait 7 gives Portrait07.bmp. The name has
            // to be set before the load, which then fetches the newly chosen picture.
            std::snprintf(portrait, sizeof portrait, "Portrait%02d.bmp", portraitOf(record));
            d->setGraphicImageName(kHeroPortraitGraphic, portrait);
            d->loadGraphic(kHeroPortraitGraphic);
        }
        m->redrawControl(kHeroAppearanceScreen, kHeroPortraitPicture, 0);
        const int voice = findVoiceSet(record.unitCode());
        // A unit code that belongs to no voice set shows the name of set 0, and a missing name
        // shows as an empty caption.
        const char* name = rules::voiceDisplayName(voice >= 0 ? voice : 0);
        m->setControlText(kHeroAppearanceScreen, kAppearancePick, 0, name ? name : "");
    }
    const int figure = findHeroFigure(record.heroTypeCode());
    if (figure >= 0) {
        s.figure = figure;
        // Starts the animation again, since the old frame number may lie past the end of another
        // figure's action.
        s.frame = 0;
    }
    if (m && s.open) m->redrawControl(kHeroAppearanceScreen, kHeroPreviewDraw, 0);
}

void setButtons() {
    ui::InterfaceManager* m = interface();
    AppearanceState& s = state();
    if (!m || !s.open || !s.record) return;
    for (int control : {kAppearanceOk, kAppearanceCancel}) m->setControlState(kHeroAppearanceScreen, control, 0, 0);
    m->setControlState(kHeroAppearanceScreen, kAppearancePick, 0, 0);
    for (int index : {0, 1}) {
        m->setControlState(kHeroAppearanceScreen, kAppearancePrevious, index, 0);
        m->setControlState(kHeroAppearanceScreen, kAppearanceNext, index, 0);
    }
    // Only this button depends on the record: for a tournament hero the death rule is fixed and
    // the button is disabled. The click handler and setPermanentDeath test the same flag again.
    m->setControlState(kHeroAppearanceScreen, kAppearancePick, 1, tournamentHero(*s.record) ? 3 : 0);
}

void refreshAndSetButtons() {
    refresh();
    setButtons();
}

// The chosen menu line is used as an index into the race's voice list, so the menu has to list the
// sets in exactly that order.
void pickVoiceSet(int line, int, int, int) { setVoiceSet(line); }
// Here the line number is itself the value to store: 0 for the first line, 1 for permanent death.
void pickDeathRule(int line, int, int, int) { setPermanentDeath(line); }

// Needs a record, which the event handler has checked. A set without a name still adds an empty
// line, so the lines after it keep the same numbers as their places in the list.
void openVoiceMenu(int x, int y) {
    AppearanceState& s = state();
    std::string lines;
    for (int16_t n : raceVoiceSets(s.record->race())) {
        const char* name = rules::voiceDisplayName(n);
        lines += std::string(name ? name : "") + "\n";
    }
    if (ui::InterfaceManager* m = interface()) m->openPopupMenu(lines.c_str(), x, y, pickVoiceSet, 0, 0, 0);
}

void openDeathRuleMenu(int x, int y) {
    // The order carries the meaning: caption 0 comes first and stores 0, caption 3 comes second
    // and stores 1, the same pairing that refreshDeathRule uses for the button.
    const std::string lines = std::string(text(kDeathRuleCaptionGroup, 0)) + "\n" + text(kDeathRuleCaptionGroup, 3) + "\n";
    if (ui::InterfaceManager* m = interface()) m->openPopupMenu(lines.c_str(), x, y, pickDeathRule, 0, 0, 0);
}

// Receives the whole text of the field after each edit key other than F1, so the record follows
// the typing and nothing is left to store when the screen closes.
void storePassword(const char* typed) {
    AppearanceState& s = state();
    if (!s.record) return;
    rules::setHeroPassword(*s.record, typed, core::clockSeed());
}

}  // namespace

// Builds a reddish ramp: red starts at 5 and gains 7/8 of a step per entry, while green and blue
// gain 3/8 on a scale of 31. The masks cut off fractions that would spill into the next channel.
// Entry 8 has red 12, green 3 and blue 3, which is 0xB063 in the 555 layout with its top bit set.
// In the 565 layout green has twice the range, so it becomes 6 and the value is 0x60C3.
std::array<uint16_t, kPreviewRampEntries> previewColourRamp(bool rgb555) {
    std::array<uint16_t, kPreviewRampEntries> ramp{};
    for (uint32_t i = 0; i < kPreviewRampEntries; ++i) {
        const uint32_t blue = (3 * i >> 3) & 0x1F;
        const uint32_t value = rgb555 ? (((896 * i + 5120) & 0x7C00) | ((12 * i) & 0x03E0) | blue | 0x8000)
                                      : (((1792 * i + 10240) & 0xF800) | ((24 * i) & 0x07E0) | blue);
        ramp[i] = static_cast<uint16_t>(value);
    }
    return ramp;
}

void openHeroAppearance(rules::HeroRecord& record) {
    AppearanceState& s = state();
    s.record = &record;
    // The sprites and the draw routine are prepared before the screen opens, so the preview can be
    // drawn as soon as the screen asks for it.
    buildPreviewSprites();
    ui::registerCustomDrawRoutine(kHeroPreviewDraw, drawHeroPreview);
    ui::InterfaceManager* m = interface();
    gfx::Display* d = display();
    if (m) {
        if (d) d->beginFullUpdate();
        s.open = m->openScreen(kHeroAppearanceScreen, 0, 0, kHeroAppearanceDepth, onHeroAppearanceEvent);
        if (s.open) {
            m->makeTopScreenModal();
            rules::loadDisplayNames();
            m->setLabelAlignment(kHeroAppearanceScreen, kAppearanceTitle, 0, 1);
            for (int i = 0; i < kNotesLines; ++i) m->setLabelAlignment(kHeroAppearanceScreen, kAppearanceNotes, i, 0);
            for (int i = 0; i < 4; ++i) m->setLabelAlignment(kHeroAppearanceScreen, kDeathRuleText, i, 0);
            m->setButtonAlignment(kHeroAppearanceScreen, kAppearancePick, 0, 0);
            m->setButtonAlignment(kHeroAppearanceScreen, kAppearancePick, 1, 0);
            m->setLabelText(kHeroAppearanceScreen, kAppearanceTitle, 0, text(kAppearanceTextGroup, 0));
            for (int i = 0; i < kNotesLines; ++i) {
                // Text 0 of the group is the title, so the five note lines take texts 1 to 5.
                m->setLabelText(kHeroAppearanceScreen, kAppearanceNotes, i, text(kAppearanceTextGroup, i + 1));
            }
            m->setControlState(kHeroAppearanceScreen, kPasswordField, 0, 0);
            // The field starts empty whatever the record holds; the stored password is replaced
            // only after an edit key in this field.
            m->setEditFieldText(kHeroAppearanceScreen, kPasswordField, 0, "");
            m->focusEditField(kHeroAppearanceScreen, kPasswordField, 0, true);
        }
        if (d) d->endFullUpdate();
    }
    // Has to follow the opening, because both steps skip the controls while the open mark is
    // false.
    refreshAndSetButtons();
    if (s.open) ui::showScreenHelp(kAppearanceHelpScreen, false);
}

// Can also run when no screen is open, and then only clears the state. The record is let go
// without being freed. The draw routine stays registered, but it draws nothing once the sprites
// are gone.
void closeHeroAppearance() {
    AppearanceState& s = state();
    ui::InterfaceManager* m = interface();
    gfx::Display* d = display();
    if (m && s.open) {
        if (d) d->beginFullUpdate();
        m->closeScreen(kHeroAppearanceScreen);
        if (d) d->endFullUpdate();
    }
    s.open = false;
    s.sprites.reset();
    s.record = nullptr;
}

bool isHeroAppearanceOpen() { return state().open; }

int onHeroAppearanceEvent(ui::InterfaceEvent& event) {
    AppearanceState& s = state();
    ui::InterfaceManager* m = interface();
    // While a popup menu is up, events for this screen are swallowed, ticks included, so the
    // preview stands still until the menu has closed.
    if (!s.open || !s.record || (m && m->isScreenOpen(ui::kPopupMenuScreen))) return 1;
    switch (event.kind) {
        case ui::kEventTick: advancePreview(); return 1;
        case ui::kEventKey:
            if (event.value == kKeyF1Code) ui::showScreenHelp(kAppearanceHelpScreen, true);
            return 1;
        case ui::kEventEditKey:
            if (event.value == kKeyF1Code) {
                ui::showScreenHelp(kAppearanceHelpScreen, true);
            } else if (event.control == kPasswordField && m) {
                storePassword(m->editFieldText(kHeroAppearanceScreen, kPasswordField, 0));
            }
            return 1;
        case ui::kEventClick: break;
        default: return 1;
    }
    switch (event.control) {
        case kAppearancePrevious:
        case kAppearanceNext: {
            clickSound();
            const int step = event.control == kAppearanceNext ? 1 : -1;
            // The arrows come in two pairs under the same control numbers: index 0 steps the
            // portrait and index 1 the figure.
            if (event.index == 0) stepPortrait(step);
            else stepFigure(step);
            break;
        }
        case kAppearanceOk:
        case kAppearanceCancel:
            clickSound();
            // Both buttons only close the screen, since the choices were written to the record as
            // they were made.
            closeHeroAppearance();
            break;
        case kAppearancePick:
            clickSound();
            if (event.index == 0) openVoiceMenu(event.x, event.y);
            else if (!tournamentHero(*s.record)) openDeathRuleMenu(event.x, event.y);
            break;
        default: break;
    }
    return 1;
}

void stepPortrait(int step) {
    AppearanceState& s = state();
    if (!s.record) return;
    rules::HeroRecord& record = *s.record;
    const std::span<const int16_t> list = racePortraits(record.race());
    const int place = placeIn(list, portraitOf(record));
    // A portrait that is not in the race's list is replaced by the race's first one, whichever
    // arrow was pressed.
    const int16_t portrait = place < 0 ? static_cast<int16_t>(firstRacePortrait(record.race()))
                                       : list[static_cast<size_t>(steppedPlace(place, step, list.size()))];
    record.put16(kHeroPortraitOffset, portrait);
    refreshAndSetButtons();
}

void stepFigure(int step) {
    AppearanceState& s = state();
    if (!s.record) return;
    rules::HeroRecord& record = *s.record;
    const std::span<const int16_t> list = raceFigures(record.race());
    const int place = placeIn(list, s.figure);
    if (place >= 0) {
        s.figure = list[static_cast<size_t>(steppedPlace(place, step, list.size()))];
        record.setHeroTypeCode(heroFigureCode(s.figure));
    } else if (!list.empty()) {
        // When the current figure does not belong to the race, only the record is changed here;
        // the refresh below finds the figure again from the new type code.
        record.setHeroTypeCode(heroFigureCode(list.front()));
    }
    refreshAndSetButtons();
}

void setVoiceSet(int index) {
    AppearanceState& s = state();
    if (!s.record) return;
    const std::span<const int16_t> list = raceVoiceSets(s.record->race());
    // The index comes from a menu line, so it is tested against the list before the record is
    // changed.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
    const int n = list[static_cast<size_t>(index)];
    s.record->setUnitCode(voiceSetCode(n));
    if (audio::SoundEngine* engine = audio::soundEngine()) {
        char archive[audio::kSoundNameLength];
        std::snprintf(archive, sizeof archive, "Assets\\Sides\\%s%s.xcr", voiceSet(n)->archive,
                      core::languageSelection().code);
        // The archive has to be switched before the sample is played, because the preview is taken
        // from the custom source. Its name joins the set's archive name with the language code.
        engine->setCustomArchive(archive);
    }
    char sound[32];
    voicePreviewSound(n, sound, sizeof sound);
    audio::playSoundFile(sound, 0, false, static_cast<float>(kVoicePreviewPan), kVoicePreviewVolume, audio::kSourceCustom);
    refreshAndSetButtons();
}

void setPermanentDeath(int value) {
    AppearanceState& s = state();
    // Refuses values other than 0 and 1 as well as tournament heroes, so the click is heard only
    // for a choice that is stored.
    if (!s.record || value < 0 || value > 1 || tournamentHero(*s.record)) return;
    clickSound();
    s.record->put32(kPermanentDeathOffset, value);
    refreshAndSetButtons();
}

int previewFigure() { return state().figure; }
int previewFrame() { return state().frame; }

void advancePreview() {
    AppearanceState& s = state();
    ++s.frame;
    // An action of three frames runs 0, 1, 2 and back to 0. Without sprites the count is 0, which
    // sends the frame back to 0 on every call.
    const int frames = s.sprites ? s.sprites->actionFrameCount(s.sprites->globalAnimationIndex(kPreviewCategory, s.figure),
                                                                 kPreviewAction)
                                 : 0;
    if (s.frame >= frames) s.frame = 0;
    if (ui::InterfaceManager* m = interface(); m && s.open) m->redrawControl(kHeroAppearanceScreen, kHeroPreviewDraw, 0);
}

// Draws the frame that advancePreview or refresh last set; the figure index is turned into the
// sprite set's global animation number on each draw.
void drawHeroPreview(const ui::CustomDrawRequest&) {
    AppearanceState& s = state();
    if (!s.sprites) return;
    const int index = s.sprites->globalAnimationIndex(kPreviewCategory, s.figure);
    gfx::drawSprite(*s.sprites, static_cast<int16_t>(index), kPreviewAction, 0, kPreviewDirection,
                    static_cast<int16_t>(s.frame), kPreviewX, kPreviewY, 0, -1, 0, 0, 0, -1, -1, -1);
}

}  // namespace frontend
