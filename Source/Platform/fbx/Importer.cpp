/*
 * Reads an FBX file from disk into a parsed Document and builds a Scene from it, reporting each
 * failure through myStatus instead of throwing. Initialize clears the status and any old document,
 * checks the file format and calls ReadFile, which loads and parses the whole file. Import then
 * builds the scene, moving arrays out of the document. Because that move leaves the document
 * spent, a second Import reads the file again. Array buffers go back to the manager's BufferPool
 * when the document is released.
 */
#include "Platform/fbx/Importer.h"

#include "Platform/fbx/BufferPool.h"
#include "Platform/fbx/FormatError.h"
#include "Platform/fbx/IOSettings.h"
#include "Platform/fbx/Scene.h"
#include "Platform/fbx/SceneBuilder.h"
#include "Platform/runtime/ContentFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

namespace Plat::Fbx
{
    Importer* Importer::Create(Manager* aManager, const std::string& aName)
    {
        // Without a manager there is nothing to own the importer, so none is made.
        if (aManager == nullptr)
            return nullptr;
        // Ownership passes to the manager, and the caller gets back whatever Adopt returns.
        return aManager->Adopt(std::unique_ptr<Importer>(new Importer(aManager, aName)));
    }

    Importer::~Importer()
    {
        ReleaseDocument();
    }

    void Importer::ReleaseDocument()
    {
        // Array buffers go back to the pool before the document is dropped, so a later read can
        // reuse them.
        if (myDocument && GetManager() != nullptr)
            RecycleArrays(*myDocument, GetManager()->GetBufferPool());
        myDocument.reset();
        // A new document has all its arrays again, so a fresh Import need not re-read the file.
        myArraysTaken = false;
    }

    bool Importer::Initialize(const std::string& aPath, int aFileFormat, IOSettings* someSettings)
    {
        myStatus.Clear();
        ReleaseDocument();
        myPath = aPath;
        mySettings = someSettings;
        // Only -1 and 0 are accepted as file formats; any other value is refused before the file
        // is opened.
        if (aFileFormat != -1 && aFileFormat != 0)
        {
            myStatus.SetCode(Status::Code::InvalidParameter, "unknown file format " + std::to_string(aFileFormat));
            return false;
        }
        return ReadFile();
    }

    bool Importer::ReadFile()
    {
        BufferPool* pool = GetManager() != nullptr ? &GetManager()->GetBufferPool() : nullptr;
        // Only a regular file: a FIFO would wait for a writer, a device never ends.
        std::string problem;
        std::FILE* file = Runtime::OpenContentStream(myPath, &problem);
        if (file == nullptr)
        {
            // Only the "does not exist" problem counts as a missing file. Every other opening
            // problem is reported as a corrupt file with its description.
            if (problem == "does not exist")
                myStatus.SetCode(Status::Code::FileNotFound, "cannot open '" + myPath + "'");
            else
                myStatus.SetCode(Status::Code::FileCorrupted, Runtime::DescribeContentProblem("'" + myPath + "'", problem));
            return false;
        }
        // Closes the file on every return below.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
        // One read of the whole file when its size is known, straight into the array (no
        // stream buffer); streams without a size are copied as they come.
        std::vector<char> bytes;
        long size = -1;
        if (std::fseek(file, 0, SEEK_END) == 0)
        {
            size = std::ftell(file);
            std::fseek(file, 0, SEEK_SET);
        }
        // A reported size of 0, or an unknown size, falls back to the chunked copy, which reads
        // whatever the stream yields.
        if (size > 0)
        {
            bytes = TakeToOverwriteFrom<char>(pool, static_cast<size_t>(size));
            // A short read shrinks the buffer to what actually arrived; ferror below tells a
            // failed read apart from an early end.
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        }
        else
        {
            char chunk[16384];
            for (size_t got; (got = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
                bytes.insert(bytes.end(), chunk, chunk + got);
        }
        // Gives the file buffer back to the pool on every return from here on, after parsing. The
        // document's arrays and names are copied into buffers of their own.
        struct GiveBack
        {
            BufferPool* pool;
            std::vector<char>& bytes;
            ~GiveBack() { GiveTo(pool, bytes); }
        } giveBack{pool, bytes};
        if (std::ferror(file) != 0)
        {
            myStatus.SetCode(Status::Code::FileCorrupted, "cannot read '" + myPath + "'");
            return false;
        }
        if (bytes.empty())
        {
            myStatus.SetCode(Status::Code::FileCorrupted, "'" + myPath + "' is empty");
            return false;
        }
        try
        {
            myDocument = ReadDocument(std::string_view(bytes.data(), bytes.size()), pool);
        }
        catch (const FormatError& error)
        {
            myStatus.SetCode(Status::Code::FileCorrupted, "'" + myPath + "' is not a valid FBX file: " + error.what());
            return false;
        }
        catch (const std::bad_alloc&)
        {
            // An allocation failure while parsing is reported as a file too large to read, rather
            // than ending the program.
            myStatus.SetCode(Status::Code::FileCorrupted, "'" + myPath + "' is too large to read");
            return false;
        }
        return true;
    }

    // The second parameter is not used.
    bool Importer::Import(Scene* aScene, bool)
    {
        if (!myDocument)
        {
            myStatus.SetCode(Status::Code::InvalidParameter, "the importer was not initialised with a readable file");
            return false;
        }
        if (aScene == nullptr)
        {
            myStatus.SetCode(Status::Code::InvalidParameter, "no scene to import into");
            return false;
        }
        // BuildSceneTakingArrays leaves the document's arrays taken, so an importer used once
        // before reads and parses the file again.
        if (myArraysTaken)
        {
            ReleaseDocument();
            if (!ReadFile())
                return false;
        }
        try
        {
            // Set before building, so a build that throws part way also leaves the document marked
            // as spent.
            myArraysTaken = true;
            BuildSceneTakingArrays(*myDocument, *aScene);
        }
        catch (const FormatError& error)
        {
            myStatus.SetCode(Status::Code::FileCorrupted, "'" + myPath + "' holds inconsistent data: " + error.what());
            return false;
        }
        catch (const std::bad_alloc&)
        {
            myStatus.SetCode(Status::Code::FileCorrupted, "'" + myPath + "' is too large to import");
            return false;
        }
        return true;
    }
}
