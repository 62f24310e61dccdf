/*
 * Writes small test videos with FFmpeg, damages existing ones, reads frame numbers back from
 * pixels, and scopes SDL's audio-driver variables. WriteTestVideo builds a Writer around an output
 * format context and adds one encoder Track per video look and per audio tone. It then writes the
 * header and repeatedly feeds whichever track is furthest behind in time until each reaches the
 * requested length and is flushed, then writes the trailer. ReadFrameNumber reads back the bars
 * that DrawPicture paints.
 */
#include "Support/TestVideo.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>

namespace VideoTest
{
    namespace
    {
        // One encoded stream: the muxer stream, its encoder, and the frame reused for each picture
        // or block of samples. It is copied into Writer::tracks, whose destructor frees that frame
        // and context.
        struct Track
        {
            AVStream* stream = nullptr;
            AVCodecContext* context = nullptr;
            AVFrame* frame = nullptr;
            std::int64_t next = 0;  // pts of the next frame, in the context's time base
            // Set once the track has reached the end and its encoder has been flushed; finished
            // tracks are skipped when picking the next one.
            bool done = false;
            bool isVideo = true;
            TestVideoStream picture;
            double tone = 0.0;
        };

        struct Writer
        {
            AVFormatContext* format = nullptr;
            std::vector<Track> tracks;
            AVPacket* packet = nullptr;
            std::string error;
            // Copied from the spec before encoding starts; when false, video packets keep whatever
            // duration the encoder gave them.
            bool timed = true;

            ~Writer()
            {
                for (Track& track : tracks)
                {
                    av_frame_free(&track.frame);
                    avcodec_free_context(&track.context);
                }
                av_packet_free(&packet);
                if (format != nullptr)
                {
                    // A muxer with AVFMT_NOFILE does its own I/O, and pb stays null when setup
                    // stopped before avio_open, so only a file that was opened is closed here.
                    if (!(format->oformat->flags & AVFMT_NOFILE) && format->pb != nullptr)
                        avio_closep(&format->pb);
                    avformat_free_context(format);
                }
            }

            bool Fail(const std::string& aWhat)
            {
                error = aWhat;
                return false;
            }

            // Sends one frame (or null to flush) and writes whatever packets come out.
            bool Encode(Track& aTrack, AVFrame* aFrame)
            {
                if (avcodec_send_frame(aTrack.context, aFrame) < 0)
                    return Fail("encoder refused a frame");
                for (;;)
                {
                    const int result = avcodec_receive_packet(aTrack.context, packet);
                    // EAGAIN means the encoder wants more input and EOF means a flush is complete;
                    // both end this call successfully.
                    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                        return true;
                    if (result < 0)
                        return Fail("encoder failed");
                    // Without a duration the muxer ends the track's edit list at the last
                    // picture's start, and demuxers then drop that picture.
                    if (aTrack.isVideo && packet->duration == 0 && timed)
                        packet->duration = 1;
                    // Packet times come out in the encoder's time base, and the muxer may have
                    // changed the stream's time base while writing the header, so they are
                    // converted here.
                    av_packet_rescale_ts(packet, aTrack.context->time_base, aTrack.stream->time_base);
                    packet->stream_index = aTrack.stream->index;
                    // The interleaving writer takes over the packet's data and leaves it empty, so
                    // the same packet can be reused on the next receive.
                    if (av_interleaved_write_frame(format, packet) < 0)
                        return Fail("muxer failed");
                }
            }
        };

        void DrawPicture(AVFrame* aFrame, const TestVideoStream& aLook, int aNumber)
        {
            // Straight into YUV 4:2:0 (BT.601, limited range), as encoders take it.
            const int w = aFrame->width;
            const int h = aFrame->height;
            const double r = aLook.red, g = aLook.green, b = aLook.blue;
            // With the default colour 200, 40, 40 this gives y 91, u 104 and v 198.
            const auto y = static_cast<std::uint8_t>(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
            const auto u = static_cast<std::uint8_t>(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
            const auto v = static_cast<std::uint8_t>(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
            for (int row = 0; row < h; ++row)
            {
                std::uint8_t* line = aFrame->data[0] + row * aFrame->linesize[0];
                for (int column = 0; column < w; ++column)
                {
                    if (row < h / 2)
                    {
                        // Eight equal bars span the width: with w 64, columns 0 to 7 show bit 0
                        // and columns 56 to 63 show bit 7. Only the low eight bits of aNumber are
                        // drawn, so frame 256 looks like frame 0.
                        const int bit = column * 8 / w;
                        line[column] = (aNumber >> bit) & 1 ? 235 : 16;
                    }
                    else
                        line[column] = y;
                }
            }
            for (int row = 0; row < (h + 1) / 2; ++row)
            {
                std::uint8_t* lineU = aFrame->data[1] + row * aFrame->linesize[1];
                std::uint8_t* lineV = aFrame->data[2] + row * aFrame->linesize[2];
                // Chroma row r lies under luma rows 2r and 2r+1, so with h 48 chroma rows 0 to 11
                // are under the bars and get neutral chroma, which keeps the bars grey.
                const bool bars = row * 2 < h / 2;
                for (int column = 0; column < (w + 1) / 2; ++column)
                {
                    lineU[column] = bars ? 128 : u;
                    lineV[column] = bars ? 128 : v;
                }
            }
        }

        void FillTone(AVFrame* aFrame, double aTone, std::int64_t aFirstSample)
        {
            for (int channel = 0; channel < aFrame->ch_layout.nb_channels; ++channel)
            {
                auto* samples = reinterpret_cast<float*>(aFrame->extended_data[channel]);
                for (int i = 0; i < aFrame->nb_samples; ++i)
                {
                    // Time comes from the absolute sample index, so each block continues the sine
                    // where the previous one stopped; 44100 matches the rate AddAudio sets.
                    const double t = static_cast<double>(aFirstSample + i) / 44100.0;
                    samples[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * aTone * t));
                }
            }
        }

        // A new stream and encoder context for aCodec; false (the writer says why) without memory.
        bool OpenTrack(Writer& aWriter, const AVCodec* aCodec, Track& aTrack)
        {
            aTrack.stream = avformat_new_stream(aWriter.format, nullptr);
            aTrack.context = avcodec_alloc_context3(aCodec);
            if (aTrack.stream != nullptr && aTrack.context != nullptr)
                return true;
            avcodec_free_context(&aTrack.context);
            return aWriter.Fail("out of memory");
        }

        bool AddVideo(Writer& aWriter, const TestVideoSpec& aSpec, const TestVideoStream& aLook)
        {
            const AVCodec* codec = avcodec_find_encoder_by_name(aSpec.codec.c_str());
            if (codec == nullptr)
                return aWriter.Fail("no encoder " + aSpec.codec);
            Track track;
            track.picture = aLook;
            if (!OpenTrack(aWriter, codec, track))
                return false;
            AVCodecContext* c = track.context;
            c->width = aLook.width;
            c->height = aLook.height;
            // The JPEG encoder takes full-range 4:2:0; the picture values stay the same.
            c->pix_fmt = aSpec.codec == "mjpeg" ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
            // One time-base unit is one picture, so Track::next counts frames for video.
            c->time_base = AVRational{ 1, aSpec.frameRate };
            c->framerate = AVRational{ aSpec.frameRate, 1 };
            c->gop_size = 12;
            if (aSpec.codec == "mpeg4" || aSpec.codec == "mjpeg")
            {
                // Fixed-quantiser mode at quantiser 2; the frame loop copies global_quality into
                // each frame's quality, which is what this mode reads.
                c->flags |= AV_CODEC_FLAG_QSCALE;
                c->global_quality = FF_QP2LAMBDA * 2;
            }
            else if (aSpec.codec == "libx264")
            {
                av_opt_set(c->priv_data, "preset", "ultrafast", 0);
                av_opt_set(c->priv_data, "crf", "12", 0);
                // B-frames make the encoder reorder pictures, so packets leave it out of
                // presentation order.
                c->max_b_frames = 2;
            }
            // Containers that want codec headers up front, such as MP4, need them in the encoder's
            // extradata rather than in the stream.
            if (aWriter.format->oformat->flags & AVFMT_GLOBALHEADER)
                c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            if (avcodec_open2(c, codec, nullptr) < 0)
            {
                avcodec_free_context(&track.context);
                return aWriter.Fail("cannot open encoder " + aSpec.codec);
            }
            // Parameters are copied to the stream only after avcodec_open2, once the encoder has
            // filled in its extradata.
            track.stream->time_base = c->time_base;
            avcodec_parameters_from_context(track.stream->codecpar, c);
            track.frame = av_frame_alloc();
            track.frame->format = c->pix_fmt;
            track.frame->width = c->width;
            track.frame->height = c->height;
            if (av_frame_get_buffer(track.frame, 0) < 0)
                return aWriter.Fail("out of memory");
            aWriter.tracks.push_back(track);
            return true;
        }

        bool AddAudio(Writer& aWriter, double aTone)
        {
            const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
            if (codec == nullptr)
                return aWriter.Fail("no AAC encoder");
            Track track;
            track.isVideo = false;
            track.tone = aTone;
            if (!OpenTrack(aWriter, codec, track))
                return false;
            AVCodecContext* c = track.context;
            c->sample_fmt = AV_SAMPLE_FMT_FLTP;
            c->sample_rate = 44100;
            c->bit_rate = 128000;
            c->time_base = AVRational{ 1, 44100 };
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            av_channel_layout_copy(&c->ch_layout, &stereo);
            if (aWriter.format->oformat->flags & AVFMT_GLOBALHEADER)
                c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            if (avcodec_open2(c, codec, nullptr) < 0)
            {
                avcodec_free_context(&track.context);
                return aWriter.Fail("cannot open the AAC encoder");
            }
            track.stream->time_base = c->time_base;
            avcodec_parameters_from_context(track.stream->codecpar, c);
            track.frame = av_frame_alloc();
            track.frame->format = c->sample_fmt;
            track.frame->sample_rate = 44100;
            track.frame->nb_samples = c->frame_size > 0 ? c->frame_size : 1024;
            av_channel_layout_copy(&track.frame->ch_layout, &c->ch_layout);
            if (av_frame_get_buffer(track.frame, 0) < 0)
                return aWriter.Fail("out of memory");
            aWriter.tracks.push_back(track);
            return true;
        }
    }

    bool WriteTestVideo(const std::filesystem::path& aPath, const TestVideoSpec& aSpec, std::string* aError)
    {
        // Encoders report their statistics at info level; keep warnings and errors.
        if (av_log_get_level() > AV_LOG_WARNING)
            av_log_set_level(AV_LOG_WARNING);
        Writer writer;
        auto fail = [&](const std::string& aWhat) {
            // An empty reason means the helper that failed has already recorded one in
            // writer.error.
            if (aError != nullptr) *aError = aWhat.empty() ? writer.error : aWhat;
            return false;
        };
        const std::string path = aPath.string();
        if (avformat_alloc_output_context2(&writer.format, nullptr, aSpec.container.c_str(), path.c_str()) < 0)
            return fail("unknown container " + aSpec.container);
        writer.packet = av_packet_alloc();
        for (const TestVideoStream& look : aSpec.videoStreams)
        {
            if (!AddVideo(writer, aSpec, look)) return fail({});
        }
        for (double tone : aSpec.audioTones)
        {
            if (!AddAudio(writer, tone)) return fail({});
        }
        if (!(writer.format->oformat->flags & AVFMT_NOFILE) && avio_open(&writer.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            return fail("cannot create " + path);
        writer.timed = aSpec.timed;
        AVDictionary* options = nullptr;
        if (!aSpec.timed)
            av_dict_set(&options, "use_editlist", "0", 0);
        const int header = avformat_write_header(writer.format, &options);
        av_dict_free(&options);
        if (header < 0)
            return fail("cannot write the header");

        const AVRational seconds{ 1, aSpec.frameRate };
        // end stays in frames and is compared with each track's next through the 1/frameRate base,
        // so audio ends at the same time: 10 frames at 25 fps is 0.4 s, which is 17640 samples.
        const std::int64_t end = aSpec.frameCount;  // in frames
        // Feed the track that is furthest behind, so packets reach the muxer in time order.
        for (;;)
        {
            Track* next = nullptr;
            for (Track& track : writer.tracks)
                if (!track.done && (next == nullptr || av_compare_ts(track.next, track.context->time_base, next->next, next->context->time_base) < 0))
                    next = &track;
            if (next == nullptr)
                break;
            // A block that starts before the end is encoded whole, so audio can run past it: with
            // 1024-sample blocks, the block at 17408 is still encoded and the track stops at
            // 18432.
            if (av_compare_ts(next->next, next->context->time_base, end, seconds) >= 0)
            {
                next->done = true;
                if (!writer.Encode(*next, nullptr)) return fail({});
                continue;
            }
            // The encoder may still hold a reference to the frame's buffers from the last send;
            // this gives the frame buffers of its own before they are drawn over.
            if (av_frame_make_writable(next->frame) < 0) return fail("out of memory");
            next->frame->pts = next->next;
            if (next->isVideo)
            {
                DrawPicture(next->frame, next->picture, static_cast<int>(next->next));
                if (next->context->flags & AV_CODEC_FLAG_QSCALE) next->frame->quality = next->context->global_quality;
                next->next += 1;
            }
            else
            {
                FillTone(next->frame, next->tone, next->next);
                next->next += next->frame->nb_samples;
            }
            if (!writer.Encode(*next, next->frame)) return fail({});
        }
        if (av_write_trailer(writer.format) < 0)
            return fail("cannot finish the file");
        return true;
    }

    bool WriteDamagedFilm(const std::filesystem::path& aFilm, const std::string& aDamage, const std::filesystem::path& aTo)
    {
        std::ifstream in(aFilm, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        if (aDamage == "frames")
        {
            std::uint32_t noise = 1;
            // Overwrites up to 3000 bytes from the middle, fewer when the file ends first, with a
            // fixed multiply-add sequence seeded with 1, so every run does the same damage.
            for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 3000 && i < bytes.size(); ++i)
                bytes[i] = static_cast<char>((noise = noise * 1103515245u + 12345u) >> 16);
        }
        else
        {
            // The index follows the pictures: the last match is the box, not picture data.
            const std::size_t type = bytes.rfind(aDamage);
            // An MP4 box starts with a four-byte big-endian size followed by its four-byte type,
            // so the type needs four bytes before it.
            if (type == std::string::npos || type < 4)
                return false;
            std::uint32_t size = 0;
            for (std::size_t i = type - 4; i < type; ++i)
                size = size << 8 | static_cast<std::uint8_t>(bytes[i]);
            // The size counts the eight header bytes, so a smaller value, or a box reaching past
            // the end of the file, is refused.
            if (size < 8 || type - 4 + size > bytes.size())
                return false;
            // "moov" keeps the bytes up to half the box and drops everything after them; any other
            // box keeps its size and type but has the rest of the box zeroed.
            if (aDamage == "moov")
                bytes.resize(type - 4 + size / 2);
            else
                std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(type + 4), bytes.begin() + static_cast<std::ptrdiff_t>(type - 4 + size), '\0');
        }
        std::ofstream out(aTo, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return out.good();
    }

    int ReadFrameNumber(const std::uint8_t* someRgba, std::uint32_t aPitch, int aWidth, int aHeight)
    {
        int number = 0;
        // A quarter of the way down is the middle of the top half, where the bars are.
        const int row = aHeight / 4;
        for (int bit = 0; bit < 8; ++bit)
        {
            // The centre of each bar, which is aWidth/8 wide: with aWidth 64, bit 0 is read at
            // column 4 and bit 7 at column 60.
            const int column = (2 * bit + 1) * aWidth / 16;
            const std::uint8_t* texel = someRgba + static_cast<std::size_t>(row) * aPitch + static_cast<std::size_t>(column) * 4;
            const int luma = (texel[0] + texel[1] + texel[2]) / 3;
            // Above 170 counts as white and at most 80 as black; a value between them fails the
            // whole read.
            if (luma > 170)
            {
                number |= 1 << bit;
            }
            else if (luma > 80)
                return -1;
        }
        return number;
    }

    namespace
    {
        // nullopt records that the variable was unset, as distinct from set to an empty string.
        std::optional<std::string> ReadVariable(const char* aName)
        {
            const char* value = std::getenv(aName);
            return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        }

        void WriteVariable(const char* aName, const std::optional<std::string>& aValue)
        {
            if (aValue) setenv(aName, aValue->c_str(), 1);
            else unsetenv(aName);
        }
    }

    // Both values are saved before either is changed, so the destructor can put back exactly what
    // was there.
    ScopedAudioDriver::ScopedAudioDriver(const char* aDriver, const std::filesystem::path& anOutputFile)
        : myDriver(ReadVariable("SDL_AUDIODRIVER"))
        , myFile(ReadVariable("SDL_DISKAUDIOFILE"))
    {
        setenv("SDL_AUDIODRIVER", aDriver, 1);
        // Without a file, any SDL_DISKAUDIOFILE already set stays in effect while this object
        // lives.
        if (!anOutputFile.empty())
            setenv("SDL_DISKAUDIOFILE", anOutputFile.c_str(), 1);
    }

    ScopedAudioDriver::~ScopedAudioDriver()
    {
        WriteVariable("SDL_AUDIODRIVER", myDriver);
        WriteVariable("SDL_DISKAUDIOFILE", myFile);
    }
}
