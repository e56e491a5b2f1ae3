// The program's answers to the talking heads' questions: the game's files and video player, the
// game's control panel and the display.
#include "audio/talking_head.h"

#include "audio/video_player.h"
#include "core/app_globals.h"
#include "gfx/display.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/control_panel.h"

namespace audio {

// Forwards what the talking heads need to the file lookup, the video player, the control panel and
// the display. The panel and the display are fetched anew in each call, and a marking or exclusion
// request made while its target is absent is dropped. A path that resolves to an empty string
// counts as a missing file.
bool TalkingHeadHost::fileExists(const std::string& gamePath) {
    const std::string path = platform::resolvePath(gamePath);
    return !path.empty() && platform::fileExists(path);
}

bool TalkingHeadHost::openPlayer(VideoPlayer& player, int x, int y, int repeatLimit) {
    return player.openVideo(x, y, repeatLimit);
}

void TalkingHeadHost::closePlayer(VideoPlayer& player) { player.closeVideo(true); }

void TalkingHeadHost::markPanelRegion(int region) {
    if (ui::ControlPanel* panel = ui::controlPanel()) ui::markPanelDirty(*panel, region);
}

void TalkingHeadHost::markPanelAll() {
    if (ui::ControlPanel* panel = ui::controlPanel()) ui::markPanelAllDirty(*panel);
}

void TalkingHeadHost::setPresentExclusion(int x, int y, int width, int height) {
    if (gfx::Display* display = core::appGlobals().display) display->setPresentExclusion(x, y, width, height);
}

void TalkingHeadHost::clearPresentExclusion() {
    if (gfx::Display* display = core::appGlobals().display) display->clearPresentExclusion();
}

// Without a display the answer is 800, so a caller gets a usable width either way.
int TalkingHeadHost::viewWidth() {
    const gfx::Display* display = core::appGlobals().display;
    return display ? display->screenWidth() : 800;
}

}  // namespace audio
