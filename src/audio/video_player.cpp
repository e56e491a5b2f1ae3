// The video players and the video system: the list of open players, their steps, the display they
// draw on and the window input that modal ones take.
#include "audio/video_player.h"

#include "audio/music.h"
#include "audio/sound_engine.h"
#include "audio/subtitle_box.h"
#include "core/app_globals.h"
#include "core/program_heap.h"
#include "gfx/display.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/sound_library.h"
#include "platform/surfaces.h"
#include "platform/video_library.h"

#include <cstring>
#include <limits>
#include <vector>

namespace audio {

namespace {

// Runs video players from opening to closing. An opened player is linked at the head of a list,
// tickVideos steps the listed ones and draws the subtitles after them, and window input goes to
// the latest modal player. Shared counters record how many players are modal, skippable or drawing
// to the screen, so closing has to undo exactly what opening did. Constructing a player switches
// the system on when a display is open, and openVideo refuses to work before that. A self-deleting
// player is freed as it leaves the list, so its pointer must not be used after a close.
constexpr uintptr_t kKeyReturn = 0x0D;
constexpr uintptr_t kKeyEscape = 0x1B;
constexpr uintptr_t kKeySpace = 0x20;
constexpr int kSurfaceTries = 8;

struct VideoNode {
    VideoPlayer* player = nullptr;
    VideoNode* next = nullptr;
};

VideoSystemState state;
VideoNode* listHead = nullptr;
// Presenting as it was before the first screen-drawing video opened.
int screenVideos = 0;
// These two values mean something only while screenVideos is above zero: the first screen-drawing
// player saves them and the last one to close puts them back.
bool presentsHeldBefore = false;
bool cursorRefreshBefore = true;
std::unique_ptr<platform::Surface> cursorSaveUnder;

VideoOpener& opener() {
    // Built on first use, so it exists however early it is asked for.
    static VideoOpener current;
    return current;
}

std::unique_ptr<platform::VideoStream> openStream(const char* path, const uint8_t* image, size_t size) {
    // An installed opener takes over files and memory images alike. Otherwise a null path selects
    // the memory image.
    if (const VideoOpener& custom = opener()) return custom(path, image, size);
    return path ? platform::openVideoFile(path) : platform::openVideoMemory(image, size);
}

gfx::Display* display() {
    gfx::Display* d = core::appGlobals().display;
    return d && d->opened() ? d : nullptr;
}

// Locks a surface, waiting out a busy one and restoring a lost one.
bool lockSurface(platform::Surface& surface, uint16_t*& pixels, int& pitch) {
    // A busy surface is simply tried again, a lost one after a successful restore. Other results
    // end the attempt at once, and the limit keeps a surface that stays busy from hanging the
    // game.
    for (int i = 0; i < kSurfaceTries; ++i) {
        const platform::SurfaceResult result = surface.lock(nullptr, pixels, pitch);
        if (result == platform::SurfaceResult::Ok) return true;
        if (result == platform::SurfaceResult::SurfaceLost) {
            if (surface.restore() != platform::SurfaceResult::Ok) return false;
        } else if (result != platform::SurfaceResult::SurfaceBusy && result != platform::SurfaceResult::WasStillDrawing) {
            return false;
        }
    }
    return false;
}

void adjustCounts(const VideoPlayer& player, int by) {
    // Opening and closing both read the player's flags here, so the modal and skip flags must not
    // change while it is open, or the counts drift.
    if (!(player.flags & kVideoModal)) return;
    state.modalCount += by;
    if (player.flags & kVideoClickSkip) state.clickSkipCount += by;
    if (player.flags & kVideoKeySkip) state.keySkipCount += by;
}

// The newest open modal player other than `leaving`, or null.
VideoPlayer* newestModal(const VideoPlayer* leaving) {
    // New nodes go in at the head, so the first match is the newest.
    for (VideoNode* node = listHead; node; node = node->next) {
        VideoPlayer* p = node->player;
        if (p != leaving && p->open && (p->flags & kVideoModal)) return p;
    }
    return nullptr;
}

// The pixels under the software cursor while a frame goes to the screen with the cursor on it.
void makeCursorSaveUnder(gfx::Display& d) {
    int w = 0, h = 0;
    d.widestCursorShape(w, h);
    if (w > 0 && h > 0 && d.backBufferSurface()) {
        // The row pitch assumes two bytes a pixel, so a cursor 32 wide takes 64 bytes a row.
        // Without a cursor shape or a back buffer nothing is made and callers must cope with a
        // null surface.
        cursorSaveUnder = std::make_unique<platform::Surface>(w, h, d.backBufferSurface()->format(), w * 2, platform::SurfaceMemory::System);
    }
}

// This is raw memory: the defaults in VideoNode are not applied, so linkNode has to set both
// fields.
VideoNode* newNode() { return static_cast<VideoNode*>(core::heapAlloc(sizeof(VideoNode))); }

void linkNode(VideoNode* node, VideoPlayer* player) {
    node->player = player;
    node->next = listHead;
    listHead = node;
    ++state.openCount;
}

void freePlayer(VideoPlayer* player) {
    // The destructor is run by hand before the memory goes back to the program heap.
    player->~VideoPlayer();
    core::freeObject(player);
}

}  // namespace

// --- the player ----------------------------------------------------------------------------------

VideoPlayer::VideoPlayer(const char* name, uint32_t playerFlags, const char*) : flags(playerFlags), ready(true) {
    // The result is ignored: without a display the player is still built, and openVideo does the
    // refusing.
    openVideoSystem();
    if (name) {
        // Longer names are cut to leave room for the terminator.
        const size_t length = strnlen(name, sizeof fileName - 1);
        std::memcpy(fileName, name, length);
        fileName[length] = '\0';
    }
    // Preloading is optional: when the read or the allocation fails, preloaded stays null and
    // openVideo streams from the file instead.
    if ((flags & kVideoPreload) && fileName[0]) {
        std::vector<unsigned char> bytes;
        if (platform::readWholeFile(fileName, bytes) && !bytes.empty() && bytes.size() <= std::numeric_limits<uint32_t>::max()) {
            preloaded = static_cast<uint8_t*>(core::heapAlloc(bytes.size()));
            if (preloaded) {
                std::memcpy(preloaded, bytes.data(), bytes.size());
                preloadedSize = static_cast<uint32_t>(bytes.size());
            }
        }
    }
}

VideoPlayer::~VideoPlayer() {
    // The stream may have been opened on the preloaded bytes, so it goes before they are freed.
    stream.reset();
    core::freeObject(preloaded);
    preloaded = nullptr;
}

bool VideoPlayer::openVideo(int atX, int atY, int repeats) {
    // Runs before the checks, so even a refused open takes down the text of an earlier video.
    setSubtitleText(nullptr);
    if (!state.active || open || !ready) return false;
    gfx::Display* d = display();
    if (!d) return false;
    // The list node first: without it nothing below may happen.
    VideoNode* node = newNode();
    if (!node) return false;
    x = static_cast<int16_t>(atX);
    y = static_cast<int16_t>(atY);
    repeatLimit = static_cast<int16_t>(repeats);
    playCount = 0;
    if (flags & kVideoStopMusic) stopMusic();
    if (flags & kVideoModeSwitch) {
        state.savedWidth = static_cast<int16_t>(d->screenWidth());
        state.savedHeight = static_cast<int16_t>(d->screenHeight());
        if (modeWidth >= 0 && modeWidth != d->screenWidth()) {
            d->changeDisplayMode(-1, -1, modeWidth, modeHeight, 16);
            bindVideoToDisplay();
        } else {
            // The display already has the wanted width, or none was asked for, so closing must not
            // switch the mode back.
            flags &= ~static_cast<uint32_t>(kVideoRestoreMode);
        }
    }

    stream = preloaded ? openStream(nullptr, preloaded, preloadedSize) : openStream(fileName, nullptr, 0);
    // A picture the 16-bit fields cannot hold is refused like a file that does not open.
    if (stream && (stream->width() <= 0 || stream->height() <= 0 || stream->width() > std::numeric_limits<int16_t>::max() ||
                 stream->height() > std::numeric_limits<int16_t>::max() || stream->frameCount() <= 0)) {
        stream.reset();
    }
    if (!stream) {
        // The node is not linked yet and the cursor, presents and modal counts are untouched, so
        // only the node and the display mode need undoing.
        core::freeObject(node);
        errorCode = kVideoOpenFailed;
        if (flags & kVideoModeSwitch) {
            d->changeDisplayMode(-1, -1, state.savedWidth, state.savedHeight, 16);
            bindVideoToDisplay();
            d->invalidateScreen();
        }
        return false;
    }
    width = static_cast<int16_t>(stream->width());
    height = static_cast<int16_t>(stream->height());
    // A negative position asks for centring, which has to wait until the stream gives the size:
    // 640 on a screen 800 wide starts at 80.
    if (x < 0) x = static_cast<int16_t>((d->screenWidth() - width) / 2);
    if (y < 0) y = static_cast<int16_t>((d->screenHeight() - height) / 2);

    if (flags & kVideoHideCursor) d->hideSoftwareCursor();
    if (flags & kVideoToScreen) {
        // Only the first such player saves the settings; a second would save the held state, and
        // the last close would then restore that.
        if (screenVideos++ == 0) {
            presentsHeldBefore = d->presentsHeld();
            cursorRefreshBefore = d->cursorRefreshBetweenPresents();
        }
        d->holdPresents(true);
        d->setCursorRefreshBetweenPresents(false);
    }
    if (flags & kVideoModal) {
        adjustCounts(*this, 1);
        state.latestModal = this;
    }
    if (flags & kVideoBlackFill) {
        platform::RecursiveLock hold(d->displayLock());
        const int w = d->screenWidth(), h = d->screenHeight();
        // Fills the current target and then the screen itself, so no old picture shows around the
        // video on either; the back buffer is selected again afterwards.
        d->fillColouredRect(0, 0, 0, w, h, 0, 0, 0);
        d->selectScreenTarget(false);
        d->fillColouredRect(0, 0, 0, w, h, 0, 0, 0);
        d->selectScreenTarget(true);
        d->screenFrameReady();
    }
    // Linked and marked open last, when nothing can fail any more, so a listed player from here
    // has its stream.
    linkNode(node, this);
    open = true;
    return true;
}

bool VideoPlayer::closeVideo(bool byItself) {
    if (!state.active || !open || !ready) return false;
    // Cleared before anything else can call back: a second close from the subtitle callback
    // returns false at once, and unregisterVideo sees a closed player and does not close it again.
    open = false;
    stream.reset();
    endSubtitle();
    gfx::Display* d = display();
    if (d) {
        if (flags & kVideoRestoreMode) {
            d->changeDisplayMode(-1, -1, state.savedWidth, state.savedHeight, 16);
            bindVideoToDisplay();
        }
        if (flags & kVideoInvalidateAfter) d->invalidateScreen();
        // The present settings return only with the last screen-drawing player; earlier closes
        // just count down.
        if ((flags & kVideoToScreen) && screenVideos > 0 && --screenVideos == 0) {
            d->holdPresents(presentsHeldBefore);
            d->setCursorRefreshBetweenPresents(cursorRefreshBefore);
        }
        if (flags & kVideoHideCursor) d->showSoftwareCursor();
    }
    if (flags & kVideoModal) {
        adjustCounts(*this, -1);
        if (state.latestModal == this) state.latestModal = newestModal(this);
    }
    // Taken first: a self-deleting player is gone after unregistering, and the callback may free
    // any other.
    const bool callBack = !byItself && (flags & kVideoEndCallback) && endCallback;
    const VideoEndCallback callback = endCallback;
    // This may free the player, so no member may be read after it.
    unregisterVideo(this);
    // Reason 0 tells of a close from outside. With byItself the caller stays silent or, like
    // stepVideo, reports the end on its own.
    if (callBack) callback(0);
    return true;
}

bool VideoPlayer::stepVideo() {
    // True means the player did not finish in this step, which includes having nothing to do;
    // false comes only after it has closed itself.
    if (!state.active || !open || !ready || !stream) return true;
    // The current frame is not due yet, so a later tick tries again.
    if (stream->wait()) return true;
    if (drawVideoFrame((flags & kVideoToScreen) != 0)) return true;
    // A limit of -1 repeats without end. Restarting goes to restartFrame, which lets a loop skip
    // an opening part.
    if (repeatLimit == -1 || playCount < repeatLimit) {
        stream->gotoFrame(restartFrame);
        ++playCount;
        return true;
    }
    // Taken first: a self-deleting player no longer exists after its close.
    const uint32_t endFlags = flags;
    const VideoEndCallback callback = endCallback;
    // Passing true keeps closeVideo from calling back, so the callback runs once, with reason 1.
    closeVideo(true);
    if ((endFlags & kVideoEndCallback) && callback) callback(1);
    return false;
}

bool VideoPlayer::drawVideoFrame(bool toScreen) {
    // Decoded even when there is no surface to draw on, so the video keeps advancing while the
    // display is away.
    stream->doFrame();
    gfx::Display* d = display();
    platform::Surface* target = d ? (toScreen ? d->primarySurface() : d->backBufferSurface()) : nullptr;
    if (d && target) {
        // Held from the surface lock to the copy onto the screen, so other drawing that takes this
        // lock cannot come between them.
        platform::RecursiveLock hold(d->displayLock());
        uint16_t* bits = nullptr;
        int pitch = 0;
        if (lockSurface(*target, bits, pitch)) {
            const platform::VideoPixels pixels =
                target->format() == platform::PixelFormat::Rgb555 ? platform::VideoPixels::kRgb555 : platform::VideoPixels::kRgb565;
            stream->copyToBuffer(bits, pitch, target->width(), target->height(), x, y, pixels);
            // Unlocked before the copy below, because DirectDraw does not blit from a locked
            // surface.
            target->unlock();
            if (!toScreen) {
                // The picture's part inside the back buffer goes on to the screen, with the
                // software cursor drawn over it for the copy.
                int cx = x, cy = y, cw = width, ch = height;
                // A picture 200 wide at x 700 on a buffer 800 wide keeps its left 100 columns.
                gfx::clipRect(0, 0, target->width(), target->height(), cx, cy, cw, ch);
                platform::Surface* primary = d->primarySurface();
                if (cw > 0 && ch > 0 && primary) {
                    bool cursor = state.softwareCursor = d->cursorOn();
                    // Catches a cursor switched on since the last binding. If no save-under can be
                    // made, the copy goes ahead without the cursor.
                    if (cursor && !cursorSaveUnder) makeCursorSaveUnder(*d);
                    cursor = cursor && cursorSaveUnder;
                    // Both steps have to succeed before the copy; otherwise step 3 after it is
                    // left out as well.
                    if (cursor) cursor = d->blitCursorForVideo(1, *cursorSaveUnder) && d->blitCursorForVideo(2, *cursorSaveUnder);
                    int sx = 0, sy = 0;
                    d->backBufferToScreen(cx, cy, sx, sy);
                    // The source stays in back buffer coordinates while sx and sy are on the
                    // screen. The second clip trims against the screen and has to move both
                    // together.
                    int srcX = cx, srcY = cy;
                    gfx::clipBlitRect(0, 0, primary->width(), primary->height(), sx, sy, cw, ch, srcX, srcY);
                    // The second pass is for a lost screen surface that was restored; success or
                    // another failure stops after the first.
                    for (int i = 0; cw > 0 && ch > 0 && i < 2; ++i) {
                        const platform::SurfaceResult result =
                            primary->bltFast(sx, sy, *target, platform::SurfaceRect{srcX, srcY, cw, ch}, false);
                        if (result != platform::SurfaceResult::SurfaceLost || primary->restore() != platform::SurfaceResult::Ok) break;
                    }
                    if (cursor) d->blitCursorForVideo(3, *cursorSaveUnder);
                }
            }
            d->screenFrameReady();
        }
    }
    // On the last frame the stream is not moved on; the false result lets stepVideo choose between
    // a restart and closing.
    if (stream->frameNumber() >= stream->frameCount()) return false;
    stream->nextFrame();
    return true;
}

VideoPlayer* constructVideoPlayer(const char* fileName, uint32_t flags, const char* second) {
    // Comes from the program heap, so it must be given back through destroyVideoPlayer or by
    // self-deletion, not with delete.
    return core::newObject<VideoPlayer>(fileName, flags, second);
}

void destroyVideoPlayer(VideoPlayer* player) {
    if (!player) return;
    if (player->open) {
        // A self-deleting player is freed by its own close.
        const bool selfDeleting = (player->flags & kVideoSelfDeleting) != 0;
        // Passing true closes the player without its end callback.
        player->closeVideo(true);
        if (selfDeleting) return;
    }
    freePlayer(player);
}

// --- the list ------------------------------------------------------------------------------------

bool registerVideo(VideoPlayer* player) {
    // Lists a player without opening it. Duplicates are not looked for: a player registered twice
    // has two nodes, and unregisterVideo takes out one per call.
    if (!player) return false;
    VideoNode* node = newNode();
    if (!node) return false;
    linkNode(node, player);
    return true;
}

void unregisterVideo(VideoPlayer* player) {
    if (!player) return;
    if (player->open && (player->flags & kVideoSelfDeleting)) {
        // The nested call unlinks and frees the player, so this one has to return without touching
        // it.
        player->closeVideo(true);  // comes back here closed
        return;
    }
    bool found = false;
    // Walking the links rather than the nodes lets the head be removed like any other node.
    for (VideoNode** link = &listHead; *link; link = &(*link)->next) {
        if ((*link)->player != player) continue;
        VideoNode* node = *link;
        *link = node->next;
        core::freeObject(node);
        --state.openCount;
        found = true;
        break;
    }
    if (state.latestModal == player) state.latestModal = newestModal(player);
    // Freed only when a node was found, so a self-deleting player that is not listed stays with
    // its owner.
    if (found && (player->flags & kVideoSelfDeleting)) {
        if (player->open) return;  // cannot happen: an open one was closed above
        freePlayer(player);
    }
}

bool videoListed(const VideoPlayer* player) {
    for (VideoNode* node = listHead; node; node = node->next) {
        // Compares addresses only, so it can be asked about a player that has already been freed.
        if (node->player == player) return true;
    }
    return false;
}

void closeAllVideos() {
    while (listHead) {
        // The head is read afresh on each pass, since closing one player can take others off the
        // list.
        VideoPlayer* player = listHead->player;
        unregisterVideo(player);
        // A player that stays listed (closed but not self-deleting) is taken out by hand.
        if (listHead && listHead->player == player) {
            VideoNode* node = listHead;
            listHead = node->next;
            core::freeObject(node);
            --state.openCount;
        }
    }
}

void tickVideos() {
    if (!state.active) return;
    // A step may close or free any player (its end callback may close others): step a snapshot,
    // each player only while it is still listed.
    std::vector<VideoPlayer*> players;
    for (VideoNode* node = listHead; node; node = node->next) players.push_back(node->player);
    for (VideoPlayer* player : players) {
        if (videoListed(player)) player->stepVideo();
    }
    // Drawn after the video frames so that the text lies on top of them.
    drawSubtitles();
}

// --- the system ----------------------------------------------------------------------------------

bool openVideoSystem() {
    if (!display()) return false;
    // Binding happens only on the first success; later calls just report whether a display is
    // open.
    if (!state.active) {
        state.active = true;
        bindVideoToDisplay();
    }
    return true;
}

void bindVideoToDisplay() {
    gfx::Display* d = display();
    state.softwareCursor = d && d->cursorOn();
    // The old save-under is dropped first because a mode change can alter the back buffer's
    // format, and a new one is made only while the cursor is on.
    cursorSaveUnder.reset();
    if (state.softwareCursor) makeCursorSaveUnder(*d);
    SoundEngine* sound = core::appGlobals().sound;
    // Without a sound engine that is both on and started, null is passed, so videos get no sound
    // output.
    platform::setVideoSoundOutput(sound && sound->soundOn() && sound->started() ? &platform::soundLibrary() : nullptr);
}

const VideoSystemState& videoSystem() { return state; }

// An empty function brings the built-in opener back, as openStream tests for one. Streams already
// open are not affected.
void setVideoOpener(VideoOpener custom) { opener() = std::move(custom); }

bool videoMessageFilter(uint32_t message, uintptr_t wParam, intptr_t) {
    using namespace platform;
    // Without an open modal player no message is held back.
    if (state.modalCount <= 0) return false;
    switch (message) {
        case WM_KEYDOWN:
            if ((wParam == kKeyReturn || wParam == kKeyEscape || wParam == kKeySpace) && state.keySkipCount > 0 &&
                state.latestModal) {
                state.latestModal->closeVideo(false);
            }
            // Every key press is swallowed while a modal video runs, whether or not it skips, so
            // the game underneath does not react.
            return true;
        case WM_LBUTTONUP:
            // The release does the skipping while the press is swallowed below, so neither half of
            // the click reaches the game.
            if (state.clickSkipCount > 0 && state.latestModal) state.latestModal->closeVideo(false);
            return true;
        case WM_TIMER:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            return true;
        default:
            // Other messages, such as painting, go on to the window's normal handling.
            return false;
    }
}

VideoPlayer*& controlPanelVideo() {
    // Handed out by reference so that callers can set it. It does not own the player, so whoever
    // closes that player must also clear it.
    static VideoPlayer* player = nullptr;
    return player;
}

bool& speechVideoFlag() {
    static bool playing = false;
    return playing;
}

}  // namespace audio
