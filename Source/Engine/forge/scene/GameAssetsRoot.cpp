/*
 * Resolves the game assets folder from an installed source or the settings, and reads a content
 * file's whole text, turning a read refusal into a std::runtime_error.
 */
#include "forge/scene/GameAssetsRoot.h"

#include "forge/settings/Settings.h"

#include "Platform/runtime/ContentFile.h"

#include <stdexcept>

namespace Kiln::impl
{
    // Null until set; it is checked on each call to GetGameAssetsPath, so installing or clearing
    // it takes effect on the next call.
    GameAssetsPathSource gGameAssetsPathSource = nullptr;

    std::filesystem::path GetGameAssetsPath()
    {
        return gGameAssetsPathSource != nullptr ? gGameAssetsPathSource() : Settings::GameAssetsPath();
    }

    std::string ReadContentText(const std::filesystem::path& aFile)
    {
        std::string text;
        std::string problem;
        if (!Plat::Runtime::ReadContentFile(aFile, text, &problem))
        {
            // The reason is worded to follow a file's name ("is a FIFO, not a file").
            if (problem.starts_with("is ") || problem.starts_with("does "))
                problem.insert(0, "it ");
            throw std::runtime_error("cannot be opened: " + problem);
        }
        return text;
    }
}
