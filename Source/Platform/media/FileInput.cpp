#include "Platform/media/FileInput.h"

#include "Platform/runtime/ContentFile.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Plat::Media
{
    namespace
    {
        constexpr int kBufferBytes = 32 * 1024;

        // Reads up to aSize bytes at anOffset; what was read, or -errno.
        int64_t ReadAt(int aFd, uint8_t* someBytes, int64_t aSize, int64_t anOffset)
        {
            for (;;)
            {
                const ssize_t got = ::pread(aFd, someBytes, static_cast<size_t>(aSize), anOffset);
                if (got >= 0 || errno != EINTR)
                    return got >= 0 ? got : -errno;
            }
        }

        // Where the audio starts: after every ID3v2 tag at the start (as FFmpeg recognises
        // one: "ID3", version bytes other than 0xFF, a syncsafe size), each 10 header bytes,
        // its size and, when flagged, a 10-byte footer.
        int64_t AfterLeadingTags(int aFd, int64_t aFileSize)
        {
            int64_t start = 0;
            uint8_t h[10];
            while (start < aFileSize && ReadAt(aFd, h, sizeof h, start) == sizeof h && h[0] == 'I' && h[1] == 'D' &&
                   h[2] == '3' && h[3] != 0xFF && h[4] != 0xFF && ((h[6] | h[7] | h[8] | h[9]) & 0x80) == 0)
            {
                const int64_t size = (int64_t{h[6]} << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
                start += 10 + size + ((h[5] & 0x10) ? 10 : 0);
            }
            return std::min(start, aFileSize);
        }
    }

    std::unique_ptr<FileInput> FileInput::Open(const std::filesystem::path& aPath, std::string* aProblem,
                                               AVIOInterruptCB anInterrupt)
    {
        const int fd = Plat::Runtime::OpenContentFile(aPath, aProblem);
        if (fd < 0)
            return nullptr;
        std::unique_ptr<FileInput> input(new FileInput);
        input->myFd = fd;
        input->myInterrupt = anInterrupt;
        struct stat info{};
        if (::fstat(fd, &info) != 0)
        {
            if (aProblem)
                *aProblem = "cannot be read";
            return nullptr;
        }
        input->myStart = AfterLeadingTags(fd, info.st_size);
        input->mySize = info.st_size - input->myStart;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
        if (buffer)
            input->myContext = avio_alloc_context(buffer, kBufferBytes, 0, input.get(), &Read, nullptr, &Seek);
        if (!input->myContext)
        {
            av_free(buffer);
            if (aProblem)
                *aProblem = "cannot be read: out of memory";
            return nullptr;
        }
        return input;
    }

    FileInput::~FileInput()
    {
        if (myContext)
        {
            av_freep(&myContext->buffer);
            avio_context_free(&myContext);
        }
        if (myFd >= 0)
            ::close(myFd);
    }

    int FileInput::Read(void* anInput, uint8_t* someBytes, int aSize)
    {
        FileInput& self = *static_cast<FileInput*>(anInput);
        if (self.myInterrupt.callback && self.myInterrupt.callback(self.myInterrupt.opaque))
            return AVERROR_EXIT;
        const int64_t wanted = std::min<int64_t>(aSize, self.mySize - self.myPosition);
        if (wanted <= 0)
            return AVERROR_EOF;
        const int64_t got = ReadAt(self.myFd, someBytes, wanted, self.myStart + self.myPosition);
        if (got < 0)
            return AVERROR(static_cast<int>(-got));
        if (got == 0)
            return AVERROR_EOF;   // the file was cut while read
        self.myPosition += got;
        return static_cast<int>(got);
    }

    int64_t FileInput::Seek(void* anInput, int64_t anOffset, int aWhence)
    {
        FileInput& self = *static_cast<FileInput*>(anInput);
        aWhence &= ~AVSEEK_FORCE;
        if (aWhence == AVSEEK_SIZE)
            return self.mySize;
        const int64_t base = aWhence == SEEK_SET ? 0 : aWhence == SEEK_CUR ? self.myPosition
                                                   : aWhence == SEEK_END ? self.mySize : -1;
        if (base < 0 || anOffset < -base || anOffset > INT64_MAX - base)
            return AVERROR(EINVAL);
        self.myPosition = base + anOffset;
        return self.myPosition;
    }
}
