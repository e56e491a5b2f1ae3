#pragma once
// The scenario list: the ".SCN" files of the scenario folders that the setup room offers for a
// battle and the editor for opening, filtered by map width and number of player sides, each with
// a display title, optionally sorted by title and headed by an entry for a random map. Also the
// display title of a scenario by name and the description lines of the objectives window.
#include "core/user_folders.h"

#include <cstdint>

namespace frontend {

constexpr int kScenarioTitleSize = 40;        // 39 characters and the terminator
constexpr int kRandomMapTitleText = 287;      // game text: the random-map entry's title and name
constexpr int kScenarioDescriptionLines = 20;
constexpr int kScenarioDescriptionLineSize = 256;
constexpr int kScenarioDescriptionFileLine = 127;  // characters of a line read from a text file

// Filter flags of the list.
enum ScenarioListFlags : uint16_t {
    kListWidth64 = 0x0001,
    kListWidth128 = 0x0002,
    kListWidth192 = 0x0004,
    kListWidth256 = 0x0008,
    kListWidthMask = 0x000F,
    kListPlayers2 = 0x0010,  // up to kListPlayers6 = 0x0100, one bit for each number of sides
    kListPlayersMask = 0x01F0,
    kListSortByTitle = 0x0200,
    kListRandomMapEntry = 0x0400,
    kListWidth384 = 0x0800,  // only together with one of the other width bits
};

class ScenarioList : public core::FileList {
public:
    ScenarioList() = default;
    ~ScenarioList() override = default;
    // Clears the titles and the entries.
    void clearFileList() override;

    uint16_t filterFlags() const { return flags_; }
    const char* titleAt(int index) const;  // null when out of range

private:
    friend int buildScenarioList(ScenarioList& list, uint16_t flags);
    void takeTitles();
    void sortByTitle();
    void putRandomMapEntryInFront();

    uint16_t flags_ = 0;
    char titles_[kMaxEntries][kScenarioTitleSize] = {};
};

// The program's list; built empty before the program starts.
ScenarioList& scenarioList();
// The flags that scenarioFileFilter applies; buildScenarioList sets them.
uint16_t& scenarioFilterFlags();

// Rescans with the flags the list last used; result 1.
int refreshScenarioList(ScenarioList& list);
// Stores the flags, rescans, sets the titles, sorts and adds the random-map entry; result 1.
int buildScenarioList(ScenarioList& list, uint16_t flags);
const char* scenarioTitle(const ScenarioList& list, int index);  // null when out of range
// The first entry whose title equals the text without regard to case, or -1.
int findScenarioByTitle(const ScenarioList& list, const char* title);
int scenarioListCount(const ScenarioList& list);

// Whether a scenario file passes the size and player filter of scenarioFilterFlags(). A
// protected file is refused in the editor; an unreadable header never passes.
bool scenarioFileFilter(const char* path);
// Whether a width and a number of player sides pass the flags.
bool scenarioPassesFilter(uint16_t flags, int32_t width, int32_t playerCount);

// The display title of a scenario by its base name, cut to outSize - 1 characters.
void lookUpScenarioTitle(const char* name, char* out, int outSize);
// The name of the campaign location being played, used as the title of a map that the titles
// file does not name in a campaign game; set by the campaign (null: the map's name is used).
using CampaignLocationName = const char* (*)();
void setCampaignLocationNameSource(CampaignLocationName source);

struct ScenarioDescription {
    char lines[kScenarioDescriptionLines][kScenarioDescriptionLineSize] = {};
    int count = 0;
};
// The description lines of the scenario at path: from the language folder's text archive, a
// loose text file or the titles file's keyed lines. True when at least one line was found.
bool readScenarioDescription(const char* path, ScenarioDescription& out);

}  // namespace frontend
