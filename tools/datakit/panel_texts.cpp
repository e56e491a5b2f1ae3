/*
 * Builds the control panel's numbered game texts and its grouped interface strings. The game texts
 * come back as a map from text number to string, mostly literals, with two runs of kind lines
 * filled in by a loop. The grouped strings go into the caller's InterfaceSource, where a string is
 * found by its place in its group, so blank entries hold the places before the used ones.
 */
#include "datakit/panel_texts.h"

#include "ui/control_panel.h"

#include <utility>
#include <vector>

namespace datakit {

namespace {

// The kind groups of attacks and armour: the seven kinds alone, then the groups of several.
constexpr const char* kKindGroupNames[kKindGroups] = {
    "piercing", "ice", "lightning", "fire", "magic", "crushing", "slashing",
    "piercing, crushing and slashing", "piercing and slashing", "ice, lightning and fire", "every kind",
};

// Replaces the whole group at this index. The list only grows: setting group 18 in an empty list
// makes 19 groups, those before it left empty.
void setGroup(InterfaceSource& source, size_t group, std::vector<std::string> texts) {
    if (source.groups.size() <= group) source.groups.resize(group + 1);
    source.groups[group] = std::move(texts);
}

}  // namespace

// The flag is ignored, so both values give the same map. In the printf-style texts "%%" stands for
// one percent sign.
std::map<int, std::string> panelGameTexts(bool /*earlier*/) {
    std::map<int, std::string> texts = {
        {126, "Garrison"},
        // The production rates' resources (rates 0, 1, 3, 2), printed as "<name>: <rate>".
        {250, "Gold"},
        {251, "Metal"},
        {252, "Crystal"},
        {253, "Stone"},
        // The value labels, right-aligned before their values.
        {258, "Armour:"},
        {259, "Hit points:"},
        {260, "Speed:"},
        {261, "Damage:"},
        {262, "Combat:"},
        {263, "Resistance:"},
        {264, "Progress:"},
        {kUnitExperienceText, "%d XP"},
        {272, "Produces nothing"},
        {kBoostSecondsText, "Boosted for %d s"},
        {274, "Its power is at work"},
        {275, "Its power is ready"},
        {kPowerBoostSecondsText, "%d s left"},
        {523, "Repeat"},
        {kLifeRegenText, "1 hit point every %.1f s"},
        {688, "(regeneration boosted)"},
        {kManaRegenText, "1 mana every %.1f s"},
        {767, "Range:"},
        // Over the level-up picture in the portrait's place.
        {768, "Level up!"},
        {769, "Right-click to"},
        {770, "spend points"},
        {kSurchargeText, "Hero surcharge: %d"},
        {kDiscountText, "Hero discount: %d (costs %.0f%% less)"},
        {kNoKindsText, "No attack or armour kind known"},
        {972, "Level"},
        {973, "Experience"},
        {974, "Next level"},
        {kArmyHasteText, "Army haste %d"},
        {1158, "Production +%d%%"},
        {1159, "Movement +%d%%"},
        {kRecoveryText, "Recovery x%.2f at haste %d"},
        {1183, "Heroes may trade here."},
    };
    for (int k = 0; k < kKindGroups; ++k) {
        texts[kFirstAttackKindText + k] = std::string("Attack: ") + kKindGroupNames[k];
        texts[kFirstDefenceKindText + k] = std::string("Armour: ") + kKindGroupNames[k];
    }
    return texts;
}

void addPanelStrings(InterfaceSource& source) {
    setGroup(source, kLevelUpStringGroup,
             {"", "", "", "", "Level %d", "Spend your attribute points", "Spend your skill points", "Points left: %d"});
    setGroup(source, kHeroPageStringGroup, {"", "", "", "Race:", "Class:", "Level:", "Experience:", "Next level:"});
    std::vector<std::string> races;
    for (int race = 0; race < 8; ++race) {
        // A std::string must not be built from a null pointer. A race without a word gets a blank
        // instead of being skipped, so later races keep their own index.
        const char* word = ui::raceWord(race);
        races.emplace_back(word ? word : "");
    }
    setGroup(source, kRaceStringGroup, std::move(races));
    setGroup(source, kSkillPageStringGroup, {"", "", "Skills"});
}

}  // namespace datakit
