/*
 * Rolls one text out of an XML list, wraps it and spreads it over the labels of a modal screen.
 * The option is tested first and the text is picked before the screen opens, so a switched-off
 * option or a failed pick shows nothing. Afterwards onTipEvent alone handles the screen: it closes
 * it, or writes the check box back to the preferences and saves them.
 */
#include "ui/tip_of_the_day.h"

#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/dice.h"
#include "core/settings.h"
#include "core/text_fitting.h"
#include "core/xml_reader.h"
#include "ui/interface_manager.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ui {
namespace {

// The die takes its sides as int16_t. Without this cap a "number" of 40000 would turn into -25536
// in the cast.
constexpr int kMaxTipSides = 32767;

InterfaceManager* manager() { return core::appGlobals().interface; }

// The language folder without its closing separator, so that "\TipOfTheDay.xml" follows it.
std::string tipsPath() {
    const InterfaceManager* m = manager();
    // The interface manager's folder wins when it is not empty; otherwise the selected language's
    // folder is used.
    std::string folder = m && m->languageFolder()[0] ? m->languageFolder() : core::languageSelection().folder;
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder + "\\TipOfTheDay.xml";
}

}  // namespace

bool pickTipFrom(const char* path, core::DiceGenerator& dice, char* out, size_t outSize) {
    if (!out || outSize == 0) return false;
    out[0] = '\0';
    core::XmlReader reader;
    if (!reader.setXmlFile(path) || !reader.loadXmlFile()) return false;
    core::XmlNode* tips = reader.findXmlElement("Tips");
    if (!tips) return false;
    const int32_t number = reader.getXmlAttributeInt(tips, "number");
    if (number < 1) return false;
    const int16_t sides = static_cast<int16_t>(number > kMaxTipSides ? kMaxTipSides : number);
    // With "number" 3 the roll of 1-3 skips 0, 1 or 2 children. If the list holds fewer children
    // than "number" says, the walk can run off its end, and the pick then fails.
    int32_t skip = dice.rollDice(1, sides, 0) - 1;
    core::XmlNode* tip = reader.firstXmlChild(tips);
    while (tip && skip > 0) {
        tip = reader.nextXmlChild();
        --skip;
    }
    const char* text = tip ? reader.getXmlText(tip) : nullptr;
    if (!text || !text[0]) return false;
    std::snprintf(out, outSize, "%s", text);
    return true;
}

bool pickTip(char* out, size_t outSize) {
    const std::string path = tipsPath();
    return pickTipFrom(path.c_str(), core::machineDice(), out, outSize);
}

bool showTipOfTheDay() {
    if (!core::preferences().tipOfTheDay) return false;
    char tip[kTipTextLength + 1];
    if (!pickTip(tip, sizeof tip)) return false;
    InterfaceManager* m = manager();
    if (!m) return false;
    std::string text = tip;
    text += ' ';
    char joined[core::kWrapLineCount * (core::kWrapLineLength + 2)];
    core::wrapTextJoined(kTipFont, text.c_str(), joined, sizeof joined, kTipWrapWidth);
    if (!m->openScreen(kTipScreen, 0, 0, kTipDepth, onTipEvent)) return false;
    m->makeTopScreenModal();
    const char* line = joined;
    for (int i = 0; i < kTipLineCount; ++i) {
        std::string shown;
        if (line) {
            // The wrapped text separates its lines with the two characters backslash and n, not
            // with a line feed, hence the step of 2 below.
            const char* end = std::strstr(line, "\\n");
            shown.assign(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
            line = end ? end + 2 : nullptr;
        }
        // Labels past the last line get an empty string. Lines beyond kTipLineCount are not shown.
        m->setLabelText(kTipScreen, kTipLine, i, shown.c_str());
        m->setLabelAlignment(kTipScreen, kTipLine, i, 1);
    }
    const char* title = m->interfaceString(kTipTitleGroup, kTipTitleIndex);
    m->setLabelText(kTipScreen, kTipTitle, 0, title ? title : "");
    m->setLabelAlignment(kTipScreen, kTipTitle, 0, 1);
    m->setControlState(kTipScreen, kTipClose, 0, 0);
    m->setControlState(kTipScreen, kTipCheck, 0, 0);
    m->setControlValue(kTipScreen, kTipCheck, 0, core::preferences().tipOfTheDay ? 1 : 0);
    return true;
}

int onTipEvent(InterfaceEvent& event) {
    InterfaceManager* m = manager();
    if (!m) return 0;
    if (event.kind == kEventClick && event.control == kTipClose) {
        m->closeScreen(kTipScreen);
    } else if (event.kind == kEventCheckToggled && event.control == kTipCheck) {
        core::preferences().tipOfTheDay = m->controlValue(kTipScreen, kTipCheck, 0) ? 1 : 0;
        core::saveOptions();
    }
    return 0;
}

}  // namespace ui
