/*
 * Checks the settings loader against JSON documents written at run time into the settings folder
 * beside the test executable. Most tests share the Settings fixture, which resets the global
 * configuration before and after each test, collects every assertion report's expression and
 * removes what the test created. A test writes a document and calls LoadSettings with its name. It
 * then inspects the global EngineConfiguration, the asset roots, the message CheckGameFolders
 * throws, or what ResolveAssetPath returns. Asset folders come from UniqueTempFolder and are
 * handed to the loader as absolute paths.
 */
#include "forge/settings/Settings.h"

#include "Platform/runtime/Assert.h"
#include "Platform/runtime/Paths.h"
#include "Support/JsonErrors.h"
#include "Support/NotAFile.h"
#include "Support/UniqueTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Kiln::DebugFeature::All;

namespace
{
    // Joins the stem with the process id and a random_device draw, so names do not collide between
    // test processes sharing the executable's folder or between calls in one test.
    std::string UniqueName(const std::string& aStem)
    {
        std::random_device device;
        return aStem + "_" + std::to_string(::getpid()) + "_" + std::to_string(device());
    }

    // Missing parent folders are created first. Binary mode writes the text byte for byte with no
    // newline translation, and the temporary stream is flushed and closed at the end of the
    // statement.
    void Write(const fs::path& aPath, const std::string& someText)
    {
        fs::create_directories(aPath.parent_path());
        std::ofstream(aPath, std::ios::binary) << someText;
    }

    // Each test writes its own file into the executable's settings folder (that is where
    // the loader looks) and removes it afterwards; the global configuration is reset.
    class Settings : public ::testing::Test
    {
    protected:
        // Resetting first keeps a configuration left by an earlier test from leaking in. The
        // handler stores each failed expression so tests can count the assertions a load raised.
        void SetUp() override
        {
            Kiln::Settings::ResetSettings();
            Plat::Runtime::SetAssertionHandler([this](const Plat::Runtime::AssertionReport& aReport) {
                myAssertions.push_back(aReport.expression);
            });
        }

        void TearDown() override
        {
            // The handler is cleared before cleanup so nothing after the test writes into this
            // fixture's vector. remove_all deletes both single files and whole data folders
            // recorded in myCreated.
            Plat::Runtime::SetAssertionHandler({});
            for (const fs::path& p : myCreated)
                fs::remove_all(p);
            Kiln::Settings::ResetSettings();
        }

        // Writes settings/<name>.json and returns the name without extension.
        std::string WriteSettings(const std::string& someJson, const std::string& anExtension = ".json")
        {
            // The unique stem is what LoadSettings later receives. anExtension lets a test write
            // names the loader must not extend.
            const std::string name = UniqueName("settings_test");
            const fs::path file = Plat::Runtime::ExecutableDirectory() / "settings" / (name + anExtension);
            Write(file, someJson);
            // Recorded so TearDown deletes it even when an ASSERT ends the test body early.
            myCreated.push_back(file);
            return name;
        }

        // std::list keeps each UniqueTempFolder at a fixed address as more are added, and each
        // lives as long as the fixture.
        fs::path MakeTempDir() { return myFolders.emplace_back("kiln_assets").GetPath(); }

        // Loads, and returns the one-line message of the exception chain ("" when none).
        std::string LoadExpectingError(const std::string& aName)
        {
            try
            {
                Kiln::LoadSettings(aName);
            }
            catch (const std::exception& outer)
            {
                return KilnTest::OurWords(outer);
            }
            // A load that returns false ends here as well as one that returns true, so only thrown
            // errors yield text.
            return "";
        }

        // Read-only view of the global configuration that LoadSettings fills.
        const Kiln::EngineConfiguration& Config() { return Kiln::Settings::EngineConfiguration(); }

        // Paths inside the executable's folder that TearDown removes.
        std::vector<fs::path> myCreated;
        std::list<KilnTest::UniqueTempFolder> myFolders;
        // Expressions of the assertions raised during the test, in order.
        std::vector<std::string> myAssertions;
    };
}

TEST_F(Settings, AFullFileFillsTheConfiguration)
{
    const std::string name = WriteSettings(R"({
        "window_settings": {
            "title": "Mot\u00e5 Game",
            "clear_color": { "r": 0.25, "g": 0.5, "b": 0.75, "a": 0.125 },
            "window_size": { "w": 1600, "h": 900 },
            "render_size": { "w": 800, "h": 450 },
            "start_in_fullscreen": true,
            "start_maximized": true,
            "borderless": true
        },
        "enable_vsync": true,
        "debug_features": [ "Fps", "Drawcalls", "Filewatcher", "Unknown" ],
        "multisampling": "Medium"
    })");
    ASSERT_TRUE(Kiln::LoadSettings(name));
    EXPECT_EQ(Config().myApplicationName, L"Mot\u00E5 Game");
    EXPECT_EQ(Config().myClearColor, Kiln::Color(0.25f, 0.5f, 0.75f, 0.125f));
    EXPECT_EQ(Config().myWindowSize, Kiln::Vector2<uint32_t>(1600, 900));
    EXPECT_EQ(Config().myRenderSize, Kiln::Vector2<uint32_t>(800, 450));
    EXPECT_TRUE(Config().myStartInFullScreen);
    EXPECT_TRUE(Config().myStartMaximized);
    EXPECT_TRUE(Config().myBorderless);
    EXPECT_TRUE(Config().myEnableVSync);
    // Four names are listed but the expected mask has three bits, and the list must raise no
    // assertion.
    EXPECT_EQ(Config().myDebugFeatures, 0x1u | 0x4u | 0x20u);
    // "Medium" maps to 2; "High" gives 3 in a later test.
    EXPECT_EQ(Config().myMultisampling, 2u);
    EXPECT_TRUE(myAssertions.empty());
}

TEST_F(Settings, TheShippedGameJsonLoads)
{
    // Reads the Game.json shipped in the settings folder, not a file written here. Its asset roots
    // must resolve under bin/assets, and the cooked folder must already exist there.
    ASSERT_TRUE(Kiln::LoadSettings("Game"));
    EXPECT_EQ(Config().myApplicationName, L"Kiln");
    EXPECT_EQ(Config().myDebugFeatures, static_cast<uint32_t>(Kiln::DebugFeature::Filewatcher));
    EXPECT_TRUE(Config().myEnableVSync);
    const fs::path bin = Plat::Runtime::ExecutableDirectory();
    EXPECT_EQ(Kiln::Settings::EngineAssetsPath(), bin / "assets" / "engine");
    EXPECT_EQ(Kiln::Settings::GameAssetsPath(), bin / "assets" / "game");
    EXPECT_EQ(Kiln::Settings::CookedPath(), bin / "assets" / "cooked");
    EXPECT_TRUE(fs::is_directory(Kiln::Settings::CookedPath()));
}

TEST_F(Settings, ANameWithoutAPointGetsJsonAppendedAndOneWithPointsIsKept)
{
    const std::string plain = WriteSettings(R"({ "enable_vsync": true })");
    // A name with no point is looked up as <name>.json.
    EXPECT_TRUE(Kiln::LoadSettings(plain));
    EXPECT_TRUE(Config().myEnableVSync);

    const std::string dotted = WriteSettings(R"({ "multisampling": "High" })", ".v2.cfg");
    // The full name with both points is opened exactly as written.
    EXPECT_TRUE(Kiln::LoadSettings(dotted + ".v2.cfg"));
    EXPECT_EQ(Config().myMultisampling, 3u);
    // "<name>.v2" is used as given: no ".json" is added, and no such file exists.
    EXPECT_FALSE(Kiln::LoadSettings(dotted + ".v2"));
}

TEST_F(Settings, RenderSizeAloneSetsBothSizesAndAbsentKeysKeepDefaultsExceptDebugFeatures)
{
    // Set before loading to show that an empty title leaves the earlier application name in place.
    Kiln::Settings::EngineConfiguration().myApplicationName = L"Before";
    const std::string name = WriteSettings(R"({ "window_settings": { "title": "", "render_size": { "w": 640, "h": 360 } } })");
    ASSERT_TRUE(Kiln::LoadSettings(name));
    // Only render_size is given, so the window takes the same size.
    EXPECT_EQ(Config().myWindowSize, Kiln::Vector2<uint32_t>(640, 360));
    EXPECT_EQ(Config().myRenderSize, Kiln::Vector2<uint32_t>(640, 360));
    EXPECT_EQ(Config().myApplicationName, L"Before");
    // debug_features is absent, yet it reads 0 after the load; vsync and the clear colour keep
    // their defaults.
    EXPECT_EQ(Config().myDebugFeatures, 0u);
    EXPECT_FALSE(Config().myEnableVSync);
    EXPECT_EQ(Config().myClearColor, Kiln::EngineConfiguration{}.myClearColor);

    // The reverse case: window_size alone also sets the render size.
    const std::string windowOnly = WriteSettings(R"({ "window_settings": { "title": "t", "window_size": { "w": 300, "h": 200 } } })");
    ASSERT_TRUE(Kiln::LoadSettings(windowOnly));
    EXPECT_EQ(Config().myWindowSize, Kiln::Vector2<uint32_t>(300, 200));
    EXPECT_EQ(Config().myRenderSize, Kiln::Vector2<uint32_t>(300, 200));
}

TEST_F(Settings, DebugFeatureListsFollowTheScanRulesAndMultisamplingTakesTheLastRecognisedName)
{
    // What aValue under aKey makes of aField, which held aBefore.
    const auto load = [this](const std::string& aKey, const std::string& aValue, uint32_t& aField, uint32_t aBefore) {
        // aField refers into the global configuration. Seeding it before the load and reading it
        // afterwards shows exactly what the one-key document did to it.
        aField = aBefore;
        EXPECT_TRUE(Kiln::LoadSettings(WriteSettings("{ \"" + aKey + "\": " + aValue + " }")));
        return aField;
    };
    uint32_t& debug = Kiln::Settings::EngineConfiguration().myDebugFeatures;
    // A list replaces the earlier value 3 rather than adding to it; the empty list below gives 0
    // from the same start.
    EXPECT_EQ(load("debug_features", R"(["Fps", "None", "Mem"])", debug, 3), 0u);
    EXPECT_EQ(load("debug_features", R"(["Mem", "All"])", debug, 3), static_cast<uint32_t>(All));
    EXPECT_EQ(load("debug_features", R"(["All", "None"])", debug, 3), static_cast<uint32_t>(All));
    // Names are matched with case, so "fps" is not recognised.
    EXPECT_EQ(load("debug_features", R"(["fps"])", debug, 3), 0u);
    // Names that share a start with a known name are matched whole, giving exactly the mask 0x110.
    EXPECT_EQ(load("debug_features", R"(["FpsGraph", "Fpsx", "MemoryTrackingAllAllocations"])", debug, 3), 0x110u);
    EXPECT_EQ(load("debug_features", R"([])", debug, 3), 0u);

    uint32_t& samples = Kiln::Settings::EngineConfiguration().myMultisampling;
    // An unrecognised string still loads, and from 0 gives 0.
    EXPECT_EQ(load("multisampling", R"("Ultra")", samples, 0), 0u);
    // In a list the last recognised name wins: "Low" after "High" gives 1, while "Bogus" after
    // "Medium" leaves 2.
    EXPECT_EQ(load("multisampling", R"(["High", "Low"])", samples, 0), 1u);
    EXPECT_EQ(load("multisampling", R"(["Medium", "Bogus"])", samples, 0), 2u);
    // Case matters here too.
    EXPECT_EQ(load("multisampling", R"("high")", samples, 0), 0u);
}

TEST_F(Settings, AMissingFileReportsTheAssertionAndOneThatIsNoFileIsNamedUnreadLeavingTheConfiguration)
{
    // Seeded so the test can show that neither the missing file nor the failing ones change the
    // configuration.
    Kiln::Settings::EngineConfiguration().myDebugFeatures = 3;
    // A missing file is not thrown as an error. LoadSettings returns false and raises the single
    // assertion checked at the end.
    EXPECT_FALSE(Kiln::LoadSettings(UniqueName("missing")));
    // Neither waited on nor read for ever.
    for (const auto& [path, reason] : KilnTest::MakeNotFiles(Plat::Runtime::ExecutableDirectory() / "settings", UniqueName("not_a_file"), ".json"))
    {
        // Recorded for cleanup first. The stem is passed because LoadSettings appends ".json" to a
        // name without a point.
        myCreated.push_back(path);
        // Unlike a missing file, each path that exists but is no regular file throws, naming the
        // path and the reason MakeNotFiles pairs with it.
        EXPECT_EQ(LoadExpectingError(path.stem().string()), "settings file \"" + path.string() + "\" " + reason);
    }
    EXPECT_EQ(Config().myDebugFeatures, 3u);
    // Exactly one assertion, because the not-a-file cases throw instead of asserting.
    ASSERT_EQ(myAssertions.size(), 1u);
    EXPECT_NE(myAssertions[0].find("Could not open project settings file in Kiln::LoadSettings"), std::string::npos);
}

TEST_F(Settings, BadDocumentsThrowNamingTheFileAndTheKey)
{
    // One document and the text expected after the "settings file \"<path>\": " prefix.
    struct Case
    {
        std::string myContent;
        const char* myMessage;
    };
    // Covers parse errors (comments are rejected), type errors reported with their key path, a
    // float overflow, non-object documents, nesting depth and path checks. In the depth case the
    // prefix { "debug_features": is 20 bytes long, so the 65th '[' sits at offset 20 + 64 = 84,
    // one level past the limit.
    const Case cases[] = {
        {"{ \"enable_vsync\": tru ", "[parse_error]"},
        {"// no comments\n{}", "[parse_error]"},
        {R"({ "window_settings": { "borderless": true } })", "key \"window_settings\".\"title\": [type_error]"},
        {R"({ "assets_path": { "engine": "e" } })", "key \"assets_path\".\"game\": [type_error]"},
        {R"({ "assets_path": { "engine": 5, "game": "g" } })", "key \"assets_path\".\"engine\": [type_error]"},
        {R"({ "enable_vsync": "yes" })", "key \"enable_vsync\": [type_error]"},
        {R"({ "window_settings": { "title": "x", "borderless": 1 } })", "key \"window_settings\".\"borderless\": [type_error]"},
        {R"({ "window_settings": { "title": "x", "clear_color": { "r": 1, "g": 1, "b": 1 } } })", "key \"clear_color\".\"a\": [type_error]"},
        {R"({ "window_settings": { "title": "x", "clear_color": { "r": 1e39, "g": 1, "b": 1, "a": 1 } } })", "key \"clear_color\".\"r\": the number 1e+39 is not a finite float"},
        {R"({ "debug_features": "Fps" })", "key \"debug_features\": [type_error]"},
        {R"({ "multisampling": 3 })", "key \"multisampling\": [type_error]"},
        {R"([1, 2])", "the document is an array, not an object of settings"},
        {R"("Game")", "the document is a string, not an object of settings"},
        {"{ \"debug_features\": " + std::string(100000, '['), "arrays and objects are nested deeper than 64 levels (at byte 84)"},
        // Walking the file system's root for definitions would scan every mounted disk.
        {R"({ "assets_path": { "engine": "e", "game": "/" } })", "key \"assets_path\".\"game\": \"/\" names the root of the file system; the game assets need a folder of their own"},
        {R"({ "assets_path": { "engine": "e\u0000x", "game": "g" } })", "key \"assets_path\".\"engine\": the path holds a NUL character, which no file name can"},
    };
    // Each case gets its own file, so the expected message carries that file's own path.
    for (const Case& testCase : cases)
    {
        const std::string name = WriteSettings(testCase.myContent);
        const fs::path file = Plat::Runtime::ExecutableDirectory() / "settings" / (name + ".json");
        EXPECT_EQ(LoadExpectingError(name), "settings file \"" + file.string() + "\": " + testCase.myMessage);
    }
}

TEST_F(Settings, AGameNeedsItsEngineGameAndCookedFoldersAndIsToldTheFileAndTheKeyOtherwise)
{
    // Three distinct existing folders, so the first document has nothing to report.
    const fs::path engine = MakeTempDir();
    const fs::path game = MakeTempDir();
    const fs::path cooked = MakeTempDir();
    const fs::path loop = game / "loop";
    // A directory symlink whose target is itself, so resolving game/loop can never succeed.
    fs::create_directory_symlink(loop, loop);
    // Builds an assets_path document. aCooked is a ready-made fragment, either from cookedKey or
    // "", so a case can omit the cooked key; the engine root defaults to the existing temp folder.
    const auto document = [&engine](const fs::path& aGame, const std::string& aCooked, const fs::path& anEngine = {}) {
        return R"({ "assets_path": { "engine": ")" + (anEngine.empty() ? engine : anEngine).string() + R"(", "game": ")" +
               aGame.string() + "\"" + aCooked + " } }";
    };
    const auto cookedKey = [](const fs::path& aFolder) { return R"(, "cooked": ")" + aFolder.string() + "\""; };
    // The problem each document leaves for the game ("" when none).
    const auto problemOf = [this](const std::string& aDocument) -> std::string {
        const std::string name = WriteSettings(aDocument);
        // Reset so roots from an earlier document in this test do not carry over. The load itself
        // must succeed, because the folder checks happen only in CheckGameFolders.
        Kiln::Settings::ResetSettings();
        EXPECT_TRUE(Kiln::LoadSettings(name)) << aDocument;
        const std::string file = (Plat::Runtime::ExecutableDirectory() / "settings" / (name + ".json")).string();
        try
        {
            Kiln::Settings::CheckGameFolders();
        }
        catch (const std::runtime_error& anError)
        {
            const std::string text = anError.what();
            // Each message must begin with the file and the assets_path key.
            EXPECT_EQ(text.rfind("settings file \"" + file + "\": key \"assets_path\"", 0), 0u) << text;
            // Drops everything up to the first ": ", the one after the quoted file name, so the
            // expected texts start at "key".
            return text.substr(text.find(": ") + 2);
        }
        return "";
    };

    EXPECT_EQ(problemOf(document(game, cookedKey(cooked))), "");
    // Letter case is matched loosely, as for every file under them.
    fs::create_directory(game / "Sub");
    // "SUB" must resolve to the "Sub" folder just created.
    EXPECT_EQ(problemOf(document(game / "SUB", cookedKey(cooked))), "");
    // The game process tests cover null, {}, a missing game folder and one that is a file.
    EXPECT_EQ(problemOf(R"({ "enable_vsync": true })"),
              "key \"assets_path\" is missing; the game needs its \"engine\", \"game\" and \"cooked\" folders");
    // The cooked fragment is left out entirely.
    EXPECT_EQ(problemOf(document(game, "")), "key \"assets_path\".\"cooked\" is missing; the game needs the folder of its shaders");
    // "" would be the executable's own folder.
    EXPECT_EQ(problemOf(document("", cookedKey(cooked))), "key \"assets_path\".\"game\" is empty; it must name a folder");
    EXPECT_EQ(problemOf(document(game, cookedKey(""))), "key \"assets_path\".\"cooked\" is empty; it must name a folder");
    // A folder that does not exist is named with its full path as written.
    EXPECT_EQ(problemOf(document(game, cookedKey(cooked / "nowhere"))),
              "key \"assets_path\".\"cooked\": \"" + (cooked / "nowhere").string() + "\" does not exist");
    EXPECT_EQ(problemOf(document(game, cookedKey(cooked), engine / "nowhere")),
              "key \"assets_path\".\"engine\": \"" + (engine / "nowhere").string() + "\" does not exist");
    // A link to itself cannot be read, even by root.
    EXPECT_EQ(problemOf(document(loop, cookedKey(cooked))).rfind("key \"assets_path\".\"game\": \"" + loop.string() + "\" cannot be read: ", 0),
              0u);
}

TEST_F(Settings, SizesMustBeWholePixelCounts)
{
    // A negative width fails the load with a message naming the key.
    const std::string message = LoadExpectingError(WriteSettings(R"({ "window_settings": { "title": "x", "window_size": { "w": -1280, "h": 720 } } })"));
    EXPECT_NE(message.find("\"window_size\".\"w\" must be a whole number of pixels"), std::string::npos) << message;
    // A fractional height fails too.
    const std::string fraction = LoadExpectingError(WriteSettings(R"({ "window_settings": { "title": "x", "render_size": { "w": 640, "h": 360.5 } } })"));
    EXPECT_NE(fraction.find("\"render_size\".\"h\""), std::string::npos) << fraction;
    // 640.0 is a whole number and is accepted as 640.
    EXPECT_TRUE(Kiln::LoadSettings(WriteSettings(R"({ "window_settings": { "title": "x", "render_size": { "w": 640.0, "h": 360 } } })")));
    EXPECT_EQ(Config().myRenderSize, Kiln::Vector2<uint32_t>(640, 360));
}

TEST_F(Settings, AssetRootsJoinTheExecutableFolderAndNormalise)
{
    // An absolute game root must be kept exactly as given.
    const fs::path absolute = MakeTempDir();
    // The engine root holds "." and ".." segments. The cooked root uses a backslash, escaped in
    // the JSON, and climbs above the executable folder.
    const std::string name = WriteSettings(R"({ "assets_path": { "engine": "assets/./x/../engine", "game": ")" +
                                           absolute.string() + R"(", "cooked": "..\\cooked" } })");
    ASSERT_TRUE(Kiln::LoadSettings(name));
    const fs::path bin = Plat::Runtime::ExecutableDirectory();
    // Relative roots are joined to the executable folder and normalised lexically, so
    // assets/./x/../engine becomes assets/engine.
    EXPECT_EQ(Kiln::Settings::EngineAssetsPath(), bin / "assets" / "engine");
    EXPECT_EQ(Kiln::Settings::GameAssetsPath(), absolute);
    // "..\cooked" ends beside the executable folder, so the backslash is taken as a separator.
    EXPECT_EQ(Kiln::Settings::CookedPath(), (bin.parent_path() / "cooked").lexically_normal());
    EXPECT_EQ(Kiln::Settings::ExecutableDirectory(), bin);
}

TEST_F(Settings, AssetLookupTriesDataThenGameThenEngine)
{
    const fs::path game = MakeTempDir();
    const fs::path engine = MakeTempDir();
    const std::string unique = UniqueName("lookup");
    // The data folder beside the executable, recorded so TearDown removes it whole.
    const fs::path data = Plat::Runtime::ExecutableDirectory() / "data" / unique;
    myCreated.push_back(data);

    // Shared.dds exists under both roots with different content; EngineOnly.dds exists only under
    // the engine root.
    Write(engine / unique / "Textures" / "Shared.dds", "engine");
    Write(game / unique / "Textures" / "Shared.dds", "game");
    Write(engine / unique / "Textures" / "EngineOnly.dds", "engine");
    // There is no cooked key, yet the load succeeds, because only CheckGameFolders asks for it.
    const std::string name = WriteSettings(R"({ "assets_path": { "engine": ")" + engine.string() + R"(", "game": ")" +
                                           game.string() + R"(" } })");
    ASSERT_TRUE(Kiln::LoadSettings(name));

    // Windows-style separators and letter case still find the files.
    const std::string shared = unique + "\\textures\\shared.DDS";
    // The game root wins over the engine root, and the answer uses the names as stored on disk.
    EXPECT_EQ(Kiln::Settings::ResolveAssetPath(shared), (game / unique / "Textures" / "Shared.dds").string());
    EXPECT_EQ(Kiln::Settings::ResolveAssetPath(unique + "/Textures/EngineOnly.dds"),
              (engine / unique / "Textures" / "EngineOnly.dds").string());
    // A miss returns an empty string rather than throwing.
    EXPECT_EQ(Kiln::Settings::ResolveAssetPath(unique + "/Textures/Nowhere.dds"), "");
    EXPECT_EQ(Kiln::Settings::ResolveAssetPath(unique + "/Textures"), "");  // a folder is not a file

    // A file under data/ shadows both roots.
    Write(data / "Textures" / "Shared.dds", "data");
    // The same relative path under data/ now takes precedence over both roots.
    EXPECT_EQ(Kiln::Settings::ResolveAssetPath(shared), (data / "Textures" / "Shared.dds").string());
}

TEST_F(Settings, UnsetAssetRootsAreSkippedNotTakenAsTheCurrentFolder)
{
    // Reset again so both roots are plainly unset before checking.
    Kiln::Settings::ResetSettings();
    EXPECT_TRUE(Kiln::Settings::GameAssetsPath().empty());
    EXPECT_TRUE(Kiln::Settings::EngineAssetsPath().empty());

    const fs::path cwd = MakeTempDir();
    const std::string unique = UniqueName("empty_root");
    Write(cwd / unique / "a.txt", "cwd");
    const fs::path before = fs::current_path();
    // Switching into the temp folder means an empty root taken as the current folder would find
    // a.txt. The old folder is restored right after the call.
    fs::current_path(cwd);
    const std::string resolved = Kiln::Settings::ResolveAssetPath(unique + "/a.txt");
    fs::current_path(before);
    // An unset root is skipped, so nothing is found.
    EXPECT_EQ(resolved, "");
}

TEST_F(Settings, BeforeTheSettingsAreLoadedDataIsRelativeToTheWorkingFolder)
{
    const fs::path cwd = MakeTempDir();
    const std::string unique = UniqueName("early_data");
    // One file lies only under the working folder's data/, another only beside the executable.
    Write(cwd / "data" / unique / "a.txt", "cwd");
    const fs::path besideExecutable = Plat::Runtime::ExecutableDirectory() / "data" / unique;
    myCreated.push_back(besideExecutable);
    Write(besideExecutable / "b.txt", "exe");

    const fs::path before = fs::current_path();
    fs::current_path(cwd);
    // Before any load, data/ is looked up relative to the working folder. The answer is that
    // relative path, compared as fs::path so separators match.
    const std::string early = Kiln::Settings::ResolveAssetPath(unique + "/a.txt");
    const std::string besideOnly = Kiln::Settings::ResolveAssetPath(unique + "/b.txt");
    fs::current_path(before);
    EXPECT_EQ(fs::path(early), fs::path("data") / unique / "a.txt");
    EXPECT_EQ(besideOnly, "");

    // Once loaded, the executable's folder holds "data/".
    ASSERT_TRUE(Kiln::LoadSettings(WriteSettings("{}")));
    EXPECT_EQ(Kiln::Settings::ResolveAssetPath(unique + "/b.txt"), (besideExecutable / "b.txt").string());
    EXPECT_EQ(Kiln::Settings::ResolveAssetPath(unique + "/a.txt"), "");
}

TEST(WideStrings, Utf8BecomesWideText)
{
    // Empty input gives empty output, and the two-byte UTF-8 sequence C3 A4 becomes the single
    // wide character U+00E4.
    EXPECT_EQ(Kiln::ToWideString(""), L"");
    EXPECT_EQ(Kiln::ToWideString("K\xC3\xA4rl"), L"K\u00E4rl");
}
