#pragma once
// The folder that scene paths and object definitions are read under: the settings' game
// assets path, unless a source is installed here (tests point it at a temp folder).
#include <filesystem>
#include <string>

namespace Kiln::impl
{
    using GameAssetsPathSource = std::filesystem::path (*)();
    extern GameAssetsPathSource gGameAssetsPathSource;

    std::filesystem::path GetGameAssetsPath();

    // The whole text of a scene object or object definition file. Only a regular file is
    // read, so a FIFO is never waited on; anything else raises std::runtime_error
    // "cannot be opened: <reason>".
    std::string ReadContentText(const std::filesystem::path& aFile);
}
