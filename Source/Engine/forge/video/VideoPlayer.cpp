/*
 * Decodes a film file through FFmpeg, reading it by a descriptor opened here. Open gives FFmpeg
 * read and seek callbacks on that descriptor and picks the video stream and, when asked, the first
 * audio stream. It also opens their decoders and allocates the frames and packet that later calls
 * reuse. DecodeNextFrame reads packets until the video decoder yields a picture, sending audio
 * through its decoder and the resampler to a VideoAudioOut as 44.1 kHz stereo 16-bit samples, and
 * drains both at the end of the stream. ConvertFrame scales the latest picture to RGBA with a
 * scaler that PrepareScaler builds from it; Seek flushes decoders, and Close frees everything and
 * is run again by the destructor.
 */
#include "forge/video/VideoPlayer.h"

#include "forge/video/VideoAudioOut.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "Platform/runtime/ContentFile.h"
#include "Platform/runtime/LibraryAccess.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Kiln
{
    namespace
    {
        // Bound on the packets one DecodeNextFrame reads, so a run of packets that never yields a
        // picture cannot hold the caller indefinitely.
        constexpr int MaxPacketsPerFrame = 10001;
        // Buffer count and size in bytes handed to VideoAudioOut when the sound output is made.
        constexpr int AudioBufferCount = 16;
        constexpr int AudioBufferSize = 4096;
        // Rates below this, one frame per 40000 seconds, count as absent in GetFrameRate.
        constexpr double MinFrameRate = 2.5e-5;

        // Decoding and conversion each spread over the cores; the main thread waits for them
        // either way, so more threads than cores only add switching.
        int WorkerThreads()
        {
            // hardware_concurrency returns 0 when unknown, which becomes 1; a 16-core machine gets
            // 8.
            return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        }

        // Free callback for av_buffer_create that frees nothing, so the borrowed destination stays
        // the caller's.
        void KeepCallersMemory(void*, std::uint8_t*) {}

        std::string ErrorText(int anError)
        {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(anError, text, sizeof text);
            return text;
        }

        // FFmpeg reads the film through the descriptor we opened.
        int ReadFile(void* aFile, std::uint8_t* aBuffer, int aSize)
        {
            // aFile points at myFile. A read interrupted by a signal is retried, end of file (0
            // bytes) is reported as AVERROR_EOF as FFmpeg expects, and other failures as negated
            // errno.
            for (;;)
            {
                const ssize_t got = ::read(*static_cast<int*>(aFile), aBuffer, static_cast<std::size_t>(aSize));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    return AVERROR(errno);
                return got == 0 ? AVERROR_EOF : static_cast<int>(got);
            }
        }

        std::int64_t SeekFile(void* aFile, std::int64_t anOffset, int aWhence)
        {
            const int file = *static_cast<int*>(aFile);
            // AVSEEK_SIZE asks only for the file's size, answered from fstat without moving the
            // position.
            if (aWhence & AVSEEK_SIZE)
            {
                struct stat info{};
                return ::fstat(file, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
            }
            // AVSEEK_FORCE is masked off so only SEEK_SET, SEEK_CUR or SEEK_END reaches lseek.
            const off_t at = ::lseek(file, static_cast<off_t>(anOffset), aWhence & ~AVSEEK_FORCE);
            return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
        }

        double RateOf(AVRational aRate)
        {
            // A zero numerator or denominator gives 0, read by callers as no rate, instead of a
            // division by zero.
            if (aRate.num == 0 || aRate.den == 0)
            {
                return 0.0;
            }
            return static_cast<double>(aRate.num) / static_cast<double>(aRate.den);
        }
    }

    VideoPlayer::VideoPlayer() = default;

    VideoPlayer::~VideoPlayer()
    {
        Close();
    }

    std::int32_t VideoPlayer::Fail(std::int32_t aResult, std::string aProblem)
    {
        // FFmpeg's own words say best what it could not do.
        const std::string said = myReasons.Take();
        // Text taken from myReasons wins over aProblem; aResult is passed through so callers can
        // write return Fail(...).
        myProblem = said.empty() ? std::move(aProblem) : "FFmpeg: " + said;
        return aResult;
    }

    std::int32_t VideoPlayer::Open(const char* aPath, bool aWithAudio)
    {
        Plat::Media::RouteFfmpegLog();
        myProblem.clear();
        // Null and empty paths count as a missing file, as does a descriptor that cannot be
        // opened.
        if (aPath == nullptr || *aPath == '\0')
        {
            myProblem = "does not exist";
            return OpenFileMissing;
        }
        // A second Open would leak the first file's state.
        if (myFormat != nullptr || myFile >= 0)
        {
            // Also reached after an Open that failed partway, whose state stays until Close.
            myProblem = "is already open";
            return OpenFailure;
        }
        // The descriptor belongs to this player from here on; Close closes it.
        myFile = Plat::Runtime::OpenContentFile(aPath, &myProblem);
        if (myFile < 0)
        {
            return OpenFileMissing;
        }
        myPath = aPath;

        constexpr int IoBufferSize = 1 << 16;
        auto* ioBuffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
        // The callbacks receive &myFile, the address of a member, so the player must not move
        // while the file is open. The write flag 0 makes the context read-only.
        myIo = ioBuffer != nullptr ? avio_alloc_context(ioBuffer, IoBufferSize, 0, &myFile, &ReadFile, nullptr, &SeekFile) : nullptr;
        myFormat = myIo != nullptr ? avformat_alloc_context() : nullptr;
        if (myFormat == nullptr)
        {
            // When avio_alloc_context failed, the buffer is still ours to free; once the context
            // exists it holds the buffer, and Close frees both.
            if (myIo == nullptr)
                av_free(ioBuffer);
            return Fail(OpenFailure, "out of memory");
        }
        myFormat->pb = myIo;
        // With this flag avformat_close_input leaves myIo alone, which is why Close frees it
        // separately.
        myFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
        myReasons.Watch(myFormat);
        // A film is this one file: a playlist-like format reaches no other file or address.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "none", 0);
        const int opened = avformat_open_input(&myFormat, aPath, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0)
        {
            // On failure avformat_open_input has already freed the format context; dropping the
            // pointer keeps Close from closing it again.
            myFormat = nullptr;
            return Fail(OpenFailure, "FFmpeg: " + ErrorText(opened));
        }

        const int probed = avformat_find_stream_info(myFormat, nullptr);
        if (probed >= 0)
        {
            // Each video stream overwrites the one before, so the last video stream in the file is
            // played; only the first audio stream is taken, and only with aWithAudio.
            for (unsigned i = 0; i < myFormat->nb_streams; ++i)
            {
                const AVCodecParameters* parameters = myFormat->streams[i]->codecpar;
                if (parameters->codec_type == AVMEDIA_TYPE_VIDEO)
                {
                    myVideoStream = static_cast<std::int32_t>(i);
                    myVideoDecoder = avcodec_find_decoder(parameters->codec_id);
                }
                else if (aWithAudio && parameters->codec_type == AVMEDIA_TYPE_AUDIO && myAudioStream < 0)
                {
                    myAudioStream = static_cast<std::int32_t>(i);
                }
            }
        }

        // Sound that cannot be decoded or converted fails the whole Open, whatever the picture
        // could do.
        if (myAudioStream >= 0)
        {
            const AVStream* stream = myFormat->streams[myAudioStream];
            const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
            if (decoder == nullptr)
            {
                return Fail(OpenFailure, std::string("its sound's codec ") + avcodec_get_name(stream->codecpar->codec_id) + " is not supported");
            }
            myAudioContext = avcodec_alloc_context3(decoder);
            myReasons.Watch(myAudioContext);
            if (myAudioContext == nullptr
                || avcodec_parameters_to_context(myAudioContext, stream->codecpar) < 0
                || avcodec_open2(myAudioContext, decoder, nullptr) != 0)
            {
                return Fail(OpenFailure, "its sound's decoder does not start");
            }
            // Output is fixed at 44100 Hz, two channels, signed 16-bit: 4 bytes per sample frame.
            myPcm.sampleRate = 44100;
            myPcm.bytesPerSample = av_get_bytes_per_sample(AV_SAMPLE_FMT_S16);
            myPcm.channels = 2;
            // Set up from the decoder's reported format; ResampleAudio rebuilds it when decoded
            // frames differ.
            if (!ConfigureResampler(myAudioContext->ch_layout.nb_channels, myAudioContext->sample_fmt, myAudioContext->sample_rate))
            {
                return Fail(OpenFailure, "its sound cannot be converted for playing");
            }
            myAudioFrame = av_frame_alloc();
            // One second of output: 2 x 2 x 44100 = 176400 bytes, matching the 44100 samples
            // swr_convert is allowed to write into it.
            myResampleScratch.resize(static_cast<std::size_t>(myPcm.channels * myPcm.bytesPerSample * 44100));
        }

        if (myVideoStream < 0)
        {
            // When probing failed no stream was picked, so FFmpeg's error is reported instead of a
            // missing video stream.
            return Fail(OpenFailure, probed < 0 ? "FFmpeg: " + ErrorText(probed) : std::string("has no video stream"));
        }
        if (myVideoDecoder == nullptr)
        {
            return Fail(OpenFailure, std::string("its video codec ") + avcodec_get_name(myFormat->streams[myVideoStream]->codecpar->codec_id)
                                         + " is not supported");
        }
        const AVStream* videoStream = myFormat->streams[myVideoStream];
        myVideoContext = avcodec_alloc_context3(myVideoDecoder);
        myReasons.Watch(myVideoContext);
        if (myVideoContext == nullptr || avcodec_parameters_to_context(myVideoContext, videoStream->codecpar) < 0)
        {
            return Fail(OpenFailure, "out of memory");
        }
        // pkt_timebase gives the decoder the stream's time base for packet timestamps; frame and
        // slice threading use WorkerThreads().
        myVideoContext->pkt_timebase = videoStream->time_base;
        myVideoContext->thread_count = WorkerThreads();
        myVideoContext->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        if (avcodec_open2(myVideoContext, myVideoDecoder, nullptr) < 0)
        {
            return Fail(OpenFailure, "its video decoder does not start");
        }
        // A picture of no size, or too large to address, cannot become a texture.
        myPictureWidth = myVideoContext->width;
        myPictureHeight = myVideoContext->height;
        // av_image_check_size rejects sizes whose planes cannot be addressed.
        if (myPictureWidth <= 0 || myPictureHeight <= 0
            || av_image_check_size(static_cast<unsigned>(myPictureWidth), static_cast<unsigned>(myPictureHeight), 0, nullptr) < 0)
        {
            return Fail(OpenFailure, "its picture size " + std::to_string(myPictureWidth) + " x " + std::to_string(myPictureHeight)
                                         + " is not usable");
        }

        myDecodedFrame = av_frame_alloc();
        myRgbaFrame = av_frame_alloc();
        myScratchFrame = av_frame_alloc();
        myTargetFrame = av_frame_alloc();
        myPacket = av_packet_alloc();
        if (myDecodedFrame == nullptr || myRgbaFrame == nullptr || myScratchFrame == nullptr || myTargetFrame == nullptr
            || myPacket == nullptr)
        {
            return Fail(OpenFailure, "out of memory");
        }
        // With alignment 1 the size is width x height x 4, e.g. 921600 bytes for 640 x 360.
        myRgbaBufferSize = av_image_get_buffer_size(AV_PIX_FMT_RGBA, myPictureWidth, myPictureHeight, 1);
        myRgbaBuffer = myRgbaBufferSize > 0 ? static_cast<std::uint8_t*>(av_malloc(static_cast<std::size_t>(myRgbaBufferSize))) : nullptr;
        if (myRgbaBuffer == nullptr)
        {
            return Fail(OpenFailure, "out of memory");
        }
        // myRgbaFrame's planes point into myRgbaBuffer, which the frame does not own.
        av_image_fill_arrays(myRgbaFrame->data, myRgbaFrame->linesize, myRgbaBuffer, AV_PIX_FMT_RGBA, myPictureWidth, myPictureHeight, 1);
        // The scaler is made from the first frame converted: the decoder knows the pixel
        // format for sure only then.
        return OpenSuccess;
    }

    bool VideoPlayer::ConfigureResampler(int aChannels, int aSampleFormat, int aSampleRate)
    {
        // The old resampler is freed first, so a failed setup leaves myResampler null and the next
        // audio frame tries again.
        swr_free(&myResampler);
        AVChannelLayout output = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout input{};
        // Only the channel count comes from the source; the default layout for that count is
        // assumed.
        av_channel_layout_default(&input, aChannels);
        const int result = swr_alloc_set_opts2(&myResampler, &output, AV_SAMPLE_FMT_S16, myPcm.sampleRate,
                                               &input, static_cast<AVSampleFormat>(aSampleFormat), aSampleRate, 0, nullptr);
        av_channel_layout_uninit(&input);
        if (result < 0 || myResampler == nullptr)
        {
            return false;
        }
        if (swr_init(myResampler) != 0)
        {
            swr_free(&myResampler);
            return false;
        }
        // Recorded so ResampleAudio can tell when a frame no longer matches.
        myResamplerChannels = aChannels;
        myResamplerFormat = aSampleFormat;
        myResamplerRate = aSampleRate;
        return true;
    }

    bool VideoPlayer::ReceiveVideoFrame()
    {
        // Receive into a scratch frame: a failed receive clears its frame, and the last good
        // picture must survive the end of the stream.
        if (avcodec_receive_frame(myVideoContext, myScratchFrame) != 0)
        {
            return false;
        }
        // The previous picture is dropped only once a new one has arrived. myFrameComplete stays
        // true from the first picture on, so sizes and ConvertFrame keep working at the end of the
        // stream.
        av_frame_unref(myDecodedFrame);
        av_frame_move_ref(myDecodedFrame, myScratchFrame);
        myFrameComplete = true;
        return true;
    }

    std::int32_t VideoPlayer::DecodeNextFrame()
    {
        // Before a successful Open, or after Close, nothing can be decoded.
        if (myFormat == nullptr || myVideoContext == nullptr || myPacket == nullptr)
        {
            myLastResult = AVERROR(EINVAL);
            return myLastResult;
        }

        // One packet can hold more than one picture; hand those out first.
        if (ReceiveVideoFrame())
        {
            myLastResult = 0;
            return myLastResult;
        }

        bool frameDone = false;
        int packetsRead = 0;
        int result = 0;
        // Each pass reads one packet: video packets go to the decoder, packets of the chosen audio
        // stream to DecodeAudioPacket, others are dropped. When MaxPacketsPerFrame packets pass
        // without a picture, result holds the last read's non-negative value and is returned, with
        // the old picture kept.
        while (!frameDone && packetsRead < MaxPacketsPerFrame)
        {
            result = av_read_frame(myFormat, myPacket);
            ++packetsRead;
            if (result < 0)
            {
                break;
            }
            if (myPacket->stream_index == myVideoStream)
            {
                // Undecodable data (a damaged or cut stream) is skipped like a lost packet.
                if (avcodec_send_packet(myVideoContext, myPacket) >= 0)
                {
                    frameDone = ReceiveVideoFrame();
                }
            }
            else if (myAudioStream >= 0 && myPacket->stream_index == myAudioStream)
            {
                DecodeAudioPacket(myPacket);
            }
            // Every packet is unreferenced, whichever branch took it, so myPacket is empty for the
            // next read.
            av_packet_unref(myPacket);
        }

        // Reached at the end of the file or on a read error.
        if (result < 0 && !frameDone)
        {
            // The decoder still holds the pictures it delayed for reordering.
            if (!myVideoDraining)
            {
                // A null packet switches the decoder to draining. It is sent once per pass through
                // the stream; later calls only receive until the decoder is empty, then return the
                // read's negative result, which Video takes as the end.
                avcodec_send_packet(myVideoContext, nullptr);
                myVideoDraining = true;
                DrainAudio();
            }
            if (ReceiveVideoFrame())
            {
                result = 0;
            }
        }
        myLastResult = result;
        return result;
    }

    void VideoPlayer::DecodeAudioPacket(const AVPacket* aPacket)
    {
        if (myAudioContext == nullptr || myAudioFrame == nullptr)
        {
            return;
        }
        // The output is made on the first audio packet: 44100 x 4 = 176400 bytes per second,
        // blocks of 4 bytes, 16 bits per sample.
        if (!myAudioOutCreated)
        {
            myAudioOutCreated = true;
            Plat::WaveOut::WaveFormat format;
            format.formatTag = Plat::WaveOut::FormatPcm;
            format.channels = static_cast<std::uint16_t>(myPcm.channels);
            format.samplesPerSec = static_cast<std::uint32_t>(myPcm.sampleRate);
            format.avgBytesPerSec = static_cast<std::uint32_t>(myPcm.channels * myPcm.bytesPerSample * myPcm.sampleRate);
            format.blockAlign = static_cast<std::uint16_t>(myPcm.channels * myPcm.bytesPerSample);
            format.bitsPerSample = static_cast<std::uint16_t>(myPcm.bytesPerSample * 8);
            myAudioOut = std::make_unique<VideoAudioOut>(&format, AudioBufferCount, AudioBufferSize);
        }
        // A packet the decoder refuses is dropped with its sound.
        if (avcodec_send_packet(myAudioContext, aPacket) < 0)
        {
            return;
        }
        // Each frame's samples go out as they are converted, so a packet holding several
        // frames loses none of them.
        while (avcodec_receive_frame(myAudioContext, myAudioFrame) == 0)
        {
            ResampleAudio(myAudioFrame);
            av_frame_unref(myAudioFrame);
        }
    }

    void VideoPlayer::DrainAudio()
    {
        // Runs once per pass through the stream, since Seek clears myAudioDrained; with no output
        // yet there is nothing to finish.
        if (myAudioContext == nullptr || myAudioDrained || !myAudioOutCreated)
        {
            return;
        }
        myAudioDrained = true;
        avcodec_send_packet(myAudioContext, nullptr);
        while (avcodec_receive_frame(myAudioContext, myAudioFrame) == 0)
        {
            ResampleAudio(myAudioFrame);
            av_frame_unref(myAudioFrame);
        }
        // The resampler's own delay line ends the sound.
        if (myResampler != nullptr)
        {
            // A null input with count 0 makes swr_convert flush the samples it still holds.
            std::uint8_t* out = myResampleScratch.data();
            const int converted = swr_convert(myResampler, &out, 44100, nullptr, 0);
            if (converted > 0)
            {
                // Each output sample frame is channels x bytes per sample, 4 bytes, so 1000
                // samples make 4000 bytes.
                const int bytes = converted * myPcm.channels * myPcm.bytesPerSample;
                Plat::Runtime::LibraryWrites(out, static_cast<std::size_t>(bytes));
                myPcm.samples.assign(myResampleScratch.begin(), myResampleScratch.begin() + bytes);
                myPcm.size = bytes;
                WritePcm();
            }
        }
    }

    void VideoPlayer::ResampleAudio(AVFrame* aFrame)
    {
        // An empty scratch buffer means Open set up no sound.
        if (aFrame == nullptr || aFrame->nb_samples <= 0 || myResampleScratch.empty())
        {
            return;
        }
        // A frame whose layout differs from what the resampler expects would be read with
        // the wrong plane count; set the resampler up for it instead.
        if (myResampler == nullptr || aFrame->ch_layout.nb_channels != myResamplerChannels
            || aFrame->format != myResamplerFormat || aFrame->sample_rate != myResamplerRate)
        {
            // A frame without channels or rate cannot configure the resampler and is skipped.
            if (aFrame->ch_layout.nb_channels <= 0 || aFrame->sample_rate <= 0
                || !ConfigureResampler(aFrame->ch_layout.nb_channels, aFrame->format, aFrame->sample_rate))
            {
                return;
            }
        }
        std::uint8_t* out = myResampleScratch.data();
        // At most 44100 output samples, the capacity of myResampleScratch; extended_data gives one
        // pointer per plane for planar formats.
        const int converted = swr_convert(myResampler, &out, 44100,
                                          const_cast<const std::uint8_t**>(aFrame->extended_data), aFrame->nb_samples);
        if (converted >= 1)
        {
            const int bytes = converted * myPcm.channels * myPcm.bytesPerSample;
            Plat::Runtime::LibraryWrites(out, static_cast<std::size_t>(bytes));
            // myPcm holds only the latest batch, and its size always matches it.
            myPcm.samples.assign(myResampleScratch.begin(), myResampleScratch.begin() + bytes);
            myPcm.size = bytes;
            WritePcm();
        }
    }

    void VideoPlayer::WritePcm()
    {
        // Nothing is written before the output exists or for an empty batch.
        if (myAudioOut && myPcm.size > 0)
        {
            myAudioOut->Write(myPcm.samples.data(), myPcm.size);
        }
    }

    double VideoPlayer::GetFrameRate() const
    {
        if (myFormat == nullptr || myVideoStream < 0)
        {
            return 0.0;
        }
        const AVStream* stream = myFormat->streams[myVideoStream];
        // Tried in order: r_frame_rate, then avg_frame_rate, then the inverse of the decoder's
        // time base, where 1/30 gives 30.
        const double real = RateOf(stream->r_frame_rate);
        if (real >= MinFrameRate)
        {
            return real;
        }
        const double average = RateOf(stream->avg_frame_rate);
        if (average >= MinFrameRate)
        {
            return average;
        }
        if (myVideoContext != nullptr && myVideoContext->time_base.num > 0 && myVideoContext->time_base.den > 0)
        {
            return 1.0 / RateOf(myVideoContext->time_base);
        }
        // 0 makes Video use its fallback rate.
        return 0.0;
    }

    bool VideoPlayer::ConvertFrame(std::uint8_t* aDestination, std::uint32_t aTextureWidth, std::uint32_t aTextureHeight, std::uint32_t aRowPitch)
    {
        // False only before the first picture or without a destination or RGBA buffer; a failed
        // scale still returns true after clearing the destination.
        if (!myFrameComplete || aDestination == nullptr || myRgbaBuffer == nullptr)
        {
            return false;
        }
        const std::uint32_t pictureWidth = static_cast<std::uint32_t>(myPictureWidth);
        const std::uint32_t pictureHeight = static_cast<std::uint32_t>(myPictureHeight);
        // Never write past the mapped rows, whatever size the caller's texture has.
        const std::uint32_t rowBytes = std::min(aTextureWidth * 4u, aRowPitch);
        // Example: a target 320 texels wide with pitch 1280 and a 640-wide picture gives rowBytes
        // 1280, columns 320 and an indirect conversion. Video passes the picture width and width x
        // 4, which converts directly.
        const std::uint32_t columns = std::min(pictureWidth, rowBytes / 4u);
        const std::uint32_t rows = std::min(pictureHeight, aTextureHeight);

        // The picture is converted straight into the destination when it fits there, else
        // into the RGBA buffer and copied row by row.
        const bool direct = rowBytes >= pictureWidth * 4u && aTextureHeight >= pictureHeight;
        bool produced = false;
        if (PrepareScaler())
        {
            av_frame_unref(myTargetFrame);
            std::uint8_t* target = direct ? aDestination : myRgbaBuffer;
            // The caller's pitch when converting in place, else tightly packed rows of the RGBA
            // buffer.
            const int pitch = direct ? static_cast<int>(aRowPitch) : myPictureWidth * 4;
            myTargetFrame->data[0] = target;
            myTargetFrame->linesize[0] = pitch;
            myTargetFrame->width = myPictureWidth;
            myTargetFrame->height = myPictureHeight;
            myTargetFrame->format = AV_PIX_FMT_RGBA;
            // The scaler takes references to the frames; this one only borrows the memory.
            myTargetFrame->buf[0] = av_buffer_create(target, static_cast<std::size_t>(pitch) * pictureHeight, &KeepCallersMemory, nullptr, 0);
            // The borrowed buffer spans pitch x picture height bytes, all of the target the scaler
            // may write.
            produced = myTargetFrame->buf[0] != nullptr && sws_scale_frame(myScaler, myTargetFrame, myDecodedFrame) >= 0;
            // The scaler's threads wrote the rows; told here, where the caller waits for them.
            if (produced)
                Plat::Runtime::LibraryWrites(target, static_cast<std::size_t>(pitch) * (pictureHeight - 1) + pictureWidth * 4u);
            // The span passed on ends at the last texel of the last row, not a full pitch past it.
            av_frame_unref(myTargetFrame);
        }

        // After a good scale, rows holding picture get the picture's columns (copied when
        // indirect) and zeros up to rowBytes. All rows below, or every row after a failed scale,
        // are cleared.
        std::uint32_t picturedRows = 0;
        if (produced)
        {
            picturedRows = rows;
            for (std::uint32_t r = 0; r < rows; ++r)
            {
                std::uint8_t* row = aDestination + static_cast<std::size_t>(r) * aRowPitch;
                if (!direct)
                    std::memcpy(row, myRgbaBuffer + static_cast<std::size_t>(r) * pictureWidth * 4u, columns * 4u);
                std::memset(row + columns * 4u, 0, rowBytes - columns * 4u);
            }
        }
        // The rest of a discarded texture is undefined; keep the margin black and clear.
        for (std::uint32_t r = picturedRows; r < aTextureHeight; ++r)
        {
            std::memset(aDestination + static_cast<std::size_t>(r) * aRowPitch, 0, rowBytes);
        }
        // Counts every call that returns true, including one that only cleared the destination.
        ++myFramesConverted;
        return true;
    }

    bool VideoPlayer::PrepareScaler()
    {
        // The frame's own size and format drive the scaler, so a stream that changes size
        // midway is scaled into the picture instead of being read out of bounds.
        const AVFrame& frame = *myDecodedFrame;
        if (frame.width <= 0 || frame.height <= 0 || frame.format < 0)
            return false;
        // Reused while the decoded picture keeps its size and format; any change rebuilds it.
        if (myScaler != nullptr && frame.width == myScalerWidth && frame.height == myScalerHeight && frame.format == myScalerFormat)
            return true;
        sws_freeContext(myScaler);
        myScaler = sws_alloc_context();
        if (myScaler == nullptr)
            return false;
        // The JPEG formats are their plain twins at full range (the scaler warns of them
        // once per band otherwise).
        int sourceFormat = frame.format;
        // For example YUVJ420P is scaled as YUV420P with the source range set to full.
        bool fullRange = frame.color_range == AVCOL_RANGE_JPEG;
        switch (sourceFormat)
        {
        case AV_PIX_FMT_YUVJ420P: sourceFormat = AV_PIX_FMT_YUV420P; fullRange = true; break;
        case AV_PIX_FMT_YUVJ422P: sourceFormat = AV_PIX_FMT_YUV422P; fullRange = true; break;
        case AV_PIX_FMT_YUVJ444P: sourceFormat = AV_PIX_FMT_YUV444P; fullRange = true; break;
        case AV_PIX_FMT_YUVJ440P: sourceFormat = AV_PIX_FMT_YUV440P; fullRange = true; break;
        case AV_PIX_FMT_YUVJ411P: sourceFormat = AV_PIX_FMT_YUV411P; fullRange = true; break;
        default: break;
        }
        av_opt_set_int(myScaler, "srcw", frame.width, 0);
        av_opt_set_int(myScaler, "srch", frame.height, 0);
        av_opt_set_int(myScaler, "src_format", sourceFormat, 0);
        av_opt_set_int(myScaler, "src_range", fullRange ? 1 : 0, 0);
        // The RGBA output is full range, at the size fixed in Open, filtered bilinearly.
        av_opt_set_int(myScaler, "dst_range", 1, 0);
        av_opt_set_int(myScaler, "dstw", myPictureWidth, 0);
        av_opt_set_int(myScaler, "dsth", myPictureHeight, 0);
        av_opt_set_int(myScaler, "dst_format", AV_PIX_FMT_RGBA, 0);
        av_opt_set_int(myScaler, "sws_flags", SWS_BILINEAR, 0);
        // Bands of the picture are converted on several threads at once.
        av_opt_set_int(myScaler, "threads", WorkerThreads(), 0);
        if (sws_init_context(myScaler, nullptr, nullptr) < 0)
        {
            sws_freeContext(myScaler);
            myScaler = nullptr;
            return false;
        }
        // Recorded only after a successful init, so a failed one is tried again on the next frame.
        myScalerWidth = frame.width;
        myScalerHeight = frame.height;
        myScalerFormat = frame.format;
        return true;
    }

    void VideoPlayer::Seek(int aFlags)
    {
        if (myFormat == nullptr || myVideoStream < 0)
        {
            return;
        }
        // Seeks the video stream to timestamp 0.
        av_seek_frame(myFormat, myVideoStream, 0, aFlags);
        // Pictures and sound held from before the seek belong to the old position, and a
        // decoder that was drained only takes input again after a flush.
        if (myVideoContext != nullptr)
        {
            avcodec_flush_buffers(myVideoContext);
        }
        if (myAudioContext != nullptr)
        {
            avcodec_flush_buffers(myAudioContext);
        }
        // Cleared so DecodeNextFrame and DrainAudio drain again at the next end of stream.
        myVideoDraining = false;
        myAudioDrained = false;
    }

    void VideoPlayer::Rewind()
    {
        // BACKWARD lands on a keyframe at or before the start, so the loop begins on a decodable
        // picture.
        Seek(AVSEEK_FLAG_BACKWARD);
    }

    void VideoPlayer::SeekToStart()
    {
        // ANY allows a frame that is not a keyframe as the target.
        Seek(AVSEEK_FLAG_ANY);
    }

    std::uint32_t VideoPlayer::GetFrameWidth() const
    {
        // 0 until the first picture; afterwards the last picture's size, which can differ from the
        // size fixed in Open.
        return myFrameComplete && myDecodedFrame != nullptr ? static_cast<std::uint32_t>(myDecodedFrame->width) : 0u;
    }

    std::uint32_t VideoPlayer::GetFrameHeight() const
    {
        return myFrameComplete && myDecodedFrame != nullptr ? static_cast<std::uint32_t>(myDecodedFrame->height) : 0u;
    }

    void VideoPlayer::Close()
    {
        // av_frame_free, av_packet_free and avcodec_free_context null what they free, so the
        // destructor's second Close finds nothing to free.
        av_frame_free(&myRgbaFrame);
        av_frame_free(&myDecodedFrame);
        av_frame_free(&myScratchFrame);
        av_frame_free(&myTargetFrame);
        av_frame_free(&myAudioFrame);
        av_packet_free(&myPacket);
        avcodec_free_context(&myVideoContext);
        avcodec_free_context(&myAudioContext);
        if (myFormat != nullptr)
        {
            // The format context goes before the IO context it reads through.
            avformat_close_input(&myFormat);
        }
        // A context of our own IO is left to us, its buffer too (FFmpeg may have replaced it).
        if (myIo != nullptr)
        {
            av_freep(&myIo->buffer);
            avio_context_free(&myIo);
        }
        if (myFile >= 0)
        {
            ::close(myFile);
            myFile = -1;
        }
        av_freep(&myRgbaBuffer);
        sws_freeContext(myScaler);
        // sws_freeContext leaves its argument as it was, hence the reset here.
        myScaler = nullptr;
        myScalerWidth = 0;
        myScalerHeight = 0;
        // -1 matches no pixel format, so PrepareScaler builds afresh after a reopen.
        myScalerFormat = -1;
        swr_free(&myResampler);
        myAudioOut.reset();
        myVideoDecoder = nullptr;
        myFrameComplete = false;
        // -1 reads as no stream in GetFrameRate and Seek.
        myVideoStream = -1;
        myAudioStream = -1;
        myRgbaBufferSize = 0;
        myVideoDraining = false;
        myAudioDrained = false;
    }
}
