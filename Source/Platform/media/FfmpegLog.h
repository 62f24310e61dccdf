#pragma once
// FFmpeg speaks through us: none of its log lines reach the terminal. What it said last at
// error level on a thread is kept, so that our one line about a file can give it as the reason.
#include <string>

namespace Plat::Media
{
    // Installs the routing (once per process; later calls do nothing). Call before any
    // FFmpeg call that may log.
    void RouteFfmpegLog();

    // The last error-level message FFmpeg gave on this thread since the last call (trimmed,
    // without its "[h264 @ 0x…]" prefix), and forgets it; empty when it said none.
    std::string TakeFfmpegReason();
}
