/*
 * Holds the engine's settings in one process-wide SettingsState, reached through State().
 * LoadSettings finds the settings file in the executable's "settings" folder and reads it as text.
 * It parses the text as JSON and passes it to ReadDocument, which writes the configuration and the
 * three asset roots into that state. The accessors in Settings return references into the same
 * state. ResolveAssetPath and CheckGameFolders read the roots a load left there, and ResetSettings
 * assigns a default state back. Before LoadSettings runs, the paths are empty and the
 * configuration holds its defaults.
 */
#include "forge/settings/Settings.h"

#include "forge/properties/JsonReading.h"

#include "Platform/runtime/Assert.h"
#include "Platform/runtime/ContentFile.h"
#include "Platform/runtime/Paths.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace Kiln
{
    namespace
    {
        // Both the joined paths and the text the roots were written as are kept, because
        // CheckGameFolders needs the text to tell an empty value from an absent key.
        struct SettingsState
        {
            Kiln::EngineConfiguration configuration;
            // The base for relative asset roots and for the "data" folder. It is set by
            // LoadSettings before the file is read.
            fs::path executableDirectory;
            fs::path settingsFile;
            fs::path engineAssetsPath;
            fs::path gameAssetsPath;
            fs::path cookedPath;
            // As written: "" would name the executable's own folder.
            std::string engineAssetsValue;
            std::string gameAssetsValue;
            std::string cookedValue;
        };

        // A function-local static: it is built on first use, lives until exit, and every reference
        // handed out stays valid across ResetSettings, which only assigns new contents.
        SettingsState& State()
        {
            static SettingsState state;
            return state;
        }

        // Joined onto the executable folder (an absolute value replaces it), then
        // normalised without touching the file system.
        fs::path AssetRoot(const std::string& aValue)
        {
            // The system would read the path only up to it, and every file under it as it.
            if (aValue.find('\0') != std::string::npos)
                throw std::runtime_error("the path holds a NUL character, which no file name can");
            // With an executable folder of "/game/bin", the value "../assets" joins to
            // "/game/bin/../assets" and normalises to "/game/assets". An absolute value ignores
            // the executable folder.
            const fs::path joined = State().executableDirectory / Plat::Runtime::ToPortableSeparators(aValue);
            return joined.lexically_normal();
        }

        // Runs aRead, naming the key (as "\"parent\".\"key\"" for a nested one) in any error it raises.
        template <typename Read>
        decltype(auto) ReadKey(const std::string& aKey, Read&& aRead)
        {
            // aRead is passed on as an lvalue; its result, if any, is returned unchanged.
            return impl::WithContext("key " + aKey, aRead);
        }

        // Quoted("assets_path", "cooked") gives "\"assets_path\".\"cooked\"", the form used in
        // error messages.
        std::string Quoted(const char* aParent, const char* aKey)
        {
            return std::string("\"") + aParent + "\".\"" + aKey + "\"";
        }

        std::string Quoted(const char* aKey)
        {
            return std::string("\"") + aKey + "\"";
        }

        // The scan of asset roots walks the game assets path: a file-system root would make
        // it walk every mounted disk.
        fs::path GameAssetRoot(const std::string& aValue)
        {
            const fs::path root = AssetRoot(aValue);
            // A root-only path such as "/" has an empty relative part, so it is refused.
            // "/games/demo" has a non-empty one and is accepted.
            if (root.relative_path().empty())
                throw std::runtime_error("\"" + aValue + "\" names the root of the file system; the game assets need a folder of their own");
            return root;
        }

        // Sizes must be whole, non-negative pixel counts: the library would silently wrap a
        // negative number or truncate a fraction into an unusable window size.
        uint32_t ReadPixels(nlohmann::json& anObject, const char* aKey, const char* aParent)
        {
            // The inserting operator[] turns an absent key into null. Null is neither float nor
            // integer, so it passes the check and the get below throws the library's type error:
            // both "w" and "h" are required.
            nlohmann::json& value = anObject[aKey];
            bool whole = true;
            if (value.is_number_float())
            {
                const double d = value.get<double>();
                // 1920 and 1920.0 pass. 1920.5 fails the round-trip through uint64_t, and -1.0 and
                // 4294967296.0 fail the range test.
                whole = d >= 0.0 && d <= 4294967295.0 && d == static_cast<double>(static_cast<uint64_t>(d));
            }
            else if (value.is_number_integer())
            {
                // The library stores negative integers as signed, so -1 fails here. 4294967296
                // exceeds the 32-bit limit and fails too.
                whole = value.is_number_unsigned() && value.get<uint64_t>() <= 0xFFFFFFFFull;
            }
            if (!whole)
                throw std::runtime_error(std::string("\"") + aParent + "\".\"" + aKey +
                                         "\" must be a whole number of pixels, not " + value.dump());
            // A string such as "1920" also reaches here with whole still true, and the library's
            // get throws its own type error for it.
            return value.get<uint32_t>();
        }

        Vector2<uint32_t> ReadSize(nlohmann::json& aSize, const char* aKey)
        {
            // "w" is read before "h", so when both are bad the error names "w".
            const uint32_t w = ReadPixels(aSize, "w", aKey);
            const uint32_t h = ReadPixels(aSize, "h", aKey);
            return {w, h};
        }

        uint32_t DebugFeatureOf(const std::string& aName)
        {
            struct Named
            {
                const char* name;
                uint32_t bit;
            };
            static constexpr Named names[] = {
                {"Fps", DebugFeature::Fps},
                {"Mem", DebugFeature::Mem},
                {"Drawcalls", DebugFeature::Drawcalls},
                {"Cpu", DebugFeature::Cpu},
                {"FpsGraph", DebugFeature::FpsGraph},
                {"Filewatcher", DebugFeature::Filewatcher},
                {"OptimizeWarnings", DebugFeature::OptimizeWarnings},
                {"MemoryTrackingStackTraces", DebugFeature::MemoryTrackingStackTraces},
                {"MemoryTrackingAllAllocations", DebugFeature::MemoryTrackingAllAllocations},
            };
            for (const Named& n : names)
            {
                if (aName == n.name)
                    return n.bit;
            }
            // An unknown name maps to no bit and is dropped without an error.
            return 0;
        }

        uint32_t ReadDebugFeatures(nlohmann::json& aValue)
        {
            uint32_t features = 0;
            // An absent key gives 0. The caller always assigns the result, so a file without
            // "debug_features" clears any earlier features.
            if (aValue.is_null())
                return features;
            // The value must be an array of strings; any other kind makes the library throw. "All"
            // and "None" end the scan at once, so ["Fps", "None", "Mem"] gives 0, while ["Fps",
            // "Mem"] gives Fps | Mem.
            for (const std::string& name : aValue.get<std::vector<std::string>>())
            {
                if (name == "All")
                    return DebugFeature::All;
                if (name == "None")
                    return 0;
                features |= DebugFeatureOf(name);
            }
            return features;
        }

        void ReadMultisampling(nlohmann::json& aValue, uint32_t& aLevel)
        {
            if (aValue.is_null())
                return;
            // Unknown names leave aLevel as it was. In a list each known name overwrites the last,
            // so ["High", "Low"] gives 1 and ["High", "Bogus"] gives 3.
            const auto apply = [&aLevel](const std::string& aName) {
                if (aName == "Off")
                    aLevel = 0;
                else if (aName == "Low")
                    aLevel = 1;
                else if (aName == "Medium")
                    aLevel = 2;
                else if (aName == "High")
                    aLevel = 3;
            };
            if (aValue.is_string())
            {
                apply(aValue.get<std::string>());
                return;
            }
            // Neither a string nor a list makes the library throw, which the caller tags with the
            // "multisampling" key.
            for (const std::string& name : aValue.get<std::vector<std::string>>())
                apply(name);
        }

        // Reads the keys in the documented order. Lookups use the library's inserting
        // operator[], so an absent key reads as null and null counts as absent.
        void ReadDocument(nlohmann::json& aDocument)
        {
            SettingsState& state = State();
            Kiln::EngineConfiguration& config = state.configuration;

            // Null reads as an object without keys; any other kind has no keys to look up.
            if (!aDocument.is_object() && !aDocument.is_null())
            {
                // type_name() gives, for example, "array" for "an array" and "string" for "a
                // string".
                const std::string kind = aDocument.type_name();
                throw std::runtime_error("the document is " + std::string(kind == "array" ? "an " : "a ") + kind +
                                         ", not an object of settings");
            }

            if (aDocument.is_object() && aDocument.contains("assets_path"))
            {
                // When "assets_path" is present, "engine" and "game" are required, because get on
                // their inserted null throws. A value of "assets_path" that is not an object
                // throws on the first lookup. The text is stored before the path is built, even if
                // building it throws.
                nlohmann::json& paths = aDocument["assets_path"];
                state.engineAssetsPath = ReadKey(Quoted("assets_path", "engine"), [&] {
                    state.engineAssetsValue = paths["engine"].get<std::string>();
                    return AssetRoot(state.engineAssetsValue);
                });
                state.gameAssetsPath = ReadKey(Quoted("assets_path", "game"), [&] {
                    state.gameAssetsValue = paths["game"].get<std::string>();
                    return GameAssetRoot(state.gameAssetsValue);
                });
                // "cooked" is optional: absent or null leaves cookedPath as it was, which
                // CheckGameFolders later reports.
                nlohmann::json& cooked = paths["cooked"];
                if (!cooked.is_null())
                {
                    state.cookedPath = ReadKey(Quoted("assets_path", "cooked"), [&] {
                        state.cookedValue = cooked.get<std::string>();
                        return AssetRoot(state.cookedValue);
                    });
                }
            }

            // On a null document this lookup turns the document into an object, so the later
            // lookups work on it.
            nlohmann::json& window = aDocument["window_settings"];
            if (!window.is_null())
            {
                // Once "window_settings" is present, "title" is required. An empty title keeps the
                // configuration's existing application name.
                const std::string title = ReadKey(Quoted("window_settings", "title"), [&] { return window["title"].get<std::string>(); });
                if (!title.empty())
                    config.myApplicationName = ToWideString(title);

                nlohmann::json& clear = window["clear_color"];
                if (!clear.is_null())
                {
                    // Read in this order, so the first faulty component decides the error.
                    const std::pair<const char*, float*> components[] = {
                        {"a", &config.myClearColor.a},
                        {"b", &config.myClearColor.b},
                        {"g", &config.myClearColor.g},
                        {"r", &config.myClearColor.r},
                    };
                    for (const auto& [key, target] : components)
                        *target = ReadKey(Quoted("clear_color", key), [&] { return impl::ReadJsonFloat(impl::RequiredMember(clear, key)); });
                }

                nlohmann::json& windowSize = window["window_size"];
                nlohmann::json& renderSize = window["render_size"];
                // Either size alone sets both. {"window_size": 1280x720} also gives a 1280x720
                // render size, and only when both are present do they differ.
                if (!windowSize.is_null())
                {
                    config.myWindowSize = ReadSize(windowSize, "window_size");
                    config.myRenderSize = renderSize.is_null() ? config.myWindowSize : ReadSize(renderSize, "render_size");
                }
                else if (!renderSize.is_null())
                {
                    config.myRenderSize = ReadSize(renderSize, "render_size");
                    config.myWindowSize = config.myRenderSize;
                }
            }

            // "enable_vsync" is read after the sizes and before the window flags, so its error
            // comes between theirs.
            nlohmann::json& vsync = aDocument["enable_vsync"];
            if (!vsync.is_null())
                config.myEnableVSync = ReadKey(Quoted("enable_vsync"), [&] { return vsync.get<bool>(); });

            // Each flag is optional; an absent one leaves the configuration's current value.
            if (!window.is_null())
            {
                const std::pair<const char*, bool*> flags[] = {
                    {"start_in_fullscreen", &config.myStartInFullScreen},
                    {"start_maximized", &config.myStartMaximized},
                    {"borderless", &config.myBorderless},
                };
                for (const auto& [key, target] : flags)
                {
                    nlohmann::json& value = window[key];
                    if (!value.is_null())
                        *target = ReadKey(Quoted("window_settings", key), [&] { return value.get<bool>(); });
                }
            }

            config.myDebugFeatures = ReadKey(Quoted("debug_features"), [&] { return ReadDebugFeatures(aDocument["debug_features"]); });
            ReadKey(Quoted("multisampling"), [&] { ReadMultisampling(aDocument["multisampling"], config.myMultisampling); });
        }
    }

    bool LoadSettings(const std::string& aSettingsFileName)
    {
        SettingsState& state = State();
        const fs::path executable = Plat::Runtime::ExecutablePath();
        // Before returning false, nothing in the state has been changed.
        if (executable.empty())
        {
            KILN_ASSERT(false && "GetModuleFileName failed in Kiln::LoadSettings");
            return false;
        }
        state.executableDirectory = executable.parent_path();

        std::string name = aSettingsFileName;
        // A name without a dot gets ".json": "game" reads "game.json", while "game.v2" is used as
        // written.
        if (name.find('.') == std::string::npos)
            name += ".json";
        const fs::path file = Plat::Runtime::ResolveCase(fs::path(state.executableDirectory.string() + "\\settings\\" + name));
        // Stored before the read, so CheckGameFolders names this file even when the load failed.
        state.settingsFile = file;

        // Only a regular file is read: a FIFO would wait for a writer, a device never ends.
        std::string text;
        std::string problem;
        if (!Plat::Runtime::ReadContentFile(file, text, &problem))
        {
            // Only a missing file returns false. Any other problem, such as a folder or a FIFO in
            // its place, throws.
            if (problem != "does not exist")
                throw std::runtime_error(Plat::Runtime::DescribeContentProblem("settings file \"" + file.string() + "\"", problem));
            KILN_ASSERT(false && "Could not open project settings file in Kiln::LoadSettings");
            return false;
        }

        // Keys read before a failing one stay applied to the state; the exception does not roll
        // them back.
        try
        {
            std::istringstream stream(std::move(text));
            nlohmann::json document = impl::ParseJson(stream);
            ReadDocument(document);
        }
        catch (...)
        {
            std::throw_with_nested(std::runtime_error("settings file \"" + file.string() + "\""));
        }
        return true;
    }

    std::wstring ToWideString(const std::string& aText)
    {
        return Plat::Runtime::ToWide(aText);
    }

    namespace Settings
    {
        Kiln::EngineConfiguration& EngineConfiguration()
        {
            return State().configuration;
        }

        const fs::path& ExecutableDirectory()
        {
            return State().executableDirectory;
        }

        const fs::path& EngineAssetsPath()
        {
            return State().engineAssetsPath;
        }

        const fs::path& GameAssetsPath()
        {
            return State().gameAssetsPath;
        }

        const fs::path& CookedPath()
        {
            return State().cookedPath;
        }

        std::string ResolveAssetPath(std::string_view aRelativePath)
        {
            SettingsState& state = State();
            const std::string relative = Plat::Runtime::ToPortableSeparators(aRelativePath);
            // Errors from the checks count as not found. A folder with the requested name is
            // skipped, so the search moves on to the next root.
            const auto found = [](const fs::path& aCandidate, fs::path& aResolved) {
                std::error_code ec;
                aResolved = Plat::Runtime::ResolveCase(aCandidate);
                return fs::exists(aResolved, ec) && !fs::is_directory(aResolved, ec);
            };

            fs::path resolved;
            // Before LoadSettings the executable directory is empty, so "data/" is then
            // relative to the working directory.
            const fs::path dataDirectory = state.executableDirectory / "data";
            // The roots are tried in a fixed order. For "textures\a.png", the executable's "data"
            // folder is tried first, then the game root, then the engine root.
            if (found(dataDirectory / relative, resolved))
                return resolved.string();
            if (!state.gameAssetsPath.empty() && found(state.gameAssetsPath / relative, resolved))
                return resolved.string();
            if (!state.engineAssetsPath.empty() && found(state.engineAssetsPath / relative, resolved))
                return resolved.string();
            return {};
        }

        void CheckGameFolders()
        {
            const SettingsState& state = State();
            const auto refuse = [&state](const std::string& aProblem) {
                throw std::runtime_error("settings file \"" + state.settingsFile.string() + "\": " + aProblem);
            };
            // An absent key leaves its path empty; a given one is never empty once joined.
            if (state.gameAssetsPath.empty())
                refuse("key \"assets_path\" is missing; the game needs its \"engine\", \"game\" and \"cooked\" folders");
            // Checked after the game root, so a file without "assets_path" reports the missing key
            // rather than the missing "cooked".
            if (state.cookedPath.empty())
                refuse("key " + Quoted("assets_path", "cooked") + " is missing; the game needs the folder of its shaders");
            const std::tuple<const char*, const std::string*, const fs::path*> folders[] = {
                {"engine", &state.engineAssetsValue, &state.engineAssetsPath},
                {"game", &state.gameAssetsValue, &state.gameAssetsPath},
                {"cooked", &state.cookedValue, &state.cookedPath},
            };
            for (const auto& [key, value, folder] : folders)
            {
                // A value of "" would join to the executable folder and pass the folder test, so
                // the text itself is checked.
                if (value->empty())
                    refuse("key " + Quoted("assets_path", key) + " is empty; it must name a folder");
                // Letter case is matched loosely, as the readers under it do.
                const fs::path resolved = Plat::Runtime::ResolveCase(*folder);
                // An empty problem string means the folder is usable; anything else is quoted
                // after the resolved path.
                const std::string problem = Plat::Runtime::FolderProblem(resolved);
                if (!problem.empty())
                    refuse("key " + Quoted("assets_path", key) + ": \"" + resolved.string() + "\" " + problem);
            }
        }

        void ResetSettings()
        {
            // Assigning a fresh SettingsState restores the default configuration and empties every
            // path and text, while references held by callers stay valid.
            State() = SettingsState{};
        }
    }
}
