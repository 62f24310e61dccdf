/*
 * Exercises Kiln::LoadScene, which reads a scene's objects from the folder named after the scene
 * path plus ".leveldata", one object per extensionless file, keyed by the GuidRegistry index of
 * its file name. The checks cover defaults, transforms given as vectors or as a matrix, properties
 * in file order, the per-path object counts and how SetPath and UpdatePathIndex change them, path
 * resolution under Root(), and the error chains raised for malformed files, files that cannot be
 * opened and folders that cannot be read. ObjectOf looks objects up by GUID, LoadFailure turns a
 * failed load into text plus the outer exception, and InnermostIs unwraps nested exceptions to
 * test the deepest one's type.
 */
#include "SceneTestSupport.h"

#include "forge/scene/GuidRegistry.h"
#include "forge/scene/SceneSerialize.h"
#include "forge/stringRegistry/StringRegistry.h"

#include "Platform/runtime/Assert.h"
#include "Support/JsonErrors.h"

#include <gtest/gtest.h>

#include <vector>

#include <sys/stat.h>

using Kiln::Scene;
using Kiln::SceneObject;

namespace
{
    using SceneLoad = KilnTest::GameAssetsFolder;

    // Object file names for the tests; objects are reached from them through
    // GuidRegistry::GetIndex.
    constexpr const char* GUID_A = "1a2b3c4d-0000-4000-8000-0000000000a1";
    constexpr const char* GUID_B = "1a2b3c4d-0000-4000-8000-0000000000b2";
    constexpr const char* GUID_C = "1a2b3c4d-0000-4000-8000-0000000000c3";
    constexpr const char* GUID_D = "1a2b3c4d-0000-4000-8000-0000000000d4";

    Kiln::StringId Id(const char* aText)
    {
        return Kiln::StringRegistry::RegisterOrGetString(aText);
    }

    // Throws instead of returning a reference to nothing, so a missing object fails the test with
    // its GUID in the message.
    const SceneObject& ObjectOf(const Scene& aScene, const char* aGuid)
    {
        const auto found = aScene.myObjects.find(Kiln::GuidRegistry::GetIndex(aGuid));
        if (found == aScene.myObjects.end())
            throw std::runtime_error(std::string("no object ") + aGuid);
        return *found->second;
    }

    // The full description of what LoadScene throws, with the outermost exception kept.
    struct Thrown
    {
        // The whole exception chain as OurWords renders it, or "no error".
        std::string myChain;
        // Null when the load succeeded.
        std::exception_ptr myOuter;
    };

    Thrown LoadFailure(const char* aScenePath)
    {
        // A fresh scene per call, so earlier loads leave nothing behind.
        Scene scene;
        try
        {
            Kiln::LoadScene(aScenePath, scene);
        }
        catch (const std::exception& anError)
        {
            return {KilnTest::OurWords(anError), std::current_exception()};
        }
        return {"no error", nullptr};
    }

    // Whether the innermost exception is of type E.
    template <typename E>
    bool InnermostIs(std::exception_ptr anError)
    {
        // Rethrowing is how the exception's dynamic type is tested. The nested_exception handler
        // comes first, so any exception that carries a nested one is unwrapped, and only the
        // innermost one is matched against E.
        try
        {
            std::rethrow_exception(anError);
        }
        catch (const std::nested_exception& aNested)
        {
            return InnermostIs<E>(aNested.nested_ptr());
        }
        catch (const E&)
        {
            return true;
        }
        catch (...)
        {
            // Any other innermost type, including one not derived from std::exception, gives
            // false.
            return false;
        }
    }
}

TEST_F(SceneLoad, AMissingFolderIsAnEmptySceneAndSuccess)
{
    Scene scene;
    EXPECT_EQ(scene.myFileName, "untitled");
    // Filled in beforehand to prove LoadScene clears the objects and the counts even when there is
    // no folder to read.
    scene.myObjects[7] = std::make_shared<SceneObject>();
    scene.myPathCounts[Kiln::StringId()] = 3;

    // No Level1.ksc.leveldata folder exists, and that still counts as success.
    EXPECT_TRUE(Kiln::LoadScene("levels\\Level1.ksc", scene));
    // myName keeps the path exactly as given, backslash included, while myFileName is only the
    // stem.
    EXPECT_EQ(scene.myName, "levels\\Level1.ksc");
    EXPECT_EQ(scene.myFileName, "Level1");
    EXPECT_TRUE(scene.myObjects.empty());
    EXPECT_TRUE(scene.myPathCounts.empty());
}

TEST_F(SceneLoad, AnEmptyObjectIsNamedUnknownAtTheOriginWithUnitScale)
{
    // The object file holds an empty JSON object, so every field takes its default.
    Write(std::string("levels/Level1.ksc.leveldata/") + GUID_A, "{}");
    Scene scene;
    ASSERT_TRUE(Kiln::LoadScene("levels\\Level1.ksc", scene));
    ASSERT_EQ(scene.myObjects.size(), 1u);
    const SceneObject& object = ObjectOf(scene, GUID_A);
    EXPECT_EQ(object.myName, "unknown");
    EXPECT_EQ(object.myTransform.myTranslation, Kiln::Vector3<float>(0, 0, 0));
    EXPECT_EQ(object.myTransform.myRotation, Kiln::Vector3<float>(0, 0, 0));
    EXPECT_EQ(object.myTransform.myScale, Kiln::Vector3<float>(1, 1, 1));
    EXPECT_TRUE(object.myObjectDefinition.IsNull());
    EXPECT_TRUE(object.GetPath().IsNull());
    EXPECT_TRUE(object.myProperties.empty());
    // Counted once under its own (null) path and once more under null as one object read.
    EXPECT_EQ(scene.myPathCounts.at(Kiln::StringId()), 2u);
}

TEST_F(SceneLoad, FilesWithExtensionsAndSubFoldersAreNotObjects)
{
    const std::string folder = "scenes/menu.ksc.leveldata/";
    Write(folder + GUID_A, R"({"name": "kept"})");
    Write(folder + GUID_B + ".json", R"({"name": "extension"})");
    // These two are not JSON at all; the load still succeeds because files with an extension, even
    // a bare trailing dot, are never parsed.
    Write(folder + "notes.txt", "not json at all");
    Write(folder + "trailing.", "not json either");
    // A file in a subfolder is not read as an object.
    Write(folder + "sub/" + GUID_C, R"({"name": "nested"})");
    Write(folder + ".hidden", R"({"name": "dot file"})");

    Scene scene;
    ASSERT_TRUE(Kiln::LoadScene("scenes/menu.ksc", scene));
    EXPECT_EQ(scene.myFileName, "menu");
    // ".hidden" has no extension: it is an object, and not being a GUID it takes id 0.
    ASSERT_EQ(scene.myObjects.size(), 2u);
    EXPECT_EQ(ObjectOf(scene, GUID_A).myName, "kept");
    EXPECT_EQ(scene.myObjects.at(0)->myName, "dot file");
    // Two objects, each counted twice under the null path as in the empty-object test: 2 × 2 = 4.
    EXPECT_EQ(scene.myPathCounts.at(Kiln::StringId()), 4u);
}

TEST_F(SceneLoad, ReadsNamePathDefinitionTransformAndPropertiesInFileOrder)
{
    // Translation has a fourth number, scale holds a boolean, Speed appears twice with different
    // types, and Nothing has an empty StringId.
    Write(std::string("levels/L.ksc.leveldata/") + GUID_A, R"({
        "name": "Door 1",
        "path": "Doors/Left",
        "object-definition": "KOB_Door",
        "translation": [1, 2, 3, 99],
        "rotation": [0, 0, 45],
        "scale": [2, true, 0.5],
        "properties": [
            {"name": "Speed", "type": "Float", "value": 2.5},
            {"name": "Model", "type": "Model", "value": {"path": "models/door.fbx"}},
            {"name": "Speed", "type": "Int", "value": 7},
            {"name": "Flag", "type": "Bool", "value": true},
            {"name": "Nothing", "type": "StringId", "value": ""}
        ]
    })");
    Scene scene;
    ASSERT_TRUE(Kiln::LoadScene("levels/L.ksc", scene));
    const SceneObject& door = ObjectOf(scene, GUID_A);
    EXPECT_EQ(door.myName, "Door 1");
    EXPECT_EQ(door.GetPath(), Id("Doors/Left"));
    EXPECT_EQ(door.myObjectDefinition, Id("KOB_Door"));
    // Only the first three numbers are read; the 99 is ignored.
    EXPECT_EQ(door.myTransform.myTranslation, Kiln::Vector3<float>(1, 2, 3));
    EXPECT_EQ(door.myTransform.myRotation, Kiln::Vector3<float>(0, 0, 45));
    // The boolean true in scale reads as 1.
    EXPECT_EQ(door.myTransform.myScale, Kiln::Vector3<float>(2, 1, 0.5f));

    ASSERT_EQ(door.myProperties.size(), 5u);
    EXPECT_EQ(door.myProperties[0].myName, Id("Speed"));
    EXPECT_EQ(door.myProperties[0].myType, &Kiln::PropertyType<float>::GetInstance());
    EXPECT_EQ(door.myProperties[0].myValue.GetValue<float>(), 2.5f);
    EXPECT_EQ(door.myProperties[1].myValue.GetValue<Kiln::CopyOnWriteWrapper<Kiln::SceneModel>>()->myPath, Id("models/door.fbx"));
    // A repeated name is kept as its own entry, in file order, with its own type.
    EXPECT_EQ(door.myProperties[2].myName, Id("Speed"));
    EXPECT_EQ(door.myProperties[2].myValue.GetValue<std::int32_t>(), 7);
    EXPECT_TRUE(door.myProperties[3].myValue.GetValue<bool>());
    // An empty StringId text gives the null id.
    EXPECT_TRUE(door.myProperties[4].myValue.GetValue<Kiln::StringId>().IsNull());
}

TEST_F(SceneLoad, ATransformMatrixGivesWayToAnExplicitScale)
{
    // The matrix carries a rotation of 30 about z, a scale of 4 and a translation of (10, 20, 30),
    // as the checks below read back.
    const Kiln::Matrix4x4<float> matrix = KilnTest::ComposeObjectMatrix(0, 0, 30, 4.0f, 10, 20, 30);
    // GUID_A gives both a matrix and a scale: the explicit scale wins, while translation and
    // rotation still come from the matrix.
    Write(std::string("levels/T.ksc.leveldata/") + GUID_A,
          R"({"transform": )" + KilnTest::MatrixJson(matrix) + R"(, "scale": [2, 2, 2]})");
    Write(std::string("levels/T.ksc.leveldata/") + GUID_B, R"({"transform": )" + KilnTest::MatrixJson(matrix) + "}");
    Scene scene;
    ASSERT_TRUE(Kiln::LoadScene("levels/T.ksc", scene));

    const SceneObject& withScale = ObjectOf(scene, GUID_A);
    EXPECT_EQ(withScale.myTransform.myScale, Kiln::Vector3<float>(2, 2, 2));
    EXPECT_EQ(withScale.myTransform.myTranslation, Kiln::Vector3<float>(10, 20, 30));
    EXPECT_NEAR(withScale.myTransform.myRotation.z, 30.0f, 1e-3f);
    EXPECT_NEAR(withScale.myTransform.myRotation.x, 0.0f, 1e-3f);

    const SceneObject& fromMatrix = ObjectOf(scene, GUID_B);
    EXPECT_NEAR(fromMatrix.myTransform.myScale.x, 4.0f, 1e-4f);
    // Without a scale key the scale is taken from the matrix, within rounding.
    EXPECT_NEAR(fromMatrix.myTransform.myScale.z, 4.0f, 1e-4f);
}

TEST_F(SceneLoad, AFourthMatrixColumnEnlargesTheScaleAndAPitchOfNinetyDegreesLoadsWithZeroZ)
{
    // Seventeen numbers: the first sixteen are read and the trailing 123 is ignored. The first
    // four, 1, 0, 0, 1, include a nonzero fourth entry.
    Write(std::string("levels/M.ksc.leveldata/") + GUID_A, R"({"transform": [1, 0, 0, 1,  0, 1, 0, 0,  0, 0, 1, 0,  5, 6, 7, 1, 123]})");
    Write(std::string("levels/M.ksc.leveldata/") + GUID_B, R"({"transform": [0, 0, -1, 0,  0, 1, 0, 0,  1, 0, 0, 0,  0, 0, 0, 1]})");
    Scene scene;
    ASSERT_TRUE(Kiln::LoadScene("levels/M.ksc", scene));
    const SceneObject& object = ObjectOf(scene, GUID_A);
    // The x scale is the length of all four of the first numbers, sqrt(1² + 0² + 0² + 1²) = √2,
    // not 1.
    EXPECT_FLOAT_EQ(object.myTransform.myScale.x, std::sqrt(2.0f));
    EXPECT_EQ(object.myTransform.myScale.y, 1.0f);
    EXPECT_EQ(object.myTransform.myTranslation, Kiln::Vector3<float>(5, 6, 7));
    EXPECT_NEAR(ObjectOf(scene, GUID_B).myTransform.myRotation.y, 90.0f, 1e-4f);
    // At a y rotation of 90 degrees the x and z rotations cannot be told apart; the loader sets z
    // to 0.
    EXPECT_EQ(ObjectOf(scene, GUID_B).myTransform.myRotation.z, 0.0f);
}

TEST_F(SceneLoad, GuidLetterCaseAndInvalidNamesShareIdsAndTheLastFileReadWins)
{
    const std::filesystem::path folder = Root() / "levels/G.ksc.leveldata";
    const std::string upper = "ABCDEF01-2345-4678-9ABC-DEF012345678";
    const std::string lower = "abcdef01-2345-4678-9abc-def012345678";
    // Two spellings of one GUID in different letter case, and below two names that are not GUIDs
    // at all.
    Write("levels/G.ksc.leveldata/" + upper, R"({"name": "upper"})");
    Write("levels/G.ksc.leveldata/" + lower, R"({"name": "lower"})");
    Write("levels/G.ksc.leveldata/not-a-guid", R"({"name": "first invalid"})");
    Write("levels/G.ksc.leveldata/also_invalid", R"({"name": "second invalid"})");

    // The loader promises no order: learn the file system's.
    std::string lastGuidFile;
    std::string lastInvalidFile;
    // Records which file of each pair the directory iterator yields last, taking it that LoadScene
    // walks in the same order.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        (name == upper || name == lower ? lastGuidFile : lastInvalidFile) = name;
    }

    Scene scene;
    ASSERT_TRUE(Kiln::LoadScene("levels/G.ksc", scene));
    // Four files but two objects: each pair collapses into one.
    ASSERT_EQ(scene.myObjects.size(), 2u);
    EXPECT_EQ(ObjectOf(scene, upper.c_str()).myName, lastGuidFile == upper ? "upper" : "lower");
    // Both spellings give one index and so the very same object.
    EXPECT_EQ(&ObjectOf(scene, upper.c_str()), &ObjectOf(scene, lower.c_str()));
    // Every invalid name takes id 0, so the later of the two invalid files replaces the earlier.
    EXPECT_EQ(scene.myObjects.at(0)->myName, lastInvalidFile == "not-a-guid" ? "first invalid" : "second invalid");
    // Replaced objects stay counted.
    EXPECT_EQ(scene.myPathCounts.at(Kiln::StringId()), 8u);
}

TEST_F(SceneLoad, PathCountsGroupObjectsByPathText)
{
    const std::string folder = "levels/C.ksc.leveldata/";
    Write(folder + GUID_A, R"({"path": "Zeta"})");
    Write(folder + GUID_B, R"({"path": "Alpha"})");
    Write(folder + GUID_C, R"({"path": "Zeta"})");
    // An empty path text is the null path.
    Write(folder + GUID_D, R"({"path": ""})");
    Scene scene;
    ASSERT_TRUE(Kiln::LoadScene("levels/C.ksc", scene));

    std::vector<std::pair<std::string, std::uint32_t>> counts;
    for (const auto& [path, count] : scene.myPathCounts)
        counts.emplace_back(path.GetString(), count);
    // The null entry holds 5: each of the four objects counts once for being read, and GUID_D once
    // more for its own empty path. The vector also fixes the iteration order, sorted by text.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {{"", 5}, {"Alpha", 1}, {"Zeta", 2}};
    EXPECT_EQ(counts, expected);

    // Moving an object to another path moves one count and drops empty entries.
    SceneObject& alpha = *scene.myObjects.at(Kiln::GuidRegistry::GetIndex(GUID_B));
    // SetPath takes the scene so it can update the counts: Alpha drops from 1 to 0 and its entry
    // is removed, Zeta goes from 2 to 3.
    alpha.SetPath(&scene, Id("Zeta"));
    EXPECT_EQ(alpha.GetPath(), Id("Zeta"));
    EXPECT_EQ(scene.myPathCounts.count(Id("Alpha")), 0u);
    EXPECT_EQ(scene.myPathCounts.at(Id("Zeta")), 3u);
    // An old path the index does not hold takes nothing away.
    scene.UpdatePathIndex(Id("SceneLoad/never"), Id("Alpha"));
    // The new path still gains one, so Alpha comes back with a count of 1.
    EXPECT_EQ(scene.myPathCounts.at(Id("Alpha")), 1u);
    EXPECT_EQ(scene.myPathCounts.count(Id("SceneLoad/never")), 0u);
}

TEST_F(SceneLoad, ScenePathsResolveWithoutRegardToLetterCaseAndAbsolutePathsReplaceTheRoot)
{
    // Written with a capital L in the folder name and loaded as lowercase "levels", with a
    // backslash and "LEVEL2".
    Write(std::string("Levels/Level2.ksc.leveldata/") + GUID_A, R"({"name": "found"})");
    Scene scene;
    ASSERT_TRUE(Kiln::LoadScene("levels\\LEVEL2.ksc", scene));
    ASSERT_EQ(scene.myObjects.size(), 1u);
    // myFileName keeps the letter case of the path as given, not that of the file found.
    EXPECT_EQ(scene.myFileName, "LEVEL2");

    KilnTest::UniqueTempFolder elsewhere("elsewhere");
    elsewhere.WriteFile(std::string("abs.ksc.leveldata/") + GUID_B, R"({"name": "absolute"})");
    // An absolute path is used as it is rather than under Root(); loading into the same scene
    // replaces the earlier object.
    ASSERT_TRUE(Kiln::LoadScene((elsewhere.GetPath() / "abs.ksc").string().c_str(), scene));
    ASSERT_EQ(scene.myObjects.size(), 1u);
    EXPECT_EQ(ObjectOf(scene, GUID_B).myName, "absolute");
}

TEST_F(SceneLoad, AnUnknownPropertyTypeIsLeftOutAndReported)
{
    // "float" differs from "Float" only in case, and Pose has no value key.
    Write(std::string("levels/U.ksc.leveldata/") + GUID_A, R"({"name": "odd", "properties": [
        {"name": "a", "type": "Float", "value": 1},
        {"name": "b", "type": "float", "value": 2},
        {"name": "c", "type": "Pose"}
    ]})");
    Scene scene;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Kiln::LoadScene("levels/U.ksc", scene));
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    const SceneObject& object = ObjectOf(scene, GUID_A);
    // Type names are matched with case, so b is dropped entirely, unlike in a definition, where an
    // unknown type keeps an entry without a type.
    ASSERT_EQ(object.myProperties.size(), 2u);
    EXPECT_EQ(object.myProperties[0].myName, Id("a"));
    // A missing value reads as null, which a pose ignores.
    EXPECT_EQ(object.myProperties[1].myName, Id("c"));
    EXPECT_NE(diagnostics.find("\"b\" has the unknown type \"float\""), std::string::npos) << diagnostics;
}

TEST_F(SceneLoad, MalformedObjectFilesRaiseAnErrorNamingTheFileAndTheKey)
{
    struct Case
    {
        std::string myContent;
        const char* myInnerMessage;
    };
    // 5000 nested arrays, far past the 64-level limit.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // Broken JSON, wrong kinds, too few numbers for a transform or a Float3, a number for a Bool,
    // non-finite floats, too deep nesting and too long texts each raise an error; the property's
    // index and, once read, its name appear in the key path.
    const Case cases[] = {
        {R"({"name": "x",)", "[parse_error]"},
        {R"([1, 2])", "[type_error]"},
        {R"({"name": 5})", "key \"name\": [type_error]"},
        {R"({"path": null})", "key \"path\": [type_error]"},
        {R"({"transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0]})", "key \"transform\": [out_of_range]"},
        {R"({"rotation": 90})", "key \"rotation\": [type_error]"},
        {R"({"object-definition": 1})", "key \"object-definition\": [type_error]"},
        {R"({"properties": [{"type": "Float", "value": 1}]})", "key \"properties\": property 0: key \"name\": [type_error]"},
        {R"({"properties": [{"name": "a", "type": 3}]})", "key \"properties\": property 0 (\"a\"): key \"type\": [type_error]"},
        {R"({"properties": [["name", "a"]]})", "key \"properties\": property 0: [type_error]"},
        {R"({"properties": [{"name": "a", "type": "Float3", "value": [1, 2]}]})", "key \"properties\": property 0 (\"a\"): key \"value\": [out_of_range]"},
        {R"({"properties": [{"name": "a", "type": "Float", "value": 1}, {"name": "b", "type": "Bool", "value": 1}]})", "key \"properties\": property 1 (\"b\"): key \"value\": [type_error]"},
        // Numbers past the float range would put objects at infinity.
        {R"({"translation": [0, 1e39, 0]})", "key \"translation\": the number 1e+39 is not a finite float"},
        {R"({"rotation": [-1e308, 0, 0]})", "key \"rotation\": the number -1e+308 is not a finite float"},
        {R"({"transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1e39, 1]})", "key \"transform\": the number 1e+39 is not a finite float"},
        {R"({"properties": [{"name": "Gravity Acceleration", "type": "Float", "value": 1e39}]})", "key \"properties\": property 0 (\"Gravity Acceleration\"): key \"value\": the number 1e+39 is not a finite float"},
        // Refused before the library builds (and later walks) thousands of levels.
        {R"({"properties": [{"name": "a", "type": "Float", "value": )" + deep + "}]}", "arrays and objects are nested deeper than 64 levels (at byte 118)"},
        {std::string(2000000, '{'), "arrays and objects are nested deeper than 64 levels (at byte 65)"},
        // Longer than the string registry keeps: refused rather than read as no text.
        {R"({"path": ")" + std::string(1024, 'p') + "\"}", "key \"path\": the text is 1024 characters long; at most 1023 are allowed"},
        {R"({"properties": [{"name": "picture", "type": "Sprite", "value": {"textures": [")" + std::string(10000, 't') + "\"]}}]}",
         "key \"properties\": property 0 (\"picture\"): key \"value\": the text is 10000 characters long; at most 1023 are allowed"},
    };
    int index = 0;
    for (const Case& testCase : cases)
    {
        // index++ gives each case its own scene, bad/0.ksc, bad/1.ksc and so on, so earlier bad
        // files never reach a later load.
        const std::string scenePath = "bad/" + std::to_string(index++) + ".ksc";
        const std::filesystem::path file = Write(scenePath + ".leveldata/" + GUID_A, testCase.myContent);
        const Thrown thrown = LoadFailure(scenePath.c_str());
        // Scene object errors begin with their own prefix but nest the key path the same way as
        // definition errors.
        EXPECT_EQ(thrown.myChain, "Could not read scene object file \"" + file.string() + "\": " + testCase.myInnerMessage);
    }
}

TEST_F(SceneLoad, AnObjectFileThatCannotBeOpenedOrIsAFifoIsSaidSoWithoutAnAssertionOrWaiting)
{
    const std::filesystem::path folder = Root() / "levels/Broken.ksc.leveldata";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(folder / "missing-target", folder / GUID_A);

    // Collects failed assertions instead of letting them stop the run; none may fire for these
    // files.
    std::vector<std::string> assertions;
    Plat::Runtime::SetAssertionHandler([&](const Plat::Runtime::AssertionReport& aReport) {
        assertions.push_back(aReport.expression);
    });
    const Thrown dangling = LoadFailure("levels/Broken.ksc");
    // Each bad entry is removed before the next is made, so each load meets only the case under
    // test.
    std::filesystem::remove(folder / GUID_A);
    // A link named GUID_B that points at itself.
    std::filesystem::create_symlink(GUID_B, folder / GUID_B);
    const Thrown loop = LoadFailure("levels/Broken.ksc");
    std::filesystem::remove(folder / GUID_B);
    // A FIFO would block an open for reading until a writer appears, so returning at all shows the
    // kind is checked first.
    ASSERT_EQ(::mkfifo((folder / GUID_C).c_str(), 0600), 0);
    const Thrown fifo = LoadFailure("levels/Broken.ksc");
    // Drops the collecting handler before the checks below.
    Plat::Runtime::SetAssertionHandler({});

    EXPECT_EQ(assertions, std::vector<std::string>{});
    EXPECT_EQ(dangling.myChain, "Could not read scene object file \"" + (folder / GUID_A).string() + "\": cannot be opened: " +
                                    "it is a symbolic link to \"" + (folder / "missing-target").string() + "\", which does not exist");
    EXPECT_EQ(loop.myChain, "Could not read scene object file \"" + (folder / GUID_B).string() + "\": cannot be opened: it is a symbolic link loop");
    EXPECT_EQ(fifo.myChain, "Could not read scene object file \"" + (folder / GUID_C).string() + "\": cannot be opened: it is a FIFO, not a file");
}

TEST_F(SceneLoad, FolderFailuresRaiseFileSystemErrorsWithTheirOperation)
{
    // A plain file where the folder should be cannot be iterated.
    Write("levels/Plain.ksc.leveldata", "{}");
    const Thrown notAFolder = LoadFailure("levels/Plain.ksc");
    EXPECT_TRUE(InnermostIs<std::filesystem::filesystem_error>(notAFolder.myOuter));
    // The outermost text names the failing filesystem call, the directory_iterator constructor.
    EXPECT_NE(notAFolder.myChain.find("directory_iterator::directory_iterator"), std::string::npos) << notAFolder.myChain;

    // A folder whose status cannot be read (a symbolic link to itself) is not "missing".
    std::filesystem::create_directories(Root() / "levels");
    std::filesystem::create_symlink("Loop.ksc.leveldata", Root() / "levels/Loop.ksc.leveldata");
    const Thrown loop = LoadFailure("levels/Loop.ksc");
    EXPECT_TRUE(InnermostIs<std::filesystem::filesystem_error>(loop.myOuter));
    // Were this error taken as a missing folder, the load would succeed with an empty scene as in
    // the first test; instead the exists call throws.
    EXPECT_NE(loop.myChain.find("exists"), std::string::npos) << loop.myChain;
}
