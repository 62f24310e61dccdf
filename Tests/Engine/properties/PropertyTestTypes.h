/*
 * Aliases name scene asset types held in copy-on-write wrappers; TypeOf gives the address of a
 * type's shared descriptor, and Id interns text, returning the same id for the same text.
 */
#pragma once
// The value types and registry lookups that the property suites share.
#include "forge/properties/Property.h"
#include "forge/stringRegistry/StringRegistry.h"

namespace PropertyTest
{
    using ModelValue = Kiln::CopyOnWriteWrapper<Kiln::SceneModel>;
    using SpriteValue = Kiln::CopyOnWriteWrapper<Kiln::SceneSprite>;
    using SceneValue = Kiln::CopyOnWriteWrapper<Kiln::SceneReference>;
    using ClipValue = Kiln::CopyOnWriteWrapper<Kiln::AnimationClipReference>;

    template <typename T>
    const Kiln::PropertyTypeBase* TypeOf()
    {
        return &Kiln::PropertyType<T>::GetInstance();
    }

    inline Kiln::StringId Id(const char* aText) { return Kiln::StringRegistry::RegisterOrGetString(aText); }
}
