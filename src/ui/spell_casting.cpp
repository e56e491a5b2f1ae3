// The casting front: the mana check, the level roll, and the cast sent at once or after the
// player has picked its map point, option or item.
#include "ui/spell_casting.h"

#include <algorithm>
#include <cstring>

#include "audio/hero_sounds.h"
#include "net/play_services.h"
#include "rules/item_table.h"
#include "spells/army_room.h"
#include "spells/cast_command.h"
#include "spells/cast_targets.h"
#include "spells/item_drop.h"
#include "spells/pending_cast.h"
#include "spells/spell_texts.h"
#include "ui/choice_window.h"
#include "ui/game_screen.h"
#include "ui/mouse_schemes.h"
#include "world/object_registry.h"
#include "world/unit_mana.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ui {

namespace {

using rules::makeTypeCode;
using spells::CastSpellCommand;
using spells::CastTargetPlan;

constexpr int kShortOfManaVoice = 1;
constexpr int kPickingTargetPanel = 6;
constexpr int kPointRangeMax = 19;
constexpr int kPointRangeWithoutHero = 5;
constexpr int kItemIconOffset = 20;
// Also the distance in the item table between two neighbouring offers, see offerItemTiers.
constexpr int kItemTiers = 5;

// The option sets of the choice windows.
constexpr int16_t kCreatureDirection = 8;
constexpr int16_t kCreatureDrawMode = 3;
constexpr const char* kElements[4] = {"AAEA", "AAEE", "AAEF", "AAEW"};
constexpr const char* kUndead[4] = {"AUXX", "AUMX", "AUGX", "AUAX"};
constexpr const char* kSiege[4] = {"ADNX", "ASCA", "ASBA", "AAMX"};
// These ids supply just the window titles; which window opens is decided by the plan's mode.
constexpr int kWeatherSpell = 28, kElementsSpell = 29, kUndeadSpell = 49, kSiegeSpell = 157;

// The four options share one type code and differ in draw mode and text; the texts must stand in a
// row from kWeatherChoiceText.
ChoiceOptionSet weatherOptions() {
    ChoiceOptionSet set;
    for (int i = 0; i < 4; ++i) {
        set.codes[i] = makeTypeCode("EWTH");
        set.drawModes[i] = static_cast<int16_t>(i);
        set.names[i] = spells::spellDialogText(spells::kWeatherChoiceText + i);
        set.enabled[i] = 1;
    }
    return set;
}

// The place of a code in the array is what onCreatureChoice sends, so codes and texts must keep
// the same order.
ChoiceOptionSet creatureOptions(const char* const (&codes)[4], int firstText) {
    ChoiceOptionSet set;
    for (int i = 0; i < 4; ++i) {
        set.codes[i] = makeTypeCode(codes[i]);
        set.directions[i] = kCreatureDirection;
        set.drawModes[i] = kCreatureDrawMode;
        set.names[i] = spells::spellDialogText(firstText + i);
        set.enabled[i] = 1;
    }
    return set;
}

bool isLocal(const world::GameObject& object) { return object.side == world::unitServices().localSide(); }

// The side hero's sight range (at most 19) around which a map point may be picked; 5 without a
// living hero.
int pointRange(int side) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    // The side is checked before it indexes sideHero.
    const world::Unit* hero = registry && world::ObjectRegistry::validSide(side) ? registry->sideHero[side] : nullptr;
    if (!hero || hero->hitPoints() <= 0) return kPointRangeWithoutHero;
    // A sight range of 12 stays 12, one of 24 becomes 19.
    return std::min(hero->sightRange(), kPointRangeMax);
}

// Sends the pending command as it stands, so each caller must fill in the player's pick first.
void sendPending() { spells::sendCastSpellCommand(spells::pendingCast().command); }

// Any other value counts as a cancelled window, and the callbacks then send nothing.
bool validChoice(int32_t value) { return value >= 0 && value <= 3; }

}  // namespace

// Answers false when the caster is missing or dead or the mana is short. True means that the cast
// was handled: sent, waiting for the player's pick, or a summon dropped because the side cannot
// afford the unit.
bool beginCast(world::Unit* caster, int spellId, SpellCastSource* book) {
    if (!caster || caster->hitPoints() <= 0) return false;
    world::UnitServices& services = world::unitServices();
    const int side = caster->side;
    if (world::spellManaCost(*caster, spellId) > services.heroMana(side)) {
        // Just the player at this machine hears the voice, and just for a hero.
        if (caster->isHero() && isLocal(*caster)) audio::playHeroVoice(kShortOfManaVoice);
        return false;
    }
    // Rolled once, here. The level travels in the command, so a pick made later does not roll
    // again.
    const int level = spells::rollCastLevel(*caster, spellId);
    CastSpellCommand cast;
    cast.spellId = static_cast<int16_t>(spellId);
    cast.casterSide = static_cast<int16_t>(side);
    cast.casterId = caster->id;
    cast.level = static_cast<int16_t>(level);
    CastTargetPlan plan;
    // False means that the spell needs no target, so the command goes out without the plan.
    if (!spells::spellTargetMode(spellId, plan, caster->id, side, level)) {
        spells::sendCastSpellCommand(cast);
        return true;
    }
    if (plan.mode == spells::kCastSummon) {
        // Sent at once, in its own record: the pending cast may be the player's pick in progress.
        const rules::TypeCode room = spells::castRoomCode(spellId);
        if (isLocal(*caster)) spells::pendingCast().pendingSummonType = room;
        // Nothing is sent, yet the answer is true, so the caller does not take it for a refused
        // cast.
        if (!spells::canAffordUnit(side, room)) return true;
        // The plan's bonus is added to the rolled level: 2 with a bonus of 1 is sent as 3.
        cast.level = static_cast<int16_t>(level + plan.levelBonus);
        cast.targetObject = plan.targetObject;
        cast.tileX = plan.tileX;
        cast.tileY = plan.tileY;
        spells::sendCastSpellCommand(cast);
        return true;
    }

    CastSpellCommand& pending = spells::pendingCast().command;
    // The whole record is replaced, so no tile or choice of an earlier cast is left in it. A pick
    // still in progress is lost with it.
    pending = cast;
    pending.targetMode = plan.mode;
    pending.targetModeSide = plan.side;
    pending.targetObject = plan.targetObject;
    pending.choice = plan.choice;
    switch (plan.mode) {
    case spells::kCastBuildingPoint:
        // The cast now waits for a map point within the hero's range; completePointCast fills in
        // the tile and sends it.
        setPointerMode(kPointerSpellPoint, static_cast<uint32_t>(plan.targetObject), pointRange(side), caster->tileX(),
                       caster->tileY());
        // There is no book when the cast came from a digit key, which has already closed it.
        if (book) book->keepPanelModeOnClose();
        net::playServices().setPanelMode(kPickingTargetPanel);
        break;
    case spells::kCastWeather:
        pending.tileX = plan.tileX;
        pending.tileY = plan.tileY;
        constructChoiceWindow(spells::spellName(kWeatherSpell), weatherOptions(), onWeatherChoice, 0, 0);
        break;
    case spells::kCastElements:
    case spells::kCastUndead:
    case spells::kCastSiege: {
        // The place is already settled by the plan, so the command goes out without a target mode
        // and onCreatureChoice adds just the choice.
        pending.targetMode = spells::kCastNoTarget;
        pending.targetModeSide = 0;
        pending.tileX = plan.tileX;
        pending.tileY = plan.tileY;
        pending.level = static_cast<int16_t>(level + plan.levelBonus);
        const int titleSpell = plan.mode == spells::kCastElements ? kElementsSpell
                               : plan.mode == spells::kCastUndead ? kUndeadSpell
                                                                   : kSiegeSpell;
        const ChoiceOptionSet options = plan.mode == spells::kCastElements
                                            ? creatureOptions(kElements, spells::kElementChoiceText)
                                        : plan.mode == spells::kCastUndead
                                            ? creatureOptions(kUndead, spells::kUndeadChoiceText)
                                            : creatureOptions(kSiege, spells::kSiegeChoiceText);
        constructChoiceWindow(spells::spellName(titleSpell), options, onCreatureChoice, 0, 0);
        break;
    }
    case spells::kCastItem:
        pending.targetMode = spells::kCastNoTarget;
        // This must follow the filling of the pending command, whose spell id gives the window its
        // title.
        offerItemTiers(level);
        break;
    default: break;
    }
    return true;
}

void offerItemTiers(int level) {
    // A level below 1 offers the first tier, a level above 5 the fifth.
    const int tier = std::clamp(level, 1, kItemTiers);
    spells::PendingCastState& state = spells::pendingCast();
    ChoiceOptionSet set;
    const rules::ItemTable& items = rules::itemTable();
    for (int i = 0; i < spells::kOfferedItems; ++i) {
        // Each offer has five neighbouring table entries, one per tier: offer 0 covers 20-24 and
        // offer 1 covers 25-29. Tier 3 of offer 2 is 19 + 5 * 2 + 3 = 32.
        const int16_t index = static_cast<int16_t>(19 + kItemTiers * i + tier);
        // Kept because the window answers with a position, which onItemChoice turns back into the
        // item.
        state.offeredItems[static_cast<size_t>(i)] = rules::makeItemSlot(index);
        set.codes[i] = rules::kItemTypeCode;
        set.enabled[i] = 1;
        if (const rules::ItemRecord* item = items.item(index)) {
            set.directions[i] = item->iconRow;
            set.frames[i] = item->iconColumn;
            // strnlen stops at the field's size, so a name that fills it without a terminator is
            // not read past its end.
            set.names[i].assign(item->name, strnlen(item->name, sizeof item->name));
        }
    }
    constructChoiceWindow(spells::spellName(state.command.spellId), set, onItemChoice, kItemIconOffset, kItemIconOffset);
}

void onWeatherChoice(int32_t value) {
    if (!validChoice(value)) return;
    // The weather travels in targetObject, while a creature's position goes into choice.
    spells::pendingCast().command.targetObject = value;
    sendPending();
}

void onCreatureChoice(int32_t value) {
    if (!validChoice(value)) return;
    spells::pendingCast().command.choice = value;
    sendPending();
}

void onItemChoice(int32_t value) {
    if (!validChoice(value)) {
        // A cancelled choice conjures nothing, now or at a later cast.
        spells::clearConjuredItemChoice();
        return;
    }
    spells::PendingCastState& state = spells::pendingCast();
    state.chosenItemIndex = static_cast<int16_t>(value);
    // The conjuring spell takes this item once, when the cast is carried out here.
    spells::setConjuredItemChoice(state.offeredItems[static_cast<size_t>(value)]);
    // Sent last, since the cast takes the item stored just above when it is carried out.
    sendPending();
}

// Ends the wait begun by the map point case of beginCast: the spell, caster and rolled level are
// already in the command, and just the tile is added.
void completePointCast(int tileX, int tileY) {
    spells::CastSpellCommand& pending = spells::pendingCast().command;
    pending.tileX = static_cast<int16_t>(tileX);
    pending.tileY = static_cast<int16_t>(tileY);
    sendPending();
}

}  // namespace ui
