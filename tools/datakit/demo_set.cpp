#include "datakit/demo_set.h"

#include "datakit/game_text_writer.h"
#include "platform/files.h"

#include <cstdio>

namespace datakit {

std::map<int, std::string> demoGameTexts() {
    return {
        {351, "Morvanth Valdrekon III"},
        {352, "The archive %s could not be opened. Please reinstall the game."},
        {353, "The sound system could not be started."},
        {354, "The sound channels could not be opened."},
        {356, "The interface definition file could not be loaded."},
        {386, "Screen resolution too low"},
        {387, "Morvanth Valdrekon III needs a desktop at least 700 pixels wide."},
        {388, "Please raise the desktop resolution and start the game again."},
        {735, "The font settings could not be loaded."},
        {736, "The game settings could not be opened or created."},
        {747, "The font settings could not be loaded."},
        {748, "The game settings could not be opened or created."},
    };
}

std::string demoCredits() {
    return "<?xml version=\"1.0\"?>\r\n"
           "<Credits>\r\n"
           "  <Line type=\"heading\">Morvanth Valdrekon III</Line>\r\n"
           "  <Line>Demo data set</Line>\r\n"
           "</Credits>\r\n";
}

namespace {
bool writeText(const std::string& path, const std::string& content) {
    return platform::writeFileAtomically(path, content.data(), content.size());
}
}  // namespace

bool writeDemoSet(const std::string& folder) {
    bool ok = platform::createFolder(folder);
    const std::string language = folder + "/English";
    ok = ok && platform::createFolder(language);
    const auto texts = demoGameTexts();
    ok = ok && writeGameTextFile(language + "/GAME35.TXT", texts, 1000);
    ok = ok && writeGameTextFile(language + "/GAME.TXT", texts, 1000);
    ok = ok && writeText(language + "/Credits35.xml", demoCredits());
    ok = ok && writeText(language + "/Credits.xml", demoCredits());
    return ok;
}

}  // namespace datakit
