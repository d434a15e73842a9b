// Level-of-detail groups and culling groups from script code: the order and count
// checks of SetLODs, the clamps, forcing a level, and disposing a culling group.
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/LOD/CullingGroup.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Scripting/Bindings/LODGroupBindings.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CullingGroup.h"
#include "ScriptApi/LODGroup.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/TypedLookups.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Gives each test a fresh GameObject with one LODGroup. Tests act through the script object and
// check the result on the native group behind it.
struct ScriptLODGroups : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // Static, so the classes and bindings are registered once per process, although SetUp runs
        // for every test.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeGraphicsModuleClasses();
            RegisterLODGroupBindings();
            RegisterCullingGroupBindings();
        }
        go = New<GameObject>("Tree");
        group = go->AddComponent<OrvanEngine::LODGroup>();
        // A fatal failure here makes gtest skip the test body, which uses group without checking
        // it.
        ASSERT_TRUE(group);
    }
    void TearDown() override
    {
        // Destroyed while the script world still exists; the base TearDown comes last.
        Object::DestroyImmediate(go);
        ScriptWorld::TearDown();
    }
    ::LODGroup& Native() const { return *static_cast<::LODGroup*>(group->GetCachedNative()); }
    // Makes one record per height, in the order given and without renderers. It does not sort or
    // clamp, so bad input reaches SetLODs unchanged.
    static Ref<Array<Ref<LOD>>> Heights(const std::vector<float>& heights)
    {
        Ref<Array<Ref<LOD>>> records = New<Array<Ref<LOD>>>(static_cast<int32_t>(heights.size()));
        for (size_t i = 0; i < heights.size(); ++i)
            (*records)[static_cast<int32_t>(i)] = New<LOD>(heights[i], nullptr);
        return records;
    }
    // Copies the heights out of the native group, so a test sees what was really stored and not
    // what it passed in.
    std::vector<float> Stored() const
    {
        std::vector<float> r;
        for (const LODEntry& e : Native().GetLODs())
            r.push_back(e.screenRelativeHeight);
        return r;
    }

    Ref<GameObject> go;
    Ref<OrvanEngine::LODGroup> group;
};
} // namespace

TEST_F(ScriptLODGroups, SetLODsKeepsDescendingHeightsClampedAndRefusesAnOrderError)
{
    struct Case
    {
        std::vector<float> heights;
        std::vector<float> stored;
        std::vector<std::string> log;
    };
    const std::string order = "SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher detail LOD level.";
    const std::string clamp = "SetLODs: Attempting to set more then the maximum number of LODS (8) clamping";
    // The rows run in order on the same group and build on each other: the two refused rows expect
    // 1.0 and 0.2, which the second row stored. In that row 1.5 is clamped to 1. Of the ten
    // heights only the first eight are kept.
    const Case cases[] = {
        {{0.6f, 0.3f, 0.1f}, {0.6f, 0.3f, 0.1f}, {}},
        {{1.5f, 0.2f}, {1.0f, 0.2f}, {}},
        {{0.3f, 0.6f}, {1.0f, 0.2f}, {order}},         // the group stays as it was
        {{0.5f, 0.5f}, {1.0f, 0.2f}, {order}},         // equal counts as out of order
        {{0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.05f}, {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f}, {clamp}},
        {{}, {}, {}},
    };
    for (const Case& c : cases)
    {
        // A new capture in each round, so the messages compared below belong to one case only.
        LogCapture log;
        group->SetLODs(Heights(c.heights));
        EXPECT_EQ(Stored(), c.stored) << c.heights.size();
        std::vector<std::string> messages;
        for (const CapturedLogRecord& r : log.Records())
            messages.push_back(r.message);
        EXPECT_EQ(messages, c.log);
    }
    // A null array empties the group.
    group->SetLODs(Heights({0.5f}));
    group->SetLODs(nullptr);
    EXPECT_TRUE(Native().GetLODs().empty());
}

// Fade widths below zero become 0, and 0.75 is kept. Null renderers in an array keep their places
// as references with instance ID 0, whereas a null renderer array gives an empty list.
TEST_F(ScriptLODGroups, RecordsGiveClampedFadeWidthsAndNullRenderersAsZero)
{
    Ref<LOD> record = New<LOD>(0.5f, Array<Ref<Renderer>>::From({nullptr, nullptr}));
    record->fadeTransitionWidth = -2.0f;
    Ref<LOD> second = New<LOD>(0.25f, nullptr);
    second->fadeTransitionWidth = 0.75f;
    group->SetLODs(Array<Ref<LOD>>::From({record, second}));
    ASSERT_EQ(Native().GetLODCount(), 2u);
    EXPECT_EQ(Native().GetLODs()[0].fadeTransitionWidth, 0.0f);
    EXPECT_EQ(Native().GetLODs()[1].fadeTransitionWidth, 0.75f);
    ASSERT_EQ(Native().GetLODs()[0].renderers.size(), 2u);
    EXPECT_EQ(Native().GetLODs()[0].renderers[0].GetInstanceID(), 0);
    EXPECT_TRUE(Native().GetLODs()[1].renderers.empty());
}

// The mask holds one bit for the forced level: level 2 gives 1 << 2 = 4, level 1 gives 2, and -1
// clears it to 0.
TEST_F(ScriptLODGroups, ForcingALevelSetsTheManagersMaskAndAnIndexOutsideWarns)
{
    group->SetLODs(Heights({0.6f, 0.3f, 0.1f}));
    ASSERT_GE(Native().GetManagerIndex(), 0) << "an active group is registered";
    group->ForceLOD(2);
    EXPECT_EQ(Native().GetForcedLODMask(), 4u);
    group->ForceLOD(-1);
    EXPECT_EQ(Native().GetForcedLODMask(), 0u);
    group->ForceLOD(1);
    LogCapture log;
    // With three levels the valid indices are 0 to 2. Index 3 is only logged, and the earlier
    // forcing of level 1 stays, hence the mask of 2.
    group->ForceLOD(3);
    EXPECT_TRUE(log.ExpectMessages({"SetLODs: Attempting to force a LOD outside the number available LODs"}));
    EXPECT_EQ(Native().GetForcedLODMask(), 2u);
    // Fewer levels than the forced one end the forcing.
    group->SetLODs(Heights({0.5f}));
    EXPECT_EQ(Native().GetForcedLODMask(), 0u);

    // An inactive group is not registered and cannot be forced.
    go->SetActive(false);
    EXPECT_EQ(Native().GetManagerIndex(), -1);
    // Drops the earlier warning, so the count of one below belongs to this ForceLOD alone. Index 0
    // exists, so the message is due to the group being inactive.
    log.Clear();
    group->ForceLOD(0);
    EXPECT_EQ(log.Records().size(), 1u);
    go->SetActive(true);
    EXPECT_GE(Native().GetManagerIndex(), 0);
}

// The script reference outlives the native component, and calls through it must raise instead of
// reaching the destroyed group.
TEST_F(ScriptLODGroups, ADestroyedGroupRaisesTheEmptyNullReference)
{
    Ref<OrvanEngine::LODGroup> kept = group;
    Object::DestroyImmediate(kept);
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { kept->ForceLOD(0); }), "");
    EXPECT_THROW(kept->SetLODs(Heights({0.5f})), NullReferenceException);
    EXPECT_THROW(kept->RecalculateBounds(), NullReferenceException);
}

TEST_F(ScriptLODGroups, CullingGroupsLeaveTheScenesCullingWhenDisposedOrFinalised)
{
    // Counts are compared with this starting value, so groups registered elsewhere do not matter.
    const size_t before = GetSceneCullingGroupCount();
    Ref<CullingGroup> disposed = New<CullingGroup>();
    EXPECT_NE(disposed->m_Ptr, 0);
    EXPECT_EQ(GetSceneCullingGroupCount(), before + 1);
    disposed->Dispose();
    EXPECT_EQ(disposed->m_Ptr, 0);
    EXPECT_EQ(GetSceneCullingGroupCount(), before);
    // The first call set m_Ptr to 0, so the count must not go down a second time.
    disposed->Dispose();   // a second dispose finds no group

    LogCapture log;
    {
        // Held by this reference only, so leaving the block finalises it. That logs the message
        // and still takes the group out of the scene's culling.
        Ref<CullingGroup> forgotten = New<CullingGroup>();
        EXPECT_EQ(GetSceneCullingGroupCount(), before + 1);
    }
    EXPECT_TRUE(log.ExpectMessages(
        {"Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash."}));
    EXPECT_EQ(GetSceneCullingGroupCount(), before);
}
TEST_F(ScriptLODGroups, ACulledGroupsChangesReachItsHandlerNewlyVisibleFirstAndARaisedErrorIsLogged)
{
    // Hides the fixture's group of the same name; the rest of this test works on the culling
    // group.
    Ref<CullingGroup> group = New<CullingGroup>();
    ::CullingGroup* native = reinterpret_cast<::CullingGroup*>(group->m_Ptr);
    // Four floats for each sphere, the centre and then the radius: one at z = 5 and one at z = -5,
    // both with radius 1.
    const float spheres[] = {0, 0, 5, 1, 0, 0, -5, 1};
    SetCullingGroupSpheres(*native, spheres, 2);
    SetCullingGroupTargetCamera(*native, 7);
    std::vector<std::string> seen;
    // Records each change as index:previous>new, where 128 stands for in view and 0 for out of
    // view.
    group->onStateChanged = CullingGroup::StateChanged([&](CullingGroupEvent e) {
        seen.push_back(std::to_string(e.get_index()) + ":" + std::to_string(e.m_PrevState) + ">" + std::to_string(e.m_ThisState));
    });
    // In front of the camera (z >= 0) only the first sphere is seen.
    const float front[1][4] = {{0, 0, 1, 0}};
    UpdateCullingGroups(7, front, 1);
    EXPECT_EQ(seen, std::vector<std::string>{"0:0>128"});
    // Turned round: the second comes into view and is reported before the first leaves it.
    const float back[1][4] = {{0, 0, -1, 0}};
    seen.clear();
    UpdateCullingGroups(7, back, 1);
    // Index 1 comes before index 0, so the order follows the kind of change and not the index.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:0>128", "0:128>0"}));

    // Between two planes neither sphere is in view: only the second changed.
    const float both[2][4] = {{0, 0, 1, 0}, {0, 0, -1, 0}};
    seen.clear();
    UpdateCullingGroups(7, both, 2);
    // The first sphere was already out of view after the previous cull, so it has no change to
    // report.
    EXPECT_EQ(seen, std::vector<std::string>{"1:128>0"});

    // Both come into view in one list; a handler that clears itself leaves the second
    // change without one: the error is logged and the next cull goes on.
    seen.clear();
    // A raw pointer, because a counted reference inside a handler that the group itself holds
    // would keep the group alive in a cycle. It stays valid as group lives to the end of the test.
    CullingGroup* raw = group.Get();
    group->onStateChanged = CullingGroup::StateChanged([&seen, raw](CullingGroupEvent e) {
        seen.push_back(std::to_string(e.get_index()));
        raw->onStateChanged = {};
    });
    {
        LogCapture log;
        // With no planes nothing is excluded, so both spheres come into view in the same update.
        UpdateCullingGroups(7, front, 0);
        EXPECT_EQ(seen, std::vector<std::string>{"0"});
        const std::vector<std::string> messages = log.Messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) { return m.find("NullReferenceException") != std::string::npos; }))
            << ::testing::PrintToString(messages);
    }
    // The second sphere's state was updated although its handler call failed.
    EXPECT_EQ(GetCullingGroupState(*native, 1), kCullingGroupVisible);
    group->Dispose();
    EXPECT_EQ(group->m_Ptr, 0);
}
} // namespace OrvanEngine::scripttest
