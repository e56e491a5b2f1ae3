#pragma once
// The commands of the scenario triggers' actions. The triggers run on the host alone; when one
// fires, each action that changes the world or what a player sees travels as one of these
// commands, guaranteed (451 plain) and run on the host through the same handler:
//
//   450 side outcome      a side has won or is defeated: the game's end for this machine's
//                         player, or a defeated side leaving the game
//   451 give resources    four amounts added to a side's stocks
//   452 trigger switches  the trigger runtime's switch word
//   453 player action     a trigger action run on one player's own machine
//   454 spawn feature     a neutral map feature of a feature table row placed on a tile
//   455 add mana          mana for a side's hero or for one unit
//   456 start rain        rain of a strength, with or without lightning
//   457 lightning         one lightning flash
//   458 day and night     daybreak (byte 0 = 0) or nightfall (1), with the fade's step length
//   459 message window    the trigger message window for one side's player
//   460 trigger call      the answer of a message window that asks for confirmation
//   461 move view         one side's view jumps or scrolls to a tile
//   462 reveal area       the hidden map around a tile is explored for a side (6: everybody)
//   463 trigger fired     the guests copy a trigger's fired byte and count
//   464 countdown add     seconds added to a trigger's timer; the countdown starts again
//
// Every value from a peer is checked: sides, tiles on the map, feature and trigger indexes, the
// message name (a bare file name, cut to its field and terminated; a 459 naming anything else
// shows nothing), and the action a 453, a confirming 459 or a 460 names (slot 0-3 of a trigger
// below the in-use count, in use, a sound for 453, a switch-setting message for 459 and 460).
// A message never closes the game-over window. No handler acts without a world. 460 may come
// from a player's machine: a guest's is taken only when it answers an open confirming message
// window of that guest's side with the same two values, or the window of a key trigger of its
// side (which fires on that machine alone).
#include <array>
#include <cstdint>
#include <string>

namespace net {

constexpr uint16_t kSideOutcomeCode = 450;
constexpr uint16_t kGiveResourcesCode = 451;
constexpr uint16_t kTriggerSwitchesCode = 452;
constexpr uint16_t kPlayerTriggerActionCode = 453;
constexpr uint16_t kSpawnFeatureCode = 454;
constexpr uint16_t kAddManaCode = 455;
constexpr uint16_t kStartRainCode = 456;
constexpr uint16_t kLightningFlashCode = 457;
constexpr uint16_t kDayNightCode = 458;
constexpr uint16_t kMessageWindowCode = 459;
constexpr uint16_t kTriggerCallCode = 460;
constexpr uint16_t kMoveViewCode = 461;
constexpr uint16_t kRevealAreaCode = 462;
constexpr uint16_t kTriggerFiredCode = 463;
constexpr uint16_t kCountdownAddCode = 464;

constexpr int kMessageNameBytes = 30;
constexpr int kMaxRevealRadius = 30;
constexpr uint32_t kViewScrollPauseMs = 40;
constexpr int kDefeatedText = 192;          // "%s has been defeated."
constexpr int kCountdownExtendedText = 367;
constexpr int kAllyDefeatedEvent = 10;      // announcer events of another side's defeat
constexpr int kEnemyDefeatedEvent = 11;
constexpr int kMessagePopupKindKept = 12;   // a popup of this kind stays open at the game's end
constexpr int kBingActionType = 21;         // a plain message with parameter 1 plays "Bing.wav"
constexpr int kPlaySoundActionType = 7;     // the trigger action a 453 plays
constexpr int kSwitchMessageActionType = 22;  // the trigger action a confirming 459 and a 460 name

struct SideOutcomeCommand {  // 450, 3 bytes
    int16_t side = 0;
    uint8_t won = 0;  // 1 won, 0 defeated
};
struct GiveResourcesCommand {  // 451, 10 bytes
    int16_t side = 0;
    int16_t amounts[4] = {};
};
struct PlayerTriggerActionCommand {  // 453, 6 bytes
    int16_t firstValue = 0;
    int16_t side = 0;
    int16_t secondValue = 0;
};
struct SpawnFeatureCommand {  // 454, 10 bytes
    int16_t featureIndex = 0;
    int32_t x = 0;
    int32_t y = 0;
};
struct AddManaCommand {  // 455, 7 bytes
    int16_t side = 0;
    int16_t mana = 0;
    uint8_t toHero = 0;
    int16_t unitId = 0;
};
struct StartRainCommand {  // 456, 3 bytes
    uint8_t lightning = 0;
    int16_t strength = 0;  // 0-2
};
struct DayNightCommand {  // 458, 3 bytes
    uint8_t toNight = 0;
    int16_t stepLength = 0;
};
struct MessageWindowCommand {  // 459, 45 bytes
    uint8_t confirm = 0;       // the window answers with 460 when it closes
    int32_t actionSlot = -1;
    int32_t triggerIndex = -1;
    int16_t parameter = 0;
    int16_t actionType = 0;
    std::array<char, kMessageNameBytes> name{};  // as it travelled; read it with messageName
    int16_t side = 0;
};
struct TriggerCallCommand {  // 460, 8 bytes
    int32_t triggerIndex = 0;
    int32_t actionSlot = 0;
};
struct MoveViewCommand {  // 461, 11 bytes
    int32_t x = 0;
    int32_t y = 0;
    uint8_t scroll = 0;  // 1 scroll in steps, 0 jump
    int16_t side = 0;
};
struct RevealAreaCommand {  // 462, 14 bytes
    int32_t x = 0;
    int32_t y = 0;
    int32_t radius = 0;
    int16_t side = 0;
};
struct TriggerFiredCommand {  // 463, 7 bytes
    int32_t triggerIndex = 0;
    uint8_t firedByte = 0;
    int16_t firedCount = 0;
};
struct CountdownAddCommand {  // 464, 6 bytes
    int32_t seconds = 0;
    int16_t triggerIndex = 0;
};

// Writers: every field as given.
std::array<uint8_t, 3> packSideOutcome(const SideOutcomeCommand& c);
std::array<uint8_t, 10> packGiveResources(const GiveResourcesCommand& c);
std::array<uint8_t, 2> packTriggerSwitches(int16_t word);
std::array<uint8_t, 6> packPlayerTriggerAction(const PlayerTriggerActionCommand& c);
std::array<uint8_t, 10> packSpawnFeature(const SpawnFeatureCommand& c);
std::array<uint8_t, 7> packAddMana(const AddManaCommand& c);
std::array<uint8_t, 3> packStartRain(const StartRainCommand& c);
std::array<uint8_t, 1> packLightningFlash();
std::array<uint8_t, 3> packDayNight(const DayNightCommand& c);
std::array<uint8_t, 45> packMessageWindow(const MessageWindowCommand& c);
std::array<uint8_t, 8> packTriggerCall(const TriggerCallCommand& c);
std::array<uint8_t, 11> packMoveView(const MoveViewCommand& c);
std::array<uint8_t, 14> packRevealArea(const RevealAreaCommand& c);
std::array<uint8_t, 7> packTriggerFired(const TriggerFiredCommand& c);
std::array<uint8_t, 6> packCountdownAdd(const CountdownAddCommand& c);

// Readers: false for a payload of another length; the values are as they travelled.
bool unpackSideOutcome(const uint8_t* payload, uint32_t length, SideOutcomeCommand& c);
bool unpackGiveResources(const uint8_t* payload, uint32_t length, GiveResourcesCommand& c);
bool unpackTriggerSwitches(const uint8_t* payload, uint32_t length, int16_t& word);
bool unpackPlayerTriggerAction(const uint8_t* payload, uint32_t length, PlayerTriggerActionCommand& c);
bool unpackSpawnFeature(const uint8_t* payload, uint32_t length, SpawnFeatureCommand& c);
bool unpackAddMana(const uint8_t* payload, uint32_t length, AddManaCommand& c);
bool unpackStartRain(const uint8_t* payload, uint32_t length, StartRainCommand& c);
bool unpackDayNight(const uint8_t* payload, uint32_t length, DayNightCommand& c);
bool unpackMessageWindow(const uint8_t* payload, uint32_t length, MessageWindowCommand& c);
bool unpackTriggerCall(const uint8_t* payload, uint32_t length, TriggerCallCommand& c);
bool unpackMoveView(const uint8_t* payload, uint32_t length, MoveViewCommand& c);
bool unpackRevealArea(const uint8_t* payload, uint32_t length, RevealAreaCommand& c);
bool unpackTriggerFired(const uint8_t* payload, uint32_t length, TriggerFiredCommand& c);
bool unpackCountdownAdd(const uint8_t* payload, uint32_t length, CountdownAddCommand& c);

// The message name of a 459 as the window may use it: cut to 29 characters and terminated, and
// empty unless it is a bare file name (no separators, no "..", no drive).
std::string messageName(const MessageWindowCommand& c);
// Whether the 459 may be shown: its name (cut as above) is empty or a bare file name.
bool usableMessageName(const MessageWindowCommand& c);

// Senders for the trigger logic: to every machine (run here too), guaranteed except 451.
void sendSideOutcome(int side, bool won);
void sendGiveResources(int side, const int16_t amounts[4]);
void sendTriggerSwitches(int16_t word);
void sendPlayerTriggerAction(int side, int firstValue, int secondValue);
void sendSpawnFeature(int featureIndex, int x, int y);
void sendAddMana(int side, int mana, bool toHero, int32_t unitId);
void sendStartRain(bool lightning, int strength);
void sendLightningFlash();
void sendDayNight(bool toNight, int stepLength);
void sendMessageWindow(const MessageWindowCommand& c);
// The message window's answer, sent by the player's machine when a confirming window closes.
void sendTriggerCall(int32_t triggerIndex, int32_t actionSlot);
void sendMoveView(int side, int x, int y, bool scroll);
void sendRevealArea(int side, int x, int y, int radius);
void sendTriggerFired(int triggerIndex, uint8_t firedByte, int16_t firedCount);
void sendCountdownAdd(int triggerIndex, int32_t seconds);

void applySideOutcome(const uint8_t* payload, uint32_t length, int32_t sender);          // 450
void applyGiveResources(const uint8_t* payload, uint32_t length, int32_t sender);        // 451
void applyTriggerSwitches(const uint8_t* payload, uint32_t length, int32_t sender);      // 452
void applyPlayerTriggerAction(const uint8_t* payload, uint32_t length, int32_t sender);  // 453
void applySpawnFeature(const uint8_t* payload, uint32_t length, int32_t sender);         // 454
void applyAddMana(const uint8_t* payload, uint32_t length, int32_t sender);              // 455
void applyStartRain(const uint8_t* payload, uint32_t length, int32_t sender);            // 456
void applyLightningFlash(const uint8_t* payload, uint32_t length, int32_t sender);        // 457
void applyDayNight(const uint8_t* payload, uint32_t length, int32_t sender);             // 458
void applyShowMessageWindow(const uint8_t* payload, uint32_t length, int32_t sender);    // 459
void applyTriggerCall(const uint8_t* payload, uint32_t length, int32_t sender);          // 460
void applyMoveView(const uint8_t* payload, uint32_t length, int32_t sender);             // 461
void applyRevealArea(const uint8_t* payload, uint32_t length, int32_t sender);           // 462
void applyTriggerFired(const uint8_t* payload, uint32_t length, int32_t sender);         // 463
void applyCountdownAdd(const uint8_t* payload, uint32_t length, int32_t sender);         // 464

void registerTriggerActionCommands();

}  // namespace net
