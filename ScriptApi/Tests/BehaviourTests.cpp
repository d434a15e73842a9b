// Script components through a headless frame: the order of their callbacks,
// coroutines resuming in their frame and pass, stopping them, delayed invokes.
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <stdexcept>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Drives script components through a hand-turned player loop and checks a text log of what they
// did. Test components and coroutine bodies write to the log through Note, which puts the current
// phase in front, so an expected line such as "f2.update:Ping" pins down the frame, the pass and
// the order at once. Frames owns the clock that the delayed calls read and sets the phase before
// it runs a pass. Tests empty the log with Take after their set-up, so that what follows holds
// just the behaviour under test. The later tests use a second fixture that writes a component's
// script fields to bytes and reads them back in several ways.
std::vector<std::string> g_Log;
// Empty outside a pass, so a note made straight from a test body, such as the first step of a
// coroutine inside StartCoroutine, stands in the log without a prefix.
std::string g_Phase;
// With the phase "f1.update", Note("Ping") logs "f1.update:Ping"; with no phase it logs "Ping".
void Note(const std::string& what) { g_Log.push_back(g_Phase.empty() ? what : g_Phase + ":" + what); }

// Notes its callbacks by their plain names. The methods are found by the names given in
// RegisterBehaviourTestClasses, so a callback added here also needs a line there.
class Recorder : public MonoBehaviour
{
public:
    // Static because Awake runs inside AddComponent on an active object, before a test holds the
    // instance and could set a flag on it. It outlives the test, so the fixture and the case loop
    // set it back.
    static inline bool s_ThrowInAwake = false;
    // Routines stay where they are while their coroutines run.
    static inline std::deque<std::function<Enumerator(Recorder&)>> s_Routines;

    void InternalAwake() { Note("__internalAwake"); }
    void Awake()
    {
        Note("Awake");
        if (s_ThrowInAwake)
            RaiseArgumentException("no");
    }
    void OnEnable() { Note("OnEnable"); }
    void Start() { Note("Start"); }
    void FixedUpdate() { Note("FixedUpdate"); }
    void Update() { Note("Update"); }
    void LateUpdate() { Note("LateUpdate"); }
    void OnDisable() { Note("OnDisable"); }
    void OnDestroy() { Note("OnDestroy"); }
    void Ping() { Note("Ping"); }
    // Run as an invoke, this takes its own object away in the middle of a pass. OnDisable and
    // OnDestroy are noted before it returns, while other invokes of the same behaviour may still
    // be waiting.
    void Vanish()
    {
        Note("Vanish");
        Object::DestroyImmediate(get_gameObject());
    }
    // Takes the routine pushed last at the moment of the start, so push first and then call
    // StartCoroutine("Routine"). The captures of a coroutine lambda live in the lambda and not in
    // the coroutine's frame, and push_back on a deque leaves existing elements in place, so older
    // routines keep running while new ones are pushed.
    Enumerator Routine() { return s_Routines.back()(*this); }
};

// Notes its tag at every step; waits a frame, or some seconds.
Enumerator Loop(std::string tag, float seconds)
{
    // The loop has no end: a coroutine on it goes on until it is stopped or its behaviour is
    // destroyed. The tag is taken by value and so lives in the coroutine's frame, which lets
    // callers pass a temporary or change their string afterwards.
    for (;;)
    {
        Note(tag);
        if (seconds > 0)
            co_yield New<WaitForSeconds>(seconds);
        else
            co_yield nullptr;
    }
}

// Makes its waiter skip two frames. Yielded in frame 1, it is asked at once and answers true (left
// 2 to 1), answers true in frame 2 (1 to 0) and false in frame 3, where the waiter goes on.
struct Countdown final : CustomYieldInstruction
{
    int left = 2;
    // The decrement comes after the comparison, so a start value of 2 gives exactly two true
    // answers; further calls go below zero and stay false.
    bool get_keepWaiting() override { return left-- > 0; }
};

// An enumerator that never ends and whose Current runs what the test gives it.
struct CurrentRunner final : CustomYieldInstruction
{
    std::function<Ref<ScriptObject>()> current;
    bool get_keepWaiting() override { return true; }
    // The check matters because calling an empty std::function throws. With nothing set the answer
    // is null, a plain wait for the next frame, so a test can start the coroutine quietly and arm
    // it later for a step inside a pass.
    Ref<ScriptObject> get_Current() override { return current ? current() : nullptr; }
};

// A behaviour whose Start is a coroutine.
class CoStarter : public MonoBehaviour
{
public:
    // The enumerator it returns is run as a coroutine: the part before the yield runs in the
    // start-of-frame pass where Start is due, the rest in a later frame.
    Enumerator Start()
    {
        Note("Start 1");
        co_yield nullptr;
        Note("Start 2");
    }
};

// A behaviour whose Update runs what the test gives it.
class Actor : public MonoBehaviour
{
public:
    // Set this before AddComponent: the new instance copies it while it is constructed, in time
    // for the OnEnable that AddComponent brings on an active object.
    static inline std::string s_NextTag;
    std::string tag = s_NextTag;
    std::function<void(Actor&)> onUpdate;

    void Update()
    {
        Note(tag + ".Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void OnEnable() { Note(tag + ".OnEnable"); }
    void OnDisable() { Note(tag + ".OnDisable"); }
    void OnDestroy() { Note(tag + ".OnDestroy"); }
};

// Script state saved with its component: numbers, a text, a reference.
class Keeper : public MonoBehaviour
{
public:
    int32_t count = 0;
    // The initial value matters: data saved without this field leaves it at 0, which the test of
    // the earlier class version checks.
    float speed = 0;
    Ref<String> label;
    Ref<GameObject> target;
    // Private by the flag given at registration, not by C++ access, so the test can still set it
    // to 9 and see that a loaded copy has 0.
    int32_t scratch = 0;   // private: not saved
};
// An earlier version of Keeper: fields in another order, one since removed, one not yet added.
class OldKeeper : public MonoBehaviour
{
public:
    // The order label, removed, count differs from Keeper's count, speed, label, target on
    // purpose: a reader that went by position instead of by name would put values into the wrong
    // fields.
    Ref<String> label;
    int32_t removed = 0;
    int32_t count = 0;
};

// The player loop by hand. Time stands still except inside Frame, so the frame in which a wait or
// an invoke falls due can be worked out from the step length: after n frames of 0.02 the frame
// clock shows n times 0.02.
struct Frames
{
    static inline DelayedCallClock s_Clock;
    static DelayedCallClock Clock() { return s_Clock; }

    // Puts the clock back to zero, so the next frame is again called f1, and installs the clock
    // source, which TearDown removes. It leaves the delayed calls and the log alone; tests that
    // loop over cases clear those themselves.
    static void Reset()
    {
        s_Clock = DelayedCallClock();
        SetDelayedCallClockSource(&Clock);
    }
    // The mode picks which delayed calls may run. Frame uses 4 at the start of a frame, 1 after a
    // fixed step, 2 after both Update and LateUpdate, and 32 at the end.
    static void Pass(const char* phase, int mode)
    {
        g_Phase = phase;
        GetDelayedCallManager().Update(mode);
    }
    // One player-loop frame: start-of-frame pass, the fixed steps, Update, the
    // per-frame pass, LateUpdate, the per-frame pass again, end of frame.
    static void Frame(int fixedSteps = 1, double dt = 0.02)
    {
        // The count goes up before anything runs, so whatever asks for the frame number during
        // this frame gets the same answer, and the first frame after Reset is f1.
        const std::string f = "f" + std::to_string(++s_Clock.frameCount);
        s_Clock.frameTime += dt;
        s_Clock.currentTime = s_Clock.frameTime;
        Pass((f + ".start").c_str(), 4);
        for (int i = 0; i < fixedSteps; ++i)
        {
            // The fixed clock moves only here, so the two clocks drift apart on purpose: Frame(0)
            // leaves it where it was, while Frame(2) moves it by 0.04 against 0.02 on the frame
            // clock. The number of fixed steps therefore also shifts when an invoke falls due.
            s_Clock.fixedTime += dt;
            // During a fixed step the current time is the fixed time; it goes back to frame time
            // before Update.
            s_Clock.currentTime = s_Clock.fixedTime;
            g_Phase = f + ".fixed";
            GetFixedBehaviourManager().Update();
            Pass((f + ".fixed").c_str(), 1);
        }
        s_Clock.currentTime = s_Clock.frameTime;
        g_Phase = f + ".update";
        GetBehaviourManager().Update();
        Pass((f + ".update").c_str(), 2);
        g_Phase = f + ".late";
        GetLateBehaviourManager().Update();
        // The second per-frame pass of the frame. A repeating invoke that is behind schedule runs
        // again here, but a coroutine that yielded null does not resume, since it waits for a new
        // frame.
        Pass((f + ".late").c_str(), 2);
        Pass((f + ".end").c_str(), 32);
        // Without this, notes a test makes between frames would carry the prefix of the last pass.
        g_Phase.clear();
    }
};

// Registers the test classes once per process, although SetUp calls it for each test. The method
// names are the strings that callbacks, StartCoroutine and Invoke go by, and the field names are
// those the saved data uses.
void RegisterBehaviourTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("BehaviourTest.dll");
    img.Class<Recorder>("Test", "Recorder")
        .Base<MonoBehaviour>()
        .Method("__internalAwake", &Recorder::InternalAwake)
        .Method("Awake", &Recorder::Awake)
        .Method("OnEnable", &Recorder::OnEnable)
        .Method("Start", &Recorder::Start)
        .Method("FixedUpdate", &Recorder::FixedUpdate)
        .Method("Update", &Recorder::Update)
        .Method("LateUpdate", &Recorder::LateUpdate)
        .Method("OnDisable", &Recorder::OnDisable)
        .Method("OnDestroy", &Recorder::OnDestroy)
        .Method("Ping", &Recorder::Ping)
        .Method("Vanish", &Recorder::Vanish)
        .Method("Routine", &Recorder::Routine);
    // No methods are listed for these two: they override virtual functions of their base, while
    // the behaviours' callbacks are found by name.
    img.Class<Countdown>("Test", "Countdown").Base<CustomYieldInstruction>();
    img.Class<CurrentRunner>("Test", "CurrentRunner").Base<CustomYieldInstruction>();
    img.Class<CoStarter>("Test", "CoStarter").Base<MonoBehaviour>().Method("Start", &CoStarter::Start);
    img.Class<Actor>("Test", "Actor")
        .Base<MonoBehaviour>()
        .Method("Update", &Actor::Update)
        .Method("OnEnable", &Actor::OnEnable)
        .Method("OnDisable", &Actor::OnDisable)
        .Method("OnDestroy", &Actor::OnDestroy);
    // The order of the Field lines is the order in which the fields stand in the type tree after
    // the native ones; the one marked private is left out of it.
    img.Class<Keeper>("Test", "Keeper")
        .Base<MonoBehaviour>()
        .Field("count", &Keeper::count)
        .Field("speed", &Keeper::speed)
        .Field("label", &Keeper::label)
        .Field("target", &Keeper::target)
        .Field("scratch", &Keeper::scratch, kScriptFieldPrivate);
    img.Class<OldKeeper>("Test", "OldKeeper")
        .Base<MonoBehaviour>()
        .Field("label", &OldKeeper::label)
        .Field("removed", &OldKeeper::removed)
        .Field("count", &OldKeeper::count);
}

struct Behaviours : ScriptWorld
{
    // The script world comes first because registering classes and adding components builds on it.
    // The log, the phase and the flag are globals that outlive a test, so they are reset here and
    // not trusted to be empty.
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterBehaviourTestClasses();
        Frames::Reset();
        g_Log.clear();
        g_Phase.clear();
        Recorder::s_ThrowInAwake = false;
        
    }
    // The world goes down while the test clock is still installed, and the clock source is
    // withdrawn last, so that code run after this fixture does not read a clock left over from it.
    void TearDown() override
    {
        ScriptWorld::TearDown();
        SetDelayedCallClockSource(nullptr);
    }
    static Ref<Recorder> AddRecorder(const Ref<GameObject>& go) { return go->AddComponent(TypeOf<Recorder>()).As<Recorder>(); }
    // The swap leaves the log empty, so a call returns what was noted since the last one. Tests
    // also call it without using the result, to drop the notes of their set-up.
    static std::vector<std::string> Take()
    {
        std::vector<std::string> r;
        r.swap(g_Log);
        return r;
    }
    // What coroutines noted, without the behaviour's own callbacks.
    static std::vector<std::string> TakeRoutineNotes()
    {
        // The filter is case-sensitive: "f1.update:Update" and "f1.start:Start" go,
        // "f1.update:after" stays because its phase is lower case. OnEnable, OnDisable, OnDestroy
        // and invoked methods stay too. A coroutine note must not contain "Update" or "Start", or
        // it would vanish here. The lines left out are gone from the log as well.
        std::vector<std::string> r;
        for (const std::string& line : Take())
            if (line.find("Update") == std::string::npos && line.find("Start") == std::string::npos)
                r.push_back(line);
        return r;
    }
};

using Lines = std::vector<std::string>;

TEST_F(Behaviours, CallbacksArriveInTheEngineOrder)
{
    struct Case
    {
        const char* name;
        // Both arguments are references because the case itself decides when the component is
        // added and has to hand it back to the loop.
        std::function<void(Ref<GameObject>&, Ref<Recorder>&)> act;
        Lines expected;
    };
    // Start belongs to the first frame's start pass and not to AddComponent, so a behaviour
    // disabled before its first frame has neither Start nor Update. Destroying one that is already
    // disabled gives OnDestroy without a second OnDisable. After an exception in Awake there is an
    // OnDisable although OnEnable was not called.
    const Case cases[] = {
        {"added to an active object, then a frame",
         [](Ref<GameObject>& go, Ref<Recorder>& r) { r = AddRecorder(go); Frames::Frame(); },
         {"__internalAwake", "Awake", "OnEnable", "f1.start:Start", "f1.fixed:FixedUpdate", "f1.update:Update", "f1.late:LateUpdate"}},
        {"disabled and destroyed",
         [](Ref<GameObject>& go, Ref<Recorder>& r) { r = AddRecorder(go); Take(); r->set_enabled(false); Frames::Frame(); Object::DestroyImmediate(r); },
         {"OnDisable", "OnDestroy"}},
        {"added to an inactive object wakes on activation",
         [](Ref<GameObject>& go, Ref<Recorder>& r) { go->SetActive(false); r = AddRecorder(go); Note("--"); go->SetActive(true); Frames::Frame(2); },
         {"--", "__internalAwake", "Awake", "OnEnable", "f1.start:Start", "f1.fixed:FixedUpdate", "f1.fixed:FixedUpdate", "f1.update:Update", "f1.late:LateUpdate"}},
        {"deactivating disables, reactivating enables without a second Awake or Start",
         [](Ref<GameObject>& go, Ref<Recorder>& r) { r = AddRecorder(go); Frames::Frame(0); Take(); go->SetActive(false); Frames::Frame(0); go->SetActive(true); },
         {"OnDisable", "OnEnable"}},
        {"an exception in Awake leaves the behaviour disabled",
         [](Ref<GameObject>& go, Ref<Recorder>& r) { Recorder::s_ThrowInAwake = true; r = AddRecorder(go); Frames::Frame(); },
         {"__internalAwake", "Awake", "OnDisable"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frames::Reset();
        g_Log.clear();
        Recorder::s_ThrowInAwake = false;
        // Keeps the exception that one of the cases raises in Awake out of the real log.
        LogCapture quiet;
        Ref<GameObject> go = New<GameObject>("Go");
        Ref<Recorder> r;
        c.act(go, r);
        EXPECT_EQ(Take(), c.expected);
        if (go)
            Object::DestroyImmediate(go);
        // A case can end with delayed calls still waiting; dropped here, they cannot run in the
        // frames of the next case.
        GetDelayedCallManager().ClearAll();
    }
}

// After a first pass, later passes call Update straight from the update list;
// whatever another behaviour's Update changes must still count at once.
TEST_F(Behaviours, ChangesMadeByAnotherUpdateDuringThePassTakeEffectAtOnce)
{
    struct World
    {
        Ref<GameObject> go[3];
        Ref<Actor> actor[3]; // a acts on b; c only shows that the pass goes on
        Ref<GameObject> inactiveParent;
    };
    struct Case
    {
        const char* name;
        std::function<void(World&)> act; // run once, from a's Update in the second pass
        Lines expected;                  // the second and third passes
    };
    // Expected lines turn on the order of the update list. A behaviour added or enabled again
    // during the pass joins at the end and has its first Update in the following pass, so b
    // enabled again gives a, c, b in p3. One that is removed before its turn is skipped, and c
    // still gets its Update in p2. In the rebuild case the lines without a tag come from the new
    // Recorder.
    const Case cases[] = {
        {"destroyed", [](World& w) { Object::DestroyImmediate(w.actor[1]); },
         {"p2:a.Update", "p2:b.OnDisable", "p2:b.OnDestroy", "p2:c.Update", "p3:a.Update", "p3:c.Update"}},
        {"disabled", [](World& w) { w.actor[1]->set_enabled(false); },
         {"p2:a.Update", "p2:b.OnDisable", "p2:c.Update", "p3:a.Update", "p3:c.Update"}},
        {"disabled and enabled again: runs again only from the next pass, last",
         [](World& w) { w.actor[1]->set_enabled(false); w.actor[1]->set_enabled(true); },
         {"p2:a.Update", "p2:b.OnDisable", "p2:b.OnEnable", "p2:c.Update", "p3:a.Update", "p3:c.Update", "p3:b.Update"}},
        {"its game object deactivated", [](World& w) { w.go[1]->SetActive(false); },
         {"p2:a.Update", "p2:b.OnDisable", "p2:c.Update", "p3:a.Update", "p3:c.Update"}},
        {"moved under an inactive parent", [](World& w) { NativeGameObject(w.go[1])->GetTransform()->SetParent(NativeGameObject(w.inactiveParent)->GetTransform()); },
         {"p2:a.Update", "p2:b.OnDisable", "p2:c.Update", "p3:a.Update", "p3:c.Update"}},
        {"a behaviour added", [](World& w) { Actor::s_NextTag = "d"; w.go[0]->AddComponent(TypeOf<Actor>()); },
         {"p2:a.Update", "p2:d.OnEnable", "p2:b.Update", "p2:c.Update", "p3:a.Update", "p3:b.Update", "p3:c.Update", "p3:d.Update"}},
        {"rebuilt with another class: the old instance is not called again (the native object has awoken and started)",
         [](World& w) { SetBehaviourScriptClass(*static_cast<::MonoBehaviour*>(w.actor[1]->GetCachedNative()), ScriptClassOf<Recorder>()); },
         {"p2:a.Update", "p2:b.OnDisable", "p2:OnEnable", "p2:c.Update", "p3:a.Update", "p3:c.Update", "p3:Update"}},
        {"b destroys itself in its own Update",
         [](World& w) { w.actor[1]->onUpdate = [](Actor& self) { Object::DestroyImmediate(Ref<Actor>(&self)); }; },
         {"p2:a.Update", "p2:b.Update", "p2:b.OnDisable", "p2:b.OnDestroy", "p2:c.Update", "p3:a.Update", "p3:c.Update"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        World w;
        w.inactiveParent = New<GameObject>("Parent");
        w.inactiveParent->SetActive(false);
        for (int i = 0; i < 3; ++i)
        {
            Actor::s_NextTag = std::string(1, char('a' + i));
            w.go[i] = New<GameObject>(Actor::s_NextTag.c_str());
            w.actor[i] = w.go[i]->AddComponent(TypeOf<Actor>()).As<Actor>();
        }
        // A pass before anything is set to happen, so that the next one takes the direct route
        // through the update list. Its notes are dropped by Take.
        GetBehaviourManager().Update();
        const Case* current = &c;
        w.actor[0]->onUpdate = [&w, current](Actor& self) {
            self.onUpdate = nullptr;
            current->act(w);
        };
        Take();
        g_Phase = "p2";
        GetBehaviourManager().Update();
        // The third pass shows that the change lasts, and where a behaviour that joined the list
        // during the second one now stands.
        g_Phase = "p3";
        GetBehaviourManager().Update();
        g_Phase.clear();
        EXPECT_EQ(Take(), c.expected);
        for (Ref<GameObject>& go : w.go)
            if (go)
                Object::DestroyImmediate(go);
        // Destroyed after the three objects, since in one case b's object has been moved under
        // this parent.
        Object::DestroyImmediate(w.inactiveParent);
        GetDelayedCallManager().ClearAll();
        // Destroying the objects has noted more OnDisable and OnDestroy lines, which the next case
        // must not see.
        g_Log.clear();
    }
}

TEST_F(Behaviours, AnUpdateThatThrowsIsLoggedTheSameEveryPassAndThePassGoesOn)
{
    Ref<GameObject> go[2];
    Ref<Actor> actor[2];
    for (int i = 0; i < 2; ++i)
    {
        Actor::s_NextTag = std::string(1, char('a' + i));
        go[i] = New<GameObject>(Actor::s_NextTag.c_str());
        actor[i] = go[i]->AddComponent(TypeOf<Actor>()).As<Actor>();
    }
    int calls = 0;
    actor[0]->onUpdate = [&calls](Actor&) {
        // Odd calls raise a script exception and even ones throw a native one, so over four passes
        // records 0 and 2 are of the first kind, 1 and 3 of the second. That is why a record is
        // compared with the one two before it.
        if (++calls % 2)
            RaiseArgumentException("a failed");
        throw std::runtime_error("a failed natively"); // wrapped with the script stack where it was caught
    };
    Take();
    LogCapture log;
    for (int pass = 0; pass < 4; ++pass)
        GetBehaviourManager().Update();
    EXPECT_EQ(Take(), (Lines{"a.Update", "b.Update", "a.Update", "b.Update", "a.Update", "b.Update", "a.Update", "b.Update"}));
    const std::vector<CapturedLogRecord> records = log.Records();
    // Four records for four passes: one per failure, and none from b, whose Update runs to its end
    // in the same passes.
    ASSERT_EQ(records.size(), 4u);
    const InstanceID id = actor[0]->GetCachedNative()->GetInstanceID();
    for (size_t i = 0; i < records.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].instanceID, id);
        // The first pass of each kind went through the behaviour, the later ones straight from the list.
        if (i >= 2)
        {
            EXPECT_EQ(records[i].message, records[i - 2].message);
            EXPECT_EQ(records[i].stackTrace, records[i - 2].stackTrace);
        }
    }
    EXPECT_NE(records[0].message.find("a failed"), std::string::npos);
    EXPECT_NE(records[1].message.find("a failed natively"), std::string::npos);
    for (Ref<GameObject>& g : go)
        Object::DestroyImmediate(g);
}

// The null yielded in frame 1's start pass is not met by the per-frame passes of that same frame,
// so the second part comes in f2.update.
TEST_F(Behaviours, StartAsACoroutineRunsItsFirstStepAtOnceAndResumesNextFrame)
{
    Ref<GameObject> go = New<GameObject>("Go");
    go->AddComponent(TypeOf<CoStarter>());
    Frames::Frame();
    Frames::Frame();
    EXPECT_EQ(Take(), (Lines{"f1.start:Start 1", "f2.update:Start 2"}));
}

TEST_F(Behaviours, EachYieldResumesInItsFrameAndPass)
{
    struct Case
    {
        const char* name;
        std::function<Ref<ScriptObject>()> element;
        Lines expected;
    };
    // The seconds case can be worked out: the wait of 0.05 starts at time 0 and the frame clock
    // reads 0.02, 0.04, 0.06, so it is over in frame 3. A wait of 0 and an object that is no known
    // wait both behave like null.
    const Case cases[] = {
        {"null", [] { return Ref<ScriptObject>(); }, {"before", "f1.update:after"}},
        {"WaitForSeconds", [] { return Ref<ScriptObject>(New<WaitForSeconds>(0.05f).Get()); }, {"before", "f3.update:after"}},
        {"WaitForSeconds(0)", [] { return Ref<ScriptObject>(New<WaitForSeconds>(0.0f).Get()); }, {"before", "f1.update:after"}},
        {"WaitForFixedUpdate", [] { return Ref<ScriptObject>(New<WaitForFixedUpdate>().Get()); }, {"before", "f1.fixed:after"}},
        {"WaitForEndOfFrame", [] { return Ref<ScriptObject>(New<WaitForEndOfFrame>().Get()); }, {"before", "f1.end:after"}},
        {"another object", [] { return Ref<ScriptObject>(New<YieldInstruction>().Get()); }, {"before", "f1.update:after"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frames::Reset();
        g_Log.clear();
        Ref<GameObject> go = New<GameObject>("Go");
        Ref<Recorder> r = AddRecorder(go);
        Take();
        // Copied, because the routine stays in the static deque after this test's cases are gone
        // and must own what it calls.
        auto element = c.element;
        Recorder::s_Routines.push_back([element](Recorder&) -> Enumerator {
            Note("before");
            co_yield element();
            Note("after");
        });
        EXPECT_TRUE(r->StartCoroutine("Routine"));
        r->set_enabled(false); // the routine runs whatever the enabled flag says
        // Drops the routine's own "before" together with OnDisable. The next line puts "before"
        // back, so that the expected lists show the routine from its first step. With the
        // behaviour disabled no Update notes follow, and plain Take is enough below.
        Take();
        g_Log.push_back("before");
        for (int i = 0; i < 3; ++i)
            Frames::Frame();
        EXPECT_EQ(Take(), c.expected);
        Object::DestroyImmediate(go);
    }
}

TEST_F(Behaviours, ANullYieldAfterAnyWaitResumesInTheNextFramesUpdatePass)
{
    // Whichever pass resumed the step, the null it yields next waits for the next
    // frame's per-frame pass (two fixed steps a frame: a second fixed step is no frame).
    struct Case
    {
        const char* name;
        std::function<Ref<ScriptObject>()> element;
        const char* resumed;
    };
    const Case cases[] = {
        {"null", [] { return Ref<ScriptObject>(); }, "f1.update"},
        {"WaitForSeconds(0)", [] { return Ref<ScriptObject>(New<WaitForSeconds>(0.0f).Get()); }, "f1.update"},
        {"WaitForFixedUpdate", [] { return Ref<ScriptObject>(New<WaitForFixedUpdate>().Get()); }, "f1.fixed"},
        {"WaitForEndOfFrame", [] { return Ref<ScriptObject>(New<WaitForEndOfFrame>().Get()); }, "f1.end"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frames::Reset();
        Ref<GameObject> go = New<GameObject>("Go");
        Ref<Recorder> r = AddRecorder(go);
        auto element = c.element;
        Recorder::s_Routines.push_back([element](Recorder&) -> Enumerator {
            co_yield element();
            Note("waited");
            co_yield nullptr;
            Note("next frame");
            co_yield nullptr;
            Note("frame after");
        });
        r->StartCoroutine("Routine");
        Take();
        for (int i = 0; i < 3; ++i)
            Frames::Frame(2);
        EXPECT_EQ(TakeRoutineNotes(), (Lines{std::string(c.resumed) + ":waited", "f2.update:next frame", "f3.update:frame after"}));
        Object::DestroyImmediate(go);
        // This loop does not clear the log at its top, so the notes from destroying the object are
        // dropped here before the next case.
        Take();
    }
}

// The inner coroutine takes its first step as the outer one yields it, hence "inner 1" without a
// phase. When it ends in f1.update the outer one goes on in that same pass and loses no frame; the
// countdown it then yields holds it until f3.
TEST_F(Behaviours, NestedCoroutinesAndCustomInstructionsResumeTheirWaiter)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<Recorder> r = AddRecorder(go);
    Take();
    auto inner = []() -> Enumerator {
        Note("inner 1");
        co_yield nullptr;
        Note("inner 2");
    };
    auto outer = [inner](Recorder&) -> Enumerator {
        co_yield inner();
        Note("after inner");
        Ref<Countdown> wait = New<Countdown>();
        co_yield wait;
        Note("after countdown");
    };
    Recorder::s_Routines.push_back(outer);
    r->StartCoroutine("Routine");
    // Five frames although the last note comes in the third: the other two show that nothing more
    // runs.
    for (int i = 0; i < 5; ++i)
        Frames::Frame(0);
    EXPECT_EQ(TakeRoutineNotes(), (Lines{"inner 1", "f1.update:inner 2", "f1.update:after inner", "f3.update:after countdown"}));
}

TEST_F(Behaviours, StoppingCoroutinesByHandleEnumeratorNameAndAllIncludingFromInside)
{
    auto looping = [](Recorder&) -> Enumerator {
        for (int i = 0;; ++i)
        {
            Note("tick " + std::to_string(i));
            co_yield nullptr;
        }
    };
    // The four ways to stop are tried in a row on one behaviour. The first step of a start runs at
    // once and notes "tick 0", which Take drops, so any tick in the following frame would come
    // from a coroutine that was not stopped.
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<Recorder> r = AddRecorder(go);
    Recorder::s_Routines.push_back(looping);

    Ref<Coroutine> byHandle = r->StartCoroutine("Routine");
    ASSERT_TRUE(byHandle);
    r->StopCoroutine(byHandle);
    // Started and stopped through the same enumerator object: it is that object which identifies
    // the coroutine here, with no handle or name needed.
    Enumerator e = looping(*r);
    r->StartCoroutine(Ref<ScriptObject>(e.Get()));
    r->StopCoroutine(Ref<ScriptObject>(e.Get()));
    r->StartCoroutine("Routine");
    r->StopCoroutine(std::string_view("Routine"));
    r->StartCoroutine("Routine");
    r->StartCoroutine("Routine");
    r->StopAllCoroutines();
    Take();
    Frames::Frame();
    EXPECT_EQ(TakeRoutineNotes(), Lines{});

    Ref<Recorder> self = r;
    Recorder::s_Routines.push_back([self](Recorder&) -> Enumerator {
        Note("step");
        co_yield nullptr;
        // Stopping does not cut off the step that is running: it goes on to its next yield and is
        // not resumed after that. The frame is f2 because one frame has already gone by in this
        // test.
        self->StopAllCoroutines();
        Note("still running this step");
        co_yield nullptr;
        Note("never");
    });
    r->StartCoroutine("Routine");
    for (int i = 0; i < 3; ++i)
        Frames::Frame();
    EXPECT_EQ(TakeRoutineNotes(), (Lines{"step", "f2.update:still running this step"}));
}

TEST_F(Behaviours, ManyBehavioursStoppedOrDestroyedAtOnceLoseOnlyTheirOwnCoroutinesAndInvokes)
{
    // Each behaviour runs a looping coroutine whose frame notes when it goes, and
    // has an invoke pending. Every third one stops its coroutines, every third but
    // one is destroyed: their frames go at once, their invokes never run, and the
    // others go on in their order.
    struct Gone
    {
        std::string tag;
        ~Gone() { Note("gone " + tag); }
    };
    constexpr int kCount = 30;
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<Recorder>> recorders;
    for (int i = 0; i < kCount; ++i)
    {
        objects.push_back(New<GameObject>("Go"));
        recorders.push_back(AddRecorder(objects.back()));
        Recorder::s_Routines.push_back([i](Recorder&) -> Enumerator {
            // Lives in the coroutine's frame, so its destructor notes the moment the frame is
            // freed. That tells a coroutine dropped at once from one that is merely not resumed.
            Gone gone{std::to_string(i)};
            for (;;)
            {
                Note("tick " + std::to_string(i));
                co_yield nullptr;
            }
        });
        recorders.back()->StartCoroutine("Routine");
        // The invoke counts from the fixed clock, which stays at 0 here. It is not due in frame 1
        // at 0.02 but is in frame 2 at 0.04, so the stops between the two frames meet it still
        // waiting.
        recorders.back()->Invoke("Ping", 0.03f);
    }
    Take();
    Frames::Frame(0); // every coroutine steps once through the delayed-call list
    Lines expected;
    for (int i = 0; i < kCount; ++i)
        expected.push_back("f1.update:tick " + std::to_string(i));
    EXPECT_EQ(TakeRoutineNotes(), expected);
    expected.clear();
    // Three groups by i % 3: 0 loses its coroutine and keeps its invoke, 1 loses its invoke and
    // keeps its coroutine, 2 is destroyed in the next loop and loses both. The index i + 1 stays
    // in range because the count is a multiple of three: the last i is 27.
    for (int i = 0; i < kCount; i += 3)
    {
        recorders[i]->StopAllCoroutines();
        expected.push_back("gone " + std::to_string(i));
        recorders[i + 1]->CancelInvoke("Ping");
    }
    for (int i = 2; i < kCount; i += 3)
    {
        Object::DestroyImmediate(objects[i]);
        expected.push_back("gone " + std::to_string(i)); // stopped as the object goes inactive
        expected.push_back("OnDisable");
        expected.push_back("OnDestroy");
    }
    EXPECT_EQ(Take(), expected);
    Frames::Frame(0);
    // What is left in frame 2: ticks from group 1 and Pings from group 0, both in the order in
    // which the behaviours were made.
    expected.clear();
    for (int i = 0; i < kCount; ++i)
        if (i % 3 == 1)
            expected.push_back("f2.update:tick " + std::to_string(i));
    for (int i = 0; i < kCount; i += 3)
        expected.push_back("f2.update:Ping");
    EXPECT_EQ(TakeRoutineNotes(), expected);
    // The script object outlives its native one: a destroyed behaviour can still be asked and
    // answers null. Of the living, group 1 has its one coroutine and group 0 has none.
    for (int i = 0; i < kCount; ++i)
        if (i % 3 == 2)
            EXPECT_EQ(nullptr, recorders[i]->GetCachedNative()) << i;
        else
            EXPECT_EQ(i % 3 == 1 ? 1u : 0u, CountCoroutines(*static_cast<::MonoBehaviour*>(recorders[i]->GetCachedNative()))) << i;
}

TEST_F(Behaviours, StoppingOneCoroutineOfOneBehaviourAmongManyLeavesEveryOtherRunning)
{
    // Each behaviour runs three coroutines: two by name (one waits a frame, one some
    // seconds) and one from an enumerator. Behaviours stop by handle, by enumerator
    // or by name in turn (the fourth does nothing): only what they name on
    // themselves stops.
    constexpr int kCount = 16;
    static std::string s_Tag;
    static float s_Seconds;
    // One routine serves both named starts. It reads the two statics at the moment of the start
    // and Loop copies them, so changing them for the next start leaves running coroutines as they
    // are.
    Recorder::s_Routines.push_back([](Recorder&) { return Loop(s_Tag, s_Seconds); });
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<Recorder>> recorders;
    std::vector<Ref<Coroutine>> handles;
    std::vector<Enumerator> enumerators;
    for (int i = 0; i < kCount; ++i)
    {
        const std::string n = std::to_string(i);
        objects.push_back(New<GameObject>("Go"));
        recorders.push_back(AddRecorder(objects.back()));
        s_Tag = n + " frame";
        s_Seconds = 0.0f;
        handles.push_back(recorders[i]->StartCoroutine("Routine"));
        s_Tag = n + " seconds";
        // Shorter than a frame of 0.02, so this coroutine too steps once per frame while still
        // going through the timed wait.
        s_Seconds = 0.01f;
        recorders[i]->StartCoroutine("Routine");
        enumerators.push_back(Loop(n + " enumerator", i % 2 ? 0.01f : 0.0f));
        recorders[i]->StartCoroutine(Ref<ScriptObject>(enumerators.back().Get()));
    }
    Take();
    Frames::Frame(0);
    EXPECT_EQ(TakeRoutineNotes().size(), size_t(3 * kCount));
    for (int i = 0; i < kCount; ++i)
        switch (i % 4)
        {
        case 0: recorders[i]->StopCoroutine(handles[i]); break;
        case 1: recorders[i]->StopCoroutine(Ref<ScriptObject>(enumerators[i].Get())); break;
        case 2: recorders[i]->StopCoroutine(std::string_view("Routine")); break;
        }
    // Another behaviour's handle and enumerator name nothing of this one.
    recorders[3]->StopCoroutine(handles[7]);
    recorders[3]->StopCoroutine(Ref<ScriptObject>(enumerators[7].Get()));
    Frames::Frame(0);
    Lines ran = TakeRoutineNotes(), expected;
    for (int i = 0; i < kCount; ++i)
    {
        const std::string f = "f2.update:" + std::to_string(i);
        if (i % 4 != 0 && i % 4 != 2)
            expected.push_back(f + " frame");
        if (i % 4 != 2)
            expected.push_back(f + " seconds");
        if (i % 4 != 1)
            expected.push_back(f + " enumerator");
    }
    // Sorted on both sides: this test is about which coroutines ran and not about their order.
    std::sort(ran.begin(), ran.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ran, expected);
    // By i % 4: stopping by handle or by enumerator takes one of the three and leaves 2, stopping
    // by name takes both named ones and leaves 1, and the last group keeps 3.
    const size_t left[] = {2, 2, 1, 3};
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(left[i % 4], CountCoroutines(*static_cast<::MonoBehaviour*>(recorders[i]->GetCachedNative()))) << i;
}

TEST_F(Behaviours, ABehaviourDestroyedWhileItsCallsWaitLosesThemInThatPass)
{
    // B and C are found by the delayed calls in the first frame. In the second, A's
    // coroutine destroys B while B's invoke is due later in the same pass, and C
    // destroys itself from one invoke with another one due right after: neither
    // invoke that follows runs.
    Ref<GameObject> a = New<GameObject>("A"), b = New<GameObject>("B"), c = New<GameObject>("C");
    Ref<Recorder> ra = AddRecorder(a), rb = AddRecorder(b), rc = AddRecorder(c);
    Take();
    rb->StartCoroutine(Ref<ScriptObject>(Loop("b", 0.0f).Get()));
    rc->Invoke("Ping", 0.0f);
    Frames::Frame(0);
    EXPECT_EQ(TakeRoutineNotes(), (Lines{"b", "f1.update:b", "f1.update:Ping"}));
    Recorder::s_Routines.push_back([b](Recorder&) -> Enumerator {
        co_yield nullptr;
        Object::DestroyImmediate(b);
        Note("destroyed B");
    });
    ra->StartCoroutine("Routine");
    // Due just after A's next step (no fixed steps: invokes count from the fixed clock's 0).
    rb->Invoke("Ping", 0.025f);
    rc->Invoke("Vanish", 0.025f);
    // Waits behind Vanish, which destroys the behaviour first, so the expected lines hold no Ping
    // from this frame.
    rc->Invoke("Ping", 0.025f);
    Frames::Frame(0);
    EXPECT_EQ(TakeRoutineNotes(), (Lines{"f2.update:b", "f2.update:OnDisable", "f2.update:OnDestroy", "f2.update:destroyed B",
                                         "f2.update:Vanish", "f2.update:OnDisable", "f2.update:OnDestroy"}));
    EXPECT_EQ(nullptr, rb->GetCachedNative());
    EXPECT_EQ(nullptr, rc->GetCachedNative());
    // One more frame, to show that the calls were dropped and not just put off.
    Frames::Frame(0);
    EXPECT_EQ(TakeRoutineNotes(), Lines{});
}

TEST_F(Behaviours, AnExceptionEndsOnlyItsCoroutine)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<Recorder> r = AddRecorder(go);
    // This coroutine is started first, so its exception comes up in the pass before the other one
    // has had its step.
    Recorder::s_Routines.push_back([](Recorder&) -> Enumerator {
        co_yield nullptr;
        RaiseArgumentException("coroutine broke");
        co_yield nullptr;
    });
    r->StartCoroutine("Routine");
    Recorder::s_Routines.push_back([](Recorder&) -> Enumerator {
        for (int i = 0; i < 2; ++i)
        {
            co_yield nullptr;
            Note("other");
        }
    });
    r->StartCoroutine("Routine");
    Take();
    LogCapture log;
    Frames::Frame(0);
    // A second frame shows the other coroutine going on and nothing further from the one that
    // failed.
    Frames::Frame(0);
    EXPECT_EQ(TakeRoutineNotes(), (Lines{"f1.update:other", "f2.update:other"}));
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_NE(log.Messages()[0].find("coroutine broke"), std::string::npos);
}

TEST_F(Behaviours, ACoroutineRestartedOnItsOwnEnumeratorFromItsStepGoesOnOnce)
{
    // The body steps its own enumerator, then stops itself and starts it again: a
    // step asked of a body that is running answers that it has ended, so the new
    // coroutine ends at once and the running step goes on to its yield (nothing
    // resumes it, stopped).
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<Recorder> r = AddRecorder(go);
    static Enumerator s_Self;
    Recorder* self = r.Get();
    // The lambda is a temporary that is gone after this statement, so it captures nothing: the
    // behaviour comes in as a parameter, which is copied into the coroutine's frame, and the
    // enumerator is reached through the static because it does not exist until the call returns.
    s_Self = [](Recorder* b) -> Enumerator {
        Note("first step");
        co_yield nullptr;
        // The body is in the middle of a step here, so MoveNext answers false without entering it
        // again.
        Note(s_Self->MoveNext() ? "stepped from inside" : "not stepped from inside");
        b->StopCoroutine(Ref<ScriptObject>(s_Self.Get()));
        Note(b->StartCoroutine(Ref<ScriptObject>(s_Self.Get())) ? "started again" : "not started again");
        co_yield nullptr;
        Note("never");
    }(self);
    EXPECT_TRUE(r->StartCoroutine(Ref<ScriptObject>(s_Self.Get())));
    Take();
    for (int i = 0; i < 3; ++i)
        Frames::Frame(0);
    EXPECT_EQ(TakeRoutineNotes(), (Lines{"f1.update:not stepped from inside", "f1.update:not started again"}));
    EXPECT_EQ(0u, CountCoroutines(*static_cast<::MonoBehaviour*>(r->GetCachedNative())));
    // The static would otherwise keep a script object beyond this test and the teardown of its
    // world.
    s_Self = nullptr;
    Object::DestroyImmediate(go);
}

TEST_F(Behaviours, TheDelayedCallsClearedFromACoroutinesStepLeaveOnlyThatStepsOwnNextStep)
{
    // B clears every delayed call from its step, then yields null: A's pending step
    // is dropped with its clean-up (its coroutine ends there), B's own goes on.
    struct Gone
    {
        ~Gone() { Note("a gone"); }
    };
    Ref<GameObject> ga = New<GameObject>("A"), gb = New<GameObject>("B");
    Ref<Recorder> ra = AddRecorder(ga), rb = AddRecorder(gb);
    // One frame goes by first, so both behaviours have had their Start before the delayed calls
    // are cleared. The steps below therefore begin in f2.
    Frames::Frame(0);
    ra->StartCoroutine(Ref<ScriptObject>([]() -> Enumerator {
        Gone gone;
        for (;;)
        {
            co_yield nullptr;
            Note("a");
        }
    }().Get()));
    rb->StartCoroutine(Ref<ScriptObject>([]() -> Enumerator {
        co_yield nullptr;
        Note("b clears");
        GetDelayedCallManager().ClearAll();
        co_yield nullptr;
        Note("b goes on");
    }().Get()));
    Take();
    for (int i = 0; i < 3; ++i)
        Frames::Frame(0);
    // A has already stepped in f2 and waits for f3 when B clears, so its frame is freed between "b
    // clears" and B's yield. B's own running step is not among the waiting calls, and its yield
    // afterwards queues a new one.
    EXPECT_EQ(TakeRoutineNotes(), (Lines{"f2.update:a", "f2.update:b clears", "f2.update:a gone", "f3.update:b goes on"}));
    EXPECT_EQ(0u, CountCoroutines(*static_cast<::MonoBehaviour*>(ra->GetCachedNative())));
    EXPECT_EQ(0u, CountCoroutines(*static_cast<::MonoBehaviour*>(rb->GetCachedNative())));
    Object::DestroyImmediate(ga);
    Object::DestroyImmediate(gb);
}

TEST_F(Behaviours, WhatAnEnumeratorsCurrentDoesEndsOnlyItsCoroutine)
{
    // Its Current raises (a script or a native exception) or stops the coroutines
    // of the behaviour, in the pass: the step ends there, logged when it raised,
    // and the other coroutine goes on.
    struct Case
    {
        const char* name;
        std::function<Ref<ScriptObject>(Recorder&)> current;
        const char* logged; // part of the one message, or null for none
    };
    const Case cases[] = {
        {"script exception", [](Recorder&) -> Ref<ScriptObject> { RaiseArgumentException("current broke"); }, "current broke"},
        {"native exception", [](Recorder&) -> Ref<ScriptObject> { throw std::out_of_range("current out of range"); }, "current out of range"},
        {"stops, then null", [](Recorder& r) { r.StopAllCoroutines(); return Ref<ScriptObject>(); }, nullptr},
        {"stops, then an enumerator", [](Recorder& r) { r.StopAllCoroutines(); return Ref<ScriptObject>(Loop("nested", 0.0f).Get()); }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frames::Reset();
        Ref<GameObject> go = New<GameObject>("Go");
        Ref<Recorder> r = AddRecorder(go);
        Ref<CurrentRunner> runner = New<CurrentRunner>();
        // Started while nothing is set to run, so the first step passes as a plain wait and what
        // the case does happens later, inside the pass.
        ASSERT_TRUE(r->StartCoroutine(Ref<ScriptObject>(runner.Get())));
        // Started after the runner and so stepped after it in the pass. That is why a case that
        // stops the coroutines leaves no "other" line even in frame 1.
        r->StartCoroutine(Ref<ScriptObject>(Loop("other", 0.0f).Get()));
        Take();
        Recorder* self = r.Get();
        auto current = c.current;
        runner->current = [self, current] { return current(*self); };
        LogCapture log;
        Frames::Frame(0);
        // The second frame is to show what is still running, not to repeat what the case did.
        runner->current = nullptr;
        Frames::Frame(0);
        // Cases with nothing to log are those that stop the behaviour's coroutines, and with them
        // the "other" one.
        const bool stopped = !c.logged;
        EXPECT_EQ(TakeRoutineNotes(), stopped ? Lines{} : (Lines{"f1.update:other", "f2.update:other"}));
        if (c.logged)
        {
            // One message over two frames: the coroutine that raised is not asked again in the
            // second.
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_NE(log.Messages()[0].find(c.logged), std::string::npos) << log.Messages()[0];
        }
        else
            EXPECT_TRUE(log.ExpectNothing());
        EXPECT_EQ(stopped ? 0u : 1u, CountCoroutines(*static_cast<::MonoBehaviour*>(r->GetCachedNative())));
        Object::DestroyImmediate(go);
        Take();
    }
}

TEST_F(Behaviours, StartingCoroutinesReportsItsErrors)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<Recorder> r = AddRecorder(go);
    LogCapture log;
    EXPECT_FALSE(r->StartCoroutine("Missing"));
    // A body that returns without yielding is over when StartCoroutine returns, so there is no
    // handle to give. Unlike the other two failures it logs nothing.
    Recorder::s_Routines.push_back([](Recorder&) -> Enumerator { co_return; });
    EXPECT_FALSE(r->StartCoroutine("Routine")) << "ended in its first step";
    go->SetActive(false);
    EXPECT_FALSE(r->StartCoroutine("Routine"));
    // Compared word for word, the doubled "the" included: this is the exact text the engine logs.
    EXPECT_EQ(log.Messages(), (Lines{"Coroutine 'Missing' couldn't be started!",
                                     "Coroutine 'Routine' couldn't be started because the the game object 'Go' is inactive!"}));
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { r->StopCoroutine(Ref<Coroutine>()); }), "(null)");
}

TEST_F(Behaviours, InvokesRunThroughTheDelayedCallManager)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<Recorder> r = AddRecorder(go);
    // Lets Start happen before the behaviour is disabled. It also puts the frame clock at 0.02
    // while the fixed clock stays at 0.
    Frames::Frame(0);
    r->set_enabled(false); // invokes reach disabled behaviours
    Take();
    r->Invoke("Ping", 0.03f);
    // A name without a method is accepted here; the call is used up in the next pass and leaves no
    // note.
    r->Invoke("Missing", 0.0f);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    // Names are compared with their case.
    EXPECT_FALSE(r->IsInvoking("ping"));
    Frames::Frame(0);
    EXPECT_FALSE(r->IsInvoking("Missing"));
    Frames::Frame(0);
    EXPECT_FALSE(r->IsInvoking());
    // Invokes count from the earlier of the fixed and frame clocks (no fixed steps here).
    EXPECT_EQ(Take(), Lines{"f2.update:Ping"});

    r->InvokeRepeating("Ping", 0.0f, 0.02f);
    r->InvokeRepeating("Ping", 0.0f, 0.0001f);
    // Cancelling by name takes both repeats of that name. The check that follows also shows that a
    // rate of 0.0001, just above the limit, had been accepted without an error.
    r->CancelInvoke("Ping");
    EXPECT_FALSE(r->IsInvoking());
    // Due at 0, 0.02, 0.04 and 0.06 while the frame clock is already at 0.08 in f4: the repeats
    // are behind, and the two per-frame passes of f4 and f5 run one each.
    r->InvokeRepeating("Ping", 0.0f, 0.02f);
    Frames::Frame(0);
    Frames::Frame(0);
    r->CancelInvoke();
    Frames::Frame(0);
    // Due from the fixed clock (0), the repeats catch up one per pass.
    EXPECT_EQ(Take(), (Lines{"f4.update:Ping", "f4.late:Ping", "f5.update:Ping", "f5.late:Ping"}));

    // The limit itself is refused, as is a negative rate, and the check after the loop shows that
    // a refused call leaves nothing waiting.
    for (float rate : {0.00001f, -1.0f})
        EXPECT_EQ(RaisedMessage<OrvanException>([&] { r->InvokeRepeating("Ping", 0.0f, rate); }), "Invoke repeat rate has to be larger than 0.00001F)");
    EXPECT_FALSE(r->IsInvoking());
}
TEST_F(Behaviours, WaitingForAnotherCoroutineOnlyOneWaiterResumes)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<Recorder> r = AddRecorder(go);
    Frames::Frame(0);
    Take();
    Recorder::s_Routines.push_back([](Recorder&) -> Enumerator {
        // Started at frame time 0.02, so it is over at 0.05 and resumes in f3 at 0.06.
        co_yield New<WaitForSeconds>(0.03f);
        Note("worker done");
    });
    Ref<Coroutine> worker = r->StartCoroutine("Routine");
    ASSERT_TRUE(worker);
    Recorder::s_Routines.push_back([worker](Recorder&) -> Enumerator {
        Note("first waits");
        co_yield worker;
        Note("first resumed");
        co_yield worker; // finished by now: continues within this step
        Note("first again");
    });
    r->StartCoroutine("Routine");
    LogCapture log;
    // The worker already has a waiter, so this one is refused with a message as soon as it yields,
    // and "second resumed" is missing from the notes even after the worker is done.
    Recorder::s_Routines.push_back([worker](Recorder&) -> Enumerator {
        co_yield worker;
        Note("second resumed");
    });
    r->StartCoroutine("Routine");
    // The doubled backslash is meant: the logged text holds a backslash and the letter n, not a
    // line break.
    EXPECT_EQ(log.Messages(), Lines{"Another coroutine is already waiting for this coroutine!\\nCurrently only one coroutine can wait for another coroutine!"});
    for (int i = 0; i < 3; ++i)
        Frames::Frame(0);
    EXPECT_EQ(TakeRoutineNotes(), (Lines{"first waits", "f3.update:worker done", "f3.update:first resumed", "f3.update:first again"}));
    Object::DestroyImmediate(go);
}

TEST_F(Behaviours, ACoroutineThatFailsWhileItsWaiterHoldsItsOnlyHandleEndsBoth)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<Recorder> r = AddRecorder(go);
    Frames::Frame(0);
    Take();
    // Pushes the worker's routine from within its own and starts it by the same name: Routine
    // picks the one pushed last. The deque keeps the running lambda in place while it grows.
    Recorder::s_Routines.push_back([](Recorder& self) -> Enumerator {
        Recorder::s_Routines.push_back([](Recorder&) -> Enumerator {
            co_yield nullptr;
            RaiseArgumentException("worker broke");
        });
        // Only the waiter's frame holds the worker's handle: ending the waiter drops it.
        co_yield self.StartCoroutine("Routine");
        Note("waiter resumed");
    });
    r->StartCoroutine("Routine");
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        Frames::Frame(0);
    // Just the worker's failure is logged; the waiter ends without a message of its own.
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("worker broke"), std::string::npos);
    EXPECT_EQ(TakeRoutineNotes(), Lines{}) << "a waiter is not resumed by a failure";
    Object::DestroyImmediate(go);
}

TEST_F(Behaviours, WaitingForAnAsynchronousOperation)
{
    // Stands in for a native operation that finishes when the test says so. It keeps what a
    // waiting coroutine registers and calls it back from Complete.
    struct Operation final : CoroutineWaitableOperation
    {
        bool done = false;
        Continue function = nullptr;
        InstanceID owner = 0;
        void* userData = nullptr;
        Cleanup cleanup = nullptr;
        // Starts with the test's own reference, so a count back at 1 at the end means the
        // coroutines have released theirs.
        int references = 1;
        bool IsDone() const override { return done; }
        bool HasCoroutineCallback() const override { return function != nullptr; }
        void SetCoroutineCallback(Continue f, InstanceID b, void* u, Cleanup c) override
        {
            function = f;
            owner = b;
            userData = u;
            cleanup = c;
        }
        void ClearCoroutineCallback() override { function = nullptr; }
        void Retain() override { ++references; }
        void Release() override { --references; }
        void Complete()
        {
            done = true;
            Continue f = function;
            // Cleared before the call, so that the continuation meets an operation without a
            // waiter and may register again.
            function = nullptr;
            // The owner is looked up by its id at this moment and not kept as a pointer. If the
            // continuation answers 1, the user data is handed to the clean-up.
            if (f && f(FindObjectByInstanceID(owner), userData) == 1 && cleanup)
                cleanup(userData);
        }
    };
    Operation operation;
    Ref<AsyncOperation> handle = New<AsyncOperation>();
    // The cast to the interface comes first, so the number stored is the address of that base,
    // which can be turned back into the same type.
    handle->m_Ptr = reinterpret_cast<intptr_t>(static_cast<CoroutineWaitableOperation*>(&operation));
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<Recorder> r = AddRecorder(go);
    Frames::Frame(0);
    Take();
    Recorder::s_Routines.push_back([handle](Recorder&) -> Enumerator {
        co_yield handle;
        Note("loaded");
    });
    r->StartCoroutine("Routine");
    LogCapture log;
    r->StartCoroutine("Routine"); // a second waiter is refused and goes on next frame
    EXPECT_EQ(log.Messages(), Lines{"This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once."});
    Frames::Frame(0);
    // This comes from the second coroutine, whose refused wait became a wait for the next frame.
    // The first is still held by the unfinished operation.
    EXPECT_EQ(TakeRoutineNotes(), Lines{"f2.update:loaded"});
    operation.Complete();
    // No phase in front: the first coroutine is resumed inside Complete and not by a pass.
    EXPECT_EQ(TakeRoutineNotes(), Lines{"loaded"});
    r->StartCoroutine("Routine"); // already done: next frame
    EXPECT_EQ(TakeRoutineNotes(), Lines{});
    Frames::Frame(0);
    EXPECT_EQ(TakeRoutineNotes(), Lines{"f3.update:loaded"});
    Object::DestroyImmediate(go);
    EXPECT_EQ(operation.references, 1) << "every coroutine let go of the operation";
    // The operation is a local, while the routine in the static deque still holds this handle
    // after the test. The pointer must be gone before the operation is.
    handle->m_Ptr = 0;
}

TEST_F(Behaviours, AReadScriptReferenceGivesTheBehaviourItsScriptClassAndInstance)
{
    MonoScript* script = MonoScript::CreateForClass(ScriptClassOf<Recorder>());
    ASSERT_NE(script, nullptr);
    ::MonoBehaviour* stored = static_cast<::MonoBehaviour*>(CreateObjectFromCode(ClassID(MonoBehaviour)));
    ::MonoBehaviour* loaded = static_cast<::MonoBehaviour*>(CreateObjectFromCode(ClassID(MonoBehaviour)));
    EXPECT_EQ(std::string(loaded->GetScriptNameForLayoutErrors().c_str()), "script unknown or not yet loaded");
    stored->SetScriptInstanceID(script->GetInstanceID());
    stored->SetName("Keeper");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*stored, bytes);
    // Nothing but the bytes tells the second behaviour about its script: reading m_Script is what
    // gives it the class and an instance.
    ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes));
    EXPECT_EQ(loaded->GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_EQ(GetBehaviourScriptClass(*loaded), ScriptClassOf<Recorder>());
    ScriptObject* instance = GetBehaviourInstance(*loaded);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetScriptClass(), ScriptClassOf<Recorder>());
    EXPECT_STREQ(loaded->GetName(), "Keeper");
    EXPECT_EQ(std::string(loaded->GetScriptNameForLayoutErrors().c_str()), "probably Test.Recorder?");
    DestroyObject(stored);
    DestroyObject(loaded);
    // After the two behaviours, which refer to it by its id.
    DestroyObject(script);
}
// Reverses every multi-byte value of an object's binary form along its type tree:
// the bytes a machine of the other byte order writes.
bool SwapAlongTree(const TypeTreeIterator& node, dynamic_array<uint8_t>& data, size_t& pos)
{
    // Walks the tree and the bytes side by side, with pos as the place in the data. Arrays, nodes
    // with children and plain values are handled in turn, and a step that would run past the end
    // gives false. The data may be partly swapped by then, so a caller must drop it on false.
    const TypeTreeNode& n = node.GetNode();
    if (n.isArray)
    {
        // The first child of an array node describes the count, the second the type of one
        // element; that second node is walked once per element.
        TypeTreeIterator element = node.FirstChild().Next();
        int32_t count = 0;
        if (pos + 4 > data.size())
            return false;
        // The count has to be read before its bytes are turned round: on a little-endian machine 4
        // is stored as 04 00 00 00 and becomes 00 00 00 04, which would read back as a huge
        // number.
        std::memcpy(&count, data.data() + pos, 4);
        std::reverse(data.data() + pos, data.data() + pos + 4);
        pos += 4;
        for (int32_t i = 0; i < count; ++i)
            if (!SwapAlongTree(element, data, pos))
                return false;
    }
    else if (!node.FirstChild().IsNull())
    {
        for (TypeTreeIterator c = node.FirstChild(); !c.IsNull(); c = c.Next())
            if (!SwapAlongTree(c, data, pos))
                return false;
    }
    else
    {
        if (n.byteSize < 0 || pos + size_t(n.byteSize) > data.size())
            return false;
        // For a value of one byte this changes nothing, so flags and the characters of a string
        // stay as they are.
        std::reverse(data.data() + pos, data.data() + pos + n.byteSize);
        pos += size_t(n.byteSize);
    }
    // Goes up to the next multiple of four: 5 becomes 8, and 8 stays 8. The padding skipped is not
    // touched. Leaving this out would shift the reading of whatever follows a value that needs
    // alignment.
    if (n.metaFlags & kAlignBytesFlag)
        pos = (pos + 3) & ~size_t(3);
    return true;
}

// Lists the top level only, as "name:type", so the parts inside a reference or a string do not
// appear.
std::vector<std::string> ChildNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (TypeTreeIterator c = tree.Root().FirstChild(); !c.IsNull(); c = c.Next())
        names.push_back(std::string(c.Name()) + ":" + c.Type());
    return names;
}

struct SavedBehaviours : Behaviours
{
    MonoScript* script = nullptr;
    Ref<GameObject> go;
    Ref<Keeper> keeper;

    void SetUp() override
    {
        Behaviours::SetUp();
        script = MonoScript::CreateForClass(ScriptClassOf<Keeper>());
        go = New<GameObject>("Holder");
        keeper = go->AddComponent(TypeOf<Keeper>()).As<Keeper>();
        keeper->count = 7;
        keeper->speed = 2.5f;
        keeper->label = String::New("hero");
        // Points at its own object, so the copy test can tell a reference that follows the copy
        // from one that still points at the original.
        keeper->target = go;
        keeper->scratch = 9;
    }
    void TearDown() override
    {
        // References go before the object they belong to, then the script asset, and the world
        // under them last.
        keeper = nullptr;
        if (go)
            Object::DestroyImmediate(go);
        go = nullptr;
        DestroyObject(script);
        Behaviours::TearDown();
    }
    ::MonoBehaviour& Native() const { return *static_cast<::MonoBehaviour*>(keeper->GetCachedPtr()); }
    // A behaviour with no script yet, as the loader makes it.
    static ::MonoBehaviour* Fresh() { return static_cast<::MonoBehaviour*>(CreateObjectFromCode(ClassID(MonoBehaviour))); }
    static Keeper* KeeperOf(::MonoBehaviour& b)
    {
        ScriptObject* instance = GetBehaviourInstance(b);
        EXPECT_NE(instance, nullptr);
        // EXPECT records a failure but goes on, so the return line checks the class again before
        // the cast and gives null for another class.
        EXPECT_EQ(instance ? instance->GetScriptClass() : nullptr, ScriptClassOf<Keeper>());
        return instance && instance->GetScriptClass() == ScriptClassOf<Keeper>() ? static_cast<Keeper*>(instance) : nullptr;
    }
    void ExpectSaved(::MonoBehaviour& b) const
    {
        Keeper* k = KeeperOf(b);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->count, 7);
        EXPECT_EQ(k->speed, 2.5f);
        EXPECT_EQ(ToUTF8(k->label), "hero");
        EXPECT_TRUE(k->target == go);
        // The original holds 9; 0 here means the private field was not written and the new
        // instance kept its initial value.
        EXPECT_EQ(k->scratch, 0);
    }
};

TEST_F(SavedBehaviours, TheTypeTreeHoldsTheScriptFieldsAfterTheNativeOnes)
{
    TypeTree tree;
    GenerateTypeTree(Native(), tree);
    EXPECT_EQ(ChildNames(tree), (Lines{"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Script:PPtr<MonoScript>", "m_Name:string",
                                       "count:int", "speed:float", "label:string", "target:PPtr<$GameObject>"}));
    // Without a script instance only the native fields remain.
    ::MonoBehaviour* bare = Fresh();
    // The same tree object is filled again, now from a behaviour without an instance, so its last
    // child is the last native field.
    GenerateTypeTree(*bare, tree);
    EXPECT_EQ(ChildNames(tree).back(), "m_Name:string");
    DestroyObject(bare);
}

TEST_F(SavedBehaviours, ScriptFieldsTravelThroughBinaryStoredTreeAndSwappedReads)
{
    // The component was added by class, so it is given its script asset here. This is the
    // reference a reader needs to find the class before it comes to the script fields.
    Native().SetScriptInstanceID(script->GetInstanceID());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(Native(), bytes);
    TypeTree tree;
    GenerateTypeTree(Native(), tree);

    // Each reader rebuilds the instance from m_Script before it reads the fields.
    ::MonoBehaviour* plain = Fresh();
    ASSERT_TRUE(ReadObjectFromVector(*plain, bytes));
    ExpectSaved(*plain);

    ::MonoBehaviour* byTree = Fresh();
    ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*byTree, bytes, tree));
    ExpectSaved(*byTree);

    dynamic_array<uint8_t> swapped(bytes);
    size_t pos = 0;
    ASSERT_TRUE(SwapAlongTree(tree.Root(), swapped, pos));
    // The walk has to end exactly at the end of the data. Anything else would mean that the tree
    // does not describe these bytes and the swapped copy is worthless.
    ASSERT_EQ(pos, swapped.size());
    ::MonoBehaviour* other = Fresh();
    ASSERT_TRUE(ReadObjectFromVectorSwapped(*other, swapped));
    ExpectSaved(*other);
    // The other byte order under a stored tree.
    ::MonoBehaviour* otherByTree = Fresh();
    ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*otherByTree, swapped, tree, kSwapEndianess));
    ExpectSaved(*otherByTree);

    for (::MonoBehaviour* b : {plain, byTree, other, otherByTree})
        DestroyObject(b);
}

TEST_F(SavedBehaviours, DataOfAnEarlierClassVersionReadsFieldByFieldByName)
{
    Ref<GameObject> oldGo = New<GameObject>("Old");
    Ref<OldKeeper> old = oldGo->AddComponent(TypeOf<OldKeeper>()).As<OldKeeper>();
    old->label = String::New("veteran");
    // Has no counterpart in Keeper. Its bytes lie between label and count, so the reader must step
    // over them to get count right.
    old->removed = 99;
    old->count = 3;
    auto* oldNative = static_cast<::MonoBehaviour*>(old->GetCachedPtr());
    // Saved when the script asset held the earlier class.
    oldNative->SetScriptInstanceID(script->GetInstanceID());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*oldNative, bytes);
    TypeTree stored;
    // Describes the bytes in the earlier layout. Without it a reader would have just Keeper's
    // present order to go by.
    GenerateTypeTree(*oldNative, stored);

    ::MonoBehaviour* loaded = Fresh();
    // Fields are matched by name: count comes from third place, label from first, removed is
    // passed over, and speed is not found in the data.
    ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*loaded, bytes, stored));
    Keeper* k = KeeperOf(*loaded);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->count, 3);
    EXPECT_EQ(ToUTF8(k->label), "veteran");
    EXPECT_EQ(k->speed, 0.0f) << "a field added since keeps its initial value";
    DestroyObject(loaded);
    Object::DestroyImmediate(oldGo);
}

TEST_F(SavedBehaviours, AnInstantiatedCopyKeepsTheFieldsAndPointsAtItsOwnObjects)
{
    Ref<Object> copy = Object::Instantiate(go);
    Ref<GameObject> copyGo = copy.As<GameObject>();
    ASSERT_TRUE(copyGo);
    Ref<Keeper> copied = copyGo->GetComponent(TypeOf<Keeper>()).As<Keeper>();
    ASSERT_TRUE(copied);
    // The copy has a script instance of its own, so a later change to one does not show in the
    // other.
    EXPECT_NE(copied.Get(), keeper.Get());
    EXPECT_EQ(copied->count, 7);
    EXPECT_EQ(ToUTF8(copied->label), "hero");
    EXPECT_TRUE(copied->target == copyGo) << "a reference inside the copied hierarchy follows the copy";
    Object::DestroyImmediate(copyGo);
}
} // namespace
} // namespace OrvanEngine::scripttest
