#include "Platform/soundlib/Decoder.h"

#include "Platform/media/FfmpegLog.h"
#include "Platform/media/FileInput.h"
#include "Platform/runtime/LibraryAccess.h"
#include "Platform/soundlib/SoundLib.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

namespace Plat::Sound
{
    namespace
    {
        // Decoded data must stay addressable with 32-bit byte positions.
        constexpr size_t kMaxSamples = 0x7FFFFFFFu / sizeof(int16_t);

        struct FormatCloser { void operator()(AVFormatContext* c) const { avformat_close_input(&c); } };
        struct CodecCloser { void operator()(AVCodecContext* c) const { avcodec_free_context(&c); } };
        struct SwrCloser { void operator()(SwrContext* c) const { swr_free(&c); } };
        struct FrameCloser { void operator()(AVFrame* f) const { av_frame_free(&f); } };
        struct PacketCloser { void operator()(AVPacket* p) const { av_packet_free(&p); } };

        // Decoded samples, filled in place. Reserved ahead from the header, so that an honest
        // long file is never copied to grow (capacity not yet filled costs no memory); grown
        // geometrically otherwise, but never past what the file may decode to.
        struct PcmBuffer
        {
            std::vector<int16_t> data;
            size_t used = 0;
            size_t most = 0;

            // Room for aCount more samples; null when that passes the most the file may hold.
            int16_t* Room(size_t aCount)
            {
                if (aCount > most - used)
                    return nullptr;
                if (used + aCount > data.capacity())
                    data.reserve(std::min(most, std::max(used + aCount, data.capacity() * 2)));
                data.resize(used + aCount);
                return data.data() + used;
            }

            std::vector<int16_t> Take()
            {
                data.resize(used);
                if (data.capacity() > used + used / 4)
                    data.shrink_to_fit();
                return std::move(data);
            }
        };

        // The fewest bytes a second of honest audio takes: plain PCM's least is 8 kHz 8-bit mono
        // (8000 B/s; half that still admits 5.5 kHz), MPEG audio's 8 kbit/s (1000 B/s), and no
        // codec worth a game's file goes below 200 B/s. A file decoding to more audio than its
        // bytes can carry this way lies about its rate or length, and is refused.
        double LeastBytesPerSecond(AVCodecID aCodec)
        {
            if (aCodec >= AV_CODEC_ID_FIRST_AUDIO && aCodec < AV_CODEC_ID_ADPCM_IMA_QT)
                return 4000.0;
            if (aCodec == AV_CODEC_ID_MP1 || aCodec == AV_CODEC_ID_MP2 || aCodec == AV_CODEC_ID_MP3)
                return 500.0;
            return 200.0;
        }

        // The most samples the file's aBytes may decode to at aRate (a second more for the
        // shortest clips), within the 32-bit cap.
        size_t MostSamples(int64_t aBytes, AVCodecID aCodec, uint32_t aRate)
        {
            const double seconds = static_cast<double>(std::max<int64_t>(aBytes, 0)) / LeastBytesPerSecond(aCodec) + 1.0;
            return static_cast<size_t>(std::min(seconds * aRate * 2, static_cast<double>(kMaxSamples)));
        }

        // Samples to reserve before decoding: the length the header states and a margin, so
        // that an honest file is never copied to grow; none when that is more than the file
        // may hold, so that a header that lies costs nothing up front.
        size_t ExpectedSamples(const AVStream& aStream, uint32_t aRate, size_t aMost)
        {
            if (aStream.duration == AV_NOPTS_VALUE || aStream.duration <= 0)
                return 0;
            const double stated = static_cast<double>(aStream.duration) * av_q2d(aStream.time_base) * aRate * 2;
            const double samples = stated + stated / 64 + 16384;
            return samples < static_cast<double>(aMost) ? static_cast<size_t>(samples) : 0;
        }

        // Converts decoded frames of whatever layout, format and rate to 16-bit stereo.
        class Converter
        {
        public:
            explicit Converter(uint32_t aRate) : myRate(aRate) {}
            ~Converter() { av_channel_layout_uninit(&myInLayout); }
            Converter(const Converter&) = delete;
            Converter& operator=(const Converter&) = delete;

            bool Add(const AVFrame& aFrame, PcmBuffer& someSamples)
            {
                if (!Matches(aFrame))
                {
                    if (!Flush(someSamples) || !Configure(aFrame))
                        return false;
                }
                return Convert(aFrame.extended_data, aFrame.nb_samples, someSamples);
            }

            bool Flush(PcmBuffer& someSamples)
            {
                return !mySwr || Convert(nullptr, 0, someSamples);
            }

        private:
            bool Matches(const AVFrame& aFrame) const
            {
                return mySwr && aFrame.format == myInFormat && aFrame.sample_rate == myInRate &&
                       av_channel_layout_compare(&aFrame.ch_layout, &myInLayout) == 0;
            }

            bool Configure(const AVFrame& aFrame)
            {
                // The frame's layout as given is what the next frames are compared with: one
                // of unknown order (a WAV without a channel mask) is told to the resampler as
                // the usual layout of its count, but must not restart it at every frame.
                av_channel_layout_uninit(&myInLayout);
                if (av_channel_layout_copy(&myInLayout, &aFrame.ch_layout) < 0)
                    return false;
                myInFormat = aFrame.format;
                myInRate = aFrame.sample_rate;
                if (myInRate <= 0)
                    return false;
                AVChannelLayout layout{};
                const int channels = aFrame.ch_layout.nb_channels;
                if (aFrame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || channels <= 0)
                    av_channel_layout_default(&layout, channels > 0 ? channels : 2);
                else if (av_channel_layout_copy(&layout, &aFrame.ch_layout) < 0)
                    return false;

                AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
                SwrContext* swr = nullptr;
                const int made = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, static_cast<int>(myRate), &layout,
                                                     static_cast<AVSampleFormat>(myInFormat), myInRate, 0, nullptr);
                av_channel_layout_uninit(&layout);
                if (made < 0)
                    return false;
                mySwr.reset(swr);
                return swr_init(swr) >= 0;
            }

            bool Convert(const uint8_t* const* someInput, int aCount, PcmBuffer& someSamples)
            {
                const int room = swr_get_out_samples(mySwr.get(), aCount);
                if (room < 0)
                    return false;
                if (room == 0)
                    return true;
                int16_t* samples = someSamples.Room(static_cast<size_t>(room) * 2);
                if (!samples)
                    return false;
                uint8_t* out = reinterpret_cast<uint8_t*>(samples);
                const int written = swr_convert(mySwr.get(), &out, room, const_cast<const uint8_t**>(someInput), aCount);
                if (written < 0)
                    return false;
                // Written by a library ThreadSanitizer does not watch; the mixing thread reads it later.
                Plat::Runtime::LibraryWrites(out, static_cast<size_t>(written) * 2 * sizeof(int16_t));
                someSamples.used += static_cast<size_t>(written) * 2;
                return true;
            }

            uint32_t myRate;
            std::unique_ptr<SwrContext, SwrCloser> mySwr;
            AVChannelLayout myInLayout{};
            int myInFormat = -1;
            int myInRate = 0;
        };

        // A file whose header states its length (an MP3 frame-count header, a WAV data
        // size) but whose data ends well before it was cut short. Encoder delay and
        // padding make the stated length a little longer than what decodes.
        bool IsCutShort(const AVStream& aStream, AVDurationEstimationMethod aMethod, uint32_t aFrameCount, uint32_t aRate)
        {
            if (aMethod != AVFMT_DURATION_FROM_STREAM || aStream.duration == AV_NOPTS_VALUE || aStream.duration <= 0)
                return false;
            const double seconds = static_cast<double>(aStream.duration) * av_q2d(aStream.time_base);
            const double expected = seconds * aRate;
            const double slack = std::max(4096.0, expected * 0.05);
            return static_cast<double>(aFrameCount) + slack < expected;
        }

        // StopDecoding's count, and whether decodes are refused until the next Init.
        std::atomic<uint32_t> gStops{0};
        std::atomic<bool> gStopped{false};

        // What one decode sees of StopDecoding: a stop since it began, or one still in force.
        struct StopWatch
        {
            const uint32_t stopsAtStart = gStops.load();

            bool Asked() const { return gStopped.load() || gStops.load() != stopsAtStart; }
            static int Callback(void* aWatch) { return static_cast<StopWatch*>(aWatch)->Asked() ? 1 : 0; }
        };
    }

    void StopDecoding()
    {
        // In this order: a decode that read the count before it changed sees it change, one
        // that read it after finds the flag set.
        gStopped = true;
        ++gStops;
    }

    void ResumeDecoding()
    {
        gStopped = false;
    }

    DecodeResult DecodeFile(const std::string& aPath, uint32_t aRate)
    {
        Plat::Media::RouteFfmpegLog();
        StopWatch stop;
        const auto fail = [&stop](int anError) {
            DecodeResult result;
            result.error = stop.Asked() ? ERROR_ENDED : anError;
            return result;
        };
        if (stop.Asked())
            return fail(ERROR_ENDED);

        // Read through our own input: a FIFO, device or folder is refused rather than waited
        // on, tags are skipped, and a stop ends a read under way.
        const std::unique_ptr<Plat::Media::FileInput> input =
            Plat::Media::FileInput::Open(aPath, nullptr, {&StopWatch::Callback, &stop});
        if (!input)
            return fail(ERROR_FILEOPEN);
        AVFormatContext* rawFormat = avformat_alloc_context();
        if (!rawFormat)
            return fail(ERROR_MEM);
        rawFormat->pb = input->Context();
        rawFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
        rawFormat->interrupt_callback = {&StopWatch::Callback, &stop};
        // No format may open further files (a playlist's entries) behind our input's back.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "none", 0);
        const int openResult = avformat_open_input(&rawFormat, aPath.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (openResult < 0)
            return fail(ERROR_FILEFORM);
        std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
        if (avformat_find_stream_info(format.get(), nullptr) < 0)
            return fail(ERROR_FILEFORM);

        const AVCodec* codec = nullptr;
        const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (streamIndex < 0 || !codec)
            return fail(ERROR_FILEFORM);
        const AVStream& stream = *format->streams[streamIndex];

        std::unique_ptr<AVCodecContext, CodecCloser> context(avcodec_alloc_context3(codec));
        if (!context)
            return fail(ERROR_MEM);
        if (avcodec_parameters_to_context(context.get(), stream.codecpar) < 0)
            return fail(ERROR_FILEFORM);
        context->thread_count = 1;   // keeps every message of this decoder on this thread
        if (avcodec_open2(context.get(), codec, nullptr) < 0)
            return fail(ERROR_CODEC);

        std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
        if (!packet || !frame)
            return fail(ERROR_MEM);

        PcmBuffer pcm;
        pcm.most = MostSamples(input->Size(), stream.codecpar->codec_id, aRate);
        pcm.data.reserve(ExpectedSamples(stream, aRate, pcm.most));
        Converter converter(aRate);

        // Pulls every frame the decoder has ready; false on a decoding error.
        auto drain = [&]() -> bool {
            for (;;)
            {
                const int r = avcodec_receive_frame(context.get(), frame.get());
                if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                    return true;
                if (r < 0 || frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT))
                    return false;
                const bool ok = converter.Add(*frame, pcm);
                av_frame_unref(frame.get());
                if (!ok)
                    return false;
            }
        };

        for (;;)
        {
            if (stop.Asked())
                return fail(ERROR_ENDED);
            const int r = av_read_frame(format.get(), packet.get());
            if (r == AVERROR_EOF)
                break;
            if (r < 0)
                return fail(ERROR_CODEC);
            if (packet->stream_index != streamIndex)
            {
                av_packet_unref(packet.get());
                continue;
            }
            const bool corrupt = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
            const int sent = avcodec_send_packet(context.get(), packet.get());
            av_packet_unref(packet.get());
            if (corrupt || sent < 0 || !drain())
                return fail(ERROR_CODEC);
        }
        if (avcodec_send_packet(context.get(), nullptr) < 0 || !drain() || !converter.Flush(pcm))
            return fail(ERROR_CODEC);
        DecodeResult result;
        result.samples = pcm.Take();
        if (result.samples.empty())
            return fail(ERROR_FILEFORM);
        if (IsCutShort(stream, format->duration_estimation_method, result.FrameCount(), aRate))
            return fail(ERROR_CODEC);
        return result;
    }
}
