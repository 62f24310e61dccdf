/*
 * Replaces FFmpeg's log callback with Keep, which drops everything less severe than error level,
 * formats and trims the message, and keeps it in two places: as the calling thread's last reason,
 * and through FfmpegLogRouter as the first reason of the FfmpegReasons that a codec or format
 * context's opaque points to. The router reads opaque as an FfmpegReasons only when the pointer is
 * in a static list, which the constructor and destructor update under the same lock.
 * RouteFfmpegLog must run before FFmpeg logs; TakeFfmpegReason and Take each hand out what was
 * kept and clear it.
 */
#include "Platform/media/FfmpegLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace Plat::Media
{
    struct FfmpegLogRouter
    {
        // The reasons objects alive now: a context's `opaque` is only read as one when it is
        // listed here, and one is only written while the list's lock is held.
        static std::mutex& Lock()
        {
            static std::mutex lock;
            return lock;
        }
        static std::vector<FfmpegReasons*>& Watchers()
        {
            static std::vector<FfmpegReasons*> watchers;
            return watchers;
        }

        static void Deliver(void* aContext, const std::string& aMessage)
        {
            if (aContext == nullptr)
                return;
            // An FFmpeg logging context begins with a pointer to its AVClass; comparing it with
            // the codec and format classes picks which struct's opaque to read, and any other
            // context leaves opaque null.
            const AVClass* kind = *static_cast<const AVClass* const*>(aContext);
            void* opaque = nullptr;
            if (kind == avcodec_get_class())
                opaque = static_cast<AVCodecContext*>(aContext)->opaque;
            else if (kind == avformat_get_class())
                opaque = static_cast<AVFormatContext*>(aContext)->opaque;
            if (opaque == nullptr)
                return;
            // The list lock stays held through the write, so a destructor waiting on it cannot
            // remove and free these reasons between the lookup and the assignment.
            const std::lock_guard guard(Lock());
            const std::vector<FfmpegReasons*>& watchers = Watchers();
            if (std::find(watchers.begin(), watchers.end(), opaque) == watchers.end())
                return;
            FfmpegReasons& reasons = *static_cast<FfmpegReasons*>(opaque);
            const std::lock_guard kept(reasons.myMutex);
            // Only the first message is kept until Take; later ones, from any thread, are dropped.
            if (reasons.myReason.empty())
                reasons.myReason = aMessage;
        }
    };

    namespace
    {
        thread_local std::string tReason;

        void Keep(void* aContext, int aLevel, const char* aFormat, va_list someArguments)
        {
            // More severe FFmpeg levels have smaller numbers, so this passes error, fatal and
            // panic messages only.
            if (aLevel > AV_LOG_ERROR || aFormat == nullptr)
                return;
            // A longer message is cut to 511 characters; vsnprintf still returns the full length,
            // so only a formatting error or empty output returns early.
            char text[512];
            va_list copy;
            // Formatting consumes a va_list, so a copy is formatted and FFmpeg's own list is left
            // unconsumed.
            va_copy(copy, someArguments);
            const int length = std::vsnprintf(text, sizeof text, aFormat, copy);
            va_end(copy);
            if (length <= 0)
                return;
            std::string message(text);
            // Trailing newlines, spaces and dots are stripped, e.g. "Invalid data found.\n"
            // becomes "Invalid data found"; a message made only of these is dropped.
            while (!message.empty() && (message.back() == '\n' || message.back() == ' ' || message.back() == '.'))
                message.pop_back();
            if (message.empty())
                return;
            FfmpegLogRouter::Deliver(aContext, message);
            // Each error message overwrites the thread's reason, so TakeFfmpegReason returns the
            // last one, where Take returns the first.
            tReason = std::move(message);
        }
    }

    void RouteFfmpegLog()
    {
        // Set each time: a library that installed its own callback since is overruled again.
        av_log_set_callback(&Keep);
    }

    std::string TakeFfmpegReason()
    {
        // A moved-from string is valid but unspecified, so it is cleared to leave the next take
        // empty until FFmpeg logs again.
        std::string reason = std::move(tReason);
        tReason.clear();
        return reason;
    }

    FfmpegReasons::FfmpegReasons()
    {
        const std::lock_guard guard(FfmpegLogRouter::Lock());
        // Registered here so that Deliver accepts a context's opaque once Watch points it at this
        // object.
        FfmpegLogRouter::Watchers().push_back(this);
    }

    FfmpegReasons::~FfmpegReasons()
    {
        const std::lock_guard guard(FfmpegLogRouter::Lock());
        std::erase(FfmpegLogRouter::Watchers(), this);
    }

    void FfmpegReasons::Watch(AVFormatContext* aFormat)
    {
        // Watch overwrites whatever the context's opaque held; a null context is ignored.
        if (aFormat != nullptr)
            aFormat->opaque = this;
    }

    void FfmpegReasons::Watch(AVCodecContext* aCodec)
    {
        if (aCodec != nullptr)
            aCodec->opaque = this;
    }

    std::string FfmpegReasons::Take()
    {
        const std::lock_guard guard(myMutex);
        std::string reason = std::move(myReason);
        myReason.clear();
        return reason;
    }
}
