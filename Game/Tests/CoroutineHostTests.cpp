// The bootstraps' base: kept across scene loads with its transform cached from
// its first awakening, an initialise routine that passes its set-up's yields
// through and completes once, and registrations disposed in order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game::test
{
namespace
{
// A host whose set-up yields a given number of values (each a new text object)
// and counts its completions.
class YieldingHost : public Core::CoroutineHost
{
public:
    // Read by the loop in SetupRoutine, so set it before stepping the enumerator that Initialize
    // returns.
    int yields = 0;
    int completions = 0;
    int awakenings = 0;
    OrvanEngine::Enumerator SetupRoutine(bool) override
    {
        // Zero yields still makes a valid routine that ends on its first step, which differs from
        // having no routine at all.
        for (int i = 0; i < yields; ++i)
            co_yield OrvanEngine::String::New("step " + std::to_string(i));
    }
    void OnSetupComplete() override { ++completions; }
    void OnAwake() override { ++awakenings; }
};

// Appends its name on every Dispose with no guard against repeats, so the log shows both the order
// and the number of disposals. The log is borrowed and must outlive any Dispose call.
struct Noted final : Core::IRegistration
{
    std::vector<std::string>* log;
    std::string name;
    Noted(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void Dispose() override { log->push_back(name); }
};

struct CoroutineHosts : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        // SetUp runs for each test, but the script image is registered once per process, hence the
        // static flag.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("CoroutineHostTests.dll");
            img.Class<YieldingHost>("Test", "YieldingHost").Base<Core::CoroutineHost>();
        }
    }
    void TearDown() override
    {
        // The object goes before the base tears its world down; a test that never created one
        // skips this.
        if (object)
            OrvanEngine::Object::DestroyImmediate(object);
        GameWorld::TearDown();
    }
    OrvanEngine::Ref<OrvanEngine::GameObject> object;
};
} // namespace

TEST_F(CoroutineHosts, AwakeningCachesTheTransformAndInitializePassesEveryYieldThroughThenCompletesOnce)
{
    object = OrvanEngine::New<OrvanEngine::GameObject>("Host");
    OrvanEngine::Ref<YieldingHost> host = object->AddComponent<YieldingHost>();
    // The base's registered Awake runs for the subclass.
    EXPECT_EQ(host->awakenings, 1);
    EXPECT_EQ(host->get_CachedTransform(), object->get_transform());

    struct Case
    {
        int yields;
    };
    // Three yields checks order and pass-through. Zero checks that completion does not depend on a
    // yield: the first MoveNext returns false and completions is already 1.
    for (const Case c : {Case{3}, Case{0}})
    {
        host->yields = c.yields;
        host->completions = 0;
        // Both cases share one host, so the counter is reset above and a new enumerator is taken
        // for each.
        OrvanEngine::Enumerator init = host->Initialize(true);
        std::vector<std::string> seen;
        while (init->MoveNext())
        {
            EXPECT_EQ(host->completions, 0) << "not before the set-up's end";
            seen.push_back(CastTo<OrvanEngine::String>(init->get_Current())->ToUTF8());
        }
        ASSERT_EQ(seen.size(), static_cast<size_t>(c.yields));
        if (c.yields == 3)
        {
            EXPECT_EQ(seen, (std::vector<std::string>{"step 0", "step 1", "step 2"}));
        }
        EXPECT_EQ(host->completions, 1) << c.yields;
        // Stepping a finished routine again must return false without calling OnSetupComplete a
        // second time.
        EXPECT_FALSE(init->MoveNext());
        EXPECT_EQ(host->completions, 1);
    }
}

TEST_F(CoroutineHosts, ANullSetUpIsTheNullReferenceErrorAndRegistrationsAreDisposedInOrderEachTime)
{
    object = OrvanEngine::New<OrvanEngine::GameObject>("Host");
    OrvanEngine::Ref<Core::CoroutineHost> host = object->AddComponent<Core::CoroutineHost>();
    // The call itself succeeds even though the plain host has no set-up routine to give; the error
    // comes only with the first MoveNext.
    OrvanEngine::Enumerator init = host->Initialize(false);
    EXPECT_THROW(init->MoveNext(), OrvanEngine::NullReferenceException);

    std::vector<std::string> disposed;
    host->Registrations.push_back(std::make_shared<Noted>(&disposed, "a"));
    host->Registrations.push_back(std::make_shared<Noted>(&disposed, "b"));
    host->DisposeRegistrations();
    host->DisposeRegistrations();
    EXPECT_EQ(disposed, (std::vector<std::string>{"a", "b", "a", "b"}));
    EXPECT_EQ(host->Registrations.size(), 2u) << "the list keeps them";
    // A null element ends the call there, after the ones before it.
    disposed.clear();
    // The list becomes a, null, b. Disposal logs a, throws at the null and never reaches b, so the
    // log holds a alone.
    host->Registrations.insert(host->Registrations.begin() + 1, nullptr);
    EXPECT_THROW(host->DisposeRegistrations(), OrvanEngine::NullReferenceException);
    EXPECT_EQ(disposed, std::vector<std::string>{"a"});
}
} // namespace Game::test
