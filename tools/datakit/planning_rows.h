#pragma once
// Building.cfg rows of the computer player's planning tables: for a race, a keep family that
// produces the worker, a barracks family whose highest level adds a stronger unit, a tower, a wall,
// a resource building, two research codes and the two construction tiers; and the transformation
// chains of races 2 and 18 with their producing buildings.
#include <string>
#include <vector>

namespace datakit {

struct PlanningRows {
    std::vector<std::string> production;
    std::vector<std::string> construction;
    std::vector<std::string> dependencies;
};

// Keep "BKE0"-"BKE2" (the worker "AWRK" and research "PIBX"), barracks "BBA0"-"BBA2" ("ASOL"; "AKNI"
// from level 2, needing "PIBX"; research "PSTR"), tower "BWTA", wall "BWAL", resource building
// "BRG1". Tier 0 builds the keep, the barracks, the tower and the resource building; tier 1 the wall.
void addPlanningRace(PlanningRows& rows, char race);
// The chain of race 2 ('U': "AUIX" from "BAGY", on to "AUAX") or race 18 ('C': "ANLX" from "BADC",
// on to "AADB", "AADR", "AADG"), each member requiring its earlier stage.
void addChainRace(PlanningRows& rows, char race);
// Building.cfg holding the rows (no building type rows).
std::string planningBuildingCfg(const PlanningRows& rows);

}  // namespace datakit
