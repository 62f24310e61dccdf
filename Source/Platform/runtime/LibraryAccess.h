#pragma once
// What an uninstrumented library (FFmpeg, the GL driver) reads or writes of our memory, told
// to ThreadSanitizer; nothing in other builds. Those libraries' own calls are left unwatched
// (Tests/tsan.supp), so without this their access to our buffers could race a thread of ours
// unseen.
#include <cstddef>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_read_range(void* anAddress, unsigned long aSize);
extern "C" void __tsan_write_range(void* anAddress, unsigned long aSize);
#endif

namespace Plat::Runtime
{
    inline void LibraryReads([[maybe_unused]] const void* someData, [[maybe_unused]] std::size_t aSize)
    {
#if defined(__SANITIZE_THREAD__)
        if (someData != nullptr && aSize != 0)
            __tsan_read_range(const_cast<void*>(someData), aSize);
#endif
    }

    inline void LibraryWrites([[maybe_unused]] void* someData, [[maybe_unused]] std::size_t aSize)
    {
#if defined(__SANITIZE_THREAD__)
        if (someData != nullptr && aSize != 0)
            __tsan_write_range(someData, aSize);
#endif
    }
}
