#include "ScriptApi/ScriptApiClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/ValueTypeClasses.h"

namespace OrvanEngine
{
namespace
{
// The engine makes wrappers for its own game objects: no new native one.
ScriptObject* CreateGameObjectWrapper() { return new GameObject(GameObject::ForNative{}); }
} // namespace

void RegisterOrvanEngineScriptClasses()
{
    ScriptImageBuilder img = RegisterScriptImage(kEngineImageName);
    img.Class<Object>("OrvanEngine", "Object");
    img.Class<Component>("OrvanEngine", "Component").Base<Object>();
    img.Class<Behaviour>("OrvanEngine", "Behaviour").Base<Component>();
    img.Class<MonoBehaviour>("OrvanEngine", "MonoBehaviour").Base<Behaviour>();
    img.Class<Transform>("OrvanEngine", "Transform").Base<Component>();
    img.Class<GameObject>("OrvanEngine", "GameObject").Base<Object>().Get().create = &CreateGameObjectWrapper;
    RegisterValueTypeScriptClasses(img);
}
} // namespace OrvanEngine
