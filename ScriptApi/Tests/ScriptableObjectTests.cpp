// Script data assets: made by CreateInstance (by type, by name, typed) or by New,
// each with one native holder that has no game object, awoken once.
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/TypedLookups.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Filled by the callbacks of `Settings` and emptied in `SetUp`, so comparing the whole list checks
// both the order of the callbacks and that each ran once.
std::vector<std::string> g_Notes;

// `Awake` notes the level it sees, so "Awake 1" also shows that the field's initial value was in
// place before the callback ran.
class Settings : public ScriptableObject
{
public:
    int32_t level = 1;
    Ref<String> title;
    void Awake() { g_Notes.push_back("Awake " + std::to_string(level)); }
    void OnEnable() { g_Notes.push_back("OnEnable"); }
};
// Derives from `MonoBehaviour`, which makes it a script that can be found by name but is no data
// asset.
class Walker : public MonoBehaviour
{
};

void RegisterDataAssetClasses()
{
    // `SetUp` runs for each test but the image is registered once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("DataAssetTest.dll");
    // The two fields are registered by name along with the callbacks; they are the values
    // `FieldsSaveWithTheHolder` writes and reads back.
    img.Class<Settings>("Test", "Settings")
        .Base<ScriptableObject>()
        .Field("level", &Settings::level)
        .Field("title", &Settings::title)
        .Method("Awake", &Settings::Awake)
        .Method("OnEnable", &Settings::OnEnable);
    img.Class<Walker>("Test", "Walker").Base<MonoBehaviour>();
}

// Gives each test its own `MonoManager` on top of the script world, and destroys the native
// objects that went through `ScriptFor` or `Holder`.
struct DataAssets : ScriptWorld
{
    MonoManager* manager = nullptr;
    // Native objects to destroy in `TearDown`. An object may be listed only once.
    std::vector<::Object*> made;

    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterDataAssetClasses();
        g_Notes.clear();
        manager = static_cast<MonoManager*>(CreateObjectFromCode(ClassID(MonoManager)));
        manager->m_AssemblyNames = {"OrvanEngine.dll", "DataAssetTest.dll"};
        SetManager(kMonoManager, manager);
        // Lasts until the end of `SetUp`, so these messages are over before a test starts a
        // capture of its own.
        LogCapture quiet;   // this world has not every class the manager looks for
        manager->AwakeAfterLoad(0);
    }
    void TearDown() override
    {
        // The holders and scripts go while the manager is still in its slot.
        for (::Object* o : made)
            DestroyObject(o);
        // The slot is emptied before the manager is destroyed, so it does not point to a dead
        // object during the base class's clean-up.
        SetManager(kMonoManager, nullptr);
        DestroyObject(manager);
        ScriptWorld::TearDown();
    }
    MonoScript* ScriptFor(const ScriptClass* klass)
    {
        MonoScript* s = MonoScript::CreateForClass(klass);
        made.push_back(s);
        return s;
    }
    // The native holder of a data asset: a script component without a game object.
    ::MonoBehaviour* Holder(const Ref<ScriptableObject>& asset)
    {
        ::Object* native = asset ? asset->GetCachedNative() : nullptr;
        // Uses `EXPECT` because gtest's `ASSERT` macros return nothing and so need a void
        // function. The null return below lets the caller stop instead.
        EXPECT_NE(native, nullptr);
        if (!native)
            return nullptr;
        // Hands the native object to `TearDown`, so call `Holder` once per asset: a second call
        // would list the same object twice.
        made.push_back(native);
        EXPECT_TRUE(native->Is<::MonoBehaviour>());
        auto* holder = static_cast<::MonoBehaviour*>(native);
        EXPECT_EQ(holder->GetGameObjectPtr(), nullptr);
        // Checks the link back: the asset led to the holder, and the holder must name the same
        // script instance.
        EXPECT_EQ(GetBehaviourInstance(*holder), asset.Get());
        return holder;
    }
};

TEST_F(DataAssets, CreateInstanceMakesOneAwokenHolderByTypeByNameAndTyped)
{
    // Stays alive for the whole test, so the check at the end covers all three ways of creating an
    // asset.
    LogCapture log;
    Ref<ScriptableObject> byType = ScriptableObject::CreateInstance(TypeOf<Settings>());
    ASSERT_TRUE(byType);
    Holder(byType);
    EXPECT_EQ(g_Notes, (std::vector<std::string>{"Awake 1", "OnEnable"}));

    // Made only now: creating by type above worked without a script asset, while the holder
    // created by name must refer to this one.
    MonoScript* script = ScriptFor(ScriptClassOf<Settings>());
    // Without this the list would still hold the first asset's two notes and the comparison below
    // would fail.
    g_Notes.clear();
    Ref<ScriptableObject> byName = ScriptableObject::CreateInstance("Settings");
    ::MonoBehaviour* holder = Holder(byName);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_EQ(g_Notes, (std::vector<std::string>{"Awake 1", "OnEnable"}));

    Ref<Settings> typed = ScriptableObject::CreateInstance<Settings>();
    ASSERT_TRUE(typed);
    Holder(typed);
    // A data asset has its own name, kept by its holder.
    typed->set_name("Tuning");
    EXPECT_EQ(ToUTF8(typed->get_name()), "Tuning");
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(DataAssets, CreateInstanceByNameRefusesWhatIsNotADataAssetScript)
{
    // Gives `Walker` a script, so its name is found and the refusal comes from its base class.
    // "Nowhere" has none and fails at the look-up.
    ScriptFor(ScriptClassOf<Walker>());
    struct Case
    {
        const char* name;
        const char* message;
    };
    // The texts are compared exactly, so the doubled word in the second one is part of what is
    // expected.
    const Case cases[] = {
        {"Nowhere", "Instance of Nowhere couldn't be created because there is no script with that name."},
        {"Walker", "Instance of Walker couldn't be created. The the script class needs to derive from ScriptableObject."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so each sees only its own message.
        LogCapture log;
        EXPECT_FALSE(ScriptableObject::CreateInstance(c.name));
        EXPECT_TRUE(log.ExpectMessages({c.message}));
    }
    // A type with no script class gives null, also typed, without a word.
    LogCapture log;
    EXPECT_FALSE(ScriptableObject::CreateInstance(Ref<TypeObject>()));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(DataAssets, NewStillMakesTheNativeObjectWithAWarning)
{
    LogCapture log;
    Ref<Settings> plain = New<Settings>();
    // The text names the class with its namespace first and without it at the end.
    EXPECT_TRUE(log.ExpectMessages({"Test.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new Settings."}));
    ASSERT_TRUE(plain);
    Holder(plain);
    // The same notes as from `CreateInstance`: the warning does not stop the callbacks.
    EXPECT_EQ(g_Notes, (std::vector<std::string>{"Awake 1", "OnEnable"}));
}

TEST_F(DataAssets, FieldsSaveWithTheHolder)
{
    Ref<Settings> asset = ScriptableObject::CreateInstance<Settings>();
    // Both values differ from a new asset's level 1 and empty title reference, so finding them in
    // `other` proves that they came through the bytes.
    asset->level = 12;
    asset->title = String::New("hard");
    ::MonoBehaviour* holder = Holder(asset);
    ASSERT_NE(holder, nullptr);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*holder, bytes);

    Ref<Settings> other = ScriptableObject::CreateInstance<Settings>();
    // Reads into the second asset's native holder; the checks below then look at its script
    // object, so the data has to reach the fields there.
    ASSERT_TRUE(ReadObjectFromVector(*Holder(other), bytes));
    EXPECT_EQ(other->level, 12);
    EXPECT_EQ(ToUTF8(other->title), "hard");
}
} // namespace
} // namespace OrvanEngine::scripttest
