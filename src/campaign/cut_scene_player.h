#pragma once
// Cut scenes: a video of the video folders at 640x480 with its voice-over and timed subtitles,
// read from "<language>Campaign\<name without extension>.xml".
#include <cstdint>
#include <string_view>
#include <vector>

namespace campaign {

constexpr int kCutSceneNameBytes = 32;   // a name of at most 31 characters
constexpr int kCutSceneTextBytes = 512;  // a subtitle of at most 511 characters
constexpr int kCutSceneVoiceBytes = 260; // a voice path of at most 259 characters

struct CutSceneText {
    char text[kCutSceneTextBytes] = {};
    int32_t time = 0;  // milliseconds on screen
};

// The cut scene in play.
struct CutSceneScript {
    std::vector<CutSceneText> texts;  // at most INT16_MAX, in file order
    char voice[kCutSceneVoiceBytes] = {};
    int32_t voiceDelay = 0;  // milliseconds before the voice and the first text; 0 or less: at once
    int16_t shown = -1;      // the text on screen; -1 during the voice delay
    int32_t voiceHandle = -1;
};
CutSceneScript& cutSceneScript();

// A cut scene's name: a bare file name (no separators, no "..", no drive) of at most 31 characters.
bool isCutSceneName(const char* name);
// A voice path: relative and inside the installation (no "..", drive or leading separator), at
// most 259 characters.
bool isInstallRelativePath(std::string_view path);

// Plays the video with its subtitles and voice; a name that is not a cut scene's plays nothing,
// and a video that does not open leaves the screen, the music and the journal as they were.
void playCutScene(const char* name);
// Fills the script of the cut scene in play; a missing file gives no texts.
void loadCutSceneText(const char* name);
// The subtitle box's completion: the next text once the shown one's time is over (the last one
// stays), or, ended with the video, the texts freed and the voice stopped.
void nextCutSceneText(int ended);
// The video's end, by itself or skipped: the screen, the journal and the music come back.
void cutSceneEnded(int finished);
void freeCutSceneTexts();

// Fills the campaign's cut-scene hook when nothing else has.
void installCutScenePlayer();

}  // namespace campaign
