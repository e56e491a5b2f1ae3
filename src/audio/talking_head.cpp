// The talking heads.
#include "audio/talking_head.h"

#include "audio/video_player.h"
#include "core/app_globals.h"
#include "gfx/display.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace audio {

namespace {

// Plays one character video at a time in the control panel. A new request closes the running head,
// checks the name and the file, then opens a player through the host and publishes it in the
// panel's video pointer and speech flag. Failed opening, closing and the video's own end all clear
// both again.
TalkingHeadHost defaultHost;
TalkingHeadHost* currentHost = nullptr;

TalkingHeadHost& host() { return currentHost ? *currentHost : defaultHost; }

void forget() {
    controlPanelVideo() = nullptr;
    speechVideoFlag() = false;
}

}  // namespace

void setTalkingHeadHost(TalkingHeadHost* replacement) { currentHost = replacement; }

void talkingHeadPosition(int viewWidth, int& x, int& y) {
    if (viewWidth == 1024) {
        x = 480;
        y = 640;
    } else {
        x = 365;
        y = 475;
    }
}

bool playTalkingHead(const char* characterName) {
    closeTalkingHead();
    // Checked before the name becomes part of a path; a refused name still leaves the previous
    // head closed.
    if (!characterName || !platform::isSafeFileName(characterName)) return false;
    const std::string file = std::string("Characters\\") + characterName + ".bik";
    TalkingHeadHost& h = host();
    if (!h.fileExists(file)) return false;
    VideoPlayer* player = constructVideoPlayer(file.c_str(), kTalkingHeadVideoFlags, nullptr);
    if (!player) return false;
    player->setEndCallback(talkingHeadEnded);
    int x = 0;
    int y = 0;
    talkingHeadPosition(h.viewWidth(), x, y);
    h.markPanelRegion(kTalkingHeadPanelRegion);
    h.setPresentExclusion(x, y, kTalkingHeadWidth, kTalkingHeadHeight);
    if (!h.openPlayer(*player, x, y, 1)) {
        // The player never opened, so it is destroyed here, and the exclusion set just before has
        // to be lifted again.
        destroyVideoPlayer(player);
        h.clearPresentExclusion();
        forget();
        return false;
    }
    controlPanelVideo() = player;
    speechVideoFlag() = true;
    h.markPanelAll();
    return true;
}

void closeTalkingHead() {
    VideoPlayer* player = controlPanelVideo();
    if (!player) return;
    // The shared state is cleared first; the local pointer still serves the close.
    forget();
    host().closePlayer(*player);
    host().clearPresentExclusion();
}

void talkingHeadEnded(int) {
    // Leaves the player alone: it has already been closed by now and may have been freed.
    forget();
    host().clearPresentExclusion();
    host().markPanelAll();
}

}  // namespace audio
