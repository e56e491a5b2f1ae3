#pragma once
// Writes naming set files (".nam"): the "[RULES]" section with weighted rules, then the name
// part sections.
#include <string>
#include <utility>
#include <vector>

namespace datakit {

struct NamingRuleSpec {
    int threshold = 100;
    std::vector<std::string> sections;  // bracketed section names, at most four
};

struct NamingSectionSpec {
    std::string name;  // bracketed, e.g. "[FIRST]"
    std::vector<std::string> parts;
};

std::string namingSetText(const std::vector<NamingRuleSpec>& rules, const std::vector<NamingSectionSpec>& sections);
bool writeNamingSet(const std::string& path, const std::vector<NamingRuleSpec>& rules,
                    const std::vector<NamingSectionSpec>& sections);

}  // namespace datakit
