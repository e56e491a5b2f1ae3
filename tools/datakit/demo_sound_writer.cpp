/*
 * Builds the demo installation's audio from tables and formulas, then writes it to disk. Tables
 * and small loops yield records that pair a file name with a tone description; soundArchiveEntries
 * turns those into WAV bytes for the archives, while the music is rendered sample by sample and
 * encoded to MP3. demoSoundImages gathers the results once into a list of paths and bytes that
 * lives until the program ends. writeDemoSounds creates the folders first and then copies that
 * list to disk, so a new sound reaches the installation only when the list includes it.
 */
#include "datakit/demo_sound_writer.h"

#include <cmath>
#include <cstdint>

#include "datakit/demo_triggers.h"
#include "datakit/sprite_writer.h"
#include "platform/files.h"

namespace datakit {

namespace {

constexpr WavEncoding P16 = WavEncoding::Pcm16, P8 = WavEncoding::Pcm8, ADPCM = WavEncoding::ImaAdpcm;

// One generated sound as a name and plain numbers, which keeps the table constexpr. After the name
// the fields follow the order of tone()'s parameters.
struct EffectRow {
    const char* name;
    double frequency, endFrequency, seconds, overtone, decay;
    WavEncoding encoding;
};

// The interface sets first, then the level set (each file once).
constexpr EffectRow kEffects[] = {
    {"Boom.wav", 70, 40, 0.6, 0.3, 5, P8},
    {"Highlight.wav", 880, 0, 0.08, 0, 0, P16},
    {"HighlightL.wav", 660, 0, 0.08, 0, 0, P16},
    {"HighlightR.wav", 990, 0, 0.08, 0, 0, P16},
    {"Fade.wav", 600, 300, 0.4, 0, 0, ADPCM},
    {"StatPop.wav", 1200, 1600, 0.1, 0, 0, P16},
    {"FthSoft.wav", 500, 0, 0.15, 0.2, 10, P16},
    {"SlideOpt.wav", 700, 900, 0.12, 0, 0, P16},
    {"PageTurn.wav", 300, 500, 0.2, 0.2, 0, ADPCM},
    {"PageTurn2.wav", 350, 600, 0.2, 0.2, 0, ADPCM},
    {"Error.wav", 180, 0, 0.25, 0.5, 0, P16},
    {"Bing.wav", 1400, 1400, 0.2, 0.4, 0, P16},
    {"Fire.wav", 150, 0, 1.0, 0.4, 0, ADPCM},
    {"Build.wav", 400, 0, 0.3, 0.2, 8, P8},
    {"Walk.wav", 220, 0, 0.5, 0.1, 0, P16},
    {"Stomp.wav", 90, 0, 0.5, 0.3, 0, P8},
    {"Trot.wav", 330, 0, 0.5, 0.1, 0, P16},
    {"Flap.wav", 260, 0, 0.5, 0.2, 0, P16},
    {"Soar.wav", 520, 480, 0.8, 0, 0, P16},
    {"Splash.wav", 720, 360, 0.5, 0, 0, ADPCM},
    {"Wagon.wav", 140, 0, 0.6, 0.3, 0, P16},
    {"Pad.wav", 300, 0, 0.4, 0, 0, P8},
    {"Sparkles.wav", 1800, 2400, 0.5, 0, 0, P16},
    {"Clank.wav", 1000, 0, 0.3, 0.5, 10, P16},
    {"Skeleton.wav", 460, 0, 0.4, 0.4, 0, P8},
    {"SplashMove.wav", 640, 0, 0.5, 0.1, 0, ADPCM},
    {"MarshMove.wav", 180, 0, 0.5, 0.2, 0, P16},
    {"Bike.wav", 380, 0, 0.5, 0.3, 0, P16},
    {"Scream.wav", 900, 500, 0.6, 0.2, 0, P16},
    {"Falling0.wav", 800, 200, 0.7, 0, 0, P16},
    {"Falling1.wav", 700, 150, 0.8, 0, 0, P16},
    {"EggDestroy.wav", 500, 250, 0.3, 0.3, 4, P16},
    {"HeartBeatFast.wav", 60, 0, 0.5, 0.5, 6, P16},
    {"HeartBeatSlow.wav", 50, 0, 0.9, 0.5, 4, P16},
    {"GoodSelect.wav", 660, 1320, 0.25, 0.3, 0, P16},  // a resource chest taken
    // The campaign map's dialogs: a battle offered, a journey by land or by sea, an ambush, a message.
    {"Battle.wav", 110, 165, 0.5, 0.4, 6, P16},
    {"Land.wav", 240, 0, 0.4, 0.2, 8, P16},
    {"Sail.wav", 420, 300, 0.6, 0.1, 0, ADPCM},
    {"Ambush.wav", 160, 80, 0.5, 0.5, 10, P16},
    {"message.wav", 990, 1320, 0.2, 0.3, 0, P16},
    // A merchant's and a tavern's welcome, a recruit joining, a trainer's lesson.
    {"Merchant.wav", 880, 1100, 0.4, 0.3, 4, P16},
    {"Tavern.wav", 200, 260, 0.6, 0.4, 6, P16},
    {"retinue.wav", 330, 495, 0.5, 0.3, 8, P16},
    {"xp.wav", 1200, 1800, 0.3, 0.2, 0, P16},
};

// Sets only these six fields; sampleRate, level and fadeSeconds keep ToneShape's own defaults
// unless the caller sets them afterwards, as the click and the music do. Five neighbouring
// parameters are doubles, so a swapped pair still compiles.
ToneShape tone(double frequency, double endFrequency, double seconds, double overtone, double decay, WavEncoding encoding) {
    ToneShape shape;
    shape.frequency = frequency;
    shape.endFrequency = endFrequency;
    shape.seconds = seconds;
    shape.overtone = overtone;
    shape.decay = decay;
    shape.encoding = encoding;
    return shape;
}

// A pitch from the letters of a unit code, so every unit sounds different.
double codePitch(const std::string& code) {
    // FNV-1a hash: xor in a byte, then multiply, wrapping at 32 bits. It depends on the letters
    // alone, so a unit keeps its pitch from run to run, which std::hash would not promise. The
    // cast to uint8_t matters for characters above 127, where char may be signed.
    uint32_t h = 2166136261u;
    for (char c : code) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    // The remainder limits the base pitch to whole numbers from 200 to 599. An empty code leaves
    // the start value, and 2166136261 % 400 = 261 gives 461.
    return 200.0 + static_cast<double>(h % 400);
}

// Length, overtone and decay are fixed here, so the voices differ by pitch and encoding alone.
void addVoice(std::vector<DemoSoundFile>& out, const std::string& code, const char* what, double frequency, double endFrequency,
              WavEncoding encoding) {
    out.push_back({code + what + ".wav", tone(frequency, endFrequency, 0.3, 0.3, 0, encoding)});
}

// The soundtrack's files; the intro and the game-over themes, then the ambient tracks.
constexpr const char* kTrackNames[] = {"Theme.mp3", "Victory.mp3", "Defeat.mp3", "Ambient0.mp3", "Ambient1.mp3", "Ambient2.mp3"};
// The note and root tables take their size from this count. A name added above without its rows
// still compiles, but the new track gets zeros; a surplus row does not compile.
constexpr int kTrackCount = static_cast<int>(sizeof kTrackNames / sizeof kTrackNames[0]);
// Each track: eight notes, a quarter second each, as semitones above the track's root.
constexpr int kTrackNotes[kTrackCount][8] = {
    {0, 4, 7, 12, 7, 4, 0, 0},  {0, 4, 7, 12, 16, 19, 24, 24}, {12, 11, 8, 7, 5, 3, 0, 0},
    {0, 2, 4, 2, 0, 2, 4, 7},   {0, 5, 7, 5, 0, 5, 9, 7},      {0, 3, 7, 10, 7, 3, 0, 3},
};
// Root frequencies in the order of kTrackNames. Twelve semitones double the root, so note 12 of
// the first track sounds at 524.
constexpr double kTrackRoots[kTrackCount] = {262.0, 330.0, 220.0, 196.0, 247.0, 175.0};
constexpr double kNoteSeconds = 0.25;

}  // namespace

std::vector<DemoSoundFile> demoEffectSounds() {
    std::vector<DemoSoundFile> out;
    for (const EffectRow& row : kEffects)
        out.push_back({row.name, tone(row.frequency, row.endFrequency, row.seconds, row.overtone, row.decay, row.encoding)});
    // The button click: a short high ping at the output's own rate.
    ToneShape click = tone(2000, 0, 0.03, 0, 120, P16);
    // EffectRow has no columns for fade and sample rate, so the click is made outside the table.
    // The fade of 0.002 is short against the length of 0.03, which is 1323 samples at this rate.
    click.fadeSeconds = 0.002;
    click.sampleRate = 44100;
    out.push_back({"NewClick.wav", click});
    return out;
}

std::vector<DemoSoundFile> demoAnnouncerSounds() {
    std::vector<DemoSoundFile> out;
    for (int n = 0; n < kDemoAnnouncerEvents; ++n) {
        // Two voices: a rising call and a lower, falling one.
        const double pitch = 300.0 + 20.0 * n;
        // Rises by a quarter: event 0 goes from 300 to 375, event 28 from 860 to 1075. Events 1,
        // 4, 7 and so on up to 28 are ADPCM, so together with the 8-bit series below the announcer
        // covers all three encodings.
        out.push_back({"SystemF" + std::to_string(n) + ".wav", tone(pitch, pitch * 1.25, 0.35, 0.3, 0, n % 3 == 1 ? ADPCM : P16)});
    }
    for (int n = 0; n < kDemoAnnouncerEvents; ++n) {
        const double pitch = 200.0 + 15.0 * n;
        // Falls by a fifth: event 0 goes from 200 to 160, event 28 from 620 to 496.
        out.push_back({"System" + std::to_string(n) + ".wav", tone(pitch, pitch * 0.8, 0.35, 0.3, 0, P8)});
    }
    return out;
}

// Cuts the last four characters without looking at them, so the name must end in a four-character
// extension. A name of four characters or fewer is kept whole, and the size test keeps the
// unsigned subtraction from wrapping.
std::string sideVoiceArchiveName(const std::string& spriteArchive) {
    const std::string base = spriteArchive.size() > 4 ? spriteArchive.substr(0, spriteArchive.size() - 4) : spriteArchive;
    return base + "Voices" + "en" + ".xcr";
}

std::vector<DemoVoiceArchive> demoSideVoiceArchives() {
    std::vector<DemoVoiceArchive> out;
    for (const DemoSideSprites& side : demoSideSprites()) {
        DemoVoiceArchive archive;
        archive.path = std::string("Assets/Sides/") + sideVoiceArchiveName(side.archive);
        for (const DemoSideSprites::Unit& unit : side.units) {
            const std::string code = unit.code;
            const double f = codePitch(code);
            // Heroes are recognised by the code alone: exactly four characters ending in "HX". The
            // length is tested first, so the two index reads stay within the string.
            const bool hero = code.size() == 4 && code[2] == 'H' && code[3] == 'X';
            // The direction of the pitch tells the kinds apart: selections rise and orders fall.
            // With a base pitch of 300, Select1 goes from 300 to 360 and Order1 from 300 to 240.
            addVoice(archive.sounds, code, "Select1", f, f * 1.2, P16);
            addVoice(archive.sounds, code, "Select2", f * 1.1, f * 1.3, ADPCM);
            addVoice(archive.sounds, code, "Order1", f, f * 0.8, P16);
            addVoice(archive.sounds, code, "Order2", f * 0.9, f * 0.7, P8);
            addVoice(archive.sounds, code, "Ready", f * 1.5, 0, P16);
            // A plain unit stops at five files; a hero goes on to nine more, fourteen in all.
            if (!hero) continue;
            addVoice(archive.sounds, code, "Select3", f * 1.2, f * 1.4, P16);
            addVoice(archive.sounds, code, "Select4", f * 1.3, f * 1.5, P16);
            addVoice(archive.sounds, code, "Order3", f * 0.8, f * 0.6, P16);
            addVoice(archive.sounds, code, "Order4", f * 0.7, f * 0.5, P16);
            addVoice(archive.sounds, code, "Deathblow", f * 0.5, f * 0.25, P16);
            addVoice(archive.sounds, code, "Spell1", f * 2.0, f * 2.5, P16);
            addVoice(archive.sounds, code, "Spell2", f * 2.2, f * 2.8, ADPCM);
            addVoice(archive.sounds, code, "Spell3", f * 2.4, f * 3.0, P16);
            addVoice(archive.sounds, code, "Mana", f * 3.0, f * 2.0, P16);
        }
        out.push_back(std::move(archive));
    }
    return out;
}

std::string demoSoundtrackConfig() {
    std::string text = "[SOUNDTRACK]\r\n"
                       "Title=Soundtrack: Valdrekon III\r\n"
                       "File=Valdrekon3.ini\r\n"
                       "Tracks=3\r\n";
    // Names are taken by position: entries 0 to 2 of kTrackNames are the intro, victory and defeat
    // themes, and 3 to 5 the ambient tracks, so reordering the table changes their roles.
    text += "Intro=\\" + std::string(kTrackNames[0]) + "\r\n";
    text += "Victory=\\" + std::string(kTrackNames[1]) + "\r\n";
    text += "Defeat=\\" + std::string(kTrackNames[2]) + "\r\n";
    for (int n = 0; n < 3; ++n) text += "Ambient" + std::to_string(n) + "=\\" + kTrackNames[3 + n] + "\r\n";
    return text;
}

std::vector<std::string> demoMusicTrackNames() { return {std::begin(kTrackNames), std::end(kTrackNames)}; }

// Renders a track as interleaved stereo, left sample before right, with its eight notes back to
// back for two seconds. An index outside the table returns a sound to which no samples were added.
platform::PcmSound demoMusicTrack(int index) {
    platform::PcmSound out;
    if (index < 0 || index >= kTrackCount) return out;
    for (int note : kTrackNotes[index]) {
        // Equal temperament: n semitones multiply the root by 2^(n/12). Note 7 of the first track
        // gives 262 * 1.498, about 392.6.
        ToneShape shape = tone(kTrackRoots[index] * std::pow(2.0, note / 12.0), 0, kNoteSeconds, 0.25, 1.5, P16);
        shape.sampleRate = platform::kSoundRate;
        shape.level = 0.4;
        shape.fadeSeconds = 0.02;
        const int frames = static_cast<int>(std::lround(kNoteSeconds * shape.sampleRate));
        for (int i = 0; i < frames; ++i) {
            // toneValue has to stay within -1 to 1 here, since a larger product would not fit
            // int16_t. The index restarts at 0 for each note, so each has its own decay and fade.
            const auto s = static_cast<int16_t>(std::lround(32767.0 * toneValue(shape, i)));
            // The upper notes softer on the right, so the channels differ.
            out.samples.push_back(s);
            // The arithmetic is done in int, so s * 3 cannot overflow. From note 7 upwards a
            // sample of 10000 becomes 7500 on the right.
            out.samples.push_back(static_cast<int16_t>(note > 6 ? s * 3 / 4 : s));
        }
    }
    return out;
}

std::vector<DemoSoundFile> demoTerrainAmbiences() {
    // Low hums, long enough to hear the loop; the night one lower and darker.
    return {{std::string(kDemoTerrainSetName) + ".wav", tone(110, 0, 0.8, 0.4, 0, P16)},
            {"Night.wav", tone(73, 0, 0.8, 0.6, 0, P16)}};
}

// Renders and encodes each tone, keeping the order and names of the list.
std::vector<ArchiveEntrySource> soundArchiveEntries(const std::vector<DemoSoundFile>& sounds) {
    std::vector<ArchiveEntrySource> entries;
    for (const DemoSoundFile& file : sounds) {
        ArchiveEntrySource entry;
        entry.name = file.name;
        entry.data = wavBytes(toneSound(file.tone));
        entries.push_back(std::move(entry));
    }
    return entries;
}

// C++ runs the static initialiser once, even when several threads arrive together. Callers share
// the one list, and the reference stays valid until the program ends.
const std::vector<DemoSoundImage>& demoSoundImages() {
    // Made once: many tests write the demo installation again and again.
    static const std::vector<DemoSoundImage> images = [] {
        std::vector<DemoSoundImage> out;
        // The first list comes in by value, so it can be extended and returned without changing
        // the caller's; the second is only read.
        auto joined = [](std::vector<DemoSoundFile> sounds, const std::vector<DemoSoundFile>& more) {
            sounds.insert(sounds.end(), more.begin(), more.end());
            return sounds;
        };
        out.push_back({kDemoSoundEffectsArchive,
                       archiveFileBytes(soundArchiveEntries(joined(demoEffectSounds(), demoTriggerEffectSounds())))});
        out.push_back({kDemoSpeechArchive,
                       archiveFileBytes(soundArchiveEntries(joined(demoAnnouncerSounds(), demoTriggerSpeechSounds())))});
        out.push_back({kDemoCampaignSpeechArchive, archiveFileBytes(soundArchiveEntries(demoTriggerCampaignSounds()))});
        const DemoSoundFile loose = demoTriggerLooseSound();
        out.push_back({std::string(kDemoLooseSoundFolder) + "/" + loose.name, wavBytes(toneSound(loose.tone))});
        for (const DemoVoiceArchive& archive : demoSideVoiceArchives())
            out.push_back({archive.path, archiveFileBytes(soundArchiveEntries(archive.sounds))});
        for (const DemoSoundFile& ambience : demoTerrainAmbiences())
            out.push_back({std::string(kDemoTerrainFolder) + "/" + ambience.name, wavBytes(toneSound(ambience.tone))});
        const std::string config = demoSoundtrackConfig();
        out.push_back({kDemoSoundtrackFile, std::vector<uint8_t>(config.begin(), config.end())});
        for (int i = 0; i < kTrackCount; ++i) {
            DemoSoundImage track{std::string("Music/") + kTrackNames[i], {}};
            // A failed encoding must not leave partial bytes, because emptiness is how
            // writeDemoSounds recognises a file that could not be made.
            if (!platform::encodeMp3(demoMusicTrack(i), kDemoMusicBitRate, track.bytes)) track.bytes.clear();
            out.push_back(std::move(track));
        }
        return out;
    }();
    return images;
}

bool writeDemoSounds(const std::string& folder) {
    const std::string root = folder + "/";
    // Parents come before children, as "Assets" before "Assets/Sides". The chain stops at the
    // first folder that fails, and then no file is written either.
    bool ok = platform::createFolder(root + "Assets") && platform::createFolder(root + "Assets/Sides") &&
              platform::createFolder(root + "English") && platform::createFolder(root + "Music") &&
              platform::createFolder(root + "SoundFX") && platform::createFolder(root + kDemoTerrainFolder) &&
              platform::createFolder(root + kDemoLooseSoundFolder);
    // Once ok is false the remaining images are skipped. The empty test precedes the write, so a
    // track that failed to encode makes the call return false, while files written before it stay
    // on disk.
    for (const DemoSoundImage& image : demoSoundImages())
        ok = ok && !image.bytes.empty() && platform::writeFileAtomically(root + image.path, image.bytes.data(), image.bytes.size());
    return ok;
}

}  // namespace datakit
