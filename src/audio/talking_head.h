#pragma once
// The talking heads: a character's short video in the control panel, played when the player
// selects a building that speaks.
//
// Interim: until the talking heads are built, no video opens.
namespace audio {

// Closes an open talking head, then plays "Characters\<name>.bik" in the panel when the file
// exists (the name must be a bare file name); false when none opens.
bool playTalkingHead(const char* characterName);
// Closes an open talking head without calling back and forgets it (shut-down).
void closeTalkingHead();

}  // namespace audio
