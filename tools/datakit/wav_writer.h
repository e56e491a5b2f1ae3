#pragma once
// Wave files: a "RIFF" file of form "WAVE" with a "fmt " chunk and a "data" chunk, mono or
// stereo at any rate, interleaved left, right for stereo. Three encodings:
// - 16-bit PCM (format 1): little-endian signed samples; the 44-byte header alone.
// - 8-bit PCM (format 1): unsigned bytes, 128 the centre; a pad byte after an odd data chunk.
// - IMA ADPCM (format 0x11): a 20-byte "fmt " chunk that ends with the samples per block, a
//   "fact" chunk with the number of frames, then blocks of blockAlign bytes. Each block starts
//   with four bytes per channel (the first sample as int16, the step index, 0) and goes on with
//   4-bit codes, low nibble first, in words of four bytes (eight samples) per channel in turn.
//   The last block may be shorter: it ends with the word that holds the last sample (filled up
//   with silence); the "fact" count says where the sound ends.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

enum class WavEncoding { Pcm16, Pcm8, ImaAdpcm };

struct WavSound {
    int channels = 1;          // 1 or 2
    int sampleRate = 22050;    // samples per second and channel
    std::vector<int16_t> samples;  // interleaved; a whole number of frames
    WavEncoding encoding = WavEncoding::Pcm16;
};

constexpr uint32_t kWavHeaderBytes = 44;     // the header of both PCM encodings
constexpr uint32_t kWavAdpcmHeaderBytes = 60;  // "fmt " of 20 bytes and the "fact" chunk
constexpr uint16_t kWavFormatPcm = 1;
constexpr uint16_t kWavFormatImaAdpcm = 0x11;

// IMA ADPCM block sizes: 256 bytes per channel up to 11,025 samples a second, doubled at each
// doubling of the rate; the samples that one channel's share of a block holds.
int imaBlockAlign(int channels, int sampleRate);
int imaSamplesPerBlock(int blockAlign, int channels);
// The blocks of the data chunk for interleaved samples (a whole number of frames); empty for no
// samples or a block size that does not hold the channels' headers and whole words.
std::vector<uint8_t> imaAdpcmBlocks(const std::vector<int16_t>& samples, int channels, int blockAlign);

// The file's bytes; empty for a sound that cannot be written (channels other than 1 or 2, a
// rate below 1 or too large for the bytes-per-second field, samples that do not fill the last
// frame, or data beyond the format's 4 GB).
std::vector<uint8_t> wavBytes(const WavSound& sound);
// Writes the file (a game path, through the resolver); false when it cannot be made or written.
bool writeWavFile(const std::string& path, const WavSound& sound);

// A generated sound: a sine with an optional second harmonic, a pitch glide and an exponential
// decay, faded in and out linearly so that it starts and ends at silence. Both channels of a
// stereo tone carry the same samples.
struct ToneShape {
    double frequency = 440.0;   // Hz at the start
    double endFrequency = 0.0;  // Hz at the end, gliding exponentially; 0: no glide
    double seconds = 0.25;
    double level = 0.5;         // peak, a fraction of full scale (0-1)
    double overtone = 0.0;      // share of the second harmonic (0-1)
    double decay = 0.0;         // per second: the envelope falls as exp(-decay * t)
    double fadeSeconds = 0.01;  // each of the fade in and the fade out
    int sampleRate = 22050;
    int channels = 1;
    WavEncoding encoding = WavEncoding::Pcm16;
};
WavSound toneSound(const ToneShape& shape);
// The same tone as a level from -1 to 1 at frame i (what toneSound scales and rounds).
double toneValue(const ToneShape& shape, int frame);

}  // namespace datakit
