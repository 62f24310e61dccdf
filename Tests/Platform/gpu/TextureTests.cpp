// Textures: uploads top row first, formats (RGBA8, BGRA8, sRGB, BC, single-channel, float),
// mips, arrays, cubes, dynamic maps, updates, copies, render-to-texture, depth reads and
// the sampler register mapping.
#include "PixelExpectations.h"
#include "Support/GpuTestContext.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

using namespace Plat::Gpu;
using KilnTest::GpuTest;
using KilnTest::Rgba8;
using KilnTest::TextureDesc;

namespace
{
    // A full-screen triangle from the vertex index; uv (0, 0) at the top-left pixel.
    const char* const theFullScreenVs = R"(#version 450
out vec2 vUv;
void main()
{
    vec2 uv = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = uv;
    gl_Position = vec4(uv * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";

    // A pixel shader writing anExpression of aSampler, declared at t1.
    std::string SamplePs(const std::string& aSampler, const std::string& anExpression)
    {
        // The sampler sits at binding 1, the unit that DrawSampled fills from register t1, so
        // every shader built here reads the first view it is given.
        return "#version 450\nlayout(binding = 1) uniform " + aSampler + ";\nin vec2 vUv;\nout vec4 outColour;\nvoid main() { outColour = " +
               anExpression + "; }\n";
    }

    // This is the plain 2D lookup used by draws that need no other expression.
    const std::string theSample2dPs = SamplePs("sampler2D colourTexture", "texture(colourTexture, vUv)");


    // Before each test this fixture holds a full-screen vertex shader and a point-filtering
    // sampler, and the back buffer is black.
    class TextureTest : public GpuTest
    {
    protected:
        void SetUp() override
        {
            // The base SetUp creates myGpu, which every step below uses.
            GpuTest::SetUp();
            myVs = myGpu->VertexShader(theFullScreenVs);
            ASSERT_NE(myVs, nullptr);
            // Only the filter is set and the other fields keep their defaults. The sampler test
            // reads green through this sampler at u = 1.25, so it clamps.
            SamplerDesc point;
            point.filter = Filter::MinMagMipPoint;
            myPointClamp = myGpu->Device().CreateSamplerState(point);
            ASSERT_NE(myPointClamp, nullptr);
            const float black[4] = {0, 0, 0, 1};
            // Each test starts from a known black back buffer.
            myGpu->Context().ClearRenderTargetView(&myGpu->PlainView(), black);
        }

        // One initial data block fills level 0. A null someData creates the texture with no
        // contents, which the dynamic case relies on.
        std::shared_ptr<Texture2D> MakeTexture(Format aFormat, uint32_t aWidth, uint32_t aHeight, const void* someData, uint32_t aPitch,
                                               Usage aUsage = Usage::Immutable)
        {
            Texture2DDesc desc = TextureDesc(aWidth, aHeight, aFormat);
            desc.usage = aUsage;
            // Only dynamic textures get CPU write access, so that Map can write them.
            desc.cpuAccessFlags = aUsage == Usage::Dynamic ? uint32_t{CpuAccess::Write} : 0u;
            SubresourceData data{someData, aPitch, 0};
            return myGpu->Device().CreateTexture2D(desc, someData ? &data : nullptr);
        }

        // Makes an immutable texture and draws it over the whole back buffer.
        std::shared_ptr<Texture2D> DrawTexture(Format aFormat, uint32_t aWidth, uint32_t aHeight, const void* someData, uint32_t aPitch)
        {
            auto texture = MakeTexture(aFormat, aWidth, aHeight, someData, aPitch);
            // EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in
            // functions returning void. On failure the view is null too, and the draw still runs.
            EXPECT_NE(texture, nullptr);
            auto view = texture ? myGpu->Device().CreateShaderResourceView(texture.get()) : nullptr;
            EXPECT_NE(view, nullptr);
            DrawSampled(theSample2dPs, view.get());
            return texture;
        }

        // An ASSERT failure here ends only this helper, and the test goes on.
        void ExpectBytes(Texture2D* aResource, uint32_t aSubresource, const std::vector<uint8_t>& someExpected)
        {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(myGpu->Context().ReadSubresource(aResource, aSubresource, bytes));
            EXPECT_EQ(bytes, someExpected);
        }

        // Draws the whole back buffer with aPixelShader sampling aView at t1 (and t2) with s0.
        void DrawSampled(const std::string& aPixelShader, ShaderResourceView* aView, SamplerState* aSampler = nullptr,
                         RenderTargetView* aTarget = nullptr)
        {
            // A null sampler falls back to myPointClamp.
            DrawSampled(aPixelShader, std::vector<ShaderResourceView*>{aView}, std::vector<SamplerState*>{aSampler ? aSampler : myPointClamp.get()},
                        aTarget);
        }
        // The same with views from t1 on and samplers from s0 on.
        void DrawSampled(const std::string& aPixelShader, std::vector<ShaderResourceView*> someViews, std::vector<SamplerState*> someSamplers,
                         RenderTargetView* aTarget = nullptr)
        {
            // If the shader does not build, the ASSERT returns from this helper before anything is
            // bound.
            auto ps = myGpu->PixelShader(aPixelShader);
            ASSERT_NE(ps, nullptr);
            DeviceContext& context = myGpu->Context();
            // The default target is the plain view of the back buffer.
            myGpu->BindTarget(aTarget ? aTarget : &myGpu->PlainView());
            // There is no input layout or vertex buffer, because the vertex shader builds the
            // triangle from gl_VertexID alone.
            context.IASetInputLayout(nullptr);
            context.IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
            context.VSSetShader(myVs.get());
            context.PSSetShader(ps.get());
            // Views fill slots from 1 upward to match the shaders' binding numbers, and samplers
            // fill slots from 0.
            context.PSSetShaderResources(1, static_cast<uint32_t>(someViews.size()), someViews.data());
            context.PSSetSamplers(0, static_cast<uint32_t>(someSamplers.size()), someSamplers.data());
            // Vertex IDs 0, 1 and 2 give uv (0, 0), (2, 0) and (0, 2) and clip positions (-1, 1),
            // (3, 1) and (-1, -3). That one triangle covers the whole target, with uv running from
            // 0 to 1 across it.
            context.Draw(3, 0);
        }

        std::shared_ptr<VertexShader> myVs;
        std::shared_ptr<SamplerState> myPointClamp;
    };
}

TEST_F(TextureTest, Rgba8AndBgra8UploadTopRowFirstInTheirChannelOrder)
{
    // 2 x 2: red, green / blue, white.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // Row pitch 8 is two texels of 4 bytes. Stretched over 64 x 64, each texel covers a 32 x 32
    // quarter, so (10, 10) lies in texel (0, 0) and (50, 50) in texel (1, 1). Red at the top left
    // shows the first data row is the top.
    auto texture = DrawTexture(Format::R8G8B8A8_UNORM, 2, 2, texels, 8);
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 10), 255, 0, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(50, 10), 0, 255, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 50), 0, 0, 255, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(50, 50), 255, 255, 255, 255);
    // Reading back returns the bytes in the order they were uploaded.
    ExpectBytes(texture.get(), 0, std::vector<uint8_t>(std::begin(texels), std::end(texels)));
    const uint8_t bgra[] = {0, 0, 255, 255, 255, 0, 0, 128};   // red, then blue with alpha 128
    // The bytes go blue, green, red, alpha, so {0, 0, 255, 255} decodes as red. With one row, any
    // y samples it.
    texture = DrawTexture(Format::B8G8R8A8_UNORM, 2, 1, bgra, 8);
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 30), 255, 0, 0, 255);
    // The texel's alpha of 128 is written into the back buffer.
    EXPECT_PIXEL(myGpu->BackBufferPixel(50, 30), 0, 0, 255, 128);
    ExpectBytes(texture.get(), 0, std::vector<uint8_t>(std::begin(bgra), std::end(bgra)));
}

TEST_F(TextureTest, SrgbTexturesDecodeToLinearWhenSampled)
{
    const uint8_t texels[] = {188, 188, 188, 188};
    // A 1 x 1 texture gives every pixel the same texel.
    DrawTexture(Format::R8G8B8A8_UNORM_SRGB, 1, 1, texels, 4);
    // sRGB 188 is linear 0.5; alpha is not encoded.
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 128, 128, 128, 188);

    // Both views of one typeless texture: the sRGB one decodes, the plain one does not.
    SubresourceData data{texels, 4, 0};
    auto typeless = myGpu->Device().CreateTexture2D(TextureDesc(1, 1, Format::R8G8B8A8_TYPELESS), &data);
    ASSERT_NE(typeless, nullptr);
    EXPECT_EQ(myGpu->Device().CreateShaderResourceView(typeless.get()), nullptr);   // a typeless view is refused
    ShaderResourceViewDesc plainDesc;
    plainDesc.format = Format::R8G8B8A8_UNORM;
    // With a plain format the raw byte comes through as 188.
    auto plain = myGpu->Device().CreateShaderResourceView(typeless.get(), &plainDesc);
    ASSERT_NE(plain, nullptr);
    DrawSampled(theSample2dPs, plain.get());
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 188, 188, 188, 188);
    ShaderResourceViewDesc srgbDesc;
    srgbDesc.format = Format::R8G8B8A8_UNORM_SRGB;
    auto srgbView = myGpu->Device().CreateShaderResourceView(typeless.get(), &srgbDesc);
    ASSERT_NE(srgbView, nullptr);
    DrawSampled(theSample2dPs, srgbView.get());
    // The same byte is decoded, 188 to 0.5, which is written as 128.
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 128, 128, 128, 188);
}

TEST_F(TextureTest, Bc1BlockDecodesTopRowFirstAndEveryBlockFormatCanBeCreated)
{
    ASSERT_TRUE(myGpu->Device().IsFormatSupported(Format::BC1_UNORM));
    // colour0 red (565 0xF800), colour1 blue (0x001F); rows 0-1 use index 0, rows 2-3 index 1.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x55, 0x55};
    // One 4 x 4 block is 8 bytes, so the row pitch is one block row. Each texel row covers 16
    // screen rows, so y 4 falls in the first row and y 60 in the last.
    auto texture = DrawTexture(Format::BC1_UNORM, 4, 4, block, 8);
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 4), 255, 0, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 60), 0, 0, 255, 255);
    ExpectBytes(texture.get(), 0, std::vector<uint8_t>(std::begin(block), std::end(block)));

    // Every block format can be created, viewed and read back.
    const uint8_t blocks[16 * 4] = {};
    for (Format format : {Format::BC1_UNORM, Format::BC1_UNORM_SRGB, Format::BC2_UNORM, Format::BC2_UNORM_SRGB, Format::BC3_UNORM,
                          Format::BC3_UNORM_SRGB, Format::BC4_UNORM, Format::BC4_SNORM, Format::BC5_UNORM, Format::BC5_SNORM,
                          Format::BC6H_UF16, Format::BC6H_SF16, Format::BC7_UNORM, Format::BC7_UNORM_SRGB})
    {
        // SCOPED_TRACE tags any failure in this iteration with the format's name.
        SCOPED_TRACE(FormatName(format));
        EXPECT_TRUE(myGpu->Device().IsFormatSupported(format));
        // An 8 x 4 texture is two blocks side by side, and RowPitch gives the bytes of that one
        // block row. The 64 zero bytes cover two blocks of any of these formats.
        texture = MakeTexture(format, 8, 4, blocks, RowPitch(format, 8));
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(myGpu->Device().CreateShaderResourceView(texture.get()), nullptr);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(myGpu->Context().ReadSubresource(texture.get(), 0, bytes));
        // Level 0 holds two blocks, hence twice BlockBytes.
        EXPECT_EQ(bytes.size(), 2u * BlockBytes(format));
    }
}

TEST_F(TextureTest, SingleChannelAndFloatFormatsSample)
{
    const uint8_t r8[] = {51};
    // Red takes 51, the missing green and blue read 0, and the missing alpha reads 1, shown as
    // 255.
    DrawTexture(Format::R8_UNORM, 1, 1, r8, 1);
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 51, 0, 0, 255);
    const float r32[] = {0.75f};
    DrawTexture(Format::R32_FLOAT, 1, 1, r32, 4);
    // 0.75 * 255 = 191.25, which is stored as 191.
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 191, 0, 0, 255);
    const uint16_t r16f[] = {0x3800};   // 0.5 as a half float
    DrawTexture(Format::R16_FLOAT, 1, 1, r16f, 2);
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 128, 0, 0, 255);
    const float rgba32f[] = {0.0f, 0.25f, 1.0f, 0.5f};
    DrawTexture(Format::R32G32B32A32_FLOAT, 1, 1, rgba32f, 16);
    // 0.25 * 255 = 63.75, which rounds to 64, and 0.5 * 255 = 127.5, which rounds to 128.
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 0, 64, 255, 128);
    const uint8_t bgrx[] = {255, 0, 0, 7};   // blue; the X byte is not alpha
    DrawTexture(Format::B8G8R8X8_UNORM, 1, 1, bgrx, 4);
    // The X byte's 7 is ignored, and alpha reads 255.
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 0, 0, 255, 255);
}

TEST_F(TextureTest, MipLevelsHoldTheirOwnDataAndViewsPickThem)
{
    // 4 x 4, three levels: red, green, blue.
    std::vector<uint8_t> level0(4 * 4 * 4), level1(2 * 2 * 4), level2(4);
    // Byte 0 is red and byte 3 alpha, so level 0 is opaque red. Level 1 sets byte 1 instead, which
    // makes it green.
    for (size_t i = 0; i < level0.size(); i += 4) { level0[i] = 255; level0[i + 3] = 255; }
    for (size_t i = 0; i < level1.size(); i += 4) { level1[i + 1] = 255; level1[i + 3] = 255; }
    level2 = {0, 0, 255, 255};
    Texture2DDesc desc = TextureDesc(4, 4, Format::R8G8B8A8_UNORM);
    desc.mipLevels = 0;   // full chain
    // Row pitches 16, 8 and 4 are the widths 4, 2 and 1 times 4 bytes.
    const SubresourceData data[3] = {{level0.data(), 16, 0}, {level1.data(), 8, 0}, {level2.data(), 4, 0}};
    auto texture = myGpu->Device().CreateTexture2D(desc, data);
    ASSERT_NE(texture, nullptr);
    // A mipLevels of 0 in the desc asks for the full chain: 4, 2 and 1 make three levels.
    EXPECT_EQ(texture->GetDesc().mipLevels, 3u);
    // In a one-slice texture, subresource 1 is mip level 1.
    ExpectBytes(texture.get(), 1, level1);

    ShaderResourceViewDesc viewDesc;
    viewDesc.format = Format::R8G8B8A8_UNORM;
    viewDesc.mostDetailedMip = 2;
    auto view = myGpu->Device().CreateShaderResourceView(texture.get(), &viewDesc);
    ASSERT_NE(view, nullptr);
    DrawSampled(theSample2dPs, view.get());
    // The view starts at level 2, so even its most detailed sample is blue.
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 0, 0, 255, 255);

    auto whole = myGpu->Device().CreateShaderResourceView(texture.get());
    // textureLod picks level 1 from the full view, which is green.
    DrawSampled(SamplePs("sampler2D colourTexture", "textureLod(colourTexture, vUv, 1.0)"), whole.get());
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 0, 255, 0, 255);
}

TEST_F(TextureTest, CubeFacesAreSampledByDirectionAndArraySlicesByLayer)
{
    // Six 2 x 2 faces; on each face the top row is the face's colour, the bottom row black.
    const uint8_t colours[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                   {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    std::vector<std::vector<uint8_t>> faces(6, std::vector<uint8_t>(16, 0));
    SubresourceData data[6];
    for (int face = 0; face < 6; ++face)
    {
        // Bytes 0 to 7 are the top row's two texels.
        std::memcpy(&faces[face][0], colours[face], 4);
        std::memcpy(&faces[face][4], colours[face], 4);
        // The bottom row stays 0 except for its alpha bytes 11 and 15, so it reads as opaque
        // black.
        faces[face][11] = 255;
        faces[face][15] = 255;
        // Row pitch 8 is 2 texels times 4 bytes.
        data[face] = {faces[face].data(), 8, 0};
    }
    Texture2DDesc desc = TextureDesc(2, 2, Format::R8G8B8A8_UNORM);
    desc.arraySize = 6;
    // Six slices with the cube flag make a cube texture, and a view made with no description
    // becomes a cube view.
    desc.miscFlags = ResourceMisc::TextureCube;
    auto cube = myGpu->Device().CreateTexture2D(desc, data);
    ASSERT_NE(cube, nullptr);
    auto view = myGpu->Device().CreateShaderResourceView(cube.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDesc().viewDimension, SrvDimension::TextureCube);

    // Left half of the screen looks along +X slightly up, right half along -Y.
    DrawSampled(SamplePs("samplerCube environment", "texture(environment, vUv.x < 0.5 ? vec3(1.0, 0.5, 0.1) : vec3(0.1, -1.0, -0.5))"),
                view.get());
    // +X (face 0): upward direction reads the top row, red.
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 30), 255, 0, 0, 255);
    // -Y (face 3): z -0.5 reads the face's bottom row (-Y faces have +z at the top), black.
    EXPECT_PIXEL(myGpu->BackBufferPixel(50, 30), 0, 0, 0, 255);
    // CalcSubresource(0, 4, 1) addresses level 0 of slice 4 in a texture with one level, checked
    // against the data given for face 4.
    ExpectBytes(cube.get(), CalcSubresource(0, 4, 1), faces[4]);

    // A two-slice array is sampled by layer.
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    desc = TextureDesc(1, 1, Format::R8G8B8A8_UNORM);
    desc.arraySize = 2;
    const SubresourceData layers[2] = {{red, 4, 0}, {green, 4, 0}};
    auto array = myGpu->Device().CreateTexture2D(desc, layers);
    ASSERT_NE(array, nullptr);
    view = myGpu->Device().CreateShaderResourceView(array.get());
    ASSERT_NE(view, nullptr);
    // Two slices without the cube flag give an array view.
    EXPECT_EQ(view->GetDesc().viewDimension, SrvDimension::Texture2DArray);
    // Layer 1 holds green.
    DrawSampled(SamplePs("sampler2DArray layers", "texture(layers, vec3(vUv, 1.0))"), view.get());
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 0, 255, 0, 255);

    // A single-slice 2D view of slice 0.
    const ShaderResourceViewDesc sliceDesc{.format = Format::R8G8B8A8_UNORM, .viewDimension = SrvDimension::Texture2DArray, .firstArraySlice = 1,
                                           .arraySize = 1};
    auto slice = myGpu->Device().CreateShaderResourceView(array.get(), &sliceDesc);
    ASSERT_NE(slice, nullptr);
    DrawSampled(SamplePs("sampler2DArray layers", "texture(layers, vec3(vUv, 0.0))"), slice.get());
    // The view starts at firstArraySlice 1, so its layer 0 is the texture's slice 1, which is
    // green.
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 0, 255, 0, 255);
}

TEST_F(TextureTest, DynamicTextureMapDiscardReplacesTheTexels)
{
    // As a video frame texture: sRGB, dynamic, written every frame.
    auto texture = MakeTexture(Format::R8G8B8A8_UNORM_SRGB, 4, 2, nullptr, 0, Usage::Dynamic);
    ASSERT_NE(texture, nullptr);
    auto view = myGpu->Device().CreateShaderResourceView(texture.get());
    DeviceContext& context = myGpu->Context();
    // Two rounds show that each WriteDiscard replaces what the previous one wrote.
    for (const uint8_t value : {188, 255})
    {
        MappedSubresource mapped;
        ASSERT_TRUE(context.Map(texture.get(), 0, MapType::WriteDiscard, 0, &mapped));
        // Row pitch 16 is 4 texels times 4 bytes.
        EXPECT_EQ(mapped.rowPitch, 16u);
        for (uint32_t row = 0; row < 2; ++row)
            std::memset(static_cast<uint8_t*>(mapped.data) + row * mapped.rowPitch, row == 0 ? value : 0, 16);
        context.Unmap(texture.get(), 0);
        DrawSampled(theSample2dPs, view.get());
        // sRGB decoding turns 188 into 128 and leaves 255 as 255. Alpha is not encoded, so it
        // shows value itself.
        const int linear = value == 188 ? 128 : 255;
        EXPECT_PIXEL(myGpu->BackBufferPixel(30, 10), linear, linear, linear, value);
        // The bottom half samples row 1, so every channel is zero.
        EXPECT_PIXEL(myGpu->BackBufferPixel(30, 50), 0, 0, 0, 0);
    }
    MappedSubresource mapped;
    // A texture with only CPU write access refuses Map for read.
    EXPECT_FALSE(context.Map(texture.get(), 0, MapType::Read, 0, &mapped));
    // Map refuses subresource 1 of this texture.
    EXPECT_FALSE(context.Map(texture.get(), 1, MapType::WriteDiscard, 0, &mapped));
}

TEST_F(TextureTest, UpdateSubresourceWritesABoxWithItsRowPitch)
{
    // The texture has no initial data, so the zero upload sets all 16 bytes to make the expected
    // result known.
    auto texture = myGpu->Device().CreateTexture2D(TextureDesc(4, 4, Format::R8_UNORM));
    ASSERT_NE(texture, nullptr);
    const std::vector<uint8_t> zeros(16, 0);
    // R8 has one byte per texel, so the row pitch is 4.
    myGpu->Context().UpdateSubresource(texture.get(), 0, nullptr, zeros.data(), 4, 0);
    // A 2 x 2 box at (1, 2) from rows 8 bytes apart.
    const uint8_t source[] = {10, 11, 0, 0, 0, 0, 0, 0, 20, 21};
    // The fields are left, top, front, right, bottom and back: columns 1 and 2 and rows 2 and 3,
    // with right and bottom exclusive.
    const Box box{1, 2, 0, 3, 4, 1};
    // With a pitch of 8, the box's first row comes from source[0] and source[1] and its second
    // from source[8] and source[9]. The bytes between are skipped.
    myGpu->Context().UpdateSubresource(texture.get(), 0, &box, source, 8, 0);
    // Row 2 (bytes 8 to 11) becomes 0, 10, 11, 0, and row 3 (bytes 12 to 15) becomes 0, 20, 21, 0.
    ExpectBytes(texture.get(), 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 11, 0, 0, 20, 21, 0});
}

TEST_F(TextureTest, AtlasUpdatedThenMipmapped)
{
    // A 1024 x 1024 glyph atlas: full mip chain, render target + shader resource, generate-mips.
    Texture2DDesc desc = TextureDesc(1024, 1024, Format::R8G8B8A8_UNORM, Bind::ShaderResource | Bind::RenderTarget);
    desc.mipLevels = 0;
    desc.miscFlags = ResourceMisc::GenerateMips;
    auto atlas = myGpu->Device().CreateTexture2D(desc);
    ASSERT_NE(atlas, nullptr);
    // 1024 halves ten times to reach 1, so the full chain has 11 levels.
    EXPECT_EQ(atlas->GetDesc().mipLevels, 11u);
    // Left half white, right half black.
    std::vector<uint32_t> texels(1024 * 1024);
    for (size_t y = 0; y < 1024; ++y)
        std::fill_n(&texels[y * 1024], 512, 0xFFFFFFFFu);
    // Row pitch 4096 is 1024 texels times 4 bytes.
    myGpu->Context().UpdateSubresource(atlas.get(), 0, nullptr, texels.data(), 4096, 0);
    auto view = myGpu->Device().CreateShaderResourceView(atlas.get());
    ASSERT_NE(view, nullptr);
    // GenerateMips fills levels 1 to 10 from level 0.
    myGpu->Context().GenerateMips(view.get());
    std::vector<uint8_t> bytes;
    // Level 10 is 1 x 1, 4 bytes. Half white and half black averages to about 128.
    ASSERT_TRUE(myGpu->Context().ReadSubresource(atlas.get(), 10, bytes));
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_NEAR(bytes[0], 128, 2);
    // Level 9 is 2 x 2. The two halves meet between its columns, so its left texel stays white and
    // its right texel black.
    ASSERT_TRUE(myGpu->Context().ReadSubresource(atlas.get(), 9, bytes));
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[4], 0);

    // Without the generate-mips flag nothing is generated.
    desc.miscFlags = 0;
    desc.bindFlags = Bind::ShaderResource;
    // This is the same chain without the generate-mips flag, bound only as a shader resource.
    auto plain = myGpu->Device().CreateTexture2D(desc);
    auto plainView = myGpu->Device().CreateShaderResourceView(plain.get());
    myGpu->Context().UpdateSubresource(plain.get(), 0, nullptr, texels.data(), 4096, 0);
    myGpu->Context().GenerateMips(plainView.get());
    ASSERT_TRUE(myGpu->Context().ReadSubresource(plain.get(), 10, bytes));
    // Level 10 is expected to read 0, as nothing wrote it.
    EXPECT_EQ(bytes[0], 0);
}

TEST_F(TextureTest, CopyResourceToStagingThenMapRead)
{
    const uint8_t texels[] = {1, 2, 3, 4, 5, 6, 7, 8};
    Texture2DDesc desc = TextureDesc(2, 1, Format::R8G8B8A8_UNORM);
    SubresourceData data{texels, 8, 0};
    auto source = myGpu->Device().CreateTexture2D(desc, &data);
    // The staging copy has no bind flags and CPU read access, and only the copy fills it.
    desc.usage = Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccessFlags = CpuAccess::Read;
    auto staging = myGpu->Device().CreateTexture2D(desc);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(staging, nullptr);
    DeviceContext& context = myGpu->Context();
    // CopyResource takes the destination first and the source second.
    context.CopyResource(staging.get(), source.get());
    MappedSubresource mapped;
    ASSERT_TRUE(context.Map(staging.get(), 0, MapType::Read, 0, &mapped));
    // Row pitch 8 is 2 texels times 4 bytes.
    EXPECT_EQ(mapped.rowPitch, 8u);
    EXPECT_EQ(std::memcmp(mapped.data, texels, 8), 0);
    // The staging texture is unmapped before the next Map call.
    context.Unmap(staging.get(), 0);
    // A read-only staging texture refuses Map for write.
    EXPECT_FALSE(context.Map(staging.get(), 0, MapType::Write, 0, &mapped));

    // Buffers copy too.
    BufferDesc bufferDesc{.byteWidth = 8, .bindFlags = Bind::VertexBuffer};
    // Both pitches are 0 for a buffer's initial data.
    SubresourceData bufferData{texels, 0, 0};
    auto buffer = myGpu->Device().CreateBuffer(bufferDesc, &bufferData);
    bufferDesc.usage = Usage::Staging;
    bufferDesc.bindFlags = 0;
    bufferDesc.cpuAccessFlags = CpuAccess::Read;
    auto stagingBuffer = myGpu->Device().CreateBuffer(bufferDesc);
    context.CopyResource(stagingBuffer.get(), buffer.get());
    ASSERT_TRUE(context.Map(stagingBuffer.get(), 0, MapType::Read, 0, &mapped));
    EXPECT_EQ(std::memcmp(mapped.data, texels, 8), 0);
    context.Unmap(stagingBuffer.get(), 0);
}

TEST_F(TextureTest, RenderToTextureThenSampleItAndReadADepthBufferThroughAnR32FloatView)
{
    // The 8 x 8 texture is bound both as a render target and as a shader resource.
    auto target = myGpu->Device().CreateTexture2D(TextureDesc(8, 8, Format::R8G8B8A8_UNORM, Bind::ShaderResource | Bind::RenderTarget));
    auto rtv = myGpu->Device().CreateRenderTargetView(target.get());
    auto srv = myGpu->Device().CreateShaderResourceView(target.get());
    ASSERT_NE(rtv, nullptr);
    ASSERT_NE(srv, nullptr);
    // Top half of the texture red via a uv test, bottom half cleared green.
    const float green[4] = {0, 1, 0, 1};
    myGpu->Context().ClearRenderTargetView(rtv.get(), green);
    const std::string topRedPs = R"(#version 450
in vec2 vUv;
out vec4 outColour;
void main() { if (vUv.y > 0.5) discard; outColour = vec4(1.0, 0.0, 0.0, 1.0); }
)";
    // The null view leaves slot 1 empty, and the sampler falls back to myPointClamp. The shader
    // discards wherever vUv.y > 0.5, so the bottom half keeps the green clear.
    DrawSampled(topRedPs, nullptr, nullptr, rtv.get());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(myGpu->Context().ReadSubresource(target.get(), 0, bytes));
    // Row pitch is 8 * 4 = 32. bytes[0] is row 0's red, and bytes[7 * 32 + 1] is row 7's green
    // channel.
    EXPECT_EQ(bytes[0], 255);                  // row 0 red
    EXPECT_EQ(bytes[7 * 32 + 1], 255);         // row 7 green

    // Unbind it as a target, then sample it onto the back buffer.
    myGpu->Context().OMSetRenderTargets(0, nullptr, nullptr);
    // DrawSampled then binds the back buffer's plain view and samples srv in slot 1.
    DrawSampled(theSample2dPs, srv.get());
    // y 5 samples the texture's top half and y 60 its bottom half.
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 5), 255, 0, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 60), 0, 255, 0, 255);

    // The engine's depth buffer: R32_TYPELESS, D32_FLOAT view, R32_FLOAT shader view.
    auto depth = myGpu->Device().CreateTexture2D(TextureDesc(64, 64, Format::R32_TYPELESS, Bind::DepthStencil | Bind::ShaderResource));
    ASSERT_NE(depth, nullptr);
    DepthStencilViewDesc dsvDesc;
    dsvDesc.format = Format::D32_FLOAT;
    auto dsv = myGpu->Device().CreateDepthStencilView(depth.get(), &dsvDesc);
    ShaderResourceViewDesc srvDesc;
    srvDesc.format = Format::R32_FLOAT;
    srv = myGpu->Device().CreateShaderResourceView(depth.get(), &srvDesc);
    ASSERT_NE(dsv, nullptr);
    ASSERT_NE(srv, nullptr);
    // Only depth is cleared, to 0.5.
    myGpu->Context().ClearDepthStencilView(dsv.get(), ClearFlag::Depth, 0.5f, 0);
    ASSERT_TRUE(myGpu->Context().ReadSubresource(depth.get(), 0, bytes));
    float value = 0.0f;
    // memcpy reinterprets the first 4 read-back bytes as a float without breaking aliasing rules.
    std::memcpy(&value, bytes.data(), 4);
    EXPECT_FLOAT_EQ(value, 0.5f);

    DrawSampled(theSample2dPs, srv.get());
    // The R32_FLOAT view puts 0.5 in red, which is written as 128. Green and blue read 0 and alpha
    // 1.
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 128, 0, 0, 255);
}

TEST_F(TextureTest, SamplerRegistersFollowTheSamplerNamesAndLinearFilterBlendsNeighbours)
{
    // A 2 x 1 texture, red then green, read at u = 1.25: wrapping gives red, clamping green.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    auto texture = MakeTexture(Format::R8G8B8A8_UNORM, 2, 1, texels, 8);
    auto view = myGpu->Device().CreateShaderResourceView(texture.get());
    constexpr TextureAddressMode wrapping = TextureAddressMode::Wrap;
    // This sampler uses point filtering and wraps on all three axes.
    auto wrap = myGpu->Device().CreateSamplerState({.filter = Filter::MinMagMipPoint, .addressU = wrapping, .addressV = wrapping, .addressW = wrapping});
    ASSERT_NE(wrap, nullptr);
    const std::string ps = R"(#version 450
layout(binding = 1) uniform sampler2D first;        // t1 with s0
layout(binding = 2) uniform sampler2D second_s1;    // t2 with s1
in vec2 vUv;
out vec4 outColour;
void main()
{
    outColour = vUv.y < 0.5 ? texture(first, vec2(1.25, 0.5)) : texture(second_s1, vec2(1.25, 0.5));
}
)";
    // Slots t1 and t2 get the same view, with wrap in s0 and point clamp in s1. At u = 1.25 on 2
    // texels, wrap reduces u to 0.25 and reads texel 0, red. Clamping takes u to 1.0 and reads
    // texel 1, green.
    DrawSampled(ps, {view.get(), view.get()}, {wrap.get(), myPointClamp.get()});
    DeviceContext& context = myGpu->Context();
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 10), 255, 0, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 50), 0, 255, 0, 255);

    // Swapping the two sampler registers swaps the results.
    SamplerState* swapped[] = {myPointClamp.get(), wrap.get()};
    context.PSSetSamplers(0, 2, swapped);
    // The pipeline bound by DrawSampled stays in place, so only the samplers change before drawing
    // again.
    context.Draw(3, 0);
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 10), 0, 255, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 50), 255, 0, 0, 255);

    // The state stack's linear filter blends black and white neighbours.
    const uint8_t blackWhite[] = {0, 0, 0, 255, 255, 255, 255, 255};
    texture = MakeTexture(Format::R8G8B8A8_UNORM, 2, 1, blackWhite, 8);
    view = myGpu->Device().CreateShaderResourceView(texture.get());
    constexpr TextureAddressMode clamp = TextureAddressMode::Clamp;
    // The desc sets many fields by name. For this 2 x 1 lookup at a u between 0 and 1, linear
    // blending between the two texels decides the result.
    const SamplerDesc trilinear{.filter = Filter::MinMagMipLinear, .addressU = clamp, .addressV = clamp, .addressW = clamp, .maxAnisotropy = 16,
                                .comparisonFunc = ComparisonFunc::Always, .borderColor = {0.0f, 0.0f, 0.0f, 0.0f}, .minLOD = 0.0f};
    auto sampler = myGpu->Device().CreateSamplerState(trilinear);
    ASSERT_NE(sampler, nullptr);
    DrawSampled(theSample2dPs, view.get(), sampler.get());
    // Pixel column 32 is centred at u = 32.5 / 64 ≈ 0.508, and the texel centres are 0.25 and
    // 0.75. The weight on white is about (0.508 - 0.25) / 0.5 ≈ 0.52, close to 132, within 128 ±
    // 8.
    EXPECT_NEAR(myGpu->BackBufferPixel(32, 30).r, 128, 8);   // the middle column, between the texels
}

TEST_F(TextureTest, ATextureBoundAfterTheOldOneIsReleasedIsSampled)
{
    // Texture A is left in unit 1 while another shader draws; A is then released and B,
    // which may reuse A's GL name, takes register 1. The next draw must sample B.
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t blue[4] = {0, 0, 255, 255};
    auto a = MakeTexture(Format::R8G8B8A8_UNORM, 1, 1, red, 4);
    auto aView = myGpu->Device().CreateShaderResourceView(a.get());
    DrawSampled(theSample2dPs, aView.get());
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 255, 0, 0, 255);

    const std::string plainPs = "#version 450\nout vec4 c;\nvoid main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    // A null view goes into slot 1 with a shader that samples nothing, and green covers the
    // screen.
    DrawSampled(plainPs, nullptr);
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 0, 255, 0, 255);
    // The view is dropped before the texture, and then A itself is released.
    aView.reset();
    a.reset();

    // B goes through DrawTexture into the same slot 1.
    DrawTexture(Format::R8G8B8A8_UNORM, 1, 1, blue, 4);
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 0, 0, 255, 255);
}

TEST_F(TextureTest, ATextureMadeOnALoadingThreadIsWholeWhenTheDeviceThreadDrawsIt)
{
    // 2 x 2: red, green / blue, white, with its 1 x 1 mip.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const uint8_t mip[] = {64, 128, 192, 255};
    Device& device = myGpu->Device();

    // No loading context yet: a scope elsewhere says so and makes nothing current.
    std::thread([&] {
        LoadingScope scope(device);
        EXPECT_FALSE(scope);
    }).join();

    ASSERT_TRUE(device.PrepareLoading());
    // The second call succeeds as well.
    ASSERT_TRUE(device.PrepareLoading());   // once
    // The device's thread keeps its own context: no scope here.
    {
        // Even after PrepareLoading, a scope on the device's own thread converts to false.
        LoadingScope scope(device);
        EXPECT_FALSE(scope);
    }

    std::shared_ptr<ShaderResourceView> view;
    std::thread([&] {
        // The scope lives for the whole lambda, so every creation below runs inside it. An ASSERT
        // failure here ends only the lambda.
        LoadingScope scope(device);
        ASSERT_TRUE(scope);
        Texture2DDesc desc = TextureDesc(2, 2, Format::R8G8B8A8_UNORM);
        desc.mipLevels = 2;
        const SubresourceData levels[] = {{texels, 8, 0}, {mip, 4, 0}};
        // The two levels are 2 x 2 with pitch 8 and 1 x 1 with pitch 4.
        const auto texture = device.CreateTexture2D(desc, levels);
        ASSERT_NE(texture, nullptr);
        // view is captured by reference, so the view, and the texture it refers to, outlive the
        // lambda.
        view = device.CreateShaderResourceView(texture.get());
        // One made and dropped here is released on this thread's context.
        const auto dropped = device.CreateTexture2D(desc, levels);
        EXPECT_NE(dropped, nullptr);
    }).join();
    // The join above ensures the worker has finished before view is read.
    ASSERT_NE(view, nullptr);

    DrawSampled(theSample2dPs, view.get());
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 10), 255, 0, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(50, 10), 0, 255, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 50), 0, 0, 255, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(50, 50), 255, 255, 255, 255);
    // GetResource gives back the resource the view was made on, and it is cast to Texture2D
    // because that is what was created.
    Texture2D* texture = static_cast<Texture2D*>(view->GetResource().get());
    ExpectBytes(texture, 0, std::vector<uint8_t>(std::begin(texels), std::end(texels)));
    // Level 1 returns the mip's four bytes.
    ExpectBytes(texture, 1, std::vector<uint8_t>(std::begin(mip), std::end(mip)));
}

#if defined(__SANITIZE_THREAD__)
// Whatever the suppressions silence inside the driver, what it reads and writes of our
// memory stays watched.
TEST_F(TextureTest, TheDriversAccessOfOurMemoryRacingAnotherThreadIsReported)
{
    // The threadsafe style runs each EXPECT_EXIT in a freshly started process. That child reads
    // the TSAN_OPTIONS set below and does not inherit the parent's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Device& device = myGpu->Device();
    ASSERT_TRUE(device.PrepareLoading());
    // aFirst here, then aSecond on a worker: a relaxed flag orders them in time only.
    const auto unordered = [](const std::function<void()>& aFirst, const std::function<void()>& aSecond) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            // The worker spins until the flag flips and only then runs aSecond.
            while (!done.load(std::memory_order_relaxed))
                std::this_thread::yield();
            aSecond();
        });
        aFirst();
        // The flag is set only after aFirst has returned.
        done.store(true, std::memory_order_relaxed);
        worker.join();
    };
    std::vector<uint8_t> texels(16 * 16 * 4, 0);
    const SubresourceData data{texels.data(), 16 * 4, 0};
    const auto upload = [&] {
        // The upload runs inside a loading scope on whichever thread calls it.
        const LoadingScope scope(device);
        (void)device.CreateTexture2D(TextureDesc(16, 16, Format::R8G8B8A8_UNORM), &data);
    };
    const char* inherited = std::getenv("TSAN_OPTIONS");
    const std::string options = inherited ? inherited : "";
    // halt_on_error makes the child exit at the first report with ThreadSanitizer's exit code, 66
    // by default. log_path=stderr lets EXPECT_EXIT match the report text. These settings are
    // appended after any inherited options.
    setenv("TSAN_OPTIONS", (options + ":halt_on_error=1:log_path=stderr:suppressions=" KILN_TEST_DATA_DIR "/../tsan.supp").c_str(), 1);
    // A worker uploads pixels the main thread writes.
    EXPECT_EXIT(unordered([&] { texels[5] = 255; }, upload), testing::ExitedWithCode(66), "ThreadSanitizer: data race.*UploadRegion");
    // The window read back into bytes a worker then writes: one row high, so no row is
    // flipped and only the driver writes them.
    uint32_t size[2] = {};
    // Here the main thread reads the presented 8 x 1 image into texels, and the worker then writes
    // texels[5].
    EXPECT_EXIT({
        KilnTest::GpuTestContext row(8, 1);
        unordered([&] { (void)row.SwapChain().ReadPresentedImage(texels, size[0], size[1]); }, [&] { texels[5] = 1; });
    }, testing::ExitedWithCode(66), "ThreadSanitizer: data race.*ReadPresentedImage");
    // The inherited options are restored for later tests and their child processes.
    setenv("TSAN_OPTIONS", options.c_str(), 1);
}
#endif
