/*
 * Builds the hints XML by plain string appending: each hint becomes one element with its texts
 * first and its conditions after them, in the order given.
 */
#include "datakit/campaign_hints_writer.h"

#include "datakit/items_writer.h"

namespace datakit {

std::string campaignHintsXml(const std::vector<HintSpec>& hints) {
    std::string xml = "<Hints>\r\n";
    for (const HintSpec& hint : hints) {
        xml += "\t<Hint levels=\"" + std::to_string(hint.levels) + "\">\r\n";
        for (const auto& [level, text] : hint.texts)
            xml += "\t\t<Text level=\"" + std::to_string(level) + "\">" + xmlEscaped(text) + "</Text>\r\n";
        for (const HintConditionSpec& c : hint.conditions) {
            xml += "\t\t<Condition type=\"" + xmlEscaped(c.type) + "\" action=\"" + xmlEscaped(c.action) + "\"";
            // Only the pair of attributes that fits the type is written, so an id or value set on
            // a diplomacy condition is dropped.
            if (c.type == "diplomacy")
                xml += " side=\"" + std::to_string(c.side) + "\" rating=\"" + std::to_string(c.rating) + "\"";
            else
                xml += " id=\"" + xmlEscaped(c.id) + "\" value=\"" + std::to_string(c.value) + "\"";
            xml += "/>\r\n";
        }
        xml += "\t</Hint>\r\n";
    }
    return xml + "</Hints>\r\n";
}

}  // namespace datakit
