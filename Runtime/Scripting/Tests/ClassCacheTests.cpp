/*
 * Checks how a script class is turned into a table of callable methods: which classes are usable,
 * which signatures are accepted, what is logged about the others, and how long a table lives.
 * Register puts small script classes into a test image, and the fixture installs a MonoManager
 * that lists that image. Tests then build a cache through FindOrBuild, often held for one scope by
 * Built, and compare table entries with the captured log text. The last two tests look at sharing
 * through the manager, first with references taken by hand, then from several threads at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"
#include "Runtime/Testing/LogCapture.h"

using namespace OrvanEngine;
using namespace ScriptTest;

namespace
{
Ref<Enumerator> MakeEnumerator() { return New<Enumerator>(); }

// The int parameter is the defect under test: Update has the right name but may take nothing, so
// its table entry must stay null and one error must be logged.
struct BadUpdate : MonoBehaviour
{
    void Update(int32_t) {}
};
// Returning an Enumerator is what makes a method a coroutine. Update may not be one, so this class
// gets an error, while the same return type on Start below is accepted under a different entry.
struct CoroutineUpdate : MonoBehaviour
{
    Ref<Enumerator> Update() { return MakeEnumerator(); }
};
struct CoroutineStart : MonoBehaviour
{
    Ref<Enumerator> Start() { return MakeEnumerator(); }
};
struct PlainStart : MonoBehaviour
{
    void Start() {}
};
struct AwakeBase : MonoBehaviour
{
    void Awake() {}
};
// Has no Awake of its own, so a filled Awake entry proves that the lookup goes on to the base
// class.
struct AwakeInherited : AwakeBase
{
};
// Registers an Awake under the same name as its base; the entry must hold the derived method, not
// the inherited one.
struct AwakeHides : AwakeBase
{
    void Awake() {}
};
// One method per parameter rule. Where the trigger messages want a Collider, Component and
// ScriptObject are accepted but Rigidbody is not. Leaving the parameter out is fine for
// OnCollisionExit, while an int is refused for OnCollisionStay.
struct Messages : MonoBehaviour
{
    void OnCollisionEnter(Ref<Collision>) {}
    void OnCollisionExit() {}
    void OnCollisionStay(int32_t) {}
    void OnTriggerEnter(Ref<Component>) {}
    void OnTriggerExit(Ref<Rigidbody>) {}
    void OnTriggerStay(Ref<ScriptObject>) {}
    void OnBecameVisible(int32_t) {}
    void OnBecameInvisible(int32_t, int32_t) {}
    void OnLevelWasLoaded(int32_t) {}
};
struct RenderImageOne : MonoBehaviour
{
    void OnRenderImage(Ref<RenderTexture>) {}
};
struct RenderImageTwo : MonoBehaviour
{
    void OnRenderImage(Ref<RenderTexture>, Ref<RenderTexture>) {}
};
struct ForgotOnEnable : MonoBehaviour
{
    void Update() {}
    void OnEnable() {}     // left out of the registration below
    void OnHit(int32_t) {} // not an engine message: not the cache's business
};
// Tests the check across two levels. OnEnable is unregistered in the base but registered here, so
// building this class must report only LateUpdate.
struct ForgotInBase : ForgotOnEnable
{
    void OnEnable() {}     // registered here: the base's entry is found
    void LateUpdate() {}   // left out
};
struct Plain : ScriptObject
{
};
// An ordinary C++ struct: it counts as abstract only through the kScriptClassAbstract flag given
// at its registration.
struct AbstractBehaviour : MonoBehaviour
{
};
struct Data : ScriptableObject
{
};

void Register()
{
    // SetUp calls this before each test, but the registered classes outlive a single test, so the
    // flag lets the registration happen once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("TestGame.dll");
    img.Class<BadUpdate>("Game", "BadUpdate").Base<MonoBehaviour>().Method("Update", &BadUpdate::Update);
    img.Class<CoroutineUpdate>("Game", "CoroutineUpdate").Base<MonoBehaviour>().Method("Update", &CoroutineUpdate::Update);
    img.Class<CoroutineStart>("Game", "CoroutineStart").Base<MonoBehaviour>().Method("Start", &CoroutineStart::Start);
    img.Class<PlainStart>("Game", "PlainStart").Base<MonoBehaviour>().Method("Start", &PlainStart::Start);
    img.Class<AwakeBase>("Game", "AwakeBase").Base<MonoBehaviour>().Method("Awake", &AwakeBase::Awake);
    img.Class<AwakeInherited>("Game", "AwakeInherited").Base<AwakeBase>();
    img.Class<AwakeHides>("Game", "AwakeHides").Base<AwakeBase>().Method("Awake", &AwakeHides::Awake);
    img.Class<Messages>("Game", "Messages")
        .Base<MonoBehaviour>()
        .Method("OnCollisionEnter", &Messages::OnCollisionEnter)
        .Method("OnCollisionExit", &Messages::OnCollisionExit)
        .Method("OnCollisionStay", &Messages::OnCollisionStay)
        .Method("OnTriggerEnter", &Messages::OnTriggerEnter)
        .Method("OnTriggerExit", &Messages::OnTriggerExit)
        .Method("OnTriggerStay", &Messages::OnTriggerStay)
        .Method("OnBecameVisible", &Messages::OnBecameVisible)
        .Method("OnBecameInvisible", &Messages::OnBecameInvisible)
        .Method("OnLevelWasLoaded", &Messages::OnLevelWasLoaded);
    img.Class<RenderImageOne>("Game", "RenderImageOne").Base<MonoBehaviour>().Method("OnRenderImage", &RenderImageOne::OnRenderImage);
    img.Class<RenderImageTwo>("Game", "RenderImageTwo").Base<MonoBehaviour>().Method("OnRenderImage", &RenderImageTwo::OnRenderImage);
    // OnEnable has to stay out of this chain. Adding it would fill the entry that the registration
    // test expects to be null and silence the message it waits for.
    img.Class<ForgotOnEnable>("Game", "ForgotOnEnable").Base<MonoBehaviour>().Method("Update", &ForgotOnEnable::Update);
    img.Class<ForgotInBase>("Game", "ForgotInBase").Base<ForgotOnEnable>().Method("OnEnable", &ForgotInBase::OnEnable);
    img.Class<Plain>("Game", "Plain");
    img.Class<AbstractBehaviour>("Game", "AbstractBehaviour", kScriptClassAbstract).Base<MonoBehaviour>();
    img.Class<Data>("Game", "Data").Base<ScriptableObject>();
}

// A scripting manager for the class-ID map the message checks use.
class ClassCacheTest : public ::testing::Test
{
protected:
    // The classes are registered before the manager awakes with TestGame.dll among its assemblies,
    // and the manager sits in its global slot before AwakeAfterLoad runs.
    void SetUp() override
    {
        Register();
        manager = static_cast<MonoManager*>(CreateObjectFromCode(ClassID(MonoManager)));
        manager->m_AssemblyNames = {"OrvanEngine.dll", "TestGame.dll"};
        SetManager(kMonoManager, manager);
        manager->AwakeAfterLoad(0);
    }
    void TearDown() override
    {
        // The slot is emptied first, so that the global never points to a destroyed manager.
        SetManager(kMonoManager, nullptr);
        DestroyObject(manager);
    }
    // A cache of its own (not shared) so each test sees a fresh build.
    static int MessageIndex(const char* name)
    {
        // Engine messages follow the fixed methods in a cache's table, so the message at list
        // position 3 is entry kMethodCount + 3. An unknown name gives -1, which must not be used
        // as an entry; the calling test asserts on it first.
        const dynamic_array<MessageIdentifier*>& list = GetMessageIdentifierList();
        for (size_t i = 0; i < list.size(); ++i)
            if (std::string_view(list[i]->messageName) == name)
                return kMethodCount + static_cast<int>(i);
        return -1;
    }
    MonoManager* manager = nullptr;
};

// Ties a cache to a block: it is fetched on entry and released on exit, so the pointer must not be
// used after the block. at() gives null for an entry that holds no method.
struct Built
{
    MonoScriptCache* cache;
    explicit Built(const ScriptClass* k) : cache(MonoScriptCache::FindOrBuild(k, nullptr)) {}
    ~Built() { cache->Release(); }
    const ScriptMethod* at(int entry) const { return cache->GetMethod(entry).method; }
};
} // namespace

TEST_F(ClassCacheTest, KindsAndTheirTexts)
{
    struct Row
    {
        const ScriptClass* klass;
        int32_t kind;
        const char* text;
    };
    const ScriptClass* generic = GetListClassFor(ScriptTypeOf<int32_t>());
    // Negative kinds are the unusable classes, each with its own text. Kind 0 is a MonoBehaviour
    // and kind 1 a ScriptableObject, and both get a table. The null class stands for a script
    // whose class could not be found.
    const Row rows[] = {
        {nullptr, -7, "The referenced script on this Behaviour is missing!"},
        {generic, -6, "The class named 'List`1[System.Int32]' is generic. Generic MonoBehaviours are not supported!"},
        {ScriptClassOf<AbstractBehaviour>(), -4, "The class named 'AbstractBehaviour' is abstract. The script class can't be abstract!"},
        {ScriptClassOf<Plain>(), -2, "The class named 'Plain' is not derived from MonoBehaviour or ScriptableObject!"},
        {ScriptClassOf<PlainStart>(), 0, ""},
        {ScriptClassOf<Data>(), 1, ""},
    };
    for (const Row& r : rows)
    {
        Built b(r.klass);
        EXPECT_EQ(r.kind, b.cache->GetKind());
        // The null row has no class to take a name from, so the name is chosen before
        // GetKindMessage is called.
        EXPECT_EQ(r.text, std::string(MonoScriptCache::GetKindMessage(r.kind, r.klass ? r.klass->name.c_str() : "").c_str()));
        if (r.kind < 0)
        {
            EXPECT_TRUE(b.cache->GetMethods().empty()) << "an unusable class gets no table";
        }
    }
    EXPECT_EQ("The class named 'Unknown' is abstract. The script class can't be abstract!", std::string(MonoScriptCache::GetKindMessage(-4, "").c_str()));
}

TEST_F(ClassCacheTest, AMessageMethodLeftOutOfTheRegistrationIsNamedOnce)
{
    // Declared outside the blocks so that one capture spans all three builds; the fully registered
    // PlainStart must add no third message to the two expected below.
    LogCapture log;
    {
        Built b(ScriptClassOf<ForgotOnEnable>());
        EXPECT_NE(nullptr, b.at(kMethodUpdate));
        EXPECT_EQ(nullptr, b.at(kMethodOnEnable));
    }
    {
        Built b(ScriptClassOf<ForgotInBase>());
        EXPECT_NE(nullptr, b.at(kMethodOnEnable));
    }
    {
        Built b(ScriptClassOf<PlainStart>());   // registered in full: nothing to say
    }
    EXPECT_TRUE(log.ExpectMessages(
        {"Script class Game.ForgotOnEnable declares OnEnable but does not register it: the engine never calls it. Add .Method(\"OnEnable\", ...) to its registration.",
         "Script class Game.ForgotInBase declares LateUpdate but does not register it: the engine never calls it. Add .Method(\"LateUpdate\", ...) to its registration."}));
}

TEST_F(ClassCacheTest, CallbackSignaturesAreCheckedWithTheirTexts)
{
    LogCapture log;
    {
        Built b(ScriptClassOf<BadUpdate>());
        EXPECT_EQ(nullptr, b.at(kMethodUpdate));
    }
    {
        Built b(ScriptClassOf<CoroutineUpdate>());
        // A rejected method leaves its entry null, just like a missing one, so the log is the only
        // place where the two cases differ.
        EXPECT_EQ(nullptr, b.at(kMethodUpdate));
    }
    EXPECT_TRUE(log.ExpectMessages({"Script error (BadUpdate): Update() can not take parameters.", "Script error (CoroutineUpdate): Update() can not be a coroutine."}));
    EXPECT_EQ("Runtime/Mono/MonoScriptCache", log.Records()[0].file);
    // Drops the two errors already checked, so that the ExpectNothing further down speaks only for
    // the Start and Awake builds.
    log.Clear();
    {
        Built b(ScriptClassOf<CoroutineStart>());
        EXPECT_EQ(nullptr, b.at(kMethodStart)) << "a coroutine Start leaves entry 5 empty";
        EXPECT_NE(nullptr, b.at(kMethodCoroutineStart));
        Built plain(ScriptClassOf<PlainStart>());
        EXPECT_NE(nullptr, plain.at(kMethodStart));
        // A plain Start fills both entries with the same method, while a coroutine Start fills
        // only the second. An empty kMethodStart beside a filled kMethodCoroutineStart therefore
        // means that Start is a coroutine.
        EXPECT_EQ(plain.at(kMethodStart), plain.at(kMethodCoroutineStart));
    }
    {
        Built inherited(ScriptClassOf<AwakeInherited>());
        // The klass of the found method is the class that registered it, which tells an inherited
        // Awake from one that hides it.
        EXPECT_EQ(ScriptClassOf<AwakeBase>(), inherited.at(kMethodAwake)->klass);
        Built hides(ScriptClassOf<AwakeHides>());
        EXPECT_EQ(ScriptClassOf<AwakeHides>(), hides.at(kMethodAwake)->klass);
    }
    EXPECT_TRUE(log.ExpectNothing());
    {
        Built one(ScriptClassOf<RenderImageOne>());
        EXPECT_EQ(nullptr, one.at(kMethodRenderImage));
        Built two(ScriptClassOf<RenderImageTwo>());
        EXPECT_NE(nullptr, two.at(kMethodRenderImage));
    }
    EXPECT_TRUE(log.ExpectMessages({"Script error (RenderImageOne): OnRenderImage.\\nThe function must have exactly 2 parameters.\\nThe function will be ignored."}));
}

TEST_F(ClassCacheTest, MessageParametersAreCheckedAgainstTheMessage)
{
    LogCapture log;
    Built b(ScriptClassOf<Messages>());
    struct Row
    {
        const char* message;
        bool kept;
    };
    const Row rows[] = {
        {"OnCollisionEnter", true},  {"OnCollisionExit", true},   {"OnCollisionStay", false}, {"OnTriggerEnter", true},
        {"OnTriggerExit", false},    {"OnTriggerStay", true},     {"OnBecameVisible", false}, {"OnBecameInvisible", false},
        {"OnLevelWasLoaded", true},
    };
    for (const Row& r : rows)
    {
        const int index = MessageIndex(r.message);
        ASSERT_GE(index, 0) << r.message;
        // Whether a message is kept is checked apart from what is logged, because the two do not
        // always go together: OnLevelWasLoaded is kept and still produces a deprecation text.
        EXPECT_EQ(r.kept, b.at(index) != nullptr) << r.message;
    }
    EXPECT_TRUE(log.ExpectMessages({
        "Script error: OnTriggerExit\\nThis message parameter has to be of type: Collider\\nThe message will be ignored.",
        "Script error: OnCollisionStay\\nThis message parameter has to be of type: \\nThe message will be ignored.",
        "Script error: OnBecameVisible\\nThe message may not have any parameters.\\nThe message will be ignored.",
        "Script error: OnBecameInvisible\\nThe message must have 0 or 1 parameters.\\nThe message will be ignored.",
        "OnLevelWasLoaded was found on Messages\\nThis message has been deprecated and will be removed in a later version of Orvan.\\nAdd a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed",
    }));
}

TEST_F(ClassCacheTest, SharedThroughTheManagerAndFreedWithItsLastUser)
{
    const ScriptClass* k = ScriptClassOf<PlainStart>();
    MonoScriptCache* first = MonoScriptCache::FindOrBuild(k, nullptr);
    // Each user takes its own reference. Two are taken and two given back here: after the first
    // Release the manager still finds the cache, after the second it finds none.
    first->AddRef();
    EXPECT_EQ(first, manager->FindCache(k));
    MonoScriptCache* second = MonoScriptCache::FindOrBuild(k, nullptr);
    EXPECT_EQ(first, second);
    second->AddRef();
    second->Release();
    EXPECT_EQ(first, manager->FindCache(k));
    first->Release(); // the last user: the map lets go as well
    EXPECT_EQ(nullptr, manager->FindCache(k));
}

// Script assets awake on the loading thread while others use the same class:
// one cache per class, counted right (run under ThreadSanitizer in CI).
class ClassCacheThreads : public ClassCacheTest
{
};

TEST_F(ClassCacheThreads, AwakeningOnManyThreadsSharesOneCache)
{
    constexpr int kScripts = 8;
    std::vector<MonoScript*> scripts;
    for (int i = 0; i < kScripts; ++i)
    {
        auto* s = static_cast<MonoScript*>(CreateObjectFromCode(ClassID(MonoScript)));
        // All eight scripts name the same class, so their threads compete to build and count a
        // single cache.
        s->Init(core::string(), "PlainStart", "Game", "TestGame.dll", false);
        scripts.push_back(s);
    }
    std::vector<std::thread> threads;
    for (MonoScript* s : scripts)
        threads.emplace_back([s] {
            // Awakening again must not take another reference. Eight threads make 160 calls in
            // total, yet the count ends at 8 + 1 = 9.
            for (int round = 0; round < 20; ++round)
                s->AwakeOnLoadingThread();
        });
    // The threads are joined before the count and the cache pointers are read, so the checks see
    // the final state.
    for (std::thread& t : threads)
        t.join();
    MonoScriptCache* cache = manager->FindCache(ScriptClassOf<PlainStart>());
    ASSERT_NE(nullptr, cache);
    for (MonoScript* s : scripts)
        EXPECT_EQ(cache, s->GetClassCache());
    EXPECT_EQ(kScripts + 1, cache->GetRefCount()) << "one per script and the map's own";
    for (MonoScript* s : scripts)
        DestroyObject(s);
    // Destroying the scripts gives back their references, and with the last one the map drops its
    // entry too.
    EXPECT_EQ(nullptr, manager->FindCache(ScriptClassOf<PlainStart>()));
}
