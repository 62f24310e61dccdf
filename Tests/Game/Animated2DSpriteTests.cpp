// The flip-book sprite: its frame clock, cells, refused zero settings and its drawing.
#include "GameContentFixture.h"

#include "Animated2DSprite.h"

#include "forge/drawers/SpriteDrawer.h"
#include "forge/graphics/GraphicsEngine.h"
#include "forge/shaders/SpriteShader.h"
#include "forge/texture/TextureManager.h"

#include "Engine/drawers/RenderTestHelpers.h"
#include "Support/AssertionRecorder.h"

#include <limits>

namespace
{
    using Animated2DSpriteDrawing = GameTest::EngineContentTest;
}

TEST(Animated2DSprite, ALongFrameAdvancesSeveralCellsAndKeepsTheRemainder)
{
    Animated2DSprite sprite;
    // An 8 x 8 grid makes each cell 0.125 of the sheet on each axis, and 14 frames fill row 0
    // (eight cells) and the first six cells of row 1.
    sprite.SetRowsAndColumns(8, 8);
    sprite.SetFrames(14);
    // At 30 frames per second a frame lasts 1/30 s, about 0.0333 s, so the 0.02 s update below
    // stays on frame 0.
    sprite.SetFrameRate(30.0f);
    EXPECT_EQ(sprite.GetInstance().myCustomData, Kiln::Vector4<float>(0, 0, 1, 1)) << "the whole sheet before the first update";

    sprite.Update(0.02f);
    EXPECT_EQ(sprite.GetCurrentFrame(), 0u);
    EXPECT_FLOAT_EQ(sprite.GetFrameTimer(), 0.02f);
    // Once updated, the custom data holds the current cell as its top-left and bottom-right
    // corners in sheet units, so frame 0 runs from 0 to 0.125 on both axes.
    EXPECT_EQ(sprite.GetInstance().myCustomData, Kiln::Vector4<float>(0, 0, 0.125f, 0.125f));

    sprite.Update(0.05f); // 0.07 s in all: two frames, about 0.0033 s left
    EXPECT_EQ(sprite.GetCurrentFrame(), 2u);
    // The clock keeps the leftover time rather than dropping it: 0.07 - 2/30 leaves about 0.0033
    // s.
    EXPECT_NEAR(sprite.GetFrameTimer(), 0.07f - 2.0f / 30.0f, 1e-5f);

    // Steps of any size end, on the frame their length gives (16,000,003 periods: 2 + 5 mod 14).
    sprite.SetFrameRate(16.0f);
    // The step is shortened by the time already on the clock, so the counted time totals 1e6 +
    // 3/16 s.
    sprite.Update(1e6f + 3.0f / 16.0f - sprite.GetFrameTimer());
    EXPECT_EQ(sprite.GetCurrentFrame(), 7u);
    // Huge, infinite and NaN steps must still leave a valid frame and a timer in [0, period). The
    // check is written with >= and <, so a NaN timer fails it.
    for (float step : {1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(), std::nanf("")})
    {
        sprite.Update(step);
        EXPECT_LT(sprite.GetCurrentFrame(), 14u);
        EXPECT_TRUE(sprite.GetFrameTimer() >= 0.0f && sprite.GetFrameTimer() < sprite.GetSecondsPerFrame()) << step;
    }
}

TEST(Animated2DSprite, CellsAreReadRowByRowAndTheFrameCountWraps)
{
    Animated2DSprite sprite;
    sprite.SetRowsAndColumns(8, 8);
    sprite.SetFrames(14);
    // At 10 fps a frame lasts 0.1 s. The extra 1e-5 s per update keeps float rounding from leaving
    // any step just short of a frame, so 13 updates reach frame 13.
    sprite.SetFrameRate(10.0f);
    for (int frame = 0; frame < 13; ++frame)
        sprite.Update(0.1f + 1e-5f);
    ASSERT_EQ(sprite.GetCurrentFrame(), 13u);
    // Frame 13: column 5 of row 1.
    EXPECT_EQ(sprite.GetInstance().myCustomData, Kiln::Vector4<float>(0.625f, 0.125f, 0.75f, 0.25f));
    // Only the custom data picks the cell; the texture rectangle stays the whole sheet.
    EXPECT_EQ(sprite.GetInstance().myTextureRect, Kiln::Vector4<float>(0, 0, 1, 1));
    // Frame 13 plus one reaches the count of 14, which wraps to 0.
    sprite.Update(0.1f);
    EXPECT_EQ(sprite.GetCurrentFrame(), 0u);
}

TEST(Animated2DSprite, ZeroCountsAndRatesAreRefusedWithTheirAssertion)
{
    KilnTest::AssertionRecorder assertions;
    Animated2DSprite sprite;
    // Valid values are set first, so the checks below can show that the refused calls left them in
    // place.
    sprite.SetRowsAndColumns(2, 4);
    sprite.SetFrames(5);
    sprite.SetFrameRate(5.0f);

    sprite.SetRowsAndColumns(0, 3);
    sprite.SetFrames(0);
    sprite.SetFrameRate(0.0f);
    // The recorder captures each failed assertion in order instead of stopping the test, so all
    // three refusals run.
    ASSERT_EQ(assertions.myExpressions.size(), 3u);
    EXPECT_EQ(assertions.myExpressions[0],
              "aRowCount != 0u && aColumnCount != 0u && \"Animated2DSprite::SetRowsAndColumns() received an argument with a zero value\"");
    EXPECT_EQ(assertions.myExpressions[1], "aFramesCount != 0u && \"Animated2DSprite::SetFrames() was called with a zero value\"");
    EXPECT_EQ(assertions.myExpressions[2], "someFramesPerSecond != 0.0f && \"Animated2DSprite::SetFrameRate() was called with a zero value\"");
    EXPECT_EQ(sprite.GetRows(), 2u);
    EXPECT_EQ(sprite.GetColumns(), 4u);
    EXPECT_EQ(sprite.GetFrameCount(), 5u);
    // 5 fps kept: 1 / 5 = 0.2 s a frame.
    EXPECT_FLOAT_EQ(sprite.GetSecondsPerFrame(), 0.2f);

    // Negative and infinite rates would make the clock spin for ever: they are kept out as well.
    sprite.SetFrameRate(-5.0f);
    sprite.SetFrameRate(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(sprite.GetSecondsPerFrame(), 0.2f);
    sprite.Update(1.0f);
    // One second at 0.2 s a frame is five steps from frame 0, and 5 mod 5 = 0.
    EXPECT_EQ(sprite.GetCurrentFrame(), 0u) << "five frames of five: back to the first";
}

TEST_F(Animated2DSpriteDrawing, DrawsTheCurrentCellWithItsOwnShaderAtOneCellsSize)
{
    // 4 x 2 cells of 32 x 32: cell k has red 30 k + 15, cell 6 is see-through.
    WriteTexture("sprites/sheet.dds", 128, 64, [](uint32_t x, uint32_t y) {
        // Cells are numbered row by row, four to a row. Pixel (40, 40) is in row 1, column 1,
        // which is cell 5 with red 165.
        const uint32_t cell = (y / 32) * 4 + x / 32;
        // Alpha sits in the top byte and red in the low byte. The highest red, 30 * 7 + 15 = 225,
        // still fits in that byte.
        return cell == 6 ? 0u : (0xff000000u | (30u * cell + 15u));
    });
    Kiln::TextureResource* texture =
        (*myEngine)->GetTextureManager()->GetTexture("sprites/sheet.dds", Kiln::TextureSrgbMode::ForceSrgb, false);

    Animated2DSprite sprite;
    // The sprite comes with its own custom shader, already loaded when it is constructed.
    ASSERT_NE(sprite.GetSharedData().myCustomShader, nullptr);
    EXPECT_TRUE(sprite.GetSharedData().myCustomShader->IsLoaded());
    EXPECT_EQ(sprite.GetSharedData().myCustomShader->GetPixelShaderName(), "shaders/AlphaSpriteShaderPS");
    sprite.SetRowsAndColumns(2, 4);
    sprite.SetTexture(texture);
    // With 2 rows and 4 columns, the 128 x 64 texture gives 32 x 32 cells.
    EXPECT_EQ(sprite.GetInstance().mySize, Kiln::Vector2<float>(32, 32));
    sprite.SetFrames(8);
    // At 1 fps each Update(1.0f) below moves exactly one frame.
    sprite.SetFrameRate(1.0f);
    sprite.SetPivot({0.0f, 0.0f});
    sprite.SetScale({2.0f, 2.0f});
    sprite.SetPosition({100.0f, 120.0f}); // top-left corner; 64 x 64 on screen
    Kiln::SpriteDrawer& drawer = *(*myEngine)->GetGraphicsEngine()->GetSpriteDrawer();

    const auto drawFrame = [&](uint32_t aFrame) {
        // Frames only move forward here, so drawing frame 6 after frame 5 takes a single update.
        while (sprite.GetCurrentFrame() != aFrame)
            sprite.Update(1.0f);
        EXPECT_TRUE((*myEngine)->BeginFrame());
        sprite.Render(drawer);
        SpriteTest::Image image = SpriteTest::ReadBackBuffer();
        (*myEngine)->EndFrame();
        return image;
    };

    const SpriteTest::Image five = drawFrame(5);
    // Red 165 is 30 * 5 + 15. By the points checked, the 64 x 64 quad covers x 100 to 164 and y 56
    // to 120.
    EXPECT_NEAR(five.AtSpritePoint(132.0f, 88.0f).r, 165, 3) << "cell 5";
    EXPECT_NEAR(five.AtSpritePoint(104.0f, 60.0f).r, 165, 3) << "cell 5 fills the quad";
    EXPECT_LT(five.AtSpritePoint(170.0f, 88.0f).r, 5) << "nothing beyond the quad";
    EXPECT_LT(five.AtSpritePoint(132.0f, 50.0f).r, 5) << "nothing below it";

    const SpriteTest::Image six = drawFrame(6);
    // Cell 6 has zero alpha, so the alpha sprite shader leaves the background showing.
    EXPECT_LT(six.AtSpritePoint(132.0f, 88.0f).r, 5) << "the see-through cell leaves the clear colour";
}
