#pragma once
// The control panel's texts: the game texts its regions print (the unit and building values'
// labels, the production and boost lines, the hero's pages, the combat page's kind lines, the
// army page) and the interface strings of the hero's pages, the level-up windows and the hero's
// skill page (groups 5, 6, 15 and 18).
#include "datakit/interface_writer.h"

#include <map>
#include <string>

namespace datakit {

// Game texts with a number to format, by what they take: "%d" texts first.
constexpr int kUnitExperienceText = 265;      // the unit's experience (an integer)
constexpr int kBoostSecondsText = 273;        // a resource building's boost, seconds left
constexpr int kPowerBoostSecondsText = 276;   // the boost of a building with a power of its own, seconds left
constexpr int kLifeRegenText = 686;           // seconds per hit point (a real)
constexpr int kManaRegenText = 687;           // seconds per mana point (a real)
constexpr int kSurchargeText = 900;           // the hero's surcharge (an integer)
constexpr int kDiscountText = 901;            // the hero's discount and the share it saves (an integer, a real)
constexpr int kArmyHasteText = 1157;          // the army's haste (an integer)
constexpr int kRecoveryText = 1160;           // the recovery factor and the haste (a real, an integer)
constexpr int kFirstAttackKindText = 949, kFirstDefenceKindText = 960, kKindGroups = 11;
constexpr int kNoKindsText = 971;

// The interface string groups the panel and the level-up windows read.
constexpr int kLevelUpStringGroup = 5;   // 4 "level", 5 attributes, 6 skills, 7 points left
constexpr int kHeroPageStringGroup = 6;  // 3 race, 4 class, 5 level, 6 experience, 7 next level
constexpr int kRaceStringGroup = 15;     // races 0-7
constexpr int kSkillPageStringGroup = 18;  // 2 the skill page's title

std::map<int, std::string> panelGameTexts(bool earlier);
// Sets the groups above in the demo interface's strings.
void addPanelStrings(InterfaceSource& source);

}  // namespace datakit
