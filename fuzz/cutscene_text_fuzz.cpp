// The cut scenes' subtitle reader over an arbitrary subtitle file, then its texts stepped through
// the subtitle box as their times run out: every text stays terminated within its field, the voice
// is empty or a path inside the installation, and the text shown stays within the list.
#include "audio/subtitle_box.h"
#include "campaign/cut_scene_player.h"
#include "fuzz_files.h"

#include <cstdint>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile file;
    fuzzfiles::asMemoryFile(file, data, size);
    static const bool linked = [] {
        const std::filesystem::path folder = fuzzfiles::scratchFolder("cutscene");
        std::filesystem::current_path(folder);
        fuzzfiles::linkTo(file, folder / "English" / "Campaign" / "Fuzz.xml");
        return true;
    }();
    (void)linked;

    campaign::loadCutSceneText("Fuzz");
    const campaign::CutSceneScript& s = campaign::cutSceneScript();
    if (std::memchr(s.voice, 0, sizeof s.voice) == nullptr) __builtin_trap();
    if (s.voice[0] && !campaign::isInstallRelativePath(s.voice)) __builtin_trap();
    if (s.texts.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max())) __builtin_trap();
    for (const campaign::CutSceneText& text : s.texts)
        if (std::memchr(text.text, 0, sizeof text.text) == nullptr) __builtin_trap();

    audio::setupSubtitleBox(80, 408, 480, 72, 20, 0, 5);
    const size_t count = s.texts.size();
    for (size_t i = 0; i <= count && i < 64; ++i) {
        campaign::nextCutSceneText(0);
        if (s.shown < -1 || (count > 0 && s.shown >= static_cast<int16_t>(count)) || (count == 0 && s.shown != -1)) __builtin_trap();
    }
    campaign::nextCutSceneText(1);
    if (!s.texts.empty() || s.voiceHandle != -1) __builtin_trap();
    audio::clearSubtitleBox();
    return 0;
}
