/*
 * Tests the texture manager against a running engine, checking what it puts on the GPU by reading
 * textures back and comparing them with the bytes written to disk. The fixture builds a file
 * watcher and a manager bound to it, writes DDS, PNG and Targa files into the test's temp folder,
 * and asks the manager for textures in the three sRGB modes. The tests cover cache keys, checker
 * placeholders and their one-time messages, the built-in textures, formats, mips, arrays and
 * cubes, reloads on file change, and files read ahead on worker threads. Reloads only land when
 * the watcher's FlushChanges runs, so those tests poll through FlushUntil. The read-ahead tests
 * poll UploadPrefetched(0) until it returns zero before they ask for the textures.
 */
#include "forge/filewatcher/FileWatcher.h"
#include "forge/texture/TextureManager.h"
#include "forge/texture/TexturePrefetch.h"

#include "Support/FrameProbe.h"
#include "Support/NotAFile.h"
#include "Support/Polling.h"
#include "Support/RunningEngine.h"

#include "Platform/gpu/Context.h"
#include "Platform/gpu/Device.h"
#include "Platform/image/DdsReader.h"
#include "Platform/image/DdsWriter.h"

#include <stb/stb_dxt.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

namespace fs = std::filesystem;
using Kiln::TextureSrgbMode;
using Plat::Image::DdsHeaderKind;
using Plat::Image::DxgiFormat;
using Plat::Image::ImageData;

namespace
{
    // Each test gets a fresh watcher and manager on top of the engine that the base fixture
    // starts.
    class TextureManagerTest : public RunningEngineTest
    {
    protected:
        void SetUp() override
        {
            RunningEngineTest::SetUp();
            // The watcher is made first because the manager keeps its raw pointer for reload
            // notifications.
            myWatcher = std::make_unique<Kiln::FileWatcher>();
            myManager = std::make_unique<Kiln::TextureManager>(myWatcher.get());
            // Init creates the built-in checker, white square and flat textures that several tests
            // read back.
            myManager->Init();
        }
        void TearDown() override
        {
            // The manager goes first, while the watcher pointer it was given still points at a
            // live object; the engine goes last.
            myManager.reset();
            myWatcher.reset();
            RunningEngineTest::TearDown();
        }

        // Fills every byte with i * 13 + aSeed, wrapping at 256, so different seeds give different
        // contents: seed 10 starts 10, 23, 36 and seed 77 starts 77, 90, 103. MakeImage lays out
        // the mips, slices and subresource offsets that the round-trip tests compare against.
        static ImageData Filled(DxgiFormat aFormat, uint32_t w, uint32_t h, uint32_t mips = 1, uint32_t slices = 1, bool cube = false, uint8_t aSeed = 1)
        {
            ImageData image = Plat::Image::MakeImage(aFormat, w, h, mips, slices, cube);
            for (size_t i = 0; i < image.bytes.size(); ++i)
                image.bytes[i] = uint8_t(i * 13 + aSeed);
            return image;
        }

        std::string WriteDds(const std::string& aName, const ImageData& anImage, DdsHeaderKind aKind = DdsHeaderKind::Dx10)
        {
            // A failed write is recorded as a test failure, but the path is still returned so the
            // test goes on to its own checks.
            EXPECT_TRUE(Plat::Image::WriteDdsFile(TempPath(aName), anImage, aKind));
            return TempPath(aName);
        }

        // Returns null when the texture has no view yet, as with a placeholder made before Init.
        // Otherwise it assumes the view's resource is a 2D texture.
        static Plat::Gpu::Texture2D* TextureOf(const Kiln::Texture* aTexture)
        {
            const auto& view = aTexture->GetShaderResourceView();
            return view ? static_cast<Plat::Gpu::Texture2D*>(view->GetResource().get()) : nullptr;
        }

        static std::vector<uint8_t> ReadBack(Plat::Gpu::Texture2D* aTexture, uint32_t aSubresource = 0)
        {
            std::vector<uint8_t> bytes;
            // On a failed read the expectation fails and the returned vector is whatever
            // ReadSubresource left in it.
            EXPECT_TRUE(Kiln::DX11::Context->ReadSubresource(aTexture, aSubresource, bytes));
            return bytes;
        }

        // Runs frames (watcher flushes) until aDone holds.
        bool FlushUntil(const std::function<bool()>& aDone)
        {
            // Each poll flushes the watcher, because queued file changes only reach the manager
            // through FlushChanges.
            return KilnTest::PollUntil([this] { myWatcher->FlushChanges(); }, aDone);
        }

        std::unique_ptr<Kiln::FileWatcher> myWatcher;
        std::unique_ptr<Kiln::TextureManager> myManager;
    };
}

TEST_F(TextureManagerTest, EachSrgbModeHasItsOwnCacheEntryAndFormat)
{
    // A legacy header with a plain UNORM format, so AsStored and IgnoreSrgb both yield UNORM and
    // only ForceSrgb changes it.
    const std::string path = WriteDds("a.dds", Filled(DxgiFormat::R8G8B8A8_Unorm, 4, 4), DdsHeaderKind::Legacy);
    Kiln::TextureResource* srgb = myManager->GetTexture(path.c_str(), TextureSrgbMode::ForceSrgb);
    Kiln::TextureResource* plain = myManager->GetTexture(path.c_str(), TextureSrgbMode::IgnoreSrgb);
    Kiln::TextureResource* stored = myManager->GetTexture(path.c_str(), TextureSrgbMode::AsStored);
    // Three distinct entries for one path show that the mode is part of the cache key.
    EXPECT_EQ(myManager->GetCacheSize(), 3u);
    EXPECT_NE(srgb, plain);
    EXPECT_NE(plain, stored);
    EXPECT_EQ(Kiln::TextureManager::MakeKey(path.c_str(), TextureSrgbMode::ForceSrgb), path + "#SRGB");
    EXPECT_EQ(Kiln::TextureManager::MakeKey(path.c_str(), TextureSrgbMode::IgnoreSrgb), path + "#NO_SRGB");
    // A null path gives an empty key. Only the ForceSrgb and IgnoreSrgb suffixes are fixed here.
    EXPECT_EQ(Kiln::TextureManager::MakeKey(nullptr, TextureSrgbMode::AsStored), "");

    EXPECT_EQ(TextureOf(srgb)->GetDesc().format, Plat::Gpu::Format::R8G8B8A8_UNORM_SRGB);
    EXPECT_EQ(TextureOf(plain)->GetDesc().format, Plat::Gpu::Format::R8G8B8A8_UNORM);
    EXPECT_EQ(TextureOf(stored)->GetDesc().format, Plat::Gpu::Format::R8G8B8A8_UNORM);
    EXPECT_EQ(srgb->myMode, TextureSrgbMode::ForceSrgb);
    EXPECT_EQ(srgb->myPath, path);
    EXPECT_EQ(srgb->myName, fs::path(path).string());
    EXPECT_EQ(srgb->myWidth, 4u);
    EXPECT_FALSE(srgb->myIsPlaceholder);

    // Cached: the same object again, no new entry.
    EXPECT_EQ(myManager->GetTexture(path.c_str(), TextureSrgbMode::ForceSrgb), srgb);
    EXPECT_EQ(myManager->GetCacheSize(), 3u);
}

TEST_F(TextureManagerTest, MissingAndUnreadableFilesShareOneCachedCheckerPlaceholderAndAreNamedOnceAndNoPathSaysNothing)
{
    // No path asks for no texture: the checker stands in, and nothing is missing to be named.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The empty and null requests must both return the placeholder, and neither may print anything
    // to either stream.
    Kiln::TextureResource* none = myManager->GetTexture("");
    const bool nullIsEmpty = myManager->GetTexture(nullptr) == none;
    EXPECT_EQ(::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(none->myIsPlaceholder && nullIsEmpty);

    ::testing::internal::CaptureStderr();
    Kiln::TextureResource* missing = myManager->GetTexture("Textures/does_not_exist.dds");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->myIsPlaceholder);
    EXPECT_EQ(missing->myName, "Textures/does_not_exist.dds");
    // A placeholder keeps the requested name but no resolved path, and it reports the checker's
    // fixed size of 512 by 512 texels, 0.3 in normalised units.
    EXPECT_TRUE(missing->myPath.empty());
    EXPECT_EQ(missing->myMode, TextureSrgbMode::AsStored);
    EXPECT_FLOAT_EQ(missing->mySize.x, 0.3f);
    EXPECT_FLOAT_EQ(missing->mySize.y, 0.3f);
    EXPECT_EQ(missing->myWidth, 512u);
    EXPECT_EQ(missing->myHeight, 512u);
    EXPECT_EQ(missing->GetShaderResourceView().get(), myManager->GetErrorView());
    EXPECT_EQ(myManager->GetTexture("Textures/does_not_exist.dds"), missing);
    // A direct load attempt returns null rather than a placeholder; only GetTexture substitutes
    // the checker.
    EXPECT_EQ(myManager->TryLoadTexture("Textures/does_not_exist.dds", TextureSrgbMode::AsStored, true), nullptr);

    // Files no loader accepts: a lying DDS, a cut PNG, garbage with a Targa name.
    std::vector<uint8_t> dds;
    // A valid 64 by 64 DDS cut to half its length, so the header promises more pixel data than the
    // file holds.
    Plat::Image::EncodeDds(Filled(DxgiFormat::R8G8B8A8_Unorm, 64, 64), DdsHeaderKind::Dx10, dds);
    dds.resize(dds.size() / 2);
    std::ofstream(TempPath("cut.dds"), std::ios::binary).write(reinterpret_cast<const char*>(dds.data()), std::streamsize(dds.size()));
    std::ofstream(TempPath("cut.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    std::ofstream(TempPath("junk.tga"), std::ios::binary) << "not a targa file at all";
    // Nor is one that is no file waited on or read for ever, read ahead or not; a folder is no file found.
    std::vector<KilnTest::NotAFile> bad = KilnTest::MakeNotFiles(myTempDir, "not", ".tga");
    // The first two bad entries are also read ahead, so their failure must be reported only when
    // they are requested, not a second time by the prefetch.
    myManager->PrefetchTextures({bad[0].path.string(), bad[1].path.string()}, TextureSrgbMode::AsStored);
    bad[2].reason = "is not found or cannot be read";
    for (const std::string& name : {std::string("Textures/does_not_exist.dds"), TempPath("cut.dds"), TempPath("cut.png"), TempPath("junk.tga")})
        bad.push_back({name, "is not found or cannot be read"});
    for (const auto& [path, reason] : bad)
    {
        Kiln::TextureResource* texture = myManager->GetTexture(path.c_str());
        EXPECT_TRUE(texture->myIsPlaceholder && texture->GetShaderResourceView().get() == myManager->GetErrorView()) << path;
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    for (const auto& [name, reason] : bad)
    {
        // Builds the exact message line expected for each bad entry, with the reason from the
        // NotAFile entry or the common one set above.
        const std::string line = "Texture \"" + name.string() + "\" " + reason + "; a checker stands in for it\n";
        const std::size_t first = said.find(line);
        EXPECT_NE(first, std::string::npos) << said;
        // Searching again from just past the first hit must find nothing; this proves the line was
        // printed once.
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said once: " << said;
    }
}

TEST_F(TextureManagerTest, PlaceholdersMadeBeforeInitShowTheCheckerToo)
{
    // The engine asks for its default textures before the built-in ones exist.
    Kiln::TextureManager early;
    Kiln::TextureResource* missing = early.GetTexture("Textures/not_there_yet.dds", TextureSrgbMode::ForceSrgb);
    ASSERT_TRUE(missing->myIsPlaceholder);
    // The placeholder exists but has no view until Init creates the checker.
    EXPECT_EQ(missing->GetShaderResourceView(), nullptr);

    early.Init();
    ASSERT_NE(early.GetErrorView(), nullptr);
    // After Init the same placeholder object shows the checker without being asked for again.
    EXPECT_EQ(missing->GetShaderResourceView().get(), early.GetErrorView());
    EXPECT_EQ(early.GetTexture("Textures/not_there_yet.dds", TextureSrgbMode::ForceSrgb), missing);
    EXPECT_EQ(early.GetTexture("Textures/also_missing.dds")->GetShaderResourceView().get(), early.GetErrorView());
}

TEST_F(TextureManagerTest, BuiltInCheckerWhiteSquareAndFlatTexture)
{
    const auto* checkerView = myManager->GetErrorView();
    ASSERT_NE(checkerView, nullptr);
    auto* checker = static_cast<Plat::Gpu::Texture2D*>(checkerView->GetResource().get());
    // A 16 by 16 RGBA8 texture, so the readback is 16 * 16 * 4 = 1024 bytes.
    EXPECT_EQ(checker->GetDesc().width, 16u);
    EXPECT_EQ(checker->GetDesc().format, Plat::Gpu::Format::R8G8B8A8_UNORM);
    std::vector<uint8_t> squares;   // magenta where x + y is odd, else black
    for (uint32_t i = 0; i < 16 * 16; ++i)
    {
        // i % 16 is the column and i / 16 the row. For example, i = 17 is column 1, row 1, sum 2,
        // so that texel is black.
        const uint8_t magenta = (i % 16 + i / 16) % 2 == 1 ? 255 : 0;
        squares.insert(squares.end(), {magenta, 0, magenta, 255});
    }
    EXPECT_EQ(ReadBack(checker), squares);

    Kiln::TextureResource* white = myManager->GetWhiteSquare();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->myName, "WhiteSquare");
    EXPECT_FLOAT_EQ(white->mySize.x, 0.3f);
    EXPECT_EQ(white->myWidth, 512u);
    // 64 bytes of 0xFF are 16 opaque white texels.
    EXPECT_EQ(ReadBack(TextureOf(white)), std::vector<uint8_t>(64, 0xFF));
    // Built-in textures are not counted as cache entries.
    EXPECT_EQ(myManager->GetCacheSize(), 0u);

    auto* flat = static_cast<Plat::Gpu::Texture2D*>(myManager->GetFlatView()->GetResource().get());
    std::vector<uint8_t> up;
    for (int i = 0; i < 16; ++i)
        up.insert(up.end(), {128, 128, 255, 255});
    EXPECT_EQ(ReadBack(flat), up);
}

TEST_F(TextureManagerTest, SizesAreNormalisedByTheRenderHeight)
{
    // A 2 by 1024 texture makes the normalisation visible on both axes.
    const std::string path = WriteDds("tall.dds", Filled(DxgiFormat::R8_Unorm, 2, 1024));
    Kiln::TextureResource* tall = myManager->GetTexture(path.c_str());
    EXPECT_EQ(tall->myWidth, 2u);
    EXPECT_EQ(tall->myHeight, 1024u);
    // Both axes are divided by the render height of 720: y = 1024 / 720 ≈ 1.4222 and x = 2 / 720 ≈
    // 0.00278.
    EXPECT_NEAR(tall->mySize.y, 1024.0f / 720.0f, 1e-5f);
    EXPECT_NEAR(tall->mySize.x, 2.0f / 720.0f, 1e-6f);
    // Passing false returns the size in pixels instead of normalised units. A null view gives
    // zero.
    const auto pixels = Kiln::TextureManager::GetTextureSize(tall->GetShaderResourceView().get(), false);
    EXPECT_FLOAT_EQ(pixels.y, 1024.0f);
    EXPECT_FLOAT_EQ(Kiln::TextureManager::GetTextureSize(nullptr, true).x, 0.0f);
}

TEST_F(TextureManagerTest, DdsFormatsMipsArraysAndCubesRoundTripThroughTheGpu)
{
    // BC1/BC3/BC4/BC5 blocks from a real encoder; BC7 and the rest as raw bytes (read back as stored).
    ImageData bc1 = Filled(DxgiFormat::BC1_Unorm, 8, 8);
    ImageData bc3 = Filled(DxgiFormat::BC3_Unorm_Srgb, 8, 8);
    uint8_t rgba[64];
    for (int i = 0; i < 64; ++i)
        rgba[i] = uint8_t(i * 4);
    for (size_t b = 0; b < 4; ++b)
    {
        stb_compress_dxt_block(bc1.bytes.data() + b * 8, rgba, 0, STB_DXT_NORMAL);
        stb_compress_dxt_block(bc3.bytes.data() + b * 16, rgba, 1, STB_DXT_NORMAL);
    }
    struct Case
    {
        const char* name;
        ImageData image;
        DdsHeaderKind kind;
    };
    std::vector<Case> cases;
    cases.push_back({"rgba_mips.dds", Filled(DxgiFormat::R8G8B8A8_Unorm, 8, 4, 4), DdsHeaderKind::Legacy});
    cases.push_back({"bgra.dds", Filled(DxgiFormat::B8G8R8A8_Unorm, 4, 4), DdsHeaderKind::Legacy});
    cases.push_back({"bgra_srgb.dds", Filled(DxgiFormat::B8G8R8A8_Unorm_Srgb, 4, 4), DdsHeaderKind::Dx10});
    cases.push_back({"bc1.dds", bc1, DdsHeaderKind::Legacy});
    cases.push_back({"bc3.dds", bc3, DdsHeaderKind::Dx10});
    cases.push_back({"bc4.dds", Filled(DxgiFormat::BC4_Unorm, 8, 8, 2), DdsHeaderKind::Legacy});
    cases.push_back({"bc5.dds", Filled(DxgiFormat::BC5_Unorm, 4, 4), DdsHeaderKind::Legacy});
    // Two array slices of a single mip, written with a DX10 header.
    cases.push_back({"bc7.dds", Filled(DxgiFormat::BC7_Unorm, 8, 8, 1, 2), DdsHeaderKind::Dx10});
    cases.push_back({"r8.dds", Filled(DxgiFormat::R8_Unorm, 5, 3), DdsHeaderKind::Legacy});
    cases.push_back({"r16f.dds", Filled(DxgiFormat::R16_Float, 4, 4), DdsHeaderKind::Legacy});
    cases.push_back({"r32f.dds", Filled(DxgiFormat::R32_Float, 4, 2), DdsHeaderKind::Legacy});
    cases.push_back({"rgba16f.dds", Filled(DxgiFormat::R16G16B16A16_Float, 2, 2), DdsHeaderKind::Dx10});
    cases.push_back({"rgba32f.dds", Filled(DxgiFormat::R32G32B32A32_Float, 2, 2), DdsHeaderKind::Legacy});
    cases.push_back({"array.dds", Filled(DxgiFormat::R8G8B8A8_Unorm, 4, 4, 3, 3), DdsHeaderKind::Dx10});
    // Six faces with the cube flag and two mips each.
    cases.push_back({"cube.dds", Filled(DxgiFormat::R8G8B8A8_Unorm, 4, 4, 2, 6, true), DdsHeaderKind::Legacy});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Float bytes that happen to be NaN may not survive the trip; keep values finite.
        ImageData image = c.image;
        // In half floats the high byte carries the sign and the top five exponent bits. Masking
        // with 0x3B clears the sign and the top exponent bit, so the exponent never reaches all
        // ones and no value becomes Inf or NaN.
        if (image.format == DxgiFormat::R16_Float || image.format == DxgiFormat::R16G16B16A16_Float)
            for (size_t i = 1; i < image.bytes.size(); i += 2)
                image.bytes[i] &= 0x3B;
        // For 32-bit floats, masking the high byte with 0x3F clears the sign and the top exponent
        // bit, so the exponent stays below 255.
        if (image.format == DxgiFormat::R32_Float || image.format == DxgiFormat::R32G32B32A32_Float)
            for (size_t i = 3; i < image.bytes.size(); i += 4)
                image.bytes[i] &= 0x3F;
        const std::string path = WriteDds(c.name, image, c.kind);
        Kiln::TextureResource* texture = myManager->GetTexture(path.c_str());
        ASSERT_FALSE(texture->myIsPlaceholder);
        Plat::Gpu::Texture2D* gpu = TextureOf(texture);
        const auto& desc = gpu->GetDesc();
        // The GPU format enum and DxgiFormat are different types; the test expects their numeric
        // values to match.
        EXPECT_EQ(static_cast<uint32_t>(desc.format), static_cast<uint32_t>(image.format));
        EXPECT_EQ(desc.mipLevels, image.mipCount);
        EXPECT_EQ(desc.arraySize, image.arraySize);
        EXPECT_EQ((desc.miscFlags & Plat::Gpu::ResourceMisc::TextureCube) != 0, image.isCube);
        // Every mip of every slice or face is read back and compared with its slice of the source
        // bytes, using that subresource's offset and slicePitch.
        for (size_t s = 0; s < image.subresources.size(); ++s)
        {
            const auto& sub = image.subresources[s];
            const std::vector<uint8_t> expected(image.bytes.begin() + std::ptrdiff_t(sub.offset),
                                                image.bytes.begin() + std::ptrdiff_t(sub.offset + sub.slicePitch));
            EXPECT_EQ(ReadBack(gpu, uint32_t(s)), expected) << "subresource " << s;
        }
    }

    // The cube map is viewed as a cube, the array as an array.
    const auto* cube = myManager->GetTexture(TempPath("cube.dds").c_str());
    EXPECT_EQ(cube->GetShaderResourceView()->GetDesc().viewDimension, Plat::Gpu::SrvDimension::TextureCube);
    const auto* array = myManager->GetTexture(TempPath("array.dds").c_str());
    EXPECT_EQ(array->GetShaderResourceView()->GetDesc().viewDimension, Plat::Gpu::SrvDimension::Texture2DArray);
}

TEST_F(TextureManagerTest, PngGoesThroughTheImageDecoderWithAGeneratedMipChain)
{
    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 3);
    // 8 texels of 4 bytes each give the row stride of 32.
    ASSERT_NE(stbi_write_png(TempPath("p.png").c_str(), 8, 8, 4, pixels.data(), 32), 0);
    Kiln::TextureResource* png = myManager->GetTexture(TempPath("p.png").c_str(), TextureSrgbMode::ForceSrgb);
    ASSERT_FALSE(png->myIsPlaceholder);
    Plat::Gpu::Texture2D* gpu = TextureOf(png);
    EXPECT_EQ(gpu->GetDesc().format, Plat::Gpu::Format::R8G8B8A8_UNORM_SRGB);
    // An 8 by 8 image gets the full chain 8, 4, 2, 1, which is four levels.
    EXPECT_EQ(gpu->GetDesc().mipLevels, 4u);
    EXPECT_EQ(ReadBack(gpu, 0), pixels);
    EXPECT_EQ(png->myWidth, 8u);

    // Each smaller level holds the means of 2 x 2 texels of the level above (linear texels).
    Plat::Gpu::Texture2D* linear = TextureOf(myManager->GetTexture(TempPath("p.png").c_str(), TextureSrgbMode::IgnoreSrgb));
    ASSERT_EQ(linear->GetDesc().mipLevels, 4u);
    for (uint32_t level = 1, size = 4; level < 4; ++level, size /= 2)
    {
        const std::vector<uint8_t> above = ReadBack(linear, level - 1), texels = ReadBack(linear, level);
        ASSERT_EQ(texels.size(), size * size * 4) << "level " << level;
        for (uint32_t i = 0; i < texels.size(); ++i)
        {
            // row is the byte width of the level above, 2 * size texels of 4 bytes. at is the
            // top-left byte of the 2 by 2 source square for texel i. For example, at size 4 and i
            // = 20 (texel x 1, y 1, channel 0), at = 2 * 32 + 8 + 0 = 72.
            const uint32_t row = size * 8, at = i / 4 / size * 2 * row + i / 4 % size * 8 + i % 4;
            // The + 2 rounds the mean of four values to the nearest integer, and the comparison
            // allows a difference of 1.
            const int mean = (above[at] + above[at + 4] + above[at + row] + above[at + row + 4] + 2) / 4;
            EXPECT_NEAR(texels[i], mean, 1) << "level " << level << " byte " << i;
        }
    }

    // The imaging decoder works only on the render thread; elsewhere the load fails.
    Kiln::TextureResource* offThread = reinterpret_cast<Kiln::TextureResource*>(1);
    std::thread([&] { offThread = myManager->TryLoadTexture(TempPath("p.png").c_str(), TextureSrgbMode::AsStored, false); }).join();
    EXPECT_EQ(offThread, nullptr);
}

TEST_F(TextureManagerTest, TargaFilesLoadTopRowFirstOnlyWithALowerCaseExtension)
{
    // An 18-byte Targa header: image type 2 is uncompressed true colour, width and height are 2,
    // and the depth is 32 bits. Descriptor byte 17 is left at 0, so rows are stored bottom row
    // first.
    std::vector<uint8_t> file(18, 0);
    file[2] = 2;
    file[12] = 2;
    file[14] = 2;
    file[16] = 32;
    // Bottom row: blue, green; top row: red, white (B, G, R, A on disk).
    const uint8_t stored[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    file.insert(file.end(), std::begin(stored), std::end(stored));
    for (const char* name : {"t.tga", "T.TGA"})
        std::ofstream(TempPath(name), std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

    Kiln::TextureResource* tga = myManager->GetTexture(TempPath("t.tga").c_str(), TextureSrgbMode::IgnoreSrgb);
    ASSERT_FALSE(tga->myIsPlaceholder);
    Plat::Gpu::Texture2D* gpu = TextureOf(tga);
    // The loaded Targa reports an sRGB format and dynamic usage, even though it was requested with
    // IgnoreSrgb.
    EXPECT_EQ(gpu->GetDesc().format, Plat::Gpu::Format::R8G8B8A8_UNORM_SRGB);
    EXPECT_EQ(gpu->GetDesc().usage, Plat::Gpu::Usage::Dynamic);
    // Read back top row first and in RGBA order: red, white, then blue, green.
    EXPECT_EQ(ReadBack(gpu), (std::vector<uint8_t>{255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255}));

    // The same bytes under an upper-case extension are not loaded and give the checker.
    EXPECT_TRUE(myManager->GetTexture(TempPath("T.TGA").c_str())->myIsPlaceholder);
}

TEST_F(TextureManagerTest, AChangedFileIsReloadedInPlaceAndAFailedReloadKeepsTheOldTexture)
{
    // Seed 10 here and seed 77 below make the two images differ byte for byte, and the size also
    // changes from 2 to 4.
    const std::string path = WriteDds("live.dds", Filled(DxgiFormat::R8G8B8A8_Unorm, 2, 2, 1, 1, false, 10), DdsHeaderKind::Legacy);
    Kiln::TextureResource* texture = myManager->GetTexture(path.c_str(), TextureSrgbMode::ForceSrgb);
    ASSERT_EQ(texture->myWidth, 2u);

    // A bigger, different image: the same object now holds it, in the same mode.
    const ImageData next = Filled(DxgiFormat::R8G8B8A8_Unorm, 4, 4, 1, 1, false, 77);
    WriteDds("live.dds", next, DdsHeaderKind::Legacy);
    KilnTest::TouchAhead(path, 10);
    // The new width appears only after a flush has delivered the change and the reload has
    // replaced the contents in place.
    ASSERT_TRUE(FlushUntil([&] { return texture->myWidth == 4; }));
    EXPECT_EQ(myManager->GetTexture(path.c_str(), TextureSrgbMode::ForceSrgb), texture);
    EXPECT_EQ(TextureOf(texture)->GetDesc().format, Plat::Gpu::Format::R8G8B8A8_UNORM_SRGB);
    EXPECT_EQ(ReadBack(TextureOf(texture)), std::vector<uint8_t>(next.bytes.begin(), next.bytes.end()));
    // The reload reuses the existing entry instead of adding a new one.
    EXPECT_EQ(myManager->GetCacheSize(), 1u);

    // A broken file: the reload fails and the previous texture stays.
    const auto* viewBefore = texture->GetShaderResourceView().get();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "DDS broken";
    KilnTest::TouchAhead(path, 20);
    // Nothing changes on a failed reload, so there is no condition to poll for. The test waits for
    // a full scan and then flushes once before checking that nothing moved.
    ASSERT_TRUE(KilnTest::WaitForAWholeScan(*myWatcher));
    myWatcher->FlushChanges();
    EXPECT_EQ(texture->GetShaderResourceView().get(), viewBefore);
    EXPECT_EQ(texture->myWidth, 4u);
    EXPECT_FALSE(texture->myIsPlaceholder);
}

TEST_F(TextureManagerTest, AnUnreadableFileRecoversFromItsPlaceholderOnceFixedInEveryMode)
{
    // The fixed file is stored as sRGB: each mode gives its own format.
    const struct
    {
        const char* name;
        TextureSrgbMode mode;
        Plat::Gpu::Format format;
    } cases[] = {
        {"stored.dds", TextureSrgbMode::AsStored, Plat::Gpu::Format::R8G8B8A8_UNORM_SRGB},
        {"forced.dds", TextureSrgbMode::ForceSrgb, Plat::Gpu::Format::R8G8B8A8_UNORM_SRGB},
        {"ignored.dds", TextureSrgbMode::IgnoreSrgb, Plat::Gpu::Format::R8G8B8A8_UNORM},
    };
    std::vector<Kiln::TextureResource*> textures;
    for (const auto& c : cases)
    {
        const std::string path = TempPath(c.name);
        // Text that no loader accepts, so each mode first gets a placeholder entry.
        std::ofstream(path, std::ios::binary) << "not yet a texture";
        textures.push_back(myManager->GetTexture(path.c_str(), c.mode));
        ASSERT_TRUE(textures.back()->myIsPlaceholder) << c.name;
    }
    for (const auto& c : cases)
    {
        // The default DX10 header stores the sRGB format, so AsStored keeps sRGB and only
        // IgnoreSrgb strips it.
        WriteDds(c.name, Filled(DxgiFormat::R8G8B8A8_Unorm_Srgb, 4, 2));
        KilnTest::TouchAhead(TempPath(c.name), 10);
    }
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        Kiln::TextureResource* texture = textures[i];
        // Each placeholder must become a real texture in place, keeping its mode and gaining the
        // resolved path.
        ASSERT_TRUE(FlushUntil([&] { return !texture->myIsPlaceholder; })) << c.name;
        EXPECT_EQ(texture->myWidth, 4u) << c.name;
        EXPECT_EQ(texture->myMode, c.mode) << c.name;
        EXPECT_EQ(texture->myPath, TempPath(c.name)) << c.name;
        EXPECT_EQ(TextureOf(texture)->GetDesc().format, c.format) << c.name;
        EXPECT_EQ(myManager->GetTexture(TempPath(c.name).c_str(), c.mode), texture) << c.name;
    }
    EXPECT_EQ(myManager->GetCacheSize(), std::size(cases));
}

TEST_F(TextureManagerTest, ATextureAskedForOffTheRenderThreadRecoversOnceItsFileChanges)
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    ASSERT_NE(stbi_write_png(TempPath("late.png").c_str(), 4, 4, 4, pixels.data(), 16), 0);
    Kiln::TextureResource* texture = nullptr;
    // On another thread the PNG decoder cannot run, so the request gets a placeholder.
    std::thread([&] { texture = myManager->GetTexture(TempPath("late.png").c_str(), TextureSrgbMode::IgnoreSrgb); }).join();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->myIsPlaceholder);

    // The file was watched although the load could not run there.
    KilnTest::TouchAhead(TempPath("late.png"), 10);
    // The reload runs on this thread during the flush, where the decoder works, and replaces the
    // placeholder.
    ASSERT_TRUE(FlushUntil([&] { return !texture->myIsPlaceholder; }));
    EXPECT_EQ(texture->myWidth, 4u);
    EXPECT_EQ(TextureOf(texture)->GetDesc().format, Plat::Gpu::Format::R8G8B8A8_UNORM);
    EXPECT_EQ(ReadBack(TextureOf(texture)), pixels);
}

TEST_F(TextureManagerTest, TheEngineTexturesAreInTheEngineAssets)
{
    Kiln::TextureResource* white = myManager->GetTexture("Textures/whiteCubeMap.dds");
    Kiln::TextureResource* horizon = myManager->GetTexture("Textures/horizonCubeMap.dds");
    ASSERT_FALSE(white->myIsPlaceholder);
    ASSERT_FALSE(horizon->myIsPlaceholder);
    EXPECT_EQ(white->GetShaderResourceView()->GetDesc().viewDimension, Plat::Gpu::SrvDimension::TextureCube);
    EXPECT_EQ(TextureOf(horizon)->GetDesc().format, Plat::Gpu::Format::R8G8B8A8_UNORM_SRGB);
    EXPECT_EQ(TextureOf(horizon)->GetDesc().arraySize, 6u);
    // Face +Y (2) looks at the sky, face -Y (3) at the ground.
    const auto up = ReadBack(TextureOf(horizon), 2);
    const auto down = ReadBack(TextureOf(horizon), 3);
    // The byte offset of texel (16, 16) in a face 32 texels wide, at 4 bytes per texel. Byte + 2
    // is blue and + 0 is red.
    const size_t centre = (16 * 32 + 16) * 4;
    EXPECT_GT(up[centre + 2], up[centre + 0]);
    EXPECT_LT(down[centre + 2], up[centre + 2]);
    // The first byte of the last face, +Z, is full intensity.
    EXPECT_EQ(ReadBack(TextureOf(white), 5)[0], 255);

    const std::pair<const char*, std::vector<uint8_t>> defaults[] = {
        {"Textures/T_Default_c.dds", {255, 255, 255, 255}},
        {"Textures/T_Default_n.dds", {128, 128, 255, 255}},
        {"Textures/T_Default_m.dds", {255, 255, 0, 255}},
        {"Textures/T_Default_fx.dds", {0, 0, 0, 255}},
    };
    for (const auto& [name, texel] : defaults)
    {
        Kiln::TextureResource* texture = myManager->GetTexture(name, TextureSrgbMode::IgnoreSrgb);
        ASSERT_FALSE(texture->myIsPlaceholder) << name;
        const auto bytes = ReadBack(TextureOf(texture));
        // Only the first texel of each default texture is compared.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), texel) << name;
    }
}

TEST_F(TextureManagerTest, FilesReadAheadAreMadeOnTheWorkersAndAreTheFilesAskedFor)
{
    // Switches the manager to creating read-ahead textures on the worker threads; the test
    // requires this to succeed.
    ASSERT_TRUE(myManager->MakePrefetchedOnWorkers());
    // A large one (its pixels in a buffer of huge pages), a small one, a missing one, and
    // one asked for in two modes.
    const ImageData large = Filled(DxgiFormat::R8G8B8A8_Unorm, 1024, 1024, 11, 1, false, 7);
    const ImageData small = Filled(DxgiFormat::B8G8R8A8_Unorm, 8, 4, 2, 1, false, 3);
    const std::string largePath = WriteDds("ahead_large.dds", large, DdsHeaderKind::Dx10);
    const std::string smallPath = WriteDds("ahead_small.dds", small, DdsHeaderKind::Legacy);
    const std::string missingPath = TempPath("ahead_missing.dds");
    myManager->PrefetchTextures({largePath, smallPath, missingPath}, TextureSrgbMode::AsStored);
    myManager->PrefetchTextures({smallPath}, TextureSrgbMode::ForceSrgb);
    // Polls until UploadPrefetched(0) returns zero, which the test treats as every read-ahead job
    // being finished.
    ASSERT_TRUE(KilnTest::PollUntil([] {}, [this] { return myManager->UploadPrefetched(0) == 0; }));

    for (const auto& [path, image, mode] : {std::tuple{largePath, &large, TextureSrgbMode::AsStored},
                                            std::tuple{smallPath, &small, TextureSrgbMode::AsStored},
                                            std::tuple{smallPath, &small, TextureSrgbMode::ForceSrgb}})
    {
        SCOPED_TRACE(path);
        Kiln::TextureResource* texture = myManager->GetTexture(path.c_str(), mode);
        ASSERT_FALSE(texture->myIsPlaceholder);
        EXPECT_EQ(texture->myWidth, image->width);
        Plat::Gpu::Texture2D* gpu = TextureOf(texture);
        ASSERT_NE(gpu, nullptr);
        EXPECT_EQ(gpu->GetDesc().mipLevels, image->mipCount);
        // ForceSrgb maps B8G8R8A8_Unorm to its sRGB twin, while AsStored keeps the stored format.
        const DxgiFormat format = mode == TextureSrgbMode::ForceSrgb ? DxgiFormat::B8G8R8A8_Unorm_Srgb : image->format;
        EXPECT_EQ(static_cast<uint32_t>(gpu->GetDesc().format), static_cast<uint32_t>(format));
        for (size_t s = 0; s < image->subresources.size(); ++s)
        {
            const auto& sub = image->subresources[s];
            const std::vector<uint8_t> expected(image->bytes.begin() + std::ptrdiff_t(sub.offset),
                                                image->bytes.begin() + std::ptrdiff_t(sub.offset + sub.slicePitch));
            // EXPECT_TRUE is used instead of EXPECT_EQ so that a mismatch on the large image does
            // not print both vectors.
            EXPECT_TRUE(ReadBack(gpu, uint32_t(s)) == expected) << "subresource " << s;
        }
    }
    // The missing file is the checker, named by its request as ever.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(myManager->GetTexture(missingPath.c_str())->myIsPlaceholder);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ahead_missing.dds"), std::string::npos);
}

TEST_F(TextureManagerTest, TheFirstFrameTexturesAreReadAndMadeWhileTheEngineStarts)
{
    const ImageData logo = Filled(DxgiFormat::R8G8B8A8_Unorm, 64, 32, 7, 1, false, 5);
    const std::string path = WriteDds("first_frame.dds", logo, DdsHeaderKind::Dx10);
    // Torn down in dependency order, so that a new engine can start with a configuration that
    // lists its first-frame textures.
    myManager.reset();
    myWatcher.reset();
    myEngine.reset();
    myEngine = std::make_unique<KilnTest::ScopedEngine>([&](Kiln::EngineConfiguration& aConfig) {
        aConfig.myFirstFrameTextures = {path, TempPath("first_frame_missing.dds")};
    });
    ASSERT_TRUE(myEngine->Started());
    Kiln::TextureManager& textures = *(*myEngine)->GetTextureManager();
    ASSERT_TRUE(KilnTest::PollUntil([] {}, [&] { return textures.UploadPrefetched(0) == 0; }));

    // Made from what was read at the start: the file is no longer needed.
    fs::remove(path);
    Kiln::TextureResource* texture = textures.GetTexture(path.c_str(), TextureSrgbMode::ForceSrgb);
    ASSERT_FALSE(texture->myIsPlaceholder);
    Plat::Gpu::Texture2D* gpu = TextureOf(texture);
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(gpu->GetDesc().format), static_cast<uint32_t>(DxgiFormat::R8G8B8A8_Unorm_Srgb));
    const auto& top = logo.subresources[0];
    // Only the top mip is compared; its length is the first subresource's slicePitch.
    EXPECT_TRUE(ReadBack(gpu, 0) == std::vector<uint8_t>(logo.bytes.begin(), logo.bytes.begin() + std::ptrdiff_t(top.slicePitch)));
    // A missing one is named when asked for, as ever.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(textures.GetTexture(TempPath("first_frame_missing.dds").c_str(), TextureSrgbMode::ForceSrgb)->myIsPlaceholder);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("first_frame_missing.dds"), std::string::npos);
}

TEST_F(TextureManagerTest, AFileReadAheadThatCannotBeMadeIsLeftToItsRequestWhichReportsItOnce)
{
    // A worker whose maker throws (running out of memory, say) files the job as not read.
    Kiln::impl::TexturePrefetch prefetch;
    // Every make attempt throws, so the worker can never produce a texture from what it read.
    prefetch.SetMaker([](const ImageData&) -> std::shared_ptr<Plat::Gpu::ShaderResourceView> { throw std::bad_alloc(); });
    const std::string path = WriteDds("ahead_throws.dds", Filled(DxgiFormat::R8G8B8A8_Unorm, 4, 4));
    KilnTest::FrameProbe read;
    ASSERT_TRUE(read.Watch(path));
    prefetch.Add("key", path, 0);
    // Taken once the worker has it (a job not started yet is only dropped).
    ASSERT_TRUE(read.WaitForStartupRead(std::chrono::steady_clock::now() + std::chrono::seconds(30), {}));
    // A job whose maker threw gives nothing to take, leaving the texture to be loaded by its own
    // request.
    EXPECT_FALSE(prefetch.Take("key").has_value());

    // A block-compressed size the device refuses, made on the workers and on this thread.
    const std::string refused = WriteDds("ahead_refused.dds", Filled(DxgiFormat::BC1_Unorm, 6, 6));
    for (const bool onWorkers : {true, false})
    {
        Kiln::TextureManager manager(myWatcher.get());
        manager.Init();
        testing::internal::CaptureStderr();
        // When onWorkers is false the switch is never called, so the texture is made on this
        // thread. When it is true, the switch must return true.
        EXPECT_EQ(onWorkers && manager.MakePrefetchedOnWorkers(), onWorkers);
        manager.PrefetchTextures({refused}, TextureSrgbMode::AsStored);
        EXPECT_TRUE(KilnTest::PollUntil([] {}, [&] { return manager.UploadPrefetched(0) == 0; }));
        EXPECT_TRUE(manager.GetTexture(refused.c_str())->myIsPlaceholder);
        // The device error and the checker line must each appear exactly once, whichever thread
        // made the texture.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "gpu: CreateTexture2D: block-compressed textures need width and height that are multiples of 4\nTexture \"" + refused +
                      "\" is not found or cannot be read; a checker stands in for it\n")
            << (onWorkers ? "made on the workers" : "made on this thread");
    }
}

TEST_F(TextureManagerTest, AnEditMadeAfterAFileWasReadAheadIsReloaded)
{
    // The edit lands after a worker read the file and before the texture is cached, by the
    // start-up's upload or by the file's own request.
    for (const auto& [name, upload] : {std::pair{"edit_uploaded.dds", true}, std::pair{"edit_asked.dds", false}})
    {
        const std::string path = WriteDds(name, Filled(DxgiFormat::R8G8B8A8_Unorm, 2, 2));
        KilnTest::FrameProbe read;
        ASSERT_TRUE(read.Watch(path));
        myManager->PrefetchTextures({path}, TextureSrgbMode::AsStored);
        ASSERT_TRUE(read.WaitForStartupRead(std::chrono::steady_clock::now() + std::chrono::seconds(30), {}));
        WriteDds(name, Filled(DxgiFormat::R8G8B8A8_Unorm, 4, 4));
        KilnTest::TouchAhead(path, 10);
        // The short-circuit skips the upload poll in the case where the request takes the
        // read-ahead result.
        EXPECT_TRUE(!upload || KilnTest::PollUntil([] {}, [this] { return myManager->UploadPrefetched(0) == 0; }));
        Kiln::TextureResource* texture = myManager->GetTexture(path.c_str());
        // The stale 2 by 2 read must not hide the later edit; a flush has to reload the texture to
        // width 4.
        EXPECT_TRUE(FlushUntil([&] { return texture->myWidth == 4; })) << name << ": the edit was never reloaded";
    }
}
