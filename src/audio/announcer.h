#pragma once
// The announcer: spoken messages to the local player, numbered by event code, limited in rate.
#include <cstdint>
#include <vector>

namespace audio {

// Speaks announcer file `code` ("System<code>.wav", or the female voice's "SystemF<code>.wav")
// centred at the overall volume. Codes 3, 4, 5, 6, 10, 11, 12, 13 and 25 always pass; others are
// dropped within 10 frames of the last announcement. Codes 0, 1, 3, 5 and 28 are dropped when the
// same file was heard recently; code 2 while the local side's attack marker is unchanged since
// the last code 2. True when spoken or dropped by these rules; false when nothing could play.
bool announce(int code);
// Forgets the attack marker of the last code 2, so that the next one is spoken.
void clearAttackMarker();

// Where the local side's attack marker is read from (null: none, every side's marker is 0).
using AttackMarkerReader = int32_t (*)(int side);
void setAttackMarkerReader(AttackMarkerReader reader);

// The codes asked of announce, newest last (at most the latest 256), for tests of its callers;
// the list may be cleared freely.
std::vector<int>& announcementsMade();

}  // namespace audio
