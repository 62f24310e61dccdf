/*
 * Tests a model factory that builds the built-in "Cube" and "Plane" meshes and imports ASCII and
 * binary FBX files into meshes, skeletons and texture sets. It caches models per path and
 * animation clips per path and model, and reloads files the engine's file watcher reports as
 * changed. The ModelFactoryTest fixture and ModelTest helpers supply myFactory, temporary paths
 * and FBX writers. Tests write files, request models, instances, clips or players, and check
 * vertex data, bounds, texture choice, failure messages, watch state and cache sizes. A model
 * cache size of 2 is what the tests expect with no file-loaded model cached, so each check of 2
 * shows a failed, refused or stale load left nothing behind. ModelFactoryFiles drives engine
 * frames so watcher callbacks run, and ModelFactoryLifetime starts its own engine to check the
 * factory's creation and teardown.
 */
#include "forge/engine/Engine.h"
#include "forge/filewatcher/FileWatcher.h"
#include "forge/model/ModelFactory.h"
#include "forge/settings/Settings.h"
#include "forge/texture/TextureResource.h"

#include "ModelTestSupport.h"
#include "Support/AssertionRecorder.h"
#include "Support/Polling.h"
#include "Support/ScopedEngine.h"
#include "Support/fbx/BinaryFbxWriter.h"

#include "Platform/image/DdsWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <regex>
#include <stdexcept>

using namespace ModelTest;
namespace fs = std::filesystem;

namespace
{
    // Returns only the file name of a texture, or "<null>" for an empty slot, so a failed
    // expectation prints a readable value instead of dereferencing null.
    std::string FileName(const Kiln::TextureResource* aTexture)
    {
        return aTexture != nullptr ? fs::path(aTexture->myName).filename().string() : std::string("<null>");
    }

    // Writes a 2 by 2 RGBA8 DDS with one mip and a legacy header; a failing ASSERT_TRUE here only
    // leaves this helper, not the calling test.
    void WriteDds(const fs::path& aPath)
    {
        Plat::Image::ImageData image = Plat::Image::MakeImage(Plat::Image::DxgiFormat::R8G8B8A8_Unorm, 2, 2, 1, 1, false);
        ASSERT_TRUE(Plat::Image::WriteDdsFile(aPath, image, Plat::Image::DdsHeaderKind::Legacy));
    }

    // Returns the first vertex whose x and y match exactly, or nullptr; because the comparison is
    // exact, callers pass the same values the FBX was written with.
    const Kiln::ModelVertex* VertexAt(const Kiln::MeshData& aMesh, float x, float y)
    {
        for (const Kiln::ModelVertex& v : aMesh.myVertices)
            if (v.position[0] == x && v.position[1] == y)
                return &v;
        return nullptr;
    }

    class ModelFactoryFiles : public ModelFactoryTest
    {
    protected:
        // Runs frames until aDone holds; the engine's frame runs the file watcher's callbacks.
        bool FramesUntil(const std::function<bool()>& aDone)
        {
            // Each poll step runs one engine frame, whose BeginFrame flushes the watcher and so
            // runs reload callbacks.
            return KilnTest::PollUntil([] { Kiln::Engine::GetInstance()->BeginFrame(); }, aDone);
        }
    };
}

TEST_F(ModelFactoryTest, TheCubeIsBuiltFaceByFaceWithItsColoursAndDefaultTextures)
{
    const auto cube = myFactory->GetModel("Cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetPath(), "Cube");
    ASSERT_EQ(cube->GetMeshes().size(), 1u);
    const Kiln::MeshData& mesh = cube->GetMeshes()[0];
    // 24 vertices is 6 faces of 4 corners, with no corners shared between faces; 36 indices is 6
    // faces of 2 triangles of 3.
    ASSERT_EQ(mesh.myVertexCount, 24u);
    ASSERT_EQ(mesh.myIndexCount, 36u);
    EXPECT_EQ(mesh.myStride, 180u);
    EXPECT_NE(mesh.myVertexBuffer, nullptr);
    EXPECT_NE(mesh.myIndexBuffer, nullptr);

    struct Face
    {
        float corners[4][3];
        float normal[3], tangent[3], binormal[3], color[4];
    };
    // Expected faces in vertex order; every corner lies at ±50, a 100-unit cube centred on the
    // origin, and each face has one flat colour.
    const Face faces[6] = {
        {{{50, -50, 50}, {50, 50, 50}, {-50, 50, 50}, {-50, -50, 50}}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {1, 1, 1, 1}},
        {{{-50, -50, 50}, {-50, 50, 50}, {-50, 50, -50}, {-50, -50, -50}}, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0, 1}},
        {{{-50, -50, -50}, {-50, 50, -50}, {50, 50, -50}, {50, -50, -50}}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0, 1}},
        {{{50, -50, -50}, {50, 50, -50}, {50, 50, 50}, {50, -50, 50}}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, 1, 1}},
        {{{50, 50, 50}, {50, 50, -50}, {-50, 50, -50}, {-50, 50, 50}}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 0, 1}},
        {{{-50, -50, 50}, {-50, -50, -50}, {50, -50, -50}, {50, -50, 50}}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1, 1}},
    };
    // UVs depend only on a corner's place within its face.
    const float uvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (size_t f = 0; f < 6; ++f)
    {
        for (size_t c = 0; c < 4; ++c)
        {
            // Vertices are stored face by face: face f owns vertices f*4 to f*4+3.
            const Kiln::ModelVertex& v = mesh.myVertices[f * 4 + c];
            SCOPED_TRACE("face " + std::to_string(f) + " corner " + std::to_string(c));
            for (size_t i = 0; i < 3; ++i)
            {
                EXPECT_EQ(v.position[i], faces[f].corners[c][i]);
                EXPECT_EQ(v.normal[i], faces[f].normal[i]);
                EXPECT_EQ(v.tangent[i], faces[f].tangent[i]);
                EXPECT_EQ(v.binormal[i], faces[f].binormal[i]);
            }
            EXPECT_EQ(v.position[3], 1.0f);
            for (size_t i = 0; i < 4; ++i)
            {
                EXPECT_EQ(v.colors[0][i], faces[f].color[i]);
                // Only the first colour set and the first UV set are filled, and no bones are set;
                // everything else must be zero.
                EXPECT_EQ(v.colors[1][i], 0.0f);
                EXPECT_EQ(v.boneIndices[i], 0u);
                EXPECT_EQ(v.boneWeights[i], 0.0f);
            }
            EXPECT_EQ(v.uvs[0][0], uvs[c][0]);
            EXPECT_EQ(v.uvs[0][1], uvs[c][1]);
            EXPECT_EQ(v.uvs[1][0], 0.0f);
        }
        // Each quad is two triangles sharing corners 0 and 2; face 2, for example, gives 8, 9, 10,
        // 8, 10, 11.
        const std::vector<uint32_t> expected = {uint32_t(4 * f), uint32_t(4 * f + 1), uint32_t(4 * f + 2),
                                                uint32_t(4 * f), uint32_t(4 * f + 2), uint32_t(4 * f + 3)};
        EXPECT_EQ(std::vector<uint32_t>(mesh.myIndices.begin() + std::ptrdiff_t(6 * f), mesh.myIndices.begin() + std::ptrdiff_t(6 * f + 6)),
                  expected);
    }

    EXPECT_EQ(mesh.myBounds.myCenter, Kiln::Vector3<float>(0, 0, 0));
    EXPECT_EQ(mesh.myBounds.myHalfExtents, Kiln::Vector3<float>(50, 50, 50));
    // The radius reaches a corner: sqrt(3) × 50 ≈ 86.6.
    EXPECT_FLOAT_EQ(mesh.myBounds.myRadius, std::sqrt(3.0f) * 50.0f);

    // Set 0 holds the default textures in slots 0 to 3; the first is forced to sRGB and the second
    // ignores sRGB.
    const Kiln::TextureSet& textures = cube->GetTextureSets()[0];
    EXPECT_EQ(FileName(textures[0]), "T_Default_c.dds");
    EXPECT_EQ(textures[0]->myMode, Kiln::TextureSrgbMode::ForceSrgb);
    EXPECT_EQ(FileName(textures[1]), "T_Default_n.dds");
    EXPECT_EQ(textures[1]->myMode, Kiln::TextureSrgbMode::IgnoreSrgb);
    EXPECT_EQ(FileName(textures[2]), "T_Default_m.dds");
    EXPECT_EQ(FileName(textures[3]), "T_Default_fx.dds");
    EXPECT_FALSE(textures[0]->myIsPlaceholder);
    // A second texture set exists, but its first slot is empty.
    EXPECT_EQ(cube->GetTextureSets()[1][0], nullptr);
}

TEST_F(ModelFactoryTest, ThePlaneIsOneUpFacingQuad)
{
    const auto plane = myFactory->GetModel("Plane");
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(plane->GetMeshes().size(), 1u);
    const Kiln::MeshData& mesh = plane->GetMeshes()[0];
    EXPECT_EQ(mesh.myIndices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // A flat square at y = 0 spanning ±50 in x and z, which the zero y half extent below repeats.
    const float corners[4][3] = {{-50, 0, 50}, {50, 0, 50}, {50, 0, -50}, {-50, 0, -50}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ASSERT_EQ(mesh.myVertices.size(), 4u);
    for (size_t c = 0; c < 4; ++c)
    {
        const Kiln::ModelVertex& v = mesh.myVertices[c];
        EXPECT_EQ(v.position[0], corners[c][0]);
        EXPECT_EQ(v.position[1], corners[c][1]);
        EXPECT_EQ(v.position[2], corners[c][2]);
        EXPECT_EQ(v.position[3], 1.0f);
        EXPECT_EQ(v.uvs[0][0], uvs[c][0]);
        EXPECT_EQ(v.uvs[0][1], uvs[c][1]);
        EXPECT_EQ(v.normal[1], 1.0f);
        EXPECT_EQ(v.tangent[0], 1.0f);
        EXPECT_EQ(v.binormal[2], 1.0f);
        EXPECT_EQ(v.colors[0][3], 1.0f);
        EXPECT_EQ(v.colors[3][0], 0.0f);
    }
    EXPECT_EQ(mesh.myBounds.myHalfExtents, Kiln::Vector3<float>(50, 0, 50));
    // Requesting a built-in leaves the count at its baseline of 2.
    EXPECT_EQ(myFactory->GetModelCacheSize(), 2u);
}

TEST_F(ModelFactoryTest, AModelFileLoadsIntoGpuMeshesWithFloatBonesAndItsSkeleton)
{
    const fs::path path = WriteFbx(TempPath("bar.fbx"), BentBar(90.0f));
    const auto model = myFactory->GetModel(path.string());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetPath(), path.string());
    // A second request for the same path returns the cached model itself.
    EXPECT_EQ(myFactory->GetModel(path.string()), model);

    const Kiln::Skeleton& skeleton = model->GetSkeleton();
    ASSERT_EQ(skeleton.GetJointCount(), 2u);
    EXPECT_EQ(skeleton.myJointNames, (std::vector<std::string>{"Root", "Bend"}));
    EXPECT_EQ(skeleton.GetJointIndex("Bend"), 1);
    EXPECT_EQ(skeleton.myJoints[1].myParent, 0);
    EXPECT_EQ(skeleton.myJoints[0].myChildren, std::vector<int32_t>{1});
    // The inverse bind moves the joint's position (0, 10, 0) to the origin; the bind pose
    // is the joint's own placement.
    EXPECT_EQ(skeleton.myJoints[1].myInverseBind.GetPosition(), Kiln::Vector3<float>(0, -10, 0));
    EXPECT_EQ(skeleton.myBindPose.myTransforms[1].myTranslation, Kiln::Vector3<float>(0, 10, 0));
    EXPECT_EQ(skeleton.myBindPose.myJointCount, 2u);

    ASSERT_EQ(model->GetMeshes().size(), 1u);
    const Kiln::MeshData& mesh = model->GetMeshes()[0];
    EXPECT_EQ(mesh.myName, "Bar");
    EXPECT_EQ(mesh.myVertexCount, 10u);
    EXPECT_EQ(mesh.myIndexCount, 24u);
    // The bar's top vertex is fully bound to joint 1 and its bottom vertex to joint 0; bone
    // indices are stored as floats and read through BoneIndex.
    const Kiln::ModelVertex* top = VertexAt(mesh, 1.0f, 20.0f);
    const Kiln::ModelVertex* bottom = VertexAt(mesh, 1.0f, 0.0f);
    ASSERT_TRUE(top != nullptr && bottom != nullptr);
    EXPECT_EQ(BoneIndex(*top, 0), 1.0f);
    EXPECT_EQ(top->boneWeights[0], 1.0f);
    EXPECT_EQ(BoneIndex(*bottom, 0), 0.0f);
    EXPECT_EQ(mesh.myBounds.myCenter, Kiln::Vector3<float>(0, 10, 0));
    // The bar spans x from -1 to 1 and y from 0 to 20 and is flat in z, hence centre (0, 10, 0)
    // and half extents (1, 10, 0).
    EXPECT_EQ(mesh.myBounds.myHalfExtents, Kiln::Vector3<float>(1, 10, 0));
}

TEST_F(ModelFactoryTest, BinaryFbxLoadsLikeItsAsciiForm)
{
    const fs::path ascii = WriteFbx(TempPath("bar.fbx"), BentBar(0.0f));
    const fs::path binary = TempPath("bar_binary.fbx");
    KilnTest::ConvertToBinaryFbx(ascii, binary, {7500, true});
    const auto fromAscii = myFactory->GetModel(ascii.string());
    const auto fromBinary = myFactory->GetModel(binary.string());
    ASSERT_TRUE(fromAscii && fromBinary);
    // Identical content under two paths gives two cached models, because the cache key is the
    // path.
    EXPECT_NE(fromAscii, fromBinary);
    ASSERT_EQ(fromBinary->GetMeshes().size(), 1u);
    EXPECT_EQ(fromBinary->GetMeshes()[0].myIndices, fromAscii->GetMeshes()[0].myIndices);
    EXPECT_EQ(fromBinary->GetSkeleton().myJointNames, fromAscii->GetSkeleton().myJointNames);
}

TEST_F(ModelFactoryTest, ZeroSumVertexColoursLoadAsWhite)
{
    FbxModelSpec spec;
    FbxMeshSpec quad = Quad("Quad", 0, 0, 10, 10);
    // Corner colours: all zero; channels that sum to zero through a negative part; alpha only; and
    // an ordinary colour.
    quad.myColors = {{0, 0, 0, 0}, {0.5f, -0.5f, 0, 0}, {0, 0, 0, 0.1f}, {0.2f, 0.3f, 0.4f, 1}};
    spec.myMeshes = {quad};
    const auto model = myFactory->GetModel(WriteFbx(TempPath("colors.fbx"), spec).string());
    ASSERT_NE(model, nullptr);
    const Kiln::MeshData& mesh = model->GetMeshes()[0];
    const auto color = [&](float x, float y) {
        const Kiln::ModelVertex* v = VertexAt(mesh, x, y);
        return v ? std::vector<float>(v->colors[0], v->colors[0] + 4) : std::vector<float>{};
    };
    // Both zero-sum colours become white, so the rule is the signed sum, not every channel being
    // zero; the colour with only 0.1 alpha is kept.
    EXPECT_EQ(color(0, 0), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(color(0, 10), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(color(10, 10), (std::vector<float>{0, 0, 0, 0.1f}));
    EXPECT_EQ(color(10, 0), (std::vector<float>{0.2f, 0.3f, 0.4f, 1}));
    // Colour sets the file does not have are zero, so white.
    EXPECT_EQ(VertexAt(mesh, 10, 0)->colors[2][0], 1.0f);
}

TEST_F(ModelFactoryTest, AMissingFileGivesNoModelAndNoWatch)
{
    // A path that does not exist is neither cached nor watched, and an instance of it has no
    // model.
    EXPECT_EQ(myFactory->GetModel("models/does_not_exist.fbx"), nullptr);
    EXPECT_FALSE(myFactory->IsWatched("models/does_not_exist.fbx"));
    EXPECT_EQ(myFactory->GetModelInstance("models/does_not_exist.fbx").GetModel(), nullptr);
    EXPECT_EQ(myFactory->GetModelCacheSize(), 2u);
}

TEST_F(ModelFactoryTest, AFileThatFailsToImportIsWatchedAndRetriedOnEveryCall)
{
    const fs::path path = TempPath("later.fbx");
    std::ofstream(path) << "not an fbx file";
    EXPECT_EQ(myFactory->GetModel(path.string()), nullptr);
    // A file that exists but fails to import is still watched, yet it is not cached.
    EXPECT_TRUE(myFactory->IsWatched(path.string()));
    EXPECT_EQ(myFactory->GetModelCacheSize(), 2u);

    WriteFbx(path, BentBar(0.0f));
    // Rewriting the file is enough: the next request imports again without waiting for a frame.
    EXPECT_NE(myFactory->GetModel(path.string()), nullptr);
}

TEST_F(ModelFactoryTest, BrokenContentThrowsAnErrorNamingTheFile)
{
    FbxModelSpec spec;
    spec.myMeshes = {Quad("Quad", 0, 0, 1, 1)};
    std::string text = BuildAsciiFbx(spec);
    // Strips the UV layer element from the text so that import hits its missing-UV error.
    text = std::regex_replace(text, std::regex("LayerElementUV: 0 \\{[^}]*\\}[^}]*\\}"), "");
    const fs::path path = TempPath("no_uv.fbx");
    std::ofstream(path, std::ios::binary) << text;
    try
    {
        myFactory->GetModel(path.string());
        // Reached only if GetModel returned instead of throwing.
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        const std::string message = error.what();
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find("No UV layers"), std::string::npos) << message;
        // The outer error carries a nested runtime_error, which rethrow_if_nested raises.
        EXPECT_THROW(std::rethrow_if_nested(error), std::runtime_error);
    }
    EXPECT_EQ(myFactory->GetModelCacheSize(), 2u);
}

TEST_F(ModelFactoryTest, ModelsBeyondTheMeshOrJointLimitsAreRefused)
{
    // Records assertion failures raised during this test so the test can check that there were
    // none.
    KilnTest::AssertionRecorder assertions;
    FbxModelSpec fiveMeshes;
    for (int i = 0; i < 5; ++i)
        fiveMeshes.myMeshes.push_back(Quad("Quad" + std::to_string(i), float(i) * 2, 0, 1, 1));
    const fs::path five = WriteFbx(TempPath("five.fbx"), fiveMeshes);
    EXPECT_EQ(myFactory->GetModel(five.string()), nullptr);
    // Going over a limit is a refusal with a message read through GetLastFailure, not a throw.
    EXPECT_EQ(myFactory->GetLastFailure(), "\"" + five.string() + "\" has 5 meshes; at most 4");

    FbxModelSpec manyJoints;
    for (int i = 0; i < 129; ++i)
        manyJoints.myJoints.push_back({"J" + std::to_string(i), i - 1, {0.0f, 1.0f, 0.0f}});
    manyJoints.myMeshes = {Quad("Quad", 0, 0, 1, 1)};
    const fs::path joints129 = WriteFbx(TempPath("joints.fbx"), manyJoints);
    EXPECT_EQ(myFactory->GetModel(joints129.string()), nullptr);
    EXPECT_EQ(myFactory->GetLastFailure(), "\"" + joints129.string() + "\" has 129 joints; at most 128");

    // Bad content is told in our words, not as a failed assertion.
    EXPECT_EQ(assertions.myExpressions, std::vector<std::string>{});
    EXPECT_EQ(myFactory->GetModelCacheSize(), 2u);

    // Exactly at the limits loads.
    fiveMeshes.myMeshes.pop_back();
    manyJoints.myJoints.pop_back();
    const auto four = myFactory->GetModel(WriteFbx(TempPath("four.fbx"), fiveMeshes).string());
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->GetMeshes().size(), 4u);
    const auto joints = myFactory->GetModel(WriteFbx(TempPath("joints128.fbx"), manyJoints).string());
    ASSERT_NE(joints, nullptr);
    EXPECT_EQ(joints->GetSkeleton().GetJointCount(), 128u);
}

TEST_F(ModelFactoryTest, InstancesShareTheModelAndAnimatedOnesNeedJoints)
{
    FbxModelSpec spec;
    spec.myMeshes = {Quad("Quad", 0, 0, 1, 1)};
    const std::string plain = WriteFbx(TempPath("plain.fbx"), spec).string();
    const std::string bar = WriteFbx(TempPath("bar.fbx"), BentBar(0.0f)).string();

    const Kiln::ModelInstance instance = myFactory->GetModelInstance(plain);
    ASSERT_NE(instance.GetModel(), nullptr);
    // A new instance has the identity transform and shares the model's texture sets.
    EXPECT_EQ(instance.GetTransform(), Kiln::Matrix4x4<float>());
    EXPECT_EQ(instance.GetTextureSets(), instance.GetModel()->GetTextureSets());
    // A model without joints gives no animated instance.
    EXPECT_EQ(myFactory->GetAnimatedModelInstance(plain).GetModel(), nullptr);

    const Kiln::AnimatedModelInstance animated = myFactory->GetAnimatedModelInstance(bar);
    // An animated instance shares the cached model, and its first bone starts at identity.
    EXPECT_EQ(animated.GetModel(), myFactory->GetModel(bar));
    EXPECT_EQ(animated.GetBones()[0], Kiln::Matrix4x4<float>());
}

TEST_F(ModelFactoryTest, TexturesAreFoundByMaterialNameThenModelNameThenDefaults)
{
    FbxModelSpec spec;
    spec.myMaterials = {"Wood"};
    spec.myMeshes = {Quad("Board", 0, 0, 1, 1)};
    spec.myMeshes[0].myMaterial = 0;
    const fs::path crate = WriteFbx(TempPath("crate.fbx"), spec);
    WriteDds(TempPath("Wood_D.dds"));
    WriteDds(TempPath("crate_C.dds"));    // the material's _D comes before the model's _C
    WriteDds(TempPath("crate_N.dds"));
    WriteDds(TempPath("Wood_FX.dds"));
    const auto model = myFactory->GetModel(crate.string());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetMeshes()[0].myMaterialName, "Wood");
    const Kiln::TextureSet& set = model->GetTextureSets()[0];
    // Slot 0 takes the material's _D; slot 1 finds no Wood_N and falls back to the model's
    // crate_N; slot 2 finds nothing and takes the default; slot 3 takes the material's _FX.
    EXPECT_EQ(FileName(set[0]), "Wood_D.dds");
    EXPECT_EQ(set[0]->myMode, Kiln::TextureSrgbMode::ForceSrgb);
    EXPECT_EQ(FileName(set[1]), "crate_N.dds");
    EXPECT_EQ(set[1]->myMode, Kiln::TextureSrgbMode::IgnoreSrgb);
    EXPECT_EQ(FileName(set[2]), "T_Default_m.dds");
    EXPECT_EQ(FileName(set[3]), "Wood_FX.dds");

    // Without materials the material name is empty: the model's own name decides.
    spec.myMaterials.clear();
    spec.myMeshes[0].myMaterial = -1;
    const auto plain = myFactory->GetModel(WriteFbx(TempPath("plain.fbx"), spec).string());
    // Written after the load, so the first result still holds the default.
    WriteDds(TempPath("plain_D.dds"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetMeshes()[0].myMaterialName, "");
    EXPECT_EQ(FileName(plain->GetTextureSets()[0][0]), "T_Default_c.dds");   // written after the load
    // Called directly, as the watcher would, to drop the cached model; the next request reloads
    // and finds plain_D.
    myFactory->OnModelFileChanged(TempPath("plain.fbx"));
    EXPECT_EQ(FileName(myFactory->GetModel(TempPath("plain.fbx"))->GetTextureSets()[0][0]), "plain_D.dds");
}

TEST_F(ModelFactoryTest, TheTextureBaseEndsAtTheLastDotWhereverItStands)
{
    FbxModelSpec spec;
    spec.myMeshes = {Quad("Quad", 0, 0, 1, 1)};
    // No '.' in the file name: the base is the whole path.
    const fs::path noDot = WriteFbx(TempPath("bare"), spec);
    WriteDds(TempPath("bare_C.dds"));
    const auto bare = myFactory->GetModel(noDot.string());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(FileName(bare->GetTextureSets()[0][0]), "bare_C.dds");

    // The only '.' in a folder name: the base ends before it, beside that folder.
    const fs::path inFolder = WriteFbx(TempPath("v1.2/model"), spec);
    WriteDds(TempPath("v1_N.dds"));
    const auto model = myFactory->GetModel(inFolder.string());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(FileName(model->GetTextureSets()[0][1]), "v1_N.dds");
}

TEST_F(ModelFactoryTest, ClipsAreCachedPerPathAndModel)
{
    const std::string first = WriteFbx(TempPath("a.fbx"), BentBar(90.0f)).string();
    const std::string second = WriteFbx(TempPath("b.fbx"), BentBar(90.0f)).string();
    const auto modelA = myFactory->GetModel(first);
    const auto modelB = myFactory->GetModel(second);
    ASSERT_TRUE(modelA && modelB);

    // Clips are keyed by path and model: the same pair returns the same clip, and another model
    // gets its own clip.
    const auto clip = myFactory->LoadAnimation(first, modelA);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(myFactory->LoadAnimation(first, modelA), clip);
    const auto other = myFactory->LoadAnimation(first, modelB);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, clip);
    EXPECT_EQ(myFactory->GetAnimationCacheSize(), 2u);

    // 31 frames at 30 per second over 1 s means frames 0 to 30 inclusive.
    EXPECT_EQ(clip->myFrameCount, 31);
    EXPECT_EQ(clip->myFramesPerSecond, 30.0f);
    EXPECT_EQ(clip->myDuration, 1.0f);
    EXPECT_EQ(clip->myName, Kiln::ToWideString(first));
    ASSERT_EQ(clip->myFrames.size(), 31u);
    const Kiln::Transform& bend = clip->myFrames[15].myTransforms[1];
    // w and z both equal sqrt(0.5) ≈ 0.7071, a 90° turn about z, since cos 45° = sin 45°.
    EXPECT_NEAR(bend.myRotation.w, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(bend.myRotation.z, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(bend.myTranslation.y, 10.0f, 1e-5f);

    // A file that does not import gives no clip and no entry.
    EXPECT_EQ(myFactory->LoadAnimation(TempPath("none.fbx"), modelA), nullptr);
    EXPECT_EQ(myFactory->GetAnimationCacheSize(), 2u);
}

TEST_F(ModelFactoryTest, AClipIsMatchedToTheModelsJointsByNameWhateverTheirNamespaces)
{
    FbxModelSpec modelSpec = BentBar(0.0f);
    // The model and the clip use different namespace prefixes on these joints, yet the joints
    // still match by name.
    modelSpec.myJoints[0].myName = "rig:Root";
    modelSpec.myJoints[1].myName = "ref:rig:Bend";
    modelSpec.myJoints.push_back({"Extra", 1, {0.0f, 5.0f, 0.0f}});
    modelSpec.myRotations.clear();
    const auto model = myFactory->GetModel(WriteFbx(TempPath("model.fbx"), modelSpec).string());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetSkeleton().GetJointCount(), 3u);

    FbxModelSpec clipSpec = BentBar(0.0f);
    clipSpec.myMeshes.clear();
    clipSpec.myJoints[0].myName = "ref:rig:Root";
    clipSpec.myJoints[1].myName = "rig:Bend";
    clipSpec.myJoints.push_back({"Other", 0, {7.0f, 0.0f, 0.0f}});
    clipSpec.myRotations = {{0, 30.0f, 30.0f}, {1, 0.0f, 90.0f}, {2, 45.0f, 45.0f}};
    const auto clip = myFactory->LoadAnimation(WriteFbx(TempPath("clip.fbx"), clipSpec).string(), model);
    ASSERT_NE(clip, nullptr);
    for (const Kiln::LocalSpacePose& frame : clip->myFrames)
    {
        // Frames are sized to the model's three joints, not to the clip's joints.
        EXPECT_EQ(frame.myJointCount, 3u);
        EXPECT_EQ(frame.myTransforms[2], Kiln::Transform{});   // "Extra" is not in the clip
        EXPECT_EQ(frame.myTransforms[3], Kiln::Transform{});   // "Other" is not in the model
    }
    // Quaternion z is the sine of half the angle: 0.7071 at frame 30 is a 90° turn of joint 1, and
    // sin 15° at frame 0 is a 30° turn of joint 0.
    EXPECT_NEAR(clip->myFrames[30].myTransforms[1].myRotation.z, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(clip->myFrames[0].myTransforms[1].myTranslation.y, 10.0f, 1e-5f);
    EXPECT_NEAR(clip->myFrames[0].myTransforms[0].myRotation.z, std::sin(15.0f * 3.14159265f / 180.0f), 1e-5f);
}

TEST_F(ModelFactoryTest, AClipCachedForAModelThatDiedIsNotHandedToANewModel)
{
    const std::string path = WriteFbx(TempPath("bar.fbx"), BentBar(90.0f)).string();
    // Both models live in one block of memory, one after the other, as an allocator that
    // hands a freed block out again would place them: the second has the first's address.
    void* block = ::operator new(sizeof(Kiln::Model), std::align_val_t{alignof(Kiln::Model)});
    const auto makeInBlock = [block] {
        // Placement-new into the block; the deleter only runs the destructor, so the memory stays
        // for the next model.
        return std::shared_ptr<Kiln::Model>(new (block) Kiln::Model(), [](Kiln::Model* aModel) { aModel->~Model(); });
    };
    auto model = makeInBlock();
    const auto first = myFactory->LoadAnimation(path, model);
    ASSERT_NE(first, nullptr);
    // The empty model has no joints, so the frames of its clip have none either.
    EXPECT_EQ(first->myFrames[0].myJointCount, 0u);
    model.reset();

    auto reused = makeInBlock();
    // Sits at the dead model's address, now with the loaded skeleton's two joints.
    reused->GetSkeleton() = myFactory->GetModel(path)->GetSkeleton();
    const auto second = myFactory->LoadAnimation(path, reused);
    ASSERT_NE(second, nullptr);
    // The cache does not hand back the clip made for the dead model at this address.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->myFrames[0].myJointCount, 2u);
    reused.reset();
    ::operator delete(block, std::align_val_t{alignof(Kiln::Model)});
}

TEST_F(ModelFactoryTest, APlayerIsCreatedBoundToTheClipOfAnAssetPath)
{
    const std::string path = WriteFbx(TempPath("bar.fbx"), BentBar(90.0f)).string();
    const auto model = myFactory->GetModel(path);
    const Kiln::AnimationPlayer player = myFactory->GetAnimationPlayer(path, model);
    ASSERT_NE(player.GetAnimation(), nullptr);
    // The player's clip is the cached clip for this path and model.
    EXPECT_EQ(player.GetAnimation(), myFactory->LoadAnimation(path, model));
    EXPECT_EQ(player.GetState(), Kiln::AnimationPlayer::STATE_CREATED);
    EXPECT_FALSE(player.IsLooping());
    EXPECT_EQ(player.GetFramesPerSecond(), 30.0f);
    EXPECT_EQ(player.GetTime(), 0.0f);

    // A missing path gives a player with no clip.
    const Kiln::AnimationPlayer none = myFactory->GetAnimationPlayer("animations/missing.fbx", model);
    EXPECT_EQ(none.GetAnimation(), nullptr);

    // A stack starting at 0.5 s of keys bending 0 to 90 degrees over 1 s loops at its own half
    // second: a 1/30 s past its end is frame 1, at 48 degrees.
    FbxModelSpec spec = BentBar(0.0f);
    spec.myRotations = {{1, 0.0f, 90.0f}};
    std::string text = BuildAsciiFbx(spec);
    // Inserts a LocalStart property just before LocalStop in the take's text.
    text.insert(text.find("P: \"LocalStop\""), "P: \"LocalStart\", \"KTime\", \"Time\", \"\", 23093079000\n\t\t\t");
    const std::string latePath = TempPath("late.fbx");
    std::ofstream(latePath) << text;
    Kiln::AnimationPlayer late = myFactory->GetAnimationPlayer(latePath, myFactory->GetModel(latePath));
    ASSERT_NE(late.GetAnimation(), nullptr);
    EXPECT_EQ(late.GetAnimation()->myDuration, 0.5f);
    late.SetLooping(true);
    late.SetState(Kiln::AnimationPlayer::STATE_PLAYING);
    // Half a second plus one frame wraps past the 0.5 s duration to 1/30 s.
    late.Update(0.5f + 1.0f / 30.0f);
    EXPECT_NEAR(late.GetTime(), 1.0f / 30.0f, 1e-5f);
    // z is sin 24°, half of the frame's 48° turn.
    EXPECT_NEAR(late.GetPose().myTransforms[1].myRotation.z, std::sin(24.0f * 3.14159265f / 180.0f), 1e-4f);
}

TEST_F(ModelFactoryFiles, AChangedFileReloadsOnTheNextRequestWhileOldInstancesKeepTheOldModel)
{
    const fs::path path = WriteFbx(TempPath("live.fbx"), BentBar(0.0f));
    // Taken before the change, so it must keep pointing at the old model.
    const Kiln::ModelInstance before = myFactory->GetModelInstance(path.string());
    ASSERT_NE(before.GetModel(), nullptr);
    EXPECT_TRUE(myFactory->IsWatched(path.string()));
    const std::shared_ptr<Kiln::Model> old = before.GetModel();

    FbxModelSpec changed;
    changed.myMeshes = {Quad("Quad", 0, 0, 3, 3)};
    WriteFbx(path, changed);
    // Moves the write time on so the watcher sees the rewrite as a change.
    KilnTest::TouchAhead(path, 10);
    // The count falls back to 2 once the watcher's callback drops the stale model.
    ASSERT_TRUE(FramesUntil([&] { return myFactory->GetModelCacheSize() == 2u; }));

    const auto reloaded = myFactory->GetModel(path.string());
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, old);
    // The reloaded file is a quad of 4 vertices, while the old model still has the bar's 10.
    EXPECT_EQ(reloaded->GetMeshes()[0].myVertexCount, 4u);
    EXPECT_EQ(before.GetModel(), old);
    EXPECT_EQ(before.GetModel()->GetMeshes()[0].myVertexCount, 10u);
}

TEST_F(ModelFactoryFiles, AWatchOutlivingTheFactoryDoesNothing)
{
    const fs::path path = WriteFbx(TempPath("live.fbx"), BentBar(0.0f));
    ASSERT_NE(myFactory->GetModel(path.string()), nullptr);
    // Destroys the factory while the engine's watcher still holds its watch on the file.
    Kiln::ModelFactory::DestroyInstance();
    EXPECT_EQ(Kiln::ModelFactory::GetInstancePointer(), nullptr);
    KilnTest::TouchAhead(path, 10);
    ASSERT_TRUE(KilnTest::WaitForAWholeScan(*Kiln::Engine::GetInstance()->GetFileWatcher()));
    // The frame flushes the watcher, so the callback for the touched file runs with no factory.
    Kiln::Engine::GetInstance()->BeginFrame();
    // The callback did not bring the factory back.
    EXPECT_EQ(Kiln::ModelFactory::GetInstancePointer(), nullptr);
}

TEST(ModelFactoryLifetime, MadeOnFirstUseAndDeletedFirstWhenTheEngineShutsDown)
{
    auto engine = std::make_unique<KilnTest::ScopedEngine>();
    ASSERT_TRUE(engine->Started());
    // An engine alone does not create the factory.
    EXPECT_EQ(Kiln::ModelFactory::GetInstancePointer(), nullptr);
    Kiln::ModelFactory& factory = Kiln::ModelFactory::GetInstance();
    EXPECT_EQ(Kiln::ModelFactory::GetInstancePointer(), &factory);
    EXPECT_EQ(&Kiln::ModelFactory::GetInstance(), &factory);
    const std::shared_ptr<Kiln::Model> cube = factory.GetModel("Cube");
    // Shutting the engine down deletes the factory.
    engine.reset();
    EXPECT_EQ(Kiln::ModelFactory::GetInstancePointer(), nullptr);
    // Holders keep their models past the factory.
    EXPECT_EQ(cube->GetMeshes().size(), 1u);
}
