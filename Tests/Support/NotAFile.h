#pragma once
// What may stand where a content file should and is no file: a FIFO nobody writes (opening
// it to read would wait for ever), a link to /dev/zero (reading it never ends) and a folder.
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace KilnTest
{
    struct NotAFile
    {
        std::filesystem::path path;
        std::string reason;   // as the content readers give it
    };

    // Makes the kind-th (0 to 2) of them at aPath, which must be free.
    inline NotAFile MakeNotAFile(const std::filesystem::path& aPath, int aKind)
    {
        if (aKind == 0)
            ::mkfifo(aPath.c_str(), 0600);
        else if (aKind == 1)
            std::filesystem::create_symlink("/dev/zero", aPath);
        else
            std::filesystem::create_directory(aPath);
        return {aPath, aKind == 0 ? "is a FIFO, not a file" : aKind == 1 ? "is a device, not a file" : "is a folder, not a file"};
    }

    // All three in aFolder, as "<stem>_0<ext>", "<stem>_1<ext>" and "<stem>_2<ext>".
    inline std::vector<NotAFile> MakeNotFiles(const std::filesystem::path& aFolder, const std::string& aStem, const std::string& anExtension)
    {
        std::vector<NotAFile> made;
        for (int kind = 0; kind < 3; ++kind)
            made.push_back(MakeNotAFile(aFolder / (aStem + "_" + std::to_string(kind) + anExtension), kind));
        return made;
    }
}
