// The video library over FFmpeg. A video opens from a file or from an image in memory through a
// custom reader (no other file or address is ever opened on the video's behalf); any container
// and picture codec this machine's FFmpeg decodes plays (the data kit writes AVI with ZMBV, see
// video_encode.cpp). At opening the container's packets are counted (the frame count), the
// first frame is decoded (a file whose first frame does not decode is not a video) and, when a
// sound output is set, the sound track is decoded whole into a WAV image that plays on a sample
// of that output from frame 1.
//
// Frames decode in order; going back re-opens the container and decodes from the start. The
// decoded picture is kept as 32-bit BGR0 (other pixel formats are converted with libswscale) and
// turned into 5-6-5 or 5-5-5 only for the part of the surface it covers, with a plain loop that
// truncates each channel, so a lossless video gives exact pixels.
//
// Hostile files are bounded: the probe reads at most 1 MB, FFmpeg allocates at most 64 MB at a
// time, a picture has at most kMaxPixels, a video at most kMaxFrames frames, a sound track at
// most ten minutes, and runs of damaged packets end the decoding.
#include "platform/video_library.h"

#include "platform/clock.h"
#include "platform/media_io.h"
#include "platform/paths.h"
#include "platform/sound_library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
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

constexpr int kIoBufferSize = 32768;
constexpr int kMaxSide = 65535;
// 2048 x 2048: the largest picture decoded (16 MB as BGR0), far above any screen the game runs
// on; a larger one would only make a hostile file expensive.
constexpr int64_t kMaxPixels = int64_t(2048) * 2048;
// Four hours at 15 frames a second.
constexpr int kMaxFrames = 216000;
constexpr int kMaxSoundSeconds = 600;
// Damaged packets in a row after which a video counts as ended.
constexpr int kMaxBadPackets = 64;
// Packets read for one frame before the decoding gives up on it.
constexpr int kMaxPacketsPerFrame = 4096;
constexpr int kDefaultFramesPerSecond = 15;
// The largest single allocation FFmpeg may make: above a picture at kMaxPixels in any format.
constexpr size_t kMaxAllocation = size_t(64) << 20;

SoundLibrary* g_soundOutput = nullptr;

// A container never opens another file or address for a video (playlists, references).
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Quiet logs, and no single allocation of FFmpeg's above kMaxAllocation: a container's header
// can state any chunk size, and some demuxers allocate (and clear) what it states before
// reading it.
void quietLibraries() {
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kMaxAllocation);
        return true;
    }();
    (void)once;
}

void putLe16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}
void putLe32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    putLe16(out, at, value & 0xffff);
    putLe16(out, at + 2, value >> 16);
}

// A RIFF WAVE image of 16-bit PCM.
std::vector<uint8_t> waveImage(const std::vector<int16_t>& samples, int channels, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    std::vector<uint8_t> image(44 + size_t(dataBytes));
    std::memcpy(image.data(), "RIFF", 4);
    putLe32(image, 4, 36 + dataBytes);
    std::memcpy(image.data() + 8, "WAVEfmt ", 8);
    putLe32(image, 16, 16);
    putLe16(image, 20, 1);
    putLe16(image, 22, static_cast<uint32_t>(channels));
    putLe32(image, 24, static_cast<uint32_t>(rate));
    putLe32(image, 28, static_cast<uint32_t>(rate * channels * 2));
    putLe16(image, 32, static_cast<uint32_t>(channels * 2));
    putLe16(image, 34, 16);
    std::memcpy(image.data() + 36, "data", 4);
    putLe32(image, 40, dataBytes);
    for (size_t i = 0; i < samples.size(); ++i) putLe16(image, 44 + i * 2, static_cast<uint16_t>(samples[i]));
    return image;
}

// The sound track decoded whole to 16-bit PCM (mono stays mono, more channels become stereo).
class TrackDecoder {
public:
    ~TrackDecoder() {
        swr_free(&swr_);
        av_frame_free(&frame_);
        avcodec_free_context(&codec_);
    }

    bool open(const AVCodecParameters* params) {
        if (params->sample_rate < 1000 || params->sample_rate > 192000) return false;
        if (params->ch_layout.nb_channels < 1 || params->ch_layout.nb_channels > 8) return false;
        const AVCodec* codec = avcodec_find_decoder(params->codec_id);
        if (!codec) return false;
        codec_ = avcodec_alloc_context3(codec);
        if (!codec_ || avcodec_parameters_to_context(codec_, params) < 0) return false;
        codec_->thread_count = 1;
        if (avcodec_open2(codec_, codec, nullptr) < 0) return false;
        frame_ = av_frame_alloc();
        rate_ = params->sample_rate;
        channels_ = params->ch_layout.nb_channels == 1 ? 1 : 2;
        limit_ = size_t(kMaxSoundSeconds) * size_t(rate_) * size_t(channels_);
        return frame_ != nullptr;
    }

    void add(const AVPacket* packet) {
        if (failed_) return;
        if (avcodec_send_packet(codec_, packet) < 0 && packet) return;  // a damaged packet is skipped
        for (;;) {
            const int got = avcodec_receive_frame(codec_, frame_);
            if (got < 0) return;
            if (!convert(frame_)) failed_ = true;
            av_frame_unref(frame_);
            if (failed_) return;
        }
    }

    bool usable() const { return !failed_ && !samples_.empty(); }
    std::vector<uint8_t> image() const { return waveImage(samples_, channels_, rate_); }

private:
    bool convert(const AVFrame* frame) {
        if (frame->nb_samples <= 0) return true;
        if (frame->sample_rate != rate_) return false;
        if (!swr_) {
            AVChannelLayout outLayout;
            av_channel_layout_default(&outLayout, channels_);
            AVChannelLayout inLayout;
            if (frame->ch_layout.order != AV_CHANNEL_ORDER_NATIVE) av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
            else if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0) return false;
            inChannels_ = frame->ch_layout.nb_channels;
            inFormat_ = frame->format;
            const int made = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, rate_, &inLayout,
                                                 static_cast<AVSampleFormat>(frame->format), rate_, 0, nullptr);
            av_channel_layout_uninit(&inLayout);
            if (made < 0 || !swr_ || swr_init(swr_) < 0) return false;
        } else if (frame->ch_layout.nb_channels != inChannels_ || frame->format != inFormat_) {
            return false;
        }
        const int room = swr_get_out_samples(swr_, frame->nb_samples);
        if (room <= 0) return room == 0;
        const size_t at = samples_.size();
        if (at + size_t(room) * size_t(channels_) > limit_) return true;  // the rest is cut
        samples_.resize(at + size_t(room) * size_t(channels_));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples_.data() + at)};
        const int made = swr_convert(swr_, out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (made < 0) return false;
        samples_.resize(at + size_t(made) * size_t(channels_));
        return true;
    }

    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwrContext* swr_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    int inChannels_ = 0;
    int inFormat_ = -1;
    size_t limit_ = 0;
    bool failed_ = false;
    std::vector<int16_t> samples_;
};

class FfmpegVideo final : public VideoStream {
public:
    explicit FfmpegVideo(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

    ~FfmpegVideo() override {
        if (sound_) {
            if (sample_) {
                sound_->endSample(sample_);
                sound_->releaseSample(sample_);
            }
            if (!soundImage_.empty()) sound_->forgetImage(soundImage_.data());
        }
        closeDecoder();
        sws_freeContext(sws_);
        av_frame_free(&picture_);
    }

    bool open(SoundLibrary* sound) {
        quietLibraries();
        if (!openDecoder()) return false;
        const AVStream* stream = format_->streams[videoIndex_];
        width_ = stream->codecpar->width;
        height_ = stream->codecpar->height;
        if (width_ <= 0 || height_ <= 0 || width_ > kMaxSide || height_ > kMaxSide) return false;
        if (int64_t(width_) * height_ > kMaxPixels) return false;
        setFrameRate(stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate
                                                                                     : stream->r_frame_rate);
        if (!scan(sound)) return false;
        // Back to the start for playing, and frame 1 must decode.
        if (!openDecoder() || !decodeNext()) return false;
        decoded_ = 1;
        if (sound && !soundImage_.empty()) sound_ = sound;
        base_ = clock().milliseconds();
        return true;
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    int frameCount() const override { return frameCount_; }
    int frameNumber() const override { return frame_; }

    bool wait() override {
        const uint32_t due = base_ + offsetOf(frame_);
        return static_cast<int32_t>(clock().milliseconds() - due) < 0;
    }

    void doFrame() override {
        if (frame_ == 1 && soundPending_) startSound();
        if (frame_ == decoded_ || (ended_ && frame_ > decoded_)) return;
        if (frame_ < decoded_) {
            // Back: from the start again.
            ended_ = false;
            decoded_ = 0;
            if (!openDecoder()) {
                ended_ = true;
                return;
            }
        }
        while (decoded_ < frame_) {
            if (!decodeNext()) {
                ended_ = true;  // the last picture stays
                return;
            }
            ++decoded_;
        }
    }

    void copyToBuffer(void* bits, int pitchBytes, int surfaceWidth, int surfaceHeight, int x, int y,
                      VideoPixels pixels) override {
        if (!bits || !picture_ || surfaceWidth <= 0 || surfaceHeight <= 0) return;
        if (int64_t(pitchBytes) < int64_t(surfaceWidth) * 2) return;
        const int64_t left = std::max<int64_t>(0, x);
        const int64_t top = std::max<int64_t>(0, y);
        const int64_t right = std::min<int64_t>(surfaceWidth, int64_t(x) + width_);
        const int64_t bottom = std::min<int64_t>(surfaceHeight, int64_t(y) + height_);
        if (left >= right || top >= bottom) return;
        const int count = static_cast<int>(right - left);
        for (int64_t row = top; row < bottom; ++row) {
            const auto* from = reinterpret_cast<const uint32_t*>(picture_->data[0] + (row - y) * picture_->linesize[0]) +
                               (left - x);
            auto* to = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(bits) + row * pitchBytes) + left;
            if (pixels == VideoPixels::kRgb565) {
                for (int i = 0; i < count; ++i) {
                    const uint32_t p = from[i];
                    to[i] = static_cast<uint16_t>(((p >> 8) & 0xf800) | ((p >> 5) & 0x07e0) | ((p >> 3) & 0x001f));
                }
            } else {
                for (int i = 0; i < count; ++i) {
                    const uint32_t p = from[i];
                    to[i] = static_cast<uint16_t>(((p >> 9) & 0x7c00) | ((p >> 6) & 0x03e0) | ((p >> 3) & 0x001f));
                }
            }
        }
    }

    void nextFrame() override {
        if (frame_ < kMaxFrames + 1) ++frame_;
    }

    void gotoFrame(int frame) override {
        frame_ = std::clamp(frame, 1, frameCount_);
        base_ = clock().milliseconds() - offsetOf(frame_);
        if (frame_ == 1) soundPending_ = true;
    }

private:
    // Milliseconds from frame 1's due time to a frame's.
    uint32_t offsetOf(int frame) const {
        return static_cast<uint32_t>(int64_t(frame - 1) * 1000 * rateDen_ / rateNum_);
    }

    void setFrameRate(AVRational rate) {
        if (rate.num > 0 && rate.den > 0 && rate.num <= int64_t(rate.den) * 120 && int64_t(rate.num) * 10 >= rate.den) {
            rateNum_ = rate.num;
            rateDen_ = rate.den;
        } else {
            rateNum_ = kDefaultFramesPerSecond;
            rateDen_ = 1;
        }
    }

    // Reads every packet once: counts the picture's, decodes the sound's.
    bool scan(SoundLibrary* sound) {
        std::unique_ptr<TrackDecoder> track;
        if (sound && audioIndex_ >= 0) {
            track = std::make_unique<TrackDecoder>();
            if (!track->open(format_->streams[audioIndex_]->codecpar)) track.reset();
        }
        int frames = 0;
        while (av_read_frame(format_, packet_) >= 0) {
            if (packet_->stream_index == videoIndex_ && packet_->size > 0) ++frames;
            else if (track && packet_->stream_index == audioIndex_) track->add(packet_);
            av_packet_unref(packet_);
            if (frames > kMaxFrames) return false;
        }
        if (track) {
            track->add(nullptr);
            if (track->usable()) soundImage_ = track->image();
        }
        frameCount_ = frames;
        return frames > 0;
    }

    void closeDecoder() {
        av_frame_free(&decodedFrame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        media::closeSourceContexts(io_, format_);
    }

    // Opens the container from the start with a fresh decoder.
    bool openDecoder() {
        closeDecoder();
        draining_ = false;
        if (source_->seek(0, SEEK_SET) != 0) return false;
        if (!media::makeSourceContexts(*source_, kIoBufferSize, io_, format_)) return false;
        format_->probesize = 1 << 20;
        format_->max_analyze_duration = 5 * int64_t(AV_TIME_BASE);
        format_->max_streams = 16;
        format_->io_open = refuseOpen;
        if (avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) {
            format_ = nullptr;  // freed by the failed open
            return false;
        }
        if (!analyseStreams()) return false;
        videoIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex_ < 0) return false;
        audioIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
        const AVCodecParameters* params = format_->streams[videoIndex_]->codecpar;
        if (width_ && (params->width != width_ || params->height != height_)) return false;
        const AVCodec* codec = avcodec_find_decoder(params->codec_id);
        if (!codec) return false;
        codec_ = avcodec_alloc_context3(codec);
        if (!codec_ || avcodec_parameters_to_context(codec_, params) < 0) return false;
        codec_->thread_count = 1;
        codec_->max_pixels = kMaxPixels;
        if (avcodec_open2(codec_, codec, nullptr) < 0) return false;
        packet_ = av_packet_alloc();
        decodedFrame_ = av_frame_alloc();
        return packet_ && decodedFrame_;
    }

    // Fills in what the container's headers leave open by decoding a little of each stream, with
    // every picture size the headers state checked first and the decoders held to kMaxPixels and
    // one thread (so a hostile header cannot make the analysis decode huge pictures).
    bool analyseStreams() {
        const unsigned count = format_->nb_streams;
        if (count == 0 || count > 16) return false;
        for (unsigned i = 0; i < count; ++i) {
            const AVCodecParameters* params = format_->streams[i]->codecpar;
            if (params->codec_type != AVMEDIA_TYPE_VIDEO) continue;
            if (params->width < 0 || params->height < 0 || params->width > kMaxSide || params->height > kMaxSide) return false;
            if (int64_t(params->width) * params->height > kMaxPixels) return false;
        }
        std::vector<AVDictionary*> options(count, nullptr);
        for (AVDictionary*& o : options) {
            av_dict_set_int(&o, "max_pixels", kMaxPixels, 0);
            av_dict_set(&o, "threads", "1", 0);
        }
        const int analysed = avformat_find_stream_info(format_, options.data());
        for (AVDictionary*& o : options) av_dict_free(&o);
        return analysed >= 0;
    }

    // Decodes the next picture into picture_; false at the end or when the video breaks.
    bool decodeNext() {
        if (!codec_) return false;
        int packets = 0;
        int bad = 0;
        for (;;) {
            const int got = avcodec_receive_frame(codec_, decodedFrame_);
            if (got == 0) {
                const bool kept = keep(decodedFrame_);
                av_frame_unref(decodedFrame_);
                if (kept) return true;
                if (++bad > kMaxBadPackets) return false;
                continue;
            }
            if (got != AVERROR(EAGAIN) || draining_) return false;
            if (++packets > kMaxPacketsPerFrame) return false;
            if (av_read_frame(format_, packet_) < 0) {
                draining_ = true;
                if (avcodec_send_packet(codec_, nullptr) < 0) return false;
                continue;
            }
            if (packet_->stream_index == videoIndex_) {
                const int sent = avcodec_send_packet(codec_, packet_);
                if (sent < 0 && sent != AVERROR(EAGAIN) && ++bad > kMaxBadPackets) {
                    av_packet_unref(packet_);
                    return false;
                }
            }
            av_packet_unref(packet_);
        }
    }

    // Keeps a decoded frame as the BGR0 picture (width_ x height_); false for a frame that
    // cannot be shown.
    bool keep(AVFrame* decoded) {
        if (decoded->width <= 0 || decoded->height <= 0 || int64_t(decoded->width) * decoded->height > kMaxPixels) return false;
        const bool direct = (decoded->format == AV_PIX_FMT_BGR0 || decoded->format == AV_PIX_FMT_BGRA) &&
                            decoded->width == width_ && decoded->height == height_ && decoded->linesize[0] > 0;
        if (direct) {
            if (!picture_ && !(picture_ = av_frame_alloc())) return false;
            av_frame_unref(picture_);
            return av_frame_ref(picture_, decoded) == 0;
        }
        sws_ = sws_getCachedContext(sws_, decoded->width, decoded->height, static_cast<AVPixelFormat>(decoded->format),
                                    width_, height_, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
        if (!sws_) return false;
        if (!picture_ && !(picture_ = av_frame_alloc())) return false;
        if (!av_frame_is_writable(picture_) || picture_->format != AV_PIX_FMT_BGR0 || picture_->width != width_ ||
            picture_->height != height_) {
            av_frame_unref(picture_);
            picture_->format = AV_PIX_FMT_BGR0;
            picture_->width = width_;
            picture_->height = height_;
            if (av_frame_get_buffer(picture_, 0) < 0) return false;
        }
        const int rows = sws_scale(sws_, decoded->data, decoded->linesize, 0, decoded->height, picture_->data,
                                   picture_->linesize);
        return rows > 0;
    }

    void startSound() {
        soundPending_ = false;
        if (!sound_) return;
        if (!sample_) {
            sample_ = sound_->allocateSample();
            if (!sample_) return;
            sound_->initSample(sample_);
            if (!sound_->setSampleFile(sample_, ".wav", soundImage_.data(), static_cast<int32_t>(soundImage_.size()))) {
                sound_->releaseSample(sample_);
                sample_ = 0;
                return;
            }
        } else {
            sound_->endSample(sample_);
        }
        sound_->startSample(sample_);
    }

    std::unique_ptr<ByteSource> source_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* decodedFrame_ = nullptr;
    AVFrame* picture_ = nullptr;
    SwsContext* sws_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    bool draining_ = false;

    int width_ = 0;
    int height_ = 0;
    int frameCount_ = 0;
    int frame_ = 1;
    int decoded_ = 0;
    bool ended_ = false;
    int64_t rateNum_ = kDefaultFramesPerSecond;
    int64_t rateDen_ = 1;
    uint32_t base_ = 0;

    SoundLibrary* sound_ = nullptr;
    std::vector<uint8_t> soundImage_;
    SampleHandle sample_ = 0;
    bool soundPending_ = true;
};

std::unique_ptr<VideoStream> openSource(std::unique_ptr<ByteSource> source) {
    if (source->size() <= 0) return nullptr;
    auto video = std::make_unique<FfmpegVideo>(std::move(source));
    if (!video->open(g_soundOutput)) return nullptr;
    return video;
}

}  // namespace

std::unique_ptr<VideoStream> openVideoFile(const char* path) {
    if (!path || !*path) return nullptr;
    const std::string real = resolvePath(path);
    if (real.empty()) return nullptr;
    std::FILE* file = std::fopen(real.c_str(), "rb");
    if (!file) return nullptr;
    return openSource(std::make_unique<FileSource>(file));
}

std::unique_ptr<VideoStream> openVideoMemory(const uint8_t* image, std::size_t size) {
    if (!image || size == 0) return nullptr;
    return openSource(std::make_unique<MemorySource>(image, size));
}

void setVideoSoundOutput(SoundLibrary* library) { g_soundOutput = library; }

}  // namespace platform
