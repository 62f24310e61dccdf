// Back buffer, its two views, clears, Present, resize and full screen.
#include "PixelExpectations.h"
#include "Support/GpuTestContext.h"

#include <SDL.h>


using namespace Plat::Gpu;
using KilnTest::GpuTest;

TEST_F(GpuTest, BackBufferIsTheSwapChainSizeInB8G8R8A8)
{
    // The fixture's swap chain is 64 x 64, and its back buffer stores each pixel in blue, green,
    // red, alpha byte order.
    auto backBuffer = myGpu->BackBuffer();
    ASSERT_NE(backBuffer, nullptr);
    EXPECT_EQ(backBuffer->GetDesc().width, 64u);
    EXPECT_EQ(backBuffer->GetDesc().height, 64u);
    EXPECT_EQ(backBuffer->GetDesc().format, Format::B8G8R8A8_UNORM);
    // The swap chain holds only buffer 0, so index 1 gives null.
    EXPECT_EQ(myGpu->SwapChain().GetBuffer(1), nullptr);
}

TEST_F(GpuTest, SrgbViewClearStoresTheLinearColourSrgbEncoded)
{
    // The engine's clear colour (3, 153, 176) in sRGB, converted to linear as the engine does.
    const float srgb[3] = {3 / 255.0f, 153 / 255.0f, 176 / 255.0f};
    // The clear takes linear values, and SrgbView encodes them when it stores them, so the bytes
    // read back are the original sRGB triple again.
    const float linear[4] = {KilnTest::SrgbToLinear(srgb[0]), KilnTest::SrgbToLinear(srgb[1]), KilnTest::SrgbToLinear(srgb[2]), 1.0f};
    myGpu->Context().ClearRenderTargetView(&myGpu->SrgbView(), linear);
    // ReadBackBuffer gives one entry per pixel, 64 x 64 = 4096, so front and back are the first
    // and last pixels.
    const auto pixels = myGpu->ReadBackBuffer();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_PIXEL(pixels.front(), 3, 153, 176, 255);
    EXPECT_PIXEL(pixels.back(), 3, 153, 176, 255);
}

TEST_F(GpuTest, PlainViewClearStoresTheColourAsGivenInTheBufferBothViewsShare)
{
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // The plain view stores each float times 255, alpha included: 0.2, 0.4, 0.6 and 0.8 become 51,
    // 102, 153 and 204.
    myGpu->Context().ClearRenderTargetView(&myGpu->PlainView(), colour);
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 20), 51, 102, 153, 204);
    // Clearing through the sRGB view replaces the same pixel, which shows that both views write
    // one buffer.
    myGpu->Context().ClearRenderTargetView(&myGpu->SrgbView(), half);
    // Linear 0.5 is sRGB 188.
    EXPECT_PIXEL(myGpu->BackBufferPixel(10, 20), 188, 188, 188, 255);
}

TEST_F(GpuTest, PresentShowsTheBackBufferTopRowFirstKeepsItAndShowsInTheTrace)
{
    // Top half red, bottom half blue, written straight into the back buffer (B, G, R, A).
    std::vector<uint8_t> bytes(64 * 64 * 4);
    // Each step of 4 bytes is one pixel, and the first half of the bytes is the top 32 rows.
    for (size_t i = 0; i < bytes.size(); i += 4)
    {
        // Byte 0 is blue and byte 2 red, so the top half gets blue 0 and red 255 and the bottom
        // half the reverse. Green stays 0 from the vector.
        bytes[i] = i < bytes.size() / 2 ? 0 : 255;
        bytes[i + 2] = i < bytes.size() / 2 ? 255 : 0;
        bytes[i + 3] = 255;
    }
    // The row pitch is 64 * 4 = 256 bytes, and a null box writes the whole buffer.
    myGpu->Context().UpdateSubresource(myGpu->BackBuffer().get(), 0, nullptr, bytes.data(), 64 * 4, 0);
    // Tracing starts after the upload, so only the two Present calls below are recorded.
    myGpu->Context().SetTraceEnabled(true);
    ASSERT_TRUE(myGpu->SwapChain().Present(0));
    std::vector<uint8_t> shown;
    uint32_t size[2] = {};
    // ReadPresentedImage returns the shown image and writes its width and height through the out
    // parameters.
    ASSERT_TRUE(myGpu->SwapChain().ReadPresentedImage(shown, size[0], size[1]));
    ASSERT_TRUE(size[0] == 64u && size[1] == 64u);
    // (2 * 64 + 5) * 4 is pixel (5, 2) in the top half, and (60 * 64 + 5) * 4 is pixel (5, 60) in
    // the bottom half. In the shown bytes index 0 is red and index 2 blue, the reverse of the back
    // buffer. Red at row 2 shows that the top row comes first.
    const uint8_t* top = &shown[(2 * 64 + 5) * 4];
    const uint8_t* bottom = &shown[(60 * 64 + 5) * 4];
    EXPECT_EQ((std::vector<int>{top[0], top[2], bottom[0], bottom[2]}), (std::vector<int>{255, 0, 0, 255}));   // red, blue
    EXPECT_TRUE(myGpu->SwapChain().Present(1));
    // Each trace entry records its call's argument, and the second Present passed 1.
    ASSERT_EQ(myGpu->Context().GetTrace().size(), 2u);
    EXPECT_EQ(myGpu->Context().GetTrace()[0].name, "Present");
    EXPECT_EQ(myGpu->Context().GetTrace()[1].values, std::vector<int64_t>{1});
    // Two presents leave the uploaded red in the back buffer.
    EXPECT_PIXEL(myGpu->BackBufferPixel(5, 5), 255, 0, 0, 255);
}

TEST_F(GpuTest, ResizeBuffersMakesANewBackBufferOfTheSizeAskedOrTheWindowsAndRefusesAFormatItCannotPresent)
{
    auto before = myGpu->BackBuffer();
    // This asks for width 96 and height 40, and UNKNOWN keeps the current format.
    ASSERT_TRUE(myGpu->SwapChain().ResizeBuffers(0, 96, 40, Format::UNKNOWN, 0));
    auto after = myGpu->BackBuffer();
    ASSERT_NE(after, nullptr);
    // Resizing replaces the texture, so the pointer taken before no longer matches.
    EXPECT_NE(before, after);
    EXPECT_EQ(after->GetDesc().width, 96u);
    EXPECT_EQ(after->GetDesc().height, 40u);
    EXPECT_EQ(after->GetDesc().format, Format::B8G8R8A8_UNORM);
    EXPECT_EQ(myGpu->SwapChain().GetDesc().width, 96u);

    // The fixture's views were made on the old buffer, so they are rebuilt before clearing.
    myGpu->RefreshBackBufferViews();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    myGpu->Context().ClearRenderTargetView(&myGpu->PlainView(), blue);
    const auto pixels = myGpu->ReadBackBuffer();
    EXPECT_EQ(pixels.size(), 96u * 40u);
    EXPECT_PIXEL(pixels.back(), 0, 0, 255, 255);
    EXPECT_TRUE(myGpu->SwapChain().Present(0));

    // Size zero follows the window.
    SDL_SetWindowSize(myGpu->Window(), 80, 50);
    // Zero width and height take the window's current 80 x 50.
    ASSERT_TRUE(myGpu->SwapChain().ResizeBuffers(0, 0, 0, Format::UNKNOWN, 0));
    EXPECT_EQ(myGpu->BackBuffer()->GetDesc().width, 80u);
    EXPECT_EQ(myGpu->BackBuffer()->GetDesc().height, 50u);
    // A format it cannot present is refused and the buffer stays.
    EXPECT_FALSE(myGpu->SwapChain().ResizeBuffers(0, 32, 32, Format::BC1_UNORM, 0));
    EXPECT_EQ(myGpu->BackBuffer()->GetDesc().width, 80u);
}

TEST_F(GpuTest, FullscreenStateFollowsTheRequests)
{
    // The swap chain starts windowed.
    EXPECT_FALSE(myGpu->SwapChain().GetFullscreenState());
    EXPECT_TRUE(myGpu->SwapChain().SetFullscreenState(true));
    EXPECT_TRUE(myGpu->SwapChain().GetFullscreenState());
    // The request reaches the SDL window as desktop full screen.
    EXPECT_TRUE((SDL_GetWindowFlags(myGpu->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
    EXPECT_TRUE(myGpu->SwapChain().SetFullscreenState(false));
    EXPECT_FALSE(myGpu->SwapChain().GetFullscreenState());
}

TEST(GpuSwapChain, CreationNeedsAnOpenGlWindowAndSizeZeroTakesItsSize)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    // This window is made without WindowCreationFlags, and creation is shown to fail on it below.
    SDL_Window* plain = SDL_CreateWindow("no gl", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    // PrepareWindowCreation runs before the window whose flags come from WindowCreationFlags.
    PrepareWindowCreation();
    SDL_Window* window = SDL_CreateWindow("size", 0, 0, 48, 24, WindowCreationFlags() | SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(plain != nullptr && window != nullptr);
    {
        SwapChainDesc desc;
        std::shared_ptr<SwapChain> swapChain;
        std::shared_ptr<Device> device;
        std::shared_ptr<DeviceContext> context;
        // Creation fails when no output window is given.
        EXPECT_FALSE(CreateDeviceAndSwapChain(nullptr, desc, &swapChain, &device, &context));
        desc.outputWindow = plain;
        EXPECT_FALSE(CreateDeviceAndSwapChain(nullptr, desc, &swapChain, &device, &context));
        // A failed creation leaves the out device null.
        EXPECT_EQ(device, nullptr);
        desc.outputWindow = window;
        // The desc keeps its default size, so the buffer takes the window's 48 x 24.
        ASSERT_TRUE(CreateDeviceAndSwapChain(nullptr, desc, &swapChain, &device, &context));
        EXPECT_EQ(swapChain->GetBuffer(0)->GetDesc().width, 48u);
        EXPECT_EQ(swapChain->GetBuffer(0)->GetDesc().height, 24u);
        EXPECT_FALSE(device->GetAdapterDesc().description.empty());
    }
    // The windows are destroyed after the block has dropped the swap chain, device and context
    // pointers.
    SDL_DestroyWindow(plain);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(GpuSwapChain, SrgbBackBufferPresentsItsStoredBytes)
{
    // The back buffer here is sRGB, so a render target view made with no description uses that
    // format.
    KilnTest::GpuTestContext gpu(32, 32, Format::B8G8R8A8_UNORM_SRGB);
    ASSERT_TRUE(gpu.IsValid());
    auto view = gpu.Device().CreateRenderTargetView(gpu.BackBuffer().get());
    ASSERT_NE(view, nullptr);
    const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // Linear 0.5 is stored encoded, as 188.
    gpu.Context().ClearRenderTargetView(view.get(), half);
    EXPECT_PIXEL(gpu.BackBufferPixel(3, 3), 188, 188, 188, 255);
    ASSERT_TRUE(gpu.SwapChain().Present(0));
    std::vector<uint8_t> shown;
    uint32_t width = 0;
    uint32_t height = 0;
    // Present shows the stored bytes as they are, not decoded back to 128. The tolerance of 1
    // allows for rounding.
    ASSERT_TRUE(gpu.SwapChain().ReadPresentedImage(shown, width, height));
    ASSERT_EQ(shown.size(), 32u * 32u * 4u);
    EXPECT_NEAR(shown[0], 188, 1);
    EXPECT_NEAR(shown[1], 188, 1);
}
