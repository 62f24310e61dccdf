/*
 * Tests the sound library: Init and Free, loading clips from files or from a prefetch, channels,
 * positions, volume, mixing and stopping decodes. Each fixture test works against an Init with no
 * device, so channels move only when a test calls Mix, and each test writes its clips into its own
 * scratch folder. Helpers build WAV files, deterministic byte noise and ID3 tags that inflate to a
 * chosen size. They also measure peak resident memory through /proc, so tests can bound what a
 * hostile file costs. A decode can be replaced through SetDecodeFunction, and StopDecoding can be
 * called from another thread while a decode runs.
 */
#include "Platform/soundlib/Decoder.h"
#include "Platform/soundlib/SoundLib.h"
#include "Support/Polling.h"
#include "Support/SoundFixtures.h"
#include "Support/TestVideo.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using namespace Plat::Sound;
using namespace TestSupport;

namespace
{
    // Output rate for every Init and decode here. Decoded clips come back at this rate as stereo
    // 16-bit frames, so one second is kRate * 4 bytes.
    constexpr uint32_t kRate = 44100;

    // Each test gets its own output (no device: channels advance only when a test mixes)
    // and its own folder of clips.
    class SoundLib : public ::testing::Test
    {
    protected:
        // An ASSERT failure here stops the test before its body runs.
        void SetUp() override
        {
            myFolder = MakeScratchFolder("soundlib");
            ASSERT_TRUE(Init(DEVICE_NONE, kRate, 1, nullptr, nullptr));
        }

        void TearDown() override
        {
            // Free runs before the folder is removed, so clips the library still holds are
            // released first.
            Free();
            fs::remove_all(myFolder);
        }

        // A clip file and its decoded samples (what the mixer plays).
        std::vector<int16_t> MakeClip(const std::string& aName, double aFrequency, double aSeconds, int16_t anAmplitude = 8000)
        {
            const fs::path path = myFolder / aName;
            // EXPECT rather than ASSERT, so a failed write or decode still returns (possibly
            // empty) samples and the test reports the mismatch.
            EXPECT_TRUE(WriteClip(path, MakeTone(aFrequency, aSeconds, anAmplitude)));
            DecodeResult decoded = DecodeFile(path.string(), kRate);
            EXPECT_EQ(decoded.error, OK);
            return decoded.samples;
        }

        std::string PathOf(const std::string& aName) const { return (myFolder / aName).string(); }

        fs::path myFolder;
    };

    // A field of /proc/self/status in KiB ("VmRSS" now, "VmHWM" the peak since the last reset).
    long StatusKb(const std::string& aField)
    {
        // Finding the field after a newline skips any earlier field whose name ends the same way.
        const std::string status = ReadBytes("/proc/self/status");
        const size_t at = status.find("\n" + aField + ":");
        // Skips the newline and the colon; std::stol then skips the padding and stops at " kB".
        // Returns -1 when the field is absent.
        return at == std::string::npos ? -1 : std::stol(status.substr(at + aField.size() + 2));
    }

    // KiB of resident memory aLoad took at its peak, above what was resident before.
    long PeakKbOf(const std::function<void()>& aLoad)
    {
        const long resident = StatusKb("VmRSS");
        // Writing "5" to clear_refs makes the kernel reset VmHWM to the current RSS, so the peak
        // read afterwards belongs to aLoad alone.
        std::ofstream resetPeak("/proc/self/clear_refs");
        EXPECT_TRUE(resetPeak << "5" << std::flush) << "the kernel resets the resident peak";
        aLoad();
        // Memory resident before the call is subtracted. The result is the growth aLoad caused at
        // its highest point, not what it still holds.
        return StatusKb("VmHWM") - resident;
    }

    // A mono PCM WAV of someData whose header says aRate frames a second and aClaimed data bytes.
    std::string Wav(uint32_t aRate, uint16_t aBits, const std::string& someData, uint32_t aClaimed = 0)
    {
        std::string w;
        // Writes the low aBytes bytes of aValue, least significant first (little-endian), e.g.
        // put(16, 4) appends 10 00 00 00.
        const auto put = [&w](uint32_t aValue, int aBytes) {
            for (int i = 0; i < aBytes; ++i)
                w += static_cast<char>(aValue >> (8 * i));
        };
        // aClaimed of 0 means the header tells the truth. Any other value lets a header claim more
        // data bytes than follow it.
        const uint32_t claimed = aClaimed ? aClaimed : static_cast<uint32_t>(someData.size());
        // The RIFF size 36 + data counts everything after that field: "WAVE" 4, "fmt " 4, its size
        // 4, the 16-byte format body and the "data" id and size 8 each.
        w += "RIFF", put(36 + claimed, 4), w += "WAVEfmt ", put(16, 4), put(1, 2), put(1, 2), put(aRate, 4);
        // Byte rate and block align for one channel: Wav(8000, 16, ...) gives 16000 bytes a second
        // and 2-byte blocks.
        put(aRate * aBits / 8, 4), put(aBits / 8, 2), put(aBits, 2), w += "data", put(claimed, 4);
        return w + someData;
    }

    std::string Noise(size_t aBytes)
    {
        std::string noise(aBytes, '\0');
        // A fixed arithmetic pattern: the same bytes on every call, with no seed to vary between
        // runs.
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>((i * 2654435761u) >> 13);
        return noise;
    }

    // An ID3v2.4 tag of one title frame that zlib inflates to aBytes.
    std::string InflatingTag(size_t aBytes)
    {
        z_stream z{};
        // Level 9 with the run-length strategy packs long runs of one byte very tightly, so a
        // large inflated size costs a small file.
        EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE), Z_OK);
        // The input is fed in 1 MiB runs. For 128 MiB that is exactly 128 deflate calls, the last
        // one with Z_FINISH.
        std::string packed(aBytes / 256 + 65536, '\0'), run(1 << 20, 'a');
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        for (size_t done = 0; done < aBytes; done += run.size())
        {
            // Only the first run starts with the frame's encoding byte. Later runs are all 'a', so
            // the text continues.
            run[0] = done == 0 ? '\0' : 'a';   // the text encoding byte
            z.next_in = reinterpret_cast<Bytef*>(run.data());
            z.avail_in = static_cast<uInt>(run.size());
            deflate(&z, done + run.size() >= aBytes ? Z_FINISH : Z_NO_FLUSH);
        }
        // Keeps only the bytes deflate actually produced.
        packed.resize(z.total_out);
        deflateEnd(&z);
        // Syncsafe integers carry 7 bits per byte, high byte first: 200 becomes 00 00 01 48.
        const auto syncsafe = [](size_t aValue) {
            std::string s(4, '\0');
            for (int i = 0; i < 4; ++i)
                s[i] = static_cast<char>((aValue >> (21 - 7 * i)) & 0x7F);
            return s;
        };
        // Frame flags: compressed, with its inflated length ahead of the data.
        const std::string frame = "TIT2" + syncsafe(packed.size() + 4) + std::string("\0\x09", 2) + syncsafe(aBytes) + packed;
        // "ID3", version 4, revision 0 and no tag flags, then the syncsafe size of the single
        // frame.
        return std::string("ID3\x04\0\0", 6) + syncsafe(frame.size()) + frame;
    }

    // Frames are two int16 values. Both ends are clamped, so a range past the end gives a shorter
    // or empty slice instead of reading out of bounds.
    std::vector<int16_t> Slice(const std::vector<int16_t>& someSamples, size_t aFirstFrame, size_t aFrames)
    {
        const size_t begin = std::min(someSamples.size(), aFirstFrame * 2);
        const size_t end = std::min(someSamples.size(), begin + aFrames * 2);
        return std::vector<int16_t>(someSamples.begin() + static_cast<std::ptrdiff_t>(begin),
                                    someSamples.begin() + static_cast<std::ptrdiff_t>(end));
    }
}

// Not a fixture test: it needs calls made before any Init, and an Init under a driver name that
// does not exist.
TEST(SoundLibDevice, InitTwiceFreeTwiceCallsBeforeInitAndNoAudioDriver)
{
    {
        // The driver override lasts only for this block, so the later Inits use the normal driver
        // selection.
        VideoTest::ScopedAudioDriver driver("no_such_audio_driver");
        EXPECT_FALSE(Init(DEVICE_DEFAULT, kRate, 1, nullptr, nullptr));
        EXPECT_EQ(ErrorGetCode(), ERROR_DRIVER);
        // SDL's own reason comes with it.
        EXPECT_NE(std::string(ErrorGetReason()).find("'no_such_audio_driver' not available"), std::string::npos) << ErrorGetReason();
    }
    // Nothing is left half-open: calls before a successful Init fail, and a later Init works.
    EXPECT_EQ(SampleLoad(0, "whatever.mp3", 0, 0, 3, 0), 0u);
    // A load before a successful Init fails with ERROR_INIT, so the failed Init above left no
    // half-open state.
    EXPECT_EQ(ErrorGetCode(), ERROR_INIT);
    int16_t buffer[8]{};
    EXPECT_FALSE(MixInto(buffer, 4));

    ASSERT_TRUE(Init(DEVICE_NONE, kRate, 1, nullptr, nullptr));
    EXPECT_EQ(ErrorGetCode(), OK);
    // A successful Init clears the error left by the failed calls, reason included.
    EXPECT_STREQ(ErrorGetReason(), "");
    EXPECT_FALSE(Init(DEVICE_NONE, kRate, 1, nullptr, nullptr));
    EXPECT_EQ(ErrorGetCode(), ERROR_ALREADY);
    EXPECT_TRUE(Free());
    EXPECT_FALSE(Free());
    EXPECT_EQ(ErrorGetCode(), ERROR_INIT);

    // A rate of 0 is refused as a bad parameter before any device is looked at.
    EXPECT_FALSE(Init(DEVICE_NONE, 0, 0, nullptr, nullptr));
    EXPECT_EQ(ErrorGetCode(), ERROR_ILLPARAM);
    EXPECT_FALSE(Init(-2, kRate, 0, nullptr, nullptr));
    EXPECT_EQ(ErrorGetCode(), ERROR_DEVICE);
}

// Uses SDL's disk audio driver, so the test can read back what the device actually played instead
// of calling Mix.
TEST(SoundLibDevice, TheDiskDriverReceivesWhatTheChannelsPlay)
{
    const fs::path folder = MakeScratchFolder("soundlib_disk");
    const fs::path clip = folder / "tone.mp3";
    ASSERT_TRUE(WriteClip(clip, MakeTone(523.25, 0.5, 9000)));
    const DecodeResult decoded = DecodeFile(clip.string(), kRate);
    ASSERT_EQ(decoded.error, OK);

    const fs::path raw = folder / "out.raw";
    {
        // Only Init runs under the disk driver. The device it opens keeps writing to raw after the
        // scope ends, and the polling below relies on that.
        VideoTest::ScopedAudioDriver driver("disk", raw);
        ASSERT_TRUE(Init(DEVICE_DEFAULT, kRate, 1, nullptr, nullptr));
    }

    const HSAMPLE sample = SampleLoad(0, clip.c_str(), 0, 0, 3, 0x20001);
    ASSERT_NE(sample, 0u);
    const HCHANNEL channel = SampleGetChannel(sample, 0);
    ASSERT_TRUE(ChannelSetAttribute(channel, ATTRIB_VOL, 0.5f));
    ASSERT_TRUE(ChannelPlay(channel, 0));
    // The device plays in real time: wait until the channel has played its pass and the
    // file holds it, at half volume.
    const std::vector<int16_t> expected = Scaled(decoded.samples, 0.5f);
    const auto played = [&] {
        const std::string bytes = ReadBytes(raw);
        // The raw file is read as 16-bit samples. An odd trailing byte from a partial write is
        // dropped by the division.
        std::vector<int16_t> output(bytes.size() / 2);
        std::memcpy(output.data(), bytes.data(), output.size() * 2);
        return FindFrames(output, expected, decoded.FrameCount(), 0) >= 0;
    };
    EXPECT_TRUE(KilnTest::PollUntil([] {}, [&] { return ChannelIsActive(channel) == ACTIVE_STOPPED && played(); }))
        << "the channel did not stop, or the clip at half volume is not in the device's output";
    ASSERT_TRUE(Free());
    fs::remove_all(folder);
}

TEST_F(SoundLib, FilesThatAreNotSoundLoadAsNothing)
{
    const std::vector<int16_t> good = MakeClip("good.mp3", 440, 1.0);
    const std::string bytes = ReadBytes(myFolder / "good.mp3");

    // Each broken file below is named .mp3, so a refusal must come from its content, not its
    // extension.
    WriteBytes(myFolder / "empty.mp3", "");
    WriteBytes(myFolder / "text.mp3", "This is a text file that only pretends to be a sound.\n");
    // Half of a valid file still has good headers. The expected failure is therefore ERROR_CODEC,
    // not ERROR_FILEFORM.
    WriteBytes(myFolder / "cut.mp3", bytes.substr(0, bytes.size() / 2));
    WriteBytes(myFolder / "header.mp3", bytes.substr(0, 64));
    WriteBytes(myFolder / "noise.mp3", Noise(5000));
    // Where a file should be, nothing is waited on: a FIFO without a writer, an endless device, a folder.
    ASSERT_EQ(mkfifo(PathOf("fifo.mp3").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", myFolder / "zero.mp3");
    fs::create_directory(myFolder / "folder.mp3");

    const struct { const char* name; int error; } cases[] = {
        {"missing.mp3", ERROR_FILEOPEN}, 
        {"folder.mp3", ERROR_FILEOPEN},  {"empty.mp3", ERROR_FILEFORM}, {"text.mp3", ERROR_FILEFORM},
        {"cut.mp3", ERROR_CODEC},        {"header.mp3", ERROR_FILEFORM},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SampleLoad(0, PathOf(c.name).c_str(), 0, 0, 3, 0), 0u) << c.name;
        EXPECT_EQ(ErrorGetCode(), c.error) << c.name;
    }
    // Noise is checked apart from the table: any failure code passes, so long as nothing loads.
    EXPECT_EQ(SampleLoad(0, PathOf("noise.mp3").c_str(), 0, 0, 3, 0), 0u);
    EXPECT_NE(ErrorGetCode(), OK);
    EXPECT_EQ(SampleLoad(0, nullptr, 0, 0, 3, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), ERROR_ILLPARAM);
    // A max of 0 channels is an illegal parameter even for a good file.
    EXPECT_EQ(SampleLoad(0, PathOf("good.mp3").c_str(), 0, 0, 0, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), ERROR_ILLPARAM);
    EXPECT_EQ(SampleLoad(1, PathOf("good.mp3").c_str(), 0, 0, 3, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), ERROR_NOTAVAIL);

    // Headers that claim hours for a second of sound (refused as cut short), rates of 1 Hz
    // that would make hours of the bytes (refused: no codec carries a second in so few), tags
    // that inflate to 128 MiB or claim gigabytes (not read: the sound with them loads). Each
    // costs what the file holds, not what it claims.
    WriteBytes(myFolder / "claims.mp3", bytes);
    // The same valid clip with a frame count in its header far larger than its data.
    ASSERT_TRUE(ClaimFrameCount(myFolder / "claims.mp3", 400'000));
    // At 1 Hz and 8 bits, 4096 bytes claim over an hour of sound.
    WriteBytes(myFolder / "slow4k.wav", Wav(1, 8, Noise(4096)));
    WriteBytes(myFolder / "slow32k.wav", Wav(1, 8, Noise(32768)));
    const std::string tag = InflatingTag(size_t{128} << 20);
    WriteBytes(myFolder / "tagged.mp3", tag + bytes);
    std::string tagChunk = "id3 ";
    for (int i = 0; i < 4; ++i)
        tagChunk += static_cast<char>(tag.size() >> (8 * i));
    // A RIFF chunk is the "id3 " id, a 4-byte little-endian size and the tag, padded to an even
    // length.
    tagChunk += tag + std::string(tag.size() % 2, '\0');
    // One second of 8 kHz 16-bit noise (16000 bytes), then the tag chunk, then a LIST chunk whose
    // size field claims far more than follows.
    WriteBytes(myFolder / "tagged.wav", Wav(8000, 16, Noise(16000)) + tagChunk + std::string("LIST\xf0\xff\xff\x7fINFOINAM\0\0\0\x70", 20));
    // Expected length is in bytes of decoded stereo 16-bit data. tagged.wav's one second at 8 kHz
    // becomes kRate * 4 bytes at the output rate.
    const struct { const char* name; int error; size_t length; } costly[] = {
        {"claims.mp3", ERROR_CODEC, 0}, {"slow4k.wav", ERROR_CODEC, 0}, {"slow32k.wav", ERROR_CODEC, 0},
        {"tagged.mp3", OK, good.size() * 2}, {"tagged.wav", OK, kRate * 4}};
    for (const auto& c : costly)
    {
        HSAMPLE sample = 0;
        // Each load, failed or not, must peak under 64 MiB resident.
        EXPECT_LT(PeakKbOf([&] { sample = SampleLoad(0, PathOf(c.name).c_str(), 0, 0, 3, 0); }), 64 * 1024)
            << "KiB of resident memory decoding " << c.name << " took";
        EXPECT_EQ(ErrorGetCode(), c.error) << c.name;
        SampleInfo info;
        // A failed load leaves handle 0, for which SampleGetInfo fails, so the row's expected
        // length is 0.
        EXPECT_EQ(SampleGetInfo(sample, &info) ? info.length : 0, c.length) << c.name;
    }

    // The good file still loads, found through a Windows-style path.
    const std::string windowsStyle = myFolder.string() + "\\GOOD.MP3";
    EXPECT_NE(SampleLoad(0, windowsStyle.c_str(), 0, 0, 3, 0), 0u);
}

TEST_F(SoundLib, SampleInfoKeepsTheLoadFlagsWithSoftwareMixing)
{
    const std::vector<int16_t> data = MakeClip("a.mp3", 330, 0.4);
    const HSAMPLE looping = SampleLoad(0, PathOf("a.mp3").c_str(), 0, 0, 3, SAMPLE_LOOP);
    // Two loads of the same file give two distinct samples.
    const HSAMPLE once = SampleLoad(0, PathOf("a.mp3").c_str(), 0, 0, 3, 0x20001);
    ASSERT_NE(looping, 0u);
    ASSERT_NE(once, 0u);
    EXPECT_NE(looping, once);
    // Sample handles stay below 0x80000000. Channel handles have that bit set, as a later test
    // checks.
    EXPECT_LT(looping, 0x80000000u);

    SampleInfo info;
    ASSERT_TRUE(SampleGetInfo(looping, &info));
    EXPECT_EQ(info.flags, 0x14u);
    EXPECT_EQ(info.max, 3u);
    EXPECT_EQ(info.freq, kRate);
    // The clip is stored as stereo at the output rate whatever the source format, and length
    // counts bytes: two per int16.
    EXPECT_EQ(info.chans, 2u);
    EXPECT_EQ(info.length, data.size() * 2);
    ASSERT_TRUE(SampleGetInfo(once, &info));
    EXPECT_EQ(info.flags, 0x20011u);

    // An arbitrary handle that was never issued.
    EXPECT_FALSE(SampleGetInfo(12345, &info));
    EXPECT_EQ(ErrorGetCode(), ERROR_HANDLE);
    EXPECT_TRUE(SampleFree(once));
    // A freed handle reports ERROR_HANDLE like one that never existed.
    EXPECT_FALSE(SampleGetInfo(once, &info));
    EXPECT_EQ(ErrorGetCode(), ERROR_HANDLE);
}

TEST_F(SoundLib, PrefetchedClipsLoadAsTheyDecodeOneByOneAndOnlyOnce)
{
    const std::vector<std::vector<int16_t>> clips = {MakeClip("a.mp3", 330, 0.3), MakeClip("b.mp3", 440, 0.2),
                                                     MakeClip("c.mp3", 550, 0.25)};
    const std::string paths[] = {PathOf("a.mp3"), PathOf("b.mp3"), PathOf("c.mp3"), PathOf("missing.mp3")};
    // The c_str pointers stay valid because paths outlives every use of names.
    const char* names[] = {paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str()};
    // A null list is refused.
    EXPECT_FALSE(SamplePrefetch(nullptr, 2));
    // The missing file is in the list too, and its failure surfaces only when it is loaded.
    ASSERT_TRUE(SamplePrefetch(names, 4));
    // Taken from what was decoded ahead: the files are gone by now.
    for (size_t i = 0; i < 3; ++i)
        fs::remove(paths[i]);
    for (size_t i = 0; i < 3; ++i)
    {
        const HSAMPLE sample = SampleLoad(0, names[i], 0, 0, 3, 0);
        const HCHANNEL channel = SampleGetChannel(sample, 0);
        ASSERT_TRUE(ChannelPlay(channel, 0)) << i;
        const uint32_t frames = static_cast<uint32_t>(clips[i].size() / 2);
        EXPECT_EQ(Slice(Mix(frames), 0, frames), clips[i]) << i;
        // Each prefetched decode is handed out once. The file is gone, so the second load tries
        // the disk and fails to open.
        EXPECT_EQ(SampleLoad(0, names[i], 0, 0, 3, 0), 0u) << "taken twice: " << i;
        EXPECT_EQ(ErrorGetCode(), ERROR_FILEOPEN);
    }
    EXPECT_EQ(SampleLoad(0, names[3], 0, 0, 3, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), ERROR_FILEOPEN);
    // SamplePrefetch is checked while the library is freed.
    ASSERT_TRUE(Free());
    EXPECT_FALSE(SamplePrefetch(names, 4));
    EXPECT_EQ(ErrorGetCode(), ERROR_INIT);
    // Init again so that TearDown's Free succeeds.
    ASSERT_TRUE(Init(DEVICE_NONE, kRate, 1, nullptr, nullptr));
}

TEST_F(SoundLib, ADecoderThatThrowsLeavesOnlyItsOwnClipUnloadedOnWhicheverThread)
{
    // Clips 1 and 5 run out of memory, 3 and 7 fail otherwise, on the prefetch's threads
    // and then in SampleLoad's own decoding.
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i)
    {
        MakeClip("c" + std::to_string(i) + ".mp3", 300 + 50 * i, 0.1);
        paths.push_back(PathOf("c" + std::to_string(i) + ".mp3"));
    }
    SetDecodeFunction([](const std::string& aPath, uint32_t aRate) {
        // The digit just before ".mp3" picks the clip's behaviour: "c5.mp3" gives index 5, which
        // throws bad_alloc.
        const int index = aPath[aPath.size() - 5] - '0';
        if (index % 4 == 1)
            throw std::bad_alloc();
        if (index % 4 == 3)
            throw std::runtime_error("the decoder broke down");
        return DecodeFile(aPath, aRate);
    });
    // Its destructor puts the normal decoder back even if an ASSERT below leaves the test early.
    struct Restore
    {
        ~Restore() { SetDecodeFunction(nullptr); }
    } restore;
    std::vector<const char*> names;
    for (const std::string& path : paths)
        names.push_back(path.c_str());
    ASSERT_TRUE(SamplePrefetch(names.data(), static_cast<DWORD>(names.size())));
    for (int i = 0; i < 8; ++i)
    {
        // bad_alloc must surface as ERROR_MEM and any other exception as ERROR_UNKNOWN. The other
        // clips load normally.
        const int expected = i % 4 == 1 ? ERROR_MEM : i % 4 == 3 ? ERROR_UNKNOWN : OK;
        // Failing clips are loaded twice: first for the prefetch's result, then a load that
        // decodes again in SampleLoad and fails the same way.
        for (int attempt = 0; attempt < (expected == OK ? 1 : 2); ++attempt)
        {
            EXPECT_EQ(SampleLoad(0, names[i], 0, 0, 3, 0) != 0, expected == OK) << i << " " << attempt;
            EXPECT_EQ(ErrorGetCode(), expected) << i << " " << attempt;
        }
    }
}

TEST_F(SoundLib, AChannelPlaysTheDecodedClipAtItsVolumeAndThenEnds)
{
    const std::vector<int16_t> data = MakeClip("a.mp3", 440, 0.3);
    const uint32_t frames = static_cast<uint32_t>(data.size() / 2);
    const HSAMPLE sample = SampleLoad(0, PathOf("a.mp3").c_str(), 0, 0, 3, 0x20001);
    const HCHANNEL channel = SampleGetChannel(sample, 0);
    ASSERT_NE(channel, 0u);
    // Channel handles carry the high bit, so they cannot be confused with sample handles.
    EXPECT_NE(channel & 0x80000000u, 0u);

    // Created but not started: nothing is heard.
    EXPECT_EQ(ChannelIsActive(channel), ACTIVE_STOPPED);
    EXPECT_EQ(PeakOf(Mix(1000)), 0);

    ASSERT_TRUE(ChannelSetAttribute(channel, ATTRIB_VOL, 0.5f));
    float volume = 0;
    ASSERT_TRUE(ChannelGetAttribute(channel, ATTRIB_VOL, &volume));
    EXPECT_FLOAT_EQ(volume, 0.5f);
    EXPECT_FALSE(ChannelSetAttribute(channel, 99, 0.5f));
    EXPECT_EQ(ErrorGetCode(), ERROR_ILLTYPE);

    ASSERT_TRUE(ChannelPlay(channel, 0));
    EXPECT_EQ(ChannelIsActive(channel), ACTIVE_PLAYING);
    // 1000 frames past the end of the clip show what follows its pass.
    const std::vector<int16_t> out = Mix(frames + 1000);
    EXPECT_EQ(Slice(out, 0, frames), Scaled(data, 0.5f));
    // From the end of the clip onward the output is silent: the channel does not loop or repeat.
    EXPECT_EQ(PeakOf(out, static_cast<size_t>(frames) * 2), 0);

    // Its pass is over: the handle is stale.
    EXPECT_EQ(ChannelIsActive(channel), ACTIVE_STOPPED);
    EXPECT_FALSE(ChannelPlay(channel, 0));
    EXPECT_EQ(ErrorGetCode(), ERROR_HANDLE);
    // A finished channel is dropped from its sample, so the sample lists none.
    EXPECT_EQ(SampleGetChannels(sample, nullptr), 0);
}

TEST_F(SoundLib, ThreeChannelsPerSampleAndVolumeOnlyOnTheOneAddressed)
{
    // Amplitude 6000, so two copies sum to at most 12000 and stay clear of saturation.
    const std::vector<int16_t> data = MakeClip("a.mp3", 440, 0.5, 6000);
    const HSAMPLE sample = SampleLoad(0, PathOf("a.mp3").c_str(), 0, 0, 3, 0);
    HCHANNEL channels[3];
    for (HCHANNEL& c : channels)
    {
        c = SampleGetChannel(sample, 0);
        ASSERT_NE(c, 0u);
        ASSERT_TRUE(ChannelPlay(c, 0));
    }
    // The sample was loaded with a max of 3, so a fourth channel is refused while the other three
    // are still playing.
    EXPECT_EQ(SampleGetChannel(sample, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), ERROR_NOCHAN);

    HCHANNEL listed[3]{};
    ASSERT_EQ(SampleGetChannels(sample, listed), 3);
    EXPECT_EQ(listed[0], channels[0]);
    EXPECT_EQ(listed[2], channels[2]);

    // The newest at 0, the others at 1: two copies are heard.
    ASSERT_TRUE(ChannelSetAttribute(channels[2], ATTRIB_VOL, 0.0f));
    std::vector<int16_t> out = Mix(2000);
    // With volumes 1, 1 and 0, the mix equals twice the clip.
    EXPECT_EQ(out, Scaled(Slice(data, 0, 2000), 2.0f));

    // Stopping all ends every channel; new ones can be had again.
    ASSERT_TRUE(SampleStop(sample));
    EXPECT_EQ(SampleGetChannels(sample, nullptr), 0);
    EXPECT_EQ(ChannelIsActive(channels[0]), ACTIVE_STOPPED);
    EXPECT_EQ(PeakOf(Mix(100)), 0);
    // Stopping frees the channel slots, so a new channel can be taken within the max again.
    EXPECT_NE(SampleGetChannel(sample, 0), 0u);
}

TEST_F(SoundLib, OverrideByPositionReusesTheChannelThatPlayedFurthest)
{
    const std::vector<int16_t> data = MakeClip("a.mp3", 440, 0.5);
    // A max of 2, so the third request must take over a playing channel.
    const HSAMPLE sample = SampleLoad(0, PathOf("a.mp3").c_str(), 0, 0, 2, SAMPLE_OVER_POS);
    const HCHANNEL first = SampleGetChannel(sample, 0);
    ChannelPlay(first, 0);
    // first reaches frame 3000 before second starts. After the next 1000 frames it stands at 4000
    // against second's 1000.
    Mix(3000);
    const HCHANNEL second = SampleGetChannel(sample, 0);
    ChannelPlay(second, 0);
    Mix(1000);

    EXPECT_EQ(SampleGetChannel(sample, 1), 0u) << "only new channels were asked for";
    // Without the second argument the request may reuse a channel. The one further along, first,
    // is ended and handed out fresh.
    const HCHANNEL third = SampleGetChannel(sample, 0);
    ASSERT_NE(third, 0u);
    EXPECT_EQ(ChannelIsActive(first), ACTIVE_STOPPED) << "the furthest-played channel was taken over";
    EXPECT_EQ(ChannelIsActive(second), ACTIVE_PLAYING);
    // The taken-over channel starts the clip from the beginning.
    EXPECT_EQ(ChannelGetPosition(third, POS_BYTE), 0u);
}

TEST_F(SoundLib, ClearingTheLoopFlagEndsThatChannelAfterItsPass)
{
    const std::vector<int16_t> data = MakeClip("loop.mp3", 220, 0.25);
    const uint32_t frames = static_cast<uint32_t>(data.size() / 2);
    const HSAMPLE sample = SampleLoad(0, PathOf("loop.mp3").c_str(), 0, 0, 3, SAMPLE_LOOP);
    const HCHANNEL a = SampleGetChannel(sample, 0);
    const HCHANNEL b = SampleGetChannel(sample, 0);
    ASSERT_TRUE(ChannelPlay(a, 0));
    ASSERT_TRUE(ChannelPlay(b, 0));
    // A mask of 0 changes nothing; the call only reads the channel's current flags.
    EXPECT_EQ(ChannelFlags(a, 0, 0) & SAMPLE_LOOP, SAMPLE_LOOP);

    Mix(frames / 2);
    // SAMPLE_LOOP in the mask with 0 as the value clears the flag, and the call returns the flags
    // after the change.
    EXPECT_EQ(ChannelFlags(a, 0, SAMPLE_LOOP) & SAMPLE_LOOP, 0u);
    EXPECT_EQ(ChannelFlags(b, 0, 0) & SAMPLE_LOOP, SAMPLE_LOOP) << "only the addressed channel changes";

    // Rest of the pass: both; then only b, which wraps to the start.
    const uint32_t rest = frames - frames / 2;
    const std::vector<int16_t> out = Mix(rest + 1000);
    EXPECT_EQ(Slice(out, 0, rest), Scaled(Slice(data, frames / 2, rest), 2.0f));
    EXPECT_EQ(Slice(out, rest, 1000), Slice(data, 0, 1000));
    EXPECT_EQ(ChannelIsActive(a), ACTIVE_STOPPED);
    EXPECT_EQ(ChannelIsActive(b), ACTIVE_PLAYING);
    // On a stale handle ChannelFlags returns all bits set, not a flag set, and records
    // ERROR_HANDLE.
    EXPECT_EQ(ChannelFlags(a, 0, 0), ~DWORD{0});
    EXPECT_EQ(ErrorGetCode(), ERROR_HANDLE);
}

TEST_F(SoundLib, PositionsAreBytesOfStereoSixteenBitData)
{
    const std::vector<int16_t> data = MakeClip("a.mp3", 440, 0.3);
    const uint32_t frames = static_cast<uint32_t>(data.size() / 2);
    const HSAMPLE sample = SampleLoad(0, PathOf("a.mp3").c_str(), 0, 0, 3, 0);
    const HCHANNEL channel = SampleGetChannel(sample, 0);
    ChannelPlay(channel, 0);
    Mix(100);
    // Four bytes per stereo 16-bit frame: 100 frames are 400 bytes.
    EXPECT_EQ(ChannelGetPosition(channel, POS_BYTE), 400u);

    // 4000 bytes is frame 1000, so the next mix starts there in the clip.
    ASSERT_TRUE(ChannelSetPosition(channel, 4000, POS_BYTE));
    EXPECT_EQ(Mix(50), Slice(data, 1000, 50));
    // frames * 4 is the byte just past the end of the clip, so it is not a valid position.
    EXPECT_FALSE(ChannelSetPosition(channel, static_cast<QWORD>(frames) * 4, POS_BYTE));
    EXPECT_EQ(ErrorGetCode(), ERROR_POSITION);
    // 7 is not a known position mode.
    EXPECT_FALSE(ChannelSetPosition(channel, 0, 7));
    EXPECT_EQ(ErrorGetCode(), ERROR_ILLTYPE);

    // Restart plays from the beginning, a plain play continues.
    ASSERT_TRUE(ChannelPlay(channel, 1));
    EXPECT_EQ(ChannelGetPosition(channel, POS_BYTE), 0u);
}

TEST_F(SoundLib, MixingSaturatesInsteadOfWrapping)
{
    // A low 100 Hz tone gives long runs near the peak within the 4000 mixed frames.
    MakeClip("loud.mp3", 100, 0.3, 30000);
    const HSAMPLE sample = SampleLoad(0, PathOf("loud.mp3").c_str(), 0, 0, 3, 0);
    for (int i = 0; i < 3; ++i)
    {
        const HCHANNEL c = SampleGetChannel(sample, 0);
        // Three channels at twice the volume of a 30000-amplitude clip reach about 180000, far
        // past the int16 range.
        ChannelSetAttribute(c, ATTRIB_VOL, 2.0f);
        ChannelPlay(c, 0);
    }
    const std::vector<int16_t> out = Mix(4000);
    const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
    EXPECT_EQ(*hi, 32767);
    EXPECT_EQ(*lo, -32768);
    // A wrapped sum would flip sign next to the peak; saturation keeps the sign of the wave.
    for (size_t i = 0; i + 2 < out.size(); i += 2)
        EXPECT_FALSE(out[i] == 32767 && out[i + 2] < -16000) << i;
}

TEST_F(SoundLib, FreeInvalidatesEveryHandle)
{
    MakeClip("a.mp3", 440, 0.2);
    const HSAMPLE sample = SampleLoad(0, PathOf("a.mp3").c_str(), 0, 0, 3, 0);
    const HCHANNEL channel = SampleGetChannel(sample, 0);
    // Free with a channel still allocated, then a fresh Init.
    ASSERT_TRUE(Free());
    ASSERT_TRUE(Init(DEVICE_NONE, kRate, 1, nullptr, nullptr));
    const HSAMPLE again = SampleLoad(0, PathOf("a.mp3").c_str(), 0, 0, 3, 0);
    ASSERT_NE(again, 0u);
    // The new library issues handles that differ from the freed ones, so old handles cannot land
    // on new objects.
    EXPECT_NE(again, sample);
    EXPECT_FALSE(ChannelPlay(channel, 0));
    EXPECT_EQ(SampleGetChannels(sample, nullptr), -1);
    EXPECT_EQ(ErrorGetCode(), ERROR_HANDLE);
}

TEST_F(SoundLib, StopDecodingEndsADecodeUnderWayAndRefusesLaterOnesUntilInit)
{
    // Real frames, then a terabyte hole of zeros that no decode gets through in the test's time.
    MakeClip("good.mp3", 440, 0.3);
    // A copy of the real clip, extended to 1 TiB. resize_file leaves a sparse hole that reads as
    // zeros without using disk space.
    fs::copy_file(myFolder / "good.mp3", myFolder / "endless.mp3");
    fs::resize_file(myFolder / "endless.mp3", uint64_t{1} << 40);
    // Shared with a detached thread, so it must outlive the test if the decode never ends. The
    // shared_ptr gives the thread its own reference.
    struct Decoding
    {
        std::atomic<pid_t> thread{0};
        // -2 means the load has not returned yet; it is not an error code.
        std::atomic<int> error{-2};
    };
    const auto decoding = std::make_shared<Decoding>();
    const std::string endless = PathOf("endless.mp3");
    std::thread([decoding, endless] {
        decoding->thread = gettid();
        EXPECT_EQ(SampleLoad(0, endless.c_str(), 0, 0, 3, 0), 0u);
        decoding->error = ErrorGetCode();
    }).detach();   // joined through its result; left behind only when the stop does not end it
    // Stopped once it reads deep into the hole.
    const auto bytesRead = [&] {
        // rchar counts the bytes this thread has read. Before the thread records its id, or when
        // the file cannot be read, this gives 0.
        const std::string io = ReadBytes("/proc/self/task/" + std::to_string(decoding->thread) + "/io");
        return io.empty() ? 0 : std::stoll(io.substr(io.find("rchar:") + 6));
    };
    // 64 MiB read means the decode is well into the hole, past the real frames.
    ASSERT_TRUE(KilnTest::PollUntil([] {}, [&] { return decoding->thread != 0 && bytesRead() > (64 << 20); }));
    // StopDecoding is called from this thread while the other is still inside SampleLoad.
    StopDecoding();
    ASSERT_TRUE(KilnTest::PollUntil([] {}, [&] { return decoding->error != -2; })) << "the stop did not end the decode";
    EXPECT_EQ(decoding->error, ERROR_ENDED);

    // Until the next Init, nothing decodes, prefetched or not; what was loaded stays.
    const std::string good = PathOf("good.mp3");
    const char* names[] = {good.c_str()};
    EXPECT_EQ(SampleLoad(0, names[0], 0, 0, 3, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), ERROR_ENDED);
    // A prefetch is still accepted after a stop, but its result cannot be loaded either.
    ASSERT_TRUE(SamplePrefetch(names, 1));
    EXPECT_EQ(SampleLoad(0, names[0], 0, 0, 3, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), ERROR_ENDED);
    ASSERT_TRUE(Free());
    // Only a new Init clears the stop.
    ASSERT_TRUE(Init(DEVICE_NONE, kRate, 1, nullptr, nullptr));
    EXPECT_NE(SampleLoad(0, names[0], 0, 0, 3, 0), 0u);
}

TEST_F(SoundLib, AnHonestLongFileIsNotCopiedAndALyingHeaderReservesNoMoreThanTheFileHolds)
{
    // Four minutes of 8 kHz speech-grade PCM: decoded to its exact length, 42 MB that must
    // not be copied to grow.
    WriteBytes(myFolder / "long.wav", Wav(8000, 16, Noise(4 * 60 * 16000)));
    DecodeResult decoded;
    [[maybe_unused]] const long peak = PeakKbOf([&] { decoded = DecodeFile(PathOf("long.wav"), kRate); });
    ASSERT_EQ(decoded.error, OK);
    // Resampled to 44100 Hz stereo: 10,584,000 frames, 42,336,000 bytes decoded.
    EXPECT_EQ(decoded.FrameCount(), 4 * 60 * kRate);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow counts as resident, and its address space leaves no room for a cap";
#else
    // Samples * 2 bytes / 1024 = KiB decoded, about 41,343 KiB here.
    const long decodedKb = static_cast<long>(decoded.samples.size() / 512);
    // The cap allows the decoded size plus a quarter plus 8 MiB. A copy made while growing the
    // buffer would need about twice the decoded size.
    EXPECT_LT(peak, decodedKb + decodedKb / 4 + 8 * 1024) << "KiB at the peak for " << decodedKb << " KiB decoded";

    // A second of MP3 whose header claims three hours (1.8 GB decoded): a child with no room
    // for that gets the decoder's refusal, not out of memory.
    MakeClip("claims.mp3", 440, 1.0);
    ASSERT_TRUE(ClaimFrameCount(myFolder / "claims.mp3", 400'000));
    const pid_t child = fork();
    if (child == 0)
    {
        // The child's address space is capped at its current size plus 512 MiB, too little for the
        // claimed 1.8 GB.
        const rlimit cap{static_cast<rlim_t>(StatusKb("VmSize") + 512 * 1024) * 1024, RLIM_INFINITY};
        // Exit codes: 0 decoder refused, 1 other result, 2 bad_alloc, 3 the limit could not be
        // set.
        int code = setrlimit(RLIMIT_AS, &cap) == 0 ? 0 : 3;
        try
        {
            code = code ? code : DecodeFile(PathOf("claims.mp3"), kRate).error == ERROR_CODEC ? 0 : 1;
        }
        catch (const std::bad_alloc&)
        {
            code = 2;
        }
        // _exit skips atexit handlers and stdio flushing, so the child does not run the parent's
        // test-framework teardown.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << " (2: out of memory)";
#endif
}
