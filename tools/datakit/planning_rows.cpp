/*
 * Collects the rows of three Building.cfg sections and then joins them into the file's text. The
 * two add functions append to the caller's PlanningRows, so several races can share one set before
 * planningBuildingCfg reads it. Adding the same race twice repeats its rows.
 */
#include "datakit/planning_rows.h"

#include "datakit/cfg_table_writer.h"

namespace datakit {

void addPlanningRace(PlanningRows& rows, char race) {
    // Buildings that produce are listed by their production rows, which carry their requirements.
    const std::vector<std::pair<std::string, std::vector<std::string>>> needs = {
        {"BWTA", {"BBA0"}}, {"BWAL", {"BKE0"}}, {"BRG1", {"BKE0"}},         {"AWRK", {"BKE0"}}, {"ASOL", {"BBA0"}},
        {"PIBX", {"BKE1"}}, {"PSTR", {"BBA1"}}, {"AKNI", {"BBA2", "PIBX"}},
    };
    // Each code is paired with everything it requires. AKNI needs BBA2 and PIBX, and PIBX needs
    // BKE1, so both the barracks and the keep must have risen before it is available.
    for (const auto& [code, required] : needs) rows.dependencies.push_back(dependencyCfgRow(race, code, required, 1));
    // Each level names the one before it as its requirement. BKE0 has none, which gives the race a
    // starting point; BBA0 in turn waits for BKE0.
    rows.production.push_back(productionCfgRow("BKE0", race, {"0-AWRK", "0-PIBX"}, {}, 1));
    rows.production.push_back(productionCfgRow("BKE1", race, {"0-AWRK", "0-PIBX"}, {"BKE0"}, 1));
    rows.production.push_back(productionCfgRow("BKE2", race, {"0-AWRK", "0-PIBX"}, {"BKE1"}, 1));
    rows.production.push_back(productionCfgRow("BBA0", race, {"0-ASOL", "0-PSTR"}, {"BKE0"}, 1));
    rows.production.push_back(productionCfgRow("BBA1", race, {"0-ASOL", "0-PSTR"}, {"BBA0"}, 1));
    // AKNI is offered by this level alone, while ASOL and PSTR are on all three.
    rows.production.push_back(productionCfgRow("BBA2", race, {"0-ASOL", "0-AKNI", "0-PSTR"}, {"BBA1"}, 1));
    rows.construction.push_back(constructionCfgRow(race, '0', {"0-BKE0", "0-BBA0", "0-BWTA", "0-BRG1"}));
    rows.construction.push_back(constructionCfgRow(race, '1', {"0-BWAL"}));
}

// Only 'U' is tested for. Any other letter gets the ANLX chain, with that letter written into its
// rows.
void addChainRace(PlanningRows& rows, char race) {
    const bool chainU = race == 'U';
    // Pairs of a code and the stage it grows from. Stages may branch: AUIX leads to AUJX and AUKX,
    // and AUAX is reached through AUIX, AUJX and AULX.
    const std::vector<std::pair<std::string, std::string>> stages =
        chainU ? std::vector<std::pair<std::string, std::string>>{{"AUIX", "BAGY"}, {"AUJX", "AUIX"}, {"AUKX", "AUIX"},
                                                                  {"AULX", "AUJX"}, {"AUMX", "AUJX"}, {"AUXX", "AUKX"},
                                                                  {"AUAX", "AULX"}}
               : std::vector<std::pair<std::string, std::string>>{{"ANLX", "BADC"}, {"ANSX", "ANLX"}, {"ANFX", "ANLX"},
                                                                  {"ANGX", "ANLX"}, {"AADB", "ANSX"}, {"AADR", "ANFX"},
                                                                  {"AADG", "ANGX"}};
    const std::string producer = chainU ? "BAGY" : "BADC";
    // The producer is introduced differently: BAGY by a dependency row without requirements, BADC
    // by a production row that offers the first stage, ANLX.
    if (chainU) {
        rows.dependencies.push_back(dependencyCfgRow(race, producer, {}, 1));
        rows.dependencies.push_back(dependencyCfgRow(race, "BAGR", {}, 1));
    } else {
        rows.production.push_back(productionCfgRow(producer, race, {"0-ANLX"}, {}, 1));
    }
    for (const auto& [code, earlier] : stages) rows.dependencies.push_back(dependencyCfgRow(race, code, {earlier}, 1));
    rows.construction.push_back(constructionCfgRow(race, '0', {"0-" + producer}));
}

std::string planningBuildingCfg(const PlanningRows& rows) {
    // Sections without rows are listed too, with empty contents.
    return cfgFileContent({{"[BUILDINGS]", {}},
                           {"[HEADINGS]", {"    Main"}},
                           {"[LIST]", {}},
                           {"[RULES]", {}},
                           {"[PRODUCTION]", rows.production},
                           {"[CONSTRUCTION]", rows.construction},
                           {"[DEPENDENCIES]", rows.dependencies}});
}

}  // namespace datakit
