// The immediate context. D3D-side bindings are recorded as they arrive; before each draw
// PrepareDraw brings GL up to date, issuing only the GL calls for what changed.
#include "Platform/gpu/Context.h"
#include "Platform/gpu/GlBackend.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace Plat::Gpu
{
    using impl::Fail;

    namespace impl
    {
        // The upper-left clip origin flips y and GL flips facing with it, so winding keeps
        // its on-screen meaning: D3D's clockwise front face is GL_CW.
        constexpr GLenum ClockwiseFrontFace = GL_CW;
        constexpr GLenum CounterClockwiseFrontFace = GL_CCW;
        // There are room for the binding points of both stages. Each stage indexes these arrays at
        // its own base, VertexStageBindingBase or PixelStageBindingBase, plus its register number.
        constexpr uint32_t GlUnits = 2 * RegistersPerStage;

        // Holds one shader stage's bound slots. The shared_ptrs keep each bound object alive for
        // as long as it stays bound, even after the caller drops its own reference.
        struct StageBindings
        {
            std::shared_ptr<Buffer> constantBuffers[DeviceContext::MaxConstantBuffers];
            std::shared_ptr<ShaderResourceView> views[DeviceContext::MaxShaderResources];
            std::shared_ptr<SamplerState> samplers[DeviceContext::MaxSamplers];
        };

        // The caller's bindings sit in the first group. The dirty flags and applied arrays record
        // how far GL already matches them, so PrepareDraw issues GL calls only for groups or units
        // that differ.
        struct ContextState
        {
            // What the caller bound, D3D side.
            std::shared_ptr<InputLayout> layout;
            std::shared_ptr<Buffer> vertexBuffers[DeviceContext::MaxVertexBuffers];
            // These are per-slot values, copied from the arrays passed to IASetVertexBuffers, and
            // they stay meaningful only for slots the input layout uses.
            uint32_t strides[DeviceContext::MaxVertexBuffers] = {};
            uint32_t offsets[DeviceContext::MaxVertexBuffers] = {};
            std::shared_ptr<Buffer> indexBuffer;
            // The format is kept even when the buffer was rejected. DrawIndexed then fails on the
            // missing buffer rather than on the format.
            Format indexFormat = Format::UNKNOWN;
            uint32_t indexOffset = 0;
            PrimitiveTopology topology = PrimitiveTopology::Undefined;
            std::shared_ptr<VertexShader> vertexShader;
            std::shared_ptr<PixelShader> pixelShader;
            StageBindings vertexStage;
            StageBindings pixelStage;
            std::shared_ptr<RenderTargetView> renderTarget;
            std::shared_ptr<DepthStencilView> depthStencil;
            std::shared_ptr<BlendState> blendState;
            // These start at all ones, which is also what OMSetBlendState stores for a null factor
            // and what ClearState restores.
            float blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            std::shared_ptr<DepthStencilState> depthStencilState;
            uint32_t stencilRef = 0;
            std::shared_ptr<RasterizerState> rasterizerState;
            Viewport viewport;
            // This stays false until RSSetViewports receives at least one viewport. Every draw
            // fails while it is false.
            bool hasViewport = false;
            Rect scissor;

            // GL objects of the context.
            GLuint pipeline = 0;
            // Draws go through drawFramebuffer and clears through clearFramebuffer. A clear
            // therefore never rewrites the draw attachments; it only has to mark the state that it
            // lifts as dirty.
            GLuint drawFramebuffer = 0;
            GLuint clearFramebuffer = 0;
            // This is bound when no input layout is set. A core-profile GL context needs some
            // vertex array bound for a draw, even one that reads no vertex buffers.
            GLuint emptyVertexArray = 0;

            // What GL holds now.
            bool framebufferDirty = true;
            // Every flag starts true, so the first draw applies every group.
            bool programsDirty = true;
            bool vertexInputDirty = true;
            bool blendDirty = true;
            bool depthDirty = true;
            bool rasterizerDirty = true;
            bool viewportDirty = true;
            // Names bound per GL unit; Unknown when GL may hold something else.
            static constexpr GLuint Unknown = 0xFFFFFFFFu;
            // These zero initialisers are overwritten with Unknown by the constructor, so the
            // first draw binds every unit that it uses.
            GLuint appliedUniformBuffer[GlUnits] = {};
            GLuint appliedTexture[GlUnits] = {};
            GLenum appliedTextureTarget[GlUnits] = {};
            GLuint appliedSampler[GlUnits] = {};
            // This stays false until a PrepareDraw completes. While it is false, every group is
            // reapplied and the program pipeline is rebound, regardless of the dirty flags.
            bool appliedValid = false;

            // Unknown matches no buffer, texture, sampler or target the code stores, including 0.
            // The next comparison in ApplyStageResources therefore differs for every unit and
            // rebinds it.
            void ForgetBoundNames()
            {
                std::fill(std::begin(appliedUniformBuffer), std::end(appliedUniformBuffer), Unknown);
                std::fill(std::begin(appliedTexture), std::end(appliedTexture), Unknown);
                std::fill(std::begin(appliedTextureTarget), std::end(appliedTextureTarget), Unknown);
                std::fill(std::begin(appliedSampler), std::end(appliedSampler), Unknown);
            }

            // Tracing is off by default. The trace grows without bound while it is on, until
            // ClearTrace empties it.
            bool tracing = false;
            std::vector<TraceCall> trace;

            // GL work before a draw; these read the objects' GL names.
            static bool ApplyFramebuffer(ContextState& s);
            static void ApplyBlend(ContextState& s);
            static void ApplyDepthStencil(ContextState& s);
            static void ApplyRasterizer(ContextState& s);
            static void ApplyVertexInput(ContextState& s);
            static void ApplyStageResources(ContextState& s, const StageBindings& aStage, GLuint aBase,
                                            const std::vector<TextureUse>* someTextures);
            // Static members take the state explicitly, so the draw helpers run on the
            // ContextState alone.
            static bool PrepareDraw(DeviceState& aDevice, ContextState& s, const char* aCall);
            static void DrawIndexed(DeviceState& aDevice, ContextState& s, const char* aCall, uint32_t anIndexCount,
                                    uint32_t anInstanceCount, uint32_t aStartIndex, int32_t aBaseVertex, uint32_t aStartInstance);
        };

        void AttachColor(GLuint aFramebuffer, GLuint aTexture, int32_t aLevel, int32_t aLayer);
        void AttachDepthStencil(GLuint aFramebuffer, GLuint aTexture, int32_t aLevel, int32_t aLayer, bool aHasStencil);

        namespace
        {
            // Recovers the owning shared_ptr from a raw pointer through shared_from_this. The
            // object must already be owned by a shared_ptr. The result is cast back to T because
            // shared_from_this yields the base type it was declared on.
            template <typename T>
            std::shared_ptr<T> Keep(T* anObject)
            {
                if (anObject == nullptr)
                {
                    return nullptr;
                }
                return std::static_pointer_cast<T>(anObject->shared_from_this());
            }

            // Does nothing unless tracing is on. Callers still build the initializer lists for
            // their arguments either way.
            void Record(ContextState& aState, const char* aName, std::initializer_list<const void*> someObjects,
                        std::initializer_list<int64_t> someValues)
            {
                if (aState.tracing)
                {
                    aState.trace.push_back({aName, someObjects, someValues});
                }
            }

            // Stores start and count as values and one object per slot. A null array is recorded
            // as aCount nulls, matching how the setters treat it.
            template <typename T>
            void RecordSlots(ContextState& aState, const char* aName, uint32_t aStart, uint32_t aCount, T* const* someObjects)
            {
                if (!aState.tracing)
                {
                    return;
                }
                TraceCall call{aName, {}, {aStart, aCount}};
                for (uint32_t i = 0; i < aCount; ++i)
                {
                    call.objects.push_back(someObjects ? someObjects[i] : nullptr);
                }
                aState.trace.push_back(std::move(call));
            }

            // Subresources are numbered mip-major, with subresource = mip + layer * mipLevels.
            // With 3 mips and 2 layers there are 6 subresources, and subresource 4 is mip 1 of
            // layer 1.
            uint32_t SubresourceCount(const Texture2DDesc& aDesc) { return aDesc.mipLevels * aDesc.arraySize; }
        }
    }

    using impl::Keep;
    using impl::Record;
    using impl::RecordSlots;

    // The GL objects are created without calling MakeCurrent, so the device's GL context must
    // already be current when a context is constructed.
    DeviceContext::DeviceContext(CreationKey, std::shared_ptr<impl::DeviceState> aState)
        : myState(std::move(aState))
        , myContextState(std::make_unique<impl::ContextState>())
    {
        impl::ContextState& s = *myContextState;
        glCreateProgramPipelines(1, &s.pipeline);
        // The pipeline is bound once here. PrepareDraw binds it again whenever appliedValid is
        // false.
        glBindProgramPipeline(s.pipeline);
        glCreateFramebuffers(1, &s.drawFramebuffer);
        glCreateFramebuffers(1, &s.clearFramebuffer);
        glCreateVertexArrays(1, &s.emptyVertexArray);
        // Forgetting the bound names makes the first draw bind every unit it uses, whatever the
        // zero-initialised arrays said.
        s.ForgetBoundNames();
    }

    DeviceContext::~DeviceContext()
    {
        impl::ContextState& s = *myContextState;
        // The GL objects are deleted only if the device's context can be made current. Otherwise
        // they are left to the context that owns them.
        if (myState->MakeCurrent())
        {
            glDeleteProgramPipelines(1, &s.pipeline);
            glDeleteFramebuffers(1, &s.drawFramebuffer);
            glDeleteFramebuffers(1, &s.clearFramebuffer);
            glDeleteVertexArrays(1, &s.emptyVertexArray);
        }
        // The device's back-pointer is cleared only when it still names this context, so a newer
        // context registered on the device stays registered.
        if (myState->context == this)
        {
            myState->context = nullptr;
        }
    }

    // This is for times when GL state may have been changed outside this context. Everything is
    // marked dirty and every unit forgotten, so the next PrepareDraw reapplies all of it.
    void DeviceContext::InvalidateAppliedState()
    {
        impl::ContextState& s = *myContextState;
        s.framebufferDirty = s.programsDirty = s.vertexInputDirty = true;
        s.blendDirty = s.depthDirty = s.rasterizerDirty = s.viewportDirty = true;
        s.appliedValid = false;
        s.ForgetBoundNames();
    }

    // ---- input assembly ----------------------------------------------------------------

    void DeviceContext::IASetInputLayout(InputLayout* aLayout)
    {
        impl::ContextState& s = *myContextState;
        // The call is traced before it is validated, so a rejected call still appears in the
        // trace.
        Record(s, "IASetInputLayout", {aLayout}, {});
        s.layout = Keep(aLayout);
        // The vertex array to bind changes with the layout, and so does the set of slots
        // ApplyVertexInput fills.
        s.vertexInputDirty = true;
    }

    void DeviceContext::IASetVertexBuffers(uint32_t aStartSlot, uint32_t aCount, Buffer* const* someBuffers,
                                           const uint32_t* someStrides, const uint32_t* someOffsets)
    {
        impl::ContextState& s = *myContextState;
        RecordSlots(s, "IASetVertexBuffers", aStartSlot, aCount, someBuffers);
        // The test is written as aCount > Max - aStartSlot so a huge count cannot wrap the sum.
        // With a 16-slot table, start 14 and count 3 fail because 3 > 2, and no slot is changed.
        if (aStartSlot >= MaxVertexBuffers || aCount > MaxVertexBuffers - aStartSlot)
        {
            Fail("IASetVertexBuffers", "slots must lie within 0..15");
            return;
        }
        for (uint32_t i = 0; i < aCount; ++i)
        {
            Buffer* buffer = someBuffers ? someBuffers[i] : nullptr;
            // A buffer without the vertex-buffer bind flag empties only its own slot. The
            // remaining slots in the call are still set.
            if (buffer != nullptr && (buffer->GetDesc().bindFlags & Bind::VertexBuffer) == 0)
            {
                Fail("IASetVertexBuffers", "a vertex buffer needs Bind::VertexBuffer; slot left empty");
                buffer = nullptr;
            }
            s.vertexBuffers[aStartSlot + i] = Keep(buffer);
            // A null stride or offset array stores 0 for every slot in the range.
            s.strides[aStartSlot + i] = someStrides ? someStrides[i] : 0;
            s.offsets[aStartSlot + i] = someOffsets ? someOffsets[i] : 0;
        }
        s.vertexInputDirty = true;
    }

    void DeviceContext::IASetIndexBuffer(Buffer* aBuffer, Format aFormat, uint32_t anOffset)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "IASetIndexBuffer", {aBuffer}, {static_cast<int64_t>(aFormat), anOffset});
        // A bad format or missing bind flag unbinds the index buffer rather than keeping the
        // previous one.
        if (aBuffer != nullptr && aFormat != Format::R16_UINT && aFormat != Format::R32_UINT)
        {
            Fail("IASetIndexBuffer", "the index format must be R16_UINT or R32_UINT");
            aBuffer = nullptr;
        }
        if (aBuffer != nullptr && (aBuffer->GetDesc().bindFlags & Bind::IndexBuffer) == 0)
        {
            Fail("IASetIndexBuffer", "an index buffer needs Bind::IndexBuffer");
            aBuffer = nullptr;
        }
        s.indexBuffer = Keep(aBuffer);
        s.indexFormat = aFormat;
        s.indexOffset = anOffset;
        s.vertexInputDirty = true;
    }

    void DeviceContext::IASetPrimitiveTopology(PrimitiveTopology aTopology)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "IASetPrimitiveTopology", {}, {static_cast<int64_t>(aTopology)});
        // There is no dirty flag for topology, because each draw passes it straight to the GL draw
        // call.
        s.topology = aTopology;
    }

    // ---- shader stages -----------------------------------------------------------------

    void DeviceContext::VSSetShader(VertexShader* aShader)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "VSSetShader", {aShader}, {});
        s.vertexShader = Keep(aShader);
        // The program stages are reattached to the pipeline at the next draw.
        s.programsDirty = true;
    }

    void DeviceContext::PSSetShader(PixelShader* aShader)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "PSSetShader", {aShader}, {});
        s.pixelShader = Keep(aShader);
        s.programsDirty = true;
    }

    namespace
    {
        // Only the caller's bindings change here and no flag is set. ApplyStageResources compares
        // every constant-buffer slot against the applied names on each draw.
        void SetConstantBuffers(const char* aCall, impl::StageBindings& aStage, uint32_t aStart, uint32_t aCount,
                                Buffer* const* someBuffers)
        {
            // This uses the same wrap-proof range test as IASetVertexBuffers. An out-of-range call
            // changes no slot at all.
            if (aStart >= DeviceContext::MaxConstantBuffers || aCount > DeviceContext::MaxConstantBuffers - aStart)
            {
                Fail(aCall, "constant-buffer slots must lie within 0..13");
                return;
            }
            for (uint32_t i = 0; i < aCount; ++i)
            {
                Buffer* buffer = someBuffers ? someBuffers[i] : nullptr;
                if (buffer != nullptr && (buffer->GetDesc().bindFlags & Bind::ConstantBuffer) == 0)
                {
                    Fail(aCall, "a constant buffer needs Bind::ConstantBuffer; slot left empty");
                    buffer = nullptr;
                }
                aStage.constantBuffers[aStart + i] = Keep(buffer);
            }
        }

        // Views are not checked for bind flags here. Any view, or null, goes into its slot.
        void SetShaderResources(const char* aCall, impl::StageBindings& aStage, uint32_t aStart, uint32_t aCount,
                                ShaderResourceView* const* someViews)
        {
            if (aStart >= DeviceContext::MaxShaderResources || aCount > DeviceContext::MaxShaderResources - aStart)
            {
                Fail(aCall, "shader-resource slots must lie within 0..15");
                return;
            }
            for (uint32_t i = 0; i < aCount; ++i)
            {
                // A null array clears every slot in the range.
                aStage.views[aStart + i] = Keep(someViews ? someViews[i] : nullptr);
            }
        }

        void SetSamplers(const char* aCall, impl::StageBindings& aStage, uint32_t aStart, uint32_t aCount,
                         SamplerState* const* someSamplers)
        {
            if (aStart >= DeviceContext::MaxSamplers || aCount > DeviceContext::MaxSamplers - aStart)
            {
                Fail(aCall, "sampler slots must lie within 0..15");
                return;
            }
            for (uint32_t i = 0; i < aCount; ++i)
            {
                // A null array clears every sampler slot in the range.
                aStage.samplers[aStart + i] = Keep(someSamplers ? someSamplers[i] : nullptr);
            }
        }
    }

    void DeviceContext::VSSetConstantBuffers(uint32_t aStartSlot, uint32_t aCount, Buffer* const* someBuffers)
    {
        // Tracing comes before validation in each of these stage setters, so rejected calls are
        // traced too.
        RecordSlots(*myContextState, "VSSetConstantBuffers", aStartSlot, aCount, someBuffers);
        SetConstantBuffers("VSSetConstantBuffers", myContextState->vertexStage, aStartSlot, aCount, someBuffers);
    }

    void DeviceContext::PSSetConstantBuffers(uint32_t aStartSlot, uint32_t aCount, Buffer* const* someBuffers)
    {
        RecordSlots(*myContextState, "PSSetConstantBuffers", aStartSlot, aCount, someBuffers);
        SetConstantBuffers("PSSetConstantBuffers", myContextState->pixelStage, aStartSlot, aCount, someBuffers);
    }

    void DeviceContext::VSSetShaderResources(uint32_t aStartSlot, uint32_t aCount, ShaderResourceView* const* someViews)
    {
        RecordSlots(*myContextState, "VSSetShaderResources", aStartSlot, aCount, someViews);
        SetShaderResources("VSSetShaderResources", myContextState->vertexStage, aStartSlot, aCount, someViews);
    }

    void DeviceContext::PSSetShaderResources(uint32_t aStartSlot, uint32_t aCount, ShaderResourceView* const* someViews)
    {
        RecordSlots(*myContextState, "PSSetShaderResources", aStartSlot, aCount, someViews);
        SetShaderResources("PSSetShaderResources", myContextState->pixelStage, aStartSlot, aCount, someViews);
    }

    void DeviceContext::VSSetSamplers(uint32_t aStartSlot, uint32_t aCount, SamplerState* const* someSamplers)
    {
        RecordSlots(*myContextState, "VSSetSamplers", aStartSlot, aCount, someSamplers);
        SetSamplers("VSSetSamplers", myContextState->vertexStage, aStartSlot, aCount, someSamplers);
    }

    void DeviceContext::PSSetSamplers(uint32_t aStartSlot, uint32_t aCount, SamplerState* const* someSamplers)
    {
        RecordSlots(*myContextState, "PSSetSamplers", aStartSlot, aCount, someSamplers);
        SetSamplers("PSSetSamplers", myContextState->pixelStage, aStartSlot, aCount, someSamplers);
    }

    // ---- output merger and rasterizer ------------------------------------------------

    void DeviceContext::OMSetRenderTargets(uint32_t aCount, RenderTargetView* const* someViews, DepthStencilView* aDepthView)
    {
        impl::ContextState& s = *myContextState;
        // Only the first view is used. A zero count or a null array unbinds colour, leaving at
        // most a depth view.
        RenderTargetView* view = (aCount > 0 && someViews != nullptr) ? someViews[0] : nullptr;
        Record(s, "OMSetRenderTargets", {view, aDepthView}, {aCount});
        if (aCount > 1)
        {
            // Extra targets produce a failure report, but the first target and the depth view are
            // still bound.
            Fail("OMSetRenderTargets", "one render target at most; the others are ignored");
        }
        s.renderTarget = Keep(view);
        s.depthStencil = Keep(aDepthView);
        s.framebufferDirty = true;
    }

    void DeviceContext::OMSetBlendState(BlendState* aState, const float aBlendFactor[4], uint32_t aSampleMask)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "OMSetBlendState", {aState}, {aSampleMask});
        s.blendState = Keep(aState);
        for (int i = 0; i < 4; ++i)
        {
            // A null blend factor stores all ones.
            s.blendFactor[i] = aBlendFactor ? aBlendFactor[i] : 1.0f;
        }
        s.blendDirty = true;
    }

    void DeviceContext::OMSetDepthStencilState(DepthStencilState* aState, uint32_t aStencilRef)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "OMSetDepthStencilState", {aState}, {aStencilRef});
        s.depthStencilState = Keep(aState);
        // The full 32-bit reference is stored. ApplyDepthStencil passes only its low eight bits to
        // GL.
        s.stencilRef = aStencilRef;
        s.depthDirty = true;
    }

    void DeviceContext::RSSetState(RasterizerState* aState)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "RSSetState", {aState}, {});
        s.rasterizerState = Keep(aState);
        s.rasterizerDirty = true;
    }

    void DeviceContext::RSSetViewports(uint32_t aCount, const Viewport* someViewports)
    {
        impl::ContextState& s = *myContextState;
        if (s.tracing)
        {
            // The trace keeps the count and the first viewport's position and size, truncated to
            // integers. Depth range is not recorded.
            TraceCall call{"RSSetViewports", {}, {aCount}};
            if (aCount > 0 && someViewports != nullptr)
            {
                const Viewport& v = someViewports[0];
                call.values.insert(call.values.end(), {static_cast<int64_t>(v.topLeftX), static_cast<int64_t>(v.topLeftY),
                                                       static_cast<int64_t>(v.width), static_cast<int64_t>(v.height)});
            }
            s.trace.push_back(std::move(call));
        }
        // Only the first viewport is kept. A zero count or null array clears hasViewport, so the
        // next draw fails until a viewport is set again.
        s.hasViewport = aCount > 0 && someViewports != nullptr;
        if (s.hasViewport)
        {
            s.viewport = someViewports[0];
        }
        s.viewportDirty = true;
    }

    void DeviceContext::RSSetScissorRects(uint32_t aCount, const Rect* someRects)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "RSSetScissorRects", {}, {aCount});
        // Only the first rect is kept, and none clears it to an empty Rect. The scissor is applied
        // inside ApplyRasterizer, which is why the rasterizer group is marked dirty.
        s.scissor = (aCount > 0 && someRects != nullptr) ? someRects[0] : Rect{};
        s.rasterizerDirty = true;
    }

    // ---- applying state ------------------------------------------------------------------

    namespace impl
    {
        // A layer of -1 attaches the whole texture at the given level, while a layer of 0 or more
        // attaches that single layer. A texture name of 0 detaches colour.
        void AttachColor(GLuint aFramebuffer, GLuint aTexture, int32_t aLevel, int32_t aLayer)
        {
            if (aTexture == 0)
            {
                glNamedFramebufferTexture(aFramebuffer, GL_COLOR_ATTACHMENT0, 0, 0);
            }
            else if (aLayer >= 0)
            {
                glNamedFramebufferTextureLayer(aFramebuffer, GL_COLOR_ATTACHMENT0, aTexture, aLevel, aLayer);
            }
            else
            {
                glNamedFramebufferTexture(aFramebuffer, GL_COLOR_ATTACHMENT0, aTexture, aLevel);
            }
        }

        void AttachDepthStencil(GLuint aFramebuffer, GLuint aTexture, int32_t aLevel, int32_t aLayer, bool aHasStencil)
        {
            // Clearing the depth-stencil point first also empties the depth and stencil points. A
            // stencil attachment from an earlier view therefore does not linger when a depth-only
            // view is attached.
            glNamedFramebufferTexture(aFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
            if (aTexture == 0)
            {
                return;
            }
            // Views with stencil attach to the combined point. Depth-only views attach to the
            // depth point alone.
            const GLenum attachment = aHasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
            if (aLayer >= 0)
            {
                glNamedFramebufferTextureLayer(aFramebuffer, attachment, aTexture, aLevel, aLayer);
            }
            else
            {
                glNamedFramebufferTexture(aFramebuffer, attachment, aTexture, aLevel);
            }
        }
    }

        // The colour and depth attachments are rebuilt from the bound views, the framebuffer is
        // bound for drawing, and sRGB conversion follows the colour view's format. When it returns
        // false the dirty flag stays set, so the next draw tries again.
        bool impl::ContextState::ApplyFramebuffer(impl::ContextState& s)
        {
            RenderTargetView* color = s.renderTarget.get();
            DepthStencilView* depth = s.depthStencil.get();
            impl::AttachColor(s.drawFramebuffer, color ? color->myGlName : 0, color ? color->myGlLevel : 0,
                              color ? color->myGlLayer : -1);
            impl::AttachDepthStencil(s.drawFramebuffer, depth ? depth->myGlName : 0, depth ? depth->myGlLevel : 0,
                                     depth ? depth->myGlLayer : -1, depth && depth->myHasStencil);
            // With no colour view the draw buffer is GL_NONE, so depth-only rendering is accepted.
            glNamedFramebufferDrawBuffer(s.drawFramebuffer, color ? GL_COLOR_ATTACHMENT0 : GL_NONE);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.drawFramebuffer);
            if (color && IsSrgb(color->GetDesc().format))
            {
                glEnable(GL_FRAMEBUFFER_SRGB);
            }
            else
            {
                glDisable(GL_FRAMEBUFFER_SRGB);
            }
            const GLenum status = glCheckNamedFramebufferStatus(s.drawFramebuffer, GL_DRAW_FRAMEBUFFER);
            if (status != GL_FRAMEBUFFER_COMPLETE)
            {
                Fail("Draw", "the bound render target and depth view do not make a complete framebuffer");
                return false;
            }
            return true;
        }

        void impl::ContextState::ApplyBlend(impl::ContextState& s)
        {
            static const BlendDesc defaults{};
            // A null blend state uses a value-initialised BlendDesc, and the same applies to the
            // depth and rasterizer defaults below.
            const BlendDesc& desc = s.blendState ? s.blendState->GetDesc() : defaults;
            // Only the first render-target entry is read, since at most one colour target is ever
            // attached.
            const RenderTargetBlendDesc& rt = desc.renderTarget[0];
            if (rt.blendEnable)
            {
                glEnablei(GL_BLEND, 0);
                glBlendFuncSeparatei(0, impl::ToGl(rt.srcBlend), impl::ToGl(rt.destBlend), impl::ToGl(rt.srcBlendAlpha),
                                     impl::ToGl(rt.destBlendAlpha));
                glBlendEquationSeparatei(0, impl::ToGl(rt.blendOp), impl::ToGl(rt.blendOpAlpha));
            }
            else
            {
                glDisablei(GL_BLEND, 0);
            }
            const uint8_t mask = rt.renderTargetWriteMask;
            // Each ColorWrite bit becomes one channel flag. For example, a mask of Red and Alpha
            // writes only those two channels.
            glColorMaski(0, (mask & ColorWrite::Red) != 0, (mask & ColorWrite::Green) != 0, (mask & ColorWrite::Blue) != 0,
                         (mask & ColorWrite::Alpha) != 0);
            glBlendColor(s.blendFactor[0], s.blendFactor[1], s.blendFactor[2], s.blendFactor[3]);
            if (desc.alphaToCoverageEnable)
            {
                glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
            }
            else
            {
                glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
            }
        }

        void impl::ContextState::ApplyDepthStencil(impl::ContextState& s)
        {
            static const DepthStencilDesc defaults{};
            const DepthStencilDesc& desc = s.depthStencilState ? s.depthStencilState->GetDesc() : defaults;
            if (desc.depthEnable)
            {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(impl::ToGl(desc.depthFunc));
                glDepthMask(desc.depthWriteMask == DepthWriteMask::All ? GL_TRUE : GL_FALSE);
            }
            else
            {
                glDisable(GL_DEPTH_TEST);
                // Writes are switched off along with the test. The mask ends each apply in a known
                // state, which ClearDepthStencilView relies on when it raises the mask and marks
                // depth dirty.
                glDepthMask(GL_FALSE);
            }
            if (desc.stencilEnable)
            {
                glEnable(GL_STENCIL_TEST);
                // Only the low eight bits of the stored reference reach GL. A reference of 0x1FF
                // is passed as 0xFF.
                const GLint ref = static_cast<GLint>(s.stencilRef & 0xFF);
                glStencilFuncSeparate(GL_FRONT, impl::ToGl(desc.frontFace.stencilFunc), ref, desc.stencilReadMask);
                // Both faces share one reference and one read mask, taken from the desc's single
                // stencilReadMask.
                glStencilFuncSeparate(GL_BACK, impl::ToGl(desc.backFace.stencilFunc), ref, desc.stencilReadMask);
                glStencilOpSeparate(GL_FRONT, impl::ToGl(desc.frontFace.stencilFailOp), impl::ToGl(desc.frontFace.stencilDepthFailOp),
                                    impl::ToGl(desc.frontFace.stencilPassOp));
                glStencilOpSeparate(GL_BACK, impl::ToGl(desc.backFace.stencilFailOp), impl::ToGl(desc.backFace.stencilDepthFailOp),
                                    impl::ToGl(desc.backFace.stencilPassOp));
                // glStencilMask sets the write mask for both faces at once.
                glStencilMask(desc.stencilWriteMask);
            }
            else
            {
                // The stencil write mask is left as it was when the test is off.
                glDisable(GL_STENCIL_TEST);
            }
        }

        void impl::ContextState::ApplyRasterizer(impl::ContextState& s)
        {
            static const RasterizerDesc defaults{};
            const RasterizerDesc& desc = s.rasterizerState ? s.rasterizerState->GetDesc() : defaults;
            // Wireframe becomes line polygon mode for both faces, and any other fill mode becomes
            // solid fill.
            glPolygonMode(GL_FRONT_AND_BACK, desc.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
            if (desc.cullMode == CullMode::None)
            {
                glDisable(GL_CULL_FACE);
            }
            else
            {
                glEnable(GL_CULL_FACE);
                glCullFace(desc.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
            }
            // frontCounterClockwise selects between the two constants defined at the top of the
            // file, so the rasterizer's winding choice keeps the meaning explained there.
            glFrontFace(desc.frontCounterClockwise ? impl::CounterClockwiseFrontFace : impl::ClockwiseFrontFace);
            if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0.0f)
            {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glEnable(GL_POLYGON_OFFSET_LINE);
                // GL takes the slope factor first and the constant units second. Depth bias 100
                // with slope 1.5 becomes glPolygonOffset(1.5, 100), applied to filled and line
                // polygons but not to points.
                glPolygonOffset(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias));
            }
            else
            {
                glDisable(GL_POLYGON_OFFSET_FILL);
                glDisable(GL_POLYGON_OFFSET_LINE);
            }
            // When depth clipping is switched off, GL's depth clamp is switched on, and the other
            // way round.
            if (desc.depthClipEnable)
            {
                glDisable(GL_DEPTH_CLAMP);
            }
            else
            {
                glEnable(GL_DEPTH_CLAMP);
            }
            if (desc.scissorEnable)
            {
                glEnable(GL_SCISSOR_TEST);
                // The stored rect is converted from edges to GL's origin plus size. A negative
                // extent is clamped to zero: left 10 and right 5 give width 0, so nothing passes
                // the scissor.
                glScissor(s.scissor.left, s.scissor.top, std::max(0, s.scissor.right - s.scissor.left),
                          std::max(0, s.scissor.bottom - s.scissor.top));
            }
            else
            {
                glDisable(GL_SCISSOR_TEST);
            }
        }

        void impl::ContextState::ApplyVertexInput(impl::ContextState& s)
        {
            // Each input layout owns its own vertex array. With no layout, the empty one is bound
            // and only the index buffer is attached to it.
            const GLuint vao = s.layout ? s.layout->myGlVertexArray : s.emptyVertexArray;
            glBindVertexArray(vao);
            if (s.layout)
            {
                for (uint32_t slot = 0; slot < DeviceContext::MaxVertexBuffers; ++slot)
                {
                    // Only slots named in the layout's mask are attached. A mask of 0b101 fills
                    // slots 0 and 2 and leaves every other binding of that array as it was.
                    if ((s.layout->myUsedSlotMask & (1u << slot)) == 0)
                    {
                        continue;
                    }
                    const Buffer* buffer = s.vertexBuffers[slot].get();
                    glVertexArrayVertexBuffer(vao, slot, buffer ? buffer->myGlName : 0, static_cast<GLintptr>(s.offsets[slot]),
                                              static_cast<GLsizei>(s.strides[slot]));
                }
            }
            // The index buffer is per-array state in GL, so it is attached to whichever array was
            // bound above, and detached when none is set.
            glVertexArrayElementBuffer(vao, s.indexBuffer ? s.indexBuffer->myGlName : 0);
        }

        // Every constant-buffer slot of the stage is compared against the applied names. Textures
        // and samplers are bound only for the registers listed in someTextures, and a null list
        // binds constant buffers only.
        void impl::ContextState::ApplyStageResources(impl::ContextState& s, const impl::StageBindings& aStage, GLuint aBase,
                                 const std::vector<impl::TextureUse>* someTextures)
        {
            for (uint32_t slot = 0; slot < DeviceContext::MaxConstantBuffers; ++slot)
            {
                const GLuint name = aStage.constantBuffers[slot] ? aStage.constantBuffers[slot]->myGlName : 0;
                GLuint& applied = s.appliedUniformBuffer[aBase + slot];
                if (applied != name)
                {
                    // A slot left empty binds name 0, which unbinds the uniform buffer point.
                    glBindBufferBase(GL_UNIFORM_BUFFER, aBase + slot, name);
                    applied = name;
                }
            }
            if (someTextures == nullptr)
            {
                return;
            }
            for (const impl::TextureUse& use : *someTextures)
            {
                // A texture and its sampler share one GL unit, found by adding the stage's base to
                // the texture register.
                const uint32_t unit = aBase + use.textureRegister;
                const ShaderResourceView* view = aStage.views[use.textureRegister].get();
                const GLuint texture = view ? view->myGlName : 0;
                const GLenum target = view ? view->myGlTarget : 0;
                // The target is compared as well, so rebinding the same name is skipped only when
                // both name and kind match the last bind on that unit.
                if (s.appliedTexture[unit] != texture || s.appliedTextureTarget[unit] != target)
                {
                    // Unbinding first clears every target of the unit, so a texture of
                    // another kind left there cannot be sampled by mistake.
                    if (s.appliedTexture[unit] != 0)
                    {
                        glBindTextureUnit(unit, 0);
                    }
                    if (texture != 0)
                    {
                        glBindTextureUnit(unit, texture);
                    }
                    s.appliedTexture[unit] = texture;
                    s.appliedTextureTarget[unit] = target;
                }
                // The sampler comes from the use's own sampler register but goes on the texture's
                // unit. A null sampler binds 0, leaving the texture's own parameters in effect.
                const SamplerState* sampler = aStage.samplers[use.samplerRegister].get();
                const GLuint samplerName = sampler ? sampler->myGlName : 0;
                if (s.appliedSampler[unit] != samplerName)
                {
                    glBindSampler(unit, samplerName);
                    s.appliedSampler[unit] = samplerName;
                }
            }
        }

    // Brings GL up to date for a draw; false when the draw cannot happen.
    bool impl::ContextState::PrepareDraw(impl::DeviceState& aDevice, impl::ContextState& s, const char* aCall)
    {
        // Every check below runs before any GL state is touched, so a failed draw leaves the dirty
        // flags and applied state as they were.
        if (!aDevice.MakeCurrent())
        {
            return Fail(aCall, "the device's GL context cannot be made current");
        }
        // No failure is reported here. The draw is simply skipped.
        if (!s.renderTarget && !s.depthStencil)
        {
            return false;   // as in D3D: nothing to draw into
        }
        if (s.topology == PrimitiveTopology::Undefined)
        {
            return Fail(aCall, "no primitive topology set (IASetPrimitiveTopology)");
        }
        if (!s.vertexShader)
        {
            return Fail(aCall, "no vertex shader set (VSSetShader)");
        }
        if (!s.hasViewport)
        {
            return Fail(aCall, "no viewport set (RSSetViewports)");
        }
        // Read first: the flag is rarely set, and a draw need not pay a locked exchange for
        // it. Cleared by one exchange: a release on a loading thread between a read and a
        // clear would be lost.
        if (aDevice.bindingsStale.load(std::memory_order_acquire) && aDevice.bindingsStale.exchange(false))
            s.ForgetBoundNames();
        // Rebinding the pipeline covers state that may have been changed since it was last
        // applied.
        if (!s.appliedValid)
        {
            glBindProgramPipeline(s.pipeline);
        }
        if (s.framebufferDirty || !s.appliedValid)
        {
            // A framebuffer that is not complete stops the draw before any other group is applied.
            // appliedValid keeps its value, so the next draw tries again.
            if (!ApplyFramebuffer(s))
            {
                return false;
            }
            s.framebufferDirty = false;
        }
        if (s.programsDirty || !s.appliedValid)
        {
            // A null pixel shader leaves the fragment stage empty, using program 0.
            glUseProgramStages(s.pipeline, GL_VERTEX_SHADER_BIT, s.vertexShader->myGlProgram);
            glUseProgramStages(s.pipeline, GL_FRAGMENT_SHADER_BIT, s.pixelShader ? s.pixelShader->myGlProgram : 0);
            s.programsDirty = false;
        }
        if (s.vertexInputDirty || !s.appliedValid)
        {
            ApplyVertexInput(s);
            s.vertexInputDirty = false;
        }
        if (s.blendDirty || !s.appliedValid)
        {
            ApplyBlend(s);
            s.blendDirty = false;
        }
        if (s.depthDirty || !s.appliedValid)
        {
            ApplyDepthStencil(s);
            s.depthDirty = false;
        }
        if (s.rasterizerDirty || !s.appliedValid)
        {
            ApplyRasterizer(s);
            s.rasterizerDirty = false;
        }
        if (s.viewportDirty || !s.appliedValid)
        {
            // Only viewport index 0 is set, matching the single viewport that RSSetViewports
            // keeps.
            glViewportIndexedf(0, s.viewport.topLeftX, s.viewport.topLeftY, s.viewport.width, s.viewport.height);
            glDepthRangeIndexed(0, s.viewport.minDepth, s.viewport.maxDepth);
            s.viewportDirty = false;
        }
        // Stage resources are reapplied on every draw with no dirty flag, so each call costs only
        // the name comparisons for units that have not changed. The vertex shader is known to be
        // non-null at this point.
        ApplyStageResources(s, s.vertexStage, impl::VertexStageBindingBase, &s.vertexShader->myTextures);
        ApplyStageResources(s, s.pixelStage, impl::PixelStageBindingBase, s.pixelShader ? &s.pixelShader->myTextures : nullptr);
        s.appliedValid = true;
        return true;
    }

    // ---- draws -------------------------------------------------------------------------

    void DeviceContext::Draw(uint32_t aVertexCount, uint32_t aStartVertex)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "Draw", {}, {aVertexCount, aStartVertex});
        // A plain draw is issued as one instance starting at instance 0, so every draw call uses
        // the same GL entry point.
        if (impl::ContextState::PrepareDraw(*myState, s, "Draw"))
        {
            glDrawArraysInstancedBaseInstance(impl::ToGl(s.topology), static_cast<GLint>(aStartVertex),
                                              static_cast<GLsizei>(aVertexCount), 1, 0);
        }
    }

    void DeviceContext::DrawInstanced(uint32_t aVertexCountPerInstance, uint32_t anInstanceCount, uint32_t aStartVertex,
                                      uint32_t aStartInstance)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "DrawInstanced", {}, {aVertexCountPerInstance, anInstanceCount, aStartVertex, aStartInstance});
        // A zero instance count returns before PrepareDraw, so nothing is applied, validated or
        // reported.
        if (anInstanceCount > 0 && impl::ContextState::PrepareDraw(*myState, s, "DrawInstanced"))
        {
            glDrawArraysInstancedBaseInstance(impl::ToGl(s.topology), static_cast<GLint>(aStartVertex),
                                              static_cast<GLsizei>(aVertexCountPerInstance), static_cast<GLsizei>(anInstanceCount),
                                              aStartInstance);
        }
    }

    void impl::ContextState::DrawIndexed(impl::DeviceState& aDevice, impl::ContextState& s, const char* aCall, uint32_t anIndexCount,
                                uint32_t anInstanceCount, uint32_t aStartIndex, int32_t aBaseVertex, uint32_t aStartInstance)
    {
        // A zero instance count skips the draw silently. PrepareDraw runs before the index-buffer
        // check, so GL state is brought up to date even when that check then fails.
        if (anInstanceCount == 0 || !PrepareDraw(aDevice, s, aCall))
        {
            return;
        }
        if (!s.indexBuffer)
        {
            Fail(aCall, "no index buffer set (IASetIndexBuffer)");
            return;
        }
        const bool wide = s.indexFormat == Format::R32_UINT;
        // The byte offset combines the bound offset with the start index in index units. Offset 64
        // with start index 10 and 16-bit indices gives 64 + 20 = 84. It is passed as a pointer
        // because GL reads it as an offset into the bound element buffer.
        const uintptr_t offset = s.indexOffset + static_cast<uintptr_t>(aStartIndex) * (wide ? 4u : 2u);
        glDrawElementsInstancedBaseVertexBaseInstance(impl::ToGl(s.topology), static_cast<GLsizei>(anIndexCount),
                                                      wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                                      reinterpret_cast<const void*>(offset), static_cast<GLsizei>(anInstanceCount),
                                                      aBaseVertex, aStartInstance);
    }

    void DeviceContext::DrawIndexed(uint32_t anIndexCount, uint32_t aStartIndex, int32_t aBaseVertex)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "DrawIndexed", {}, {anIndexCount, aStartIndex, aBaseVertex});
        // This runs as one instance with base instance 0, through the same helper as the instanced
        // form.
        impl::ContextState::DrawIndexed(*myState, s, "DrawIndexed", anIndexCount, 1, aStartIndex, aBaseVertex, 0);
    }

    void DeviceContext::DrawIndexedInstanced(uint32_t anIndexCountPerInstance, uint32_t anInstanceCount, uint32_t aStartIndex,
                                             int32_t aBaseVertex, uint32_t aStartInstance)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "DrawIndexedInstanced", {}, {anIndexCountPerInstance, anInstanceCount, aStartIndex, aBaseVertex, aStartInstance});
        impl::ContextState::DrawIndexed(*myState, s, "DrawIndexedInstanced", anIndexCountPerInstance, anInstanceCount, aStartIndex, aBaseVertex,
                        aStartInstance);
    }

    // ---- clears ------------------------------------------------------------------------

    void DeviceContext::ClearRenderTargetView(RenderTargetView* aView, const float aColor[4])
    {
        impl::ContextState& s = *myContextState;
        Record(s, "ClearRenderTargetView", {aView}, {});
        // Null input is reported before the context is touched. A failure to make the context
        // current returns silently.
        if (aView == nullptr || aColor == nullptr)
        {
            Fail("ClearRenderTargetView", "the view and the colour must not be null");
            return;
        }
        if (!myState->MakeCurrent())
        {
            return;
        }
        // Clears ignore write masks and scissor in D3D; GL applies them, so lift them here
        // and let the next draw restore its state.
        impl::AttachColor(s.clearFramebuffer, aView->myGlName, aView->myGlLevel, aView->myGlLayer);
        // The clear framebuffer may still hold a depth view from an earlier depth clear, so it is
        // detached first.
        impl::AttachDepthStencil(s.clearFramebuffer, 0, 0, -1, false);
        glNamedFramebufferDrawBuffer(s.clearFramebuffer, GL_COLOR_ATTACHMENT0);
        // The sRGB switch is set from the view's own format so the clear colour is converted the
        // same way a draw into that view would be.
        if (IsSrgb(aView->GetDesc().format))
        {
            glEnable(GL_FRAMEBUFFER_SRGB);
        }
        else
        {
            glDisable(GL_FRAMEBUFFER_SRGB);
        }
        // The write mask and scissor test belong to GL's global state, so lifting them here also
        // affects draws, which is why the blend and rasterizer groups are marked dirty at the end.
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        // Read by our code, so a race on the caller's colour is seen (the driver reads a local).
        const GLfloat colour[4] = {aColor[0], aColor[1], aColor[2], aColor[3]};
        glClearNamedFramebufferfv(s.clearFramebuffer, GL_COLOR, 0, colour);
        // framebufferDirty is set because the sRGB switch changed. The next draw resets it through
        // ApplyFramebuffer.
        s.framebufferDirty = s.blendDirty = s.rasterizerDirty = true;
    }

    void DeviceContext::ClearDepthStencilView(DepthStencilView* aView, uint32_t someClearFlags, float aDepth, uint8_t aStencil)
    {
        impl::ContextState& s = *myContextState;
        // Depth is traced as an integer scaled by a million, so 0.5 is recorded as 500000.
        Record(s, "ClearDepthStencilView", {aView}, {someClearFlags, static_cast<int64_t>(aDepth * 1000000.0f), aStencil});
        if (aView == nullptr)
        {
            Fail("ClearDepthStencilView", "the view must not be null");
            return;
        }
        if (!myState->MakeCurrent())
        {
            return;
        }
        // Any colour view left from an earlier colour clear is detached, and the draw buffer is
        // set to none.
        impl::AttachColor(s.clearFramebuffer, 0, 0, -1);
        impl::AttachDepthStencil(s.clearFramebuffer, aView->myGlName, aView->myGlLevel, aView->myGlLayer, aView->myHasStencil);
        glNamedFramebufferDrawBuffer(s.clearFramebuffer, GL_NONE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glDisable(GL_SCISSOR_TEST);
        const bool depth = (someClearFlags & ClearFlag::Depth) != 0;
        // The stencil flag is ignored for a depth-only view. If that leaves neither part
        // requested, no clear is issued, though the masks and scissor are still changed.
        const bool stencil = (someClearFlags & ClearFlag::Stencil) != 0 && aView->myHasStencil;
        if (depth && stencil)
        {
            glClearNamedFramebufferfi(s.clearFramebuffer, GL_DEPTH_STENCIL, 0, aDepth, aStencil);
        }
        else if (depth)
        {
            glClearNamedFramebufferfv(s.clearFramebuffer, GL_DEPTH, 0, &aDepth);
        }
        else if (stencil)
        {
            const GLint value = aStencil;
            glClearNamedFramebufferiv(s.clearFramebuffer, GL_STENCIL, 0, &value);
        }
        // depthDirty restores the depth and stencil masks at the next draw, and rasterizerDirty
        // restores the scissor test.
        s.depthDirty = s.rasterizerDirty = true;
    }

    // ---- resource access -----------------------------------------------------------------

    bool DeviceContext::Map(Resource* aResource, uint32_t aSubresource, MapType aType, uint32_t someFlags, MappedSubresource* aMapped)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "Map", {aResource}, {aSubresource, static_cast<int64_t>(aType), someFlags});
        const char* call = "Map";
        if (aResource == nullptr || aMapped == nullptr)
        {
            return Fail(call, "the resource and the mapped-subresource output must not be null");
        }
        *aMapped = MappedSubresource{};
        if (!myState->MakeCurrent())
        {
            return Fail(call, "the device's GL context cannot be made current");
        }
        // Dynamic resources accept only discard maps, and buffers also accept no-overwrite maps.
        // Staging resources accept Read, Write or ReadWrite, but only with the CPU access they
        // were created with: a Write-only staging buffer mapped for ReadWrite fails. Anything else
        // cannot be mapped.
        const auto checkUsage = [&](Usage aUsage, uint32_t someCpuAccess, bool aBuffer) -> bool {
            if (aUsage == Usage::Dynamic)
            {
                if (aType == MapType::WriteDiscard || (aBuffer && aType == MapType::WriteNoOverwrite))
                {
                    return true;
                }
                return Fail(call, aBuffer ? "a dynamic buffer maps with WriteDiscard or WriteNoOverwrite"
                                          : "a dynamic texture maps with WriteDiscard");
            }
            if (aUsage == Usage::Staging)
            {
                const bool reads = aType == MapType::Read || aType == MapType::ReadWrite;
                const bool writes = aType == MapType::Write || aType == MapType::ReadWrite;
                if ((reads && (someCpuAccess & CpuAccess::Read) == 0) || (writes && (someCpuAccess & CpuAccess::Write) == 0))
                {
                    return Fail(call, "a staging resource maps only with the CPU access it was created with");
                }
                if (!reads && !writes)
                {
                    return Fail(call, "a staging resource maps with Read, Write or ReadWrite");
                }
                return true;
            }
            return Fail(call, "only dynamic and staging resources can be mapped");
        };

        if (auto* buffer = dynamic_cast<Buffer*>(aResource))
        {
            const BufferDesc& desc = buffer->GetDesc();
            if (!checkUsage(desc.usage, desc.cpuAccessFlags, true))
            {
                return false;
            }
            // The usage check runs before the subresource and already-mapped checks, so an
            // unmappable usage is reported first.
            if (aSubresource != 0)
            {
                return Fail(call, "a buffer has one subresource (0)");
            }
            if (buffer->myIsMapped)
            {
                return Fail(call, "the buffer is already mapped");
            }
            // Read maps copy the GPU contents into the buffer's CPU-side memory. Write maps hand
            // out that memory as it stands, which is then uploaded whole at Unmap.
            if (aType == MapType::Read || aType == MapType::ReadWrite)
            {
                impl::DriverWrites(buffer->myMapMemory.data(), desc.byteWidth);
                glGetNamedBufferSubData(buffer->myGlName, 0, desc.byteWidth, buffer->myMapMemory.data());
            }
            buffer->myIsMapped = true;
            buffer->myMapType = aType;
            aMapped->data = buffer->myMapMemory.data();
            // A buffer is one row, so both pitches equal its byte width.
            aMapped->rowPitch = desc.byteWidth;
            aMapped->depthPitch = desc.byteWidth;
            return true;
        }
        auto* texture = dynamic_cast<Texture2D*>(aResource);
        if (texture == nullptr)
        {
            return Fail(call, "unknown resource kind");
        }
        const Texture2DDesc& desc = texture->GetDesc();
        if (!checkUsage(desc.usage, desc.cpuAccessFlags, false))
        {
            return false;
        }
        if (aSubresource >= impl::SubresourceCount(desc))
        {
            return Fail(call, "subresource must be below mipLevels * arraySize");
        }
        // A negative value means no subresource is mapped. Only one subresource of a texture can
        // be mapped at a time.
        if (texture->myMappedSubresource >= 0)
        {
            return Fail(call, "the texture already has a mapped subresource");
        }
        // Following the mip-major numbering, with 4 mips subresource 6 is mip 2 of layer 1. Sizes
        // halve per mip but never drop below 1: width 100 at mip 2 is 25, and width 3 at mip 2 is
        // 1.
        const uint32_t mip = aSubresource % desc.mipLevels;
        const uint32_t layer = aSubresource / desc.mipLevels;
        const uint32_t width = std::max(1u, desc.width >> mip);
        const uint32_t height = std::max(1u, desc.height >> mip);
        // The format used for the CPU transfer depends on the bind flags as well as the texture
        // format. Map, Unmap and ReadSubresource all use it, so the mapped bytes match what Unmap
        // uploads.
        const impl::GlFormat& format = impl::TransferFormat(*impl::FindGlFormat(desc.format), desc.bindFlags);
        const uint32_t pitch = RowPitch(desc.format, width);
        if (aType == MapType::Read || aType == MapType::ReadWrite)
        {
            impl::ReadRegion(texture->myGlName, texture->myGlTarget, format, mip, layer, width, height, texture->myMapMemory);
        }
        else
        {
            // Write maps size the memory for the level's rows but do not read the texture, so the
            // bytes start as whatever the memory last held.
            texture->myMapMemory.resize(static_cast<size_t>(pitch) * RowCount(desc.format, height));
        }
        texture->myMappedSubresource = aSubresource;
        texture->myMapType = aType;
        aMapped->data = texture->myMapMemory.data();
        aMapped->rowPitch = pitch;
        // depthPitch reports the whole mapped buffer, which is one layer of one mip.
        aMapped->depthPitch = static_cast<uint32_t>(texture->myMapMemory.size());
        return true;
    }

    void DeviceContext::Unmap(Resource* aResource, uint32_t aSubresource)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "Unmap", {aResource}, {aSubresource});
        // A null resource or a context that cannot be made current returns without a report and
        // leaves the mapping in place.
        if (aResource == nullptr || !myState->MakeCurrent())
        {
            return;
        }
        if (auto* buffer = dynamic_cast<Buffer*>(aResource))
        {
            if (!buffer->myIsMapped)
            {
                Fail("Unmap", "the buffer is not mapped");
                return;
            }
            // The mapped flag is cleared before any upload. Every write map then uploads the whole
            // buffer, whatever part the caller changed.
            buffer->myIsMapped = false;
            if (buffer->myMapType == MapType::Read)
            {
                return;
            }
            if (buffer->myMapType == MapType::WriteDiscard)
            {
                // A discard map lets GL drop the old storage before the full upload that follows.
                glInvalidateBufferData(buffer->myGlName);
            }
            impl::DriverReads(buffer->myMapMemory.data(), buffer->GetDesc().byteWidth);
            glNamedBufferSubData(buffer->myGlName, 0, buffer->GetDesc().byteWidth, buffer->myMapMemory.data());
            return;
        }
        auto* texture = dynamic_cast<Texture2D*>(aResource);
        if (texture == nullptr)
        {
            return;
        }
        // The subresource must match the one passed to Map. A mismatch reports a failure and
        // leaves that mapping open.
        if (texture->myMappedSubresource != static_cast<int64_t>(aSubresource))
        {
            Fail("Unmap", "that subresource of the texture is not mapped");
            return;
        }
        texture->myMappedSubresource = -1;
        if (texture->myMapType == MapType::Read)
        {
            return;
        }
        const Texture2DDesc& desc = texture->GetDesc();
        const uint32_t mip = aSubresource % desc.mipLevels;
        const uint32_t layer = aSubresource / desc.mipLevels;
        const uint32_t width = std::max(1u, desc.width >> mip);
        const uint32_t height = std::max(1u, desc.height >> mip);
        const impl::GlFormat& format = impl::TransferFormat(*impl::FindGlFormat(desc.format), desc.bindFlags);
        // The whole mip level of the mapped layer is uploaded using the same row pitch that Map
        // reported.
        impl::UploadRegion(texture->myGlName, texture->myGlTarget, format, mip, layer, 0, 0, width, height,
                           texture->myMapMemory.data(), RowPitch(desc.format, width));
    }

    void DeviceContext::UpdateSubresource(Resource* aResource, uint32_t aSubresource, const Box* aBox, const void* someData,
                                          uint32_t aRowPitch, uint32_t aDepthPitch)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "UpdateSubresource", {aResource}, {aSubresource, aRowPitch, aDepthPitch});
        const char* call = "UpdateSubresource";
        if (aResource == nullptr || someData == nullptr)
        {
            Fail(call, "the resource and the data must not be null");
            return;
        }
        if (!myState->MakeCurrent())
        {
            return;
        }
        if (auto* buffer = dynamic_cast<Buffer*>(aResource))
        {
            const BufferDesc& desc = buffer->GetDesc();
            // Buffers and textures follow the same usage rule: dynamic and immutable resources are
            // refused.
            if (desc.usage != Usage::Default && desc.usage != Usage::Staging)
            {
                Fail(call, "only default-usage and staging resources can be updated");
                return;
            }
            if (aSubresource != 0)
            {
                Fail(call, "a buffer has one subresource (0)");
                return;
            }
            uint32_t left = 0;
            uint32_t right = desc.byteWidth;
            if (aBox != nullptr)
            {
                // Constant buffers must be updated whole. Other buffers take the box's left and
                // right as byte offsets.
                if ((desc.bindFlags & Bind::ConstantBuffer) != 0)
                {
                    Fail(call, "a constant buffer is updated whole (box must be null)");
                    return;
                }
                left = aBox->left;
                right = aBox->right;
            }
            // An empty or overhanging range is refused. For example, left 16 and right 16 is
            // empty, and right 300 on a 256-byte buffer overhangs.
            if (left >= right || right > desc.byteWidth)
            {
                Fail(call, "the box must lie within the buffer and not be empty");
                return;
            }
            impl::DriverReads(someData, right - left);
            glNamedBufferSubData(buffer->myGlName, left, right - left, someData);
            return;
        }
        auto* texture = dynamic_cast<Texture2D*>(aResource);
        if (texture == nullptr)
        {
            return;
        }
        const Texture2DDesc& desc = texture->GetDesc();
        if (desc.usage != Usage::Default && desc.usage != Usage::Staging)
        {
            Fail(call, "only default-usage and staging resources can be updated");
            return;
        }
        if ((desc.bindFlags & Bind::DepthStencil) != 0)
        {
            Fail(call, "depth-stencil textures cannot be updated");
            return;
        }
        if (aSubresource >= impl::SubresourceCount(desc))
        {
            Fail(call, "subresource must be below mipLevels * arraySize");
            return;
        }
        const uint32_t mip = aSubresource % desc.mipLevels;
        const uint32_t layer = aSubresource / desc.mipLevels;
        const uint32_t width = std::max(1u, desc.width >> mip);
        const uint32_t height = std::max(1u, desc.height >> mip);
        // With no box, the whole mip level is updated. A box must be a single slice, with front 0
        // and back 1.
        Box box{0, 0, 0, width, height, 1};
        if (aBox != nullptr)
        {
            box = *aBox;
        }
        if (box.left >= box.right || box.top >= box.bottom || box.right > width || box.bottom > height || box.front != 0
            || box.back != 1)
        {
            Fail(call, "the box must lie within the subresource, not be empty, and have front 0, back 1");
            return;
        }
        const bool blocks = IsBlockCompressed(desc.format);
        // Block-compressed edges must fall on 4-texel block boundaries, except that the right and
        // bottom edges may stop at the level's edge. On a 30-wide level, right 30 is accepted and
        // right 26 is not.
        if (blocks
            && (box.left % 4 != 0 || box.top % 4 != 0 || (box.right % 4 != 0 && box.right != width)
                || (box.bottom % 4 != 0 && box.bottom != height)))
        {
            Fail(call, "a block-compressed box must be aligned to 4x4 blocks");
            return;
        }
        const uint32_t regionWidth = box.right - box.left;
        // The caller's row pitch may be larger than a packed row but never smaller. UploadRegion
        // reads the data with that pitch.
        if (aRowPitch < RowPitch(desc.format, regionWidth))
        {
            Fail(call, "rowPitch is smaller than one row of the box");
            return;
        }
        impl::UploadRegion(texture->myGlName, texture->myGlTarget, *impl::FindGlFormat(desc.format), mip, layer, box.left, box.top,
                           regionWidth, box.bottom - box.top, someData, aRowPitch);
    }

    void DeviceContext::CopyResource(Resource* aDestination, Resource* aSource)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "CopyResource", {aDestination, aSource}, {});
        const char* call = "CopyResource";
        // The same resource as both source and destination is refused, along with null.
        if (aDestination == nullptr || aSource == nullptr || aDestination == aSource)
        {
            Fail(call, "needs two different resources");
            return;
        }
        if (!myState->MakeCurrent())
        {
            return;
        }
        auto* dstBuffer = dynamic_cast<Buffer*>(aDestination);
        auto* srcBuffer = dynamic_cast<Buffer*>(aSource);
        if (dstBuffer != nullptr && srcBuffer != nullptr)
        {
            // Buffers must match in byte width exactly, and the whole buffer is copied.
            if (dstBuffer->GetDesc().byteWidth != srcBuffer->GetDesc().byteWidth)
            {
                Fail(call, "buffers must have the same byteWidth");
                return;
            }
            if (dstBuffer->GetDesc().usage == Usage::Immutable)
            {
                Fail(call, "the destination cannot be immutable");
                return;
            }
            glCopyNamedBufferSubData(srcBuffer->myGlName, dstBuffer->myGlName, 0, 0, srcBuffer->GetDesc().byteWidth);
            // The destination's CPU-side memory is refreshed from the copied data, so a later map
            // of that buffer starts from the copied contents.
            if (!dstBuffer->myMapMemory.empty())
            {
                impl::DriverWrites(dstBuffer->myMapMemory.data(), dstBuffer->GetDesc().byteWidth);
                glGetNamedBufferSubData(dstBuffer->myGlName, 0, dstBuffer->GetDesc().byteWidth, dstBuffer->myMapMemory.data());
            }
            return;
        }
        auto* dst = dynamic_cast<Texture2D*>(aDestination);
        auto* src = dynamic_cast<Texture2D*>(aSource);
        if (dst == nullptr || src == nullptr)
        {
            Fail(call, "both resources must be of one kind");
            return;
        }
        const Texture2DDesc& d = dst->GetDesc();
        const Texture2DDesc& a = src->GetDesc();
        if (d.width != a.width || d.height != a.height || d.mipLevels != a.mipLevels || d.arraySize != a.arraySize)
        {
            Fail(call, "textures must have the same size, mipLevels and arraySize");
            return;
        }
        const impl::GlFormat* df = impl::FindGlFormat(d.format);
        const impl::GlFormat* sf = impl::FindGlFormat(a.format);
        // Different formats are allowed only when both share a nonzero family. A family of 0
        // requires an exact format match.
        if (d.format != a.format && (df->family == 0 || df->family != sf->family))
        {
            Fail(call, "texture formats must be of one family");
            return;
        }
        if (d.usage == Usage::Immutable)
        {
            Fail(call, "the destination cannot be immutable");
            return;
        }
        for (uint32_t mip = 0; mip < d.mipLevels; ++mip)
        {
            const GLsizei width = static_cast<GLsizei>(std::max(1u, d.width >> mip));
            const GLsizei height = static_cast<GLsizei>(std::max(1u, d.height >> mip));
            // Each mip is copied for all array layers in one call, with the layer count passed as
            // the copy depth.
            glCopyImageSubData(src->myGlName, src->myGlTarget, static_cast<GLint>(mip), 0, 0, 0, dst->myGlName, dst->myGlTarget,
                               static_cast<GLint>(mip), 0, 0, 0, width, height, static_cast<GLsizei>(d.arraySize));
        }
    }

    void DeviceContext::GenerateMips(ShaderResourceView* aView)
    {
        impl::ContextState& s = *myContextState;
        Record(s, "GenerateMips", {aView}, {});
        if (aView == nullptr)
        {
            Fail("GenerateMips", "the view must not be null");
            return;
        }
        // The view's resource must be a 2D texture created with the mip-generation flag. Mips are
        // then generated through the view's GL name.
        auto* texture = dynamic_cast<Texture2D*>(aView->GetResource().get());
        if (texture == nullptr || (texture->GetDesc().miscFlags & ResourceMisc::GenerateMips) == 0)
        {
            Fail("GenerateMips", "the view's texture needs ResourceMisc::GenerateMips");
            return;
        }
        if (myState->MakeCurrent())
        {
            glGenerateTextureMipmap(aView->myGlName);
        }
    }

    // ---- state reset -----------------------------------------------------------------------

    void DeviceContext::ClearState()
    {
        impl::ContextState& s = *myContextState;
        Record(s, "ClearState", {}, {});
        s.layout.reset();
        for (uint32_t i = 0; i < MaxVertexBuffers; ++i)
        {
            s.vertexBuffers[i].reset();
            s.strides[i] = 0;
            s.offsets[i] = 0;
        }
        s.indexBuffer.reset();
        s.indexFormat = Format::UNKNOWN;
        s.indexOffset = 0;
        s.topology = PrimitiveTopology::Undefined;
        s.vertexShader.reset();
        s.pixelShader.reset();
        // Resetting the stage bindings releases every constant buffer, view and sampler the
        // context was holding.
        s.vertexStage = impl::StageBindings{};
        s.pixelStage = impl::StageBindings{};
        s.renderTarget.reset();
        s.depthStencil.reset();
        s.blendState.reset();
        std::fill(std::begin(s.blendFactor), std::end(s.blendFactor), 1.0f);
        s.depthStencilState.reset();
        s.stencilRef = 0;
        s.rasterizerState.reset();
        s.viewport = Viewport{};
        s.hasViewport = false;
        s.scissor = Rect{};
        // InvalidateAppliedState also forgets the bound unit names, so the next draw rebinds every
        // unit it uses.
        InvalidateAppliedState();
        // Detaching clears GL's references even though the context's own references were already
        // reset above.
        if (myState->MakeCurrent())
        {
            // Drop GL's references to what was bound, so released objects really go.
            impl::AttachColor(s.drawFramebuffer, 0, 0, -1);
            impl::AttachDepthStencil(s.drawFramebuffer, 0, 0, -1, false);
            impl::AttachColor(s.clearFramebuffer, 0, 0, -1);
            impl::AttachDepthStencil(s.clearFramebuffer, 0, 0, -1, false);
        }
    }

    void DeviceContext::Flush()
    {
        Record(*myContextState, "Flush", {}, {});
        if (myState->MakeCurrent())
        {
            // Flushing needs the device's context current and is skipped when it cannot be made
            // current.
            glFlush();
        }
    }

    // ---- readback ------------------------------------------------------------------------

    bool DeviceContext::ReadSubresource(Texture2D* aTexture, uint32_t aSubresource, std::vector<uint8_t>& someBytes)
    {
        // The output is emptied first, so it is left empty on every failure path.
        someBytes.clear();
        if (aTexture == nullptr)
        {
            return Fail("ReadSubresource", "the texture must not be null");
        }
        const Texture2DDesc& desc = aTexture->GetDesc();
        if (aSubresource >= impl::SubresourceCount(desc))
        {
            return Fail("ReadSubresource", "subresource must be below mipLevels * arraySize");
        }
        if (!myState->MakeCurrent())
        {
            return Fail("ReadSubresource", "the device's GL context cannot be made current");
        }
        // llvmpipe can hand back texels from before a clear or draw still in flight
        // unless the pipeline has finished.
        glFinish();
        const uint32_t mip = aSubresource % desc.mipLevels;
        const uint32_t layer = aSubresource / desc.mipLevels;
        const impl::GlFormat& format = impl::TransferFormat(*impl::FindGlFormat(desc.format), desc.bindFlags);
        // The whole mip level of the chosen layer is read, using the same halving and 1-texel
        // minimum as Map.
        impl::ReadRegion(aTexture->myGlName, aTexture->myGlTarget, format, mip, layer, std::max(1u, desc.width >> mip),
                         std::max(1u, desc.height >> mip), someBytes);
        return true;
    }

    // ---- trace -------------------------------------------------------------------------------

    void DeviceContext::AddToTrace(TraceCall aCall)
    {
        // Calls added from outside go through the same tracing switch as the context's own calls.
        if (myContextState->tracing)
        {
            myContextState->trace.push_back(std::move(aCall));
        }
    }

    void DeviceContext::SetTraceEnabled(bool anEnabled) { myContextState->tracing = anEnabled; }
    bool DeviceContext::IsTraceEnabled() const { return myContextState->tracing; }
    const std::vector<TraceCall>& DeviceContext::GetTrace() const { return myContextState->trace; }
    // This empties the trace without changing whether tracing is on.
    void DeviceContext::ClearTrace() { myContextState->trace.clear(); }
}
