/*
 * Turns a scene folder into CustomSceneObject records, a few per call, while a loading screen is
 * drawn. LoadSome works as a state machine. The first call only marks the load as requested. The
 * next call runs BeginLoad, which sets up the loading sprites, reads the scene and the object
 * definitions, and queues every scene object. Later calls convert queued objects within a budget
 * until the queue is empty. Convert merges each object's definition properties and turns each
 * supported type into a CustomProperty, loading models through the model factory. Model keys that
 * fail to load go into myLeftOut, and their report lines wait for ReportLeftOut.
 */
#include "SceneLoader.h"

#include "EngineAccess.h"

#include "forge/drawers/SpriteDrawer.h"
#include "forge/engine/Engine.h"
#include "forge/graphics/GraphicsEngine.h"
#include "forge/model/ModelFactory.h"
#include "forge/properties/CopyOnWriteWrapper.h"
#include "forge/properties/PropertyType.h"
#include "forge/properties/SceneModel.h"
#include "forge/scene/GameAssetsRoot.h"
#include "forge/scene/ObjectDefinitionManager.h"
#include "forge/scene/SceneSerialize.h"
#include "forge/settings/Settings.h"
#include "forge/texture/TextureManager.h"

#include "Platform/runtime/Paths.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{
    constexpr const char* LOADING_BACKGROUND = SceneLoader::LOADING_SCREEN_TEXTURES[0];
    constexpr const char* LOADING_MOTH = SceneLoader::LOADING_SCREEN_TEXTURES[1];
    // The budget LoadAll hands to LoadSome: one unit per converted object, so at most this many
    // objects come back from one LoadAll.
    constexpr int32_t LOAD_ALL_BUDGET = 10000;

    template <typename T>
    bool Holds(const Kiln::PropertyDefinition& aProperty)
    {
        // Types are matched by the address of each PropertyType singleton, so a property matches
        // only the exact type T and never a type convertible to it.
        return aProperty.myType == &Kiln::PropertyType<T>::GetInstance();
    }

    // The four overrides come from the first (colour) path of mesh entries 0 to 3, one per
    // texture slot: albedo, normal, material, effects.
    void OverrideTextures(const Kiln::SceneModel& aModel, Kiln::TextureSet& aSet)
    {
        // Slot 0 is the first texture slot; a null path keeps the texture the model already had in
        // that slot.
        for (std::size_t slot = 0; slot < aSet.size(); ++slot)
        {
            const Kiln::StringId path = aModel.myTextures[slot][0];
            if (!path.IsNull())
                aSet[slot] = GetColourTexture(path.GetString());
        }
    }
}

// A null scene path is stored as an empty string, so later path building never reads a null
// pointer.
SceneLoader::SceneLoader(const char* aScenePath)
    : myDefinitions(std::make_unique<Kiln::ObjectDefinitionManager>()), myScenePath(aScenePath != nullptr ? aScenePath : "")
{
}

SceneLoader::~SceneLoader() = default;

std::vector<CustomSceneObject> SceneLoader::LoadSome(int32_t aBudget)
{
    std::vector<CustomSceneObject> result;
    int32_t used = 0;
    // The first call only moves to REQUESTED and returns nothing. This lets a frame go by before
    // the scene is read in the next call.
    if (myState == STATE_IDLE)
    {
        myState = STATE_REQUESTED;
        return result;
    }
    if (myState == STATE_REQUESTED)
    {
        BeginLoad();
        // BeginLoad is charged BEGIN_LOAD_COST of the budget. If that uses the whole budget, the
        // call returns empty and conversion starts on the next call.
        used = BEGIN_LOAD_COST;
    }
    if (myState != STATE_LOADING || used >= aBudget)
        return result;

    while (true)
    {
        // STATE_DONE is set only when an empty queue is found. Example: budget 3 with 5 queued
        // objects returns 3, then the next call returns 2 and finds the queue empty in the same
        // call.
        if (myQueue.empty())
        {
            myState = STATE_DONE;
            return result;
        }
        // The shared pointer is moved out of the front before pop_front, so the object stays alive
        // while Convert reads it.
        const std::shared_ptr<Kiln::SceneObject> object = std::move(myQueue.front());
        myQueue.pop_front();
        result.push_back(Convert(*object));
        if (++used >= aBudget)
            return result;
    }
}

std::vector<CustomSceneObject> SceneLoader::LoadAll()
{
    // BeginLoad sets STATE_LOADING, so LoadSome skips its IDLE and REQUESTED steps and goes
    // straight to converting.
    BeginLoad();
    std::vector<CustomSceneObject> records = LoadSome(LOAD_ALL_BUDGET);
    // Lines gathered during conversion are printed at once here, since LoadAll has no later step
    // to report them.
    ReportLeftOut();
    return records;
}

void SceneLoader::ReportLeftOut()
{
    for (const std::string& line : myLeftOutLines)
        std::fprintf(stderr, "%s\n", line.c_str());
    // Clearing the lines means each one is printed once, even if ReportLeftOut is called again.
    myLeftOutLines.clear();
}

void SceneLoader::BeginLoad()
{
    float width = 0.0f;
    float height = 0.0f;
    // With no engine, width and height stay 0, so the background has zero size and the moth sits
    // at the origin.
    if (const Kiln::Engine* engine = Kiln::Engine::GetInstance())
    {
        width = static_cast<float>(engine->GetRenderSize().x);
        height = static_cast<float>(engine->GetRenderSize().y);
    }

    myBackgroundSharedData.myTextures[0] = GetColourTexture(LOADING_BACKGROUND);
    myBackgroundInstance.mySize = {width, height};
    myBackgroundInstance.myPivot = {0.0f, 1.0f};
    myBackgroundInstance.myPosition = {0.0f, 0.0f};

    myMoth.SetTexture(GetColourTexture(LOADING_MOTH));
    myMoth.SetPivot({1.0f, 1.0f});
    // The moth scales with the render height. Example: height 1080 gives scale 0.81 and, for width
    // 1920, position (1812, 108), with the pivot at the sprite's corner (1, 1).
    myMoth.SetScale({0.00075f * height, 0.00075f * height});
    myMoth.SetPosition({width - 0.1f * height, 0.1f * height});
    myMoth.SetRowsAndColumns(8, 8);
    myMoth.SetFrames(14);
    myMoth.SetFrameRate(30.0f);

    // A folder that is missing, or that is there but cannot be listed, loads empty;
    // FindFolderProblem says which.
    const std::string problem = Plat::Runtime::FolderProblem(SceneFolder());
    // A folder that does not exist loads empty without setting myFolderUnreadable. Any other
    // problem text sets it.
    myFolderUnreadable = !problem.empty() && problem != "does not exist";
    if (problem.empty())
        Kiln::LoadScene(myScenePath.c_str(), myScene);
    else
        myScene.myObjects.clear();
    myDefinitions->LoadDefinitions(Kiln::impl::GetGameAssetsPath().string().c_str());

    // The queue is rebuilt from scratch, so a second BeginLoad does not convert objects twice.
    myQueue.clear();
    for (const auto& [index, object] : myScene.myObjects)
        myQueue.push_back(object);
    myState = STATE_LOADING;
}

std::filesystem::path SceneLoader::SceneFolder() const
{
    // Where the scene reader looks: "<game assets>/<scene path>.leveldata".
    std::filesystem::path folder = Kiln::impl::GetGameAssetsPath() / Plat::Runtime::ToPortableSeparators(myScenePath);
    folder += ".leveldata";
    return Plat::Runtime::ResolveCase(folder);
}

std::string SceneLoader::FindFolderProblem() const
{
    const std::filesystem::path folder = SceneFolder();
    const std::string problem = Plat::Runtime::FolderProblem(folder);
    if (problem.empty())
        return {};
    // The problem text is prefixed with the quoted folder path, which makes a line like "<folder>"
    // does not exist.
    return "\"" + folder.string() + "\" " + problem;
}

void SceneLoader::UpdateLoadingScreen(float aDeltaTime)
{
    myMoth.Update(aDeltaTime);
}

void SceneLoader::RenderLoadingScreen()
{
    Kiln::Engine* engine = Kiln::Engine::GetInstance();
    if (engine == nullptr || engine->GetGraphicsEngine() == nullptr || engine->GetGraphicsEngine()->GetSpriteDrawer() == nullptr)
        return;
    Kiln::SpriteDrawer& drawer = *engine->GetGraphicsEngine()->GetSpriteDrawer();
    {
        Kiln::SpriteBatchScope batch = drawer.BeginBatch(myBackgroundSharedData);
        batch.Draw(myBackgroundInstance);
    }
    myMoth.Render(drawer);
}

CustomSceneObject SceneLoader::Convert(const Kiln::SceneObject& anObject)
{
    // The merged list is a member reused for each object and cleared here, so no properties carry
    // over from the previous object.
    myMergedProperties.clear();
    Kiln::MergeObjectDefinitionProperties(anObject, *myDefinitions, myMergedProperties);

    CustomSceneObject record;
    record.myName = anObject.myName;
    record.myObjectDefinition = anObject.myObjectDefinition;
    record.myPosition = anObject.myTransform.myTranslation;
    record.myScale = anObject.myTransform.myScale;
    record.myRotation = anObject.myTransform.myRotation;
    record.myTransform = CustomSceneObject::ComputeTransform(record.myRotation, record.myScale, record.myPosition);
    record.myScenePath = myScenePath;
    record.myFile = anObject.myFile;
    if (const Kiln::ObjectDefinition* definition = myDefinitions->GetObjectDefinition(anObject.myObjectDefinition))
        record.myDefinitionFile = (Kiln::impl::GetGameAssetsPath() / Plat::Runtime::ToPortableSeparators(definition->myPath)).string();
    else
        record.myDefinitionNotFound = !anObject.myObjectDefinition.IsNull();

    for (const Kiln::PropertyDefinition& property : myMergedProperties)
    {
        std::string key = property.myName.GetString();
        const Kiln::Property& value = property.myValue;
        CustomProperty converted;
        if (Holds<float>(property))
            converted = value.GetValue<float>();
        else if (Holds<int32_t>(property))
            converted = value.GetValue<int32_t>();
        else if (Holds<bool>(property))
            converted = value.GetValue<bool>();
        else if (Holds<Kiln::Vector2<float>>(property))
            converted = value.GetValue<Kiln::Vector2<float>>();
        else if (Holds<Kiln::Vector3<float>>(property))
            converted = value.GetValue<Kiln::Vector3<float>>();
        else if (Holds<Kiln::Vector4<float>>(property))
            converted = value.GetValue<Kiln::Vector4<float>>();
        else if (Holds<Kiln::Color>(property))
            converted = value.GetValue<Kiln::Color>();
        else if (Holds<Kiln::StringId>(property))
            converted = value.GetValue<Kiln::StringId>();
        else if (Holds<Kiln::CopyOnWriteWrapper<Kiln::SceneSprite>>(property))
            converted = value.GetValue<Kiln::CopyOnWriteWrapper<Kiln::SceneSprite>>().Get();
        else if (Holds<Kiln::CopyOnWriteWrapper<Kiln::SceneModel>>(property))
        {
            const Kiln::SceneModel& model = value.GetValue<Kiln::CopyOnWriteWrapper<Kiln::SceneModel>>().Get();
            // A model property with no path is dropped silently: it is neither reported nor
            // recorded in myLeftOut.
            if (model.myPath.IsNull())
                continue;
            const std::string path = model.myPath.GetString();
            Kiln::ModelFactory& factory = Kiln::ModelFactory::GetInstance();
            std::string lost;
            if (Kiln::Settings::ResolveAssetPath(path).empty())
                lost = "the model file \"" + path + "\" is not found";
            else if (!factory.GetModel(path, Kiln::ModelFactory::FailureLine::Hold))
                lost = "model \"" + path + "\": " + factory.GetLastFailure();
            if (!lost.empty())
            {
                // The key is left out. A reader that needs it refuses the object, which says
                // why; otherwise ReportLeftOut does, once per file.
                if (myReportedModels.insert(path).second)
                    myLeftOutLines.push_back(record.Describe("key \"" + key + "\": " + lost));
                record.myLeftOut.insert_or_assign(std::move(key), std::move(lost));
                continue;
            }

            if (key == "animodel")
            {
                AnimatedModelRecord animated;
                // Texture overrides go only to meshes that have a texture set; the loop stops at
                // whichever of the two counts is smaller.
                animated.GetInstance() = factory.GetAnimatedModelInstance(path);
                animated.GetInstance().SetTransform(record.myTransform);
                // Without joints the instance gets no model; without a clip the player has none.
                if (animated.GetInstance().GetModel())
                    animated.GetPlayer() = factory.GetAnimationPlayer(path, animated.GetInstance().GetModel());
                if (!animated.GetInstance().GetModel() || !animated.GetPlayer().GetAnimation())
                {
                    // Unlike a missing file, an animated model with no skeleton or clip stops the
                    // whole conversion with a ContentError.
                    throw ContentError(record.Describe("key \"animodel\": the model \"" + path +
                                                       "\" has no skeleton or no animation to play"));
                }
                const std::size_t meshCount = animated.GetInstance().GetModel()->GetMeshes().size();
                Kiln::TextureSets& sets = animated.GetInstance().GetTextureSets();
                for (std::size_t mesh = 0; mesh < meshCount && mesh < sets.size(); ++mesh)
                    OverrideTextures(model, sets[mesh]);
                converted = std::move(animated);
            }
            else
            {
                Kiln::ModelInstance instance = factory.GetModelInstance(path);
                instance.SetTransform(record.myTransform);
                const std::size_t meshCount = instance.GetModel()->GetMeshes().size();
                Kiln::TextureSets& sets = instance.GetTextureSets();
                for (std::size_t mesh = 0; mesh < meshCount && mesh < sets.size(); ++mesh)
                    OverrideTextures(model, sets[mesh]);
                converted = std::move(instance);
            }
        }
        else
        {
            // "Scene", "Animation Clip", "Pose" and untyped properties are not for the game.
            continue;
        }
        // insert_or_assign lets a later property with the same key replace an earlier one.
        record.myProperties.insert_or_assign(std::move(key), std::move(converted));
    }
    return record;
}
