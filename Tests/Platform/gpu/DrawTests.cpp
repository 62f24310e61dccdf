// Drawing: shaders, input layouts, vertex/index buffers, constant buffers, rasterizer,
// depth and blend states, instancing, viewports. Pixels are read back from the back buffer.
#include "PixelExpectations.h"
#include "Support/GpuTestContext.h"

#include <cstring>
#include <tuple>

using namespace Plat::Gpu;
using KilnTest::GpuTest;
using KilnTest::TextureDesc;

namespace
{
    // Position and colour per vertex.
    const char* const theColourVs = R"(#version 450
// colour vertex shader
in vec4 POSITION0;
in vec4 COLOR0;
out vec4 vColour;
void main()
{
    gl_Position = POSITION0;
    vColour = COLOR0;
}
)";

    // The pixel shader passes the interpolated vertex colour through unchanged.
    const char* const theColourPs = R"(#version 450
in vec4 vColour;
out vec4 outColour;
void main()
{
    outColour = vColour;
}
)";

    // Two float4 values make 32 bytes, the stride DrawColourTriangles passes. AppendAlignedElement
    // places COLOR at byte 16.
    struct ColourVertex
    {
        float position[4];
        float colour[4];
    };

    const InputElementDesc theColourLayout[] = {
        {"POSITION", 0, Format::R32G32B32A32_FLOAT, 0, 0, InputClassification::PerVertexData, 0},
        {"COLOR", 0, Format::R32G32B32A32_FLOAT, 0, AppendAlignedElement, InputClassification::PerVertexData, 0},
    };

    class DrawTest : public GpuTest
    {
    protected:
        // The base SetUp must run first so that myGpu exists. An ASSERT failure here skips the
        // test body.
        void SetUp() override
        {
            GpuTest::SetUp();
            myVs = myGpu->VertexShader(theColourVs);
            myPs = myGpu->PixelShader(theColourPs);
            ASSERT_NE(myVs, nullptr);
            ASSERT_NE(myPs, nullptr);
            // The layout is matched against the colour vertex shader's source, so it is checked
            // against POSITION0 and COLOR0.
            myLayout = myGpu->Device().CreateInputLayout(theColourLayout, 2, theColourVs, std::strlen(theColourVs));
            ASSERT_NE(myLayout, nullptr);
            // Each test starts from a black target bound as the plain view.
            ClearBlack();
            myGpu->BindTarget(&myGpu->PlainView());
        }

        void ClearBlack()
        {
            // Alpha 1 is why untouched pixels read back as 0, 0, 0, 255.
            const float black[4] = {0, 0, 0, 1};
            myGpu->Context().ClearRenderTargetView(&myGpu->PlainView(), black);
        }

        // Binds aLayout, the vertex buffers (offset 0) with their strides, triangle lists and the shaders.
        void BindInput(InputLayout* aLayout, std::vector<Buffer*> someBuffers, std::vector<uint32_t> someStrides, VertexShader* aVs,
                       PixelShader* aPs = nullptr)
        {
            DeviceContext& context = myGpu->Context();
            // Every buffer is bound at offset 0. someStrides must hold one entry per buffer, since
            // its data is passed with the same count.
            const std::vector<uint32_t> offsets(someBuffers.size(), 0);
            context.IASetInputLayout(aLayout);
            context.IASetVertexBuffers(0, static_cast<uint32_t>(someBuffers.size()), someBuffers.data(), someStrides.data(), offsets.data());
            context.IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
            context.VSSetShader(aVs);
            // With no pixel shader given, the colour pass-through shader is used.
            context.PSSetShader(aPs ? aPs : myPs.get());
        }

        void WriteDynamic(Buffer* aBuffer, const void* someData, size_t aSize)
        {
            MappedSubresource mapped;
            // A WriteDiscard map, so aSize must not exceed the buffer. A failed ASSERT returns
            // only from this helper.
            ASSERT_TRUE(myGpu->Context().Map(aBuffer, 0, MapType::WriteDiscard, 0, &mapped));
            std::memcpy(mapped.data, someData, aSize);
            myGpu->Context().Unmap(aBuffer, 0);
        }

        std::shared_ptr<Buffer> VertexBuffer(const void* someData, uint32_t aSize, Usage aUsage = Usage::Immutable)
        {
            // Only Dynamic buffers get CPU write access. Dynamic buffers are created without
            // initial data and filled through WriteDynamic, while other usages, Immutable above
            // all, receive someData at creation.
            const BufferDesc desc{.byteWidth = aSize, .usage = aUsage, .bindFlags = Bind::VertexBuffer,
                                  .cpuAccessFlags = aUsage == Usage::Dynamic ? uint32_t{CpuAccess::Write} : 0u};
            SubresourceData data{someData, 0, 0};
            return myGpu->Device().CreateBuffer(desc, aUsage == Usage::Dynamic ? nullptr : &data);
        }

        void DrawColourTriangles(const std::vector<ColourVertex>& someVertices)
        {
            // myBuffer is replaced on each call, so buffers from earlier draws may be released
            // once they are unbound.
            myBuffer = VertexBuffer(someVertices.data(), static_cast<uint32_t>(someVertices.size() * sizeof(ColourVertex)));
            ASSERT_NE(myBuffer, nullptr);
            BindInput(myLayout.get(), {myBuffer.get()}, {sizeof(ColourVertex)}, myVs.get());
            myGpu->Context().Draw(static_cast<uint32_t>(someVertices.size()), 0);
        }

        std::shared_ptr<VertexShader> myVs;
        std::shared_ptr<PixelShader> myPs;
        std::shared_ptr<InputLayout> myLayout;
        std::shared_ptr<Buffer> myBuffer;
    };

    ColourVertex V(float anX, float aY, float aZ, float aR, float aG, float aB, float anA = 1.0f)
    {
        // The w component is always 1, so positions are already in clip space.
        return {{anX, aY, aZ, 1.0f}, {aR, aG, aB, anA}};
    }

    // One triangle over the whole screen at depth aZ.
    std::vector<ColourVertex> FullScreen(float aZ, float aR, float aG, float aB, float anA = 1.0f)
    {
        // The vertices (-1,3), (3,-1) and (-1,-1) enclose the whole -1..1 square. They run
        // clockwise on screen, so default culling keeps them.
        return {V(-1, 3, aZ, aR, aG, aB, anA), V(3, -1, aZ, aR, aG, aB, anA), V(-1, -1, aZ, aR, aG, aB, anA)};
    }
}

TEST_F(DrawTest, ClockwiseTriangleIsDrawnRowZeroAtTheTopAndCounterClockwiseIsCulled)
{
    // Top-left, top-right, middle-left: clockwise on screen, the upper half only.
    DrawColourTriangles({V(-1, 1, 0, 1, 0, 0), V(1, 1, 0, 1, 0, 0), V(-1, 0, 0, 1, 0, 0)});
    // The back buffer is 64x64, and BackBufferPixel takes x then y from the top row. (2,2) lies
    // inside the upper-left triangle.
    EXPECT_PIXEL(myGpu->BackBufferPixel(2, 2), 255, 0, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(2, 60), 0, 0, 0, 255);
    // At x=60 the triangle's long edge is near the top, so row 28 falls below it.
    EXPECT_PIXEL(myGpu->BackBufferPixel(60, 28), 0, 0, 0, 255);

    // The same triangle counter-clockwise is culled by default.
    ClearBlack();
    // The same three vertices in the other order make a counter-clockwise triangle, which the
    // default state culls.
    DrawColourTriangles({V(-1, 1, 0, 1, 0, 0), V(-1, 0, 0, 1, 0, 0), V(1, 1, 0, 1, 0, 0)});
    EXPECT_PIXEL(myGpu->BackBufferPixel(2, 2), 0, 0, 0, 255);
}

TEST_F(DrawTest, RasterizerStatesCullAsInD3D)
{
    const std::vector<ColourVertex> counterClockwise = {V(-1, 1, 0, 0, 1, 0), V(-1, 0, 0, 0, 1, 0), V(1, 1, 0, 0, 1, 0)};

    RasterizerDesc none;
    none.cullMode = CullMode::None;
    // Without culling, the counter-clockwise triangle is drawn.
    auto noCulling = myGpu->Device().CreateRasterizerState(none);
    ASSERT_NE(noCulling, nullptr);
    myGpu->Context().RSSetState(noCulling.get());
    DrawColourTriangles(counterClockwise);
    EXPECT_PIXEL(myGpu->BackBufferPixel(2, 2), 0, 255, 0, 255);

    ClearBlack();
    RasterizerDesc ccwFront;
    // With counter-clockwise as front and the default back culling, the same triangle is kept.
    ccwFront.frontCounterClockwise = true;
    auto frontCcw = myGpu->Device().CreateRasterizerState(ccwFront);
    myGpu->Context().RSSetState(frontCcw.get());
    DrawColourTriangles(counterClockwise);
    EXPECT_PIXEL(myGpu->BackBufferPixel(2, 2), 0, 255, 0, 255);

    ClearBlack();
    RasterizerDesc cullFront;
    // Front culling drops the clockwise triangle, which is front-facing by default.
    cullFront.cullMode = CullMode::Front;
    auto front = myGpu->Device().CreateRasterizerState(cullFront);
    myGpu->Context().RSSetState(front.get());
    DrawColourTriangles({V(-1, 1, 0, 0, 1, 0), V(1, 1, 0, 0, 1, 0), V(-1, 0, 0, 0, 1, 0)});
    EXPECT_PIXEL(myGpu->BackBufferPixel(2, 2), 0, 0, 0, 255);
}

TEST_F(DrawTest, SrgbViewEncodesShaderOutput)
{
    // The sRGB view of the back buffer replaces the plain view bound in SetUp.
    myGpu->BindTarget(&myGpu->SrgbView());
    DrawColourTriangles(FullScreen(0, 0.5f, 0.5f, 0.5f));
    // Linear 0.5 is stored as sRGB 188; alpha is not encoded.
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 188, 188, 188, 255);
}

TEST_F(DrawTest, ViewportPlacesTheImageFromTheTopLeft)
{
    // A 32x16 viewport at the top-left maps the full-screen triangle onto pixels x<32, y<16.
    // (30,14) is inside, while (1,20) is below and (40,1) is to the right.
    const Viewport viewport{.topLeftX = 0, .topLeftY = 0, .width = 32, .height = 16};
    myGpu->Context().RSSetViewports(1, &viewport);
    DrawColourTriangles(FullScreen(0, 0, 0, 1));
    EXPECT_PIXEL(myGpu->BackBufferPixel(1, 1), 0, 0, 255, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 14), 0, 0, 255, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(1, 20), 0, 0, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(40, 1), 0, 0, 0, 255);
}

TEST_F(DrawTest, ScissorRectLimitsDrawingWhenEnabled)
{
    RasterizerDesc desc;
    desc.scissorEnable = true;
    auto state = myGpu->Device().CreateRasterizerState(desc);
    // The rectangle spans x 8..16 and y 40..48. (10,42) is inside; (4,42) lies to its left and
    // (10,30) above it.
    const Rect rect{8, 40, 16, 48};
    myGpu->Context().RSSetScissorRects(1, &rect);
    myGpu->Context().RSSetState(state.get());
    DrawColourTriangles(FullScreen(0, 1, 1, 1));
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 42), 255, 255, 255, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(4, 42), 0, 0, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 30), 0, 0, 0, 255);
}

TEST_F(DrawTest, DrawWithoutViewportDrawsNothing)
{
    // ClearState also removes the viewport and the render target. The target is bound again below
    // but the viewport is not, so the draw leaves the black clear.
    myGpu->Context().ClearState();
    RenderTargetView* view = &myGpu->PlainView();
    myGpu->Context().OMSetRenderTargets(1, &view, nullptr);
    DrawColourTriangles(FullScreen(0, 1, 1, 1));
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 10), 0, 0, 0, 255);
}

// Vertices 2..5 form a quad over the left half; the two zeros at the front are reached only
// without a base vertex.
TEST_F(DrawTest, IndexedDrawsUse16And32BitIndicesAndBaseVertex)
{
    // Two unused vertices first, then a quad over the left half.
    const std::vector<ColourVertex> vertices = {V(0, 0, 0, 0, 0, 0), V(0, 0, 0, 0, 0, 0),   V(-1, 1, 0, 1, 1, 0),
                                                V(0, 1, 0, 1, 1, 0), V(-1, -1, 0, 1, 1, 0), V(0, -1, 0, 1, 1, 0)};
    auto vertexBuffer = VertexBuffer(vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(ColourVertex)));
    const uint16_t shortIndices[] = {0, 1, 2, 1, 3, 2};
    BufferDesc indexDesc{.byteWidth = sizeof(shortIndices), .usage = Usage::Immutable, .bindFlags = Bind::IndexBuffer};
    SubresourceData data{shortIndices, 0, 0};
    auto shortBuffer = myGpu->Device().CreateBuffer(indexDesc, &data);
    ASSERT_NE(shortBuffer, nullptr);

    DeviceContext& context = myGpu->Context();
    BindInput(myLayout.get(), {vertexBuffer.get()}, {sizeof(ColourVertex)}, myVs.get());
    context.IASetIndexBuffer(shortBuffer.get(), Format::R16_UINT, 0);
    // Base vertex 2 turns indices 0..3 into vertices 2..5, giving the triangles (2,3,4) and
    // (3,5,4), both clockwise.
    context.DrawIndexed(6, 0, 2);
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 50), 255, 255, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(50, 50), 0, 0, 0, 255);

    // 32-bit indices with a start index: the last three make the lower-left triangle.
    const uint32_t longIndices[] = {9, 9, 9, 3, 5, 4};
    indexDesc.byteWidth = sizeof(longIndices);
    // indexDesc and data are reused, so the 32-bit buffer is also Immutable, and its byteWidth is
    // 24.
    data.sysMem = longIndices;
    auto longBuffer = myGpu->Device().CreateBuffer(indexDesc, &data);
    ClearBlack();
    context.IASetIndexBuffer(longBuffer.get(), Format::R32_UINT, 0);
    context.DrawIndexed(3, 3, 0);
    // (20,60) lies inside the triangle's lower-left area; (2,2) lies above its long edge.
    EXPECT_PIXEL(myGpu->BackBufferPixel(20, 60), 255, 255, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(2, 2), 0, 0, 0, 255);
}

TEST_F(DrawTest, ConstantBuffersReachEachStageAtItsOwnRegister)
{
    // Vertex-shader b0 moves the triangle, pixel-shader b0 colours it: one register number,
    // two stages, two buffers.
    const std::string vs = R"(#version 450
layout(std140, binding = 0) uniform Offset { vec4 offset; };
in vec4 POSITION0;
in vec4 COLOR0;
void main() { gl_Position = POSITION0 + vec4(offset.xy, 0.0, 0.0); }
)";
    const std::string ps = R"(#version 450
layout(std140, binding = 0) uniform Frame { vec4 colour; };
out vec4 outColour;
void main() { outColour = colour; }
)";
    auto vertexShader = myGpu->VertexShader(vs);
    auto pixelShader = myGpu->PixelShader(ps);
    ASSERT_NE(vertexShader, nullptr);
    ASSERT_NE(pixelShader, nullptr);
    auto layout = myGpu->Device().CreateInputLayout(theColourLayout, 2, vs.data(), vs.size());
    ASSERT_NE(layout, nullptr);

    // Sixteen bytes holds one vec4 and is the smallest size that is a multiple of 16.
    const BufferDesc desc{.byteWidth = 16, .usage = Usage::Dynamic, .bindFlags = Bind::ConstantBuffer, .cpuAccessFlags = CpuAccess::Write};
    auto offsetBuffer = myGpu->Device().CreateBuffer(desc);
    auto colourBuffer = myGpu->Device().CreateBuffer(desc);
    ASSERT_NE(offsetBuffer, nullptr);
    ASSERT_NE(colourBuffer, nullptr);

    DeviceContext& context = myGpu->Context();
    // An offset of 1.0 in clip space is half the 64-pixel width, 32 pixels. The triangle moves
    // from x 0..32 to x 32..64, so (34,2) is covered and (2,2) is not.
    const float offset[4] = {1.0f, 0.0f, 0.0f, 0.0f};   // half the screen to the right
    WriteDynamic(offsetBuffer.get(), offset, sizeof(offset));

    const std::vector<ColourVertex> vertices = {V(-1, 1, 0, 0, 0, 0), V(0, 1, 0, 0, 0, 0), V(-1, -1, 0, 0, 0, 0)};
    auto vertexBuffer = VertexBuffer(vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(ColourVertex)));
    // The layout was built from this vertex shader, which also declares COLOR0.
    BindInput(layout.get(), {vertexBuffer.get()}, {sizeof(ColourVertex)}, vertexShader.get(), pixelShader.get());
    Buffer* vsBuffers[] = {offsetBuffer.get()};
    Buffer* psBuffers[] = {colourBuffer.get()};
    context.VSSetConstantBuffers(0, 1, vsBuffers);
    context.PSSetConstantBuffers(0, 1, psBuffers);

    // The colour buffer is rewritten before each draw, and each draw covers the same pixels.
    for (const float green : {0.25f, 1.0f})
    {
        const float colour[4] = {0.0f, green, 0.0f, 1.0f};
        WriteDynamic(colourBuffer.get(), colour, sizeof(colour));
        context.Draw(3, 0);
        // The expected value is rounded to nearest: 0.25 gives 64.25, which becomes 64, and 1.0
        // gives 255.
        const int expected = static_cast<int>(green * 255.0f + 0.5f);
        EXPECT_PIXEL(myGpu->BackBufferPixel(34, 2), 0, expected, 0, 255);
        EXPECT_PIXEL(myGpu->BackBufferPixel(2, 2), 0, 0, 0, 255);
    }
}

TEST_F(DrawTest, BlendStatesOfTheStateStackBlendKnownPixels)
{
    DeviceContext& context = myGpu->Context();
    const std::vector<ColourVertex> fullScreen = FullScreen(0, 1, 0, 0, 0.5f);

    // The draw is red at alpha 0.5. Red becomes 0.5×1 + 0.5×0 and blue 0.5×0 + 0.5×1, both 0.5,
    // stored as 128. With BlendOp::Max, alpha is max(0.5, 0.25) = 0.5, also 128.
    BlendDesc alphaDesc;
    alphaDesc.renderTarget[0] = {true, Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Add, Blend::One, Blend::One, BlendOp::Max,
                                 ColorWrite::All};
    auto alpha = myGpu->Device().CreateBlendState(alphaDesc);
    ASSERT_NE(alpha, nullptr);
    // Each case clears to this background first, so the results do not build up.
    const float background[4] = {0.0f, 0.0f, 1.0f, 0.25f};
    context.ClearRenderTargetView(&myGpu->PlainView(), background);
    context.OMSetBlendState(alpha.get(), nullptr, 0xFFFFFFFF);
    DrawColourTriangles(fullScreen);
    // rgb: 0.5 * red + 0.5 * blue; alpha: max(0.5, 0.25).
    EXPECT_PIXEL(myGpu->BackBufferPixel(20, 20), 128, 0, 128, 128);

    BlendDesc additiveDesc = alphaDesc;
    // With destination factor One, blue keeps the full background: 0 + 1×1 = 1, stored as 255. Red
    // is still 128.
    additiveDesc.renderTarget[0].destBlend = Blend::One;
    auto additive = myGpu->Device().CreateBlendState(additiveDesc);
    context.ClearRenderTargetView(&myGpu->PlainView(), background);
    context.OMSetBlendState(additive.get(), nullptr, 0xFFFFFFFF);
    DrawColourTriangles(fullScreen);
    EXPECT_PIXEL(myGpu->BackBufferPixel(20, 20), 128, 0, 255, 128);

    BlendDesc offDesc;
    // With blending off, the source is written as it is, including its alpha of 0.5.
    offDesc.renderTarget[0] = {false, Blend::Zero, Blend::Zero, BlendOp::Add, Blend::Zero, Blend::Zero, BlendOp::Add, ColorWrite::All};
    auto off = myGpu->Device().CreateBlendState(offDesc);
    context.ClearRenderTargetView(&myGpu->PlainView(), background);
    context.OMSetBlendState(off.get(), nullptr, 0xFFFFFFFF);
    DrawColourTriangles(fullScreen);
    EXPECT_PIXEL(myGpu->BackBufferPixel(20, 20), 255, 0, 0, 128);

    BlendDesc maskDesc;
    // Red and blue keep the background's 0 and 255. Green and alpha take the source's 0 and 0.5.
    maskDesc.renderTarget[0].renderTargetWriteMask = ColorWrite::Green | ColorWrite::Alpha;
    auto mask = myGpu->Device().CreateBlendState(maskDesc);
    context.ClearRenderTargetView(&myGpu->PlainView(), background);
    context.OMSetBlendState(mask.get(), nullptr, 0xFFFFFFFF);
    DrawColourTriangles(fullScreen);
    EXPECT_PIXEL(myGpu->BackBufferPixel(20, 20), 0, 0, 255, 128);
}

TEST_F(DrawTest, DepthTestKeepsTheNearerSurface)
{
    // One typeless texture is viewed two ways: as D24_UNORM_S8_UINT for depth writes and as
    // R24_UNORM_X8_TYPELESS for reading. This follows the device rule that a depth format cannot
    // be read.
    auto depthTexture = myGpu->Device().CreateTexture2D(TextureDesc(64, 64, Format::R24G8_TYPELESS, Bind::DepthStencil | Bind::ShaderResource));
    ASSERT_NE(depthTexture, nullptr);
    DepthStencilViewDesc dsvDesc;
    dsvDesc.format = Format::D24_UNORM_S8_UINT;
    auto dsv = myGpu->Device().CreateDepthStencilView(depthTexture.get(), &dsvDesc);
    ASSERT_NE(dsv, nullptr);
    ShaderResourceViewDesc srvDesc;
    srvDesc.format = Format::R24_UNORM_X8_TYPELESS;
    auto srv = myGpu->Device().CreateShaderResourceView(depthTexture.get(), &srvDesc);
    ASSERT_NE(srv, nullptr);

    DeviceContext& context = myGpu->Context();
    // Clearing depth to 1.0 lets every surface nearer than 1 pass the first test.
    context.ClearDepthStencilView(dsv.get(), ClearFlag::Depth | ClearFlag::Stencil, 1.0f, 0);
    myGpu->BindTarget(&myGpu->PlainView(), dsv.get());
    // Near green over the whole screen, then far red: LESS keeps green.
    DrawColourTriangles(FullScreen(0.25f, 0, 1, 0));
    DrawColourTriangles(FullScreen(0.75f, 1, 0, 0));
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 0, 255, 0, 255);

    // A read-only depth state with LESS_EQUAL lets an equal surface through without writing.
    DepthStencilDesc equalDesc;
    // Depth writes are off, so the stored value stays at the green surface's 0.25. That is what
    // the readback below checks.
    equalDesc.depthWriteMask = DepthWriteMask::Zero;
    equalDesc.depthFunc = ComparisonFunc::LessEqual;
    auto equal = myGpu->Device().CreateDepthStencilState(equalDesc);
    context.OMSetDepthStencilState(equal.get(), 0);
    // Blue at the same depth of 0.25 passes LessEqual.
    DrawColourTriangles(FullScreen(0.25f, 0, 0, 1));
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 0, 0, 255, 255);

    // Depth 0..1 reaches the buffer unchanged (D3D clip space), low 24 bits in D3D layout.
    std::vector<uint8_t> bytes;
    // The readback holds 4 bytes per texel for the 64x64 texture.
    ASSERT_TRUE(context.ReadSubresource(depthTexture.get(), 0, bytes));
    ASSERT_EQ(bytes.size(), 64u * 64u * 4u);
    uint32_t value = 0;
    // Texel (30,30) starts at byte (30×64 + 30)×4 = 7800.
    std::memcpy(&value, &bytes[(30 * 64 + 30) * 4], 4);
    // The low 24 bits divided by their maximum should give back the 0.25 that was drawn.
    EXPECT_NEAR(static_cast<double>(value & 0xFFFFFF) / 0xFFFFFF, 0.25, 1e-4);

    // A depth state with the test off lets the far red through.
    DepthStencilDesc offDesc;
    // With the depth test off, red at 0.75 overwrites the blue despite the stored 0.25.
    offDesc.depthEnable = false;
    auto off = myGpu->Device().CreateDepthStencilState(offDesc);
    context.OMSetDepthStencilState(off.get(), 0);
    DrawColourTriangles(FullScreen(0.75f, 1, 0, 0));
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 255, 0, 0, 255);
}

TEST_F(DrawTest, StencilStateMasksDrawing)
{
    auto depthTexture = myGpu->Device().CreateTexture2D(TextureDesc(64, 64, Format::D24_UNORM_S8_UINT, Bind::DepthStencil));
    // A null view description uses the texture's own depth-stencil format.
    auto dsv = myGpu->Device().CreateDepthStencilView(depthTexture.get(), nullptr);
    ASSERT_NE(dsv, nullptr);
    DeviceContext& context = myGpu->Context();
    context.ClearDepthStencilView(dsv.get(), ClearFlag::Depth | ClearFlag::Stencil, 1.0f, 0);
    myGpu->BindTarget(&myGpu->PlainView(), dsv.get());

    // Write stencil 1 in the left half, then draw only where stencil equals 1.
    DepthStencilDesc write;
    write.depthEnable = false;
    write.stencilEnable = true;
    // Each face is given as three StencilOps and then the comparison: with Always, every drawn
    // pixel replaces its stencil value with the reference.
    write.frontFace = {StencilOp::Keep, StencilOp::Keep, StencilOp::Replace, ComparisonFunc::Always};
    // Copying the front face to the back face makes the stencil result independent of winding.
    write.backFace = write.frontFace;
    auto writeState = myGpu->Device().CreateDepthStencilState(write);
    // The reference value 1 is the value Replace writes.
    context.OMSetDepthStencilState(writeState.get(), 1);
    // These are two clockwise black triangles over x 0..32. The colour target stays black, and
    // only the stencil changes.
    DrawColourTriangles({V(-1, 1, 0, 0, 0, 0), V(0, 1, 0, 0, 0, 0), V(-1, -1, 0, 0, 0, 0), V(0, 1, 0, 0, 0, 0), V(0, -1, 0, 0, 0, 0),
                         V(-1, -1, 0, 0, 0, 0)});
    DepthStencilDesc test = write;
    // Keep leaves the stencil as it is. Equal with reference 1 passes only where the first pass
    // wrote 1.
    test.frontFace = {StencilOp::Keep, StencilOp::Keep, StencilOp::Keep, ComparisonFunc::Equal};
    test.backFace = test.frontFace;
    auto testState = myGpu->Device().CreateDepthStencilState(test);
    context.OMSetDepthStencilState(testState.get(), 1);
    DrawColourTriangles(FullScreen(0, 1, 1, 1));
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 30), 255, 255, 255, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(50, 30), 0, 0, 0, 255);
}

TEST_F(DrawTest, InstancedDrawReadsPerInstanceDataAtItsStepRate)
{
    const std::string vs = R"(#version 450
in vec4 POSITION0;
in vec2 TEXCOORD1;   // per instance: offset
in vec4 TEXCOORD2;   // per two instances: colour
out vec4 vColour;
void main()
{
    gl_Position = vec4(POSITION0.xy + TEXCOORD1, 0.0, 1.0);
    vColour = TEXCOORD2;
}
)";
    auto vertexShader = myGpu->VertexShader(vs);
    ASSERT_NE(vertexShader, nullptr);
    // Slot 1 advances once per instance. Slot 2 advances once every two instances, and its bytes
    // are normalised to 0..1 floats.
    const InputElementDesc layoutDesc[] = {
        {"POSITION", 0, Format::R32G32_FLOAT, 0, 0, InputClassification::PerVertexData, 0},
        {"TEXCOORD", 1, Format::R32G32_FLOAT, 1, 0, InputClassification::PerInstanceData, 1},
        {"TEXCOORD", 2, Format::R8G8B8A8_UNORM, 2, 0, InputClassification::PerInstanceData, 2},
    };
    auto layout = myGpu->Device().CreateInputLayout(layoutDesc, 3, vs.data(), vs.size());
    ASSERT_NE(layout, nullptr);

    // A quad of half the screen in the top-left quadrant, moved per instance to each quadrant.
    const float quad[] = {-1, 1, 0, 1, -1, 0, 0, 1, 0, 0, -1, 0};
    // The offsets move the quad to the top-left, top-right, bottom-left and bottom-right
    // quadrants, in that order.
    const float offsetsData[] = {0, 0, 1, 0, 0, -1, 1, -1};
    // There are two colours: red for instances 0 and 1, and blue for instances 2 and 3.
    const uint8_t colours[] = {255, 0, 0, 255, 0, 0, 255, 255};
    auto quadBuffer = VertexBuffer(quad, sizeof(quad));
    // The buffer is created with no data because Dynamic usage is filled by the map on the next
    // lines.
    auto offsetBuffer = VertexBuffer(nullptr, sizeof(offsetsData), Usage::Dynamic);
    auto colourBuffer = VertexBuffer(colours, sizeof(colours));
    ASSERT_NE(offsetBuffer, nullptr);
    DeviceContext& context = myGpu->Context();
    WriteDynamic(offsetBuffer.get(), offsetsData, sizeof(offsetsData));
    // The strides are 8 bytes per position, 8 per offset and 4 per colour.
    BindInput(layout.get(), {quadBuffer.get(), offsetBuffer.get(), colourBuffer.get()}, {8, 8, 4}, vertexShader.get());
    // Three instances read colours 0/2, 1/2 and 2/2, which are 0, 0 and 1: red, red, blue.
    context.DrawInstanced(6, 3, 0, 0);
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 10), 255, 0, 0, 255);   // instance 0
    EXPECT_PIXEL(myGpu->BackBufferPixel(50, 10), 255, 0, 0, 255);   // instance 1: same colour (step rate 2)
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 50), 0, 0, 255, 255);   // instance 2
    EXPECT_PIXEL(myGpu->BackBufferPixel(50, 50), 0, 0, 0, 255);     // no instance 3

    // A start instance is added to every per-instance index, whatever the step rate:
    // instance 0 of this draw reads offset 1 and colour 1.
    ClearBlack();
    // With start instance 1, instance 0 reads offset 0+1 = 1, top-right, and colour 0/2 + 1 = 1,
    // blue.
    context.DrawInstanced(6, 1, 0, 1);
    EXPECT_PIXEL(myGpu->BackBufferPixel(50, 10), 0, 0, 255, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 10), 0, 0, 0, 255);
}

TEST_F(DrawTest, SpriteShapedInstancesOf112BytesDraw)
{
    // The sprite drawer's shape: a 32-byte vertex (float4 position, uint4 index) and a
    // 112-byte instance (four matrix rows, colour, rectangle, custom data).
    const std::string vs = R"(#version 450
in vec4 POSITION0;
in uvec4 TEXCOORD0;
in vec4 TEXCOORD1;
in vec4 TEXCOORD2;
in vec4 TEXCOORD3;
in vec4 TEXCOORD4;
in vec4 TEXCOORD5;
in vec4 TEXCOORD6;
in vec4 TEXCOORD7;
out vec4 vColour;
void main()
{
    mat4 world = mat4(TEXCOORD1, TEXCOORD2, TEXCOORD3, TEXCOORD4);
    // Row vectors: position * matrix.
    vec4 p = POSITION0 * transpose(world);
    gl_Position = vec4(p.x / 32.0 - 1.0, 1.0 - p.y / 32.0, 0.0, 1.0);
    vColour = TEXCOORD5 * TEXCOORD6.x * TEXCOORD7.y + vec4(0.0, 0.0, 0.0, float(TEXCOORD0.x) * 0.0);
}
)";
    auto vertexShader = myGpu->VertexShader(vs);
    ASSERT_NE(vertexShader, nullptr);
    // Slot 0 holds POSITION at byte 0 and TEXCOORD0 at byte 16, so 32 bytes, which is the
    // QuadVertex size.
    InputElementDesc layoutDesc[9] = {
        {"POSITION", 0, Format::R32G32B32A32_FLOAT, 0, 0, InputClassification::PerVertexData, 0},
        {"TEXCOORD", 0, Format::R32G32B32A32_UINT, 0, AppendAlignedElement, InputClassification::PerVertexData, 0},
    };
    // Element i+1 holds TEXCOORD i. The seven per-instance float4 values in slot 1 fill 7 × 16 =
    // 112 bytes.
    for (uint32_t i = 1; i <= 7; ++i)
        layoutDesc[i + 1] = {"TEXCOORD", i, Format::R32G32B32A32_FLOAT, 1, AppendAlignedElement, InputClassification::PerInstanceData, 1};
    auto layout = myGpu->Device().CreateInputLayout(layoutDesc, 9, vs.data(), vs.size());
    ASSERT_NE(layout, nullptr);

    struct QuadVertex
    {
        float position[4];
        uint32_t index;
        uint8_t zero[12];
    };
    static_assert(sizeof(QuadVertex) == 32);
    // Unit quad covering x 0..1, y -1..0 as the sprite drawer builds it (y down in pixels here).
    const float corners[6][2] = {{0, -1}, {0, 0}, {1, -1}, {1, 0}, {1, -1}, {0, 0}};
    QuadVertex quad[6] = {};
    for (uint32_t i = 0; i < 6; ++i)
        quad[i] = {{corners[i][0], -corners[i][1], 0, 1}, i, {}};
    struct Instance
    {
        float rows[4][4];
        float colour[4];
        float rect[4];
        float custom[4];
    };
    static_assert(sizeof(Instance) == 112);
    // The fourth row is the translation, since positions are row vectors. Instance 0 is scaled by
    // 16 and moved by 4, so it covers red pixels 4..20. Instance 1 is scaled by 8 and moved by 40,
    // so it covers green pixels 40..48. rect.x and custom.y are 1, so the colour passes unscaled.
    Instance instances[2] = {
        {{{16, 0, 0, 0}, {0, 16, 0, 0}, {0, 0, 1, 0}, {4, 4, 0, 1}}, {1, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {{{8, 0, 0, 0}, {0, 8, 0, 0}, {0, 0, 1, 0}, {40, 40, 0, 1}}, {0, 1, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}},
    };
    auto quadBuffer = VertexBuffer(quad, sizeof(quad));
    // Room is reserved for 1024 instances, the same 114688 bytes as the engine buffer in
    // DeviceTests; only two are written.
    auto instanceBuffer = VertexBuffer(nullptr, 1024 * sizeof(Instance), Usage::Dynamic);
    ASSERT_NE(instanceBuffer, nullptr);
    WriteDynamic(instanceBuffer.get(), instances, sizeof(instances));
    // The strides of 32 and 112 match the two static_asserts above.
    BindInput(layout.get(), {quadBuffer.get(), instanceBuffer.get()}, {32, 112}, vertexShader.get());
    myGpu->Context().DrawInstanced(6, 2, 0, 0);
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 10), 255, 0, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(22, 22), 0, 0, 0, 255);
    EXPECT_PIXEL(myGpu->BackBufferPixel(44, 44), 0, 255, 0, 255);
}

TEST_F(DrawTest, ModelVertexOf180BytesReadsEveryElementAtItsOffset)
{
    const std::string vs = R"(#version 450
in vec4 POSITION0;
in vec4 COLOR0;
in vec4 COLOR1;
in vec4 COLOR2;
in vec4 COLOR3;
in vec2 TEXCOORD0;
in vec2 TEXCOORD1;
in vec2 TEXCOORD2;
in vec2 TEXCOORD3;
in vec3 NORMAL0;
in vec3 TANGENT0;
in vec3 BINORMAL0;
in vec4 BONES0;
in vec4 WEIGHTS0;
out vec4 vColour;
void main()
{
    gl_Position = POSITION0;
    // Each channel checks one element: every element holds its own offset / 1000.
    float ok = 1.0;
    ok *= step(abs(COLOR0.x - 0.016), 1e-4) * step(abs(COLOR1.y - 0.036), 1e-4);
    ok *= step(abs(COLOR2.z - 0.056), 1e-4) * step(abs(COLOR3.w - 0.076), 1e-4);
    ok *= step(abs(TEXCOORD0.x - 0.080), 1e-4) * step(abs(TEXCOORD1.y - 0.092), 1e-4);
    ok *= step(abs(TEXCOORD2.x - 0.096), 1e-4) * step(abs(TEXCOORD3.y - 0.108), 1e-4);
    ok *= step(abs(NORMAL0.z - 0.120), 1e-4) * step(abs(TANGENT0.x - 0.124), 1e-4);
    ok *= step(abs(BINORMAL0.y - 0.140), 1e-4) * step(abs(BONES0.w - 0.160), 1e-4);
    ok *= step(abs(WEIGHTS0.x - 0.164), 1e-4);
    vColour = vec4(1.0 - ok, ok, 0.0, 1.0);
}
)";
    auto vertexShader = myGpu->VertexShader(vs);
    ASSERT_NE(vertexShader, nullptr);
    // Each element straight after the one before, in the model vertex's order.
    const Format f4 = Format::R32G32B32A32_FLOAT, f3 = Format::R32G32B32_FLOAT, f2 = Format::R32G32_FLOAT;
    // The offsets follow from the sizes: POSITION and COLOR0..3 take 16 bytes each, reaching 80.
    // TEXCOORD0..3 take 8 each, reaching 112. NORMAL, TANGENT and BINORMAL take 12 each, reaching
    // 148. BONES and WEIGHTS take 16 each, ending at 180.
    const std::tuple<const char*, uint32_t, Format> elements[] = {
        {"POSITION", 0, f4}, {"COLOR", 0, f4},    {"COLOR", 1, f4},   {"COLOR", 2, f4},    {"COLOR", 3, f4},
        {"TEXCOORD", 0, f2}, {"TEXCOORD", 1, f2}, {"TEXCOORD", 2, f2}, {"TEXCOORD", 3, f2}, {"NORMAL", 0, f3},
        {"TANGENT", 0, f3},  {"BINORMAL", 0, f3}, {"BONES", 0, f4},   {"WEIGHTS", 0, f4}};
    InputElementDesc layoutDesc[14];
    for (size_t i = 0; i < 14; ++i)
        layoutDesc[i] = {std::get<0>(elements[i]), std::get<1>(elements[i]), std::get<2>(elements[i]), 0, AppendAlignedElement,
                         InputClassification::PerVertexData, 0};
    auto layout = myGpu->Device().CreateInputLayout(layoutDesc, 14, vs.data(), vs.size());
    ASSERT_NE(layout, nullptr);

    // Three 180-byte vertices; every float holds (its byte offset within the element's
    // start... simply its own byte offset) / 1000, so each element's first float is its offset.
    constexpr size_t Stride = 180;
    // 3 × 180 / 4 = 135 floats.
    std::vector<float> data(3 * Stride / 4);
    const float positions[3][2] = {{-1, 3}, {3, -1}, {-1, -1}};
    for (size_t v = 0; v < 3; ++v)
    {
        for (size_t f = 0; f < Stride / 4; ++f)
            data[v * Stride / 4 + f] = static_cast<float>(f * 4) / 1000.0f;
        // The first four floats are replaced by the full-screen triangle's position. POSITION is
        // not among the checked elements.
        data[v * Stride / 4 + 0] = positions[v][0];
        data[v * Stride / 4 + 1] = positions[v][1];
        data[v * Stride / 4 + 2] = 0.0f;
        data[v * Stride / 4 + 3] = 1.0f;
    }
    auto vertexBuffer = VertexBuffer(data.data(), static_cast<uint32_t>(data.size() * 4));
    BindInput(layout.get(), {vertexBuffer.get()}, {Stride}, vertexShader.get());
    myGpu->Context().Draw(3, 0);
    // Green means all thirteen checks matched. A single element read at the wrong offset zeroes ok
    // and turns the pixel red.
    EXPECT_PIXEL(myGpu->BackBufferPixel(30, 30), 0, 255, 0, 255);
}

TEST_F(DrawTest, FullScreenTriangleNeedsNoInputLayout)
{
    // gl_VertexID 0, 1, 2 gives uv (0,0), (2,0), (0,2), and so the positions (-1,1), (3,1),
    // (-1,-3). These form a clockwise triangle covering the screen.
    const std::string vs = R"(#version 450
void main()
{
    vec2 uv = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(uv * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";
    const std::string ps = R"(#version 450
out vec4 outColour;
void main() { outColour = vec4(gl_FragCoord.y < 32.0 ? 1.0 : 0.0, 0.0, 1.0, 1.0); }
)";
    auto vertexShader = myGpu->VertexShader(vs);
    auto pixelShader = myGpu->PixelShader(ps);
    ASSERT_NE(vertexShader, nullptr);
    ASSERT_NE(pixelShader, nullptr);
    DeviceContext& context = myGpu->Context();
    // No layout and no vertex buffers are bound; the vertex shader reads nothing but gl_VertexID.
    context.IASetInputLayout(nullptr);
    context.IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
    context.VSSetShader(vertexShader.get());
    context.PSSetShader(pixelShader.get());
    context.Draw(3, 0);
    // gl_FragCoord.y counts from the top row, as SV_Position does.
    EXPECT_PIXEL(myGpu->BackBufferPixel(5, 5), 255, 0, 255, 255);
    // Rows 32 and below fail the y < 32 test, so only blue is written.
    EXPECT_PIXEL(myGpu->BackBufferPixel(5, 60), 0, 0, 255, 255);
}
