#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Testing/LogCapture.h"

using namespace OrvanEngine;
using namespace ScriptTest;

namespace
{
// Three levels of nesting give the lookup tests a path with one slash, "Outer/Inner", and one with
// two, "Outer/Inner/Deepest".
struct Outer : ScriptObject
{
    struct Inner : ScriptObject
    {
        struct Deepest : ScriptObject
        {
        };
    };
    void Named() {}
    // Being static, this is found by FindScriptMethodOrError but is a miss for MethodCache::Find,
    // which handles instance methods.
    static void Hidden() {}
};
struct Twin : ScriptObject
{
};
// Registered as "Game.Twin" in a second image, the same full name as Twin, so a lookup by name has
// to choose between two classes.
struct TwinLater : ScriptObject
{
};

void Register()
{
    // SetUp runs before each test but the registrations last for the whole process, so later calls
    // return here instead of registering the same classes again.
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("TestGame.dll");
    img.Class<Outer>("Game", "Outer").Method("Named", &Outer::Named).StaticMethod("Hidden", &Outer::Hidden);
    // The second template argument is the enclosing class; the short name "Inner" becomes
    // reachable as "Outer/Inner".
    img.NestedClass<Outer::Inner, Outer>("Inner");
    img.NestedClass<Outer::Inner::Deepest, Outer::Inner>("Deepest");
    img.Class<Twin>("Game", "Twin");
    RegisterScriptImage("TestLater.dll").Class<TwinLater>("Game", "Twin");
}

// A stored manager with a repeated reference.
struct StoredManager
{
    // A vector, where the manager holds a set, so that the same reference can be written twice.
    std::vector<PPtr<MonoScript>> scripts;
    std::vector<core::string> names;
    static const char* GetTypeString() { return "MonoManager"; }
    template <class T>
    void Transfer(T& t)
    {
        // The order of these two calls is the order of the bytes: first the scripts, then the
        // names.
        t.Transfer(scripts, "m_Scripts");
        t.Transfer(names, "m_AssemblyNames");
    }
};

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The images must exist before the manager wakes, since its slots are filled by looking
        // these names up.
        Register();
        manager = static_cast<MonoManager*>(CreateObjectFromCode(ClassID(MonoManager)));
        // Each slot is a case of its own: an exact name, an empty one, one without its extension,
        // a second image with a duplicate class name, and a name nobody registered.
        manager->m_AssemblyNames = {"OrvanEngine.dll", "", "TestGame", "TestLater.dll", "Missing.dll"};
        SetManager(kMonoManager, manager);
        manager->AwakeAfterLoad(0);
    }
    void TearDown() override
    {
        // The global slot is emptied before the object is destroyed, so it never points at a dead
        // manager.
        SetManager(kMonoManager, nullptr);
        DestroyObject(manager);
    }
    MonoManager* manager = nullptr;
};
} // namespace

TEST_F(ManagerTest, AssembliesLoadByNameAndClassesComeFromTheEarliest)
{
    EXPECT_EQ(FindScriptImage("OrvanEngine.dll"), manager->GetAssemblyImage(0));
    EXPECT_EQ(nullptr, manager->GetAssemblyImage(1)) << "an empty name gives an empty slot";
    EXPECT_EQ(FindScriptImage("TestGame.dll"), manager->GetAssemblyImage(2)) << "found with \".dll\" appended";
    EXPECT_EQ(nullptr, manager->GetAssemblyImage(4));
    EXPECT_EQ(3, manager->GetAssemblyIndex(FindScriptImage("TestLater.dll")));
    // The core library is not in the name list and so has no index, yet the Int32 lookup below
    // still finds its class.
    EXPECT_EQ(-1, manager->GetAssemblyIndex(&GetCoreLibraryImage()));
    EXPECT_EQ(ScriptClassOf<Twin>(), manager->FindClass("TestLater.dll", "Game", "Twin")) << "the earlier assembly wins, whatever is asked";
    EXPECT_EQ(GetCoreScriptClass(kCoreInt32), manager->FindClass("", "System", "Int32"));
}

TEST_F(ManagerTest, ClassLookUpByNestedPathAndItsErrors)
{
    EXPECT_EQ(ScriptClassOf<Outer::Inner>(), FindScriptClass("TestGame.dll", "Game", "Outer/Inner"));
    EXPECT_EQ(ScriptClassOf<Outer::Inner::Deepest>(), FindScriptClass("TestGame.dll", "Game", "Outer/Inner/Deepest"));
    // Capturing starts here, so the messages compared below come from the failing lookups only.
    // The plain lookup must stay silent; the OrError variants must log.
    LogCapture log;
    EXPECT_EQ(nullptr, FindScriptClass("TestGame.dll", "Game", "Outer/Missing"));
    EXPECT_TRUE(log.ExpectNothing());
    EXPECT_EQ(nullptr, FindScriptClassOrError("OrvanEngine.dll", "Game", "Outer/Missing"));
    EXPECT_EQ(nullptr, FindScriptMethodOrError("TestGame.dll", "Game", "Outer", "Absent"));
    // A successful OrError lookup adds no message, which is why only two are expected for these
    // three calls.
    EXPECT_NE(nullptr, FindScriptMethodOrError("TestGame.dll", "Game", "Outer", "Hidden"));
    EXPECT_TRUE(log.ExpectMessages({"Unable to find type [OrvanEngine.dll]Game.Outer/Missing", "Unable to find method Absent in [TestGame.dll]Game.Outer"}));
}

TEST_F(ManagerTest, ClassIDsMapBothWays)
{
    EXPECT_EQ(ScriptClassOf<Rigidbody>(), manager->GetScriptClassForClassID(ClassID(Rigidbody)));
    EXPECT_EQ(ScriptClassOf<ScriptTest::MonoBehaviour>(), manager->GetScriptClassForClassID(ClassID(MonoBehaviour)));
    // A class without a script counterpart maps to its nearest base that has one.
    EXPECT_EQ(ScriptClassOf<Component>(), manager->GetScriptClassForClassID(ClassID(Transform)));
    // The shortcut has to agree with the manager, including the fall back to a base class.
    EXPECT_EQ(ScriptClassOf<Component>(), FastScriptClassForClassID(ClassID(Transform)));
    EXPECT_EQ(ClassID(Rigidbody), manager->GetClassIDForScriptClass(ScriptClassOf<Rigidbody>()));
    // Transform also maps to the Component script class, but the way back gives the class that
    // owns the counterpart, not one of those that merely fell back to it.
    EXPECT_EQ(ClassID(Component), manager->GetClassIDForScriptClass(ScriptClassOf<Component>()));
    EXPECT_EQ(ClassID(Behaviour), manager->GetClassIDForScriptClass(ScriptClassOf<Behaviour>()));
    struct Row
    {
        const ScriptClass* klass;
        int32_t id;
    };
    // The first four classes have IDs although some are plain values and not engine objects. A
    // script-only class and Double have none, which is reported as -1.
    const Row rows[] = {
        {GetCoreScriptClass(kCoreInt32), 100000},
        {GetCoreScriptClass(kCoreBoolean), 100001},
        {GetCoreScriptClass(kCoreSingle), 100002},
        {ScriptClassOf<Collision>(), 100004},
        {ScriptClassOf<Outer>(), -1},
        {GetCoreScriptClass(kCoreDouble), -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.id, manager->GetClassIDForScriptClass(r.klass)) << r.klass->name;
    Ref<ScriptObject> made = manager->CreateObjectOfClass(ScriptClassOf<Outer>());
    EXPECT_EQ(ScriptClassOf<Outer>(), made->GetScriptClass());
    // A null class gives a null reference rather than an error.
    EXPECT_TRUE(manager->CreateObjectOfClass(nullptr).IsNullReference());
}

TEST_F(ManagerTest, MethodCacheRemembersHitsAndMisses)
{
    // The cache is static, so entries left by earlier tests would change the size and the search
    // counts checked here. The counter is compared with a starting value and need not begin at
    // zero.
    MethodCache::Clear();
    const uint64_t before = MethodCache::LookupCount();
    // Nine calls for three names: the first round searches three times, the other two rounds are
    // answered from the cache. Misses must be stored too, or the count would grow by two in each
    // later round.
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_NE(nullptr, MethodCache::Find(ScriptClassOf<Outer>(), "Named"));
        EXPECT_EQ(nullptr, MethodCache::Find(ScriptClassOf<Outer>(), "Hidden")) << "instance methods only";
        EXPECT_EQ(nullptr, MethodCache::Find(ScriptClassOf<Outer>(), "Nothing"));
    }
    EXPECT_EQ(before + 3, MethodCache::LookupCount()) << "each name is searched once per class";
    // A view into a longer text finds the same entries, with no search of its own.
    const std::string text = "NamedNothing";
    // The first five characters are "Named" with no terminator after them, the rest is "Nothing".
    // A key that read on to the terminator would see "NamedNothing" and miss the entry.
    EXPECT_EQ(MethodCache::Find(ScriptClassOf<Outer>(), "Named"), MethodCache::Find(ScriptClassOf<Outer>(), std::string_view(text).substr(0, 5)));
    EXPECT_EQ(nullptr, MethodCache::Find(ScriptClassOf<Outer>(), std::string_view(text).substr(5)));
    EXPECT_EQ(before + 3, MethodCache::LookupCount()) << "a view is the same key as its terminated name";
    // Growth keeps every entry.
    std::vector<std::string> names;
    // Twin has no methods, so m0 to m39 are 40 new misses. With the three entries for Outer that
    // makes 43 entries and 43 searches.
    for (int i = 0; i < 40; ++i)
        names.push_back("m" + std::to_string(i));
    for (const std::string& n : names)
        MethodCache::Find(ScriptClassOf<Twin>(), n.c_str());
    EXPECT_EQ(43u, MethodCache::Size());
    EXPECT_GE(MethodCache::BucketCount(), 128u);
    // This entry dates from before the growth. Finding it must not cost a search, so the total
    // below stays at 43.
    EXPECT_NE(nullptr, MethodCache::Find(ScriptClassOf<Outer>(), "Named"));
    EXPECT_EQ(before + 43, MethodCache::LookupCount());
}

TEST_F(ManagerTest, ScriptsListReadsBackAsASetAndNamesAsStored)
{
    // Only the numbers are compared, so no scripts with these IDs need to exist.
    manager->m_Scripts = {5, 3};
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(*manager, data);
    MonoManager* other = static_cast<MonoManager*>(CreateObjectFromCode(ClassID(MonoManager)));
    ASSERT_TRUE(ReadObjectFromVector(*other, data));
    EXPECT_EQ((std::set<InstanceID>{3, 5}), other->m_Scripts);
    EXPECT_EQ(5u, other->m_AssemblyNames.size());
    // The name comes back as it was given, without the ".dll" that was appended to find its image.
    EXPECT_EQ("TestGame", std::string(other->m_AssemblyNames[2].c_str()));

    // Repeated references collapse; the type tree calls the list a set.
    StoredManager stored{{PPtr<MonoScript>::FromInstanceID(9), PPtr<MonoScript>::FromInstanceID(4), PPtr<MonoScript>::FromInstanceID(9)}, {"A.dll"}};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        // The block ends the life of the writer and its sink before the bytes are read. InitWrite
        // has to come before the walk and CompleteWriting after it.
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer w;
        w.GetCachedWriter().InitWrite(sink);
        stored.Transfer(w);
        w.GetCachedWriter().CompleteWriting();
    }
    ASSERT_TRUE(ReadObjectFromVector(*other, bytes));
    // The IDs 9, 4, 9 become two entries, and they replace the 3 and 5 from the previous read
    // instead of joining them.
    EXPECT_EQ((std::set<InstanceID>{4, 9}), other->m_Scripts);
    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    bool sawSet = false;
    // Both texts must belong to the same node; a set elsewhere in the tree would not count.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        sawSet = sawSet || (std::string(tree.GetFieldName(i)) == "m_Scripts" && std::string(tree.GetTypeName(i)) == "set");
    EXPECT_TRUE(sawSet);
    DestroyObject(other);
}

TEST_F(ManagerTest, ScriptAssetNamesItsClassAndSharesTheCache)
{
    MonoScript* script = MonoScript::CreateForClass(ScriptClassOf<Recorder>());
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("Game.Recorder", std::string(script->GetFullClassName().c_str()));
    EXPECT_EQ("TestGame.dll", std::string(script->GetAssemblyName().c_str()));
    EXPECT_EQ(ScriptClassOf<Recorder>(), script->GetScriptClass());
    EXPECT_EQ(kScriptKindBehaviour, script->GetScriptKind());
    // Creating the asset is enough to make it known to the manager, by class as well as by its
    // short class name.
    EXPECT_EQ(script, manager->FindScriptByClass(ScriptClassOf<Recorder>()));
    EXPECT_EQ(script, manager->FindScriptByClassName("Recorder"));
    EXPECT_NE(nullptr, manager->FindCache(ScriptClassOf<Recorder>()));

    // Its stored layout reads back into another asset, which rebuilds the cache.
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(*script, data);
    MonoScript* copy = static_cast<MonoScript*>(CreateObjectFromCode(ClassID(MonoScript)));
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    copy->AwakeAfterLoad(0);
    EXPECT_EQ(script->GetClassCache(), copy->GetClassCache()) << "one cache per class";
    TypeTree tree;
    GenerateTypeTree(*copy, tree);
    // Node 0 is the root, so this pins the version of the whole stored layout. A change of layout
    // that raises it must update this number.
    EXPECT_EQ(4, tree.GetNode(0).version);

    // The last user of the class gone: the cache is freed; a new asset rebuilds it.
    DestroyObject(copy);
    DestroyObject(script);
    EXPECT_EQ(nullptr, manager->FindCache(ScriptClassOf<Recorder>()));
    EXPECT_EQ(nullptr, manager->FindScriptByClass(ScriptClassOf<Recorder>())) << "stale IDs are dropped";
    MonoScript* again = MonoScript::CreateForClass(ScriptClassOf<Recorder>());
    EXPECT_NE(nullptr, manager->FindCache(ScriptClassOf<Recorder>()));
    DestroyObject(again);
}

namespace
{
// The layout of version 1: the assembly named by an identifier.
struct ScriptVersion1
{
    core::string name = "Old";
    int32_t order = 3;
    core::string className = "Recorder";
    core::string nameSpace = "Game";
    // Left empty here and filled in for each row of the test.
    core::string identifier;
    static const char* GetTypeString() { return "MonoScript"; }
    template <class T>
    void Transfer(T& t)
    {
        // These names go into the type tree that is built from this walk and handed to the reader
        // along with the bytes.
        t.Transfer(name, "m_Name");
        t.Transfer(order, "m_ExecutionOrder");
        t.Transfer(className, "m_ClassName");
        t.Transfer(nameSpace, "m_Namespace");
        t.Transfer(identifier, "m_AssemblyIdentifier");
    }
};
} // namespace

// An identifier becomes an assembly file name. The two special ones also replace the stored
// namespace "Game", while an ordinary one leaves it alone.
TEST_F(ManagerTest, VersionOneAssemblyIdentifiersAreConverted)
{
    struct Row
    {
        const char* identifier;
        const char* assembly;
        const char* nameSpace;
    };
    const Row rows[] = {
        {"Orvan Engine Special", "OrvanEngine.dll", "OrvanEngine"},
        {"Orvan Editor Special", "OrvanEditor.dll", "OrvanEditor"},
        {"Game", "Assembly - Game.dll", "Game"},
    };
    for (const Row& r : rows)
    {
        ScriptVersion1 v1;
        v1.identifier = r.identifier;
        TypeTree tree;
        // One walk produces both the tree and, further down, the bytes, so the description cannot
        // drift from the data.
        TypeTreeBuildTransfer builder(tree, 0);
        builder.TransferRoot(v1, "Base");
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        {
            MemoryCacheWriter sink(bytes);
            BinaryWriteTransfer w;
            w.GetCachedWriter().InitWrite(sink);
            v1.Transfer(w);
            w.GetCachedWriter().CompleteWriting();
        }
        MonoScript* script = static_cast<MonoScript*>(CreateObjectFromCode(ClassID(MonoScript)));
        ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*script, bytes, tree)) << r.identifier;
        EXPECT_EQ(r.assembly, std::string(script->GetAssemblyName().c_str()));
        EXPECT_EQ(r.nameSpace, std::string(script->GetNamespace().c_str()));
        // A field next to the converted ones must come through unchanged.
        EXPECT_EQ(3, script->GetExecutionOrder());
        DestroyObject(script);
    }
}
