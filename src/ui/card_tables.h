#pragma once
// The command card's rule tables: buttons 7 and 8 of a building, the unit
// transformations and the mana abilities of the ability row. The card builder walks them in
// order; each row says when it applies, which handler and icon it places, and what enables it.
#include <array>
#include <cstdint>
#include <span>

#include "ui/command_card.h"

namespace ui {

// What besides an upgrade a building row needs to be enabled.
enum class CardCondition : uint8_t {
    none,
    armyRoom,   // the local side's army in use is below its limit
    dayOrRain,  // it is day or rain is falling
    night,      // it is not day
    dry,        // rain is not falling
};

// A building row applies to an own building whose code is one of `codes` (a code ending in "0"
// with `family` stands for levels 0-4 of its family), or, with `tradingPost`, to the race's
// trading post. The race must be one of `races` (none listed: any race) unless the side owns
// `raceOrUpgrade`; `alsoRequires` must be owned for the row to apply at all.
struct BuildingRule {
    std::array<const char*, 4> codes{};
    bool family = false;
    bool completed = false;
    bool tradingPost = false;
    std::array<int8_t, 3> races{-1, -1, -1};
    const char* raceOrUpgrade = nullptr;
    const char* alsoRequires = nullptr;
    bool currentOnly = false;  // not in the earlier revision
    CardHandler handler = nullptr;
    int16_t icon = 0;
    const char* enabledBy = nullptr;  // the upgrade the button needs, none when null
    CardCondition condition = CardCondition::none;
};

// Which stock a transformation compares with its cost (each times the count of the selection).
constexpr int8_t kEveryStock = -1;

// A transformation of type `source` into `target` for one race; shown whenever the race and the
// source match, enabled when the requirements are met and the stock covers the cost.
struct MorphRule {
    int8_t race = 0;
    const char* source = nullptr;
    int16_t icon = 0;
    const char* target = nullptr;
    const char* upgrade = nullptr;                // must be owned; none when null
    std::array<const char*, 4> available{};       // types that must be available
    int8_t stock = 0;                             // resource k, or kEveryStock
    bool currentOnly = false;
};

// A mana ability: applies when the selection's type is one of `codes` (and the race is `race`
// unless -1). Its handler runs ability key `ability`, or `handler` for the harvests (ability -1).
// Enabled when some selected unit of a listed code has `mana` (0: no mana test) and the side owns
// `upgrade` (when given); a unit of the last listed code counts only when the side owns
// `lastCodeUpgrade` (when given).
struct ManaRule {
    std::array<const char*, 6> codes{};
    int16_t icon = 0;
    int8_t ability = -1;
    CardHandler handler = nullptr;
    int16_t mana = 0;
    int8_t race = -1;
    const char* upgrade = nullptr;
    const char* lastCodeUpgrade = nullptr;
    bool currentOnly = false;
};

std::span<const BuildingRule> buildingButton7Rules();
std::span<const BuildingRule> buildingButton8Rules();
std::span<const MorphRule> morphRules();
std::span<const ManaRule> manaRules();

}  // namespace ui
