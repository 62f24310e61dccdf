#pragma once
// FFmpeg speaks through us: none of its log lines reach the terminal. What it said last at
// error level on a thread is kept, so that our one line about a file can give it as the reason.
#include <mutex>
#include <string>

struct AVCodecContext;
struct AVFormatContext;

namespace Plat::Media
{
    // Installs the routing (later calls install it again, which changes nothing). Call
    // before any FFmpeg call that may log.
    void RouteFfmpegLog();

    // The last error-level message FFmpeg gave on this thread since the last call (trimmed,
    // without its "[h264 @ 0x…]" prefix), and forgets it; empty when it said none.
    std::string TakeFfmpegReason();

    // What FFmpeg says at error level about one file's contexts, on whichever thread it says
    // it: a frame-threaded decoder logs on threads of its own, which a per-thread reason
    // misses. Watch points a context's `opaque` here; the reasons must outlive the contexts.
    class FfmpegReasons
    {
    public:
        FfmpegReasons();
        ~FfmpegReasons();
        FfmpegReasons(const FfmpegReasons&) = delete;
        FfmpegReasons& operator=(const FfmpegReasons&) = delete;

        void Watch(AVFormatContext* aFormat);
        void Watch(AVCodecContext* aCodec);
        // The first message since the last Take (what follows it is mostly its echo), and
        // forgets it; empty when FFmpeg said none.
        std::string Take();

    private:
        friend struct FfmpegLogRouter;

        std::mutex myMutex;
        std::string myReason;
    };
}
