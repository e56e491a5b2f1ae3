/*
 * Shows the game's settings as pages of rows and carries each pick back into the preferences
 * record. rowOf builds a row afresh from that record, and the row texts, the pick menus and the
 * range check of a pick all come from it, so a line number means the same thing in each. A click
 * on a row opens a menu, onPick hands the line to pickOption, and the page is redrawn. Opening the
 * screen keeps a copy of the preferences; OK saves and applies the current record, while Cancel
 * copies the old one back. The soundtrack list and EAX result live in the shared screen state.
 */
#include "frontend/options_screen.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "audio/music.h"
#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/ini_file.h"
#include "core/revision.h"
#include "core/settings.h"
#include "core/system_info.h"
#include "core/user_folders.h"
#include "frontend/credits_screen.h"
#include "frontend/room_screen_parts.h"
#include "frontend/front_end.h"
#include "gfx/display.h"
#include "rules/text_field.h"
#include "ui/interface_manager.h"

namespace frontend {
namespace {

constexpr int kMusicFolderKind = 2;
constexpr int kLeftAlignment = 3;
constexpr int kStateNormal = 0, kStateDisabled = 3;
constexpr int kPageCaptionGroup = 259;
constexpr int kSystemGroup = 260, kSystemFirst = 4;
constexpr int kTitleGroup = 0, kTitleIndex = 3;
// Interface string groups of the rows.
constexpr int kGameGroup = 263, kValueGroup = 264, kVolumeGroup = 265, kGraphicsGroup = 266, kGraphicsGroup2 = 267;
constexpr int kSoundGroup = 268, kSoundGroup2 = 269, kLevelGroup = 270, kToggleGroup = 274, kTipGroup = 312;
constexpr int kFloatingGroup = 346, kNarrowModes = 171, kWideModes = 258;
constexpr int kOn = 6, kOff = 5;  // entries of group 264
constexpr int kVoiceTexts[2] = {763, 764}, kEarlierVoiceTexts[2] = {751, 752};

OptionsScreenState screen;
// Filled by openOptionsScreen after the provider scan and copied back whole by Cancel.
core::Preferences savedPreferences;

ui::InterfaceManager* interface() { return core::appGlobals().interface; }

std::string text(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }

// Two paths name the same file: equal without regard to case, either separator matching the other.
bool samePath(const char* a, const char* b) {
    // The casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
    // A path that is only the beginning of the other fails at its terminating zero, so the second
    // test is reached with zero only when both end together.
    for (;; ++a, ++b) {
        const char x = *a == '\\' ? '/' : *a, y = *b == '\\' ? '/' : *b;
        if (std::tolower(static_cast<unsigned char>(x)) != std::tolower(static_cast<unsigned char>(y))) return false;
        if (!x) return true;
    }
}

void playClick() { audio::playVoice(audio::interfaceVoices()[audio::kClickVoice], 0, 0); }

// Modes 0 and 1 are entries 0 and 1 of the first group, modes 2 and 3 the same entries of the
// second: mode 3 gives kWideModes, entry 1.
int resolutionEntry(int mode, int& group) {
    group = mode < 2 ? kNarrowModes : kWideModes;
    return mode % 2;
}

// The display modes (0-3) the adapter supports, in mode order.
std::vector<int> supportedModes() {
    std::vector<int> modes;
    const core::SupportedModes& report = core::supportedModes();
    // The report's entries are one higher than the mode numbers used here: mode 0 is read from
    // entry 1.
    for (int mode = 0; mode < 4; ++mode)
        if (report.mode[mode + 1]) modes.push_back(mode);
    return modes;
}

// How a row shows and stores its value.
enum class RowKind { None, Plain, Labelled };
// A row as rowOf builds it for one moment; it holds copies of the texts and is never written back.
// The position in choices is the line number that pickOption receives.
struct Row {
    RowKind kind = RowKind::None;
    int labelGroup = 0, labelIndex = 0;  // Labelled: the format the choice goes into
    std::vector<std::string> choices;
    int line = -1;  // the choice that shows the current value (-1: none)
};

std::vector<std::string> texts(int group, std::initializer_list<int> indices) {
    std::vector<std::string> out;
    for (const int index : indices) out.push_back(text(group, index));
    return out;
}

std::vector<std::string> onOff() { return texts(kValueGroup, {kOn, kOff}); }
// Four choices, off and three levels, so a stored level of 0-3 is itself the line number.
std::vector<std::string> levels() {
    std::vector<std::string> out = {text(kValueGroup, kOff)};
    for (const int index : {5, 6, 7}) out.push_back(text(kLevelGroup, index));
    return out;
}
std::vector<std::string> range(int group, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(text(group, i));
    return out;
}

Row plain(std::vector<std::string> choices, int line) { return Row{RowKind::Plain, 0, 0, std::move(choices), line}; }
Row labelled(int group, int index, std::vector<std::string> choices, int line) {
    return Row{RowKind::Labelled, group, index, std::move(choices), line};
}
int toggleLine(uint8_t value) { return value ? 0 : 1; }

// Single source of what a row offers. The order of the choices here and the value stored by the
// matching case of pickOption must change together. A page or row without a case gives a Row of
// kind None, which rowEnabled takes as disabled.
Row rowOf(int page, int row) {
    const core::Preferences& p = core::preferences();
    if (page == kGamePage) {
        switch (row) {
            // The texts are listed backwards so that the stored help level can serve as the line:
            // level 0 shows entry 2 of the group.
            case 0: return plain(texts(kGameGroup, {2, 1, 0}), p.helpLevel);
            case 1: return labelled(kGameGroup, 3, range(kValueGroup, 5), p.scrollRate - 1);
            case 2: return labelled(kGameGroup, 4, range(kValueGroup, 5), p.gameSpeed);
            case 3: return plain(texts(kGameGroup, {5, 6}), toggleLine(p.defaultGroupMovement));
            case 4: return plain(texts(kToggleGroup, {0, 1}), toggleLine(p.spacebarPauses));
            case 5: return plain(texts(kToggleGroup, {2, 3}), toggleLine(p.rightClickInterface));
            case 6: {
                const int* voices = core::revision().id == core::RevisionId::Earlier ? kEarlierVoiceTexts : kVoiceTexts;
                return plain({core::gameText(voices[0]), core::gameText(voices[1])}, p.systemVoice);
            }
            case 7: return plain(texts(kTipGroup, {2, 3}), toggleLine(p.tipOfTheDay));
            default: return Row{};
        }
    }
    if (page == kGraphicsPage) {
        switch (row) {
            case 0: {
                Row r = labelled(kGraphicsGroup, 0, {}, -1);
                const std::vector<int> modes = supportedModes();
                for (size_t i = 0; i < modes.size(); ++i) {
                    int group = 0;
                    const int entry = resolutionEntry(modes[i], group);
                    r.choices.push_back(text(group, entry));
                    if (modes[i] == p.resolutionSelected) r.line = static_cast<int>(i);
                }
                return r;
            }
            case 1: return labelled(kGraphicsGroup, 1, onOff(), toggleLine(p.shadows));
            case 2: return labelled(kGraphicsGroup, 2, onOff(), toggleLine(p.ambientAnimation));
            case 3: return labelled(kGraphicsGroup, 3, onOff(), toggleLine(p.blood));
            case 4: return labelled(kGraphicsGroup, 4, range(kLevelGroup, 5), p.gammaCorrection);
            case 5: return plain(texts(kFloatingGroup, {0, 1}), toggleLine(p.floatingText));
            case 6: return labelled(kGraphicsGroup, 6, levels(), p.particleEffectLevel);
            case 7: return labelled(kGraphicsGroup, 7, onOff(), toggleLine(p.decals));
            case 8: return labelled(kGraphicsGroup2, 0, levels(), p.lightingEffects);
            case 9: return plain(texts(kGraphicsGroup2, {1, 2}), toggleLine(p.mouseEffects));
            default: return Row{};
        }
    }
    if (page == kSoundPage) {
        switch (row) {
            case 0: return labelled(kSoundGroup, 1, onOff(), toggleLine(p.environmentalSounds));
            case 1: return labelled(kSoundGroup, 2, onOff(), toggleLine(p.footSteps));
            case 2: return labelled(kSoundGroup, 3, range(kVolumeGroup, 5), overallVolumeLevel(p.overallVolume));
            case 3: return labelled(kSoundGroup, 4, range(kVolumeGroup, 5), p.musicVolume);
            case 4: return labelled(kSoundGroup, 5, onOff(), toggleLine(p.combatSounds));
            case 5: return plain(range(kSoundGroup2, 3), p.unitSpeech);
            case 6: return labelled(kSoundGroup, 6, onOff(), toggleLine(p.eaxOn));
            case 7: return plain(texts(kSoundGroup2, {3, 4}), toggleLine(p.victoryDefeatBuildup));
            case 8: return plain(texts(kSoundGroup2, {5, 6}), toggleLine(p.heroHeartbeat));
            case 9: {
                // The selected line comes from the screen state, not from the stored path, so
                // buildSoundtrackList and pickOption have to keep it in step. At -1 the row is
                // blank.
                Row r = plain({}, screen.selectedSoundtrack);
                for (const SoundtrackEntry& entry : screen.soundtracks) r.choices.push_back(entry.title);
                return r;
            }
            default: return Row{};
        }
    }
    return Row{};
}

// Guards both the pick menu and pickOption, so a disabled row can neither open a menu nor be
// stored. The EAX row depends on the last provider scan as well as on the simple sound switch; the
// other rows need only be known to rowOf.
bool rowEnabled(int page, int row) {
    if (page == kGamePage && row >= 8) return false;
    if (page == kSoundPage && row == 6) return screen.eaxFound && !core::switches().simpleSound;
    return rowOf(page, row).kind != RowKind::None;
}

uint8_t onFromLine(int line) { return line == 0 ? 1 : 0; }

// A higher setting gives a lower level: 0 passes 65535 and 4 passes 65535 - 32764 = 32771, the
// same for all three level arguments. Without a display nothing happens.
void setGamma(int value) {
    const int level = 65535 - 8191 * value;
    if (gfx::Display* display = core::appGlobals().display) display->setGammaRamp(level, level, level, 0);
}

// Callback of the pick menu; page and row are the values given to openPopupMenu. A negative line
// stores nothing. The redraw is needed because the row's text contains the choice just changed.
void onPick(int line, int page, int row, int) {
    if (line < 0) return;
    pickOption(page, row, line);
    showOptionsPage(page);
}

// Puts a line break between entries and none at the end, so the menu has exactly one line per
// choice and its line numbers match the choices.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
    return joined;
}

// Filter for the folder scan: a file that fails to load or has no title is left out.
bool hasSoundtrackTitle(const char* path) {
    core::IniFile ini(0);
    return ini.loadIniFile(path) && !ini.getIniValue("SOUNDTRACK", "Title", "").empty();
}

// Leaves the preferences alone, so the caller must have saved or restored them first. Clearing
// active makes optionsScreenEvent ignore whatever event still arrives.
void closeScreen() {
    if (ui::InterfaceManager* manager = interface()) manager->closeScreen(kOptionsScreen);
    screen.soundtracks.clear();
    screen.selectedSoundtrack = -1;
    screen.active = false;
}

}  // namespace

OptionsScreenState& optionsScreenState() { return screen; }

int overallVolumeLevel(int volume) {
    if (volume <= 0) return 0;
    if (volume <= 30) return 1;
    if (volume <= 60) return 2;
    if (volume <= 90) return 3;
    return 4;
}

std::string optionRowText(int page, int row) {
    const Row r = rowOf(page, row);
    // A stored value can lie outside the choices, for example a game speed of 7 with five choices;
    // it then shows as an empty choice instead of indexing past the list.
    const std::string choice =
        r.line >= 0 && static_cast<size_t>(r.line) < r.choices.size() ? r.choices[static_cast<size_t>(r.line)] : "";
    if (r.kind == RowKind::Labelled) return fillRoomText(text(r.labelGroup, r.labelIndex), choice);
    return choice;
}

// Labelled rows repeat the full row text on each line. Order and count stay those of the choices,
// so a picked line can go to pickOption unchanged.
std::vector<std::string> optionRowChoices(int page, int row) {
    if (!rowEnabled(page, row)) return {};
    const Row r = rowOf(page, row);
    if (r.kind != RowKind::Labelled) return r.choices;
    std::vector<std::string> lines;
    for (const std::string& choice : r.choices) lines.push_back(fillRoomText(text(r.labelGroup, r.labelIndex), choice));
    return lines;
}

// Changes the record in memory only; applyOptions does the saving. The row is built again here to
// check the line against the current choices, and that check is what allows the resolution and
// soundtrack cases to index their lists directly.
void pickOption(int page, int row, int line) {
    if (!rowEnabled(page, row)) return;
    const Row r = rowOf(page, row);
    if (line < 0 || static_cast<size_t>(line) >= r.choices.size()) return;
    core::Preferences& p = core::preferences();
    const auto index = static_cast<int16_t>(line);
    const uint8_t on = onFromLine(line);
    // Page and row become one number: sound row 3 is 2 * 10 + 3 = 23. Two rows cannot collide,
    // since rowEnabled has already refused rows outside 0-9.
    switch (page * kOptionsRowCount + row) {
        case 0: p.helpLevel = index; break;
        case 1: p.scrollRate = static_cast<int16_t>(line + 1); break;
        case 2: p.gameSpeed = index; break;
        case 3: p.defaultGroupMovement = on; break;
        case 4: p.spacebarPauses = on; break;
        case 5: p.rightClickInterface = on; break;
        case 6: p.systemVoice = index; break;
        case 7: p.tipOfTheDay = on; break;
        case 10: p.resolutionSelected = static_cast<int16_t>(supportedModes()[static_cast<size_t>(line)]); break;
        case 11: p.shadows = on; break;
        case 12: p.ambientAnimation = on; break;
        case 13: p.blood = on; break;
        case 14:
            p.gammaCorrection = index;
            // The ramp changes while the screen is still open, so the flag records that Cancel has
            // to set it back.
            setGamma(index);
            screen.gammaChanged = true;
            break;
        case 15: p.floatingText = on; break;
        case 16: p.particleEffectLevel = index; break;
        case 17: p.decals = on; break;
        case 18: p.lightingEffects = static_cast<uint8_t>(line); break;
        case 19: p.mouseEffects = on; break;
        case 20: p.environmentalSounds = on; break;
        case 21: p.footSteps = on; break;
        case 22: p.overallVolume = static_cast<int16_t>(line * 30); break;
        case 23:
            p.musicVolume = index;
            audio::setMusicVolume(index);
            break;
        case 24: p.combatSounds = on; break;
        case 25: p.unitSpeech = static_cast<uint8_t>(line); break;
        case 26: p.eaxOn = on; break;
        case 27: p.victoryDefeatBuildup = on; break;
        case 28: p.heroHeartbeat = on; break;
        case 29:
            // Both the path and the selected line are set: the path is what is saved and compared
            // in applyOptions, the line is what the row displays.
            rules::copyTextField(p.musicIniFile, sizeof p.musicIniFile, screen.soundtracks[static_cast<size_t>(line)].path.c_str());
            screen.selectedSoundtrack = line;
            break;
        default: break;
    }
}

// A page outside the three is ignored and the current one stays. The page number is remembered
// even without an interface manager, because row clicks are resolved against it.
void showOptionsPage(int page) {
    if (page < kGamePage || page > kSoundPage) return;
    screen.page = page;
    ui::InterfaceManager* manager = interface();
    if (!manager) return;
    // All ten rows are written on every page. Rows a page does not use, such as 8 and 9 of the
    // game page, get an empty text and the disabled state, which wipes what the previous page left
    // there.
    for (int row = 0; row < kOptionsRowCount; ++row) {
        manager->setControlText(kOptionsScreen, kOptionsRows, row, optionRowText(page, row).c_str());
        manager->setControlState(kOptionsScreen, kOptionsRows, row, rowEnabled(page, row) ? kStateNormal : kStateDisabled);
    }
}

// Writes into the preferences as well as the screen state, so openOptionsScreen runs it before
// taking the copy for Cancel; otherwise Cancel would bring back the values from before the scan.
void scanEaxProviders() {
    core::Preferences& p = core::preferences();
    screen.eaxFound = false;
    screen.eaxProvider.clear();
    audio::SoundEngine* engine = audio::soundEngine();
    if (!core::switches().simpleSound && engine) {
        engine->restart3DProviderList();
        const int count = engine->enumerate3DProviders();
        const char* endMark = core::gameText(audio::kTextEndOfProviders);
        for (int i = 0; i < count; ++i) {
            const char* name = engine->nextWorking3DProvider();
            // Null and empty names and the end-of-list text are passed over, not taken as the end,
            // so the loop always makes count calls.
            if (!name || !*name || (endMark && std::strcmp(name, endMark) == 0)) continue;
            if (!engine->providerSupportsEax(name)) continue;
            screen.eaxFound = true;
            // The loop goes on after a match, so a later provider replaces an earlier one. The
            // name is cut to kProviderNameLength characters.
            screen.eaxProvider.assign(name, std::min(std::strlen(name), static_cast<size_t>(audio::kProviderNameLength)));
            p.eaxAvailable = 1;
            rules::copyTextField(p.provider3D, sizeof p.provider3D, screen.eaxProvider.c_str());
        }
    }
    // Without an EAX provider the option stays off.
    if (!screen.eaxFound) {
        // Also reached when simple sound is on or there is no sound engine, because the scan is
        // then skipped and eaxFound is still false.
        p.eaxAvailable = 0;
        p.eaxOn = 0;
    }
}

void buildSoundtrackList() {
    screen.soundtracks.clear();
    screen.selectedSoundtrack = -1;
    auto files = std::make_unique<core::FileList>();
    files->scanFilesIntoList(kMusicFolderKind, "*.ini", hasSoundtrackTitle, false);
    // The limit applies to the files the scan listed, before they are opened again for their
    // titles.
    const int count = std::min<int>(files->fileListCount(), kMaxSoundtracks);
    for (int i = 0; i < count; ++i) {
        const char* path = files->fileListPath(i);
        if (!path) continue;
        core::IniFile ini(0);
        if (!ini.loadIniFile(path)) continue;
        const core::HeapString title = ini.getIniValue("SOUNDTRACK", "Title", "");
        if (title.empty()) continue;
        // Inserting at the front reverses the scan order: files A, B, C end up as C, B, A.
        screen.soundtracks.insert(screen.soundtracks.begin(), SoundtrackEntry{path, title.c_str()});
    }
    // The selection is looked up only now, since each insertion at the front shifts the positions.
    // If the stored path is not in the list, the selection stays -1 and the preference is kept.
    const char* chosen = core::preferences().musicIniFile;
    for (size_t i = 0; i < screen.soundtracks.size(); ++i) {
        if (samePath(screen.soundtracks[i].path.c_str(), chosen)) {
            screen.selectedSoundtrack = static_cast<int>(i);
            break;
        }
    }
}

// The comparison is with the soundtrack in force when the screen opened, so picking another and
// then returning to the first does not restart the music. A difference in case or separators does
// not count as a change.
void applyOptions(bool musicCheck) {
    core::saveOptions();
    if (musicCheck && !samePath(core::preferences().musicIniFile, screen.openingMusicFile.c_str()))
        audio::readMusicConfig(true);
    audio::applyInterfaceVolumes();
}

void openOptionsScreen() {
    ui::InterfaceManager* manager = interface();
    gfx::Display* display = core::appGlobals().display;
    if (display) display->beginFullUpdate();
    screen.openingMusicFile = core::preferences().musicIniFile;
    scanEaxProviders();
    // Taken after the scan and before any pick can happen, so it holds the scan's EAX values
    // together with the player's old settings.
    savedPreferences = core::preferences();
    // Set before openScreen, because the event callback does nothing while the screen is inactive.
    screen.active = true;
    screen.gammaChanged = false;
    if (manager && manager->openScreen(kOptionsScreen, 0, 0, kOptionsDepth, optionsScreenEvent)) {
        for (int i = 0; i < 3; ++i) {
            manager->setControlState(kOptionsScreen, kOptionsPageButtons, i, kStateNormal);
            manager->setControlText(kOptionsScreen, kOptionsPageButtons, i, text(kPageCaptionGroup, i).c_str());
        }
        // This enables all ten rows, so it must come before showOptionsPage, which disables those
        // the page lacks.
        for (int row = 0; row < kOptionsRowCount; ++row) {
            manager->setControlState(kOptionsScreen, kOptionsRows, row, kStateNormal);
            manager->setButtonAlignment(kOptionsScreen, kOptionsRows, row, kLeftAlignment);
        }
        buildSoundtrackList();
        showOptionsPage(kGamePage);
        manager->setControlState(kOptionsScreen, kOptionsPageFrame, 0, kStateNormal);
        manager->selectRadioButton(kOptionsScreen, kOptionsPageRadioGroup, 0);
        // The system information: processor, memory and the version label.
        const core::SystemInfo info(false);
        std::string processor = info.cpuType;
        // The space is added only when both parts are present, so a missing processor name leaves
        // no leading blank.
        if (!info.cpuSpeed.empty()) processor += (processor.empty() ? "" : " ") + info.cpuSpeed;
        const char* version = core::revision().id == core::RevisionId::Earlier ? kEarlierProgramVersionLabel : kProgramVersionLabel;
        const std::string values[3] = {processor, std::to_string(info.memory), version};
        // Value i goes into format entry 4 + i of the group: processor, memory, then version.
        for (int i = 0; i < 3; ++i) {
            manager->setLabelText(kOptionsScreen, kOptionsSystemLabels, i,
                                  fillRoomText(text(kSystemGroup, kSystemFirst + i), values[i]).c_str());
            manager->setLabelAlignment(kOptionsScreen, kOptionsSystemLabels, i, 1);
        }
        manager->setLabelText(kOptionsScreen, kOptionsTitleLabel, 0, text(kTitleGroup, kTitleIndex).c_str());
        manager->setLabelAlignment(kOptionsScreen, kOptionsTitleLabel, 0, 1);
        for (const int control : {kOptionsOk, kOptionsCancel, kOptionsCredits})
            manager->setControlState(kOptionsScreen, control, 0, kStateNormal);
    } else {
        // Without an interface manager, or if the screen fails to open, the state is still filled,
        // so the row functions work on a current list.
        buildSoundtrackList();
    }
    if (display) display->endFullUpdate();
}

// Returns 1 on every path. OK and Cancel differ only in what happens to the settings; closing the
// screen and opening the main menu are shared.
int optionsScreenEvent(ui::InterfaceEvent& event) {
    if (!screen.active) return 1;
    ui::InterfaceManager* manager = interface();
    gfx::Display* display = core::appGlobals().display;
    if (event.kind == ui::kEventClick && (event.control == kOptionsOk || event.control == kOptionsCancel)) {
        playClick();
        if (display) display->beginFullUpdate();
        if (event.control == kOptionsOk) {
            const core::Preferences& p = core::preferences();
            if (audio::SoundEngine* engine = audio::soundEngine()) {
                // The provider is selected first, and the EAX calls that follow are made only if
                // the scan found one. When the option is off, the environment is set to -1 before
                // EAX is disabled.
                engine->select3DProvider(p.provider3D);
                if (p.eaxAvailable) {
                    if (p.eaxOn == 0) engine->setEaxEnvironment(-1);
                    engine->setEaxEnabled(p.eaxOn != 0);
                }
            }
            applyOptions(true);
        } else {
            const bool gammaChanged = screen.gammaChanged;
            // Restores all fields in one copy, whichever rows were changed. The gamma ramp lies
            // outside the record, so it is set again separately, and only if a pick had altered
            // it.
            core::preferences() = savedPreferences;
            if (gammaChanged) setGamma(savedPreferences.gammaCorrection);
        }
        closeScreen();
        openMainMenu(0, 1);
        if (display) display->endFullUpdate();
    } else if (event.kind == ui::kEventClick && event.control == kOptionsCredits) {
        playClick();
        openCreditsScreen();
    } else if (event.kind == ui::kEventClick && event.control == kOptionsRows) {
        playClick();
        // The control index is the row on the current page. A disabled row, or a soundtrack row
        // with no soundtracks, gives no lines and so opens no menu.
        const std::vector<std::string> lines = optionRowChoices(screen.page, event.index);
        if (manager && !lines.empty())
            manager->openPopupMenu(joinLines(lines).c_str(), event.x, event.y, onPick, screen.page, event.index, 0);
    } else if (event.kind == ui::kEventRadioChosen && event.control == kOptionsPageRadioGroup) {
        playClick();
        // The index of the chosen radio button is used directly as the page number.
        showOptionsPage(event.index);
    }
    return 1;
}

}  // namespace frontend
