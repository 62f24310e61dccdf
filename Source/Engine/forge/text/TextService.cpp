/*
 * Turns font requests into shared InternalTextAndFontData objects and draws Text objects with
 * them. A font is built by FontAtlasBuilder and then given a GPU atlas texture with a mip chain
 * computed on the CPU. Built fonts are cached by key as weak pointers, so a font lives only while
 * some holder keeps it. PrefetchFont starts the same build on a std::async worker, and
 * GetOrLoadFont later takes the result from myPrefetched. Render pushes a sampler state, lays the
 * string out into glyph quads, and draws them as one sprite batch.
 */
#include "forge/text/TextService.h"

#include "forge/drawers/SpriteDrawer.h"
#include "forge/engine/Engine.h"
#include "forge/graphics/DX11.h"
#include "forge/graphics/GraphicsEngine.h"
#include "forge/graphics/GraphicsStateStack.h"
#include "forge/graphics/Texture.h"
#include "forge/settings/Settings.h"
#include "forge/text/FontAtlasBuilder.h"
#include "forge/text/InternalTextAndFontData.h"
#include "forge/text/Text.h"
#include "forge/text/TextLayout.h"

#include "Platform/gpu/Device.h"
#include "Platform/runtime/ContentFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <system_error>
#include <vector>

namespace Kiln
{
    namespace
    {
        // Small sizes stay crisp with point sampling.
        constexpr uint32_t POINT_FILTER_BELOW_SIZE = 18;
        // Filter and address values handed to GraphicsStateStack::SetSamplerState in Render.
        constexpr uint32_t FILTER_POINT = 0;
        constexpr uint32_t FILTER_LINEAR_MIP_POINT = 1;
        constexpr uint32_t ADDRESS_CLAMP = 0;

        // Each level below the atlas averages 2 x 2 texels of the one above, per channel.
        std::vector<std::vector<uint32_t>> MakeMipChain(const std::vector<uint32_t>& aTop, uint32_t aSize)
        {
            // Only the levels below the top are returned: for aSize 1024 that is 10 levels, 512
            // down to 1.
            std::vector<std::vector<uint32_t>> levels;
            // Re-pointed after each push_back, because growing levels may move the vectors it
            // already holds.
            const std::vector<uint32_t>* above = &aTop;
            // The loop stops once size halves from 1 to 0; with 1024 it makes passes at 512, 256,
            // …, 1.
            for (uint32_t size = aSize / 2; size >= 1; size /= 2)
            {
                const uint32_t aboveSize = size * 2;
                std::vector<uint32_t> level(static_cast<size_t>(size) * size);
                for (uint32_t y = 0; y < size; ++y)
                {
                    for (uint32_t x = 0; x < size; ++x)
                    {
                        // The top-left of the 2 x 2 block sits at row 2y, column 2x of the level
                        // above; y 1, x 3 with aboveSize 1024 gives 2048 + 6 = 2054.
                        const size_t topLeft = static_cast<size_t>(y) * 2 * aboveSize + x * 2;
                        const uint32_t texels[4] = {(*above)[topLeft], (*above)[topLeft + 1], (*above)[topLeft + aboveSize],
                                                    (*above)[topLeft + aboveSize + 1]};
                        uint32_t result = 0;
                        // Each of the four 8-bit channels is averaged on its own, so a sum above
                        // 255 cannot carry into the next channel.
                        for (uint32_t shift = 0; shift < 32; shift += 8)
                        {
                            // Starting at 2 makes the division by 4 round to nearest: channels 1,
                            // 2, 2, 2 give (7 + 2) / 4 = 2 rather than 7 / 4 = 1.
                            uint32_t sum = 2;
                            for (const uint32_t texel : texels)
                                sum += (texel >> shift) & 0xFFu;
                            result |= (sum / 4) << shift;
                        }
                        level[static_cast<size_t>(y) * size + x] = result;
                    }
                }
                levels.push_back(std::move(level));
                above = &levels.back();
            }
            return levels;
        }
    }

    TextService::TextService() = default;

    // Clearing myPrefetched first destroys the std::async futures, and each one blocks until its
    // worker's build has finished.
    TextService::~TextService()
    {
        myPrefetched.clear();
        myFontCache.clear();
        if (myLibrary != nullptr)
            FT_Done_FreeType(myLibrary);
        myLibrary = nullptr;
    }

    bool TextService::Init()
    {
        // A second Init keeps the library it already has.
        if (myLibrary != nullptr)
            return true;
        return FT_Init_FreeType(&myLibrary) == 0;
    }

    // The outline is appended as the raw char value, not as digits: "f.ttf", 24 and 2 give
    // "f.ttf-24-" followed by the byte 0x02.
    std::string TextService::MakeFontKey(const std::string& aResolvedPath, uint32_t aSize, uint8_t anOutline)
    {
        std::string key = aResolvedPath;
        key += '-';
        key += std::to_string(aSize);
        key += '-';
        key += static_cast<char>(anOutline);
        return key;
    }

    std::shared_ptr<InternalTextAndFontData> TextService::GetOrLoadFont(const std::string& aPath, uint32_t aSize,
                                                                        uint8_t anOutline)
    {
        // The key uses the resolved path, so different spellings of one asset share a font.
        const std::string resolved = Settings::ResolveAssetPath(aPath);
        const std::string key = MakeFontKey(resolved, aSize, anOutline);

        // operator[] leaves an empty weak_ptr on a miss; it is filled below or expires with a font
        // that fails to load.
        std::weak_ptr<InternalTextAndFontData>& cached = myFontCache[key];
        if (std::shared_ptr<InternalTextAndFontData> font = cached.lock())
            return font;

        const auto prefetched = myPrefetched.find(key);
        if (prefetched != myPrefetched.end())
        {
            // get() waits here if the worker is still building.
            std::shared_ptr<InternalTextAndFontData> font = prefetched->second.get();
            myPrefetched.erase(prefetched);
            if (font == nullptr)
                ReportUnreadable(aPath);
            // A worker that could not make the texture leaves it null, so it is made now. On
            // failure the prefetch is already gone, so the next call builds synchronously.
            if (font == nullptr || (font->myAtlasTexture == nullptr && !CreateAtlasTexture(*font)))
                return nullptr;
            cached = font;
            return font;
        }

        auto font = std::make_shared<InternalTextAndFontData>();
        // The entry is set before building; if the build fails, the font dies on return, the
        // weak_ptr expires, and a later call tries again.
        cached = font;
        font->myKey = key;
        if (!FontAtlasBuilder::Build(myLibrary, resolved, aSize, anOutline, *font))
        {
            ReportUnreadable(aPath);
            return nullptr;
        }
        // A texture failure is not reported: the file itself was readable.
        if (!CreateAtlasTexture(*font))
            return nullptr;
        return font;
    }

    void TextService::PrefetchFont(const std::string& aPath, uint32_t aSize, uint8_t anOutline)
    {
        const std::string resolved = Settings::ResolveAssetPath(aPath);
        const std::string key = MakeFontKey(resolved, aSize, anOutline);
        const auto cached = myFontCache.find(key);
        // Nothing is started if a build is already in flight or a live font has this key.
        if (myPrefetched.count(key) != 0 || (cached != myFontCache.end() && !cached->second.expired()))
            return;
        Plat::Gpu::Device* device = DX11::Device;
        // Whether the worker may make textures is decided here, because IsOnMainThread and
        // PrepareLoading have to be asked on the calling thread.
        const bool makesTexture = device != nullptr && DX11::IsOnMainThread() && device->PrepareLoading();
        // Everything is captured by value and this is not captured, since the task can outlive the
        // call.
        const auto build = [resolved, key, aSize, anOutline, device, makesTexture]() -> std::shared_ptr<InternalTextAndFontData> {
            auto font = std::make_shared<InternalTextAndFontData>();
            font->myKey = key;
            // A FreeType library is not shared between threads: this one is the worker's own.
            FT_Library library = nullptr;
            if (FT_Init_FreeType(&library) != 0)
                return nullptr;
            const bool built = FontAtlasBuilder::Build(library, resolved, aSize, anOutline, *font);
            FT_Done_FreeType(library);
            if (!built)
                return nullptr;
            if (makesTexture)
            {
                Plat::Gpu::LoadingScope scope(*device);
                // If the scope cannot be had, the atlas texture stays null and GetOrLoadFont makes
                // it when the font is taken.
                if (scope)
                    CreateAtlasTexture(*font);
            }
            return font;
        };
        try
        {
            myPrefetched.emplace(key, std::async(std::launch::async, build));
        }
        catch (const std::system_error&)
        {
            // No thread to be had: GetOrLoadFont builds it when asked.
        }
    }

    void TextService::ReportUnreadable(const std::string& aPath)
    {
        // Once per file, not once per size or per text that asks for it.
        if (!myReportedFonts.insert(aPath).second)
            return;
        // One that is there but is no file (a FIFO, a device) says what it is instead.
        const std::string resolved = Settings::ResolveAssetPath(aPath);
        // An unresolvable path gets the generic message.
        const std::string problem = resolved.empty() ? std::string() : Plat::Runtime::ContentFileProblem(resolved);
        if (problem.empty())
            std::fprintf(stderr, "Font \"%s\" is not found or cannot be read; its texts are not drawn\n", aPath.c_str());
        else
            std::fprintf(stderr, "%s; its texts are not drawn\n", Plat::Runtime::DescribeContentProblem("Font \"" + aPath + "\"", problem).c_str());
    }

    bool TextService::IsFontReady(const std::string& aPath, uint32_t aSize, uint8_t anOutline) const
    {
        const auto found = myPrefetched.find(MakeFontKey(Settings::ResolveAssetPath(aPath), aSize, anOutline));
        // wait_for with zero seconds only polls the future and never blocks.
        return found == myPrefetched.end() || found->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    bool TextService::CreateAtlasTexture(InternalTextAndFontData& someFont)
    {
        Plat::Gpu::Device* device = DX11::Device;
        constexpr uint32_t size = FontAtlasBuilder::ATLAS_SIZE;
        // Only a full 1024 x 1024 pixel vector is accepted; Build failing can leave it any other
        // size.
        if (device == nullptr || someFont.myAtlasPixels.size() != static_cast<size_t>(size) * size)
            return false;

        // The mips are made here, not by the GPU, so that any thread can make the atlas.
        const std::vector<std::vector<uint32_t>> mips = MakeMipChain(someFont.myAtlasPixels, size);
        std::vector<Plat::Gpu::SubresourceData> levels;
        // Row pitch is 1024 × 4 = 4096 bytes and the slice is 4 MiB. The top level reads the
        // font's own pixels.
        levels.push_back({someFont.myAtlasPixels.data(), size * 4, size * size * 4});
        uint32_t levelSize = size;
        for (const std::vector<uint32_t>& mip : mips)
        {
            // This halves in step with MakeMipChain, so the first mip is described as 512 wide.
            levelSize /= 2;
            levels.push_back({mip.data(), levelSize * 4, levelSize * levelSize * 4});
        }

        Plat::Gpu::Texture2DDesc desc;
        desc.width = size;
        desc.height = size;
        // For the 1024 atlas this gives 11 levels, 1024 down to 1.
        desc.mipLevels = static_cast<uint32_t>(levels.size());
        desc.arraySize = 1;
        desc.format = Plat::Gpu::Format::R8G8B8A8_UNORM;
        desc.usage = Plat::Gpu::Usage::Default;
        desc.bindFlags = Plat::Gpu::Bind::ShaderResource;
        const std::shared_ptr<Plat::Gpu::Texture2D> texture = device->CreateTexture2D(desc, levels.data());
        if (texture == nullptr)
            return false;
        std::shared_ptr<Plat::Gpu::ShaderResourceView> view = device->CreateShaderResourceView(texture.get());
        if (view == nullptr)
            return false;
        someFont.myAtlasTexture = std::make_unique<Texture>(std::move(view));
        return true;
    }

    bool TextService::Render(const Text& aText, SpriteShader* aCustomShader)
    {
        const std::shared_ptr<InternalTextAndFontData>& font = aText.GetFont();
        if (font == nullptr || font->myAtlasTexture == nullptr)
            return false;
        Engine* engine = Engine::GetInstance();
        GraphicsEngine* graphics = engine != nullptr ? engine->GetGraphicsEngine() : nullptr;
        GraphicsStateStack* stack = graphics != nullptr ? graphics->GetGraphicsStateStack() : nullptr;
        SpriteDrawer* drawer = graphics != nullptr ? graphics->GetSpriteDrawer() : nullptr;
        if (stack == nullptr || drawer == nullptr)
            return false;

        const std::string& text = aText.GetText();
        const float scale = aText.GetScale();
        const float rotation = aText.GetRotation();
        // The box centre is needed only as the pivot for a rotation.
        const Vector2f center = rotation != 0.0f ? GetTextBoxCenter(*font, text, scale) : Vector2f{};

        stack->Push();
        // A font of size 16 gets point filtering; 18 and above gets linear filtering with point
        // mips.
        stack->SetSamplerState(font->myFontSize < POINT_FILTER_BELOW_SIZE ? FILTER_POINT : FILTER_LINEAR_MIP_POINT,
                               ADDRESS_CLAMP);
        {
            SpriteSharedData shared;
            shared.myTextures = {font->myAtlasTexture.get(), nullptr, nullptr, nullptr};
            shared.myCustomShader = aCustomShader;
            // The inner braces end the batch while the pushed sampler state is still set.
            SpriteBatchScope batch = drawer->BeginBatch(shared);
            // LayoutText calls back once per glyph quad, and each quad becomes one sprite in this
            // batch.
            LayoutText(*font, text, scale, [&](const TextGlyphQuad& aQuad) {
                batch.Draw(MakeGlyphSprite(aQuad, aText.GetPosition(), aText.GetColor(), rotation, center));
            });
        }
        stack->Pop();
        return true;
    }
}
