#pragma once
// The options screen of the main menu (screen 281): three pages of ten option rows (game,
// graphics, sound), each row opening a pick menu whose choice goes into the `Preferences` record
// at once; the system information block; OK writes the settings and applies the sound settings,
// Cancel puts back every value the screen found, Credits opens the credits over it.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/interface_event.h"

namespace frontend {

constexpr int kOptionsScreen = 281;
constexpr int kOptionsDepth = 20000;
constexpr int kOptionsOk = 75, kOptionsCancel = 76, kOptionsCredits = 315;
constexpr int kOptionsPageButtons = 239, kOptionsRows = 328, kOptionsPageFrame = 224;
constexpr int kOptionsPageRadioGroup = 9;
constexpr int kOptionsSystemLabels = 12007, kOptionsTitleLabel = 12026;
constexpr int kOptionsRowCount = 10;
constexpr int kMaxSoundtracks = 20;
constexpr const char* kProgramVersionLabel = "1035 MOD";
constexpr const char* kEarlierProgramVersionLabel = "1.03";

enum OptionsPage : int { kGamePage = 0, kGraphicsPage = 1, kSoundPage = 2 };

struct SoundtrackEntry {
    std::string path;
    std::string title;
};

// What the screen keeps while it is open.
struct OptionsScreenState {
    bool active = false;
    bool gammaChanged = false;
    bool eaxFound = false;
    std::string eaxProvider;
    std::string openingMusicFile;
    std::vector<SoundtrackEntry> soundtracks;  // newest first
    int selectedSoundtrack = -1;
    int page = kGamePage;
};
OptionsScreenState& optionsScreenState();

// Opens the screen over nothing (the main menu is closed by its caller).
void openOptionsScreen();
// Writes every setting; with musicCheck and a soundtrack other than the one the screen found,
// the music configuration is read again (the new soundtrack's intro plays); then the interface
// voices take the new volumes.
void applyOptions(bool musicCheck);
// The event callback of screen 281.
int optionsScreenEvent(ui::InterfaceEvent& event);

// The 3D provider scan: the last provider that supports EAX becomes the EAX provider.
void scanEaxProviders();
// The soundtrack files of the music folders whose "SOUNDTRACK" section has a title (the first 20).
void buildSoundtrackList();

// A row's text as the page shows it, and its pick menu's lines (empty: no menu).
std::string optionRowText(int page, int row);
std::vector<std::string> optionRowChoices(int page, int row);
// Stores a picked line of a row's menu (and sets the gamma ramp or the music volume at once).
void pickOption(int page, int row, int line);
// Redraws the rows of a page (its texts and which rows are enabled).
void showOptionsPage(int page);

// The level a stored overall volume shows as (0-4).
int overallVolumeLevel(int volume);

}  // namespace frontend
