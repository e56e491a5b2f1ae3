#pragma once
// The commands of a building's life and of the units that enter buildings and carriers: the
// machine that decides such a change tells every machine, and each runs the handler here.
//
//   252 upgrade            the building's controller: the building takes its upgraded code
//   272 construction state the building's controller (or the builder's, going in): hit points,
//                          stage, times, and the builder going in or coming out
//   273 construction hp    the host, when its construction tick completes a building: the hit
//                          points are set and the construction completes on every machine
//   274 start repair       the building's controller: the side pays and the repair runs
//   276 carrier enters     the unit's controller: a carrier of the building's side becomes a
//                          worker of the resource building (at most 8) and leaves play
//   519 board              the host: a unit boards a transport (at most 8 size units)
//   520 unload request     the transport's controller, run by the host alone: a 521 per unit
//   521 unload unit        the host: one unit leaves the transport at a tile
//   522 enter garrison     the unit's controller: the unit joins the garrison of a building of
//                          its side (at most 4)
//   523 eject request      the building's controller (the host for a building that is gone), run
//                          by the host alone: a 524 per unit, or a 525 when the building is gone
//   524 leave garrison     the host: the building lets the unit out
//   525 place outside      the host: the unit stands at a free tile near the tile, idle
//   528 unit inside        the host: a unit comes out at a tile or goes inside
//   529 carried-count cap  the host: a transport's carried count is capped
//
// Every handler passes each id it uses through checkUnitSync first and does nothing when one
// fails; commands from a machine that may not send them, naming an object of another side than
// the payload says, or carrying counts, sides or tiles out of range are ignored. Tiles that
// travel as one byte are made whole as the tile nearest the object's tile with that low byte.
#include <cstdint>

namespace net {

void applyBuildingUpgrade(const uint8_t* payload, uint32_t length, int32_t sender);        // 252
void applyConstructionState(const uint8_t* payload, uint32_t length, int32_t sender);      // 272
void applyConstructionHitPoints(const uint8_t* payload, uint32_t length, int32_t sender);  // 273
void applyStartRepair(const uint8_t* payload, uint32_t length, int32_t sender);            // 274
void applyCarrierEnters(const uint8_t* payload, uint32_t length, int32_t sender);          // 276
void applyBoardTransport(const uint8_t* payload, uint32_t length, int32_t sender);         // 519
void hostUnloadTransport(const uint8_t* payload, uint32_t length, int32_t sender);         // 520
void applyUnloadUnit(const uint8_t* payload, uint32_t length, int32_t sender);             // 521
void applyEnterGarrison(const uint8_t* payload, uint32_t length, int32_t sender);          // 522
void hostEjectGarrison(const uint8_t* payload, uint32_t length, int32_t sender);           // 523
void applyLeaveGarrison(const uint8_t* payload, uint32_t length, int32_t sender);          // 524
void applyPlaceOutside(const uint8_t* payload, uint32_t length, int32_t sender);           // 525
void applyUnitInside(const uint8_t* payload, uint32_t length, int32_t sender);             // 528
void applyUnitValueCap(const uint8_t* payload, uint32_t length, int32_t sender);           // 529

// Sends 273 for a building with its side, hit points and this machine's real time; nothing when
// the id names no building.
void sendConstructionHitPoints(int32_t buildingId);

void registerBuildingLifeCommands();

}  // namespace net
