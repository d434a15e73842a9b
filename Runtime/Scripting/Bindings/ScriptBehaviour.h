#pragma once
// The scripting half of script components: giving a MonoBehaviour its script
// class and instance, delivering its engine callbacks in the engine's order,
// its coroutines and its delayed invokes.
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Objects/BaseObject.h"

class MonoBehaviour;
class MonoScriptCache;

namespace OrvanEngine
{
struct ScriptClass;
struct ScriptMethod;
} // namespace OrvanEngine

// Installs the behaviour hooks on the native class (once, at start-up).
void InstallScriptBehaviourHooks();

// Sets m_Script and rebuilds the instance from that script asset's class.
void SetBehaviourScript(MonoBehaviour& behaviour, InstanceID scriptID);
// Gives the behaviour the class (through its loaded script asset when there is
// one); an existing script object is attached instead of a new one.
void SetBehaviourScriptClass(MonoBehaviour& behaviour, const OrvanEngine::ScriptClass* klass, OrvanEngine::ScriptObject* existing = nullptr);
const OrvanEngine::ScriptClass* GetBehaviourScriptClass(const MonoBehaviour& behaviour);
MonoScriptCache* GetBehaviourClassCache(const MonoBehaviour& behaviour);
// The class cache's kind, -1 without one.
int GetBehaviourScriptKind(const MonoBehaviour& behaviour);
std::string GetBehaviourScriptFullClassName(const MonoBehaviour& behaviour);

// ---- image methods

// Script components with an image method filter the image of the Camera on
// their game object. The camera layer keeps the filters; these hooks are its
// side, installed once (until then nothing registers).
struct ScriptImageFilterHooks
{
    void (*add)(MonoBehaviour& behaviour, bool afterOpaque, bool transformsToLDR) = nullptr;
    void (*remove)(MonoBehaviour& behaviour) = nullptr;
};
void SetScriptImageFilterHooks(const ScriptImageFilterHooks& hooks);
// Whether the behaviour's class has the image method, and the method's two markers.
bool GetScriptImageFilterFlags(const MonoBehaviour& behaviour, bool& afterOpaque, bool& transformsToLDR);
// The filter itself: the behaviour's pending Start, then its image method with
// the two textures (null destination: the screen). A script exception is logged.
void CallScriptImageFilter(MonoBehaviour& behaviour, ::Object* source, ::Object* destination);

// ---- audio filters

// Script components with an audio-filter method become units of the audio
// module; these hooks are its side (until installed nothing is told).
struct ScriptAudioFilterHooks
{
    void (*setEnabled)(MonoBehaviour& behaviour, bool enabled) = nullptr;
    void (*cleanup)(MonoBehaviour& behaviour) = nullptr;
};
void SetScriptAudioFilterHooks(const ScriptAudioFilterHooks& hooks);
bool HasScriptAudioFilter(const MonoBehaviour& behaviour);
// The filter method with the sample array and the channel count; false when it
// raised (the exception is logged) or there is no method or script object.
bool CallScriptAudioFilter(MonoBehaviour& behaviour, OrvanEngine::ScriptObject* samples, int32_t channels);

// ---- immediate-mode GUI

// Script components with an OnGUI method join the GUI module's list while they
// are added to the managers; without these hooks (no GUI module) nothing joins.
struct ScriptGUIHooks
{
    void (*add)(MonoBehaviour& behaviour) = nullptr;
    void (*remove)(MonoBehaviour& behaviour) = nullptr;
};
void SetScriptGUIHooks(const ScriptGUIHooks& hooks);
// The behaviour's OnGUI method after its pending Start has run; null without a
// script object or OnGUI, or when Start took the script object away.
const OrvanEngine::ScriptMethod* PrepareBehaviourGUI(MonoBehaviour& behaviour);

// Asset templates of animator state behaviours receive no engine callbacks.
bool IsBehaviourSkipped(const MonoBehaviour& behaviour);
// The script instance, null when there is none or it no longer points back.
OrvanEngine::ScriptObject* GetBehaviourInstance(const MonoBehaviour& behaviour);

// A parameterless method of the name (instance or static, base classes searched)
// called without arguments; false when there is none.
bool CallBehaviourMethodByName(MonoBehaviour& behaviour, std::string_view name);
// Calls the method with the optional argument; an enumerator it returns runs as
// a coroutine of the behaviour. The coroutine's handle record, or null.
struct CoroutineRecord;
CoroutineRecord* CallMethodOrStartCoroutine(MonoBehaviour& behaviour, const OrvanEngine::ScriptMethod& method, OrvanEngine::ScriptObject* argument);

// ---- coroutines

// The engine's side of an asynchronous operation a coroutine can wait for.
class CoroutineWaitableOperation
{
public:
    typedef int (*Continue)(::Object* behaviour, void* userData);
    typedef void (*Cleanup)(void* userData);
    virtual bool IsDone() const = 0;
    virtual bool HasCoroutineCallback() const = 0;
    // Called once the operation is done (behaviour null when it went away).
    virtual void SetCoroutineCallback(Continue function, InstanceID behaviour, void* userData, Cleanup cleanup) = 0;
    virtual void ClearCoroutineCallback() = 0;
    virtual void Retain() = 0;
    virtual void Release() = 0;

protected:
    virtual ~CoroutineWaitableOperation() = default;
};

// Runs the first step now; null when the coroutine ended in it or could not start.
CoroutineRecord* CreateCoroutine(MonoBehaviour& behaviour, OrvanEngine::ScriptObject* enumerator, const OrvanEngine::ScriptMethod* method);
OrvanEngine::Ref<OrvanEngine::ScriptObject> WrapCoroutineInHandle(CoroutineRecord* record);
void StopCoroutineByName(MonoBehaviour& behaviour, std::string_view name);
void StopCoroutineByEnumerator(MonoBehaviour& behaviour, OrvanEngine::ScriptObject* enumerator);
void StopCoroutineRecord(MonoBehaviour& behaviour, CoroutineRecord* record);
void StopAllCoroutines(MonoBehaviour& behaviour);
// The script handle's finaliser.
void ReleaseCoroutineFromScript(CoroutineRecord* record);
size_t CountCoroutines(MonoBehaviour& behaviour);

// ---- delayed invokes

// Raises OrvanException for a bad rate (above 0.00001 or exactly 0 is good).
void InvokeBehaviourMethodDelayed(MonoBehaviour& behaviour, std::string_view name, float time, float repeatRate);
// An empty name with all true matches every invoke of the behaviour.
void CancelBehaviourInvoke(MonoBehaviour& behaviour, std::string_view name, bool all);
bool IsBehaviourInvoking(MonoBehaviour& behaviour, std::string_view name, bool all);

void RegisterBehaviourBindings();

// ---- script data assets (script components without a game object)

// A new data asset of the class, reset and awoken when asked; its script object,
// null when none could be made (the reason is logged).
OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateScriptableObjectFromType(const OrvanEngine::ScriptClass* klass, bool awake);
// The same for the class of the loaded script asset of that class name.
OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateScriptableObjectWithName(std::string_view className);
// A data-asset object made by script code without CreateInstance gets its
// native holder (with a warning); one that has it already is left alone.
void CreateNativeForScriptableObject(OrvanEngine::ScriptObject* instance);
void RegisterScriptableObjectBindings();
