/*
 * Loads a scene from a folder of per-object JSON files into a Scene. LoadScene finds the scene's
 * ".leveldata" folder under the game assets path and walks it. Each extension-less entry that is
 * not a folder goes through ReadObjectFile, which parses it, and then through ReadSceneObject,
 * which fills a fresh SceneObject from the document. Objects are stored under the index
 * GuidRegistry gives their file name, and myPathCounts tallies objects per path. Errors from inner
 * reads carry the key or property through impl::WithContext, and a file's failure is nested in one
 * naming the file.
 */
#include "forge/scene/SceneSerialize.h"

#include "forge/properties/JsonReading.h"
#include "forge/scene/GameAssetsRoot.h"
#include "forge/scene/GuidRegistry.h"

#include "Platform/runtime/Paths.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace Kiln
{
    namespace fs = std::filesystem;

    namespace
    {
        // Hands the JSON to impl::ReadJsonFloats with a count of 3 and builds the vector from the
        // three floats in array order.
        Vector3<float> ReadVector3(const nlohmann::json& aJson)
        {
            float values[3];
            impl::ReadJsonFloats(aJson, values, 3);
            return {values[0], values[1], values[2]};
        }

        // Sixteen floats in document order go to the Matrix4x4 constructor as one array; how they
        // map to rows and columns is that constructor's rule.
        Matrix4x4<float> ReadMatrix(const nlohmann::json& aJson)
        {
            std::array<float, 16> values;
            impl::ReadJsonFloats(aJson, values.data(), values.size());
            return Matrix4x4<float>(values);
        }

        // "name" and "type" are both required and read in that order, so a property missing both
        // reports "name". Only after the type is found registered is "value" read.
        void ReadProperty(const nlohmann::json& anElement, SceneObject& aRecord)
        {
            if (!anElement.is_object())
            {
                // The library's own type_error 306: the element is at fault, not one key.
                (void)anElement.value("name", 0);
            }
            const StringId name = impl::WithContext(impl::KeyContext("name"), [&] {
                return impl::ReadJsonStringId(impl::RequiredMember(anElement, "name"));
            });
            const StringId typeName = impl::WithContext(impl::KeyContext("type"), [&] {
                return impl::ReadJsonStringId(impl::RequiredMember(anElement, "type"));
            });
            const PropertyTypeBase* type = PropertyTypeBase::GetPropertyType(typeName);
            if (type == nullptr)
            {
                // Every stored property must have a type; one we cannot read is left out.
                std::fprintf(stderr, "Scene object \"%s\": property \"%s\" has the unknown type \"%s\" and is skipped\n",
                             aRecord.myName.c_str(), name.GetString(), typeName.GetString());
                return;
            }
            // An absent "value" is handed to Property::CreateFromJson as a null JSON value, so
            // that function decides what a property without a value means.
            const auto value = anElement.find("value");
            const nlohmann::json& valueJson = value != anElement.end() ? *value : nlohmann::json();
            Property property = impl::WithContext(impl::KeyContext("value"), [&] { return Property::CreateFromJson(type, valueJson); });
            aRecord.myProperties.push_back(SceneObjectProperty{name, type, std::move(property)});
        }

        void ReadProperties(const nlohmann::json& aList, SceneObject& aRecord)
        {
            std::size_t index = 0;
            for (const nlohmann::json& element : aList)
            {
                // The context is built before reading, from the element and its zero-based
                // position, so an error in the third property is tagged with index 2 even when its
                // name cannot be read.
                const std::string context = impl::PropertyContext(element, index++);
                impl::WithContext(context, [&] { ReadProperty(element, aRecord); });
            }
        }

        // myFile is set before any read. On success the caller gets a fully read record; on any
        // failure no record is returned at all.
        std::shared_ptr<SceneObject> ReadObjectFile(const fs::path& aFile)
        {
            auto record = std::make_shared<SceneObject>();
            record->myFile = aFile.string();
            try
            {
                // Through the content reader: a FIFO or a device here is refused, never waited on.
                std::istringstream text(impl::ReadContentText(aFile));
                const nlohmann::json document = impl::ParseJson(text);
                ReadSceneObject(document, *record);
            }
            catch (...)
            {
                // Every exception is caught here, whether it comes from reading the file, parsing
                // it or reading the object. It is rethrown nested inside one that names the file.
                std::throw_with_nested(std::runtime_error("Could not read scene object file \"" + aFile.string() + "\""));
            }
            return record;
        }
    }

    void ReadSceneObject(const nlohmann::json& aDocument, SceneObject& aRecord)
    {
        if (!aDocument.is_object())
        {
            // The library's own type_error 306: the whole document is at fault, not one key.
            (void)aDocument.value("name", std::string());
        }
        // An absent "name" gives "unknown". A present one that is not a string makes the library's
        // value() throw, tagged with the "name" key.
        aRecord.myName = impl::WithContext(impl::KeyContext("name"), [&] { return aDocument.value("name", std::string("unknown")); });
        // An absent "path" is interned as empty text.
        aRecord.SetPath(nullptr, impl::WithContext(impl::KeyContext("path"), [&] {
                            return impl::InternJsonText(aDocument.value("path", std::string()));
                        }));

        // Each present key is read in this order, so the first faulty one decides the error.
        const auto readKey = [&aDocument](const char* aKey, const auto& aRead) {
            if (const auto found = aDocument.find(aKey); found != aDocument.end())
            {
                impl::WithContext(impl::KeyContext(aKey), [&] { aRead(*found); });
            }
        };
        // "transform" is applied first, and the component keys then overwrite parts of it. A
        // document with a matrix and "scale": [2, 2, 2] keeps the matrix's translation and
        // rotation but ends with scale (2, 2, 2).
        readKey("transform", [&](const nlohmann::json& aValue) { aRecord.myTransform = SceneTransform::FromMatrix(ReadMatrix(aValue)); });
        readKey("translation", [&](const nlohmann::json& aValue) { aRecord.myTransform.myTranslation = ReadVector3(aValue); });
        readKey("rotation", [&](const nlohmann::json& aValue) { aRecord.myTransform.myRotation = ReadVector3(aValue); });
        readKey("scale", [&](const nlohmann::json& aValue) { aRecord.myTransform.myScale = ReadVector3(aValue); });
        readKey("object-definition", [&](const nlohmann::json& aValue) { aRecord.myObjectDefinition = impl::ReadJsonStringId(aValue); });
        readKey("properties", [&](const nlohmann::json& aValue) { ReadProperties(aValue, aRecord); });
    }

    bool LoadScene(const char* aScenePath, Scene& anOut)
    {
        // For "levels\Level1.ksc" the name stays as given and myFileName becomes the stem
        // "Level1". The folder searched is then ".../levels/Level1.ksc.leveldata".
        const fs::path fullPath = impl::GetGameAssetsPath() / Plat::Runtime::ToPortableSeparators(aScenePath);
        anOut.myName = aScenePath;
        anOut.myFileName = fullPath.stem().string();
        anOut.myObjects.clear();
        anOut.myPathCounts.clear();

        fs::path folder = fullPath;
        folder += ".leveldata";
        folder = Plat::Runtime::ResolveCase(folder);

        // Only "not found" is tolerated: any other failure to stat the folder throws. A missing
        // folder returns true with the scene already emptied.
        std::error_code error;
        const fs::file_status status = fs::status(folder, error);
        if (error && status.type() != fs::file_type::not_found)
        {
            throw fs::filesystem_error("exists", folder, error);
        }
        if (!fs::exists(status))
        {
            return true;
        }

        fs::directory_iterator entry(folder, error);
        if (error)
        {
            throw fs::filesystem_error("directory_iterator::directory_iterator", folder, error);
        }
        // Advancing with an error code keeps a failed step from throwing mid-loop; the error is
        // checked once after the loop.
        for (; entry != fs::directory_iterator(); entry.increment(error))
        {
            const fs::path& file = entry->path();
            // Only extension-less files are objects; sub-folders are not objects either.
            std::error_code typeError;
            // typeError is not looked at: when the type query fails, is_directory gives false and
            // the entry is read as an object.
            if (file.filename().has_extension() || entry->is_directory(typeError))
            {
                continue;
            }
            // An unreadable object throws out of LoadScene. Objects and counts already stored for
            // earlier files stay in anOut.
            const std::shared_ptr<SceneObject> object = ReadObjectFile(file);
            const std::uint32_t id = GuidRegistry::GetIndex(file.filename().string().c_str());
            ++anOut.myPathCounts[object->GetPath()];
            // The last file read under an id wins.
            anOut.myObjects[id] = object;
            // The default StringId entry goes up once for every file read. This is on top of any
            // count it gets as some object's own path.
            ++anOut.myPathCounts[StringId()];
        }
        // A failed step ends the iteration with the error set.
        if (error)
        {
            throw fs::filesystem_error("directory_iterator::operator++", folder, error);
        }
        return true;
    }
}
