/*
 * Checks FontAtlasBuilder::Build, which rasterises a TrueType face through a FreeType library into
 * a 1024 by 1024 atlas of 32-bit texels and fills per-character glyph records with normalised cell
 * coordinates and pixel metrics. A fixture opens a FreeType library for each test and builds from
 * the font installed beside the executable. The helpers turn a glyph's normalised coordinates back
 * into texel cells and read raw texels, so the tests can check placement, coverage, overlap,
 * outline widening, a full atlas and unreadable files.
 */
#include "forge/text/FontAtlasBuilder.h"
#include "forge/text/InternalTextAndFontData.h"

#include "Platform/runtime/Paths.h"
#include "Support/UniqueTempFolder.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <memory>

namespace
{
    using Kiln::InternalTextAndFontData;
    namespace FontAtlasBuilder = Kiln::FontAtlasBuilder;

    // The font the build installs for the game ("Text/arial.ttf" under the engine assets).
    std::string GameFontPath()
    {
        // The path is taken from the executable's folder, not the working directory, so the test
        // finds the same file from any folder.
        return (Plat::Runtime::ExecutableDirectory() / "assets/engine/Text/arial.ttf").string();
    }

    class FontAtlasBuilderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // FreeType returns zero on success; a fatal failure in SetUp skips the test body, so
            // Build never gets an uninitialised library.
            ASSERT_EQ(FT_Init_FreeType(&myLibrary), 0);
            ASSERT_TRUE(std::filesystem::exists(GameFontPath())) << GameFontPath();
        }
        void TearDown() override { FT_Done_FreeType(myLibrary); }

        // A failed build fails the test without stopping it, and the font is still returned so
        // later checks see its empty records.
        std::unique_ptr<InternalTextAndFontData> Build(uint32_t aSize, uint8_t anOutline)
        {
            auto font = std::make_unique<InternalTextAndFontData>();
            EXPECT_TRUE(FontAtlasBuilder::Build(myLibrary, GameFontPath(), aSize, anOutline, *font));
            return font;
        }

        FT_Library myLibrary = nullptr;
    };

    struct Cell
    {
        int left, top, right, bottom; // texels, right and bottom exclusive
    };

    Cell CellOf(const Kiln::Glyph& g)
    {
        // Coordinates are fractions of the 1024-texel side; adding 0.5 before truncating rounds to
        // the nearest texel, so 0.0097 * 1024 = 9.93 becomes 10.
        return {static_cast<int>(g.uLeft * 1024.0f + 0.5f), static_cast<int>(g.vTop * 1024.0f + 0.5f),
                static_cast<int>(g.uRight * 1024.0f + 0.5f), static_cast<int>(g.vBottom * 1024.0f + 0.5f)};
    }

    // Zero width or height means no bitmap, as for a space or a character that did not fit, so
    // there is no cell to compare.
    bool HasArea(const Kiln::Glyph& g) { return g.width > 0 && g.height > 0; }

    uint32_t Texel(const InternalTextAndFontData& aFont, int x, int y)
    {
        // Texels are stored row by row, 1024 per row; the row index is widened to size_t before
        // multiplying.
        return aFont.myAtlasPixels[static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)];
    }

    // How many pairs of the characters 32 to 255 share a texel of their cells.
    int OverlappingCells(const InternalTextAndFontData& aFont)
    {
        // d starts at c + 1, so each unordered pair is counted once; the inner loop's condition
        // skips every pair whose first glyph has no area.
        int overlaps = 0;
        for (int c = 32; c < 256; ++c)
            for (int d = c + 1; d < 256 && HasArea(aFont.myGlyphs[size_t(c)]); ++d)
            {
                const Cell a = CellOf(aFont.myGlyphs[size_t(c)]), b = CellOf(aFont.myGlyphs[size_t(d)]);
                // Half-open rectangles overlap when each starts before the other ends on both
                // axes, so cells that only touch do not count.
                overlaps += HasArea(aFont.myGlyphs[size_t(d)]) && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom ? 1 : 0;
            }
        return overlaps;
    }

    TEST_F(FontAtlasBuilderTest, PacksPrintableCharactersIntoSeparateInkedCells)
    {
        const auto font = Build(14, 0);
        // The atlas side is 1024 whatever the font size.
        EXPECT_EQ(font->myAtlasWidth, 1024u);
        EXPECT_EQ(font->myAtlasHeight, 1024u);
        EXPECT_EQ(font->myFontSize, 14u);
        ASSERT_EQ(font->myAtlasPixels.size(), 1024u * 1024u);

        // Records for codes below 32 or above 255 are never filled and stay zero.
        for (int c = 0; c < 1024; ++c)
        {
            const Kiln::Glyph& g = font->myGlyphs[static_cast<size_t>(c)];
            if (c < 32 || c > 255)
            {
                EXPECT_EQ(g.width, 0) << c;
                EXPECT_EQ(g.uRight, 0.0f) << c;
                EXPECT_EQ(g.character, 0) << c;
            }
        }

        int inked = 0;
        // 33 to 126 are the printable ASCII characters other than space, and this face draws every
        // one.
        for (int c = 33; c < 127; ++c)
        {
            const Kiln::Glyph& g = font->myGlyphs[static_cast<size_t>(c)];
            ASSERT_TRUE(HasArea(g)) << char(c);
            EXPECT_EQ(g.character, c);
            const Cell cell = CellOf(g);
            EXPECT_EQ(cell.right - cell.left, g.width);
            EXPECT_EQ(cell.bottom - cell.top, g.height);
            // The ink scan below starts one column left of the cell, which needs left to be at
            // least 1.
            EXPECT_GE(cell.left, 1);
            EXPECT_LE(cell.right, 1024);
            EXPECT_LE(cell.bottom, 1024);
            // Coverage lies in the cell (a bitmap with an empty first column/row shifts one texel up-left).
            bool ink = false;
            for (int y = cell.top - 1; y < cell.bottom; ++y)
                for (int x = cell.left - 1; x < cell.right; ++x)
                    ink = ink || (Texel(*font, x, y) >> 24) != 0;
            EXPECT_TRUE(ink) << char(c);
            inked += ink ? 1 : 0;
        }
        // All 94 characters from 33 to 126 hold ink.
        EXPECT_EQ(inked, 126 - 33 + 1);
        EXPECT_EQ(OverlappingCells(*font), 0);

        // Glyph texels are grey levels with alpha equal to the coverage.
        const Cell a = CellOf(font->myGlyphs['A']);
        uint32_t brightest = 0;
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x)
                brightest = std::max(brightest, Texel(*font, x, y));
        // A fully covered texel is white with full alpha, all four bytes at 0xFF.
        EXPECT_EQ(brightest, 0xFFFFFFFFu);

        // Everything far from every cell stays empty.
        EXPECT_EQ(Texel(*font, 1023, 1023), 0u);
        EXPECT_EQ(Texel(*font, 0, 0), 0u);
    }

    TEST_F(FontAtlasBuilderTest, SizesAtOneHundredDotsPerInchAndMeasuresSpaceAndLines)
    {
        const auto font = Build(30, 0);
        // 30 points at 100 dpi: an em of 41.7 pixels; a capital H is about 0.72 em tall.
        const Kiln::Glyph& h = font->myGlyphs['H'];
        // 41.7 pixels per em times 0.716 is about 29.8 pixels, and the measured height must lie
        // within 2 of it.
        EXPECT_NEAR(h.height, 30.0 * 100.0 / 72.0 * 0.716, 2.0);
        // H sits on the baseline, so the distance from baseline to bitmap top equals its height.
        EXPECT_EQ(h.topBearing, h.height);
        EXPECT_GT(h.horizontalAdvance, h.width);
        // Only horizontal layout is measured, so no vertical advance is set.
        EXPECT_EQ(h.verticalAdvance, 0);
        // A quarter of the width of 'x' in pixels.
        const Kiln::Glyph& x = font->myGlyphs['x'];
        // For example, an x 16 pixels wide gives a space width near 4.
        EXPECT_NEAR(font->mySpaceWidth, x.width / 4.0, 1.0);
        EXPECT_GT(font->mySpaceWidth, 0);
        // A space has an advance but no bitmap.
        const Kiln::Glyph& space = font->myGlyphs[' '];
        EXPECT_EQ(space.width, 0);
        EXPECT_EQ(space.height, 0);
        EXPECT_GT(space.horizontalAdvance, 0);
        EXPECT_EQ(space.character, ' ');
        // (ascender - descender) in design units, shifted right by 6: 2288 >> 6 for this face.
        EXPECT_FLOAT_EQ(font->myLineHeight, 35.0f);
        // Descenders reach below the baseline.
        EXPECT_LT(font->myGlyphs['g'].topBearing, font->myGlyphs['g'].height);
    }

    TEST_F(FontAtlasBuilderTest, OutlineWidensCellsAndDrawsBlackBorder)
    {
        const auto plain = Build(30, 0);
        const auto outlined = Build(30, 2);
        const Kiln::Glyph& a = plain->myGlyphs['O'];
        const Kiln::Glyph& b = outlined->myGlyphs['O'];
        // An outline of 2 adds 2 texels on every side, so width and height each grow by 2 * 2 = 4.
        EXPECT_EQ(b.width, a.width + 4);
        EXPECT_EQ(b.height, a.height + 4);

        // The outline is black with coverage in alpha; the fill is grey on top of it.
        const Cell cell = CellOf(b);
        int black = 0, grey = 0;
        for (int y = cell.top - 1; y < cell.bottom; ++y)
        {
            for (int x = cell.left - 1; x < cell.right; ++x)
            {
                const uint32_t t = Texel(*outlined, x, y);
                // An outline texel has non-zero alpha and all three colour bytes zero; a fill
                // texel has its lowest byte at full value.
                if ((t >> 24) != 0 && (t & 0xFFFFFFu) == 0)
                    ++black;
                if ((t & 0xFFu) == 0xFFu)
                    ++grey;
            }
        }
        EXPECT_GT(black, 20);
        EXPECT_GT(grey, 20);
        // Left column of the cell: only outline, no fill (the fill starts 2 texels in).
        bool fillInLeftColumn = false;
        for (int y = cell.top; y < cell.bottom; ++y)
            fillInLeftColumn = fillInLeftColumn || (Texel(*outlined, cell.left, y) & 0xFFu) != 0;
        EXPECT_FALSE(fillInLeftColumn);
    }

    TEST_F(FontAtlasBuilderTest, WideOutlinesNeverShareTexels)
    {
        // An outline of 6 widens each cell by 12 texels, and the cells must still be spaced so no
        // two share a texel.
        EXPECT_EQ(OverlappingCells(*Build(20, 6)), 0);
    }

    TEST_F(FontAtlasBuilderTest, FullAtlasSkipsWhatNoLongerFits)
    {
        // At 160 points with an outline of 3 the cells are too large for one atlas to hold every
        // character from 33 to 255.
        const auto font = Build(160, 3);
        int placed = 0, skipped = 0;
        for (int c = 33; c < 256; ++c)
        {
            const Kiln::Glyph& g = font->myGlyphs[static_cast<size_t>(c)];
            // A placed glyph must end inside the atlas, with coordinates at most 1.
            if (HasArea(g))
            {
                ++placed;
                EXPECT_LE(g.uRight, 1.0f);
                EXPECT_LE(g.vBottom, 1.0f);
            }
            else if (g.character == 0)
            {
                // A skipped glyph has character 0 and its record stays zeroed, advance included.
                ++skipped;
                EXPECT_EQ(g.uLeft, 0.0f);
                EXPECT_EQ(g.horizontalAdvance, 0);
            }
        }
        // Loose bounds: they only show that some glyphs were placed and some were skipped.
        EXPECT_GT(placed, 10);
        EXPECT_GT(skipped, 10);
    }

    TEST_F(FontAtlasBuilderTest, UnreadableFontsFail)
    {
        InternalTextAndFontData font;
        const KilnTest::UniqueTempFolder folder("font");
        // A missing file, an empty path and a file of plain text must each make Build return
        // false.
        for (const std::string& path : {std::string("/nonexistent/arial.ttf"), std::string(), folder.WriteFile("broken.ttf", "this is not a font").string()})
            EXPECT_FALSE(FontAtlasBuilder::Build(myLibrary, path, 14, 0, font)) << path;
    }
}
