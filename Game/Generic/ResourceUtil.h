#pragma once
// Copies of engine objects that keep their source's name (the engine gives a
// copy the source's name and a clone suffix).
#include "Game/Base/Errors.h"
#include "Game/Base/TypeName.h"
#include "ScriptApi/Object.h"

namespace Game
{
struct ResourceUtil
{
    // A null source is the argument error of the engine's instantiate.
    template <class T>
    static OrvanEngine::Ref<T> InstantiateKeepName(const OrvanEngine::Ref<T>& source)
    {
        return InstantiateKeepNameAs<T>(OrvanEngine::Ref<OrvanEngine::Object>(source.Get()));
    }
    // The copy as a T (another type: the invalid-cast error).
    template <class T>
    static OrvanEngine::Ref<T> InstantiateKeepNameAs(const OrvanEngine::Ref<OrvanEngine::Object>& source)
    {
        OrvanEngine::Ref<OrvanEngine::Object> copy = OrvanEngine::Object::Instantiate(source);
        OrvanEngine::Ref<T> typed = CastTo<T>(copy, TypeNameOf<T>());
        if (typed)
            typed->set_name(source->get_name());
        return typed;
    }
};
} // namespace Game
