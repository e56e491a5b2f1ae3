#pragma once
// The talking heads: a character's short video in the control panel, played when the player
// selects a building that speaks. While one plays the panel's video pointer and speech flag are
// set and its rectangle is kept out of the display's presents.
#include <string>

namespace audio {

class VideoPlayer;

constexpr int kTalkingHeadWidth = 80;
constexpr int kTalkingHeadHeight = 90;
constexpr int kTalkingHeadPanelRegion = 3;

// What the talking heads ask of the files, the video player, the control panel and the display.
// The defaults use the program's (ui/audio_talking_head_host_answers.cpp); tests put their own.
class TalkingHeadHost {
public:
    virtual ~TalkingHeadHost() = default;
    virtual bool fileExists(const std::string& gamePath);
    // Opens the player at (x, y); false when it does not open.
    virtual bool openPlayer(VideoPlayer& player, int x, int y, int repeatLimit);
    // Closes an open player without its end callback (a self-deleting player frees itself).
    virtual void closePlayer(VideoPlayer& player);
    virtual void markPanelRegion(int region);
    virtual void markPanelAll();
    virtual void setPresentExclusion(int x, int y, int width, int height);
    virtual void clearPresentExclusion();
    // The width of the display the panel is laid out for.
    virtual int viewWidth();
};
void setTalkingHeadHost(TalkingHeadHost* host);  // null: the defaults

// The panel position of a talking head: (365, 475), or (480, 640) on a display 1024 wide.
void talkingHeadPosition(int viewWidth, int& x, int& y);

// Closes an open talking head, then plays "Characters\<name>.bik" once in the panel when the file
// exists; a name that is not a bare file name counts as missing. False when none opens (the
// talking-head state is then clear).
bool playTalkingHead(const char* characterName);
// Closes an open talking head without calling back and forgets it (shut-down).
void closeTalkingHead();
// The end callback of a talking head's video: forgets it, ends the present exclusion and has the
// whole panel redrawn.
void talkingHeadEnded(int finished);

}  // namespace audio
