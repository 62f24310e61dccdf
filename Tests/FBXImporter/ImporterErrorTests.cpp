/*
 * Covers how LoadModel and LoadAnimation report bad input. Missing, unreadable or malformed files
 * and an uninitialised importer give a false return with LastError set. Errors found after the
 * file is read, or a path the file system cannot check, give a thrown exception. ExpectRefused
 * runs the same initialise-failure checks on both loads in turn and clears LastError between them.
 * Several inputs are built by cutting or patching fixture text or the binary bytes that
 * FixtureInForm produces.
 */
#include "ImporterTestSupport.h"

#include "ImportHelpers.h"

#include "Platform/runtime/Assert.h"
#include "Support/NotAFile.h"

#include <cstring>
#include <filesystem>

using namespace KILNFBXImporter;
using namespace KilnTest;

namespace
{
    // compare clamps the length, so a text shorter than the prefix is simply unequal rather than
    // an out-of-range access.
    bool StartsWith(const std::string& aText, const std::string& aPrefix)
    {
        return aText.compare(0, aPrefix.size(), aPrefix) == 0;
    }

    // LoadModel and LoadAnimation both refuse the file with an initialise message naming it.
    void ExpectRefused(const std::filesystem::path& aPath)
    {
        // The path sentinel shows that a refused load leaves the record unchanged.
        FBXModel model;
        model.path = "untouched";
        EXPECT_FALSE(LoadModel(aPath.string(), model, false, true));
        EXPECT_TRUE(StartsWith(LastError, "Failed to initialize the FBX Importer! Error was: ")) << LastError;
        EXPECT_NE(LastError.find(aPath.string()), std::string::npos) << LastError;
        EXPECT_EQ(model.path, "untouched");

        // Cleared so the animation check cannot pass on the message the model load left.
        LastError.clear();
        FBXAnimation clip;
        EXPECT_FALSE(LoadAnimation(aPath.string(), clip));
        EXPECT_TRUE(StartsWith(LastError, "Failed to initialize the FBX Importer! Error was: ")) << LastError;
        EXPECT_NE(LastError.find(aPath.string()), std::string::npos) << LastError;
    }
}

TEST_F(ImporterTest, MissingFileIsReportedByBothLoads)
{
    // The folder exists but the file does not, so both loads give the same not-found text.
    const std::string path = (myFolder / "nowhere.fbx").string();
    FBXModel model;
    EXPECT_FALSE(LoadModel(path, model, false, true));
    EXPECT_EQ(LastError, "FBX File not found! (" + path + ")");
    LastError.clear();
    FBXAnimation clip;
    EXPECT_FALSE(LoadAnimation(path, clip));
    EXPECT_EQ(LastError, "FBX File not found! (" + path + ")");
}

TEST_F(ImporterTest, FailingExistenceCheckIsTheFileSystemErrorForExists)
{
    // A name longer than the system allows cannot even be checked.
    const std::string path = (myFolder.GetPath() / std::string(300, 'n')).string() + ".fbx";
    // Runs the same check for LoadModel (load 0) and for LoadAnimation (load 1).
    for (int load = 0; load < 2; ++load)
    {
        // A sentinel that shows the exception escapes before LastError is written.
        LastError = "before";
        try
        {
            FBXModel model;
            FBXAnimation clip;
            if (load == 0)
                LoadModel(path, model, false, true);
            else
                LoadAnimation(path, clip);
            ADD_FAILURE() << "expected a throw";
        }
        catch (const std::filesystem::filesystem_error& error)
        {
            EXPECT_NE(std::string(error.what()).find("exists"), std::string::npos) << error.what();
            EXPECT_EQ(error.path1().string(), path);
            // The exception carries the filename_too_long code and the full requested path as
            // path1.
            EXPECT_EQ(error.code(), std::errc::filename_too_long);
        }
        EXPECT_EQ(LastError, "before");
    }
}

TEST_F(ImporterTest, LoadsWithoutInitImporterFailWithTheCreationMessage)
{
    // After an uninit, both loads fail, but their messages have different shapes: the model's is
    // fixed, the animation's carries an error text.
    UninitImporter();
    FBXModel model;
    EXPECT_FALSE(LoadModel(FbxFixture("cube.fbx").string(), model, false, true));
    EXPECT_EQ(LastError, "Failed to create the FBX Importer! Did you call InitImporter()?");
    FBXAnimation clip;
    EXPECT_FALSE(LoadAnimation(FbxFixture("animated.fbx").string(), clip));
    EXPECT_TRUE(StartsWith(LastError, "Failed to create the FBX Importer! Error was: ")) << LastError;
    // The animation message ends in a full stop after the underlying error text.
    EXPECT_EQ(LastError.back(), '.');
    // Init again after an uninit works.
    InitImporter();
    EXPECT_TRUE(LoadModel(FbxFixture("cube.fbx").string(), model, false, true)) << LastError;
    InitImporter(); // a second init is harmless
    EXPECT_TRUE(LoadModel(FbxFixture("cube.fbx").string(), model, false, true)) << LastError;
}

TEST_F(ImporterTest, UnreadableFilesAreRefusedWithTheirNames)
{
    // An empty file and a file of plain text are both refused.
    ExpectRefused(WriteTextFile(myFolder, "empty.fbx", ""));
    ExpectRefused(WriteTextFile(myFolder, "text.fbx", "just some words\n"));

    const std::string ascii = ReadWholeFile(FbxFixture("skinned.fbx"));
    // Half of an ASCII file cuts its structure off midway.
    ExpectRefused(WriteTextFile(myFolder, "cut.fbx", ascii.substr(0, ascii.size() / 2)));

    const auto binary = FixtureInForm("skinned.fbx", FbxForm::Binary7500Zlib, myFolder);
    std::string bytes = ReadWholeFile(binary);
    std::string wrongMagic = bytes;
    // Overwrites one byte of the binary file's leading bytes.
    wrongMagic[3] = 'X';
    ExpectRefused(WriteTextFile(myFolder, "magic.fbx", wrongMagic));

    // Cuts at two thirds of the size, and the message must report that exact offset; for example,
    // a 900-byte file is cut at 600.
    const size_t cut = bytes.size() * 2 / 3;
    ExpectRefused(WriteTextFile(myFolder, "truncated.fbx", bytes.substr(0, cut)));
    EXPECT_NE(LastError.find("is not a valid FBX file: the file is truncated at byte " + std::to_string(cut) + " (the record at byte "),
              std::string::npos)
        << LastError;

    // A folder, a FIFO and a device exist and are no file: none is waited on or read for ever.
    for (const auto& [path, reason] : MakeNotFiles(myFolder.GetPath(), "not", ".fbx"))
    {
        // MakeNotFiles gives each non-file path together with the reason text the message must
        // contain.
        ExpectRefused(path);
        // The whole message is pinned: the path in quotes, then the reason and a full stop.
        EXPECT_EQ(LastError, "Failed to initialize the FBX Importer! Error was: '" + path.string() + "' " + reason + ".");
    }

    // The first record's end offset pointing far past the file.
    std::string badLength = bytes;
    // 2^40 bytes is far beyond any fixture's size.
    const uint64_t huge = 1ull << 40;
    // The value is copied as eight raw bytes in host byte order, starting at offset 27.
    std::memcpy(&badLength[27], &huge, 8);
    ExpectRefused(WriteTextFile(myFolder, "length.fbx", badLength));
    // ... or before its own start.
    std::string backwards = bytes;
    const uint64_t tiny = 5;
    std::memcpy(&backwards[27], &tiny, 8);
    ExpectRefused(WriteTextFile(myFolder, "backwards.fbx", backwards));
}

TEST_F(ImporterTest, InconsistentDataFailsTheModelAndThrowsFromTheAnimation)
{
    // A UV index past the UV array.
    std::string text = ReadWholeFile(FbxFixture("animated.fbx"));
    const std::string cube = ReadWholeFile(FbxFixture("cube.fbx"));
    // Changes one UV index to 99, past the cube's UV array; LoadModel returns false, with the path
    // and the index in LastError.
    const auto path = WriteTextFile(myFolder, "bad_uv.fbx", Replaced(cube, "a: 0,1,3,2,2,3,5,4", "a: 0,1,3,2,2,3,5,99"));
    FBXModel model;
    EXPECT_FALSE(LoadModel(path.string(), model, false, true));
    EXPECT_NE(LastError.find(path.string()), std::string::npos) << LastError;
    EXPECT_NE(LastError.find("index 99 is out of range"), std::string::npos) << LastError;

    // Declares one key value where the curve has two keys, so the keys and values disagree and
    // LoadAnimation throws instead of returning false.
    const auto animPath =
        WriteTextFile(myFolder, "bad_keys.fbx", Replaced(text, "KeyValueFloat: *2 {\n\t\t\ta: 0.0,90.0", "KeyValueFloat: *1 {\n\t\t\ta: 0.0"));
    FBXAnimation clip;
    const std::string error = ThrownMessage([&] { LoadAnimation(animPath.string(), clip); });
    // The animation message starts with a fixed prefix and also names the file.
    EXPECT_TRUE(StartsWith(error, "Failed to import the animation. ")) << error;
    EXPECT_NE(error.find(animPath.string()), std::string::npos);
}

TEST_F(ImporterTest, ModelErrorsAfterImportAreThrownAndLeaveTheRecord)
{
    const std::string cube = ReadWholeFile(FbxFixture("cube.fbx"));
    // No UV layer (normals and colours remain).
    const size_t uvStart = cube.find("\t\tLayerElementUV: 0 {");
    // Erases the whole UV layer, from its header up to the material layer.
    const size_t uvEnd = cube.find("\t\tLayerElementMaterial:");
    std::string noUV = cube;
    noUV.erase(uvStart, uvEnd - uvStart);
    FBXModel model;
    model.path = "untouched";
    try
    {
        LoadModel(WriteTextFile(myFolder, "no_uv.fbx", noUV).string(), model, false, true);
        FAIL() << "expected a throw";
    }
    catch (const std::runtime_error& error)
    {
        // The message is fixed, and the error is a nested exception that carries an inner one.
        EXPECT_EQ(std::string(error.what()), "Cannot load FBX file! No UV layers are present in the file.");
        EXPECT_NE(dynamic_cast<const std::nested_exception*>(&error), nullptr);
    }
    // Even a throw after import leaves the record untouched.
    EXPECT_EQ(model.path, "untouched");

    // Normals through a reference mode other than direct or index-to-direct.
    const std::string indexMode = Replaced(cube, "ReferenceInformationType: \"Direct\"\n\t\t\tNormals",
                                           "ReferenceInformationType: \"Index\"\n\t\t\tNormalsIndex: *24 {\n\t\t\t\ta: "
                                           "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23\n\t\t\t}\n\t\t\tNormals");
    // The normals are switched to Index reference mode with a 24-entry identity index array, a
    // mode that LoadModel throws for.
    const auto indexPath = WriteTextFile(myFolder, "index_mode.fbx", indexMode).string();
    EXPECT_EQ(ThrownMessage([&] { LoadModel(indexPath, model, false, true); }), "Invalid Reference Mode!");

    // Tangents cannot be made without normals.
    const size_t normalStart = cube.find("\t\tLayerElementNormal: 0 {");
    // Removes the normal layer but keeps the colours; tangent generation then fails, naming the
    // mesh's geometry.
    const size_t normalEnd = cube.find("\t\tLayerElementColor:");
    std::string noNormals = cube;
    noNormals.erase(normalStart, normalEnd - normalStart);
    const auto noNormalsPath = WriteTextFile(myFolder, "no_normals.fbx", noNormals).string();
    EXPECT_EQ(ThrownMessage([&] { LoadModel(noNormalsPath, model, false, true); }),
              "Failed to generate Tangent/BiNormal data for the mesh CubeShape! FBX Error was: the mesh has no normals");
    EXPECT_EQ(model.path, "untouched");
}

TEST_F(ImporterTest, UnitCheckAfterConversionHoldsForEveryUnit)
{
    // Collects assertion reports instead of letting them stop the run, so any unit check that
    // fires is counted.
    std::vector<Plat::Runtime::AssertionReport> reports;
    Plat::Runtime::SetAssertionHandler([&](const Plat::Runtime::AssertionReport& r) { reports.push_back(r); });
    const std::string cube = ReadWholeFile(FbxFixture("cube.fbx"));
    // Each scale factor, including fractional ones such as 2.54 and 0.1, must convert without
    // raising an assertion.
    for (const char* unit : {"1.0", "2.54", "100.0", "0.1"})
    {
        const auto path = WriteTextFile(myFolder, std::string("unit_") + unit + ".fbx",
                                        Replaced(cube, "\"UnitScaleFactor\", \"double\", \"Number\", \"\", 1.0",
                                                 std::string("\"UnitScaleFactor\", \"double\", \"Number\", \"\", ") + unit));
        FBXModel model;
        EXPECT_TRUE(LoadModel(path.string(), model, false, true)) << LastError;
    }
    // Removed before the check, because the handler captures the local vector by reference and
    // later tests must not write into it.
    Plat::Runtime::SetAssertionHandler({});
    EXPECT_TRUE(reports.empty());
}
