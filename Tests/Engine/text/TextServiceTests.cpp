/*
 * Runs the text service inside a started engine: Kiln::Text objects get shared font records from
 * the service, which builds atlases when asked or ahead on a worker, and rendering issues draw
 * calls that the tests either trace or read back from the back buffer. SetUp begins a frame with a
 * black clear colour, so the red channel alone shows ink. The tests cover font sharing by file,
 * size and outline, the atlas's first mip level, one report per unreadable font, sampler choice by
 * size, where glyph ink lands, turning about the box centre, and that a font built ahead matches
 * one built on request.
 */
#include "forge/engine/Engine.h"
#include "forge/graphics/DX11.h"
#include "forge/graphics/GraphicsEngine.h"
#include "forge/graphics/GraphicsStateStack.h"
#include "forge/settings/Settings.h"
#include "forge/text/InternalTextAndFontData.h"
#include "forge/text/Text.h"
#include "forge/text/TextLayout.h"
#include "forge/text/TextService.h"

#include "../drawers/RenderTestHelpers.h"
#include "Support/NotAFile.h"
#include "Support/ScopedEngine.h"
#include "Support/UniqueTempFolder.h"

#include "Platform/gpu/States.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

using namespace SpriteTest;

namespace
{
    constexpr float PI = 3.14159265f;

    class TextTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure here skips the test when the engine did not start or has no text
            // service.
            ASSERT_TRUE(myEngine.Started());
            ASSERT_NE(myEngine->GetTextService(), nullptr);
            // A frame is begun before any text renders.
            ASSERT_TRUE(myEngine->BeginFrame());
        }

        KilnTest::ScopedEngine myEngine{[](Kiln::EngineConfiguration& aConfig) {
            // With a black clear, any non-zero red in a read-back pixel is glyph ink.
            aConfig.myClearColor = {0.0f, 0.0f, 0.0f, 1.0f};
        }};
    };

    struct Ink
    {
        int count = 0;
        double x = 0.0; // centroid in sprite space (y up)
        double y = 0.0;
    };

    // count is the number of non-black pixels; x and y are the red-weighted centroid of pixel
    // centres, with row 0 at the top flipped so y points up.
    Ink MeasureInk(const Image& anImage)
    {
        Ink ink;
        double total = 0;
        for (uint32_t row = 0; row < anImage.height; ++row)
            for (uint32_t col = 0; col < anImage.width; ++col)
            {
                const int weight = anImage.At(col, row).r;
                ink.count += weight != 0 ? 1 : 0;
                total += weight;
                ink.x += (col + 0.5) * weight;
                ink.y += (anImage.height - row - 0.5) * weight;
            }
        // The max with 1 avoids dividing by zero on an image with no ink, which leaves the
        // centroid at 0, 0.
        ink.x /= std::max(total, 1.0);
        ink.y /= std::max(total, 1.0);
        return ink;
    }

    // Takes the most recent PSSetSamplers call in the trace and returns its first object, or null
    // when no such call was recorded.
    const Plat::Gpu::SamplerState* LastSamplerBound()
    {
        const auto calls = CallsNamed("PSSetSamplers");
        if (calls.empty())
            return nullptr;
        return static_cast<const Plat::Gpu::SamplerState*>(calls.back().objects.at(0));
    }
}

TEST_F(TextTest, TextsShareTheirFontByFileSizeAndOutline)
{
    // Equal file, size and outline share one record; a different size or outline gets its own.
    Kiln::Text first("Text/arial.ttf", 14, 0);
    Kiln::Text second("Text/arial.ttf", 14, 0);
    Kiln::Text large("Text/arial.ttf", 30, 0);
    Kiln::Text outlined("Text/arial.ttf", 14, 1);
    ASSERT_NE(first.GetFont(), nullptr);
    EXPECT_EQ(first.GetFont(), second.GetFont());
    EXPECT_NE(first.GetFont(), large.GetFont());
    EXPECT_NE(first.GetFont(), outlined.GetFont());
    EXPECT_EQ(first.GetFont()->myFontSize, 14u);
    EXPECT_EQ(large.GetFont()->myFontSize, 30u);
    ASSERT_NE(first.GetFont()->myAtlasTexture, nullptr);
    EXPECT_EQ(Kiln::GetTextureSize(*first.GetFont()->myAtlasTexture).x, 1024u);

    // The atlas's next level averages (rounding) 2 x 2 texels of the atlas, per channel.
    auto* atlas = static_cast<Plat::Gpu::Texture2D*>(first.GetFont()->myAtlasTexture->GetShaderResourceView()->GetResource().get());
    const std::vector<uint32_t>& top = first.GetFont()->myAtlasPixels;
    std::vector<uint8_t> half;
    // Mip level 1 is read back as bytes: 512 by 512 texels times 4 channels.
    ASSERT_TRUE(Kiln::DX11::Context->ReadSubresource(atlas, 1, half));
    ASSERT_EQ(half.size(), 512u * 512u * 4u);
    int wrong = 0;
    for (uint32_t i = 0; i < half.size(); ++i)
    {
        // Byte i belongs to level-1 texel (i / 4 % 512, i / 4 / 512) and channel i % 4; its 2 x 2
        // source block starts at twice those coordinates. For i = 4103: texel 1025, so x = 2, y =
        // 4 and shift = 24.
        const uint32_t x = i / 4 % 512 * 2, y = i / 4 / 512 * 2, shift = i % 4 * 8;
        const auto at = [&](uint32_t aX, uint32_t aY) { return (top[aY * 1024 + aX] >> shift) & 0xFFu; };
        // Adding 2 before dividing by 4 rounds to nearest: source bytes 1, 2, 2, 2 sum to 7, and
        // (7 + 2) / 4 gives 2 where plain division gives 1.
        wrong += half[i] != (at(x, y) + at(x + 1, y) + at(x, y + 1) + at(x + 1, y + 1) + 2) / 4 ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);

    const std::string resolved = Kiln::Settings::ResolveAssetPath("Text/arial.ttf");
    // The key is the resolved path, "-", the size in decimal, "-", then the outline as one raw
    // byte, not a digit.
    EXPECT_EQ(first.GetFont()->myKey, resolved + "-14-" + std::string(1, '\0'));
    EXPECT_EQ(outlined.GetFont()->myKey, resolved + "-14-" + std::string(1, '\1'));

    // The cache keeps no font alive: once its texts are gone it is loaded anew.
    std::weak_ptr<Kiln::InternalTextAndFontData> weakLarge = large.GetFont();
    // Reassigning drops the only reference to the 30-point font, so the weak pointer expires at
    // once and the new 14-point text joins first's record.
    large = Kiln::Text("Text/arial.ttf", 14, 0);
    EXPECT_TRUE(weakLarge.expired());
    EXPECT_EQ(large.GetFont(), first.GetFont());
}

TEST_F(TextTest, MissingOrDamagedFontsDrawNothingAndAreNamedOnce)
{
    KilnTest::UniqueTempFolder folder("fonts");
    std::ifstream file(Kiln::Settings::ResolveAssetPath("Text/arial.ttf"), std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(file), {}};
    // Each path fails in its own way: a missing asset, an empty file, half a real font, a
    // font-sized run of zeros, a directory named like a font, and only the first 64 bytes of a
    // real font.
    std::vector<std::string> paths = {"Text/no_such_font.ttf", folder.WriteFile("empty.ttf", "").string(),
                                      folder.WriteFile("cut.ttf", whole.substr(0, whole.size() / 2)).string(),
                                      folder.WriteFile("zeroed.ttf", std::string(whole.size(), '\0')).string(),
                                      folder.WriteFile("folder.ttf/inside", "").parent_path().string(),
                                      folder.WriteFile("unread.ttf", whole.substr(0, 64)).string()};
    // These six share one reason; the two special files below bring their own.
    std::vector<std::string> reasons(paths.size(), "is not found or cannot be read");
    for (int kind = 0; kind < 2; ++kind)   // nor is a FIFO or a device waited on or read for ever
    {
        // For each kind this gives the path of a file that is not a regular file, together with
        // the reason the service must print for it.
        const auto [path, reason] = KilnTest::MakeNotAFile(folder / ("not" + std::to_string(kind) + ".ttf"), kind);
        paths.push_back(path.string());
        reasons.push_back(reason);
    }
    ::testing::internal::CaptureStderr();
    for (const std::string& path : paths)
    {
        // The last three are never read ahead: they are built where they are asked for.
        if (&path < &paths[paths.size() - 3])
            myEngine->GetTextService()->PrefetchFont(path, 20, 0);   // built on a worker
        // Two requests at 14 and one at 20, the prefetched size, must all give null without a
        // second report.
        for (const uint32_t size : {14u, 14u, 20u})
            EXPECT_EQ(Kiln::Text(path.c_str(), size, 0).GetFont(), nullptr) << path;
    }
    // paths[2] is the half-length font file.
    Kiln::Text text(paths[2].c_str(), 14, 0);
    text.SetText("abc");
    ScopedTrace trace;
    // Rendering through the service reports false for a text without a font, and Text::Render
    // draws nothing either.
    EXPECT_FALSE(myEngine->GetTextService()->Render(text, nullptr));
    text.Render();
    // No DrawInstanced in the trace shows that nothing reached the GPU.
    EXPECT_TRUE(CallsNamed("DrawInstanced").empty());
    // One line for each file, in the order they were first asked for.
    std::string lines;
    for (size_t i = 0; i < paths.size(); ++i)
        lines += "Font \"" + paths[i] + "\" " + reasons[i] + "; its texts are not drawn\n";
    // Each path is reported once, though asked for three or four times, in the order of its first
    // request.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), lines);
}

TEST_F(TextTest, SmallTextsSamplePointAndLargeOnesLinear)
{
    Kiln::Text small("Text/arial.ttf", 14, 0);
    Kiln::Text large("Text/arial.ttf", 30, 0);
    small.SetText("ab");
    large.SetText("ab");
    Kiln::GraphicsStateStack* stack = myEngine->GetGraphicsEngine()->GetGraphicsStateStack();

    ScopedTrace trace;
    small.Render();
    const Plat::Gpu::SamplerState* smallSampler = LastSamplerBound();
    ASSERT_NE(smallSampler, nullptr);
    // At 14 points the sampler uses point filtering for minification, magnification and mips, with
    // clamped addressing.
    EXPECT_EQ(smallSampler->GetDesc().filter, Plat::Gpu::Filter::MinMagMipPoint);
    EXPECT_EQ(smallSampler->GetDesc().addressU, Plat::Gpu::TextureAddressMode::Clamp);
    // The state stack is back at depth 1 after the render, so rendering leaves no state pushed.
    EXPECT_EQ(stack->GetDepth(), 1u);

    // Clearing the trace keeps the large text's calls apart from the small one's.
    Kiln::DX11::Context->ClearTrace();
    large.Render();
    const Plat::Gpu::SamplerState* largeSampler = LastSamplerBound();
    ASSERT_NE(largeSampler, nullptr);
    // At 30 points minification and magnification filter linearly while the mip is still chosen by
    // point.
    EXPECT_EQ(largeSampler->GetDesc().filter, Plat::Gpu::Filter::MinMagLinearMipPoint);
    EXPECT_EQ(largeSampler->GetDesc().addressV, Plat::Gpu::TextureAddressMode::Clamp);
    EXPECT_EQ(stack->GetDepth(), 1u);

    // One instance per byte, in one batch.
    const auto draws = CallsNamed("DrawInstanced");
    // Only the large text's draw remains in the trace since it was cleared.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].values.at(1), 2);
}

TEST_F(TextTest, DrawnStringPutsInkWhereItsGlyphsAre)
{
    Kiln::Text text("Text/arial.ttf", 30, 0);
    text.SetText("Hi\n_T");
    text.SetPosition({40.0f, 150.0f});
    text.Render();
    const Image image = ReadBackBuffer();

    // Every laid-out glyph quad holds ink; no ink lies outside all of them.
    std::vector<std::pair<Kiln::Vector2f, Kiln::Vector2f>> boxes;
    // LayoutText at scale 1, offset by the text's position, gives each glyph's quad on screen with
    // y up; zero-width quads such as the break are dropped.
    Kiln::LayoutText(*text.GetFont(), text.GetText(), 1.0f, [&](const Kiln::TextGlyphQuad& q) {
        if (q.size.x > 0)
            boxes.push_back({q.origin + text.GetPosition(), q.size});
    });
    // H, i, the underscore and T give four quads with width; the break's quad has none.
    ASSERT_EQ(boxes.size(), 4u);
    std::vector<int> inkPerBox(boxes.size(), 0);
    int stray = 0;
    for (uint32_t row = 0; row < image.height; ++row)
        for (uint32_t col = 0; col < image.width; ++col)
        {
            // Red below 32 counts as background, which ignores faint antialiased fringes.
            if (image.At(col, row).r < 32)
                continue;
            // Pixel centres with y flipped to point up; a quad's origin is its top edge and its
            // height extends downward.
            const float x = col + 0.5f, y = image.height - row - 0.5f;
            bool inside = false;
            for (size_t i = 0; i < boxes.size(); ++i)
            {
                const auto& [origin, size] = boxes[i];
                // The one-pixel margin on each side allows for filtering that spreads ink just
                // past a quad's edge.
                if (x > origin.x - 1 && x < origin.x + size.x + 1 && y < origin.y + 1 && y > origin.y - size.y - 1)
                {
                    inside = true;
                    ++inkPerBox[i];
                }
            }
            stray += inside ? 0 : 1;
        }
    EXPECT_EQ(stray, 0);
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_GT(inkPerBox[i], 15) << i;
    // The second line starts lower, back at the text's left edge.
    EXPECT_LT(boxes[2].first.y, boxes[0].first.y - 20);
    EXPECT_LT(std::abs(boxes[2].first.x - boxes[0].first.x), 5.0f);
}

TEST_F(TextTest, RotatedTextTurnsAboutItsBoxCentre)
{
    // The second text starts with a break, so its box centre lies below the origin, unlike the
    // first.
    for (const std::string& content : {std::string("Kiln"), std::string("\nKiln")})
    {
        Kiln::Text text("Text/arial.ttf", 30, 0);
        text.SetText(content);
        text.SetPosition({120.0f, 120.0f});

        // Each pose gets its own frame, so each read-back holds one pose only.
        ASSERT_TRUE(myEngine->BeginFrame());
        text.Render();
        const Ink upright = MeasureInk(ReadBackBuffer());

        const float angle = PI / 2.0f;
        text.SetRotation(angle);
        ASSERT_TRUE(myEngine->BeginFrame());
        text.Render();
        const Ink turned = MeasureInk(ReadBackBuffer());

        // The ink turns a quarter turn about the box centre.
        const Kiln::Vector2f centre = Kiln::GetTextBoxCenter(*text.GetFont(), content, 1.0f) + text.GetPosition();
        // A quarter turn anticlockwise maps (dx, dy) to (-dy, dx): ink 10 pixels right of the
        // centre ends 10 pixels above it.
        const double dx = upright.x - centre.x, dy = upright.y - centre.y;
        EXPECT_NEAR(turned.x, centre.x - dy, 1.0) << content;
        EXPECT_NEAR(turned.y, centre.y + dx, 1.0) << content;
        // 20 percent slack, since resampling the turned glyphs changes how many pixels get some
        // ink.
        EXPECT_NEAR(turned.count, upright.count, upright.count * 0.2) << content;
        EXPECT_GT(upright.count, 100);
    }
}

TEST_F(TextTest, AFontBuiltAheadOnAWorkerIsTheFontBuiltWhenAsked)
{
    Kiln::TextService& service = *myEngine->GetTextService();
    // Ends the running frame and begins a new one, so each read-back image holds only this text.
    const auto draw = [&](Kiln::Text& aText) {
        myEngine->EndFrame();
        EXPECT_TRUE(myEngine->BeginFrame());
        aText.Render();
        return ReadBackBuffer();
    };
    std::vector<uint32_t> atlas;
    Image asked;
    {
        Kiln::Text text("Text/arial.ttf", 30, 0);
        ASSERT_NE(text.GetFont(), nullptr);
        text.SetText("Wavy Hj");
        text.SetPosition({40.0f, 150.0f});
        // The pixels are copied, so they outlive the text and its font, which are released at the
        // end of the block.
        atlas = text.GetFont()->myAtlasPixels;
        asked = draw(text);
    }

    // Asked for ahead (the last text is gone, so nothing is cached), and a missing file too.
    service.PrefetchFont("Text/arial.ttf", 30, 0);
    service.PrefetchFont("Text/no_such_font.ttf", 30, 0);
    // A key with no pending build counts as ready at once.
    EXPECT_TRUE(service.IsFontReady("Text/arial.ttf", 14, 0));   // never asked ahead
    // Only a hang fails here; a build takes milliseconds.
    for (int i = 0; i < 6000 && !(service.IsFontReady("Text/arial.ttf", 30, 0) && service.IsFontReady("Text/no_such_font.ttf", 30, 0)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The missing file must become ready too: its failed build finishes like a good one.
    ASSERT_TRUE(service.IsFontReady("Text/arial.ttf", 30, 0));
    ASSERT_TRUE(service.IsFontReady("Text/no_such_font.ttf", 30, 0));

    Kiln::Text ahead("Text/arial.ttf", 30, 0);
    ASSERT_NE(ahead.GetFont(), nullptr);
    ASSERT_NE(ahead.GetFont()->myAtlasTexture, nullptr);
    EXPECT_EQ(Kiln::GetTextureSize(*ahead.GetFont()->myAtlasTexture).x, 1024u);
    // The worker's texels must match the on-demand build's exactly.
    EXPECT_TRUE(ahead.GetFont()->myAtlasPixels == atlas);
    ahead.SetText("Wavy Hj");
    ahead.SetPosition({40.0f, 150.0f});
    const Image drawn = draw(ahead);
    ASSERT_EQ(drawn.width, asked.width);
    // Counts pixels whose red differs between the two back-buffer images.
    int differing = 0;
    for (uint32_t row = 0; row < drawn.height; ++row)
        for (uint32_t col = 0; col < drawn.width; ++col)
            differing += drawn.At(col, row).r != asked.At(col, row).r ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(MeasureInk(drawn).count, 100);

    // The failure found ahead still gives a null font when a text asks for it.
    EXPECT_EQ(Kiln::Text("Text/no_such_font.ttf", 30, 0).GetFont(), nullptr);
}
