/*
 * Turns a definition file into an ObjectDefinition. LoadObjectDefinition takes the name from the
 * path's stem, reads and parses the file under the game assets folder, and passes the document to
 * ReadObjectDefinition. That function reads the parent name and then hands each element of
 * "properties" to ReadPropertyDefinition. Every key is read inside a context naming it, and each
 * property inside one from impl::PropertyContext. Any failure is rethrown nested in an error that
 * names the file.
 */
#include "forge/scene/ObjectDefinition.h"

#include "forge/properties/JsonReading.h"
#include "forge/scene/GameAssetsRoot.h"
#include "forge/stringRegistry/StringRegistry.h"

#include "Platform/runtime/Paths.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace Kiln
{
    namespace
    {
        StringId ReadOptionalText(const nlohmann::json& anElement, const char* aKey)
        {
            // An absent key is read as empty text instead of raising; a present key that is not a
            // string raises the library's type error.
            return impl::InternJsonText(anElement.value(aKey, std::string()));
        }

        // Reads one key of anElement, naming it in any error.
        template <typename Read>
        decltype(auto) ReadKey(const nlohmann::json& anElement, const char* aKey, Read&& aRead)
        {
            // The reader is handed anElement and aKey back, so one helper such as ReadRequiredText
            // serves any key.
            return impl::WithContext(impl::KeyContext(aKey), [&] { return aRead(anElement, aKey); });
        }

        StringId ReadRequiredText(const nlohmann::json& anElement, const char* aKey)
        {
            return impl::ReadJsonStringId(impl::RequiredMember(anElement, aKey));
        }

        bool ReadRequiredBool(const nlohmann::json& anElement, const char* aKey)
        {
            return impl::ReadJsonBool(impl::RequiredMember(anElement, aKey));
        }

        // The keys are read in this order, so the first missing or mistyped one decides the error.
        PropertyDefinition ReadPropertyDefinition(const nlohmann::json& anElement, const ObjectDefinition& aDefinition)
        {
            if (!anElement.is_object())
            {
                // The library's own type_error 306: the element is at fault, not one key.
                (void)anElement.value("name", 0);
            }
            PropertyDefinition property;
            property.myName = ReadKey(anElement, "name", ReadRequiredText);
            property.myGroup = ReadKey(anElement, "group", ReadOptionalText);
            property.myDescription = ReadKey(anElement, "description", ReadOptionalText);
            // Both flag keys are required, and each true one ors its own bit into myFlags, so a
            // property may be both dynamic and per-instance.
            if (ReadKey(anElement, "is-dynamic", ReadRequiredBool))
            {
                property.myFlags |= PROPERTY_FLAG_DYNAMIC;
            }
            if (ReadKey(anElement, "is-per-instance", ReadRequiredBool))
            {
                property.myFlags |= PROPERTY_FLAG_PER_INSTANCE;
            }
            const StringId typeName = ReadKey(anElement, "type", ReadRequiredText);
            property.myType = PropertyTypeBase::GetPropertyType(typeName);
            if (property.myType == nullptr)
            {
                // Kept without a type (its value stays empty), so the definition's order holds.
                std::fprintf(stderr, "Object definition \"%s\": property \"%s\" has the unknown type \"%s\"\n",
                             aDefinition.myName.GetString(), property.myName.GetString(), typeName.GetString());
                return property;
            }
            // A missing "value" is passed on as a null JSON value.
            const auto value = anElement.find("value");
            property.myValue = impl::WithContext(impl::KeyContext("value"), [&] {
                return Property::CreateFromJson(property.myType, value != anElement.end() ? *value : nlohmann::json());
            });
            return property;
        }
    }

    void ReadObjectDefinition(const nlohmann::json& aDocument, ObjectDefinition& anOut)
    {
        if (!aDocument.is_object())
        {
            // The library's own type_error 306: the whole document is at fault, not one key.
            (void)aDocument.value("parent-object-definition", 0);
        }
        // Read before "properties", so a document without a parent name fails even when its
        // properties are well formed.
        anOut.myParentObjectDefinition = ReadKey(aDocument, "parent-object-definition", ReadRequiredText);
        const auto properties = aDocument.find("properties");
        // With no "properties" key, anOut.myProperties is left as it was.
        if (properties == aDocument.end())
        {
            return;
        }
        impl::WithContext(impl::KeyContext("properties"), [&] {
            std::size_t index = 0;
            for (const nlohmann::json& element : *properties)
            {
                const std::string context = impl::PropertyContext(element, index++);
                // anOut is passed so that the unknown-type warning can name the definition, whose
                // name LoadObjectDefinition set before reading.
                anOut.myProperties.push_back(impl::WithContext(context, [&] { return ReadPropertyDefinition(element, anOut); }));
            }
        });
    }

    void LoadObjectDefinition(ObjectDefinition& anOut, const char* aRelativePath)
    {
        // The stem is taken from the converted path, while myPath keeps the text exactly as given.
        const std::string relative = Plat::Runtime::ToPortableSeparators(aRelativePath);
        anOut.myPath = aRelativePath;
        // The name is set before the file is read, so even a definition whose read fails carries
        // its name.
        anOut.myName = StringRegistry::RegisterOrGetString(std::filesystem::path(relative).stem().string());

        const std::filesystem::path file = Plat::Runtime::ResolveCase(impl::GetGameAssetsPath() / relative);
        try
        {
            // Through the content reader: a FIFO or a device here is refused, never waited on.
            std::istringstream text(impl::ReadContentText(file));
            const nlohmann::json document = impl::ParseJson(text);
            ReadObjectDefinition(document, anOut);
        }
        catch (...)
        {
            // catch (...) wraps every error, the JSON library's included, so a caller can unwrap
            // the nested chain down to the first cause.
            std::throw_with_nested(std::runtime_error("Could not read object definition file \"" + file.string() + "\""));
        }
    }
}
