/*
 * Exercises ObjectDefinitionManager and the merge of scene objects with their definitions. Each
 * test writes files under the fixture's Root(), runs LoadDefinitions on a folder, then looks
 * definitions up by interned name. The checks cover which files count as definitions, duplicate
 * names, how each property key is read, error text that chains the file path and the key path,
 * unreadable files and folders reported on stderr, and how MergeObjectDefinitionProperties lays a
 * scene object's per-instance values over a definition. The helpers build definition JSON, turn a
 * thrown exception into text, and read a scene object with the scene loader's own reader.
 */
#include "SceneTestSupport.h"

#include "forge/scene/ObjectDefinitionManager.h"
#include "forge/scene/SceneSerialize.h"
#include "forge/stringRegistry/StringRegistry.h"

#include "Support/JsonErrors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using Kiln::ObjectDefinition;
using Kiln::ObjectDefinitionManager;
using Kiln::PropertyDefinition;

namespace
{
    using ObjectDefinitions = KilnTest::GameAssetsFolder;

    // Definition names are compared as interned ids, so the same text must give the same id that
    // the manager stored.
    Kiln::StringId Id(const char* aText)
    {
        return Kiln::StringRegistry::RegisterOrGetString(aText);
    }

    // Builds a definition file's JSON. aProperties is pasted in raw, so several properties must
    // already be joined with commas; Definition("") gives an empty parent and an empty properties
    // array.
    std::string Definition(const std::string& aProperties, const char* aParent = "")
    {
        return std::string(R"({"parent-object-definition": ")") + aParent + R"(", "properties": [)" + aProperties + "]}";
    }

    // Builds one Float property with is-dynamic false. std::to_string writes 1 as 1.000000, which
    // is still a valid JSON number, so FloatProperty("Speed", 1, true) ends with
    // "is-per-instance": true, "type": "Float", "value": 1.000000}.
    std::string FloatProperty(const char* aName, float aValue, bool aPerInstance)
    {
        return std::string(R"({"name": ")") + aName + R"(", "is-dynamic": false, "is-per-instance": )" +
               (aPerInstance ? "true" : "false") + R"(, "type": "Float", "value": )" + std::to_string(aValue) + "}";
    }

    // Runs the action and returns the caught exception as OurWords renders it, or "no error" when
    // nothing is thrown, so an expected failure that never happens shows up as a text mismatch.
    // Exceptions not derived from std::exception pass through.
    std::string FailureOf(const std::function<void()>& anAction)
    {
        try
        {
            anAction();
        }
        catch (const std::exception& anError)
        {
            return KilnTest::OurWords(anError);
        }
        return "no error";
    }

    // Returns the text of what LoadDefinitions throws for aFolder, or "no error".
    std::string LoadFailure(ObjectDefinitionManager& aManager, const std::filesystem::path& aFolder)
    {
        return FailureOf([&] { aManager.LoadDefinitions(aFolder.string().c_str()); });
    }

    // A scene object read the way the scene loader reads one.
    Kiln::SceneObject SceneObjectFrom(const char* aJson)
    {
        Kiln::SceneObject object;
        // nlohmann::json::parse throws on malformed text, so callers pass only valid JSON here.
        Kiln::ReadSceneObject(nlohmann::json::parse(aJson), object);
        return object;
    }
}

TEST_F(ObjectDefinitions, AreFoundRecursivelyByTheirExactExtension)
{
    // Of these five entries only the first two qualify: ".KOB" differs in case, ".kob.txt" ends in
    // ".txt", and KOB_Folder.kob is a folder whose content is not a definition.
    Write("KOB_Top.kob", Definition(""));
    Write("objects/enemies/deep/KOB_Deep.kob", Definition(""));
    Write("objects/KOB_Capital.KOB", Definition(""));
    Write("objects/KOB_Text.kob.txt", Definition(""));
    Write("objects/KOB_Folder.kob/inside.json", "{}");

    ObjectDefinitionManager manager;
    manager.LoadDefinitions(Root().string().c_str());
    EXPECT_EQ(manager.GetDefinitionCount(), 2u);
    const ObjectDefinition* deep = manager.GetObjectDefinition(Id("KOB_Deep"));
    ASSERT_NE(deep, nullptr);
    // myPath is relative to the folder given to LoadDefinitions and uses forward slashes.
    EXPECT_EQ(deep->myPath, "objects/enemies/deep/KOB_Deep.kob");
    EXPECT_EQ(deep->myName, Id("KOB_Deep"));
    ASSERT_NE(manager.GetObjectDefinition(Id("KOB_Top")), nullptr);
    EXPECT_EQ(manager.GetObjectDefinition(Id("KOB_Top"))->myPath, "KOB_Top.kob");
    EXPECT_EQ(manager.GetObjectDefinition(Id("KOB_Capital")), nullptr);
    EXPECT_EQ(manager.GetObjectDefinition(Id("KOB_Folder")), nullptr);
    // A null id finds nothing rather than matching some entry.
    EXPECT_EQ(manager.GetObjectDefinition(Kiln::StringId()), nullptr);
}

TEST_F(ObjectDefinitions, ASecondFileOfTheSameNameIsReportedAndTheFirstStays)
{
    Write("a/KOB_Same.kob", Definition(FloatProperty("from", 1, false)));
    Write("b/KOB_Same.kob", Definition(FloatProperty("from", 2, false)));
    // Which duplicate is met first follows the file system's walk order, so the test learns it
    // with the same recursive iterator instead of assuming "a" comes before "b", taking it that
    // the manager walks in that same order.
    std::string firstFolder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Root()))
        if (entry.path().extension() == ".kob" && firstFolder.empty())
            firstFolder = entry.path().parent_path().filename().string();

    ObjectDefinitionManager manager;
    ::testing::internal::CaptureStdout();
    // The duplicate is reported on stdout, naming only the definition and neither path.
    manager.LoadDefinitions(Root().string().c_str());
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "Multiple kob files exist with same name. That is not allowed: KOB_Same\n");
    ASSERT_EQ(manager.GetDefinitionCount(), 1u);
    const ObjectDefinition* kept = manager.GetObjectDefinition(Id("KOB_Same"));
    ASSERT_NE(kept, nullptr);
    // The first file found is kept whole: its path and its Float value of 1 or 2 both come from
    // that same file.
    EXPECT_EQ(kept->myPath, firstFolder + "/KOB_Same.kob");
    EXPECT_EQ(kept->myProperties[0].myValue.GetValue<float>(), firstFolder == "a" ? 1.0f : 2.0f);
}

TEST_F(ObjectDefinitions, ReadEveryKeyOfAProperty)
{
    // The child names a parent that no file defines, repeats the name Health, and uses a type name
    // the loader does not know.
    Write("KOB_Child.kob", R"({
        "parent-object-definition": "KOB_Parent",
        "properties": [
            {"name": "Health", "group": "Stats", "description": "Hit points", "is-dynamic": true,
             "is-per-instance": true, "type": "Int", "value": 30},
            {"name": "Tint", "is-dynamic": false, "is-per-instance": false, "type": "Color", "value": [1, 0, 0, 1]},
            {"name": "Health", "is-dynamic": true, "is-per-instance": false, "type": "Pose"},
            {"name": "Odd", "is-dynamic": false, "is-per-instance": true, "type": "Vector9", "value": 1}
        ]
    })");
    // A file without a properties key loads with an empty property list.
    Write("KOB_Bare.kob", R"({"parent-object-definition": ""})");

    ObjectDefinitionManager manager;
    ::testing::internal::CaptureStderr();
    // stderr is captured because the unknown type is reported there rather than thrown.
    manager.LoadDefinitions(Root().string().c_str());
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();

    const ObjectDefinition* child = manager.GetObjectDefinition(Id("KOB_Child"));
    ASSERT_NE(child, nullptr);
    // The parent is stored, not followed: no such definition exists.
    EXPECT_EQ(child->myParentObjectDefinition, Id("KOB_Parent"));
    EXPECT_EQ(manager.GetObjectDefinition(Id("KOB_Parent")), nullptr);
    // All four properties are kept in file order; a repeated name is neither merged nor refused.
    ASSERT_EQ(child->myProperties.size(), 4u);

    const PropertyDefinition& health = child->myProperties[0];
    EXPECT_EQ(health.myName, Id("Health"));
    EXPECT_EQ(health.myGroup, Id("Stats"));
    EXPECT_EQ(health.myDescription, Id("Hit points"));
    // Both is-dynamic and is-per-instance are true here; with the flags 0 and 1 checked below for
    // the other two properties, is-dynamic gives the value 1 and is-per-instance the value 2.
    EXPECT_EQ(health.myFlags, 3u);
    // A type is identified by the address of its PropertyType instance; "Int" maps to
    // std::int32_t.
    EXPECT_EQ(health.myType, &Kiln::PropertyType<std::int32_t>::GetInstance());
    EXPECT_EQ(health.myValue.GetValue<std::int32_t>(), 30);

    const PropertyDefinition& tint = child->myProperties[1];
    // Missing group and description keys read as null ids.
    EXPECT_TRUE(tint.myGroup.IsNull());
    EXPECT_TRUE(tint.myDescription.IsNull());
    EXPECT_EQ(tint.myFlags, 0u);
    // The Color comes from the four numbers of the JSON array.
    EXPECT_EQ(tint.myValue.GetValue<Kiln::Color>(), Kiln::Color(1, 0, 0, 1));

    // Only is-dynamic is true, giving 1; a Pose property loads without a value key.
    EXPECT_EQ(child->myProperties[2].myFlags, 1u);
    EXPECT_EQ(child->myProperties[2].myName, Id("Health"));

    // An unknown type keeps its place without a type or a value, and is reported.
    EXPECT_EQ(child->myProperties[3].myType, nullptr);
    EXPECT_EQ(child->myProperties[3].myValue.GetType(), nullptr);
    EXPECT_NE(diagnostics.find("\"Odd\" has the unknown type \"Vector9\""), std::string::npos) << diagnostics;

    const ObjectDefinition* bare = manager.GetObjectDefinition(Id("KOB_Bare"));
    ASSERT_NE(bare, nullptr);
    // An empty parent text reads as a null id.
    EXPECT_TRUE(bare->myParentObjectDefinition.IsNull());
    EXPECT_TRUE(bare->myProperties.empty());
}

TEST_F(ObjectDefinitions, MalformedFilesRaiseAnErrorNamingTheFileAndTheKey)
{
    struct Case
    {
        // The whole text written to the definition file.
        std::string myContent;
        // The expected text after the file prefix, as OurWords renders the chain.
        const char* myInnerMessage;
    };
    // An unclosed property object holding only its name, so each case appends the remaining keys
    // and the closing brackets itself.
    const std::string property = R"({"parent-object-definition": "", "properties": [{"name": "a", )";
    // A property complete up to, but without, its value key.
    const std::string floatProperty = property + R"("is-dynamic": true, "is-per-instance": true, "type": "Float")";
    // Read together, the cases show the rules: the parent key is required and must be text, the
    // root must be an object, each property must be an object and gets its name into the error
    // once the name is read, group is checked before is-dynamic, is-dynamic must be a boolean,
    // type and value are required, a Float value must be a finite float number, a text may hold at
    // most 1023 characters, and neither deep nesting nor a JSON comment is accepted.
    const Case cases[] = {
        {R"({"properties": []})", "key \"parent-object-definition\": [type_error]"},
        {R"({"parent-object-definition": 1})", "key \"parent-object-definition\": [type_error]"},
        {R"([])", "[type_error]"},
        {R"({"parent-object-definition": "", "properties": [3]})", "key \"properties\": property 0: [type_error]"},
        {property + R"("group": 2}]})", "key \"properties\": property 0 (\"a\"): key \"group\": [type_error]"},
        {property + R"("is-per-instance": true}]})", "key \"properties\": property 0 (\"a\"): key \"is-dynamic\": [type_error]"},
        {property + R"("is-dynamic": 0}]})", "key \"properties\": property 0 (\"a\"): key \"is-dynamic\": [type_error]"},
        {property + R"("is-dynamic": true, "is-per-instance": true}]})", "key \"properties\": property 0 (\"a\"): key \"type\": [type_error]"},
        {floatProperty + "}]}", "key \"properties\": property 0 (\"a\"): key \"value\": [type_error]"},
        {floatProperty + R"(, "value": "1"}]})", "key \"properties\": property 0 (\"a\"): key \"value\": [type_error]"},
        {floatProperty + R"(, "value": 1e39}]})", "key \"properties\": property 0 (\"a\"): key \"value\": the number 1e+39 is not a finite float"},
        {property + R"("group": ")" + std::string(2000, 'g') + "\"}]}",
         "key \"properties\": property 0 (\"a\"): key \"group\": the text is 2000 characters long; at most 1023 are allowed"},
        {floatProperty + R"(, "value": )" + std::string(5000, '[') + std::string(5000, ']') + "}]}", "arrays and objects are nested deeper than 64 levels (at byte 195)"},
        {R"({"parent-object-definition": "" /* comment */})", "[parse_error]"},
    };
    // index gives each case its own folder, bad0, bad1 and so on, and a fresh manager loads only
    // that folder, so one case's file never reaches another case's load.
    int index = 0;
    for (const Case& testCase : cases)
    {
        const std::filesystem::path file = Write("bad" + std::to_string(index) + "/KOB_Bad.kob", testCase.myContent);
        ObjectDefinitionManager manager;
        // The path in the message is the one Write returned, so the error names the full path
        // under Root().
        EXPECT_EQ(LoadFailure(manager, Root() / ("bad" + std::to_string(index))),
                  "Could not read object definition file \"" + file.string() + "\": " + testCase.myInnerMessage);
        ++index;
    }
}

TEST_F(ObjectDefinitions, AFileMissingOrNoRegularFileIsRefusedNamingItAndNeverWaitedOn)
{
    ObjectDefinition definition;
    // The path given is relative and uses a backslash; the error names it resolved under Root()
    // with a forward slash.
    EXPECT_EQ(FailureOf([&] { Kiln::LoadObjectDefinition(definition, "nowhere\\KOB_Missing.kob"); }),
              "Could not read object definition file \"" + (Root() / "nowhere/KOB_Missing.kob").string() + "\": cannot be opened: it does not exist");
    // Name and path are filled in before the read fails: the name from the file stem, the path
    // kept exactly as given.
    EXPECT_EQ(definition.myName, Id("KOB_Missing"));
    EXPECT_EQ(definition.myPath, "nowhere\\KOB_Missing.kob");

    const std::filesystem::path fifo = Root() / "objects/KOB_Pipe.kob";
    std::filesystem::create_directories(fifo.parent_path());
    // Opening a FIFO for reading blocks until a writer appears, so this load returns only if the
    // loader checks the file kind before opening it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ObjectDefinitionManager manager;
    EXPECT_EQ(LoadFailure(manager, Root()), "Could not read object definition file \"" + fifo.string() + "\": cannot be opened: it is a FIFO, not a file");
}

TEST_F(ObjectDefinitions, AFolderThatLoopsOrCannotBeListedIsLeftOutInOneLineNamingIt)
{
    ObjectDefinitionManager manager;
    const std::filesystem::path missing = Root() / "no such folder";
    // A missing root folder is thrown, while unreadable folders below it are only reported on
    // stderr.
    EXPECT_EQ(LoadFailure(manager, missing),
              "Could not read the object definitions: the folder \"" + missing.string() + "\" cannot be read: No such file or directory");

    Write("KOB_Top.kob", Definition(""));
    Write("Sound/deep/KOB_Deep.kob", Definition(""));
    // A folder linking to itself, one to its parent (not followed), and looping places that
    // the scene loader names itself: a scene's folder and an object file in one.
    std::filesystem::create_symlink("Loop", Root() / "Loop");
    // Up points back to Sound, so following it would walk Sound again and again; it must add no
    // line to the output checked below.
    std::filesystem::create_symlink("..", Root() / "Sound/deep/Up");
    // Each of the two scene-folder links points at itself; the line count below proves that
    // neither is reported by this walk.
    std::filesystem::create_directories(Root() / "scenes/page.ksc.leveldata");
    std::filesystem::create_symlink("1a2b", Root() / "scenes/page.ksc.leveldata/1a2b");
    std::filesystem::create_symlink("menu.ksc.leveldata", Root() / "scenes/menu.ksc.leveldata");
    // The lines every run expects; of the four links made above, only Loop is reported.
    std::vector<std::string> lines = {"Folder \"" + (Root() / "Loop").string() + "\" cannot be read: it is a symbolic link loop"};
    // Root lists a folder whatever its mode.
    if (::geteuid() != 0)
    {
        Write("Locked/KOB_Locked.kob", Definition(""));
        // With no permissions the folder cannot be listed; they are restored afterwards so the
        // fixture can remove it.
        std::filesystem::permissions(Root() / "Locked", std::filesystem::perms::none);
        lines.push_back("Folder \"" + (Root() / "Locked").string() + "\" cannot be read: Permission denied");
    }
    // Said once, whichever walk (each scene load has one) meets it first.
    ObjectDefinitionManager first;
    ObjectDefinitionManager second;
    ::testing::internal::CaptureStderr();
    first.LoadDefinitions(Root().string().c_str());
    // The second manager walks the same tree, and the line count below proves the problem folders
    // are not reported again, so the record of reported folders outlives a single manager.
    second.LoadDefinitions(Root().string().c_str());
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::error_code unlocked;
    // The error_code form keeps this from throwing when Locked was never made, as when running as
    // root.
    std::filesystem::permissions(Root() / "Locked", std::filesystem::perms::owner_all, unlocked);
    // Each manager loads KOB_Top and KOB_Deep, 2 + 2 = 4; KOB_Locked stays out.
    EXPECT_EQ(first.GetDefinitionCount() + second.GetDefinitionCount(), 4u);
    for (const std::string& line : lines)
        EXPECT_NE(err.find(line + "; the object definitions in it are left out\n"), std::string::npos) << err;
    // One newline per expected line means no other folder, the scene-folder loops included, was
    // reported.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), static_cast<std::ptrdiff_t>(lines.size())) << err;
}

TEST_F(ObjectDefinitions, MergeFollowsAKnownDefinitionAndTakesOnlyMatchingPerInstanceValues)
{
    // Definition order is Speed, Mass, Jump, Range, Skin; Mass alone is not per instance.
    Write("KOB_Enemy.kob", Definition(FloatProperty("Speed", 1, true) + "," + FloatProperty("Mass", 10, false) + "," +
                                      FloatProperty("Jump", 3, true) + "," + FloatProperty("Range", 5, true) + "," +
                                      R"({"name": "Skin", "is-dynamic": false, "is-per-instance": true, "type": "StringId", "value": "green"})"));
    ObjectDefinitionManager manager;
    manager.LoadDefinitions(Root().string().c_str());

    // The object adds Extra, which the definition lacks, gives Jump twice with the Int first, and
    // says nothing of Range.
    const Kiln::SceneObject enemy = SceneObjectFrom(R"({
        "object-definition": "KOB_Enemy",
        "properties": [
            {"name": "Extra", "type": "Float", "value": 99},
            {"name": "Mass", "type": "Float", "value": 20},
            {"name": "Jump", "type": "Int", "value": 8},
            {"name": "Jump", "type": "Float", "value": 9},
            {"name": "Speed", "type": "Float", "value": 4},
            {"name": "Skin", "type": "StringId", "value": "red"}
        ]
    })");
    std::vector<PropertyDefinition> merged;
    // Entries are appended to the vector passed in, one per definition property, in the
    // definition's order.
    Kiln::MergeObjectDefinitionProperties(enemy, manager, merged);

    // Five, not six: Extra is dropped because only the definition's properties are emitted.
    ASSERT_EQ(merged.size(), 5u);
    const char* order[] = {"Speed", "Mass", "Jump", "Range", "Skin"};
    for (std::size_t i = 0; i < merged.size(); ++i)
    {
        EXPECT_EQ(merged[i].myName, Id(order[i]));
        // Flags are taken from the definition for every entry.
        EXPECT_EQ(merged[i].myFlags, manager.GetObjectDefinition(Id("KOB_Enemy"))->myProperties[i].myFlags);
    }
    // Per instance with a value of the same type: the object's value.
    EXPECT_EQ(merged[0].myValue.GetValue<float>(), 4.0f);
    // Not per instance: the definition's value, whatever the object says.
    EXPECT_EQ(merged[1].myValue.GetValue<float>(), 10.0f);
    // The first "Jump" of the object is an Int: the definition's value; the second is not looked at.
    EXPECT_EQ(merged[2].myValue.GetValue<float>(), 3.0f);
    // The object says nothing.
    EXPECT_EQ(merged[3].myValue.GetValue<float>(), 5.0f);
    // A per-instance StringId takes the object's value just as a Float does.
    EXPECT_EQ(merged[4].myValue.GetValue<Kiln::StringId>(), Id("red"));

    // The definition itself is untouched.
    EXPECT_EQ(manager.GetObjectDefinition(Id("KOB_Enemy"))->myProperties[0].myValue.GetValue<float>(), 1.0f);

    // An object without a known definition appends nothing.
    merged.clear();
    // Both the unknown name here and the empty object below, whose definition id is null, add
    // nothing even though Speed would match.
    Kiln::MergeObjectDefinitionProperties(SceneObjectFrom(R"({"object-definition": "KOB_Unknown",
        "properties": [{"name": "Speed", "type": "Float", "value": 2}]})"), manager, merged);
    Kiln::MergeObjectDefinitionProperties(SceneObjectFrom("{}"), manager, merged);
    EXPECT_TRUE(merged.empty());
}

TEST_F(ObjectDefinitions, MergedPooledValuesShareTheObjectsValue)
{
    // The definition's default model differs from the object's, so the path checked below shows
    // which value was taken.
    Write("KOB_Prop.kob", Definition(R"({"name": "Model", "is-dynamic": false, "is-per-instance": true, "type": "Model",
        "value": {"path": "models/default.fbx"}})"));
    ObjectDefinitionManager manager;
    manager.LoadDefinitions(Root().string().c_str());
    const Kiln::SceneObject object = SceneObjectFrom(R"({"object-definition": "KOB_Prop",
        "properties": [{"name": "Model", "type": "Model", "value": {"path": "models/own.fbx"}}]})");

    std::vector<PropertyDefinition> merged;
    Kiln::MergeObjectDefinitionProperties(object, manager, merged);
    using ModelValue = Kiln::CopyOnWriteWrapper<Kiln::SceneModel>;
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].myValue.GetValue<ModelValue>()->myPath, Id("models/own.fbx"));
    // Both wrappers point at the same SceneModel, so the merge copied the handle and not the
    // model.
    EXPECT_EQ(merged[0].myValue.GetValue<ModelValue>().GetObject(), object.myProperties[0].myValue.GetValue<ModelValue>().GetObject());
    // Two holders: the scene object's property and the merged entry.
    EXPECT_EQ(merged[0].myValue.GetValue<ModelValue>().GetReferenceCount(), 2u);
}
