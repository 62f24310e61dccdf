#include "forge/scene/ObjectDefinitionManager.h"

#include "forge/scene/GameAssetsRoot.h"

#include "Platform/runtime/ContentFile.h"
#include "Platform/runtime/Paths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace Kiln
{
    namespace fs = std::filesystem;

    namespace
    {
        // The canonical form of the game assets path; an empty one means the working folder.
        fs::path CanonicalAssetsRoot()
        {
            const fs::path root = impl::GetGameAssetsPath();
            return fs::weakly_canonical(root.empty() ? fs::current_path() : root);
        }

        // One line for the folder (or the looping link) left out, unless another reader, such
        // as the sound bank, named it. A scene's folder is named by the scene's own loader
        // when the game needs that scene (a level or the main menu refuses to go on).
        void LeaveOut(const fs::path& aFolder, const std::error_code& anError)
        {
            if (aFolder.extension() != ".leveldata" && Plat::Runtime::FirstReportOfFolder(aFolder))
            {
                std::fprintf(stderr, "Folder \"%s\" cannot be read: %s; the object definitions in it are left out\n",
                             aFolder.string().c_str(), Plat::Runtime::OpenFailure(aFolder, anError).c_str());
            }
        }

        struct Listing
        {
            fs::path myFolder;
            fs::directory_iterator myEntry;
        };
    }

    void ObjectDefinitionManager::LoadDefinitions(const char* aFolder)
    {
        const fs::path folder = Plat::Runtime::ResolveCase(std::string_view(aFolder));
        const fs::path root = CanonicalAssetsRoot();

        // Our own stack of listings, so that a folder that fails is the one named, whatever
        // step fails. Links to folders are not followed, so no link makes the walk go round.
        std::error_code error;
        std::vector<Listing> listings;
        listings.push_back({folder, fs::directory_iterator(folder, error)});
        if (error)
        {
            throw std::runtime_error("Could not read the object definitions: the folder \"" + folder.string() +
                                     "\" cannot be read: " + Plat::Runtime::OpenFailure(folder, error));
        }
        while (!listings.empty())
        {
            Listing& listing = listings.back();
            if (listing.myEntry == fs::directory_iterator())
            {
                listings.pop_back();
                continue;
            }
            const fs::directory_entry entry = *listing.myEntry;
            listing.myEntry.increment(error);
            if (error)
            {
                // The rest of a folder that fails part way is left out; the entry in hand is read.
                LeaveOut(listing.myFolder, error);
                listings.pop_back();
                error.clear();
            }
            // The type comes with the listing; a link itself is looked at, not its target.
            const bool isLink = entry.is_symlink(error);
            const bool isFolder = !error && !isLink && entry.is_directory(error);
            if (error)
            {
                // Gone since it was listed, or its folder lets it be listed but not looked at.
                if (error != std::errc::no_such_file_or_directory)
                    LeaveOut(entry.path().parent_path(), error);
                error.clear();
                continue;
            }
            if (isFolder)
            {
                fs::directory_iterator inside(entry.path(), error);
                if (error)
                    LeaveOut(entry.path(), error);
                else
                    listings.push_back({entry.path(), std::move(inside)});
                error.clear();
                continue;
            }
            const bool isDefinition = entry.path().extension() == ".kob";
            if (isLink && !isDefinition)
            {
                // Only a link that goes round (or that cannot be followed) is a fault: it may
                // stand for a folder. One to a folder or to nothing has no definitions to read.
                // In an object file's place, the scene's loader refuses it itself.
                std::error_code linkError;
                const fs::file_status target = fs::status(entry.path(), linkError);
                const bool objectFile = entry.path().parent_path().extension() == ".leveldata" && !entry.path().has_extension();
                if (linkError && target.type() != fs::file_type::not_found && !objectFile)
                    LeaveOut(entry.path(), linkError);
                continue;
            }
            if (!isDefinition)
            {
                continue;
            }
            // Whatever it is (a FIFO, a device, a link to a folder or to nothing), a ".kob" entry
            // is read as a definition: the reader refuses all but a regular file, naming it.
            std::error_code canonicalError;
            fs::path canonical = fs::weakly_canonical(entry.path(), canonicalError);
            if (canonicalError)
                canonical = fs::absolute(entry.path(), canonicalError).lexically_normal();
            const std::string relative = canonical.lexically_relative(root).string();

            auto definition = std::make_unique<ObjectDefinition>();
            LoadObjectDefinition(*definition, relative.c_str());
            const StringId name = definition->myName;
            if (myDefinitions.contains(name))
            {
                std::printf("Multiple kob files exist with same name. That is not allowed: %s\n", name.GetString());
                continue;
            }
            myDefinitions.emplace(name, std::move(definition));
        }
    }

    ObjectDefinition* ObjectDefinitionManager::GetObjectDefinition(StringId aName)
    {
        const auto found = myDefinitions.find(aName);
        return found != myDefinitions.end() ? found->second.get() : nullptr;
    }

    const ObjectDefinition* ObjectDefinitionManager::GetObjectDefinition(StringId aName) const
    {
        const auto found = myDefinitions.find(aName);
        return found != myDefinitions.end() ? found->second.get() : nullptr;
    }

    void MergeObjectDefinitionProperties(const SceneObject& anObject, const ObjectDefinitionManager& aManager,
                                         std::vector<PropertyDefinition>& anOut)
    {
        const ObjectDefinition* definition = aManager.GetObjectDefinition(anObject.myObjectDefinition);
        if (definition == nullptr)
        {
            return;
        }
        anOut.reserve(anOut.size() + definition->myProperties.size());
        for (const PropertyDefinition& property : definition->myProperties)
        {
            anOut.push_back(property);
            if (!property.IsPerInstance())
            {
                continue;
            }
            // Only the object's first property of that name is looked at.
            const auto own = std::find_if(anObject.myProperties.begin(), anObject.myProperties.end(),
                                          [&](const SceneObjectProperty& aProperty) { return aProperty.myName == property.myName; });
            if (own != anObject.myProperties.end() && own->myType == property.myType)
            {
                anOut.back().myValue = own->myValue;
            }
        }
    }
}
