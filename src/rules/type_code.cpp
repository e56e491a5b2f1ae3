/*
 * Packs, unpacks and compares four-letter codes, maps race letters to numbers, and turns vectors
 * into one of eight facings. The race functions depend on the current rules revision, whose race
 * count limits both directions of the mapping.
 */
#include "rules/type_code.h"

#include "rules/rules_revision.h"

#include <cstdlib>
#include <cstring>

namespace rules {

namespace {
constexpr char kRaceLetters[] = "HDUBMOEWKFAVPLRGJQCI";
}

TypeCode cfgTypeCode(const char* text) {
    return text && std::strncmp(text, "----", 4) == 0 ? 0 : makeTypeCode(text);
}

void typeCodeText(TypeCode code, char out[5]) {
    for (int i = 0; i < 4; ++i) out[i] = typeCodeLetter(code, i);
    out[4] = '\0';
}

int familyLevel(TypeCode code) {
    const char digit = typeCodeLetter(code, 3);
    return digit >= '0' && digit <= '4' ? digit - '0' : -1;
}

// Only the top byte, the fourth letter, is replaced. The level is not checked, so the caller keeps
// it to 0-4.
TypeCode familyMember(TypeCode code, int level) {
    return (code & 0x00FFFFFFu) | static_cast<TypeCode>('0' + level) << 24;
}

int raceOfLetter(char letter) {
    // The zero letter is excluded first because strchr would find the string's terminator.
    const char* found = letter ? std::strchr(kRaceLetters, letter) : nullptr;
    if (!found) return 0;
    const int race = static_cast<int>(found - kRaceLetters);
    return race < rulesRevision().raceCount ? race : 0;
}

char raceLetter(int race) {
    const int last = rulesRevision().raceCount - 1;
    return kRaceLetters[race < 0 ? 0 : race > last ? last : race];
}

int directionTo(int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    if (dx == 0) return dy > 0 ? 4 : 0;
    if (dy == 0) return dx > 0 ? 2 : 6;
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    const int xAxis = dx > 0 ? 2 : 6;
    const int yAxis = dy > 0 ? 4 : 0;
    // An axis wins when it is more than twice the other: (5, 2) gives 2, while (4, 2) gives the
    // diagonal 3.
    if (ax > 2 * ay) return xAxis;
    if (ay > 2 * ax) return yAxis;
    if (dx > 0) return dy > 0 ? 3 : 1;
    return dy > 0 ? 5 : 7;
}

bool facingChange(int dx, int dy, uint8_t current, uint8_t& facing) {
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    if ((ax > ay ? ax : ay) < 5) return false;
    // Halving drops the remainder: with ay 5, ax 1 is on the axis but ax 2 is diagonal.
    const int half = ay / 2;
    const int yAxis = dy > 0 ? 4 : 0;
    const int xAxis = dx > 0 ? 6 : 2;
    int result;
    if (ax < half) result = yAxis;
    else if (ax > 2 * ay) result = xAxis;
    else if (dx > 0) result = dy > 0 ? 5 : 7;
    else result = dy > 0 ? 3 : 1;
    if (result == current) return false;
    facing = static_cast<uint8_t>(result);
    return true;
}

}  // namespace rules
