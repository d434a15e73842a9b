#include "ScriptApi/Tests/TestAnimator.h"

#include <cmath>

#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Tests/TestInternalCalls.h"

namespace
{
class TestNativeAnimator : public Behaviour
{
    ORVAN_DECLARE_OBJECT_AS(TestNativeAnimator, Behaviour, Animator)
public:
    TestNativeAnimator(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Kept as an ID and not as a pointer, so the getter looks the controller up afresh on each
    // read. It is 0 until one is set.
    InstanceID controller = 0;

protected:
    ~TestNativeAnimator() override {}
};

class TestNativeAnimatorController : public NamedObject
{
    ORVAN_DECLARE_OBJECT_AS(TestNativeAnimatorController, NamedObject, AnimatorController)
public:
    TestNativeAnimatorController(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

protected:
    ~TestNativeAnimatorController() override {}
};

// The count passed below is written by hand and must match the rows.
const ClassImplementation kTestAnimatorClasses[] = {
    {ClassID(Animator), &RegisterClassDescriptor<TestNativeAnimator>, nullptr, nullptr, nullptr},
    {ClassID(AnimatorController), &RegisterClassDescriptor<TestNativeAnimatorController>, nullptr, nullptr, nullptr},
};
void AddTestAnimatorClassesAtStart(void*) { AddClassImplementations(kTestAnimatorClasses, 2); }
StaticInitCleanupEntry s_TestAnimatorClasses(&AddTestAnimatorClassesAtStart, nullptr, 0);
} // namespace

namespace OrvanEngine::scripttest
{
namespace
{
std::string AnimatorArg(int32_t v) { return std::to_string(v); }
std::string AnimatorArg(bool v) { return v ? "true" : "false"; }
// Shortens the six fixed decimals so that expected lines stay readable: 0.25 goes from "0.250000"
// to "0.25", and 2 from "2.000000" to "2." to "2". Values too small for six decimals read as zero.
std::string AnimatorArg(float v)
{
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    std::string s = std::to_string(v);
    // The decimal point stops the trimming, so the zeros of a whole number survive: "10.000000"
    // becomes "10." and then "10".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}
std::string AnimatorArg(const String* s) { return s ? s->ToUTF8() : "null"; }

// Appends the arguments from left to right, a space before each: SetFloatID with 3 and 0.5f gives
// "SetFloatID 3 0.5".
template <class... A>
void RecordAnimatorCall(const char* call, A... args)
{
    std::string line = call;
    ((line += " " + AnimatorArg(args)), ...);
    TestAnimatorCalls().push_back(line);
}

// The comma operator records first and then yields the fixed answer, whatever the ID. The animator
// itself is not recorded, so calls on two animators look alike in the list.
float GetFloatStandIn(const ScriptObject*, int32_t id) { return RecordAnimatorCall("GetFloatID", id), 0.5f; }
void SetFloatStandIn(ScriptObject*, int32_t id, float v) { RecordAnimatorCall("SetFloatID", id, v); }
bool GetBoolStandIn(const ScriptObject*, int32_t id) { return RecordAnimatorCall("GetBoolID", id), true; }
void SetBoolStandIn(ScriptObject*, int32_t id, bool v) { RecordAnimatorCall("SetBoolID", id, v); }
int32_t GetIntegerStandIn(const ScriptObject*, int32_t id) { return RecordAnimatorCall("GetIntegerID", id), 7; }
void SetIntegerStandIn(ScriptObject*, int32_t id, int32_t v) { RecordAnimatorCall("SetIntegerID", id, v); }
// The string and ID forms record different names, so a test can tell which one the script side
// chose.
void SetTriggerStringStandIn(ScriptObject*, const String* name) { RecordAnimatorCall("SetTriggerString", name); }
void SetTriggerIDStandIn(ScriptObject*, int32_t id) { RecordAnimatorCall("SetTriggerID", id); }
void ResetTriggerStringStandIn(ScriptObject*, const String* name) { RecordAnimatorCall("ResetTriggerString", name); }
void ResetTriggerIDStandIn(ScriptObject*, int32_t id) { RecordAnimatorCall("ResetTriggerID", id); }
void PlayStandIn(ScriptObject*, int32_t hash, int32_t layer, float t) { RecordAnimatorCall("Play", hash, layer, t); }
// Here the duration comes before the layer, so the line reads hash, duration, layer, time.
void CrossFadeStandIn(ScriptObject*, int32_t hash, float duration, int32_t layer, float t) { RecordAnimatorCall("CrossFade", hash, duration, layer, t); }
// Writes just two fields of the caller's struct; the others keep what the caller put there.
void GetStateInfoStandIn(const ScriptObject*, int32_t layer, AnimatorStateInfo* info)
{
    RecordAnimatorCall("GetCurrentAnimatorStateInfo", layer);
    info->m_FullPath = 11;
    info->m_Loop = 1;
}
// Gives 42 for every name, so later calls by ID cannot be told apart by name; the recorded line
// still holds the name.
int32_t StringToHashStandIn(const String* name) { return RecordAnimatorCall("StringToHash", name), 42; }
Ref<ScriptObject> GetControllerStandIn(const ScriptObject* self)
{
    return ScriptingObjectForInstanceID(binding::NativeOf<TestNativeAnimator>(self).controller);
}
void SetControllerStandIn(ScriptObject* self, const ScriptObject* controller)
{
    binding::NativeOf<TestNativeAnimator>(self).controller = ScriptingObjectGetInstanceID(controller);
}
} // namespace

void EnsureTestAnimator()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    StandInForInternalCall("OrvanEngine.Animator::GetFloatID", &GetFloatStandIn);
    StandInForInternalCall("OrvanEngine.Animator::SetFloatID", &SetFloatStandIn);
    StandInForInternalCall("OrvanEngine.Animator::GetBoolID", &GetBoolStandIn);
    StandInForInternalCall("OrvanEngine.Animator::SetBoolID", &SetBoolStandIn);
    StandInForInternalCall("OrvanEngine.Animator::GetIntegerID", &GetIntegerStandIn);
    StandInForInternalCall("OrvanEngine.Animator::SetIntegerID", &SetIntegerStandIn);
    StandInForInternalCall("OrvanEngine.Animator::SetTriggerString", &SetTriggerStringStandIn);
    StandInForInternalCall("OrvanEngine.Animator::SetTriggerID", &SetTriggerIDStandIn);
    StandInForInternalCall("OrvanEngine.Animator::ResetTriggerString", &ResetTriggerStringStandIn);
    StandInForInternalCall("OrvanEngine.Animator::ResetTriggerID", &ResetTriggerIDStandIn);
    StandInForInternalCall("OrvanEngine.Animator::Play", &PlayStandIn);
    StandInForInternalCall("OrvanEngine.Animator::CrossFade", &CrossFadeStandIn);
    StandInForInternalCall("OrvanEngine.Animator::GetCurrentAnimatorStateInfo", &GetStateInfoStandIn);
    StandInForInternalCall("OrvanEngine.Animator::StringToHash", &StringToHashStandIn);
    StandInForInternalCall("OrvanEngine.Animator::get_runtimeAnimatorController", &GetControllerStandIn);
    StandInForInternalCall("OrvanEngine.Animator::set_runtimeAnimatorController", &SetControllerStandIn);
}

// Returned by reference, so callers can clear the list as well as read it.
std::vector<std::string>& TestAnimatorCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// The native asset and its wrapper are made separately and then tied together; the destroy
// function below finds the native one through that tie.
Ref<RuntimeAnimatorController> MakeTestAnimatorController()
{
    ::Object* native = CreateObjectFromCode<TestNativeAnimatorController>();
    Ref<RuntimeAnimatorController> controller = New<RuntimeAnimatorController>();
    AttachScriptingWrapper(controller.Get(), native);
    return controller;
}

// Does nothing for an empty reference or a wrapper without a native object.
void DestroyTestAnimatorController(const Ref<RuntimeAnimatorController>& controller)
{
    if (::Object* native = controller ? controller->GetCachedNative() : nullptr)
        DestroyObject(native);
}
} // namespace OrvanEngine::scripttest
