#pragma once
// Sound files to and from 16-bit stereo PCM at 44,100 samples a second: whole images in memory
// (WAV with 8- or 16-bit PCM or IMA ADPCM, MP3), files decoded as they stream, and MP3 encoding
// for the data kit's tracks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

constexpr int kSoundRate = 44100;
constexpr int kSoundChannels = 2;

// Interleaved stereo frames.
struct PcmSound {
    std::vector<int16_t> samples;
    size_t frames() const { return samples.size() / kSoundChannels; }
};

// Decodes a whole sound file image; false (and `out` empty) for anything that is not a sound
// file of those kinds or is damaged.
bool decodeSoundImage(const uint8_t* data, size_t size, PcmSound& out);

// A file decoded piece by piece.
class SoundFileDecoder {
public:
    virtual ~SoundFileDecoder() = default;
    // Up to `frames` frames into `out`; 0 at the end (or on an error).
    virtual int read(int16_t* out, int frames) = 0;
    // Back to the first frame; false when the file cannot seek.
    virtual bool rewind() = 0;
};
// Null when the file does not open or is not a sound file.
std::unique_ptr<SoundFileDecoder> openSoundFile(const char* path);

// Encodes the sound as an MP3 file image at the bit rate (bits a second); false on failure.
bool encodeMp3(const PcmSound& sound, int bitRate, std::vector<uint8_t>& out);

}  // namespace platform
