#pragma once
// Writes the campaign's hints file "Global.hnt": root "Hints", one "Hint" per hint with its
// "levels", its texts by level and, where given, the condition under which it is the one shown.
#include <string>
#include <utility>
#include <vector>

namespace datakit {

// A condition element as the campaign files write it: "check" and the effects name a variable
// ("id") and a value, "diplomacy" a race ("side") and a "rating".
struct HintConditionSpec {
    std::string type = "check";
    std::string action = "eq";
    std::string id;
    int value = 0;
    int side = 0;
    int rating = 0;
};

struct HintSpec {
    int levels = 1;
    std::vector<std::pair<int, std::string>> texts;  // (level, text)
    std::vector<HintConditionSpec> conditions;       // written after the texts
};

std::string campaignHintsXml(const std::vector<HintSpec>& hints);

}  // namespace datakit
