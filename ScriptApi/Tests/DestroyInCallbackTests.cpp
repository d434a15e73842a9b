// Script code that destroys what the engine is still working on: a coroutine
// step, Destroy's disable pass, messages sent upwards, clones and added
// components whose Awake destroys them. The tests keep no references of their
// own to the objects that go (the engine's must be enough), and count the
// script objects freed to tell live memory from freed memory without a sanitizer.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/AttributeHelperEngine.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
using NoteLines = std::vector<std::string>;
NoteLines g_DestroyNotes;

// The script object of a live engine object, null once it is gone.
template <class T>
Ref<T> ScriptingObjectFor(InstanceID id)
{
    ::Object* native = FindObjectByInstanceID(id);
    return native ? GetScriptingObjectFor(native).As<T>() : nullptr;
}

NoteLines SortedNotes(NoteLines lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A script component whose callbacks run what the test sets.
class Mortal : public MonoBehaviour
{
public:
    static inline int s_Freed = 0;
    static inline std::function<void(Mortal&)> s_OnAwake;
    static inline std::function<void(Mortal&)> s_OnEnable;
    static inline std::function<void(Mortal&)> s_OnDisable;
    static inline std::function<void(Mortal&)> s_OnChildrenChanged;

    ~Mortal() override { ++s_Freed; }
    void Awake()
    {
        if (s_OnAwake)
            s_OnAwake(*this);
    }
    void OnEnable()
    {
        if (s_OnEnable)
            s_OnEnable(*this);
    }
    void OnDisable()
    {
        g_DestroyNotes.push_back(Name(get_gameObject()) + ".OnDisable");
        if (s_OnDisable)
            s_OnDisable(*this);
    }
    void OnTransformChildrenChanged()
    {
        if (s_OnChildrenChanged)
            s_OnChildrenChanged(*this);
    }
    // Destroys its game object in its second step, then goes on with its own fields.
    Enumerator Vanish()
    {
        co_yield nullptr;
        const int freedBefore = s_Freed;
        Object::DestroyImmediate(get_gameObject());
        g_DestroyNotes.push_back("freed during the step: " + std::to_string(s_Freed - freedBefore));
        value += 1;
        g_DestroyNotes.push_back("value " + std::to_string(value));
        co_yield nullptr;
        g_DestroyNotes.push_back("resumed after its object went");
    }

    int32_t value = 7;
};

// Adding it adds a Mortal first.
class NeedsMortal : public MonoBehaviour
{
};

void RegisterMortal()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("DestroyInCallbackTest.dll");
    img.Class<Mortal>("Test", "Mortal")
        .Base<MonoBehaviour>()
        .Method("Awake", &Mortal::Awake)
        .Method("OnEnable", &Mortal::OnEnable)
        .Method("OnDisable", &Mortal::OnDisable)
        .Method("OnTransformChildrenChanged", &Mortal::OnTransformChildrenChanged)
        .Method("Vanish", &Mortal::Vanish);
    img.Class<NeedsMortal>("Test", "NeedsMortal").Base<MonoBehaviour>().Attribute(RequireComponents<Mortal>());
}

DelayedCallClock s_DestroyClock;

struct DestroyInCallback : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterMortal();
        RegisterSceneBindings();
        RegisterTransformBindings();
        s_DestroyClock = DelayedCallClock();
        SetDelayedCallClockSource([] { return s_DestroyClock; });
        g_DestroyNotes.clear();
        Mortal::s_Freed = 0;
        Mortal::s_OnAwake = nullptr;
        Mortal::s_OnEnable = nullptr;
        Mortal::s_OnDisable = nullptr;
        Mortal::s_OnChildrenChanged = nullptr;
    }
    void TearDown() override
    {
        Mortal::s_OnAwake = nullptr;
        Mortal::s_OnEnable = nullptr;
        Mortal::s_OnDisable = nullptr;
        Mortal::s_OnChildrenChanged = nullptr;
        ScriptWorld::TearDown();
        SetDelayedCallClockSource(nullptr);
    }
    static void NextFrame()
    {
        ++s_DestroyClock.frameCount;
        s_DestroyClock.frameTime += 0.02;
        s_DestroyClock.currentTime = s_DestroyClock.frameTime;
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
    static Ref<Mortal> AddMortal(const Ref<GameObject>& go) { return go->AddComponent(TypeOf<Mortal>()).As<Mortal>(); }
    static Ref<GameObject> Child(const char* name, const Ref<GameObject>& parent)
    {
        Ref<GameObject> go = New<GameObject>(name);
        go->get_transform()->SetParent(parent->get_transform());
        return go;
    }
};

TEST_F(DestroyInCallback, ACoroutineStepThatDestroysItsBehaviourGoesOnOnLiveMemory)
{
    // Started by name and by enumerator: both run as the behaviour's coroutine.
    for (const bool byName : {true, false})
    {
        SCOPED_TRACE(byName ? "by name" : "by enumerator");
        g_DestroyNotes.clear();
        Mortal::s_Freed = 0;
        {
            Ref<GameObject> go = New<GameObject>("Doomed");
            Ref<Mortal> m = AddMortal(go);
            if (byName)
                ASSERT_TRUE(m->StartCoroutine("Vanish"));
            else
                ASSERT_TRUE(m->StartCoroutine(Ref<ScriptObject>(m->Vanish().Get())));
        }
        EXPECT_EQ(Mortal::s_Freed, 0) << "the engine still holds the behaviour";
        NextFrame();
        EXPECT_EQ(g_DestroyNotes, (NoteLines{"Doomed.OnDisable", "freed during the step: 0", "value 8"}));
        EXPECT_EQ(Mortal::s_Freed, 1) << "freed once the step is over";
        NextFrame();
        EXPECT_EQ(g_DestroyNotes.size(), 3u) << "a stopped coroutine does not resume";
    }
}

TEST_F(DestroyInCallback, ACoroutineOnAnotherBehavioursEnumeratorHoldsThatBehaviour)
{
    // Runner starts Other's member coroutine; its body destroys Other's game
    // object and goes on with Other's fields while Runner's coroutine runs.
    Ref<GameObject> runnerObject = New<GameObject>("Runner");
    Ref<Mortal> runner = AddMortal(runnerObject);
    {
        Ref<GameObject> go = New<GameObject>("Other");
        Ref<Mortal> other = AddMortal(go);
        ASSERT_TRUE(runner->StartCoroutine(Ref<ScriptObject>(other->Vanish().Get())));
    }
    EXPECT_EQ(Mortal::s_Freed, 0);
    NextFrame();
    EXPECT_EQ(g_DestroyNotes, (NoteLines{"Other.OnDisable", "freed during the step: 0", "value 8"}));
    EXPECT_EQ(Mortal::s_Freed, 0) << "held while the coroutine runs";
    NextFrame();
    EXPECT_EQ(g_DestroyNotes.back(), "resumed after its object went") << "the coroutine is Runner's";
    EXPECT_EQ(Mortal::s_Freed, 1) << "let go once the coroutine ended";
}

// Destroy with no delay disables behaviours one by one; each OnDisable may
// destroy the game object, its father, or another child.
TEST_F(DestroyInCallback, DestroysDisablePassSurvivesOnDisableDestroyingTheObjects)
{
    struct Case
    {
        const char* what;
        // Which game object's OnDisable destroys which: names of the fixture below.
        const char* destroyer;
        const char* victim;
        NoteLines notes;
    };
    // Root holds two Mortals; children A and B one each.
    const Case cases[] = {
        // The first of Root's own behaviours takes Root (and all below) with it:
        // the others are disabled by that destruction, not by the pass.
        {"own behaviour destroys its game object", "Root", "Root", {"Root.OnDisable"}},
        // A child takes its father: B is disabled by that destruction.
        {"a child destroys its father", "A", "Root", {"Root.OnDisable", "Root.OnDisable", "A.OnDisable"}},
        // A child takes its brother: the pass goes on without it.
        {"a child destroys another child", "A", "B", {"Root.OnDisable", "Root.OnDisable", "A.OnDisable"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_DestroyNotes.clear();
        InstanceID rootID = 0;
        {
            Ref<GameObject> root = New<GameObject>("Root");
            AddMortal(root);
            AddMortal(root);
            AddMortal(Child("A", root));
            AddMortal(Child("B", root));
            rootID = root->GetInstanceID();
        }
        bool done = false;
        const std::string destroyer = c.destroyer, victim = c.victim;
        Mortal::s_OnDisable = [&](Mortal& m) {
            if (done || Name(m.get_gameObject()) != destroyer)
                return;
            done = true;
            Ref<GameObject> target = Name(m.get_gameObject()) == victim ? m.get_gameObject() : GameObject::Find(victim == "Root" ? "/Root" : "/Root/" + victim);
            ASSERT_TRUE(target);
            Object::DestroyImmediate(target);
        };
        Object::Destroy(ScriptingObjectFor<GameObject>(rootID));
        Mortal::s_OnDisable = nullptr;
        EXPECT_TRUE(done);
        // Every behaviour is disabled once, the pass's own calls first.
        EXPECT_EQ(SortedNotes(g_DestroyNotes), (NoteLines{"A.OnDisable", "B.OnDisable", "Root.OnDisable", "Root.OnDisable"}));
        EXPECT_EQ(NoteLines(g_DestroyNotes.begin(), g_DestroyNotes.begin() + std::min(g_DestroyNotes.size(), c.notes.size())), c.notes);
        RunDelayedCalls();
        EXPECT_FALSE(ScriptingObjectFor<GameObject>(rootID)) << "the delayed destruction ran";
    }
}

TEST_F(DestroyInCallback, AMessageSentUpwardsEndsWhenItsReceiverDestroysItsGameObject)
{
    InstanceID parentID = 0;
    {
        Ref<GameObject> parent = New<GameObject>("Parent");
        parent->AddComponent(TypeOf<Receiver>());
        Ref<GameObject> child = Child("Child", parent);
        child->AddComponent(TypeOf<Receiver>());
        parentID = parent->GetInstanceID();
        child->get_transform()->SendMessageUpwards("OnSelfDestruct");
    }
    EXPECT_EQ(Receiver::Log(), (NoteLines{"Child.OnSelfDestruct"}));
    EXPECT_TRUE(ScriptingObjectFor<GameObject>(parentID)) << "the father was not reached";
}

// The four clone entry points answer null for a clone that is gone when they return.
TEST_F(DestroyInCallback, InstantiateAnswersNullForACloneItsOwnScriptCodeDestroyed)
{
    using Entry = std::function<Ref<Object>(const Ref<Object>& source, const Ref<Transform>& parent)>;
    const Vector3 at{1, 2, 3};
    const Quaternion turn{0, 0, 0, 1};
    const std::pair<const char*, Entry> withParent[] = {
        {"clone with parent, world pose kept", [](const Ref<Object>& s, const Ref<Transform>& p) { return Object::Instantiate(s, p, true); }},
        {"clone with parent, local pose", [](const Ref<Object>& s, const Ref<Transform>& p) { return Object::Instantiate(s, p, false); }},
        {"instantiate at a pose with parent", [&](const Ref<Object>& s, const Ref<Transform>& p) { return Object::Instantiate(s, at, turn, p); }},
    };
    const std::pair<const char*, Entry> withoutParent[] = {
        {"clone", [](const Ref<Object>& s, const Ref<Transform>&) { return Object::Instantiate(s); }},
        {"instantiate at a pose", [&](const Ref<Object>& s, const Ref<Transform>&) { return Object::Instantiate(s, at, turn); }},
    };
    struct Case
    {
        const char* what;
        bool needsParent;
        std::function<void()> arm;
    };
    auto isClone = [](Mortal& m) { return Name(m.get_gameObject()).find("(Clone)") != std::string::npos; };
    const Case cases[] = {
        {"its Awake destroys the clone", false,
         [&] { Mortal::s_OnAwake = [&](Mortal& m) { if (isClone(m)) Object::DestroyImmediate(m.get_gameObject()); }; }},
        {"its Awake destroys the new parent", true,
         [&] { Mortal::s_OnAwake = [&](Mortal& m) { if (isClone(m)) Object::DestroyImmediate(GameObject::Find("/Parent")); }; }},
        {"the parent's children-changed message destroys the clone", true,
         [&] {
             // Sent again once the clone has gone: then there is nothing left to destroy.
             Mortal::s_OnChildrenChanged = [](Mortal& m) {
                 if (m.get_transform()->get_childCount() > 0)
                     Object::DestroyImmediate(m.get_transform()->GetChild(0)->get_gameObject());
             };
         }},
    };
    for (const Case& c : cases)
    {
        std::vector<std::pair<const char*, Entry>> entries(std::begin(withParent), std::end(withParent));
        if (!c.needsParent)
            entries.insert(entries.end(), std::begin(withoutParent), std::end(withoutParent));
        for (const auto& [how, entry] : entries)
        {
            SCOPED_TRACE(std::string(c.what) + ", " + how);
            Mortal::s_OnAwake = nullptr;
            Mortal::s_OnChildrenChanged = nullptr;
            InstanceID sourceID = 0;
            {
                Ref<GameObject> source = New<GameObject>("Source");
                AddMortal(source);
                sourceID = source->GetInstanceID();
            }
            {
                Ref<GameObject> parent = New<GameObject>("Parent");
                AddMortal(parent);
            }
            c.arm();
            LogCapture log;
            const Ref<Object> clone = entry(ScriptingObjectFor<Object>(sourceID), GameObject::Find("/Parent")->get_transform());
            Mortal::s_OnAwake = nullptr;
            Mortal::s_OnChildrenChanged = nullptr;
            EXPECT_EQ(clone.Get(), nullptr);
            EXPECT_TRUE(log.ExpectNothing());
            EXPECT_TRUE(ScriptingObjectFor<GameObject>(sourceID)) << "the source stays";
            Object::DestroyImmediate(ScriptingObjectFor<GameObject>(sourceID));
            if (Ref<GameObject> parent = GameObject::Find("/Parent"))
                Object::DestroyImmediate(parent);
        }
    }
    // A cloned component that destroys itself in Awake.
    InstanceID sourceID = 0;
    {
        Ref<GameObject> source = New<GameObject>("Source");
        sourceID = AddMortal(source)->GetInstanceID();
    }
    Mortal::s_OnAwake = [&](Mortal& m) { if (isClone(m)) Object::DestroyImmediate(Ref<Object>(&m)); };
    EXPECT_EQ(Object::Instantiate(ScriptingObjectFor<Object>(sourceID)).Get(), nullptr);
}

// Nothing failed, so nothing is logged: the component's own code removed it.
TEST_F(DestroyInCallback, AddComponentAnswersNullForAComponentItsAwakeOrOnEnableDestroyed)
{
    struct Case
    {
        const char* what;
        std::function<void(Mortal&)>* callback;
        std::function<void(Mortal&)> destroy;
        bool gameObjectStays;
    };
    const auto gameObject = [](Mortal& m) { Object::DestroyImmediate(m.get_gameObject()); };
    const auto component = [](Mortal& m) { Object::DestroyImmediate(Ref<Object>(&m)); };
    const Case cases[] = {
        {"Awake destroys its game object", &Mortal::s_OnAwake, gameObject, false},
        {"Awake destroys the component", &Mortal::s_OnAwake, component, true},
        {"OnEnable destroys its game object", &Mortal::s_OnEnable, gameObject, false},
        {"OnEnable destroys the component", &Mortal::s_OnEnable, component, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InstanceID goID = 0;
        {
            Ref<GameObject> go = New<GameObject>("Host");
            goID = go->GetInstanceID();
        }
        *c.callback = c.destroy;
        LogCapture log;
        const Ref<Component> added = ScriptingObjectFor<GameObject>(goID)->AddComponent(TypeOf<Mortal>());
        *c.callback = nullptr;
        EXPECT_EQ(added.Get(), nullptr);
        EXPECT_TRUE(log.ExpectNothing());
        const Ref<GameObject> go = ScriptingObjectFor<GameObject>(goID);
        EXPECT_EQ(static_cast<bool>(go), c.gameObjectStays);
        if (go)
        {
            EXPECT_FALSE(go->GetComponent(TypeOf<Mortal>()));
        }
    }
    // A required component added first destroys the game object: the one asked for is not added.
    InstanceID goID = 0;
    {
        Ref<GameObject> go = New<GameObject>("Host");
        goID = go->GetInstanceID();
    }
    Mortal::s_OnAwake = [](Mortal& m) { Object::DestroyImmediate(m.get_gameObject()); };
    LogCapture log;
    EXPECT_EQ(ScriptingObjectFor<GameObject>(goID)->AddComponent(TypeOf<NeedsMortal>()).Get(), nullptr);
    Mortal::s_OnAwake = nullptr;
    EXPECT_TRUE(log.ExpectNothing());
    EXPECT_FALSE(ScriptingObjectFor<GameObject>(goID));
}

// A handle whose operation was given back raises "GetRef" on every call, as
// every handle wrapper does; the priority's own error comes first.
TEST_F(DestroyInCallback, AReleasedAsyncOperationHandleRaisesGetRef)
{
    Ref<AsyncOperation> op = New<AsyncOperation>();
    ASSERT_EQ(op->m_Ptr, 0);
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"isDone", [&] { op->get_isDone(); }},
        {"progress", [&] { op->get_progress(); }},
        {"priority", [&] { op->get_priority(); }},
        {"set priority", [&] { op->set_priority(3); }},
        {"allowSceneActivation", [&] { op->get_allowSceneActivation(); }},
        {"set allowSceneActivation", [&] { op->set_allowSceneActivation(false); }},
        {"InternalDestroy", [] {
             static InternalCall<void(intptr_t)> ic{"OrvanEngine.AsyncOperation::InternalDestroy(System.IntPtr)"};
             ic(0);
         }},
    };
    for (const auto& [what, call] : calls)
    {
        LogCapture log;
        EXPECT_EQ(RaisedMessage<NullReferenceException>(call), "GetRef") << what;
        EXPECT_TRUE(log.ExpectNothing()) << what;
    }
    LogCapture log;
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { op->set_priority(-1); }), "GetRef");
    EXPECT_TRUE(log.ExpectMessages({"Priority can't be set to negative value"}));
}
} // namespace
} // namespace OrvanEngine::scripttest
