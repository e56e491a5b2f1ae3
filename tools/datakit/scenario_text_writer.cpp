/*
 * Holds the demo scenarios' wording in one list and spreads it over the different places a
 * description can live. The first scenario's lines go into the titles file, the second's and
 * fourth's into loose files, and the third's into the archives. The writing function picks
 * scenarios by position, so the list's order decides which text lands where. Two small tables of
 * numbered game texts stand beside this and are not written to disk here.
 */
#include "datakit/scenario_text_writer.h"

#include "datakit/archive_writer.h"
#include "datakit/tribute_pick_list_data.h"
#include "platform/files.h"

#include <cstdio>

namespace datakit {

// Reordering these entries moves descriptions between the titles file, the loose files and the
// archives, since the users below pick them by index.
std::vector<DemoScenarioText> demoScenarioTexts() {
    return {
        {"Tutorial", "Tutorial", {"Learn to lead your hero and army.", "Defeat the two camps to the north."}},
        {"Two Rivers", "Two Rivers", {"Two lords share a valley cut by two rivers.", "Hold the fords and drive the other out."}},
        {"Six Crowns", "Six Crowns", {"Six crowns claim one land.", "Only the last side standing keeps its crown."}},
        {"Ford Council", "Ford Council", {"The lords of the ford meet before the fighting.", "Hear out your captains first."}},
    };
}

std::string demoScenarioTitlesFile() {
    std::string out = "// Titles and descriptions of the scenarios\r\n";
    const std::vector<DemoScenarioText> scenarios = demoScenarioTexts();
    for (const DemoScenarioText& s : scenarios) out += "[SCEN_" + s.name + "] " + s.title + "\r\n";
    const DemoScenarioText& first = scenarios.front();
    for (size_t i = 0; i < first.lines.size(); ++i) {
        char key[64];
        // The line number has two digits and starts at 0, so the two Tutorial lines get
        // "[SCENTEXT00_Tutorial]" and "[SCENTEXT01_Tutorial]".
        std::snprintf(key, sizeof key, "[SCENTEXT%02zu_%s] ", i, first.name.c_str());
        out += key + first.lines[i] + "\r\n";
    }
    return out;
}

std::string scenarioDescriptionFile(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

std::map<int, std::string> scenarioListGameTexts(bool /*earlier*/) { return {{287, "Random map"}}; }

// Only the six option notices move between revisions: they take 745 to 750 in the earlier one and
// 757 to 762 otherwise. The joined, left and host address texts keep their numbers in both.
std::map<int, std::string> setupRoomGameTexts(bool earlier) {
    // The option notices sit twelve places lower in the earlier revision.
    const int notices = earlier ? 745 : 757;
    return {{226, "%s has joined the game."},
            {237, "%s has left the game."},
            {238, "The host can be reached at %s."},
            {notices, "A player's seat has changed."},
            {notices + 1, "A computer player has changed."},
            {notices + 2, "The victory condition has changed."},
            {notices + 3, "The game options have changed."},
            {notices + 4, "The advanced options have changed."},
            {notices + 5, "The option switches have changed."}};
}

bool writeDemoScenarioTexts(const std::string& folder) {
    const std::vector<DemoScenarioText> scenarios = demoScenarioTexts();
    const std::string titles = demoScenarioTitlesFile();
    bool ok = platform::writeFileAtomically(folder + "/English/Scenario.cfg", titles.data(), titles.size());
    // Positions 1 and 3 are Two Rivers and Ford Council; each file is named after the scenario,
    // spaces included, as in "Two Rivers.txt".
    for (size_t i : {size_t{1}, size_t{3}}) {
        const std::string loose = scenarioDescriptionFile(scenarios[i].lines);
        ok = ok && platform::writeFileAtomically(folder + "/" + scenarios[i].name + ".txt", loose.data(), loose.size());
    }
    // The language's campaign archive also holds the demo's conversation scripts.
    std::vector<ArchiveEntrySource> entries = {
        archiveTextEntry(scenarios[2].name + ".txt", scenarioDescriptionFile(scenarios[2].lines))};
    // The conversation entries must join the list before the loop below, which writes the complete
    // list under each archive name.
    for (ArchiveEntrySource& entry : demoConversationEntries()) entries.push_back(std::move(entry));
    for (const char* archive : {"Campaign35.xcr", "Campaign.xcr"}) {
        // After a failed write the remaining archives are skipped, and what was written before is
        // left there.
        ok = ok && writeArchive(folder + "/English/" + archive, entries);
    }
    return ok;
}

}  // namespace datakit
