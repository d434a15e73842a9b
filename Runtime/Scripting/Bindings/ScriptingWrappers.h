#pragma once
// Script objects that stand for engine objects: finding or making the one
// wrapper of a native object, mapping script classes to class IDs and back, the
// object search by script type, arrays of wrappers, sending messages by method
// name to script components and finding a script component by class name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Objects/BaseObject.h"

class GameObject;
class MonoBehaviour;

namespace OrvanEngine
{
struct ScriptClass;
class ArrayBase;
class ExceptionObject;
} // namespace OrvanEngine

// 0 for null and for a wrapper whose native object is gone.
InstanceID ScriptingObjectGetInstanceID(const OrvanEngine::ScriptObject* wrapper);
// The cached wrapper, else a new one of the class mapped from the object's class
// ID (walking up the base classes); null for null, for a script component
// without its script instance and for classes without a script class.
OrvanEngine::Ref<OrvanEngine::ScriptObject> GetScriptingObjectFor(Object* native);
// The same for the object of an instance ID (loaded from its file when needed).
OrvanEngine::Ref<OrvanEngine::ScriptObject> ScriptingObjectForInstanceID(InstanceID instanceID);
// The script class that wraps objects of the class ID or its nearest base.
const OrvanEngine::ScriptClass* ScriptingClassForClassID(int32_t classID);
// Connects the wrapper to the native object under the object-table lock; when
// the object meanwhile holds a wrapper, that one is the answer.
OrvanEngine::ScriptObject* AttachScriptingWrapper(OrvanEngine::ScriptObject* wrapper, Object* native);
// The native class a script class stands for (114 for script components and data
// assets), -1 for a class that does not derive from OrvanEngine.Object.
int32_t ScriptingClassToClassID(const OrvanEngine::ScriptClass* klass);

// The loaded objects of a script type (a System.Type object) in a search mode
// (FindObjectsMode); null after its logged errors.
OrvanEngine::Ref<OrvanEngine::ArrayBase> FindAllObjectsOfType(const OrvanEngine::ScriptObject* type, int32_t mode);
// A new array of the element class holding the wrappers of the objects, in order.
OrvanEngine::Ref<OrvanEngine::ArrayBase> CreateScriptingObjectArray(Object* const* objects, size_t count, const OrvanEngine::ScriptClass* elementClass);

// Messages by method name to the script components of game objects; true when
// at least one receiver had the method.
bool SendScriptMessage(GameObject& go, std::string_view methodName, OrvanEngine::ScriptObject* argument);
bool BroadcastScriptMessage(GameObject& go, std::string_view methodName, OrvanEngine::ScriptObject* argument);
bool SendScriptMessageUpwards(GameObject& go, std::string_view methodName, OrvanEngine::ScriptObject* argument);
// Native plugins' named messages reach the script components through these.
void InstallNativeMessageScripting();

// A component by class name: a native component class, else a script class.
OrvanEngine::Ref<OrvanEngine::ScriptObject> GetScriptComponentByName(GameObject& go, std::string_view className);

// The script object of a native record that is not an engine object (an
// operation, a state): kept in a strong handle in the record's slot, made again
// (no constructor) once the handle holds none; its first field, when it is a
// pointer-sized integer, holds the slot's address. Null for a null slot.
OrvanEngine::Ref<OrvanEngine::ScriptObject> GetOrCreateHandleWrapper(uint32_t* slot, const OrvanEngine::ScriptClass* klass);
// A new object whose parameterless constructor ran; a script error it raised is
// logged (instance ID 0) and answers null, since no object outlives its
// failed construction here.
OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateScriptingObjectLoggingException(const OrvanEngine::ScriptClass* klass);

// A script component's script instance, made from its class and connected as
// its wrapper; null for a class that cannot be instantiated.
OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateScriptInstance(MonoBehaviour& behaviour, const OrvanEngine::ScriptClass* klass);
