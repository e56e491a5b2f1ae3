#pragma once
// The demo scenarios' display titles and descriptions: "Scenario.cfg" of the language folder
// with "[SCEN_name]" titles and "[SCENTEXTnn_name]" description lines, a loose description text,
// a description held in the language folder's scenario text archive, and the random-map title.
#include <map>
#include <string>
#include <vector>

namespace datakit {

struct DemoScenarioText {
    std::string name;                // the scenario's base name
    std::string title;               // its display title
    std::vector<std::string> lines;  // its description
};

// The demo scenarios in the order the titles file names them.
std::vector<DemoScenarioText> demoScenarioTexts();
// The titles file: every scenario's title, and description lines for the first one.
std::string demoScenarioTitlesFile();
// A description text file's content (CRLF line ends, the last line ended too).
std::string scenarioDescriptionFile(const std::vector<std::string>& lines);

std::map<int, std::string> scenarioListGameTexts(bool earlier);
// The setup room's notices: joined, left, the host's address and the option changes.
std::map<int, std::string> setupRoomGameTexts(bool earlier);

// Writes the titles file, "<name>.txt" of the second and fourth scenarios into the installation folder and
// "<name>.txt" of the third into the language folder's text archive (both revisions' names).
bool writeDemoScenarioTexts(const std::string& folder);

}  // namespace datakit
