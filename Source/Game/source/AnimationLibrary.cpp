/*
 * Keeps one shared table of animation controllers keyed by file path, filled from the fixed
 * CONTROLLER_PATHS list either all at once or one path per call. A load reads a controller's scene
 * records and sorts them into state blocks, transition paths and sprite sheets. It then fills that
 * path's AnimationControllerData and throws ContentError naming the record at fault. Blocks are
 * read before paths, since paths find states by block id, and the sheet id checks run only after
 * all sheets are stored.
 */
#include "AnimationLibrary.h"

#include "ContentError.h"
#include "SceneLoader.h"

#include "forge/engine/Engine.h"
#include "forge/properties/SceneSprite.h"
#include "forge/texture/TextureManager.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    bool IsDefinition(const CustomSceneObject& aRecord, const char* aName)
    {
        return std::strcmp(aRecord.myObjectDefinition.GetString(), aName) == 0;
    }

    // Returns nullptr when there is no engine or texture manager, and the sheet then keeps a null
    // texture; otherwise the texture is fetched with sRGB forced.
    Kiln::TextureResource* GetSheetTexture(const char* aPath)
    {
        Kiln::Engine* engine = Kiln::Engine::GetInstance();
        if (engine == nullptr || engine->GetTextureManager() == nullptr)
            return nullptr;
        return engine->GetTextureManager()->GetTexture(aPath, Kiln::TextureSrgbMode::ForceSrgb, false);
    }
}

AnimationLibrary& AnimationLibrary::Library()
{
    // A function-local static, built on the first call and shared by GetInstance and
    // LoadNextController.
    static AnimationLibrary library;
    return library;
}

AnimationLibrary* AnimationLibrary::GetInstance()
{
    AnimationLibrary& library = Library();
    // Any path not yet loaded is read before the library is handed out; a ContentError leaves this
    // call as an exception.
    library.LoadAll();
    return &library;
}

bool AnimationLibrary::LoadNextController()
{
    AnimationLibrary& library = Library();
    // myLoadedCount indexes CONTROLLER_PATHS; once it reaches the list's length every path has
    // been read.
    if (library.myLoadedCount >= std::size(CONTROLLER_PATHS))
        return false;
    library.LoadController(CONTROLLER_PATHS[library.myLoadedCount]);
    // Counted once it loaded: a controller that threw is read again on the next call.
    ++library.myLoadedCount;
    return true;
}

void AnimationLibrary::LoadAll()
{
    while (LoadNextController())
    {
    }
}

void AnimationLibrary::LoadController(const std::string& aPath)
{
    std::vector<CustomSceneObject> records;
    {
        // The loader lives only in this block and records keeps what it read. An unreadable folder
        // is only reported, and the controller is built from whatever records came back.
        SceneLoader loader(aPath.c_str());
        records = loader.LoadAll();
        if (loader.FolderIsUnreadable())
            std::fprintf(stderr, "Animation controller folder %s; it has no animations\n", loader.FindFolderProblem().c_str());
    }

    // These point into records, which is not changed again in this function.
    std::vector<const CustomSceneObject*> blocks;
    std::vector<const CustomSceneObject*> paths;
    std::vector<const CustomSceneObject*> sheets;
    for (const CustomSceneObject& record : records)
    {
        if (IsDefinition(record, "KOB_AnimationBlock"))
            blocks.push_back(&record);
        else if (IsDefinition(record, "KOB_AnimationPath"))
            paths.push_back(&record);
        else if (IsDefinition(record, "KOB_AnimationSheet"))
            sheets.push_back(&record);
    }

    AnimationControllerData& data = GetData(aPath);

    // Block id -> its state; the first block with an id keeps it.
    std::map<int32_t, AnimationController::Animation*> statesById;
    for (const CustomSceneObject* block : blocks)
    {
        // operator[] creates the state for a new name; a second block with the same name writes
        // over the same state.
        AnimationController::Animation& state = data.myAnimations[block->myName];
        state.myName = block->myName;
        state.myId = block->Get<int32_t>("1. ID");
        state.myFramesPerSecond = block->Get<float>("2. FPS");
        state.myStartFrame = block->Get<int32_t>("3. Start");
        state.myEndFrame = block->Get<int32_t>("4. End");
        state.myLoop = block->Get<bool>("5. Loop");
        state.myWaitTransition = block->Get<bool>("6. Transition");
        state.mySheetId = block->Get<int32_t>("7. Sheet ID");
        // Refused here, where the block's file is known, rather than at the state's first frame.
        if (state.myLoop && state.myWaitTransition)
        {
            throw ContentError(
                block->Describe("keys \"5. Loop\" and \"6. Transition\" are both true; a state either loops or waits for its end frame"));
        }
        // try_emplace leaves an existing entry alone: with two blocks of id 3, a path naming 3
        // reaches the first.
        statesById.try_emplace(state.myId, &state);
    }

    for (const CustomSceneObject* path : paths)
    {
        const int32_t from = path->Get<int32_t>("From");
        const int32_t to = path->Get<int32_t>("To");
        const auto source = statesById.find(from);
        const auto target = statesById.find(to);
        // A path must join two blocks of this controller.
        if (source == statesById.end())
            throw ContentError(path->Describe("key \"From\" names no block id (" + std::to_string(from) + ")"));
        if (target == statesById.end())
            throw ContentError(path->Describe("key \"To\" names no block id (" + std::to_string(to) + ")"));
        // Transitions are kept by target name; a path repeated in the file adds its target twice.
        source->second->myTransitions.push_back(target->second->myName);
    }

    for (const CustomSceneObject* sheet : sheets)
    {
        const Kiln::SceneSprite& sprite = sheet->Get<Kiln::SceneSprite>("1. SpriteSheet");
        const int32_t columns = sheet->Get<int32_t>("2. Columns");
        const int32_t rows = sheet->Get<int32_t>("3. Rows");
        // The cell count below is taken in 64 bits: 70000 x 70000 is 4.9 billion, which would
        // overflow a 32-bit int before the limit check.
        const int32_t id = sheet->Get<int32_t>("4. ID");
        // Every controller copy builds a table of all cells: an empty or enormous grid is
        // refused here, not later at a level's start (or never, while the table is built).
        if (columns < 1 || rows < 1 || static_cast<int64_t>(columns) * rows > MAX_SHEET_CELLS)
        {
            throw ContentError(sheet->Describe("keys \"2. Columns\" and \"3. Rows\" give " + std::to_string(columns) + " x " +
                                               std::to_string(rows) + " cells; a sheet has 1 to " + std::to_string(MAX_SHEET_CELLS)));
        }
        Kiln::SpriteSharedData shared;
        shared.myTextures[0] = GetSheetTexture(sprite.myTextures[0].GetString());
        // Both maps keep the first sheet of an id, so a later sheet with that id is dropped from
        // both.
        data.mySheets.try_emplace(id, shared);
        data.myGrids.try_emplace(id, columns, rows);
    }

    // Controllers build their cells for sheet ids 0 to N - 1 and play the sheet each state names.
    const int32_t sheetCount = static_cast<int32_t>(data.mySheets.size());
    for (const CustomSceneObject* sheet : sheets)
    {
        const int32_t id = sheet->Get<int32_t>("4. ID");
        // With ids 0, 1 and 3 there are three ids, so sheetCount is 3 and id 3 is refused; two
        // sheets both with id 0 give a count of 1 and both pass.
        if (id < 0 || id >= sheetCount)
        {
            throw ContentError(sheet->Describe("key \"4. ID\" is " + std::to_string(id) + "; sheet ids must run from 0 to " +
                                               std::to_string(sheetCount - 1) + " (one per sheet)"));
        }
    }
    for (const CustomSceneObject* block : blocks)
    {
        const int32_t id = block->Get<int32_t>("7. Sheet ID");
        // Checked after all sheets are stored, so a block may name a sheet that comes later in the
        // file.
        if (data.mySheets.find(id) == data.mySheets.end())
            throw ContentError(block->Describe("key \"7. Sheet ID\" names no sheet (" + std::to_string(id) + ")"));
    }
}

AnimationControllerData& AnimationLibrary::GetData(std::string_view aPath)
{
    // Looked up by string_view; a std::string key is built only for a new path.
    const auto found = myControllers.find(aPath);
    if (found != myControllers.end())
        return found->second;
    return myControllers.emplace(std::string(aPath), AnimationControllerData()).first->second;
}

const AnimationControllerData* AnimationLibrary::FindData(std::string_view aPath) const
{
    const auto found = myControllers.find(aPath);
    // Unlike GetData it never adds an entry.
    return found != myControllers.end() ? &found->second : nullptr;
}

void AnimationLibrary::Unload(std::string_view aPath)
{
    // An unknown path is ignored. myLoadedCount only grows, so an unloaded path is not read again
    // by LoadNextController or GetInstance.
    const auto found = myControllers.find(aPath);
    if (found != myControllers.end())
        myControllers.erase(found);
}
