/*
 * Tests that the model drawer and its shaders put geometry on the back buffer where the camera
 * says, bind the expected buffers and textures, and shade with the expected colours. The fixture
 * starts an engine with a black clear colour, begins a frame and targets the back buffer with the
 * main depth buffer. Each test then either reads pixels back with ReadBackBuffer or inspects the
 * GPU calls recorded inside a ScopedTrace. Project runs a world point through the camera's view
 * and projection to a pixel of the 320 x 200 buffer, and PixelAt samples that pixel, so expected
 * positions follow from geometry rather than from fixed coordinates.
 */
#include "forge/drawers/ModelDrawer.h"
#include "forge/engine/Engine.h"
#include "forge/graphics/Camera.h"
#include "forge/graphics/DX11.h"
#include "forge/graphics/GraphicsEngine.h"
#include "forge/graphics/GraphicsStateStack.h"
#include "forge/model/ModelFactory.h"
#include "forge/shaders/ModelShader.h"
#include "forge/texture/TextureManager.h"

#include "../model/FbxModelBuilder.h"
#include "RenderTestHelpers.h"
#include "Support/GpuTestContext.h"
#include "Support/ScopedEngine.h"
#include "Support/fbx/FbxTestFiles.h"

#include "Platform/gpu/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace SpriteTest;
using Kiln::ModelDrawer;
using Kiln::ModelShader;

namespace
{
    // IsClear compares red, green and blue against this value, so any drawn pixel with a non-zero
    // channel counts as not clear.
    constexpr int CLEAR = 0;   // the clear colour is black

    class ModelDrawerTest : public ::testing::Test
    {
    protected:
        // Every draw in the tests relies on this order: the engine has started, a frame is open,
        // and the back buffer is the active target, so that ReadBackBuffer sees what was drawn.
        void SetUp() override
        {
            ASSERT_TRUE(myEngine.Started());
            myGraphics = myEngine->GetGraphicsEngine();
            ASSERT_NE(myGraphics, nullptr);
            myDrawer = myGraphics->GetModelDrawer();
            ASSERT_NE(myDrawer, nullptr);
            myStack = myGraphics->GetGraphicsStateStack();
            // TearDown destroys this singleton after each test, so the pointer is only good for
            // the test that fetched it.
            myFactory = &Kiln::ModelFactory::GetInstance();
            ASSERT_TRUE(myEngine->BeginFrame());
            Kiln::DX11::BackBuffer->SetAsActiveTarget(Kiln::DX11::MainDepthBuffer);
        }
        // The next test's GetInstance does not find this test's factory, including models read
        // from this test's temp folder.
        void TearDown() override { Kiln::ModelFactory::DestroyInstance(); }

        // A camera at z = -500 looking along +z with a 30-degree horizontal view.
        void UsePerspectiveCamera()
        {
            // At the cube's near face (z = -50, 450 units from the camera), half the 30-degree
            // width is 450 * tan(15) ≈ 120.6 units over 160 pixels. That is about 1.33 pixels per
            // unit, so a 100-unit face is about 133 pixels wide.
            myCamera.SetPerspectiveProjection(30.0f, {320.0f, 200.0f}, 10.0f, 5000.0f);
            myCamera.SetPosition({0.0f, 0.0f, -500.0f});
            myStack->SetCamera(myCamera);
        }

        // An orthographic camera over x -40..40 and y -15..35 (the 320 x 200 buffer keeps
        // square pixels: 4 per unit).
        void UseOrthographicCamera()
        {
            // Near and far of -100 and 100 keep z = 0 geometry inside the volume. For example, (0,
            // 17.5) lands on column (0 + 40) * 4 = 160 and row (35 - 17.5) * 4 = 70.
            myCamera.SetOrthographicProjection(-40.0f, 40.0f, -15.0f, 35.0f, -100.0f, 100.0f);
            myStack->SetCamera(myCamera);
        }

        // The pixel (column, row) a world point lands on through the current camera.
        std::pair<int, int> Project(const Kiln::Vector3<float>& aPoint) const
        {
            // The point is a row vector, multiplied on the left, so the view applies before the
            // projection.
            const Kiln::Vector4<float> clip =
                Kiln::Vector4<float>(aPoint, 1.0f) * myCamera.GetView() * myCamera.GetProjection();
            // Perspective divide. With the orthographic camera, w stays 1 and this changes
            // nothing.
            const float x = clip.x / clip.w;
            const float y = clip.y / clip.w;
            // Normalised -1..1 maps to 0..320 across; y is flipped because row 0 is the top. For
            // example, x = 0 gives column 160, and y = 1 gives row 0. The 320 x 200 size is fixed
            // here and must match the back buffer.
            return {static_cast<int>(std::floor((x + 1.0f) * 0.5f * 320.0f)),
                    static_cast<int>(std::floor((1.0f - y) * 0.5f * 200.0f))};
        }

        // An off-screen point fails the expectation but is still clamped into range, so At never
        // reads outside the image.
        Rgba PixelAt(const Image& anImage, const Kiln::Vector3<float>& aPoint) const
        {
            const auto [column, row] = Project(aPoint);
            EXPECT_TRUE(column >= 0 && column < 320 && row >= 0 && row < 200) << column << ", " << row;
            return anImage.At(static_cast<uint32_t>(std::clamp(column, 0, 319)), static_cast<uint32_t>(std::clamp(row, 0, 199)));
        }

        // The black clear colour is what makes CLEAR = 0 mean background.
        KilnTest::ScopedEngine myEngine{[](Kiln::EngineConfiguration& aConfig) {
            aConfig.myClearColor = {0.0f, 0.0f, 0.0f, 1.0f};
        }};
        KilnTest::TempFolder myFolder;
        Kiln::GraphicsEngine* myGraphics = nullptr;
        Kiln::GraphicsStateStack* myStack = nullptr;
        ModelDrawer* myDrawer = nullptr;
        Kiln::ModelFactory* myFactory = nullptr;
        Kiln::Camera myCamera;
    };

    // The default tolerance of 2 absorbs rounding between the shader's float output and 8-bit
    // storage. Alpha is not checked.
    void ExpectColor(const Rgba& aPixel, int r, int g, int b, int aTolerance = 2)
    {
        EXPECT_NEAR(aPixel.r, r, aTolerance);
        EXPECT_NEAR(aPixel.g, g, aTolerance);
        EXPECT_NEAR(aPixel.b, b, aTolerance);
    }

    // Exact comparison: even a channel value of 1 counts as drawn.
    bool IsClear(const Rgba& aPixel)
    {
        return aPixel.r == CLEAR && aPixel.g == CLEAR && aPixel.b == CLEAR;
    }

    // The static_cast applies any base-class offset, so the pointer compared equals the buffer's
    // Resource address.
    const void* AsResource(const Plat::Gpu::Buffer* aBuffer)
    {
        return static_cast<const Plat::Gpu::Resource*>(aBuffer);
    }
}

TEST_F(ModelDrawerTest, InitCreatesTheSixShadersWithTheirShaderPairs)
{
    // Rows follow slot order, and the loop reads names[slot], so SHADER_COUNT must not exceed the
    // six rows here.
    const char* names[6][2] = {
        {"shaders/model_shader_VS", "shaders/model_shader_PS"},
        {"shaders/animated_model_shader_VS", "shaders/model_shader_PS"},
        {"Shaders/PbrModelShaderVS", "Shaders/PbrModelShaderPS"},
        {"Shaders/AnimatedPbrModelShaderVS", "Shaders/PbrModelShaderPS"},
        {"Shaders/PbrModelShaderVS", "Shaders/LambertModelShaderPS"},
        {"Shaders/animated_model_shader_VS", "Shaders/LambertModelShaderPS"},
    };
    for (size_t slot = 0; slot < ModelDrawer::SHADER_COUNT; ++slot)
    {
        const ModelShader* shader = myDrawer->GetShader(slot);
        ASSERT_NE(shader, nullptr) << slot;
        EXPECT_TRUE(shader->IsLoaded()) << slot;
        EXPECT_NE(shader->GetInputLayout(), nullptr) << slot;
        EXPECT_EQ(shader->GetVertexShaderName(), names[slot][0]);
        EXPECT_EQ(shader->GetPixelShaderName(), names[slot][1]);
        // Only slots from LAMBERT onward expect one extra texture, which relies on the two Lambert
        // slots coming last.
        EXPECT_EQ(shader->GetExtraTextureCount(), slot >= ModelDrawer::LAMBERT ? 1 : 0) << slot;
    }
    // Slot 6 is one past the last, and the drawer answers it with null.
    EXPECT_EQ(myDrawer->GetShader(6), nullptr);
}

TEST_F(ModelDrawerTest, TheCubeLandsWhereThePerspectiveCameraPutsIt)
{
    UsePerspectiveCamera();
    Kiln::ModelInstance cube = myFactory->GetModelInstance("Cube");
    ASSERT_NE(cube.GetModel(), nullptr);
    cube.SetTransform(Kiln::Matrix4x4<float>::CreateTranslation({60.0f, -20.0f, 0.0f}));
    // DrawCallCount rises once per draw call, so one Draw of the cube must be exactly one call.
    const uint32_t before = Kiln::DX11::DrawCallCount;
    myDrawer->Draw(cube);
    EXPECT_EQ(Kiln::DX11::DrawCallCount, before + 1);
    const Image image = ReadBackBuffer();

    // The face towards the camera is face 2: green, times the white default texture.
    const auto [left, top] = Project({10.0f, 30.0f, -50.0f});
    // The moved cube's near face spans x 10..110 and y -70..30 at z = -50. At about 1.33 pixels
    // per unit, that is roughly columns 173..306.
    const auto [right, bottom] = Project({110.0f, -70.0f, -50.0f});
    // The face must be wide enough that the 2-pixel insets sampled below stay inside it.
    ASSERT_GT(right - left, 40);
    for (const auto& [column, row] : {std::pair{left + 2, top + 2}, {right - 2, bottom - 2}, {(left + right) / 2, (top + bottom) / 2}})
        ExpectColor(image.At(uint32_t(column), uint32_t(row)), 0, 255, 0);
    // Three pixels beyond each edge must be background, which bounds the face on all four sides.
    EXPECT_TRUE(IsClear(image.At(uint32_t(left - 3), uint32_t((top + bottom) / 2))));
    EXPECT_TRUE(IsClear(image.At(uint32_t(right + 3), uint32_t((top + bottom) / 2))));
    EXPECT_TRUE(IsClear(image.At(uint32_t((left + right) / 2), uint32_t(top - 3))));
    EXPECT_TRUE(IsClear(image.At(uint32_t((left + right) / 2), uint32_t(bottom + 3))));
    // The screen centre is the world origin, which the translation has moved outside the face (x
    // starts at 10).
    EXPECT_TRUE(IsClear(image.At(160, 100)));
}

TEST_F(ModelDrawerTest, TheStateStacksWorldTransformAppliesAfterTheInstances)
{
    UsePerspectiveCamera();
    Kiln::ModelInstance cube = myFactory->GetModelInstance("Cube");
    cube.SetTransform(Kiln::Matrix4x4<float>::CreateScale({0.5f, 0.5f, 0.5f}));
    // Push saves the state, so Pop restores the transform and later draws are not shifted.
    myStack->Push();
    myStack->GetTransform() = Kiln::Matrix4x4<float>::CreateTranslation({-80.0f, 0.0f, 0.0f});
    myDrawer->Draw(cube);
    myStack->Pop();
    const Image image = ReadBackBuffer();
    // Scaled first (to 50 across), then moved: the face spans x -105..-55.
    ExpectColor(PixelAt(image, {-80.0f, 0.0f, -25.0f}), 0, 255, 0);
    // At x = -45, the point is 10 units past the face's right edge at -55.
    EXPECT_TRUE(IsClear(PixelAt(image, {-45.0f, 0.0f, -25.0f})));
    // The origin staying clear shows the stack's translation was applied, not only the scale.
    EXPECT_TRUE(IsClear(PixelAt(image, {0.0f, 0.0f, -25.0f})));
}

TEST_F(ModelDrawerTest, AStaticInstanceStillMapsAndBindsTheBoneBuffer)
{
    UsePerspectiveCamera();
    const Kiln::ModelInstance cube = myFactory->GetModelInstance("Cube");
    const ModelShader& shader = *myDrawer->GetShader(ModelDrawer::DEFAULT);
    // The trace starts empty here, so only this draw's calls are counted.
    ScopedTrace trace;
    myDrawer->Draw(cube);

    const auto maps = CallsNamed("Map");
    // Counts the Map calls whose first object is the given buffer.
    const auto mapped = [&](const Plat::Gpu::Buffer* aBuffer) {
        return std::count_if(maps.begin(), maps.end(), [&](const auto& c) { return c.objects.at(0) == AsResource(aBuffer); });
    };
    // The bone buffer is mapped even though the instance carries no pose.
    EXPECT_EQ(mapped(shader.GetBoneBuffer()), 1);
    EXPECT_EQ(mapped(shader.GetObjectBuffer()), 1);
    EXPECT_EQ(mapped(shader.GetDataBuffer()), 1);

    bool bonesAt5 = false, objectAt4 = false;
    for (const auto& call : CallsNamed("VSSetConstantBuffers"))
    {
        // The first value is the start slot: bones go to vertex slot 5 and the object buffer to
        // vertex slot 4.
        bonesAt5 |= call.values.at(0) == 5 && call.objects.at(0) == shader.GetBoneBuffer();
        objectAt4 |= call.values.at(0) == 4 && call.objects.at(0) == shader.GetObjectBuffer();
    }
    EXPECT_TRUE(bonesAt5);
    EXPECT_TRUE(objectAt4);
    bool dataAt8 = false;
    for (const auto& call : CallsNamed("PSSetConstantBuffers"))
        dataAt8 |= call.values.at(0) == 8 && call.objects.at(0) == shader.GetDataBuffer();
    EXPECT_TRUE(dataAt8);

    const auto draws = CallsNamed("DrawIndexed");
    ASSERT_EQ(draws.size(), 1u);
    // The values are index count, start index and base vertex. 36 indices are 12 triangles, two
    // for each of six faces.
    EXPECT_EQ(draws[0].values, (std::vector<int64_t>{36, 0, 0}));
    const auto indexBuffers = CallsNamed("IASetIndexBuffer");
    ASSERT_FALSE(indexBuffers.empty());
    // The last index-buffer bind is the one in effect at the draw, and it uses 32-bit indices.
    EXPECT_EQ(indexBuffers.back().values.at(0), static_cast<int64_t>(Plat::Gpu::Format::R32_UINT));
}

TEST_F(ModelDrawerTest, TexturesAreBoundUpToTheFirstNull)
{
    UsePerspectiveCamera();
    Kiln::ModelInstance cube = myFactory->GetModelInstance("Cube");
    Kiln::TextureSet& set = cube.GetTextureSets()[0];
    set[1] = nullptr;
    ScopedTrace trace;
    myDrawer->Draw(cube);
    const auto binds = CallsNamed("PSSetShaderResources");
    ASSERT_FALSE(binds.empty());
    // The values are start slot and view count: one view from slot 1, so set[0] goes to register 1
    // and the null at set[1] ends the run.
    EXPECT_EQ(binds[0].values, (std::vector<int64_t>{1, 1}));
    EXPECT_EQ(binds[0].objects.at(0), set[0]->GetShaderResourceView().get());
}

TEST_F(ModelDrawerTest, AShaderThatDidNotLoadBindsTheTexturesAndDrawsNothing)
{
    // A standalone shader that is not one of the drawer's, made only to fail loading.
    ModelShader shader;
    EXPECT_FALSE(shader.Init("shaders/no_such_VS", "shaders/no_such_PS"));
    EXPECT_FALSE(shader.IsLoaded());
    // Even after a failed Init, the data buffer exists.
    EXPECT_NE(shader.GetDataBuffer(), nullptr);
    const Kiln::ModelInstance cube = myFactory->GetModelInstance("Cube");
    ScopedTrace trace;
    const uint32_t before = Kiln::DX11::DrawCallCount;
    // Render still binds the textures once, but maps no buffer and issues no draw.
    cube.Render(shader);
    EXPECT_EQ(Kiln::DX11::DrawCallCount, before);
    EXPECT_EQ(CallsNamed("PSSetShaderResources").size(), 1u);
    EXPECT_TRUE(CallsNamed("Map").empty());
    EXPECT_TRUE(CallsNamed("DrawIndexed").empty());
}

TEST_F(ModelDrawerTest, DataSlotsAndTheLambertParameters)
{
    const ModelShader& fresh = *myDrawer->GetShader(ModelDrawer::DEFAULT);
    // The highest index of 0 means only slot 0 uploads, and it starts as a zero vector.
    EXPECT_EQ(fresh.GetHighestDataIndex(), 0);   // one float4 uploads at every draw
    EXPECT_EQ(fresh.GetData()[0], Kiln::Vector4<float>());

    // These values go to slots 0 and 1 of both Lambert shaders only. The other four shaders keep
    // their zeroed single slot.
    myDrawer->SetLambertParameters({1, 2, 3, 4}, {5, 6, 7, 8});
    for (const size_t slot : {ModelDrawer::LAMBERT, ModelDrawer::ANIMATED_LAMBERT})
    {
        const ModelShader& shader = *myDrawer->GetShader(slot);
        EXPECT_EQ(shader.GetData()[0], Kiln::Vector4<float>(1, 2, 3, 4));
        EXPECT_EQ(shader.GetData()[1], Kiln::Vector4<float>(5, 6, 7, 8));
        EXPECT_EQ(shader.GetHighestDataIndex(), 1);
    }
    for (const size_t slot : {ModelDrawer::DEFAULT, ModelDrawer::ANIMATED, ModelDrawer::PBR, ModelDrawer::ANIMATED_PBR})
    {
        EXPECT_EQ(myDrawer->GetShader(slot)->GetData()[0], Kiln::Vector4<float>()) << slot;
        EXPECT_EQ(myDrawer->GetShader(slot)->GetHighestDataIndex(), 0) << slot;
    }

    ModelShader shader;
    // Indices 8 and -1 are both ignored, so the highest index stays 0, while 7 is accepted: the
    // valid range is 0..7.
    shader.SetDataBufferVector4({9, 9, 9, 9}, 8);
    shader.SetDataBufferVector4({9, 9, 9, 9}, -1);
    EXPECT_EQ(shader.GetHighestDataIndex(), 0);
    shader.SetDataBufferVector4({1, 1, 1, 1}, 7);
    EXPECT_EQ(shader.GetHighestDataIndex(), 7);
    // Register 5 adds no extra texture and register 7 gives a count of 2. Together with the
    // Lambert shaders' one texture at register 6, the count runs from register 6 upward.
    shader.SetTextureAtRegister(nullptr, 5);
    EXPECT_EQ(shader.GetExtraTextureCount(), 0);
    shader.SetTextureAtRegister(nullptr, 7);
    EXPECT_EQ(shader.GetExtraTextureCount(), 2);
}

TEST_F(ModelDrawerTest, LambertShadingTakesTheBackgroundAndForegroundColours)
{
    UsePerspectiveCamera();
    // A white screen texture makes the grain a flat 1.15.
    Kiln::TextureResource* white = myEngine->GetTextureManager()->GetWhiteSquare();
    // Register 6 is the Lambert shader's one extra texture slot.
    myDrawer->GetShader(ModelDrawer::LAMBERT)->SetTextureAtRegister(white, 6);
    myDrawer->SetLambertParameters({1, 0, 0, 1}, {0, 1, 0, 1});
    const Kiln::ModelInstance cube = myFactory->GetModelInstance("Cube");
    ScopedTrace trace;
    myDrawer->DrawLambert(cube);
    bool screenTextureAt6 = false;
    for (const auto& call : CallsNamed("PSSetShaderResources"))
        screenTextureAt6 |= call.values.at(0) == 6 && call.objects.at(0) == white->GetShaderResourceView().get();
    EXPECT_TRUE(screenTextureAt6);
    const Image image = ReadBackBuffer();

    // The face towards the camera (normal -z) against the key light (-1, 1, -1)/sqrt(3):
    // L = 1/sqrt(3), tint = mix(red, green, L), times the green vertex colour and 1.15.
    const float lambert = 1.0f / std::sqrt(3.0f);
    // With the light factor 1/sqrt(3) ≈ 0.577, the green channel is 0.577 * 1.15 ≈ 0.664 in linear
    // space. In sRGB that is about 0.834, or roughly 213.
    const float green = lambert * 1.15f;
    const int expected = static_cast<int>(std::lround(KilnTest::LinearToSrgb(green) * 255.0f));
    // Red is 0 because the green vertex colour zeroes the red in the tint. A tolerance of 3 allows
    // for the sRGB rounding.
    ExpectColor(PixelAt(image, {0.0f, 0.0f, -50.0f}), 0, expected, 0, 3);
}

TEST_F(ModelDrawerTest, ThePbrShadersLightTheCubeFromTheEnvironment)
{
    UsePerspectiveCamera();
    Kiln::ModelInstance cube = myFactory->GetModelInstance("Cube");
    cube.Render(*myDrawer->GetShader(ModelDrawer::PBR));
    // The animated instance shares the cube's model, moved 120 units left, so both PBR variants
    // draw the same face side by side.
    Kiln::AnimatedModelInstance animated;
    animated.SetModel(cube.GetModel());
    animated.SetTransform(Kiln::Matrix4x4<float>::CreateTranslation({-120.0f, 0.0f, 0.0f}));
    animated.Render(*myDrawer->GetShader(ModelDrawer::ANIMATED_PBR));
    const Image image = ReadBackBuffer();
    // White environment, rough and not metallic: the green face reflects about its colour.
    for (const float x : {0.0f, -120.0f})
    {
        const Rgba pixel = PixelAt(image, {x, 0.0f, -50.0f});
        // The bounds are loose because environment lighting only needs to leave green dominant,
        // not match an exact value.
        EXPECT_LT(pixel.r, 90);
        EXPECT_GT(pixel.g, 200);
        EXPECT_LT(pixel.b, 90);
    }
}

TEST_F(ModelDrawerTest, ASkinnedBarPosed90DegreesAboutItsMiddleJointBendsOnScreen)
{
    UseOrthographicCamera();
    // BentBar(90) writes a bar whose animation turns its upper half 90 degrees about a middle
    // joint at (0, 10).
    const std::string path = ModelTest::WriteFbx(myFolder.GetPath() / "bar.fbx", ModelTest::BentBar(90.0f)).string();
    Kiln::AnimatedModelInstance bar = myFactory->GetAnimatedModelInstance(path);
    ASSERT_NE(bar.GetModel(), nullptr);
    ModelShader& shader = *myDrawer->GetShader(ModelDrawer::ANIMATED);

    // Unposed: the bar stands upright.
    bar.Render(shader);
    Image image = ReadBackBuffer();
    // In the upright bar, (0, 17.5) is on its upper half and (-7.5, 10.5) is empty space to its
    // left.
    EXPECT_FALSE(IsClear(PixelAt(image, {0.0f, 17.5f, 0.0f})));
    EXPECT_TRUE(IsClear(PixelAt(image, {-7.5f, 10.5f, 0.0f})));

    Kiln::AnimationPlayer player = myFactory->GetAnimationPlayer(path, bar.GetModel());
    ASSERT_NE(player.GetAnimation(), nullptr);
    // Update(0) samples the animation at its start, and SetPose copies that pose into the
    // instance's bones.
    player.Update(0.0f);
    bar.SetPose(player);

    // The top vertex (1, 20) turns 90 degrees about the joint at (0, 10): to (-10, 11).
    const Kiln::MeshData& mesh = bar.GetModel()->GetMeshes()[0];
    int tops = 0;
    for (const Kiln::ModelVertex& v : mesh.myVertices)
    {
        if (v.position[0] != 1.0f || v.position[1] != 20.0f)
            continue;
        ++tops;
        // Rotating 90 degrees about (0, 10): (1, 20) is offset (1, 10), which turns to (-10, 1),
        // and adding back (0, 10) gives (-10, 11).
        const Kiln::Vector3<float> moved = bar.GetBones()[1].TransformPoint({v.position[0], v.position[1], v.position[2]});
        EXPECT_NEAR(moved.x, -10.0f, 1e-4f);
        EXPECT_NEAR(moved.y, 11.0f, 1e-4f);
    }
    // This guards against the loop checking nothing because no vertex sat at (1, 20).
    EXPECT_GT(tops, 0);

    // A new frame with the target and camera set as in SetUp, so the posed draw is read on its
    // own.
    ASSERT_TRUE(myEngine->BeginFrame());
    Kiln::DX11::BackBuffer->SetAsActiveTarget(Kiln::DX11::MainDepthBuffer);
    myStack->SetCamera(myCamera);
    bar.Render(shader);
    image = ReadBackBuffer();
    EXPECT_TRUE(IsClear(PixelAt(image, {0.0f, 17.5f, 0.0f})));
    // The upper half now lies to the left: (-7.5, 10.5) is covered while the right side (7.5,
    // 10.5) stays empty.
    EXPECT_FALSE(IsClear(PixelAt(image, {-7.5f, 10.5f, 0.0f})));
    EXPECT_TRUE(IsClear(PixelAt(image, {7.5f, 10.5f, 0.0f})));
    EXPECT_FALSE(IsClear(PixelAt(image, {0.0f, 5.0f, 0.0f})));   // the lower half stays
    // The unskinned bar is white: default texture times white vertex colour.
    ExpectColor(PixelAt(image, {-7.5f, 10.5f, 0.0f}), 255, 255, 255);

    // The drawer's animated draw (animated Lambert) puts it in the same place.
    ASSERT_TRUE(myEngine->BeginFrame());
    Kiln::DX11::BackBuffer->SetAsActiveTarget(Kiln::DX11::MainDepthBuffer);
    myStack->SetCamera(myCamera);
    // White foreground and background, so the Lambert tint cannot hide the bar; only its position
    // is checked.
    myDrawer->SetLambertParameters({1, 1, 1, 1}, {1, 1, 1, 1});
    myDrawer->DrawAnimated(bar);
    image = ReadBackBuffer();
    EXPECT_FALSE(IsClear(PixelAt(image, {-7.5f, 10.5f, 0.0f})));
    EXPECT_TRUE(IsClear(PixelAt(image, {0.0f, 17.5f, 0.0f})));
}

TEST_F(ModelDrawerTest, AnFbxModelFromTheFactoryDraws)
{
    UseOrthographicCamera();
    ModelTest::FbxModelSpec spec;
    // The quad starts at (-10, 0) and is 20 x 20, so it covers x -10..10 and y 0..20. The probes
    // below sit just inside and just outside those edges.
    ModelTest::FbxMeshSpec quad = ModelTest::Quad("Quad", -10.0f, 0.0f, 20.0f, 20.0f);
    quad.myColors.assign(4, {1.0f, 0.0f, 0.0f, 1.0f});
    spec.myMeshes = {quad};
    const Kiln::ModelInstance instance =
        myFactory->GetModelInstance(ModelTest::WriteFbx(myFolder.GetPath() / "red.fbx", spec).string());
    ASSERT_NE(instance.GetModel(), nullptr);
    myDrawer->Draw(instance);

    // The importer's own cube fixture, scaled up, beside it: drawn with its vertex colours.
    Kiln::ModelInstance fixture = myFactory->GetModelInstance(KilnTest::FbxFixture("cube.fbx").string());
    ASSERT_NE(fixture.GetModel(), nullptr);
    // Row vectors apply the scale first and then the move, so the cube is centred at (25, 10) and
    // five times larger.
    fixture.SetTransform(Kiln::Matrix4x4<float>::CreateScale({5.0f, 5.0f, 5.0f}) *
                         Kiln::Matrix4x4<float>::CreateTranslation({25.0f, 10.0f, 0.0f}));
    myDrawer->Draw(fixture);

    const Image image = ReadBackBuffer();
    ExpectColor(PixelAt(image, {0.0f, 10.0f, 0.0f}), 255, 0, 0);
    ExpectColor(PixelAt(image, {-9.0f, 19.0f, 0.0f}), 255, 0, 0);
    EXPECT_TRUE(IsClear(PixelAt(image, {-11.0f, 10.0f, 0.0f})));
    EXPECT_TRUE(IsClear(PixelAt(image, {0.0f, 21.0f, 0.0f})));
    EXPECT_FALSE(IsClear(PixelAt(image, {25.0f, 10.0f, 0.0f})));
    // A point 7 units above the cube's centre must be background, which bounds the scaled cube's
    // height.
    EXPECT_TRUE(IsClear(PixelAt(image, {25.0f, 17.0f, 0.0f})));
}
