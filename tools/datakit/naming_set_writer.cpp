/*
 * Builds the naming set as one text in memory, then hands it to the file layer in a single write.
 */
#include "datakit/naming_set_writer.h"

#include "platform/files.h"

namespace datakit {

std::string namingSetText(const std::vector<NamingRuleSpec>& rules, const std::vector<NamingSectionSpec>& sections) {
    std::string out = "[RULES]\r\n";
    for (const NamingRuleSpec& rule : rules) {
        // A threshold of 60 with [FIRST] and [LAST] becomes "60 [FIRST] [LAST]"; names go in as
        // given, so they must bring their own brackets.
        out += std::to_string(rule.threshold);
        for (const std::string& section : rule.sections) out += " " + section;
        out += "\r\n";
    }
    for (const NamingSectionSpec& section : sections) {
        out += section.name + "\r\n";
        for (const std::string& part : section.parts) out += part + "\r\n";
    }
    return out;
}

bool writeNamingSet(const std::string& path, const std::vector<NamingRuleSpec>& rules,
                    const std::vector<NamingSectionSpec>& sections) {
    const std::string text = namingSetText(rules, sections);
    return platform::writeFileAtomically(path, text.data(), text.size());
}

}  // namespace datakit
