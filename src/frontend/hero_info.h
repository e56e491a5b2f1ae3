#pragma once
// The hero information screen (28): any hero record on six pages; and the two level-up screens
// that spend a hero's attribute points (345) and skill points (346).
namespace rules {
struct HeroRecord;
}

namespace frontend {

constexpr int kHeroInfoScreen = 28;
constexpr int kAttributePointsScreen = 345;
constexpr int kSkillPointsScreen = 346;

void openHeroInfo(rules::HeroRecord& record);
void closeHeroInfo();
bool isHeroInfoOpen();
// Outside tournament mode the points are the current hero's unspent ones; a tournament call with
// -1 points gets 10.
void openAttributePoints(bool tournament, int points);
void openSkillPoints(bool tournament, int points);

}  // namespace frontend
