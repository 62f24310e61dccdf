/*
 * Owns the GPU device, its immediate context, the swap chain and the targets built on the swap
 * chain's buffer, and publishes raw pointers to them through static members for the rest of the
 * engine. Init picks an adapter, creates the device and swap chain for the window, builds the
 * targets and records the render thread. Resize rebuilds the targets on the resized buffer, and
 * Shutdown releases everything and empties the shader caches. Pixel and vertex shaders are loaded
 * from the cooked assets on first request and cached by name, one cache per stage. IsCreated
 * allows only one instance at a time.
 */
#include "forge/graphics/DX11.h"

#include "forge/settings/Settings.h"
#include "forge/window/WindowsWindow.h"

#include "Platform/runtime/Assert.h"
#include "Platform/runtime/ContentFile.h"
#include "Platform/runtime/Paths.h"
#include "Platform/window/Window.h"

#include <utility>

namespace Kiln
{
    namespace G = Plat::Gpu;

    // These statics point into the single live instance's members; NullHandles clears them so that
    // after Shutdown they read null rather than pointing at released objects.
    G::Device* DX11::Device = nullptr;
    G::DeviceContext* DX11::Context = nullptr;
    G::SwapChain* DX11::SwapChain = nullptr;
    RenderTarget* DX11::BackBuffer = nullptr;
    RenderTarget* DX11::LinearBackBuffer = nullptr;
    DepthBuffer* DX11::MainDepthBuffer = nullptr;
    bool DX11::IsCreated = false;
    std::thread::id DX11::RenderThreadId;
    uint32_t DX11::DrawCallCount = 0;
    uint32_t DX11::LastFrameDrawCallCount = 0;

    namespace
    {
        // Function-local statics, so each cache is built on first use and does not depend on the
        // start-up order of statics in other files.
        ShaderCache<G::PixelShader>& PixelShaders()
        {
            static ShaderCache<G::PixelShader> cache;
            return cache;
        }

        ShaderCache<G::VertexShader>& VertexShaders()
        {
            static ShaderCache<G::VertexShader> cache;
            return cache;
        }

        void NullHandles()
        {
            DX11::Device = nullptr;
            DX11::Context = nullptr;
            DX11::SwapChain = nullptr;
            DX11::BackBuffer = nullptr;
            DX11::LinearBackBuffer = nullptr;
            DX11::MainDepthBuffer = nullptr;
        }

        std::string& LastShaderFailure()
        {
            static std::string text;
            return text;
        }

        // Only a regular file is read as a shader; aProblem says why another is not.
        bool ReadShaderFile(const std::filesystem::path& aPath, std::vector<uint8_t>& someBytes, std::string& aProblem)
        {
            std::string text;
            // ReadContentFile fills aProblem when the path is not a readable regular file; an
            // empty file also returns false.
            if (!Plat::Runtime::ReadContentFile(aPath, text, &aProblem))
                return false;
            someBytes.assign(text.begin(), text.end());
            return !someBytes.empty();
        }

        // Looks up, or loads and caches, one stage's shader; failures leave no entry.
        template <typename ShaderType, typename Create>
        const ShaderCacheEntry<ShaderType>* LoadShader(ShaderCache<ShaderType>& aCache, const std::string& aName, Create aCreate)
        {
            // The entry is inserted before loading so the bytes can be read straight into it;
            // every failure path below erases it again.
            auto [it, inserted] = aCache.try_emplace(aName);
            ShaderCacheEntry<ShaderType>& entry = it->second;
            // For example the name Shaders/Sprite_PS is read from
            // CookedPath()/Shaders/Sprite_PS.glsl after passing through ResolveCase.
            const std::string relative = Plat::Runtime::ToPortableSeparators(aName + ".glsl");
            const std::filesystem::path path = Plat::Runtime::ResolveCase(Settings::CookedPath() / relative);
            std::string problem;
            const bool read = ReadShaderFile(path, entry.myByteCode, problem);
            // Without a device nothing is created, so the entry is dropped and the failure is
            // worded as "could not be compiled" although the bytes were read.
            if (read && DX11::Device != nullptr)
                entry.myShader = aCreate(entry.myByteCode);
            if (!entry.myShader)
            {
                const std::string shader = "shader \"" + path.string() + "\"";
                // A missing or empty file is simply not read; anything else that is no file says what it is.
                LastShaderFailure() = read || problem.empty() || problem == "does not exist"
                                          ? shader + " could not be " + (read ? "compiled" : "read")
                                          : Plat::Runtime::DescribeContentProblem(shader, problem);
                aCache.erase(it);
                return nullptr;
            }
            return &entry;
        }
    }

    // A second live instance trips the assert; the static handles stay null until Init publishes
    // them.
    DX11::DX11()
    {
        KILN_ASSERT(IsCreated == false);
        IsCreated = true;
        myIsRunning = true;
        NullHandles();
    }

    DX11::~DX11()
    {
        // Skips Shutdown when it has already run, so its assert and state changes happen once.
        if (myIsRunning)
            Shutdown();
    }

    std::optional<G::AdapterDesc> DX11::FindBestAdapter()
    {
        const std::vector<G::AdapterDesc> adapters = G::EnumerateAdapters();
        if (adapters.empty())
            return std::nullopt;

        // Starts at the first adapter, which is returned when no description contains either
        // preferred name.
        size_t chosen = 0;
        uint64_t bestMemory = 0;
        for (size_t i = 0; i < adapters.size(); ++i)
        {
            // Memory is compared in whole megabytes, and a preferred adapter must strictly beat
            // the best so far. Of two with equal memory the earlier wins, and one with under 1 MB
            // never displaces the default choice.
            const uint64_t megabytes = adapters[i].dedicatedVideoMemory >> 20;
            const std::string& description = adapters[i].description;
            const bool preferred = description.find("NVIDIA") != std::string::npos || description.find("ATI") != std::string::npos;
            if (preferred && megabytes > bestMemory)
            {
                chosen = i;
                bestMemory = megabytes;
            }
        }
        return adapters[chosen];
    }

    bool DX11::Init(const WindowsWindow& aWindow)
    {
        const std::optional<G::AdapterDesc> adapter = FindBestAdapter();
        if (!adapter)
            return false;

        G::SwapChainDesc desc;
        desc.width = 0;
        desc.height = 0;
        desc.refreshRate = {0, 0};
        desc.format = G::Format::B8G8R8A8_UNORM;
        desc.sampleDesc = {1, 0};
        desc.bufferUsage = G::BufferUsage::RenderTargetOutput;
        desc.bufferCount = 1;
        desc.outputWindow = Plat::Window::GetSdlWindow(aWindow.GetHandle());
        desc.windowed = true;
        desc.swapEffect = G::SwapEffect::Discard;
        desc.flags = 0;
        if (desc.outputWindow == nullptr)
            return false;

        // Everything from an earlier Init is released before the new device is created.
        myBackBuffer = {};
        myLinearBackBuffer = {};
        myDepthBuffer = {};
        mySwapChain.reset();
        myContext.reset();
        myDevice.reset();
        if (!G::CreateDeviceAndSwapChain(&*adapter, desc, &mySwapChain, &myDevice, &myContext))
            return false;

        // The statics point into these members, so they stay valid only until Shutdown or another
        // Init resets the members.
        Device = myDevice.get();
        Context = myContext.get();
        SwapChain = mySwapChain.get();

        if (!CreateBackBufferTargets())
            return false;
        myBackBuffer.SetAsActiveTarget(&myDepthBuffer);
        PublishHandles();
        // IsOnMainThread compares against this id, so the thread that called Init is the one
        // counted as the render thread.
        RenderThreadId = std::this_thread::get_id();
        return true;
    }

    bool DX11::CreateBackBufferTargets()
    {
        const std::shared_ptr<G::Texture2D> backBuffer = mySwapChain->GetBuffer(0);
        if (!backBuffer)
            return false;
        // Two views of one buffer, one in the sRGB format and one in the buffer's own format; the
        // depth buffer takes the buffer's width and height.
        myBackBuffer = RenderTarget::CreateFromTexture(backBuffer.get(), G::Format::B8G8R8A8_UNORM_SRGB);
        myLinearBackBuffer = RenderTarget::CreateFromTexture(backBuffer.get());
        const auto& desc = backBuffer->GetDesc();
        myDepthBuffer = DepthBuffer::Create({desc.width, desc.height});
        return true;
    }

    void DX11::PublishHandles()
    {
        BackBuffer = &myBackBuffer;
        LinearBackBuffer = &myLinearBackBuffer;
        MainDepthBuffer = &myDepthBuffer;
    }

    void DX11::Shutdown()
    {
        KILN_ASSERT(IsCreated == true);
        IsCreated = false;
        myIsRunning = false;
        NullHandles();
        // Cached shaders belong to this device; a later device must not be handed them.
        PixelShaders().clear();
        VertexShaders().clear();
        myBackBuffer = {};
        myLinearBackBuffer = {};
        myDepthBuffer = {};
        mySwapChain.reset();
        myContext.reset();
        myDevice.reset();
    }

    void DX11::BeginFrame(const Color& aClearColor)
    {
        // The back buffer view is in the sRGB format, so the clear colour is passed as linear
        // values.
        const Color linear = aClearColor.AsLinear();
        myBackBuffer.Clear({linear.r, linear.g, linear.b, linear.a});
        myDepthBuffer.Clear(1.0f, 0);
        // The frame starts with the back buffer bound and no depth buffer attached.
        myBackBuffer.SetAsActiveTarget(nullptr);
    }

    void DX11::Present(bool anEnableVSync)
    {
        if (mySwapChain)
            mySwapChain->Present(anEnableVSync ? 1 : 0, 0);
    }

    bool DX11::Resize()
    {
        if (myContext)
        {
            // Every binding is dropped and the context flushed before ResizeBuffers, so no view or
            // pending work still refers to the old buffer.
            G::RenderTargetView* none[1] = {nullptr};
            myContext->OMSetRenderTargets(1, none, nullptr);
            myContext->OMSetDepthStencilState(nullptr, 0);
            myContext->ClearState();
        }
        if (!mySwapChain)
            return false;

        myBackBuffer = {};
        myLinearBackBuffer = {};
        myDepthBuffer = {};
        myContext->Flush();

        // A swap chain that cannot take the new size keeps its old buffer: the targets are
        // rebuilt on it, so the game goes on drawing at the previous size.
        const bool resized = mySwapChain->ResizeBuffers(0, 0, 0, G::Format::UNKNOWN, 0);
        // The targets are rebuilt even when the resize failed; the return value reports only
        // whether ResizeBuffers succeeded.
        if (!CreateBackBufferTargets())
            return false;
        // Unlike BeginFrame, this binds the depth buffer together with the back buffer, as Init
        // does.
        myBackBuffer.SetAsActiveTarget(&myDepthBuffer);
        PublishHandles();
        return resized;
    }

    Vector2<uint32_t> DX11::GetResolution() const
    {
        // Read from the back buffer target, so after a failed resize it is still the old size.
        return myBackBuffer.GetResolution();
    }

    bool DX11::IsOnMainThread()
    {
        return std::this_thread::get_id() == RenderThreadId;
    }

    const DX11::PixelShaderEntry* DX11::GetPixelShader(const std::string& aName)
    {
        // A cached entry is returned as is; only a miss reads the file, so a name that failed is
        // read again on every request.
        const auto found = PixelShaders().find(aName);
        if (found != PixelShaders().end())
            return &found->second;
        return LoadPixelShader(aName);
    }

    const DX11::VertexShaderEntry* DX11::GetVertexShader(const std::string& aName)
    {
        const auto found = VertexShaders().find(aName);
        if (found != VertexShaders().end())
            return &found->second;
        return LoadVertexShader(aName);
    }

    std::string DX11::TakeLastShaderFailure()
    {
        // Returns the most recent failure text and empties it, so each failure is handed out once.
        return std::exchange(LastShaderFailure(), std::string());
    }

    const DX11::PixelShaderEntry* DX11::LoadPixelShader(const std::string& aName)
    {
        // Goes through the static Device; LoadShader calls this only when Device is not null.
        return LoadShader(PixelShaders(), aName, [](const std::vector<uint8_t>& someBytes) {
            return Device->CreatePixelShader(someBytes.data(), someBytes.size());
        });
    }

    const DX11::VertexShaderEntry* DX11::LoadVertexShader(const std::string& aName)
    {
        return LoadShader(VertexShaders(), aName, [](const std::vector<uint8_t>& someBytes) {
            return Device->CreateVertexShader(someBytes.data(), someBytes.size());
        });
    }
}
