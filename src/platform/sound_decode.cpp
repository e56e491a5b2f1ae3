// Sound file decoding over FFmpeg. Only the two containers the game ships are opened (RIFF WAVE
// and MP3) and only the codecs it uses (8-bit unsigned and 16-bit PCM, IMA ADPCM and MP3); the
// kind is told by the bytes, not by a name. Everything is turned into 16-bit stereo at 44,100
// frames a second: mono is copied to both channels at full level, other rates and formats go
// through libswresample.
#include "platform/sound_codec.h"
#include "platform/media_io.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace platform {

namespace {

using media::ByteSource;
using media::FileSource;
using media::MemorySource;

// Ten minutes: the longest sound this system decodes whole.
constexpr size_t kMaxDecodedFrames = size_t(10) * 60 * kSoundRate;
constexpr int kIoBufferSize = 16384;
// Damaged frames skipped before a sound counts as broken.
constexpr int kMaxBadFrames = 4096;


// The demuxers can report many more codecs than these, so open() checks the stream's codec against
// this list before it looks for a decoder.
bool allowedCodec(AVCodecID id) {
    return id == AV_CODEC_ID_PCM_U8 || id == AV_CODEC_ID_PCM_S16LE || id == AV_CODEC_ID_ADPCM_IMA_WAV ||
           id == AV_CODEC_ID_MP3;
}

// One open container with its decoder and converter; frames come out of `read`.
class Decoder {
public:
    ~Decoder() { close(); }

    // Builds the chain from source to demuxer to decoder; the converter waits for the first
    // decoded frame. A failure part way leaves what was built in the members, and close() frees it
    // from the destructor or the next open().
    bool open(std::unique_ptr<ByteSource> source) {
        close();
        source_ = std::move(source);
        uint8_t head[12] = {};
        const int got = source_->read(head, sizeof head);
        // The header check consumed up to 12 bytes, and the demuxer must see the file from its
        // first byte. Whatever lacks the RIFF and WAVE marks is tried as MP3, and a file shorter
        // than 12 bytes goes that way too.
        source_->seek(0, SEEK_SET);
        const bool wave = got == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
        const AVInputFormat* format = av_find_input_format(wave ? "wav" : "mp3");
        if (!format) return false;

        if (!media::makeSourceContexts(*source_, kIoBufferSize, io_, format_)) return false;
        // Set before the open call because probing starts there; it caps how many bytes are read
        // to work out the stream.
        format_->probesize = 65536;
        if (avformat_open_input(&format_, nullptr, format, nullptr) < 0) {
            format_ = nullptr;  // freed by the failed open
            return false;
        }
        if (avformat_find_stream_info(format_, nullptr) < 0) return false;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (stream_ < 0) return false;
        const AVCodecParameters* params = format_->streams[stream_]->codecpar;
        if (!allowedCodec(params->codec_id)) return false;
        if (params->sample_rate < 1000 || params->sample_rate > 192000) return false;
        if (params->ch_layout.nb_channels < 1 || params->ch_layout.nb_channels > 8) return false;
        const AVCodec* codec = avcodec_find_decoder(params->codec_id);
        if (!codec) return false;
        codec_ = avcodec_alloc_context3(codec);
        if (!codec_ || avcodec_parameters_to_context(codec_, params) < 0) return false;
        if (avcodec_open2(codec_, codec, nullptr) < 0) return false;
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        return packet_ && frame_;
    }

    // Up to `frames` stereo frames; 0 at the end or on an error.
    int read(int16_t* out, int frames) {
        // Serves requests of any size from decoded blocks of another size. With 600 frames pending
        // and 1000 asked for, it copies 600, decodes again and takes 400 from the next block,
        // keeping the rest for the following call.
        int done = 0;
        while (done < frames) {
            if (pendingPos_ < pending_.size()) {
                const size_t have = (pending_.size() - pendingPos_) / kSoundChannels;
                const size_t n = std::min(have, static_cast<size_t>(frames - done));
                std::memcpy(out + size_t(done) * kSoundChannels, pending_.data() + pendingPos_,
                            n * kSoundChannels * sizeof(int16_t));
                pendingPos_ += n * kSoundChannels;
                done += static_cast<int>(n);
                continue;
            }
            pending_.clear();
            pendingPos_ = 0;
            if (finished_ || !decodeMore()) {
                // Sticky until close(), so reads after the end return 0 without touching the
                // decoder again.
                finished_ = true;
                break;
            }
        }
        return done;
    }

private:
    // Also safe on a half-built chain, since the FFmpeg free functions accept null pointers and
    // reset them. The source goes after the contexts, because the I/O context reads through it.
    void close() {
        swr_free(&swr_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        media::closeSourceContexts(io_, format_);
        source_.reset();
        pending_.clear();
        pendingPos_ = 0;
        finished_ = false;
        draining_ = false;
        flushed_ = false;
        badFrames_ = 0;
    }

    // Decodes until some frames are pending; false at the end.
    bool decodeMore() {
        // Takes frames out of the decoder before feeding it, since one packet may yield several
        // frames or none. The loop also goes round again when the converter accepted a frame but
        // gave no output yet.
        while (pending_.empty()) {
            const int received = avcodec_receive_frame(codec_, frame_);
            if (received == 0) {
                const bool ok = convert(frame_);
                av_frame_unref(frame_);
                if (!ok) return false;
                continue;
            }
            if (received == AVERROR_EOF) return flushConverter();
            // A frame the decoder could not make is skipped, as a player would; a run of them
            // ends the sound.
            if (received == AVERROR_INVALIDDATA && ++badFrames_ < kMaxBadFrames) continue;
            // EAGAIN means the decoder wants another packet. Other errors end the sound, including
            // the 4096th damaged frame: the first 4095 are skipped by the test above.
            if (received != AVERROR(EAGAIN)) return false;
            if (draining_) return flushConverter();
            const int got = av_read_frame(format_, packet_);
            if (got < 0) {
                draining_ = true;
                // A null packet starts draining: the decoder hands out the frames it still holds
                // and then reports AVERROR_EOF, which leads to the converter's flush.
                if (avcodec_send_packet(codec_, nullptr) < 0) return flushConverter();
                continue;
            }
            // Packets of other streams, such as a cover picture in an MP3, are dropped here.
            if (packet_->stream_index == stream_) {
                const int sent = avcodec_send_packet(codec_, packet_);
                // A damaged packet is skipped, as a player would; other failures end the sound.
                if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(packet_);
                    return false;
                }
            }
            av_packet_unref(packet_);
        }
        return true;
    }

    // Runs on the first frame and uses the frame's own values, which can differ from what the
    // container announced; hence the limits of open() are tested again.
    bool setUpConverter(const AVFrame* frame) {
        channels_ = frame->ch_layout.nb_channels;
        rate_ = frame->sample_rate;
        format_in_ = frame->format;
        if (channels_ < 1 || channels_ > 8 || rate_ < 1000 || rate_ > 192000) return false;
        AVChannelLayout outLayout;
        // Mono stays mono through the converter and is doubled in store(), so no mixing changes
        // its level. More than two channels are mixed down to stereo.
        if (channels_ == 1) av_channel_layout_default(&outLayout, 1);
        else outLayout = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout inLayout;
        // A layout that is not in native order, for example one with only a channel count, is
        // replaced by the default layout for that count.
        if (frame->ch_layout.order != AV_CHANNEL_ORDER_NATIVE) av_channel_layout_default(&inLayout, channels_);
        else if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0) return false;
        const int made = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, kSoundRate, &inLayout,
                                             static_cast<AVSampleFormat>(frame->format), rate_, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        if (made < 0 || !swr_ || swr_init(swr_) < 0) return false;
        return true;
    }

    bool convert(const AVFrame* frame) {
        if (frame->nb_samples <= 0) return true;
        if (!swr_) {
            if (!setUpConverter(frame)) return false;
        } else if (frame->ch_layout.nb_channels != channels_ || frame->sample_rate != rate_ || frame->format != format_in_) {
            return false;  // a stream that changes its format midway is not one of ours
        }
        // An upper bound that includes samples the converter still holds from earlier frames; the
        // real count comes back from swr_convert.
        const int room = swr_get_out_samples(swr_, frame->nb_samples);
        if (room < 0) return false;
        return store(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples, room);
    }

    // Changing the rate leaves a short tail inside the converter, and a call with no input brings
    // it out. This happens once per sound: the next call returns false, which read() takes as the
    // end.
    bool flushConverter() {
        if (!swr_ || flushed_) return false;
        flushed_ = true;
        const int room = swr_get_out_samples(swr_, 0);
        if (room <= 0) return false;
        return store(nullptr, 0, room) && !pending_.empty();
    }

    // Runs the converter and appends its output (stereo) to the pending frames.
    bool store(const uint8_t** in, int count, int room) {
        const int outChannels = channels_ == 1 ? 1 : 2;
        std::vector<int16_t> converted(size_t(room) * outChannels);
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
        const int made = swr_convert(swr_, outPlanes, room, in, count);
        if (made < 0) return false;
        // Both callers arrive with nothing pending, so the block is filled from index 0 and
        // pendingPos_ is already 0.
        pending_.resize(size_t(made) * kSoundChannels);
        for (int i = 0; i < made; ++i) {
            const int16_t left = converted[size_t(i) * outChannels];
            // With stereo, frame 3 takes items 6 and 7; with mono the added offset is 0, so both
            // sides take item 3.
            const int16_t right = converted[size_t(i) * outChannels + outChannels - 1];
            pending_[size_t(i) * 2] = left;
            pending_[size_t(i) * 2 + 1] = right;
        }
        return true;
    }

    std::unique_ptr<ByteSource> source_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwrContext* swr_ = nullptr;
    int stream_ = -1;
    int channels_ = 0;
    int rate_ = 0;
    int format_in_ = -1;
    // Interleaved stereo samples; pendingPos_ counts samples, not frames, and so moves in steps of
    // two.
    std::vector<int16_t> pending_;
    size_t pendingPos_ = 0;
    bool finished_ = false;
    bool draining_ = false;
    bool flushed_ = false;
    // Counts over the whole sound; a good frame does not set it back to zero.
    int badFrames_ = 0;
};

// The log level is global to the process, and the static initialiser sets it once even when
// several threads arrive together.
void quietLibraries() {
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

// Keeps the path so that rewind() can open the file afresh with a new Decoder, which drops the old
// decoder's buffers and converter state.
class FileDecoder final : public SoundFileDecoder {
public:
    explicit FileDecoder(std::string path) : path_(std::move(path)) {}
    bool open() {
        std::FILE* file = std::fopen(path_.c_str(), "rb");
        if (!file) return false;
        decoder_ = std::make_unique<Decoder>();
        if (decoder_->open(std::make_unique<FileSource>(file))) return true;
        // Without a decoder, read() returns 0 instead of using a half-opened one.
        decoder_.reset();
        return false;
    }
    int read(int16_t* out, int frames) override {
        if (!decoder_ || !out || frames <= 0) return 0;
        return decoder_->read(out, frames);
    }
    bool rewind() override { return open(); }

private:
    std::string path_;
    std::unique_ptr<Decoder> decoder_;
};

}  // namespace

// `out` is emptied first and filled only at the end, so every failure leaves it empty. Images
// above 1 GiB are refused.
bool decodeSoundImage(const uint8_t* data, size_t size, PcmSound& out) {
    out.samples.clear();
    if (!data || size == 0 || size > size_t(1) << 30) return false;
    quietLibraries();
    Decoder decoder;
    if (!decoder.open(std::make_unique<MemorySource>(data, size))) return false;
    constexpr int kChunk = 8192;
    std::vector<int16_t> samples;
    for (;;) {
        const size_t at = samples.size();
        // Grows by a full chunk of 8192 frames, then trims to what was decoded, so the last resize
        // with `got` 0 removes the unused chunk.
        samples.resize(at + size_t(kChunk) * kSoundChannels);
        const int got = decoder.read(samples.data() + at, kChunk);
        samples.resize(at + size_t(got) * kSoundChannels);
        if (got == 0) break;
        // Tested after each chunk against 600 x 44,100 = 26,460,000 frames, so the buffer passes
        // the limit by at most one chunk before the sound is refused.
        if (samples.size() / kSoundChannels > kMaxDecodedFrames) return false;
    }
    if (samples.empty()) return false;
    out.samples = std::move(samples);
    return true;
}

std::unique_ptr<SoundFileDecoder> openSoundFile(const char* path) {
    if (!path || !*path) return nullptr;
    quietLibraries();
    auto decoder = std::make_unique<FileDecoder>(path);
    if (!decoder->open()) return nullptr;
    return decoder;
}

}  // namespace platform
