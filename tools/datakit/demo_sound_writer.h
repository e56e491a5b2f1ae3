#pragma once
// The demo installation's sounds: the interface and level sounds in "Assets\SoundFX.xcr", the
// announcer's files in "English\GameSpeech.xcr", the demo units' voices in the side voice
// archives ("Assets\Sides\" + sprite archive name without ".xcr" + "Voices" + "en" + ".xcr"),
// the terrain ambiences "SoundFX\Terrain\" + terrain set + ".wav" and "SoundFX\Terrain\Night.wav" on
// disk, and the soundtrack "Music\Valdrekon3.ini" with its MP3 tracks in the music folder. Every sound
// is a short generated tone, each file its own pitch; most are 16-bit PCM, some 8-bit PCM and
// some IMA ADPCM.
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/wav_writer.h"
#include "platform/sound_codec.h"

namespace datakit {

inline constexpr const char* kDemoSoundEffectsArchive = "Assets/SoundFX.xcr";
inline constexpr const char* kDemoSpeechArchive = "English/GameSpeech.xcr";
inline constexpr const char* kDemoSoundtrackFile = "Music/Valdrekon3.ini";
// The announcer's event numbers that have files: "SystemF<n>.wav" and "System<n>.wav".
inline constexpr int kDemoAnnouncerEvents = 29;
// The random maps' grass terrain set, whose day ambience is "SoundFX/Terrain/grass.wav".
inline constexpr const char* kDemoTerrainSetName = "grass";
inline constexpr const char* kDemoTerrainFolder = "SoundFX/Terrain";
// The bit rate of the soundtrack's MP3 tracks.
inline constexpr int kDemoMusicBitRate = 32000;

struct DemoSoundFile {
    std::string name;  // the entry name
    ToneShape tone;
};

// The interface and level sounds, by entry name.
std::vector<DemoSoundFile> demoEffectSounds();
// The announcer's files, "SystemF0.wav" onwards, then "System0.wav" onwards.
std::vector<DemoSoundFile> demoAnnouncerSounds();
// The terrain ambiences by file name: the demo terrain set's and "Night.wav".
std::vector<DemoSoundFile> demoTerrainAmbiences();

struct DemoVoiceArchive {
    std::string path;  // from the installation folder, "/" separated
    std::vector<DemoSoundFile> sounds;
};
// The side voice archive name of a sprite archive name ("Humans.xcr" -> "HumansVoicesen.xcr").
std::string sideVoiceArchiveName(const std::string& spriteArchive);
// One voice archive per side sprite archive: for every unit "<code>Select1.wav", "Select2",
// "Order1", "Order2" and "Ready"; for the heroes also "Select3", "Select4", "Order3", "Order4",
// "Deathblow", "Spell1" to "Spell3" and "Mana".
std::vector<DemoVoiceArchive> demoSideVoiceArchives();

// The soundtrack's configuration text and its tracks: the file names (without the leading
// backslash the configuration gives them) and their music.
std::string demoSoundtrackConfig();
std::vector<std::string> demoMusicTrackNames();
platform::PcmSound demoMusicTrack(int index);

// Archive entries of WAV files made from the sounds.
std::vector<ArchiveEntrySource> soundArchiveEntries(const std::vector<DemoSoundFile>& sounds);

// Every file of it: the path from the installation folder ("/" separated) and its bytes (empty
// when it could not be made). Made on the first call; the same bytes on every run.
struct DemoSoundImage {
    std::string path;
    std::vector<uint8_t> bytes;
};
const std::vector<DemoSoundImage>& demoSoundImages();

// Writes all of it into the installation folder; false on failure.
bool writeDemoSounds(const std::string& folder);

}  // namespace datakit
