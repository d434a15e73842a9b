// The engine side under the script API: the registered internal calls, the core
// class table, the class mapping, wrappers made by the engine and the table of
// attached threads.
#include "ScriptApi/RectTransform.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

#include <atomic>
#include <latch>
#include <map>
#include <thread>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptHandles.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptingObjectOperations.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/WWW.h"

namespace OrvanEngine
{
namespace
{
using namespace scripttest;
using Bindings = ScriptWorld;

// Names are tallied by the text before "::", so a name such as "OrvanEngine.Object::X" counts
// under "OrvanEngine.Object", and a name without "::" is looked at only for a parenthesis. The
// totals are exact: adding or removing a binding of one of these three classes means changing its
// number here.
TEST_F(Bindings, EveryObjectModelCallIsRegisteredOnceByItsPlainName)
{
    std::map<std::string, int> groups;
    bool parameterList = false;
    ForEachInternalCallName([&](std::string_view name) {
        // The flag is or-ed, so one name with a parameter list anywhere in the registry keeps it
        // set to the end.
        parameterList |= name.find('(') != std::string_view::npos;
        const size_t colons = name.find("::");
        if (colons != std::string_view::npos)
            ++groups[std::string(name.substr(0, colons))];
    });
    EXPECT_FALSE(parameterList);
    // Indexing the map makes a zero entry for a class with no calls, so a lost group fails as 0
    // against 19 instead of throwing.
    EXPECT_EQ(groups["OrvanEngine.Object"], 19);
    EXPECT_EQ(groups["OrvanEngine.GameObject"], 23);
    EXPECT_EQ(groups["OrvanEngine.Component"], 10);
}

TEST_F(Bindings, AStandInLeavesTheRegistryAsItFoundIt)
{
    const char* fresh = "Orvan.Test.StandIn::Fresh";
    const char* kept = "Orvan.Test.StandIn::Kept";
    // Registered before the count is taken, so the count includes this name but not the fresh one.
    // The unary plus turns the lambda into a plain function pointer.
    RegisterInternalCall(kept, +[]() -> int32_t { return 1; });
    const size_t count = GetInternalCallCount();
    {
        const ScopedStandIn a(fresh, +[]() -> int32_t { return 2; });
        const ScopedStandIn b(kept, +[]() -> int32_t { return 3; });
        ASSERT_NE(ResolveInternalCall(fresh), nullptr);
        // The registry keeps the function without its type, so the cast has to repeat the exact
        // signature used at registration.
        EXPECT_EQ(reinterpret_cast<int32_t (*)()>(ResolveInternalCall(kept)->function)(), 3);
    }
    // A name without a binding before has none after; a replaced one has its own back.
    EXPECT_EQ(ResolveInternalCall(fresh), nullptr);
    ASSERT_NE(ResolveInternalCall(kept), nullptr);
    EXPECT_EQ(reinterpret_cast<int32_t (*)()>(ResolveInternalCall(kept)->function)(), 1);
    EXPECT_EQ(GetInternalCallCount(), count);
    // Takes the test's own binding out again. The second call finds nothing under the name and
    // reports that by returning false.
    EXPECT_TRUE(UnregisterInternalCall(kept));
    EXPECT_FALSE(UnregisterInternalCall(kept));
}

TEST_F(Bindings, CoreClassTableFindsEveryRequiredEntryOfTheEngineImage)
{
    // The capture must exist before the table is built, or errors logged by the build would go
    // unnoticed.
    LogCapture log;
    InitCoreScriptingClasses();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    EXPECT_EQ(core.object, ScriptClassOf<Object>());
    EXPECT_EQ(core.component, ScriptClassOf<Component>());
    EXPECT_EQ(core.monoBehaviour, ScriptClassOf<MonoBehaviour>());
    EXPECT_EQ(core.coroutine, ScriptClassOf<Coroutine>());
    EXPECT_EQ(core.www, ScriptClassOf<WWW>());
    EXPECT_EQ(core.assemblyIsEditorAssembly, FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", "AssemblyIsEditorAssembly"));
    // Needed beside the comparison above, because two failed lookups would both give null and
    // compare equal.
    EXPECT_NE(core.assemblyIsEditorAssembly, nullptr);
    // Script playables need the director's graph, which this build has not: absent, and quietly so.
    EXPECT_EQ(core.scriptPlayable, nullptr);
    EXPECT_TRUE(log.ExpectNothing());
    // The methods the engine calls back, each the static method of its class.
    for (const ScriptMethod* m : {core.cameraFireOnPreCull, core.cameraFireOnPreRender, core.cameraFireOnPostRender, core.cullingGroupSendEvents,
                                  core.rectTransformSendReapplyDrivenProperties, core.invokeOnAudioConfigurationChanged, core.doSendMouseEvents,
                                  core.setMouseMoved, core.setupCoroutineInvokeMember, core.gcPopulateLocalUser, core.gcSafeSetUserImage})
    {
        // An assertion rather than an expectation, since the next line reads through the pointer.
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->isStatic) << m->name;
    }
    EXPECT_EQ(core.setupCoroutineInvokeMember->GetArgumentCount(), 3);
    EXPECT_EQ(core.cullingGroupSendEvents->GetArgumentCount(), 3);
    for (const ScriptClass* k : {core.bitStream, core.networkMessageInfo, core.networkPlayer, core.networkViewID, core.rpc, core.hostData,
                                 core.genericMixerPlayable, core.stateMachineBehaviour, core.sharedBetweenAnimatorsAttribute})
        EXPECT_NE(k, nullptr);
    EXPECT_EQ(core.networkMessageInfo->valueSize, 24u);
    EXPECT_TRUE(ScriptClassHasParent(core.stateMachineBehaviour, core.scriptableObject));
    EXPECT_EQ(core.callLogCallback, FindScriptMethod(FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", "Application"), "CallLogCallback", -1, 0).method);
    // Built once: asking again logs nothing.
    log.Clear();
    GetCoreScriptingClasses();
    EXPECT_TRUE(log.ExpectNothing());
}

// Takes classes out of the engine image for a scope by renaming them, and builds the
// table again with them back.
class HiddenEngineClasses
{
public:
    // Matches a class on both namespace and name and passes over nested ones. It only renames: the
    // table keeps its old entries until the caller runs InitCoreScriptingClasses. The engine image
    // must be registered already, and its class list must not move its elements while this object
    // lives, because their addresses are kept.
    explicit HiddenEngineClasses(std::initializer_list<std::pair<const char*, const char*>> classes)
    {
        ScriptImage* image = FindScriptImage(kEngineImageName);
        for (const auto& [nameSpace, name] : classes)
            for (ScriptClass& k : image->classes)
                if (!k.declaring && k.nameSpace == nameSpace && k.name == name)
                {
                    // The address is remembered because the name stops matching on the next line;
                    // "Camera" becomes "Camera~hidden" and a lookup by name no longer finds it.
                    m_Hidden.push_back(&k);
                    k.name += "~hidden";
                }
    }
    ~HiddenEngineClasses()
    {
        // Cuts exactly the seven added characters, so "Camera~hidden" goes from 13 back to 6. This
        // has to come before the rebuild, or the new table would lack the same classes again.
        for (ScriptClass* k : m_Hidden)
            k->name.resize(k->name.size() - std::string_view("~hidden").size());
        LogCapture quiet;
        InitCoreScriptingClasses();
    }
    // Lets a test confirm that each requested name matched a class; a misspelt one would otherwise
    // hide nothing and go unnoticed.
    size_t Count() const { return m_Hidden.size(); }

private:
    // Borrowed pointers into the image's class list, owned by the image.
    std::vector<ScriptClass*> m_Hidden;
};

TEST_F(Bindings, CoreClassTableReportsMissingRequiredEntriesInLookupOrderAndSkipsOptionalOnes)
{
    LogCapture log;
    {
        // Required alone; optional with required callbacks; required with required
        // methods; optional.
        HiddenEngineClasses hidden({{"OrvanEngine", "AssemblyIsEditorAssembly"}, {"OrvanEngine", "Camera"}, {"OrvanEngine", "SetupCoroutine"}, {"OrvanEngine", "WWW"}});
        // Four names asked for, four found. With fewer, the expected messages below would not
        // apply.
        ASSERT_EQ(hidden.Count(), 4u);
        InitCoreScriptingClasses();
        const CoreScriptingClasses& core = GetCoreScriptingClasses();
        EXPECT_EQ(core.assemblyIsEditorAssembly, nullptr);
        // Camera itself is optional, so its absence logs no type message, yet its three callbacks
        // are required and each logs one.
        EXPECT_EQ(core.camera, nullptr);
        EXPECT_EQ(core.cameraFireOnPreCull, nullptr);
        EXPECT_EQ(core.setupCoroutineInvokeMoveNext, nullptr);
        EXPECT_EQ(core.www, nullptr);
        // Hiding "SetupCoroutine" must not touch "Coroutine": the names are compared whole.
        EXPECT_NE(core.coroutine, nullptr);
        EXPECT_TRUE(log.ExpectMessages({
            "Unable to find type [OrvanEngine.dll]OrvanEngine.AssemblyIsEditorAssembly",
            "Unable to find method FireOnPostRender in [OrvanEngine.dll]OrvanEngine.Camera",
            "Unable to find method FireOnPreCull in [OrvanEngine.dll]OrvanEngine.Camera",
            "Unable to find method FireOnPreRender in [OrvanEngine.dll]OrvanEngine.Camera",
            "Unable to find type [OrvanEngine.dll]OrvanEngine.SetupCoroutine",
            "Unable to find method InvokeMoveNext in [OrvanEngine.dll]OrvanEngine.SetupCoroutine",
            "Unable to find method InvokeMember in [OrvanEngine.dll]OrvanEngine.SetupCoroutine",
        }));
        for (const CapturedLogRecord& r : log.Records())
            EXPECT_EQ(r.type, kLogTypeError) << r.message;
    }
    // With the classes back the rebuilt table has them again.
    EXPECT_NE(GetCoreScriptingClasses().setupCoroutineInvokeMoveNext, nullptr);
    EXPECT_EQ(GetCoreScriptingClasses().www, ScriptClassOf<WWW>());
}

// A script class takes the ID of the native class it descends from, whatever it is called: both
// game scripts give 114, even the one named like a transform. Since 0 is a real ID, that of the
// engine object, a class outside the hierarchy gives -1.
TEST_F(Bindings, ScriptClassesMapToTheNativeClassTheyStandFor)
{
    const struct
    {
        const char* what;
        const ScriptClass* klass;
        int32_t classID;
    } rows[] = {
        {"engine object", ScriptClassOf<Object>(), 0},
        {"game object", ScriptClassOf<GameObject>(), 1},
        {"transform", ScriptClassOf<Transform>(), 4},
        {"script component base", ScriptClassOf<MonoBehaviour>(), 114},
        {"game script", ScriptClassOf<LoudReceiver>(), 114},
        {"game script named like a native class", ScriptClassOf<NamedLikeTransform>(), 114},
        {"not an engine object", ScriptClassOf<String>(), -1},
    };
    for (const auto& r : rows)
    {
        // Adds the row's description to a failure, which would otherwise show only two numbers.
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ScriptingClassToClassID(r.klass), r.classID);
    }
}

TEST_F(Bindings, WrappersComeFromTheNearestScriptClassAndNeverForBareScriptComponents)
{
    // The list of component names ends with a null pointer, which is how its length is known.
    static const char* const kRect[] = {"RectTransform", nullptr};
    ::GameObject* go = CreateGameObjectWithComponents("Panel", kRect);
    ASSERT_NE(go, nullptr);
    // The rect transform's own script class, not its base's.
    Ref<ScriptObject> rect = GetScriptingObjectFor(go->GetTransform());
    ASSERT_FALSE(rect.IsNullReference());
    EXPECT_EQ(rect->GetScriptClass(), ScriptClassOf<RectTransform>());
    EXPECT_TRUE(ScriptClassIsSubclassOf(rect->GetScriptClass(), ScriptClassOf<Transform>()));
    // Asking again gives the wrapper already connected, not a second one.
    EXPECT_EQ(GetScriptingObjectFor(go->GetTransform()).Get(), rect.Get());
    EXPECT_EQ(ScriptingObjectGetInstanceID(rect.Get()), go->GetTransform()->GetInstanceID());

    // A script component has no wrapper until its script instance exists.
    ::Object* bare = AddComponent(*go, ClassID(MonoBehaviour));
    ASSERT_NE(bare, nullptr);
    // The answer is a null reference, not a wrapper of the base class, so callers have to allow
    // for null on a component that does exist.
    EXPECT_TRUE(GetScriptingObjectFor(bare).IsNullReference());
    // Creating the instance also connects it to the component, which is why the next line gets
    // this same object back. The cast holds because the component was added with the MonoBehaviour
    // class ID.
    Ref<ScriptObject> instance = CreateScriptInstance(*static_cast<::MonoBehaviour*>(bare), ScriptClassOf<Receiver>());
    EXPECT_EQ(GetScriptingObjectFor(bare).Get(), instance.Get());
    // The references held here outlive the native objects, so the checks below can still read the
    // wrappers and see them cut loose: the instance ID reads 0 and the native pointer is null.
    DestroyObjectChecked(go);
    EXPECT_EQ(ScriptingObjectGetInstanceID(rect.Get()), 0);
    EXPECT_EQ(instance->GetCachedNative(), nullptr);
}

TEST_F(Bindings, AtMostFourForeignThreadsAttachAtATime)
{
    // Two latches hold the limit in place while it is tested: the first tells this thread that all
    // four have tried to attach, the second keeps them from detaching until the fifth has tried.
    // Without the second, an early finisher could free a slot and the fifth attach would succeed.
    std::latch attached(4);
    std::latch release(1);
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            ScriptingThreadAttachment* a = AttachScriptingThread();
            // A nested attach of the same thread shares its slot; the thread is
            // attached to the runtime (its script frames are kept) while it holds one.
            if (a && AttachScriptingThread() == a && IsCurrentThreadAttachedToScriptRuntime())
                ++granted;
            // Counted down whether or not the attach worked, so a failure shows up in the total
            // instead of leaving the main thread waiting forever.
            attached.count_down();
            release.wait();
            // Two detaches pair with the two attaches above; the slot is given up only with the
            // last.
            DetachScriptingThread();
            DetachScriptingThread();
            // A thread still attached here takes its grant back, so the total after the joins
            // would drop below 4.
            if (IsCurrentThreadAttachedToScriptRuntime())
                --granted;
        });
    attached.wait();
    ScriptingThreadAttachment* fifth = nullptr;
    // Joined at once, so the result is written before it is read and no atomic is needed.
    std::thread([&] { fifth = AttachScriptingThread(); }).join();
    EXPECT_EQ(fifth, nullptr);
    EXPECT_EQ(granted.load(), 4);
    release.count_down();
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(granted.load(), 4);   // the last detach left the runtime too
    // This thread has made no attach of its own, so there is nothing to undo and the call returns
    // false.
    EXPECT_FALSE(DetachScriptingThread());
    bool again = false;
    // A freed slot can be taken again. The detach runs only if the attach succeeded, and both must
    // report success.
    std::thread([&] { again = AttachScriptingThread() != nullptr && DetachScriptingThread(); }).join();
    EXPECT_TRUE(again);
}
} // namespace
} // namespace OrvanEngine

namespace OrvanEngine
{
namespace
{
TEST_F(Bindings, UnloadAssetTakesOnlyIndividualAssets)
{
    static const char* const kNone[] = {nullptr};
    ::GameObject* sceneObject = CreateGameObjectWithComponents("Scene", kNone);
    ::GameObject* prefab = CreateGameObjectWithComponents("Prefab", kNone);
    // Being persistent carries the prefab past the first refusal, "only on assets", to the second
    // one about game objects. The scene object stops at the first.
    prefab->SetPersistent(true);
    LogCapture log;
    UnloadAssetFromScripting(sceneObject);
    UnloadAssetFromScripting(prefab);
    // Null is ignored without a message: three calls, two messages.
    UnloadAssetFromScripting(nullptr);
    EXPECT_TRUE(log.ExpectMessages({
        "UnloadAsset can only be used on assets;",
        "UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components or AssetBundles",
    }));
    // The message names the object it concerns, through its instance ID.
    EXPECT_EQ(log.Records()[0].instanceID, sceneObject->GetInstanceID());
    // The refusal must leave the prefab alive, not merely log.
    EXPECT_NE(FindObjectByInstanceID(prefab->GetInstanceID()), nullptr);
    prefab->SetPersistent(false);
}
} // namespace
} // namespace OrvanEngine

namespace OrvanEngine
{
namespace
{
TEST_F(Bindings, ThreadsAskingForOneObjectsWrapperAtOnceGetTheSameOne)
{
    static const char* const kTransform[] = {"Transform", nullptr};
    std::vector<::GameObject*> objects;
    // Many objects give the threads many chances to meet on the same one; a single object might be
    // settled before the others arrive.
    for (int i = 0; i < 256; ++i)
        objects.push_back(CreateGameObjectWithComponents("Raced", kTransform));
    // Half the threads ask for the wrapper, half connect one of their own the
    // way the loading thread does: every thread must end with the one wrapper.
    constexpr int kThreads = 4;
    // Each thread appends only to its own inner vector, and the outer one is sized before any
    // thread starts, so no lock is needed.
    std::vector<std::vector<ScriptObject*>> seen(kThreads);
    // Keeps the wrappers that lost the race alive. The seen lists hold bare pointers, and a freed
    // loser's address could be used again by another wrapper and confuse the comparison.
    std::vector<std::vector<Ref<ScriptObject>>> made(kThreads);
    const ScriptClass* transformClass = ScriptingClassForClassID(ClassID(Transform));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Holds each thread until all four have arrived, so that they run through the objects
            // side by side.
            start.arrive_and_wait();
            for (::GameObject* go : objects)
            {
                // Threads 1 and 3 connect a wrapper of their own, threads 0 and 2 ask for one.
                if (t % 2)
                {
                    Ref<ScriptObject> own(ScriptingObjectNew(transformClass));
                    // The returned object is the one that ended up connected, which is not the
                    // caller's own if another thread came first. Callers must go on with the
                    // result, not with what they passed in.
                    seen[size_t(t)].push_back(ScriptingObjectConnect(own.Get(), go->GetTransform()));
                    made[size_t(t)].push_back(std::move(own));
                }
                else
                    seen[size_t(t)].push_back(GetScriptingObjectFor(go->GetTransform()).Get());
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // The native object's own link decides which wrapper won; what each thread saw at this
        // index is compared with it.
        ScriptObject* connected = static_cast<ScriptObject*>(objects[i]->GetTransform()->GetCachedScriptingObject());
        ASSERT_NE(connected, nullptr);
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[size_t(t)][i], connected);
        // The link has to hold in both directions, from transform to wrapper and back.
        EXPECT_EQ(connected->GetCachedNative(), objects[i]->GetTransform());
    }
    for (::GameObject* go : objects)
        DestroyObjectChecked(go);
}
} // namespace
} // namespace OrvanEngine

namespace OrvanEngine
{
namespace
{
TEST_F(Bindings, AComponentWithoutAGameObjectRaisesTheEngineErrorInsteadOfReachingForOne)
{
    ::Object* loose = ProduceObject(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(loose, nullptr);
    Ref<Transform> t = detail::WrapperAs<Transform>(GetScriptingObjectFor(loose));
    ASSERT_TRUE(t);
    // Asking for the game object is the mild case: it gives null, while the calls below need one
    // and raise.
    EXPECT_EQ(t->get_gameObject(), nullptr);
    const char* const kDetached = "The component is not attached to any game object!";
    EXPECT_EQ(RaisedMessage<OrvanException>([&] { t->get_transform(); }), kDetached);
    EXPECT_EQ(RaisedMessage<OrvanException>([&] { t->CompareTag("Player"); }), kDetached);
    EXPECT_EQ(RaisedMessage<OrvanException>([&] { t->SendMessage("OnPing"); }), kDetached);
    EXPECT_EQ(RaisedMessage<OrvanException>([&] { t->GetComponent("Transform"); }), kDetached);
    // The kind of exception depends on the overload: looking up by name raises the engine error
    // above, looking up by type raises a null reference exception, as does the fast path below.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { t->GetComponent(TypeOf<Transform>()); }), "");
    Ref<Component> slot;
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { t->GetComponentFastPath(TypeOf<Transform>(), &slot); }), "");
    DestroyObject(loose);
    // The reference still holds the script object, but it tests false once the native object is
    // gone, so its truth follows the native side.
    EXPECT_FALSE(t);
}
} // namespace
} // namespace OrvanEngine

namespace OrvanEngine
{
namespace
{
// A script class of the shape the handle wrappers need: an m_Ptr field that receives the address
// of the native record.
class RecordHandle : public ScriptObject
{
public:
    intptr_t m_Ptr = 0;
    int32_t generation = 0;
};

TEST_F(Bindings, HandleWrappersLiveInTheRecordsSlotAndAreMadeAgainWhenGone)
{
    // Registered only on the first run, so repeating the test in one process does not add the
    // class twice.
    if (!ScriptClassOf<RecordHandle>())
        RegisterScriptImage("BindingTests.dll").Class<RecordHandle>("Test", "RecordHandle").Field("m_Ptr", &RecordHandle::m_Ptr).Field("generation", &RecordHandle::generation);
    const ScriptClass* klass = ScriptClassOf<RecordHandle>();
    EXPECT_TRUE(GetOrCreateHandleWrapper(nullptr, klass).IsNullReference());
    // Zero means that no wrapper has been made yet. The slot stands alone here as the whole
    // record, so its address is the record's address.
    uint32_t slot = 0;
    Ref<ScriptObject> first = GetOrCreateHandleWrapper(&slot, klass);
    ASSERT_FALSE(first.IsNullReference());
    EXPECT_NE(0u, slot);
    EXPECT_EQ(reinterpret_cast<intptr_t>(&slot), static_cast<RecordHandle*>(first.Get())->m_Ptr);
    EXPECT_EQ(first, GetOrCreateHandleWrapper(&slot, klass)) << "one script object per record";
    // A handle that no longer holds an object is freed and replaced.
    ScriptHandleFree(slot);
    {
        Ref<ScriptObject> gone = New<RecordHandle>();
        // Once the scope ends nothing holds the object, which leaves the slot nonzero but leading
        // nowhere. Testing the slot for zero is therefore not enough to know whether a wrapper
        // exists.
        slot = ScriptHandleNew(gone.Get(), true);
    }
    Ref<ScriptObject> second = GetOrCreateHandleWrapper(&slot, klass);
    ASSERT_FALSE(second.IsNullReference());
    // The first wrapper is still referenced, so the new one cannot have landed at its address and
    // the comparison means something.
    EXPECT_NE(first, second);
    EXPECT_EQ(second, ScriptHandleGetTarget(slot));
    // The handle belongs to whoever owns the slot, here a local variable, so it must be freed
    // before the slot goes away.
    ScriptHandleFree(slot);
}
// An engine side that writes into the value it is handed, for setters whose engine side
// this program does not have: the caller's own variable must not change.
Vector3 s_HandedToEngine;
// A plain function has nowhere to keep state, so what it received goes out through the file-level
// variable. That copy is taken before the overwrite, or the test would see -9 in place of the
// value handed over.
void ScribblingVector3Setter(const ScriptObject*, const Vector3* value)
{
    s_HandedToEngine = *value;
    *const_cast<Vector3*>(value) = Vector3(-9, -9, -9);
}

TEST_F(Bindings, AWrittenValueTypePropertyLeavesTheCallersVariableAlone)
{
    const struct
    {
        const char* call;
        // The lambdas capture nothing and so convert to plain function pointers, which lets
        // setters of different classes share one table.
        void (*set)(const Vector3&);
    } setters[] = {
        {"OrvanEngine.Rigidbody::INTERNAL_set_velocity", [](const Vector3& v) { New<Rigidbody>()->set_velocity(v); }},
        {"OrvanEngine.BoxCollider::INTERNAL_set_center", [](const Vector3& v) { New<BoxCollider>()->set_center(v); }},
        {"OrvanEngine.BoxCollider::INTERNAL_set_size", [](const Vector3& v) { New<BoxCollider>()->set_size(v); }},
        {"OrvanEngine.ConfigurableJoint::INTERNAL_set_targetPosition", [](const Vector3& v) { New<ConfigurableJoint>()->set_targetPosition(v); }},
        {"OrvanEngine.Cloth::INTERNAL_set_externalAcceleration", [](const Vector3& v) { New<Cloth>()->set_externalAcceleration(v); }},
        {"OrvanEngine.Cloth::INTERNAL_set_randomAcceleration", [](const Vector3& v) { New<Cloth>()->set_randomAcceleration(v); }},
    };
    for (const auto& s : setters)
    {
        StandInForInternalCall(s.call, &ScribblingVector3Setter);
        // Not const, so that a setter passing this variable's own address would have it
        // overwritten with -9 and be caught.
        Vector3 mine(1, 2, 3);
        // Cleared for each row, or the value left by the row before would pass for a call that
        // never came.
        s_HandedToEngine = Vector3(0, 0, 0);
        s.set(mine);
        // Both checks are needed: this one shows that the engine side was reached with (1, 2, 3),
        // the next that the overwrite hit a copy and not the caller's variable.
        EXPECT_EQ(s_HandedToEngine, Vector3(1, 2, 3)) << s.call;
        EXPECT_EQ(mine, Vector3(1, 2, 3)) << s.call;
    }
}
} // namespace
} // namespace OrvanEngine
