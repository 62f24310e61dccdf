/*
 * Resolves fixture paths under the test data folder and produces each fixture in one of five FBX
 * forms. The ASCII form is the fixture file itself, while each binary form is a copy converted
 * with the matching version and array compression and written into a per-form subfolder of the
 * test's temporary folder.
 */
#include "Support/fbx/FbxTestFiles.h"

namespace KilnTest
{
    namespace fs = std::filesystem;

    fs::path FbxFixture(const std::string& aName)
    {
        return fs::path(KILN_TEST_DATA_DIR) / "fbx" / aName;
    }

    std::string FormName(FbxForm aForm)
    {
        switch (aForm)
        {
        case FbxForm::Ascii: return "ascii";
        case FbxForm::Binary7400: return "binary7400";
        case FbxForm::Binary7400Zlib: return "binary7400zlib";
        case FbxForm::Binary7500: return "binary7500";
        case FbxForm::Binary7500Zlib: return "binary7500zlib";
        }
        return "?";
    }

    fs::path FixtureInForm(const std::string& aName, FbxForm aForm, const TempFolder& aFolder)
    {
        if (aForm == FbxForm::Ascii)
            return FbxFixture(aName);
        BinaryFbxOptions options;
        options.version = (aForm == FbxForm::Binary7500 || aForm == FbxForm::Binary7500Zlib) ? 7500 : 7400;
        options.compressArrays = aForm == FbxForm::Binary7400Zlib || aForm == FbxForm::Binary7500Zlib;
        // Each form gets its own subfolder, so copies of one fixture in different forms never
        // overwrite each other and each copy keeps the fixture's own file name.
        const fs::path folder = aFolder.GetPath() / FormName(aForm);
        fs::create_directories(folder);
        const fs::path target = folder / aName;
        ConvertToBinaryFbx(FbxFixture(aName), target, options);
        return target;
    }

    fs::path WriteTextFile(const TempFolder& aFolder, const std::string& aName, const std::string& someText)
    {
        const fs::path path = aFolder / aName;
        WriteWholeFile(path, someText);
        return path;
    }
}
