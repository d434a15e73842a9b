// The engine's call of a state machine behaviour's message: the short and the long form
// are called with the animator, the state or the machine's hash, the layer and the
// controller playable; a method of any other parameters is never called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/StateMachineBehaviours.h"
#include "Runtime/Director/DirectorScheduler.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Player/AnimatorScriptBindings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/PlayableBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/StateMachineBehaviour.h"

namespace
{
namespace se = OrvanEngine;
using se::Ref;
using AnimatorPlayableHandle = se::Experimental::Director::AnimatorControllerPlayable;

// What a behaviour's message was handed.
struct Heard
{
    // Names the class whose method ran, so a call that reached the wrong method shows up in the
    // comparison.
    std::string by;
    bool animator = false;
    int32_t fullPath = 0;
    // The layer for a state message, the machine's path hash for a machine message.
    int32_t index = 0;
    bool playable = false;
};
// Filled by the behaviours below and cleared by the test before each case. It is global because
// the script methods have no way to reach the fixture.
std::vector<Heard> g_Heard;
const ::Animator* g_ExpectedAnimator = nullptr;
// Set by SetUp from the fixture's playable, for LongForm to compare with what it is handed.
se::Experimental::Director::Playable g_ExpectedHandle;

// The script side receives a wrapper, so identity is checked through the native pointer it caches.
// A null reference counts as the wrong animator.
bool IsTheAnimator(const Ref<se::Animator>& a) { return a && a->GetCachedNative() == g_ExpectedAnimator; }

// Takes the three common arguments. It has no playable parameter, so it records false there.
class ShortForm : public se::StateMachineBehaviour
{
public:
    void OnStateEnter(Ref<se::Animator> a, se::AnimatorStateInfo info, int32_t layer) { g_Heard.push_back({"short", IsTheAnimator(a), info.m_FullPath, layer, false}); }
};
class LongForm : public se::StateMachineBehaviour
{
public:
    void OnStateEnter(Ref<se::Animator> a, se::AnimatorStateInfo info, int32_t layer, AnimatorPlayableHandle p)
    {
        // Both pointer and version have to match: a handle with the same pointer but another
        // version refers to a different use of that slot.
        g_Heard.push_back({"long", IsTheAnimator(a), info.m_FullPath, layer, p.handle.m_Ptr == g_ExpectedHandle.m_Ptr && p.handle.m_Version == g_ExpectedHandle.m_Version});
    }
};
// A machine message carries a hash in place of a state and a layer, so fullPath stays 0 and the
// hash goes into index.
class MachineForm : public se::StateMachineBehaviour
{
public:
    void OnStateMachineEnter(Ref<se::Animator> a, int32_t hash) { g_Heard.push_back({"machine", IsTheAnimator(a), 0, hash, false}); }
};
// Has the same name and number of parameters as the short form, so only a check of the second
// parameter's type can rule it out.
class LayerAsState : public se::StateMachineBehaviour
{
public:
    void OnStateEnter(Ref<se::Animator>, int32_t, int32_t) { g_Heard.push_back({"int state"}); }
};
// Differs from the short form in the last parameter alone; an int layer must not be converted to
// fit it.
class FloatLayer : public se::StateMachineBehaviour
{
public:
    void OnStateEnter(Ref<se::Animator>, se::AnimatorStateInfo, float) { g_Heard.push_back({"float layer"}); }
};
// The types it has are right but the layer is missing, so this one is ruled out by the count.
class TwoOnly : public se::StateMachineBehaviour
{
public:
    void OnStateEnter(Ref<se::Animator>, se::AnimatorStateInfo) { g_Heard.push_back({"two"}); }
};
// Has a method, though not one with the name of the message.
class Quiet : public se::StateMachineBehaviour
{
public:
    void Update() {}
};

const se::ScriptClass* BehaviourClass(const char* name)
{
    // The static's initialiser registers the image on the first call only; later calls go straight
    // to the lookup. The tests get here through Behaviour(), after SetUp has registered the engine
    // classes that serve as bases.
    static const bool s_Registered = [] {
        se::ScriptImageBuilder img = se::RegisterScriptImage("OrvanBehaviourTests.dll");
        img.Class<ShortForm>("BehaviourTest", "ShortForm").Base<se::StateMachineBehaviour>().Method("OnStateEnter", &ShortForm::OnStateEnter);
        img.Class<LongForm>("BehaviourTest", "LongForm").Base<se::StateMachineBehaviour>().Method("OnStateEnter", &LongForm::OnStateEnter);
        img.Class<MachineForm>("BehaviourTest", "MachineForm")
            .Base<se::StateMachineBehaviour>()
            .Method("OnStateMachineEnter", &MachineForm::OnStateMachineEnter);
        img.Class<LayerAsState>("BehaviourTest", "LayerAsState").Base<se::StateMachineBehaviour>().Method("OnStateEnter", &LayerAsState::OnStateEnter);
        img.Class<FloatLayer>("BehaviourTest", "FloatLayer").Base<se::StateMachineBehaviour>().Method("OnStateEnter", &FloatLayer::OnStateEnter);
        img.Class<TwoOnly>("BehaviourTest", "TwoOnly").Base<se::StateMachineBehaviour>().Method("OnStateEnter", &TwoOnly::OnStateEnter);
        img.Class<Quiet>("BehaviourTest", "Quiet").Base<se::StateMachineBehaviour>().Method("Update", &Quiet::Update);
        return true;
    }();
    (void)s_Registered;
    return se::FindClassInImage(se::FindScriptImage("OrvanBehaviourTests.dll"), "BehaviourTest", name);
}

class StateMachineBehaviourInvoke : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Class registration lasts for the whole process, so it runs once however many tests use
        // the fixture. The two GameObject lookups avoid registering again what another test in the
        // same program has already set up.
        static const bool s_Ready = [] {
            if (!FindClassInfo(ClassID(GameObject)))
                InitializeObjectsModuleClasses();
            InitializeAnimationModuleClasses();
            if (!se::FindClassInImage(se::FindScriptImage(se::kEngineImageName), "OrvanEngine", "GameObject"))
                se::RegisterOrvanEngineScriptClasses();
            InstallBindingObjectHooks();
            return true;
        }();
        (void)s_Ready;
        // The scheduler and the graph services are in place before the playable is created, and
        // TearDown removes them only after it is destroyed.
        CreateDirectorScheduler();
        SetPlayableGraphServices(&GetPlayableGraphServicesTable());
        g_Heard.clear();
        m_Animator = CreateObjectFromCode<Animator>();
        g_ExpectedAnimator = m_Animator;
        m_Playable = new AnimatorControllerPlayable;
        g_ExpectedHandle = ScriptPlayableHandleOf(m_Playable);
        // With a zero handle, a long form that was handed an empty playable could still compare
        // equal, so the test stops here.
        ASSERT_NE(g_ExpectedHandle.m_Ptr, 0);
    }
    void TearDown() override
    {
        for (MonoBehaviour* b : m_Behaviours)
            DestroyObject(b);
        DestroyObject(m_Animator);
        DestroyPlayable(m_Playable);
        // The queues are drained after the playable's destruction and while the services and the
        // scheduler still exist.
        GetDirectorScheduler()->DrainQueues();
        SetPlayableGraphServices(nullptr);
        DestroyDirectorScheduler();
        g_ExpectedAnimator = nullptr;
    }
    // A behaviour of the class, as the engine holds one: its native and its script instance.
    MonoBehaviour* Behaviour(const char* className)
    {
        MonoBehaviour* native = CreateObjectFromCode<MonoBehaviour>();
        // TearDown destroys what is listed here, so a test can make as many behaviours as it likes
        // without keeping track of them.
        m_Behaviours.push_back(native);
        se::ScriptObject* instance = ScriptingObjectNew(BehaviourClass(className));
        // Ties the script instance to its native object; the method is looked up on the instance's
        // class, the call is made with the native one.
        AttachScriptingWrapper(instance, native);
        return native;
    }
    // Fills in a complete call that a test can then spoil one field at a time. Layer and hash are
    // both set for either kind of message, with different values (2 and 77), so a method handed
    // the wrong one fails the check.
    StateMachineBehaviourCall Call(MonoBehaviour* behaviour, const char* method, bool stateMessage)
    {
        StateMachineBehaviourCall c;
        c.animator = m_Animator;
        c.playable = m_Playable;
        c.behaviour = behaviour;
        c.method = method;
        c.message = stateMessage ? 1 : 32;
        c.stateMessage = stateMessage;
        // A machine message has no state. The pointer refers to a member of the fixture, so the
        // call must not outlive the test.
        c.state = stateMessage ? &m_State : nullptr;
        c.layer = 2;
        c.stateMachinePathHash = 77;
        return c;
    }

    Animator* m_Animator = nullptr;
    AnimatorControllerPlayable* m_Playable = nullptr;
    // The three values differ, so reading the wrong field cannot pass for the full path, 123.
    se::AnimatorStateInfo m_State{5, 6, 123};
    std::vector<MonoBehaviour*> m_Behaviours;
};
} // namespace

TEST_F(StateMachineBehaviourInvoke, TheTwoFormsAreCalledWithTheirArgumentsAndOtherParametersNever)
{
    struct Case
    {
        const char* behaviour;
        const char* method;
        bool stateMessage;
        BehaviourInvokeResult result;
        std::vector<std::string> heard;
    };
    // The first three rows match a form exactly; the others fail on a parameter type, the count or
    // the name, and must neither run nor be reported as invoked.
    const Case cases[] = {
        {"ShortForm", "OnStateEnter", true, kBehaviourInvoked, {"short"}},
        {"LongForm", "OnStateEnter", true, kBehaviourInvoked, {"long"}},
        {"MachineForm", "OnStateMachineEnter", false, kBehaviourInvoked, {"machine"}},
        {"LayerAsState", "OnStateEnter", true, kBehaviourHasNoMethod, {}},
        {"FloatLayer", "OnStateEnter", true, kBehaviourHasNoMethod, {}},
        {"TwoOnly", "OnStateEnter", true, kBehaviourHasNoMethod, {}},
        {"Quiet", "OnStateEnter", true, kBehaviourHasNoMethod, {}},
        {"MachineForm", "OnStateEnter", true, kBehaviourHasNoMethod, {}},
    };
    for (const Case& c : cases)
    {
        g_Heard.clear();
        // The returned result and the recorded calls are checked separately, which catches a
        // method that ran but was reported as absent, and the reverse.
        EXPECT_EQ(InvokeStateMachineBehaviour(Call(Behaviour(c.behaviour), c.method, c.stateMessage)), c.result) << c.behaviour << " " << c.method;
        std::vector<std::string> by;
        for (const Heard& h : g_Heard)
            by.push_back(h.by);
        EXPECT_EQ(by, c.heard) << c.behaviour << " " << c.method;
        // For rows that expect no call the list is empty and this loop does nothing.
        for (const Heard& h : g_Heard)
        {
            EXPECT_TRUE(h.animator) << c.behaviour;
            if (c.stateMessage)
            {
                EXPECT_EQ(h.fullPath, 123) << c.behaviour;
                EXPECT_EQ(h.index, 2) << c.behaviour << ": the layer";
            }
            else
                EXPECT_EQ(h.index, 77) << c.behaviour << ": the machine's path hash";
        }
    }
    // Relies on the last row of the table being one that calls nothing. If an invoked case is
    // moved to the end, its entry stays in the list and this stops the test.
    ASSERT_EQ(g_Heard.size(), 0u);
    InvokeStateMachineBehaviour(Call(Behaviour("LongForm"), "OnStateEnter", true));
    ASSERT_EQ(g_Heard.size(), 1u);
    // Checked outside the table because the short and machine forms always record false here.
    EXPECT_TRUE(g_Heard[0].playable) << "the long form gets the controller playable's handle";

    // A state message without its state, or a call without an animator, calls nothing.
    g_Heard.clear();
    StateMachineBehaviourCall noState = Call(Behaviour("ShortForm"), "OnStateEnter", true);
    // ShortForm would be called if the state were present, so the null pointer is the only reason
    // for the refusal.
    noState.state = nullptr;
    EXPECT_EQ(InvokeStateMachineBehaviour(noState), kBehaviourHasNoMethod);
    StateMachineBehaviourCall noAnimator = Call(Behaviour("ShortForm"), "OnStateEnter", true);
    noAnimator.animator = nullptr;
    // The result is the same as for a class without the method, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(InvokeStateMachineBehaviour(noAnimator), kBehaviourHasNoMethod);
    EXPECT_TRUE(g_Heard.empty());
}
