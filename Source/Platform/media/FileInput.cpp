#include "Platform/media/FileInput.h"

#include "Platform/runtime/ContentFile.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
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

        // Small reads at scattered offsets through one buffered block: walking a file of
        // many tiny tags or chunks costs a read per block, not one per header.
        class Window
        {
        public:
            explicit Window(int aFd) : myFd(aFd) {}

            bool Get(int64_t anOffset, uint8_t* someBytes, int64_t aCount)
            {
                if (anOffset < myBegin || anOffset + aCount > myBegin + myValid)
                {
                    const int64_t got = ReadAt(myFd, myBytes, sizeof myBytes, anOffset);
                    myBegin = anOffset;
                    myValid = std::max<int64_t>(got, 0);
                    if (aCount > myValid)
                        return false;
                }
                std::memcpy(someBytes, myBytes + (anOffset - myBegin), static_cast<size_t>(aCount));
                return true;
            }

        private:
            int myFd;
            int64_t myBegin = 0;
            int64_t myValid = 0;
            uint8_t myBytes[16 * 1024];
        };

        // Where the audio starts: after every ID3v2 tag at the start (as FFmpeg recognises
        // one: "ID3", version bytes other than 0xFF, a syncsafe size), each 10 header bytes,
        // its size and, when flagged, a 10-byte footer.
        int64_t AfterLeadingTags(Window& aFile, int64_t aFileSize)
        {
            int64_t start = 0;
            uint8_t h[10];
            while (start < aFileSize && aFile.Get(start, h, sizeof h) && h[0] == 'I' && h[1] == 'D' && h[2] == '3' &&
                   h[3] != 0xFF && h[4] != 0xFF && ((h[6] | h[7] | h[8] | h[9]) & 0x80) == 0)
            {
                const int64_t size = (int64_t{h[6]} << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
                start += 10 + size + ((h[5] & 0x10) ? 10 : 0);
            }
            return std::min(start, aFileSize);
        }

        // The chunk headers of a RIFF WAVE file at aStart that FFmpeg would parse as tags:
        // "id3 " (inflated as ID3v2) and "LIST" (whose entries are allocated and zeroed at the
        // size they claim). Walked both with and without the pad byte of an odd-sized chunk,
        // since writers differ; only those ids are hidden, so a wrong walk changes nothing.
        std::vector<int64_t> TagChunks(Window& aFile, int64_t aStart, int64_t anEnd)
        {
            std::vector<int64_t> found;
            uint8_t h[12];
            if (!aFile.Get(aStart, h, sizeof h) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0)
                return found;
            for (int pad = 0; pad < 2; ++pad)
            {
                for (int64_t at = aStart + 12; at < anEnd && aFile.Get(at, h, 8);)
                {
                    if (std::memcmp(h, "id3 ", 4) == 0 || std::memcmp(h, "ID3 ", 4) == 0 || std::memcmp(h, "LIST", 4) == 0)
                        found.push_back(at);
                    const int64_t size = h[4] | (h[5] << 8) | (h[6] << 16) | (int64_t{h[7]} << 24);
                    at += 8 + size + (pad & size);
                }
            }
            std::sort(found.begin(), found.end());
            found.erase(std::unique(found.begin(), found.end()), found.end());
            return found;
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
        Window window(fd);
        input->myStart = AfterLeadingTags(window, info.st_size);
        input->mySize = info.st_size - input->myStart;
        input->myHidden = TagChunks(window, input->myStart, info.st_size);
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
        // A tag chunk's header is read as that of a chunk to skip.
        const int64_t from = self.myStart + self.myPosition;
        for (auto at = std::lower_bound(self.myHidden.begin(), self.myHidden.end(), from - 3);
             at != self.myHidden.end() && *at < from + got; ++at)
        {
            for (int64_t i = std::max(*at, from); i < std::min(*at + 4, from + got); ++i)
                someBytes[i - from] = static_cast<uint8_t>("JUNK"[i - *at]);
        }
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
