#pragma once
// What the rules ask of the objects, the world, the spells, the campaign and the game commands.
//
// Interim: until the world objects, timed effects, the campaign and the command layer are built,
// these answers come from one replaceable service object. The default answers from the world's
// hero units, the sides' objects (income) and the setup values; tests install a fake with
// `setRuleServices`. The default answers live in ui/rules_rule_service_answers.cpp; the campaign's
// bonus is the campaign's own (campaign/rules_campaign_answers.cpp).
#include <cstdint>
#include <vector>

namespace rules {

struct SideHeroRecord;

// A unit behaviour profile of the computer player as the profile list shows it; the texts belong
// to the profile set.
struct UnitProfileText {
    const char* name = "";
    const char* description = "";
    int16_t value = 0;  // the icon number
};

class RuleServices {
public:
    virtual ~RuleServices() = default;

    // Hit points of the player's hero object; -1 when it has none.
    virtual int heroHitPoints(int player);
    // Strength of the strongest timed effect of a bonus kind on the player's hero; -1 when none.
    virtual int heroEffectStrength(int player, int kind);
    // The hero's cost discount from its own values.
    virtual int heroDiscount(int player);
    virtual bool isComputerPlayer(int player);
    virtual bool noItemsOption();
    // In a campaign game, the campaign's bonus total of a kind (with a parameter, or -1).
    virtual int campaignBonus(int player, int kind, int parameter);
    // One die roll: count dice of `sides` sides.
    virtual int roll(int count, int sides);
    // The same from this machine's own generator, for a decision one machine makes alone whose
    // result travels to the others in a game command.
    virtual int localRoll(int count, int sides);
    virtual bool isTutorial();
    // Whether this machine controls the player's objects (the control authority's answer).
    virtual bool controlsPlayer(int player);
    virtual bool isMultiplayer();
    // A game command sent to all players (executed by the command layer).
    virtual void sendCommand(int code, const std::vector<uint8_t>& payload);
    // Announcer event or game text shown to the local player.
    virtual void announce(int event);
    virtual void showText(int textNumber);
    // A critical hit's sound request on the attacker's figure.
    virtual void requestCriticalSound(int32_t attackerId);
    // The side's hero record rebuilt after a school bonus changed.
    virtual void rebuildSideHero(int player);
    // A completed research's effect on the player's existing objects (range refresh, special
    // attacks, mana, building hit points).
    virtual void researchObjectEffect(int player, uint32_t code);
    // A summoned unit at the rally point of the building (command 250 on the controlling machine).
    virtual void summonUnit(int player, uint32_t code, int32_t buildingId);
    // The local player is to pick one of the offered units. The default opens the choice window,
    // whose pick goes to every machine as a command (takeChosenUnit there).
    virtual void chooseOfferedUnit(int player);
    // The local player's school bonus message: text 129 with the amount and school, or 131.
    virtual void schoolBonusMessage(int textNumber, int amount, int school);

    // The in-game screen runs a game (its state is 2 or more).
    virtual bool gameRunning();
    // The resource counter of a resource (0-3) redrawn for the local player (default: the game
    // view's counter).
    virtual void redrawResourceCounter(int resource);
    // Whether the player has left the game.
    virtual bool playerLeft(int player);
    // The side's income of one period and its storage limits, from its objects (the world's
    // income period with the limits applied and multiplier 2).
    virtual void sideIncome(int player, int32_t income[4], int32_t limits[4]);
    // The host's periodic mine stocks (command 531).
    virtual void sendMineStocks();
    // Real milliseconds of the system timer.
    virtual uint32_t realTime();

    // Whether the side's hero unit is in play and alive.
    virtual bool hasLivingHero(int side);
    // The running scenario's base value of skill 109 (heroSkill109Sum starts from it).
    virtual int scenarioSkill109Base();
    // Asked only while the side's hero lives: the strongest timed effect of a kind on its unit,
    // and its haste.
    virtual int livingHeroStrongestEffect(int side, int kind);
    virtual int livingHeroHaste(int side);
    // The side's sum of a bonus kind from its objects.
    virtual int sideBonusSum(int side, int kind);
    // The living hero unit's hit points after its maximum changed from oldMaximum to
    // newMaximum: it keeps the points it has lost, at least 1 remains.
    virtual void keepHeroHitPointLoss(int side, int oldMaximum, int newMaximum);
    // The living hero unit takes the side hero record's level, experience and fighting values.
    virtual void applySideHeroToUnit(int side, const SideHeroRecord& record);
    // The spell table as item texts name its spells.
    virtual int spellCount();
    virtual const char* spellName(int number);
    // The computer player's unit behaviour profiles (the set is made on first use); false when
    // the set cannot be made.
    virtual bool unitProfiles(std::vector<UnitProfileText>& out);
};

RuleServices& ruleServices();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setRuleServices(RuleServices* services);

constexpr int kRulePlayers = 7;
inline bool validPlayer(int player) { return player >= 0 && player < kRulePlayers; }

}  // namespace rules
