#pragma once
// Component look-ups by script type: on a game object, its descendants or its
// ancestors; the first match, an array of matches, or a result list filled in.
#include "Platform/ScriptRuntime/ScriptObject.h"

class GameObject;
namespace Orvan
{
class Component;
}

namespace OrvanEngine
{
struct ScriptClass;
class ArrayBase;
} // namespace OrvanEngine

struct ComponentQuery
{
    GameObject* gameObject = nullptr;
    const OrvanEngine::ScriptObject* type = nullptr;   // a System.Type object
    OrvanEngine::ScriptObject* resultList = nullptr;   // a List`1, or null
    bool recursive = false;            // the descendants (or, with reverse, the ancestors) too
    bool reverse = false;
    bool firstOnly = false;
    bool includeInactive = false;
    bool useSearchTypeAsArrayType = false;
};

// The first component's wrapper (firstOnly), the array of matches, or null after
// filling the result list. A null type raises ArgumentException.
OrvanEngine::Ref<OrvanEngine::ScriptObject> RunComponentQuery(const ComponentQuery& query);
// The first component of the type on the game object alone, or null.
OrvanEngine::Ref<OrvanEngine::ScriptObject> GetComponentFastPath(GameObject& go, const OrvanEngine::ScriptObject* type);
