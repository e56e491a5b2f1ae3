// The cut-scene player: the video on its own, the subtitle box stepping from text to text with the
// voice started together with the first one, and everything the video's start put aside brought
// back at its end.
#include "campaign/cut_scene_player.h"

#include <cstring>
#include <limits>
#include <string>

#include "audio/music.h"
#include "audio/sound_engine.h"
#include "audio/subtitle_box.h"
#include "audio/video_player.h"
#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_journal_screen.h"
#include "campaign/campaign_screen_parts.h"
#include "core/command_line.h"
#include "core/user_folders.h"
#include "core/xml_reader.h"
#include "gfx/display.h"
#include "platform/paths.h"

namespace campaign {

namespace {

constexpr int kVideoFolderKind = 5;
constexpr int kVideoWidth = 640, kVideoHeight = 480;
constexpr int kVideoX = 0, kVideoY = 80;
constexpr int kBoxX = 80, kBoxY = 408, kBoxWidth = 480, kBoxHeight = 72, kBoxLineSpacing = 20, kBoxFont = 5;
constexpr int kLineInterval = 3000;
constexpr int kVoiceVolume = 127;
constexpr float kVoicePan = 64.0f;
constexpr size_t kExtensionLength = 4;
constexpr size_t kMaxTexts = std::numeric_limits<int16_t>::max();

CutSceneScript script;
// Full updates begun for videos that have not ended yet, and the display they were begun on.
int fullUpdates = 0;
gfx::Display* fullUpdateDisplay = nullptr;

void startVoice() {
    if (!script.voice[0]) return;
    script.voiceHandle = audio::playSoundFile(script.voice, 0, false, kVoicePan, kVoiceVolume, audio::kSourceLooseFile);
}

void stopVoice() {
    if (script.voiceHandle >= 0) {
        if (audio::SoundEngine* engine = audio::soundEngine()) engine->stopVoice(script.voiceHandle);
    }
    script.voiceHandle = -1;
}

// A text on screen for its time, its lines 3 seconds apart. An empty text shows as a blank, so
// that its time still passes and the texts after it follow.
void showText(const char* text, uint32_t time) {
    audio::setSubtitleText(text[0] ? text : " ");
    audio::setSubtitleTiming(time, kLineInterval, nextCutSceneText);
}

uint32_t displayTime(int32_t ms) { return ms > 0 ? static_cast<uint32_t>(ms) : 0; }

void beginFullUpdate() {
    gfx::Display* d = screenDisplay();
    if (!d || (fullUpdates > 0 && d != fullUpdateDisplay)) return;
    d->beginFullUpdate();
    fullUpdateDisplay = d;
    ++fullUpdates;
}

void endFullUpdate() {
    if (fullUpdates <= 0) return;
    --fullUpdates;
    fullUpdateDisplay->endFullUpdate();
    if (fullUpdates == 0) fullUpdateDisplay = nullptr;
}

}  // namespace

CutSceneScript& cutSceneScript() { return script; }

bool isCutSceneName(const char* name) {
    if (!name) return false;
    const size_t length = strnlen(name, kCutSceneNameBytes);
    return length < kCutSceneNameBytes && platform::isSafeFileName({name, length});
}

bool isInstallRelativePath(std::string_view path) {
    if (path.empty() || path.size() >= kCutSceneVoiceBytes) return false;
    if (path.front() == '\\' || path.front() == '/' || path.find(':') != std::string_view::npos) return false;
    for (const char ch : path) {
        if (static_cast<unsigned char>(ch) < 0x20) return false;
    }
    // No step of the path may lead up a folder.
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find_first_of("\\/", start);
        const std::string_view step = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (step == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

void freeCutSceneTexts() {
    script.texts.clear();
    script.texts.shrink_to_fit();
    script.shown = -1;
}

void loadCutSceneText(const char* name) {
    freeCutSceneTexts();
    script.voice[0] = '\0';
    script.voiceDelay = 0;
    if (!name || !platform::isSafeFileName(name)) return;
    const std::string path = std::string(core::languageSelection().folder) + "Campaign\\" + name + ".xml";
    core::XmlReader reader;
    if (!reader.setXmlFile(path.c_str()) || !reader.loadXmlFile()) return;
    core::XmlNode* root = reader.findXmlElement("CutScene");
    if (!root) return;
    // A voice outside the installation is not played.
    const char* voice = reader.getXmlAttribute(root, "voice");
    if (voice && isInstallRelativePath(voice)) copyField(script.voice, voice);
    script.voiceDelay = reader.getXmlAttributeInt(root, "voicedelay");
    for (core::XmlNode* t = reader.firstXmlChildNamed(root, "Text"); t && script.texts.size() < kMaxTexts;
         t = reader.nextXmlChildNamed()) {
        CutSceneText& text = script.texts.emplace_back();
        text.time = reader.getXmlAttributeInt(t, "time");
        const char* content = reader.getXmlText(t);
        copyField(text.text, content ? content : "");
    }
}

void nextCutSceneText(int ended) {
    if (ended) {
        freeCutSceneTexts();
        stopVoice();
        return;
    }
    const size_t next = static_cast<size_t>(script.shown + 1);
    // The last text stays on screen until the video ends.
    if (next >= script.texts.size()) return;
    script.shown = static_cast<int16_t>(next);
    if (next == 0) startVoice();
    showText(script.texts[next].text, displayTime(script.texts[next].time));
}

void cutSceneEnded(int) {
    endFullUpdate();
    journalVisible() = true;
    audio::setSubtitleText(nullptr);
    stopVoice();
    audio::resumeMusic();
}

void playCutScene(const char* name) {
    if (!isCutSceneName(name)) return;
    const char* located = core::locateFile(name, kVideoFolderKind, false);
    const std::string path = located ? located : "";
    if (path.empty()) return;
    audio::VideoPlayer* player = audio::constructVideoPlayer(path.c_str(), audio::kCutSceneVideoFlags, nullptr);
    if (!player) return;
    // A name too short to have an extension has no subtitles.
    const size_t length = std::strlen(name);
    loadCutSceneText(length > kExtensionLength ? std::string(name, length - kExtensionLength).c_str() : "");

    const bool musicWasPaused = audio::musicPaused();
    journalVisible() = false;
    beginFullUpdate();
    audio::pauseMusic();
    player->setSize(kVideoWidth, kVideoHeight);
    player->setEndCallback(cutSceneEnded);
    if (!player->openVideo(kVideoX, kVideoY, 0)) {
        // No end will come: everything put aside for the video comes back at once.
        audio::destroyVideoPlayer(player);
        freeCutSceneTexts();
        endFullUpdate();
        journalVisible() = true;
        if (!musicWasPaused) audio::resumeMusic();
        return;
    }
    if (script.texts.empty()) return;
    script.shown = 0;
    audio::setupSubtitleBox(kBoxX, kBoxY, kBoxWidth, kBoxHeight, kBoxLineSpacing, 0, kBoxFont);
    if (script.voiceDelay > 0) {
        script.shown = -1;
        showText(" ", static_cast<uint32_t>(script.voiceDelay));
        return;
    }
    showText(script.texts[0].text, displayTime(script.texts[0].time));
    startVoice();
}

void installCutScenePlayer() {
    // A player already set (a tool's or a test's own) stays.
    if (!campaignHooks().playCutScene) campaignHooks().playCutScene = playCutScene;
}

}  // namespace campaign
