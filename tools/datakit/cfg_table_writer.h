#pragma once
// Writes the ".cfg" tables of the game database: Army.cfg and Building.cfg rows in their fixed
// columns, whole sectioned files, Help.cfg and the names file.
#include <string>
#include <utility>
#include <vector>

namespace datakit {

// A line built by placing texts at columns (gaps are blanks).
class CfgLine {
public:
    CfgLine& at(int column, const std::string& text);
    const std::string& str() const { return line_; }

private:
    std::string line_;
};

struct ArmyCfgRow {
    std::string code;             // four letters
    std::string flags = "--------";  // columns 9-16
    std::string races;            // one character per race ('-' none); padded with '-'
    char attackKind = '-';
    std::string missile = "----";
    int extra1 = 0, extra2 = 0;   // written when extra1 is not 0
    bool mark1 = false;
    int manaMax = 0, manaStart = 0;  // written when manaMax is not 0
    bool mark2 = false, mark3 = false;
    std::string name;
};
// One row in the revision's columns (raceCount 20 or 16; the earlier one has no third mark).
std::string armyCfgRow(const ArmyCfgRow& row, int raceCount = 20);

struct BuildingCfgRow {
    std::string code;
    char level = '-', digitB = '-', category = '-';
    std::string races;
    char attackKind = '-';
    std::string missile = "----";
    std::string raceFlags1, rallyPoint, recruits;
    char digitC = '-', questSite = '-', garrison = '-', flag142 = '-', shop = '-';
    std::string name;
};
std::string buildingCfgRow(const BuildingCfgRow& row, int raceCount = 20);

// "%4s %c %6s x9 | %4s x4 %3d"; slots are six-character tokens ("1-AHWK"), "------" for empty.
std::string productionCfgRow(const std::string& building, char race, const std::vector<std::string>& slots,
                             const std::vector<std::string>& required, int value);
std::string constructionCfgRow(char race, char tier, const std::vector<std::string>& slots);
std::string dependencyCfgRow(char race, const std::string& code, const std::vector<std::string>& required, int value);
// A [RULES] row; -1 is written as '-'. Values: costs of resources 0, 1, 3, 2 (in column order),
// time, combat value, hit points, speed, resistance, damage, range.
struct RuleCfgRow {
    std::string code;
    char race = 'H';
    int cost0 = -1, cost1 = -1, cost3 = -1, cost2 = -1, time = -1, combat = -1, hitPoints = -1, speed = -1, resistance = -1,
        damage = -1, range = -1;
};
std::string ruleCfgRow(const RuleCfgRow& row);

// A sectioned file: each section's header and rows in order, ended by "[END]"; CR LF lines.
using CfgSection = std::pair<std::string, std::vector<std::string>>;
std::string cfgFileContent(const std::vector<CfgSection>& sections);
// Building.cfg with these [BUILDINGS] rows, one heading and every other section empty.
std::string buildingCfgContent(const std::vector<std::string>& rows);
// Keyed lines "<key> <text>" (Help.cfg, the names file).
std::string keyedFileContent(const std::vector<std::pair<std::string, std::string>>& lines);

}  // namespace datakit
