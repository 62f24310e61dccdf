#pragma once
// A content file handed to FFmpeg through reads of our own. Only a regular file is opened,
// and never waited on (Plat::Runtime::OpenContentFile). FFmpeg sees the file as it was when
// opened, without its tags: from after any ID3v2 tags at its start, and in a WAV file with
// its tag chunks read as chunks to skip (FFmpeg would inflate or allocate them at whatever
// size they claim, and nothing here reads tags). Every read first asks the interrupt
// callback, so a stop ends even a long read.
extern "C" {
#include <libavformat/avio.h>
}

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Plat::Media
{
    class FileInput
    {
    public:
        // Null, and the reason in aProblem, when aPath is no regular file that can be read.
        static std::unique_ptr<FileInput> Open(const std::filesystem::path& aPath, std::string* aProblem,
                                               AVIOInterruptCB anInterrupt = {});
        ~FileInput();
        FileInput(const FileInput&) = delete;
        FileInput& operator=(const FileInput&) = delete;

        // For AVFormatContext::pb (with AVFMT_FLAG_CUSTOM_IO); owned here, so the format
        // context must be closed before this is destroyed.
        AVIOContext* Context() const { return myContext; }
        // Bytes FFmpeg sees: the file's size when opened, less its leading tags.
        int64_t Size() const { return mySize; }

    private:
        FileInput() = default;
        static int Read(void* anInput, uint8_t* someBytes, int aSize);
        static int64_t Seek(void* anInput, int64_t anOffset, int aWhence);

        int myFd = -1;
        int64_t myStart = 0;      // file offset of the first byte presented
        int64_t mySize = 0;
        int64_t myPosition = 0;   // within what is presented
        std::vector<int64_t> myHidden;   // file offsets (ascending) of tag chunk headers read as "JUNK"
        AVIOInterruptCB myInterrupt{};
        AVIOContext* myContext = nullptr;
    };
}
