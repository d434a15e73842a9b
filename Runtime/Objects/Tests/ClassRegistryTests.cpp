/*
 * Checks the class table, the tree built from it and the lookups on both against fixed
 * identifiers, names and counts. The fixture makes sure the classes are set up before each test.
 * The registry is shared by the whole program, so a registration made in one test is not confined
 * to it. Adding or removing a class changes the expected counts here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class ClassRegistry : public ::testing::Test
{
protected:
    void SetUp() override { EnsureObjectsTestClasses(); }
};

bool Contains(const dynamic_array<int32_t>& ids, int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

TEST_F(ClassRegistry, EveryListedClassIsRegisteredWithItsNameBaseAndAbstractFlag)
{
    struct Row
    {
        int32_t id;
        const char* name;
        int32_t base;
        bool isAbstract;
    };
    // A sample across the table, including bases with larger identifiers.
    const Row rows[] = {
        {0, "Object", 0, true},        {1, "GameObject", 18, false},  {2, "Component", 18, false},
        {3, "LevelGameManager", 9, true}, {8, "Behaviour", 2, true},  {9, "GameManager", 0, true},
        {18, "EditorExtension", 0, false}, {74, "AnimationClip", 207, false}, {95, "Animator", 320, false},
        {130, "NamedObject", 18, true}, {185, "ProceduralMaterial", 21, false}, {186, "ProceduralTexture", 27, false},
        {224, "RectTransform", 4, false}, {310, "OrvanConnectSettings", 6, false},
        {320, "DirectorPlayer", 8, true},
        {321, "BoxCollider2D", 53, false},
    };
    for (const Row& r : rows)
    {
        ClassInfo* info = FindClassInfo(r.id);
        ASSERT_NE(info, nullptr) << r.id;
        EXPECT_STREQ(info->name, r.name);
        EXPECT_EQ(GetSuperClassID(r.id), r.base) << r.name;
        EXPECT_EQ(info->isAbstract, r.isAbstract) << r.name;
        EXPECT_EQ(ClassNameToIDFromChars(r.name), r.id);
    }
    dynamic_array<int32_t> all;
    GetAllRegisteredClassIDs(all);
    EXPECT_EQ(all.size(), 102u);
}

// Covers direct and distant ancestors, the reversed question and sibling branches. The classes
// form nested ranges, so an ancestor is recognised by its range enclosing the class, not by
// comparing the size of identifiers.
TEST_F(ClassRegistry, DerivesFromFollowsTheClassTree)
{
    EXPECT_TRUE(IsDerivedFrom(ClassID(Transform), ClassID(Component)));
    EXPECT_TRUE(IsDerivedFrom(ClassID(RectTransform), ClassID(Transform)));
    EXPECT_TRUE(IsDerivedFrom(ClassID(RectTransform), ClassID(Component)));
    EXPECT_FALSE(IsDerivedFrom(ClassID(Component), ClassID(Transform)));
    EXPECT_TRUE(IsDerivedFrom(ClassID(TagManager), ClassID(GlobalGameManager)));
    EXPECT_FALSE(IsDerivedFrom(ClassID(TagManager), ClassID(LevelGameManager)));
    // A base with a larger identifier than its class still encloses it.
    EXPECT_TRUE(IsDerivedFrom(ClassID(Animator), ClassID(DirectorPlayer)));
    EXPECT_TRUE(IsDerivedFrom(ClassID(Animator), ClassID(Behaviour)));
    EXPECT_TRUE(IsDerivedFrom(ClassID(AnimationClip), ClassID(Motion)));
    EXPECT_TRUE(IsDerivedFrom(ClassID(AudioClip), ClassID(SampleClip)));
    EXPECT_TRUE(IsDerivedFrom(ClassID(ProceduralMaterial), ClassID(Material)));
    EXPECT_TRUE(IsDerivedFrom(ClassID(ProceduralTexture), ClassID(Texture)));

    dynamic_array<int32_t> all;
    GetAllRegisteredClassIDs(all);
    for (int32_t id : all)
    {
        // A class counts as derived from itself, and Object encloses every registered class.
        EXPECT_TRUE(IsDerivedFrom(id, id)) << id;
        EXPECT_TRUE(IsDerivedFrom(id, ClassID(Object))) << id;
    }
    // Identifiers no class uses take no part either way; nor do out-of-range ones.
    for (int32_t unused : {7, 10, 326})
    {
        // For an unused identifier even the question about itself is answered false, so the self
        // case above holds for registered classes only.
        EXPECT_EQ(FindClassInfo(unused), nullptr);
        EXPECT_FALSE(IsDerivedFrom(unused, ClassID(Object)));
        EXPECT_FALSE(IsDerivedFrom(ClassID(Transform), unused));
        EXPECT_FALSE(IsDerivedFrom(unused, unused));
    }
    EXPECT_FALSE(IsDerivedFrom(-1, 0));
    EXPECT_FALSE(IsDerivedFrom(327, 0));
    // An unused identifier has an empty range that starts at the lowest integer, so no class falls
    // into it. Object's range counts all 102 registered classes, itself included.
    EXPECT_EQ(g_ClassHierarchyRanges[7].first, INT32_MIN);
    EXPECT_EQ(g_ClassHierarchyRanges[7].count, 0);
    EXPECT_EQ(g_ClassHierarchyRanges[0].count, 102);
}

// Component is concrete and belongs to its own result. GameObject does not, because it hangs
// beside Component under EditorExtension.
TEST_F(ClassRegistry, FindAllDerivedClassesListsAscendingAndCanSkipAbstract)
{
    dynamic_array<int32_t> concrete;
    FindAllDerivedClasses(ClassID(Component), concrete, true);
    EXPECT_TRUE(Contains(concrete, ClassID(Component)));
    EXPECT_TRUE(Contains(concrete, ClassID(Transform)));
    EXPECT_TRUE(Contains(concrete, ClassID(Animator)));
    EXPECT_FALSE(Contains(concrete, ClassID(Behaviour)));
    EXPECT_FALSE(Contains(concrete, ClassID(Renderer)));
    EXPECT_FALSE(Contains(concrete, ClassID(Collider)));
    EXPECT_FALSE(Contains(concrete, ClassID(GameObject)));
    EXPECT_TRUE(std::is_sorted(concrete.begin(), concrete.end()));

    dynamic_array<int32_t> withAbstract;
    FindAllDerivedClasses(ClassID(Component), withAbstract, false);
    EXPECT_TRUE(Contains(withAbstract, ClassID(Behaviour)));
    // The two lists differ by the seven abstract classes below Component, such as 8 for Behaviour
    // and 320 for DirectorPlayer.
    EXPECT_EQ(withAbstract.size(), concrete.size() + 7);  // 8, 25, 53, 56, 57, 180, 320
}

// Names match by case and in full. An unknown name gives -1, but an unknown identifier gives an
// empty string and base 0. Object answers base 0 as well, so that result alone does not show that
// a class exists.
TEST_F(ClassRegistry, NameLookupsAreExactAndAnswerDefaultsWhenUnknown)
{
    EXPECT_EQ(ClassNameToIDFromChars("Component"), 2);
    EXPECT_EQ(ClassNameToIDFromChars("component"), -1);
    EXPECT_EQ(ClassNameToIDFromChars(""), -1);
    EXPECT_EQ(ClassNameToIDFromChars(nullptr), -1);
    EXPECT_EQ(ClassNameToID(core::string("RectTransform")), 224);
    EXPECT_STREQ(ClassIDToName(ClassID(TagManager)), "TagManager");
    EXPECT_STREQ(ClassIDToName(7), "");
    EXPECT_EQ(GetSuperClassID(7), 0);
    EXPECT_EQ(GetSuperClassID(ClassID(Object)), 0);
}

TEST_F(ClassRegistry, RegisteringAnIdentifierTwiceLogsAndTheNewCallbacksWin)
{
    // Static because a member function of a local struct cannot use the test's automatic
    // variables; set to 0 again below for repeated runs in one process.
    static int calls = 0;
    calls = 0;
    struct Callbacks
    {
        static void Init() { ++calls; }
    };
    LogCapture log;
    // Mesh is registered already, so the first call logs as well as the second.
    RegisterClassCallbacks(ClassID(Mesh), nullptr, &Callbacks::Init, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(Mesh), nullptr, &Callbacks::Init, nullptr, nullptr);
    EXPECT_TRUE(log.ExpectMessages({"ClassID: 43 is already registered. ClassID's have to be unique",
                                    "ClassID: 43 is already registered. ClassID's have to be unique"}));
    EXPECT_EQ(log.Records()[0].mode, 0x8011u);
    CallClassInitializeCallbacks();
    // One call, not two: the second registration replaced the first instead of adding to it.
    EXPECT_EQ(calls, 1);
}

TEST_F(ClassRegistry, ManagerTableSlotsCarryTheirClassIdentifiers)
{
    const GameManagerTable& table = GetGameManagerTable();
    // Indexed by slot, with -1 for a slot without a class identifier: slot 2, the tag manager's,
    // holds 78.
    const int32_t expected[kManagerCount] = {129, 13, 78, 11, 94, 116, 30, 5, 98, 55, 141, 47, 147, 149,
                                             155, -1, 19, -1, -1, 300, 301, 303, 310, -1, 104, 157, -1};
    for (int slot = 0; slot < kManagerCount; ++slot)
        EXPECT_EQ(table.classIDs[slot], expected[slot]) << GetManagerSlotClassName(slot);
    EXPECT_STREQ(GetManagerSlotClassName(kTimeManager), "TimeManager");
    EXPECT_FALSE(ManagerExists(kNavMeshAreas));
    // The indices just outside the table, -1 and kManagerCount, must answer null instead of
    // reading past it.
    EXPECT_EQ(GetManager(-1), nullptr);
    EXPECT_EQ(GetManager(kManagerCount), nullptr);
    EXPECT_TRUE(IsPlayMode());
}
