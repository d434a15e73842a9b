#pragma once
// Adding, removing and destroying components and game objects by the engine's
// rules, and the small game-object queries beside them.
#include <cstdint>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/GameObject/GameObject.h"

class Transform;

// Checked addition: the component (and the components it requires) or null,
// with the refusal in error when one is wanted.
Orvan::Component* AddComponent(GameObject& go, int32_t classID, void* scriptClass = nullptr, core::string* error = nullptr);
Orvan::Component* AddComponentByName(GameObject& go, const char* name, core::string* error = nullptr);
// Adds each named component of the null-terminated list; failures are logged.
void AddComponentsByName(GameObject& go, const char* const* names);
Orvan::Component* AddComponentUnchecked(GameObject& go, int32_t classID, void* scriptClass, core::string* error);
bool CanRemoveComponent(Orvan::Component& component, core::string* error);

// A new active game object with the named components (list ends with null).
GameObject* CreateGameObjectWithComponents(const char* name, const char* const* componentNames);
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags, const char* const* componentNames);
GameObject* CreateGameObjectFromScript(const char* nameOrNull);
// Adds a component by script type (null: a type without script class); failures are logged.
Orvan::Component* AddComponentFromScript(GameObject& go, void* scriptClass);

// Immediate destruction by the rules; force skips the dependency check.
void DestroyObjectChecked(Object* object, bool force = false);
void DestroyGameObjectHierarchy(GameObject& go);

// Queries.
core::string GetSceneHierarchyPath(Object* object);
core::string DescribeSceneHierarchyPath(Object* object);
Transform* GetTransformOfObject(Object* object);
Orvan::Component* FindComponentInParents(GameObject& go, int32_t classID);
core::string DescribeObject(Object* object);
// The first enabled camera of an active game object tagged "MainCamera" (tag 5).
Orvan::Component* FindMainCamera();
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);

// Scripting seams: the script class's name for messages and descriptions, and
// the class test of script components. Installed by the scripting layer.
struct ScriptClassHooks
{
    const char* (*className)(void* scriptClass) = nullptr;          // "Name"
    const char* (*fullClassName)(void* scriptClass) = nullptr;      // "Namespace.Name"
    bool (*isSubclassOf)(void* scriptClass, void* baseClass) = nullptr;
    // Whether the script class is the script component base itself, or derives from it.
    bool (*isScriptComponentBase)(void* scriptClass) = nullptr;
    bool (*derivesFromScriptComponentBase)(void* scriptClass) = nullptr;
    // The class attributes that govern adding: the class in the ancestry that allows one
    // component per game object (or null), and the classes the class requires.
    void* (*parentDisallowingMultiple)(void* scriptClass) = nullptr;
    void (*requiredComponents)(void* scriptClass, dynamic_array<void*>& out) = nullptr;
};
void SetScriptClassHooks(const ScriptClassHooks& hooks);
const ScriptClassHooks& GetScriptClassHooks();
Orvan::Component* FindComponentOfClassOrScript(GameObject& go, int32_t classID, void* scriptClass);
