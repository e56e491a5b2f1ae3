#pragma once
// Cut scenes: a video of the video folders at 640x480 with its voice-over and timed subtitles,
// read from "<language>Campaign\<name without extension>.xml".
namespace campaign {

void playCutScene(const char* name);
// Fills the script of the cut scene in play; a missing file gives no texts.
void loadCutSceneText(const char* name);
void freeCutSceneTexts();

// Fills the campaign's cut-scene hook.
void installCutScenePlayer();

}  // namespace campaign
