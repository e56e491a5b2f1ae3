/*
 * Turns row structures and string lists into table text in memory; nothing here opens a file.
 * Army, building and rule rows are placed by column through CfgLine, while production,
 * construction and dependency rows are joined from left to right and keep their columns only when
 * the tokens have the expected width. Finished rows carry no line end of their own: cfgFileContent
 * adds the line ends, the section headers and the closing mark.
 */
#include "datakit/cfg_table_writer.h"

#include <cstdio>

namespace datakit {

namespace {

// Cuts long text as well as filling short text, so a field cannot run into the next column: with
// size 4 and fill '-', "AB" gives "AB--" and "ABCDE" gives "ABCD".
std::string padded(std::string text, size_t size, char fill) {
    text.resize(size, fill);
    return text;
}

std::string number(int value) { return value < 0 ? "-" : std::to_string(value); }

// Writes exactly count tokens: missing ones become the empty mark and items past count are
// dropped. Tokens are not padded here, so callers must pass them at full width or the later
// columns shift.
std::string joinSlots(const std::vector<std::string>& items, size_t count, const char* empty) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += i < items.size() ? items[i] : empty;
    }
    return out;
}

}  // namespace

CfgLine& CfgLine::at(int column, const std::string& text) {
    const size_t start = static_cast<size_t>(column);
    // The line grows only when the text reaches past its end, so placements may come in any order
    // and a later one overwrites an earlier one. The column must not be negative, because it is
    // cast to an unsigned size. An empty text still extends a shorter line up to its column.
    if (line_.size() < start + text.size()) line_.resize(start + text.size(), ' ');
    line_.replace(start, text.size(), text);
    return *this;
}

std::string armyCfgRow(const ArmyCfgRow& row, int raceCount) {
    // Everything after the race letters moves with raceCount. With 20 races the attack kind is at
    // 39, the extra pair at 46, the marks at 54 and 64, mana at 56 and the name at 68; with 16
    // races the name is at 62.
    const int attack = 18 + raceCount + 1;
    const int extra = attack + 7;
    const int mark1 = extra + 8;
    const int mana = mark1 + 2;
    const int mark2 = mana + 8;
    const bool third = raceCount == 20;
    CfgLine line;
    line.at(4, padded(row.code, 4, '-')).at(9, padded(row.flags, 8, '-')).at(18, padded(row.races, static_cast<size_t>(raceCount), '-'));
    line.at(attack, std::string(1, row.attackKind)).at(attack + 2, padded(row.missile, 4, '-'));
    char text[16];
    if (row.extra1) {
        std::snprintf(text, sizeof text, "%2d:%4d", row.extra1, row.extra2);
        line.at(extra, text);
    } else {
        line.at(extra, "-");
    }
    line.at(mark1, row.mark1 ? "X" : "-");
    if (row.manaMax) {
        std::snprintf(text, sizeof text, "%3d:%3d", row.manaMax, row.manaStart);
        line.at(mana, text);
    } else {
        line.at(mana, "-");
    }
    line.at(mark2, row.mark2 ? "X" : "-");
    if (third) line.at(mark2 + 2, row.mark3 ? "X" : "-");
    line.at(mark2 + (third ? 4 : 2), row.name);
    return line.str();
}

std::string buildingCfgRow(const BuildingCfgRow& row, int raceCount) {
    const size_t races = static_cast<size_t>(raceCount);
    // Four fields here are raceCount wide, so each later column adds that width and one blank.
    // With 20 races this gives attack 35, flags 42, rally 63, recruits 84, digitC 105 and the name
    // at 115.
    const int attack = 14 + raceCount + 1;
    const int flags = attack + 7;
    const int rally = flags + raceCount + 1;
    const int recruits = rally + raceCount + 1;
    const int digitC = recruits + raceCount + 1;
    CfgLine line;
    line.at(4, padded(row.code, 4, '-')).at(9, std::string(1, row.level)).at(10, std::string(1, row.digitB));
    line.at(12, std::string(1, row.category)).at(14, padded(row.races, races, '-'));
    line.at(attack, std::string(1, row.attackKind)).at(attack + 2, padded(row.missile, 4, '-'));
    line.at(flags, padded(row.raceFlags1, races, '-')).at(rally, padded(row.rallyPoint, races, '-'));
    line.at(recruits, padded(row.recruits, races, '-'));
    line.at(digitC, std::string(1, row.digitC)).at(digitC + 2, std::string(1, row.questSite));
    line.at(digitC + 4, std::string(1, row.garrison)).at(digitC + 6, std::string(1, row.flag142));
    line.at(digitC + 8, std::string(1, row.shop)).at(digitC + 10, row.name);
    return line.str();
}

std::string productionCfgRow(const std::string& building, char race, const std::vector<std::string>& slots,
                             const std::vector<std::string>& required, int value) {
    char tail[8];
    std::snprintf(tail, sizeof tail, "%3d", value);
    // With nine six-character slots and four four-character codes, the slots start at column 7,
    // the codes at 72 and the value at 92.
    return padded(building, 4, '-') + " " + race + " " + joinSlots(slots, 9, "------") + " | " +
           joinSlots(required, 4, "----") + " " + tail;
}

std::string constructionCfgRow(char race, char tier, const std::vector<std::string>& slots) {
    return std::string(1, race) + tier + " " + joinSlots(slots, 9, "------");
}

std::string dependencyCfgRow(char race, const std::string& code, const std::vector<std::string>& required, int value) {
    char tail[8];
    std::snprintf(tail, sizeof tail, "%3d", value);
    return std::string(1, race) + " " + padded(code, 4, '-') + " : " + joinSlots(required, 4, "----") + " " + tail;
}

std::string ruleCfgRow(const RuleCfgRow& row) {
    CfgLine line;
    line.at(0, padded(row.code, 4, '-')).at(5, std::string(1, row.race));
    // Values are left-aligned at their columns. A cost of up to four digits, or a combat value of
    // up to three, leaves a blank before the next column.
    const std::pair<int, int> columns[] = {{7, row.cost0},   {12, row.cost1},      {17, row.cost3},      {22, row.cost2},
                                           {27, row.time},   {32, row.combat},     {36, row.hitPoints},  {40, row.speed},
                                           {44, row.resistance}, {54, row.damage}, {58, row.range}};
    for (const auto& [column, value] : columns) line.at(column, number(value));
    return line.str();
}

std::string cfgFileContent(const std::vector<CfgSection>& sections) {
    std::string out = "// data table\r\n";
    for (const auto& [header, rows] : sections) {
        // The header is written as given, brackets included, and an empty section still gets its
        // header line.
        out += header + "\r\n";
        for (const std::string& row : rows) out += row + "\r\n";
    }
    out += "[END]\r\n";
    return out;
}

std::string buildingCfgContent(const std::vector<std::string>& rows) {
    return cfgFileContent({{"[BUILDINGS]", rows},
                           {"[HEADINGS]", {"    Main"}},
                           {"[LIST]", {}},
                           {"[RULES]", {}},
                           {"[PRODUCTION]", {}},
                           {"[CONSTRUCTION]", {}},
                           {"[DEPENDENCIES]", {}}});
}

std::string keyedFileContent(const std::vector<std::pair<std::string, std::string>>& lines) {
    std::string out;
    for (const auto& [key, text] : lines) out += key + " " + text + "\r\n";
    return out;
}

}  // namespace datakit
