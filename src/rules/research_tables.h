#pragma once
// The built-in research tables: costs per research code and the per-race research lists.
namespace rules {

struct ResearchCostEntry {
    const char* code;
    int costs[4];
    int time;
};
extern const ResearchCostEntry kResearchCosts[];
extern const int kResearchCostCount;

struct RaceResearchList {
    const char* const* codes;
    int count;
};
constexpr int kRaceResearchListCount = 20;
extern const RaceResearchList kRaceResearchLists[kRaceResearchListCount];

}  // namespace rules
