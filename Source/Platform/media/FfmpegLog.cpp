#include "Platform/media/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>

namespace Plat::Media
{
    namespace
    {
        thread_local std::string tReason;

        void Keep(void*, int aLevel, const char* aFormat, va_list someArguments)
        {
            if (aLevel > AV_LOG_ERROR || aFormat == nullptr)
                return;
            char text[512];
            va_list copy;
            va_copy(copy, someArguments);
            const int length = std::vsnprintf(text, sizeof text, aFormat, copy);
            va_end(copy);
            if (length <= 0)
                return;
            std::string message(text);
            while (!message.empty() && (message.back() == '\n' || message.back() == ' ' || message.back() == '.'))
                message.pop_back();
            if (!message.empty())
                tReason = std::move(message);
        }
    }

    void RouteFfmpegLog()
    {
        static const bool routed = [] {
            av_log_set_callback(&Keep);
            return true;
        }();
        (void)routed;
    }

    std::string TakeFfmpegReason()
    {
        std::string reason = std::move(tReason);
        tReason.clear();
        return reason;
    }
}
