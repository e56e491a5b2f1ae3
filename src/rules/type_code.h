#pragma once
// Four-letter type codes: the first character in the lowest byte; 0 means no code. The letters
// carry meaning (first letter the kind, third 'H' a hero, second 'K' a keep, fourth '0'-'4' a
// level family), and the races of the data files are named by one letter each.
#include <cstdint>

namespace rules {

using TypeCode = uint32_t;

// The code of the first four characters of a text (shorter texts fill with zeros); null gives 0.
// In line, so that the codes of written-out texts come out as constants.
constexpr TypeCode makeTypeCode(const char* text) {
    TypeCode code = 0;
    if (!text) return 0;
    for (int i = 0; i < 4 && text[i]; ++i) code |= static_cast<TypeCode>(static_cast<uint8_t>(text[i])) << (8 * i);
    return code;
}
// As makeTypeCode, but the data-file text "----" stands for no code.
TypeCode cfgTypeCode(const char* text);
// The four letters of a code and a terminator into out (5 bytes).
void typeCodeText(TypeCode code, char out[5]);

inline char typeCodeLetter(TypeCode code, int position) { return static_cast<char>(code >> (8 * position)); }
inline bool isUnitCode(TypeCode code) { return typeCodeLetter(code, 0) == 'A'; }
inline bool isBuildingCode(TypeCode code) { return typeCodeLetter(code, 0) == 'B'; }
inline bool isHeroCode(TypeCode code) { return typeCodeLetter(code, 2) == 'H'; }
inline bool isKeepCode(TypeCode code) { return isBuildingCode(code) && typeCodeLetter(code, 1) == 'K'; }
// The level digit 0-4 of a family member, or -1 when the code is not one.
int familyLevel(TypeCode code);
// The member of the same family with the given level digit.
TypeCode familyMember(TypeCode code, int level);

// Race of a data-file letter (H 0, D 1, ... I 19); other letters, and races beyond the
// revision's count, give 0.
int raceOfLetter(char letter);
// Letter of a race (clamped to the revision's races).
char raceLetter(int race);

// Facing 0-7 (0 north, clockwise) from point 1 towards point 2.
int directionTo(int x1, int y1, int x2, int y2);
// The facing of a vector whose x runs from goal to start; true and the new facing when the
// vector is at least 5 long and its facing differs from the current one.
bool facingChange(int dx, int dy, uint8_t current, uint8_t& facing);

}  // namespace rules
