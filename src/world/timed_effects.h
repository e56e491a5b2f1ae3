#pragma once
// Timed effects: a bonus or malus of one bonus kind that a unit holds until a game time, shown
// by a looping visual that follows the unit when it has one. Spells and abilities attach them
// through the effect command; a few unit routines attach their own. Every rule that computes a
// unit's value asks the unit's list for the strongest effect of a kind; the unit's per-second
// tick removes the expired ones.
//
// Each Unit owns one TimedEffectList (buildings have none). A list holds at most one node of a
// key and kind (adding replaces), in the order the nodes were added. A node lives in exactly one
// list; ending it (expiry, replacement, clearing) ends its visual. A node's visual counts only
// while it is a looping child effect of its owner's figure: a figure that has left that list (its
// parent left the map, it ended) is never touched again through the node.
//
// Saved form: one chunk "SSPC" per node, after the unit's own chunk, 52 bytes with its head:
//   offset  size  field (payload, little-endian)
//     0     24    record: kind, strength, param1-param4 (s32 each)
//    24     u32   expiry (game time, ms)
//    28     u32   first reserved word
//    32     s16   key, then 2 bytes zero
//    36     u32   second reserved word
//    40     s32   serial of the visual's figure, -1 for none
#include <cstdint>

#include "platform/byte_io.h"

namespace world {

class Figure;
class GameObject;
class Unit;

constexpr uint32_t kEffectRecordBytes = 24;
constexpr uint32_t kTimedEffectChunkSize = 52;  // head included
constexpr int32_t kNoEffectVisual = -1;
// The key of the effects that unit routines attach of their own (slowing, stun, the marker's
// effect of a created unit); the effect command's keys are 0-255.
constexpr int16_t kUnitOwnEffectKey = -1;
// The length a caller gives to an effect meant for the rest of the game.
constexpr uint32_t kTimedEffectForever = 10000000;

// One timed effect: which value changes (a bonus kind), by how much (readers take the low 16 bits
// of strength as a signed value), and for kind 23 (an attack given to the unit) its damage,
// damage kind, second value and missile code.
struct EffectRecord {
    int32_t kind = 0;
    int32_t strength = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    int32_t param4 = 0;

    // The strength as its readers take it.
    int16_t value() const { return static_cast<int16_t>(strength); }

    bool operator==(const EffectRecord&) const = default;
};

void writeEffectRecord(platform::ByteWriter& out, const EffectRecord& record);
EffectRecord readEffectRecord(platform::ByteReader& in);

struct TimedEffect {
    GameObject* owner = nullptr;
    EffectRecord record;
    TimedEffect* next = nullptr;
    TimedEffect* prev = nullptr;
    uint32_t expiry = 0;  // game time at which the effect ends
    uint32_t reserved[2] = {};
    Figure* visual = nullptr;
    int16_t key = 0;  // the effect command's key, or a caller's own number
};

struct TimedEffectList {
    TimedEffectList() = default;
    // Frees the nodes without touching their visuals: when a list dies with its unit's storage,
    // the figures may be gone already.
    ~TimedEffectList();
    TimedEffectList(const TimedEffectList&) = delete;
    TimedEffectList& operator=(const TimedEffectList&) = delete;

    bool empty() const { return head == nullptr; }

    TimedEffect* head = nullptr;
    TimedEffect* tail = nullptr;
};

// A node from the program heap, initialised as initTimedEffect does; null when the allocation
// fails (the adder then leaves the effect out).
TimedEffect* newTimedEffect(const EffectRecord& record, uint32_t expiry, GameObject* owner, Figure* visual, int16_t key);
// Copies the record and sets the fields; links and reserved words cleared.
void initTimedEffect(TimedEffect& node, const EffectRecord& record, uint32_t expiry, GameObject* owner, Figure* visual,
                     int16_t key);

void initTimedEffectList(TimedEffectList& list);
// Clears the list (clearTimedEffects).
void destroyTimedEffectList(TimedEffectList& list);

// Takes the node (made by newTimedEffect): the first node of the same key and kind is removed,
// then the node goes to the tail. True; false only for a null node (nothing changes).
bool addTimedEffect(TimedEffectList& list, TimedEffect* node);
// Unlinks the node, ends its visual and frees it; a node that is not in the list changes nothing.
void removeTimedEffect(TimedEffectList& list, TimedEffect* node);
// Removes every node, from the head.
void clearTimedEffects(TimedEffectList& list);
// Removes every node whose expiry is at or before `now`, from the head; sound event 10 stops on
// the figure of each removed node's owner, and when any was removed and nodes remain it starts
// again on the figure of the head node's owner. True.
bool expireTimedEffects(TimedEffectList& list, uint32_t now);

// The record of the node of the kind with the greatest strength (low 16 bits, signed); on equal
// strength the earlier node. Null when the list holds no node of the kind.
const EffectRecord* strongestEffect(const TimedEffectList& list, int16_t kind);
TimedEffect* strongestEffectNode(const TimedEffectList& list, int16_t kind);
// The first node of the key; null when none.
TimedEffect* findTimedEffectByKey(const TimedEffectList& list, int16_t key);
// The latest expiry among the nodes of a kind; 0 when none.
uint32_t latestTimedEffectExpiry(const TimedEffectList& list, int16_t kind);

// The visuals of the nodes hidden (the unit went inside a building or transport) or shown again.
void hideEffectVisuals(TimedEffectList& list);
void showEffectVisuals(TimedEffectList& list);
// The node's visual while it still is a looping child effect of its owner's figure; null otherwise.
Figure* liveEffectVisual(const TimedEffect& node);
// Ends a looping visual attached to a figure: it leaves the figure's children and finishes its
// current cycle (a still picture ends at its next tick).
void endAttachedVisual(Figure& parent, Figure& visual);
// Whether a node of the list holds the figure as its visual.
bool heldByTimedEffect(const TimedEffectList& list, const Figure& visual);

// The node's "SSPC" chunk; false when a write fails.
bool saveTimedEffect(const TimedEffect& node, platform::ByteWriter& out);
// Reads the "SSPC" chunks that follow the unit's own chunk into its list, up to the first chunk
// of another tag (left unread). False, with the reader failed, for a chunk whose size word is not
// 52 or that runs past the end. A saved figure serial finds the visual among the looping child
// effects of the unit's figure that no node holds yet; none when no such child has it. Each node
// comes with sound event 10 started on the unit's figure.
bool readTimedEffectChunks(Unit& unit, platform::ByteReader& in);

}  // namespace world
