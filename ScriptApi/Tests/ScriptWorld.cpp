/*
 * Builds one script world for the whole process and cleans up what each test leaves in it.
 * `EnsureScriptWorld` registers native classes, managers, script images and bindings on its first
 * call and does nothing later; the `ScriptWorld` fixture and the tag and layer helpers go through
 * it. `Receiver` components write the messages they get to one static log, which `SetUp` empties
 * and tests compare. `TearDown` drops pending delayed calls before it destroys leftover game
 * objects, while the managers and registrations stay for the next test.
 */
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "ScriptApi/Tests/ScriptWorld.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvanEngine::scripttest
{
// One list for all receivers, derived ones too, so entries from several objects stand in the order
// of delivery.
std::vector<std::string>& Receiver::Log()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

std::string Name(const Ref<Object>& o) { return ToUTF8(o->get_name()); }

static std::string OwnerName(const Receiver& r) { return Name(r.get_gameObject()); }

void Receiver::Record(const char* method) { Log().push_back(OwnerName(*this) + "." + method); }
void Receiver::OnPing() { Log().push_back(OwnerName(*this) + ".OnPing"); }
// `std::to_string` writes a float with six decimals: 1.5 is logged as ".OnNumber 1.500000".
void Receiver::OnNumber(float value) { Log().push_back(OwnerName(*this) + ".OnNumber " + std::to_string(value)); }
void Receiver::OnCount(int32_t value) { Log().push_back(OwnerName(*this) + ".OnCount " + std::to_string(value)); }
void Receiver::OnText(Ref<String> text) { Log().push_back(OwnerName(*this) + ".OnText " + ToUTF8(text)); }
// Notes only that it ran; the two values are not logged.
void Receiver::OnTwo(int32_t, int32_t) { Log().push_back(OwnerName(*this) + ".OnTwo"); }
namespace
{
// Works by recursion, so nested arrays get nested brackets: an array of a boxed 1, the text "a"
// and a null gives "[1 'a' null]". An element of some other kind becomes "?".
std::string DescribeMessageItem(ScriptObject* value)
{
    if (!value)
        return "null";
    if (value->GetScriptClass() == ScriptClassOf<String>())
        return "'" + ToUTF8(Ref<String>(static_cast<String*>(value))) + "'";
    // The cast to the common array base takes arrays whatever their element type, where comparing
    // classes would need one test for each.
    if (auto* array = dynamic_cast<ArrayBase*>(value))
    {
        std::string out = "[";
        for (int32_t i = 0; i < array->Length(); ++i)
            out += (i ? " " : "") + DescribeMessageItem(array->GetObject(i));
        return out + "]";
    }
    // `Unbox` gives an untyped pointer, so the class has to match exactly before the value is read
    // as that type.
    if (value->GetScriptClass() == ScriptTypeOf<int32_t>()->GetClass())
        return std::to_string(*static_cast<int32_t*>(Unbox(value)));
    if (value->GetScriptClass() == ScriptTypeOf<float>()->GetClass())
        return std::to_string(*static_cast<float*>(Unbox(value)));
    return "?";
}
} // namespace
void Receiver::OnItems(Ref<Array<Ref<ScriptObject>>> items) { Log().push_back(OwnerName(*this) + ".OnItems " + DescribeMessageItem(items.Get())); }
// Raises without logging, so a test sees this call by its exception, "boom in" and the object's
// name.
void Receiver::OnExplode() { RaiseArgumentException("boom in %s", OwnerName(*this).c_str()); }
void Receiver::OnSelfDestruct()
{
    // Logged first, because the name is read from the game object that the next statement
    // destroys. Nothing may use this component after that.
    Log().push_back(OwnerName(*this) + ".OnSelfDestruct");
    Object::DestroyImmediate(get_gameObject());
}

void EnsureScriptWorld()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call that came back here from one of the steps below would
    // return at once instead of registering everything twice.
    done = true;
    InitializeScriptingModuleClasses();
    InitializeObjectsModuleClasses();
    // A manager already in the slot is kept; only an empty slot gets a new one.
    if (!GetManagerIfExists(kTagManager))
        SetManager(kTagManager, CreateObjectFromCode<TagManager>());
    if (!GetManagerIfExists(kDelayedCallManager))
        SetManager(kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());

    // The images in the player's order: the core library, the engine's script library, the script API.
    GetCoreLibraryImage();
    RegisterEngineScriptLibraryClasses();
    RegisterOrvanEngineScriptClasses();
    ScriptImageBuilder img = RegisterScriptImage("Test.dll");
    img.Class<Receiver>("Test", "Receiver")
        .Base<MonoBehaviour>()
        .Method("OnPing", &Receiver::OnPing)
        .Method("OnNumber", &Receiver::OnNumber)
        .Method("OnCount", &Receiver::OnCount)
        .Method("OnText", &Receiver::OnText)
        .Method("OnTwo", &Receiver::OnTwo)
        .Method("OnItems", &Receiver::OnItems)
        .Method("OnExplode", &Receiver::OnExplode)
        .Method("OnSelfDestruct", &Receiver::OnSelfDestruct)
        .Method("OnMouseDown", &Receiver::OnMouseDown)
        .Method("OnMouseDrag", &Receiver::OnMouseDrag)
        .Method("OnMouseUp", &Receiver::OnMouseUp)
        .Method("OnMouseUpAsButton", &Receiver::OnMouseUpAsButton)
        .Method("OnMouseEnter", &Receiver::OnMouseEnter)
        .Method("OnMouseOver", &Receiver::OnMouseOver)
        .Method("OnMouseExit", &Receiver::OnMouseExit);
    img.Class<LoudReceiver>("Test", "LoudReceiver").Base<Receiver>();
    img.Class<NamedLikeTransform>("Test", "Transform").Base<MonoBehaviour>();

    GetCoreScriptingClasses();
    InstallBindingObjectHooks();
    InstallScriptBehaviourHooks();
    // As the player: transfers make wrappers for the objects they reference.
    SetScriptingObjectForNativeProvider(&GetScriptingObjectFor);
    RegisterBehaviourBindings();
    RegisterTimeBindings();   // coroutine waits read the clocks
    RegisterComponentBindings();
    RegisterGameObjectBindings();
    RegisterObjectBindings();
    RegisterScriptableObjectBindings();
}

void DefineTag(uint32_t number, const std::string& name)
{
    EnsureScriptWorld();
    // The manager is used without a null check, which relies on the call above having filled the
    // slot.
    static_cast<TagManager*>(GetManagerIfExists(kTagManager))->RegisterTag(number, core::string(name.c_str()));
}

void NameEngineLayer(int32_t index, const std::string& name)
{
    EnsureScriptWorld();
    TagManager* tags = static_cast<TagManager*>(GetManagerIfExists(kTagManager));
    // User layers run from `kFirstUserLayer` up to but not including `kLayerCount`; an index
    // outside that range is ignored without a message.
    if (!tags || index < TagManager::kFirstUserLayer || index >= TagManager::kLayerCount)
        return;
    const core::string text(name.c_str());
    // Both the slot and the name must be free, a negative index meaning that the name is unknown.
    // Repeating a call therefore changes nothing, and a name given earlier in the process stays.
    if (tags->LayerIndexToName(index).empty() && tags->LayerNameToIndex(text) < 0)
        tags->RegisterLayer(static_cast<uint32_t>(index), text);
}

void RunDelayedCalls() { GetDelayedCallManager().Update(kRunDynamicFrameRate); }

size_t PendingDelayedCallCount() { return GetDelayedCallManager().GetCalls().GetCallCount(); }

::GameObject* NativeGameObject(const Ref<OrvanEngine::GameObject>& go)
{
    // Needs a non-null reference: the wrapper is dereferenced unchecked.
    return static_cast<::GameObject*>(go.Get()->GetCachedNative());
}

void ScriptWorld::SetUp()
{
    EnsureScriptWorld();
    Receiver::Log().clear();
}

void ScriptWorld::TearDown()
{
    // Goes first, so that no call scheduled by the test is still waiting when its objects are
    // destroyed.
    GetDelayedCallManager().ClearAll();
    // Holds IDs and not pointers, because destroying one object can take others in the list with
    // it. Each ID is looked up again just before use, and one that finds nothing is skipped.
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindLoadedInstanceIDsOfClass(ClassID(GameObject), ids);
    for (InstanceID id : ids)
    {
        ::Object* o = FindObjectByInstanceID(id);
        if (!o || o->IsPersistent())
            continue;
        ::Transform* t = static_cast<::GameObject*>(o)->GetTransform();
        // Only roots are destroyed here; a child goes with its root. With A the parent of B, B is
        // passed over if it comes first, and its ID finds nothing if A came first.
        if (!t || !t->GetParent())
            DestroyObjectChecked(o);
    }
}
} // namespace OrvanEngine::scripttest
