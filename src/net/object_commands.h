#pragma once
// The handlers of the commands that start a unit's conversion or take objects out of play:
// 261 (a unit starts converting; the local player is warned when its buildings are in reach),
// 507 (remove an object: at once on every machine, or as a request the host answers) and 600
// (an object destroyed or a unit dead, with its killer, from the host).
#include <cstdint>

namespace world {
class GameObject;
}

namespace net {

// The local player's warning of a conversion: announcer event 0 near its home position (within
// 20 tiles on both axes), else 28.
constexpr int kConversionNearHomeEvent = 0;
constexpr int kConversionFarEvent = 28;
constexpr int kHomeReach = 20;
// The local buildings that count lie outside the view widened by this many tiles.
constexpr int kConversionViewMargin = 10;

void applyConversionStart(const uint8_t* payload, uint32_t length, int32_t sender);
void applyRemoveObject(const uint8_t* payload, uint32_t length, int32_t sender);
void applyObjectDestroyed(const uint8_t* payload, uint32_t length, int32_t sender);
void registerObjectCommandHandlers();

// The host's answer to a removal request (flags are 507's byte 2): a hero stays; a unit with the
// remove-everywhere bit is removed on every machine by a 507 without the request bit; other units
// and buildings lose all their hit points (and so die, or are destroyed, on every machine).
void hostRemoveObject(world::GameObject& object, uint8_t flags);

// 600 to every machine, guaranteed (killer -1 for none).
void sendObjectDestroyed(int32_t id, int32_t killerId);

// The fields of 507 and 600.
struct RemoveObjectCommand {
    int32_t id = 0;
    int side = 0;
    uint8_t flags = 0;  // bits 4-7 of byte 2
};
RemoveObjectCommand unpackRemoveObject(const uint8_t* payload, uint32_t length, bool& ok);
struct ObjectDestroyedCommand {
    int32_t id = 0;
    int32_t killerId = -1;
};
ObjectDestroyedCommand unpackObjectDestroyed(const uint8_t* payload, uint32_t length, bool& ok);

}  // namespace net
