// The secondary motion rig: the anchors it builds for the prefixed bones, the lag's clamp,
// the three groups' moves, the smoothed turn, the tails' aim, the hero's turn-around and the
// detach one level up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Presentation/SceneViews/SecondaryMotionRig.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

struct RigWorld : GameWorld
{
    // The bodies and joints the anchors are made of.
    OrvanEngine::scripttest::PhysicsFacingScene physics;
    Ref<GameObject> parent, model;
    Ref<SecondaryMotionRig> rig;
    std::vector<std::string> warnings;

    Ref<GameObject> Bone(const char* name, Vector3 at)
    {
        const Ref<GameObject> bone = OrvanEngine::New<GameObject>(name);
        bone->get_transform()->SetParent(model->get_transform(), false);
        bone->get_transform()->set_localPosition(at);
        return bone;
    }
    // A model under a parent (or at the top), its bones, and the rig under the model.
    void Build(bool withParent, const std::vector<const char*>& names)
    {
        model = OrvanEngine::New<GameObject>("Model");
        if (withParent)
        {
            parent = OrvanEngine::New<GameObject>("Views");
            model->get_transform()->SetParent(parent->get_transform(), false);
        }
        float x = 0;
        for (const char* name : names)
            Bone(name, Vector3(x += 0.5f, 1, -0.5f));
        const Ref<GameObject> holder = OrvanEngine::New<GameObject>("Rig");
        holder->get_transform()->SetParent(model->get_transform(), false);
        {
            // Awake runs here, before the root is set: it only warns.
            OrvanEngine::scripttest::ScriptLogCapture awake;
            rig = holder->AddComponent<SecondaryMotionRig>();
        }
        rig->modelRoot = model->get_transform();
        OrvanEngine::scripttest::ScriptLogCapture log;
        rig->BuildAnchors();
        rig->BuildAnchors();
        warnings = log.Messages();
    }
};

TEST(SecondaryMotionLag, OnlyALagLongerThanItsLimitIsCut)
{
    struct Case
    {
        Vector3 d;
        Vector3 want;
    };
    for (const Case& c : std::vector<Case>{{Vector3(0.1f, 0, 0), Vector3(0.1f, 0, 0)},
                                           {Vector3(0, 0, SecondaryMotionRig::kMaxLag), Vector3(0, 0, SecondaryMotionRig::kMaxLag)},
                                           {Vector3(0.3f, 0, 0.4f), Vector3(0.132f, 0, 0.176f)}})
    {
        const Vector3 got = SecondaryMotionRig::ClampLag(c.d);
        EXPECT_NEAR(got.x, c.want.x, 1e-5f);
        EXPECT_NEAR(got.z, c.want.z, 1e-5f);
    }
}

TEST_F(RigWorld, EachPrefixedBoneGetsAnAnchorOfItsGroupAndABadNumberIsPassedOverWithAWarning)
{
    Build(true, {"Tail1", "Tail2", "Ear1", "Plume1", "TailX", "Leg1"});
    ASSERT_EQ(rig->GetGroup(0).size(), 2u);
    ASSERT_EQ(rig->GetGroup(1).size(), 1u);
    ASSERT_EQ(rig->GetGroup(2).size(), 1u);
    EXPECT_EQ(OrvanEngine::ToUTF8(rig->GetGroup(0)[1]->get_gameObject()->get_name()), "Tail anchor 2");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Secondary motion: the bone TailX has no number after Tail; it does not trail");
    // The anchor stands over its bone at the rig's height; the bone has its body.
    for (const char* name : {"Tail1", "Ear1", "Plume1"})
    {
        const Ref<OrvanEngine::Transform> bone = model->get_transform()->Find(name);
        ASSERT_TRUE(bone);
        EXPECT_TRUE(bone->get_gameObject()->GetComponent<OrvanEngine::Rigidbody>()) << name;
    }
    const Vector3 anchor = rig->GetGroup(0)[0]->get_transform()->get_position();
    EXPECT_NEAR(anchor.x, 0.5f, 1e-5f);
    EXPECT_NEAR(anchor.y, rig->get_transform()->get_position().y, 1e-5f);
    EXPECT_NEAR(anchor.z, -0.5f, 1e-5f);
}

TEST_F(RigWorld, TheGroupsRiseByTheirLiftsGroupZeroBacksAwayGroupTwoPushesAndTheTurnSettlesAtItsCap)
{
    Build(true, {"Tail1", "Ear1", "Plume1"});
    const Vector3 rest0 = rig->GetRestPosition(rig->GetGroup(0)[0]), rest1 = rig->GetRestPosition(rig->GetGroup(1)[0]),
                  rest2 = rig->GetRestPosition(rig->GetGroup(2)[0]);
    // At t = -pi/4 the first anchors' spread is 0 and no turn: only the lag moves them.
    const float t = -0.78539816f, m = 0.1f;
    rig->MoveAnchors(1, Vector3(m, 0, 0), t);
    const Vector3 a0 = rig->GetGroup(0)[0]->get_transform()->get_localPosition(), a1 = rig->GetGroup(1)[0]->get_transform()->get_localPosition(),
                  a2 = rig->GetGroup(2)[0]->get_transform()->get_localPosition();
    EXPECT_NEAR(a0.x, rest0.x, 1e-5f);
    EXPECT_NEAR(a0.y, rest0.y + m * rig->group0Lift + rig->group0Wave * m * std::sin(t), 1e-5f);
    EXPECT_NEAR(a0.z, rest0.z - 0.5f * m * rig->group0Lift, 1e-5f);
    EXPECT_NEAR(a1.y, rest1.y + m * rig->group1Lift + rig->group1Wave * m * std::sin(t), 1e-5f);
    EXPECT_NEAR(a1.z, rest1.z, 1e-5f) << "group 1 keeps its depth";
    EXPECT_NEAR(a2.x, rest2.x, 1e-5f);
    EXPECT_NEAR(a2.y, rest2.y + m * rig->group2Lift, 1e-5f);
    EXPECT_NEAR(a2.z, rest2.z + m * rig->group2Push, 1e-5f);
    // A steady turn: the smoothed turn never passes 0.02 and settles there.
    for (int i = 0; i < 300; ++i)
    {
        rig->MoveAnchors(0.5f, Vector3(), t);
        EXPECT_LE(rig->get_SmoothedTurn(), 0.02f + 1e-7f);
    }
    EXPECT_NEAR(rig->get_SmoothedTurn(), 0.02f, 1e-5f);
    // Fewer than four joints in a group: the tails' aim leaves them be.
    const Vector3 before = rig->GetGroup(0)[0]->get_transform()->get_localPosition();
    rig->AimTails();
    const Vector3 after = rig->GetGroup(0)[0]->get_transform()->get_localPosition();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
}

TEST_F(RigWorld, AHerosStrikeTurnsTheRigAroundAndTheRigLeavesForTheModelsParentOnlyWhereThereIsOne)
{
    Build(true, {"Tail1"});
    const auto hero = std::make_shared<Character>(), enemy = std::make_shared<Character>();
    hero->IsHero = true;
    rig->OnTurnAround(enemy.get(), Vector3(), false);
    EXPECT_NEAR(rig->get_transform()->get_localEulerAngles().y, 0, 1e-3f);
    rig->OnTurnAround(hero.get(), Vector3(), false);
    EXPECT_NEAR(rig->get_transform()->get_localEulerAngles().y, 180, 1e-3f);
    rig->LateUpdate();
    EXPECT_TRUE(rig->get_IsDetached());
    EXPECT_EQ(rig->get_transform()->get_parent(), parent->get_transform());

    // A model at the top: the rig stays under it.
    Build(false, {"Tail1"});
    rig->LateUpdate();
    rig->LateUpdate();
    EXPECT_FALSE(rig->get_IsDetached());
    EXPECT_EQ(rig->get_transform()->get_parent(), model->get_transform());
}
} // namespace
} // namespace Game::test
