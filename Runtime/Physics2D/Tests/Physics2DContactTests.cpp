// The 2D world's step and its reports: settings repair, world replacement after
// an unload, collision and trigger messages from the pair records, the filter,
// joint breaks and interpolation.
#include <algorithm>
#include <cmath>

#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using Messages = std::vector<std::string>;

// The step's messages without their order between the two sides (which side is A
// follows Box2D's pair order).
Messages Sorted(Messages m)
{
    // Works on a by-value copy, so the shared message list keeps its own order and a test can go
    // on reading it.
    std::sort(m.begin(), m.end());
    return m;
}

struct Physics2DSettingsRules : Physics2DFixture
{
};

TEST_F(Physics2DSettingsRules, ConsistencyRepairsOutOfRangeValuesAndResetMakesEveryLayerCollide)
{
    Physics2DSettings& s = TestPhysics2DSettings();
    // Each value lies outside its range, so the checks below read off the limit it is moved to: 0
    // and -4 iterations become 1, a penetration of 5 becomes 1, a sleep time of 0 becomes 1e-4 and
    // a scale of 2e6 becomes 1e6.
    s.m_VelocityIterations = 0;
    s.m_PositionIterations = -4;
    s.m_MinPenetrationForPenalty = 5;
    s.m_TimeToSleep = 0;
    s.m_BaumgarteScale = 2e6f;
    // Three zero rows mean that layers 0 to 2 collide with nothing, while rows 3 to 31 do not
    // exist yet.
    s.m_LayerCollisionMatrix.assign(3, 0u);
    s.CheckConsistency();
    EXPECT_EQ(s.m_VelocityIterations, 1);
    EXPECT_EQ(s.m_PositionIterations, 1);
    EXPECT_FLOAT_EQ(s.m_MinPenetrationForPenalty, 1.0f);
    EXPECT_FLOAT_EQ(s.m_TimeToSleep, 1e-4f);
    EXPECT_FLOAT_EQ(s.m_BaumgarteScale, 1e6f);
    // A short stored matrix is padded with colliding rows; stored rows stay.
    ASSERT_EQ(s.m_LayerCollisionMatrix.size(), 32u);
    // Row 2 is the last stored row and row 3 the first padded one. The pair 2 and 5 stays ignored
    // although row 5 is padded with colliding bits.
    EXPECT_TRUE(s.GetIgnoreLayerCollision(2, 5));
    EXPECT_FALSE(s.GetIgnoreLayerCollision(3, 5));

    s.Reset();
    ASSERT_EQ(s.m_LayerCollisionMatrix.size(), 32u);
    for (uint32_t row : s.m_LayerCollisionMatrix)
        EXPECT_EQ(row, 0xffffffffu);
    // Degrees reach the tuning record as radians.
    s.m_MaxAngularCorrection = 90.0f;
    // The field was written directly, so the tuning has to be applied by hand; 90 degrees must
    // arrive as pi / 2 = 1.5707963.
    s.ApplyTuning();
    EXPECT_NEAR(GetPhysics2DTuning().maxAngularCorrection, 1.5707963f, 1e-6f);

    // An out-of-range layer on either side, one past the end or below zero, answers "not ignored"
    // and logs one message per call.
    LogCapture log;
    EXPECT_FALSE(s.GetIgnoreLayerCollision(0, 32));
    EXPECT_FALSE(s.GetIgnoreLayerCollision(-1, 3));
    EXPECT_TRUE(log.ExpectMessages({"Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31",
                                    "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"}));
}

// Settings stored at version 1 name the query rules after rays, and older data
// names the change rule m_DeleteStopsCallbacks.
struct OldPhysics2DSettings
{
    // These values oppose the defaults of the fields they should land in, so a name that fails to
    // map shows up as an unchanged field.
    bool m_RaycastsHitTriggers = false;
    bool m_RaycastsStartInColliders = false;
    bool m_DeleteStopsCallbacks = true;
    static const char* GetTypeString() { return "Physics2DSettings"; }
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(1);
        t.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
        t.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
        t.Transfer(m_DeleteStopsCallbacks, "m_DeleteStopsCallbacks");
    }
};

TEST_F(Physics2DSettingsRules, OldFieldNamesLoadIntoTheirCurrentFields)
{
    OldPhysics2DSettings old;
    TypeTree tree;
    // The tree describes the bytes as the old struct lays them out; the same bytes are then read
    // into the current settings with that tree as the guide.
    BuildTree(old, "Physics2DSettings", tree);
    const dynamic_array<uint8_t> data = WriteBytes(old);
    Physics2DSettings& s = TestPhysics2DSettings();
    // Pins the starting values, so the changes seen after the read can only come from the stored
    // data.
    ASSERT_TRUE(s.m_QueriesHitTriggers);
    ASSERT_FALSE(s.m_ChangeStopsCallbacks);
    EXPECT_TRUE(ReadByTree(s, "Physics2DSettings", data, tree));
    EXPECT_FALSE(s.m_QueriesHitTriggers);
    EXPECT_FALSE(s.m_QueriesStartInColliders);
    EXPECT_TRUE(s.m_ChangeStopsCallbacks);
}

TEST_F(Physics2DSettingsRules, AnEmptyWorldIsReplacedAfterAnUnloadAndOneWithAGroundFixtureIsKept)
{
    // Writing the settings does not touch the living world, which keeps the -9.81 it was created
    // with; the new value counts only when a world is made.
    TestPhysics2DSettings().m_Gravity.x = 0;
    TestPhysics2DSettings().m_Gravity.y = -3;
    EXPECT_FLOAT_EQ(Physics2DWorld::GetWorld()->GetGravity().y, -9.81f);
    Physics2DWorld::RecreateIfEmpty();
    b2World* after = Physics2DWorld::GetWorld();
    ASSERT_NE(after, nullptr);
    // Made anew with the settings' gravity.
    EXPECT_FLOAT_EQ(after->GetGravity().y, -3.0f);
    // The one body of a new world is the ground body, which carries the fixtures of colliders that
    // have no body of their own.
    EXPECT_EQ(after->GetBodyCount(), 1);
    ASSERT_NE(Physics2DWorld::GetGroundBody(), nullptr);

    // The floor's fixture hangs on the ground body, so the body count alone cannot tell that the
    // world is in use. Replacing it now would pull the fixture away from a live collider, hence
    // gravity stays at -3 and does not become -5.
    Box("Floor", Vector3f(0, 0, 0), Vector2f(5, 0.5f));
    TestPhysics2DSettings().m_Gravity.y = -5;
    Physics2DWorld::RecreateIfEmpty();
    EXPECT_FLOAT_EQ(Physics2DWorld::GetWorld()->GetGravity().y, -3.0f);
}

struct Physics2DContacts : Physics2DFixture
{
    // A dynamic box of half size 0.5 on its own object, falling from height y.
    TestCollider2D& Crate(const char* name, float x, float y, bool sensor = false)
    {
        GameObject& go = MakeObject(name, Vector3f(x, y, 0));
        auto* body = new TestBody2D(go, Vector2f(x, y));
        // TearDown takes the bodies in this list out of the manager and deletes them after the
        // objects, so a body outlives the collider that points at it.
        bodies.push_back(body);
        GetPhysics2DManager()->AddBody(*body, 0);
        TestShape2D s;
        s.sensor = sensor;
        return AddCollider(go, {s}, body);
    }
};

TEST_F(Physics2DContacts, AFallingCrateEntersStaysAndExitsWithNormalsFromTheOtherSide)
{
    // The floor's top is at 0.5 and the crate's bottom at 1.2 - 0.5 = 0.7, so it falls 0.2 before
    // touching. It comes to rest with its centre at 0.5 + 0.5 = 1.0, the height checked below.
    Box("Floor", Vector3f(0, 0, 0), Vector2f(5, 0.5f));
    TestCollider2D& crate = Crate("Crate", 0, 1.2f);
    Step(30);
    // A reference to the live list, not a copy: after the clear further down, the same name shows
    // only the messages of the later steps.
    const Messages& m = Physics2DMessages();
    ASSERT_GE(m.size(), 4u);
    // The crate is collider A (its fixture's contact comes first or second, the record
    // orders by instance ID); each side hears the other, with the normal pointing at itself.
    EXPECT_EQ(std::count(m.begin(), m.end(), "Crate.OnCollisionEnter2D Floor n(0,1)"), 1);
    EXPECT_EQ(std::count(m.begin(), m.end(), "Floor.OnCollisionEnter2D Crate n(0,-1)"), 1);
    EXPECT_GT(std::count(m.begin(), m.end(), "Crate.OnCollisionStay2D Floor n(0,1)"), 0);
    // The transform follows the body.
    EXPECT_NEAR(crate.GetComponentTransform().GetPosition().y, 1.0f, 0.05f);

    Physics2DMessages().clear();
    TestBody2D* body = bodies.back();
    // Moves the Box2D body straight out of reach. Two steps follow and the list must still hold
    // one exit for each side, so an exit is not repeated.
    body->body->SetTransform(b2Vec2(20, 20), 0);
    Step(2);
    // The exit carries the pair's last contact.
    EXPECT_EQ(Sorted(m), (Messages{"Crate.OnCollisionExit2D Floor n(0,1)", "Floor.OnCollisionExit2D Crate n(0,-1)"}));
}

TEST_F(Physics2DContacts, AMovedColliderRebuildsItsShapesAndKeepsItsPairsWithoutNewEnterOrExit)
{
    TestCollider2D& floor = Box("Floor", Vector3f(0, 0, 0), Vector2f(5, 0.5f));
    // At height 1.0 the crate rests on the floor from the start, and the 20 steps get the enter
    // messages out of the way before the list is cleared.
    Crate("Crate", 0, 1.0f);
    Step(20);
    Physics2DMessages().clear();
    // The checks that follow run before the next step, so the rebuild may not wait for one.
    floor.GetComponentTransform().SetPosition(Vector3f(0.01f, 0, 0));
    // The shapes were made again at the new pose (Box2D reuses the fixture's memory).
    ASSERT_EQ(floor.GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(floor.m_PoseInBody.GetPosition().x, 0.01f);
    // The left edge is 0.01 - 5 = -4.99, and Box2D widens a polygon's box by its polygon radius.
    EXPECT_FLOAT_EQ(floor.GetFixtures().front()->GetAABB(0).lowerBound.x, -4.99f - b2_polygonRadius);
    Step(1);
    // One stay for each side. The new fixture makes a new Box2D contact, which would show as an
    // exit and an enter if the pair record did not survive the rebuild.
    EXPECT_EQ(Physics2DMessages().size(), 2u);
    for (const std::string& m : Physics2DMessages())
        EXPECT_NE(m.find("Stay2D"), std::string::npos) << m;
}

TEST_F(Physics2DContacts, AReceiverThatDisablesItsColliderStopsThePairsOtherReceiversWhenTheSettingSaysSo)
{
    for (bool stops : {false, true})
    {
        SCOPED_TRACE(stops);
        TestPhysics2DSettings().m_ChangeStopsCallbacks = stops;
        Physics2DMessages().clear();
        TestCollider2D& floor = Box("Floor", Vector3f(0, 0, 0), Vector2f(5, 0.5f));
        TestCollider2D& crate = Crate("Crate", 0, 1.0f);
        // Runs inside the first receiver's enter message and switches that receiver's own collider
        // off. Its message is already recorded by then, so the count is 1 when the other side is
        // skipped and 2 when it is still told, whichever side comes first.
        Physics2DOnNextEnter() = [](Collider2D& c) { c.SetEnabled(false); };
        Step(1);
        // A hook that did not fire must not leak into the next round.
        Physics2DOnNextEnter() = nullptr;
        EXPECT_EQ(Physics2DMessages().size(), stops ? 1u : 2u) << ::testing::PrintToString(Physics2DMessages());
        DestroyObjectChecked(&floor.GetGameObject());
        DestroyObjectChecked(&crate.GetGameObject());
        // Both lists are emptied by hand because TearDown destroys whatever they still hold; the
        // next round builds its own pair.
        objects.clear();
        GetPhysics2DManager()->RemoveBody(*bodies.back());
        delete bodies.back();
        bodies.clear();
    }
}

TEST_F(Physics2DContacts, TriggersReportTheOtherColliderAndDisablingInsideEndsThePairWithoutExit)
{
    Box("Zone", Vector3f(0, 0, 0), Vector2f(2, 2), true);
    TestCollider2D& crate = Crate("Crate", 0, 0);
    // The body leaves the manager but stays in the Box2D world, so its contacts go on. TearDown
    // removes it once more, so RemoveBody has to accept a body it no longer holds.
    GetPhysics2DManager()->RemoveBody(*bodies.back());
    bodies.back()->body->SetGravityScale(0);
    Step(1);
    EXPECT_EQ(Sorted(Physics2DMessages()), (Messages{"Crate.OnTriggerEnter2D Zone", "Zone.OnTriggerEnter2D Crate"}));
    Physics2DMessages().clear();
    Step(1);
    EXPECT_EQ(Sorted(Physics2DMessages()), (Messages{"Crate.OnTriggerStay2D Zone", "Zone.OnTriggerStay2D Crate"}));

    Physics2DMessages().clear();
    // Disabling between steps must drop the pair record at once with its messages; the two steps
    // would reveal an exit that comes late.
    crate.SetEnabled(false);
    Step(2);
    EXPECT_TRUE(Physics2DMessages().empty()) << ::testing::PrintToString(Physics2DMessages());
    EXPECT_EQ(Physics2DWorld::GetContactListener().GetPairs().Size(), 0u);
}

TEST_F(Physics2DContacts, TwoFixturesOfOnePairMakeOneEnterAndOneExit)
{
    Box("Zone", Vector3f(0, 0, 0), Vector2f(3, 1), true);
    GameObject& go = MakeObject("Pair", Vector3f(0, 0, 0));
    auto* body = new TestBody2D(go, Vector2f(0, 0));
    body->body->SetGravityScale(0);
    bodies.push_back(body);
    // With half sizes of 0.5 the fixtures span x -1.5 to -0.5 and 0.5 to 1.5, both inside the
    // zone's -3 to 3, so two Box2D contacts feed one pair.
    TestShape2D left, right;
    left.center = Vector2f(-1, 0);
    right.center = Vector2f(1, 0);
    AddCollider(go, {left, right}, body);
    Step(1);
    EXPECT_EQ(Sorted(Physics2DMessages()), (Messages{"Pair.OnTriggerEnter2D Zone", "Zone.OnTriggerEnter2D Pair"}));
    // One fixture leaves: still touching, no report but the stay.
    Physics2DMessages().clear();
    // The left fixture now spans 2.1 to 3.1 and still reaches into the zone, which ends at 3; the
    // right one spans 4.1 to 5.1 and is out.
    body->body->SetTransform(b2Vec2(3.6f, 0), 0);
    Step(1);
    EXPECT_EQ(std::count(Physics2DMessages().begin(), Physics2DMessages().end(), "Pair.OnTriggerExit2D Zone"), 0);
    Physics2DMessages().clear();
    body->body->SetTransform(b2Vec2(30, 0), 0);
    Step(1);
    EXPECT_EQ(Sorted(Physics2DMessages()), (Messages{"Pair.OnTriggerExit2D Zone", "Zone.OnTriggerExit2D Pair"}));
}

TEST_F(Physics2DContacts, TheFilterRefusesStaticPairsAndLayersTheMatrixSeparates)
{
    // A and B overlap from x -0.5 to 1, but neither has a body, so both sit on the ground body and
    // must stay silent.
    Box("A", Vector3f(0, 0, 0), Vector2f(1, 1));
    Box("B", Vector3f(0.5f, 0, 0), Vector2f(1, 1));
    // The pair is cleared in both rows, so the outcome does not depend on which layer's row the
    // filter reads.
    TestPhysics2DSettings().m_LayerCollisionMatrix[8] &= ~(1u << 9);
    TestPhysics2DSettings().m_LayerCollisionMatrix[9] &= ~(1u << 8);
    Box("Floor", Vector3f(0, -5, 0), Vector2f(5, 0.5f), false, 9);
    TestCollider2D& crate = Crate("Ghost", 0, -4.2f);
    crate.GetGameObject().SetLayer(8);
    // The fixture was made before the object got layer 8, so the collider is told of the change
    // before the first step.
    crate.OnLayersChanged();
    Step(40);
    EXPECT_TRUE(Physics2DMessages().empty()) << ::testing::PrintToString(Physics2DMessages());
    // Nothing held it: it fell through the floor.
    EXPECT_LT(crate.GetComponentTransform().GetPosition().y, -6.0f);
}

TEST_F(Physics2DContacts, AJointAboveItsLimitBreaksAndIsDestroyedAfterItsMessage)
{
    GameObject& holder = MakeObject("Hinge");
    TestCollider2D& part = AddCollider(holder, {});
    // Taken before the step, because the break destroys the component and the reference may not be
    // used afterwards.
    const InstanceID id = part.GetInstanceID();
    TestJoint2D joint(part);
    joint.breakForce = -1.0f; // breaks at the first step whatever the load
    // Keeps its default limit, so the single expected message also shows that only the overloaded
    // joint breaks.
    TestJoint2D lasting(part);
    GetPhysics2DManager()->AddJoint(joint);
    GetPhysics2DManager()->AddJoint(lasting);
    Step(1);
    // Both joints are locals, so they must leave the manager before they go out of scope.
    GetPhysics2DManager()->RemoveJoint(joint);
    GetPhysics2DManager()->RemoveJoint(lasting);
    EXPECT_EQ(Physics2DMessages(), (Messages{"Hinge.OnJointBreak2D"}));
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}

struct InterpolatedBody : Physics2DContacts
{
};

TEST_F(InterpolatedBody, InterpolationShowsThePreviousPoseAtZeroAndTheLatestPastOneStep)
{
    EXPECT_EQ(GetPhysics2DManager()->GetInterpolationCount(), 0u);
    GetPhysics2DManager()->InterpolateElapsed(0.01f, 0.02f); // nothing interpolates: returns at once
    GameObject& go = MakeObject("Ball", Vector3f(0, 10, 0));
    auto* body = new TestBody2D(go, Vector2f(0, 10));
    bodies.push_back(body);
    body->interpolation = Body2DComponent::kInterpolate;
    TestShape2D ball;
    ball.circle = true;
    AddCollider(go, {ball}, body); // a body without shapes has no mass and stays put
    GetPhysics2DManager()->AddBody(*body, 3);
    Step(3);
    ASSERT_EQ(GetPhysics2DManager()->GetInterpolationCount(), 1u);
    const float previous = body->previous.position.y, latest = body->latest.position.y;
    // The two poses have to differ, or the checks below could not tell previous from latest.
    ASSERT_LT(latest, previous);
    Transform& t = go.GetComponentTransform();
    // The elapsed time over the step length gives the blend, held between 0 and 1: -0.005 / 0.02
    // gives 0, 0.01 / 0.02 gives 0.5, and 0.05 / 0.02 = 2.5 gives 1.
    GetPhysics2DManager()->InterpolateElapsed(-0.005f, 0.02f);
    EXPECT_FLOAT_EQ(t.GetPosition().y, previous);
    GetPhysics2DManager()->InterpolateElapsed(0.01f, 0.02f);
    EXPECT_NEAR(t.GetPosition().y, 0.5f * (previous + latest), 1e-4f);
    GetPhysics2DManager()->InterpolateElapsed(0.05f, 0.02f);
    EXPECT_FLOAT_EQ(t.GetPosition().y, latest);

    // Extrapolation runs on by the velocity and the raw elapsed time.
    body->interpolation = Body2DComponent::kExtrapolate;
    const float vy = body->body->GetLinearVelocity().y;
    // The same 0.05 that stopped at the latest pose above now carries the object 2.5 steps beyond
    // it.
    GetPhysics2DManager()->InterpolateElapsed(0.05f, 0.02f);
    EXPECT_NEAR(t.GetPosition().y, latest + 0.05f * vy, 1e-4f);
}

TEST_F(Physics2DContacts, ABodyWithANonFinitePoseIsPutBackAtTheOrigin)
{
    GameObject& go = MakeObject("Lost", Vector3f(3, 3, 4));
    auto* body = new TestBody2D(go, Vector2f(3, 3));
    bodies.push_back(body);
    GetPhysics2DManager()->AddBody(*body, 0);
    // Only x is not a number, yet the whole 2D position is given up. The object's z of 4 is not
    // part of the 2D pose and has to survive.
    body->body->SetTransform(b2Vec2(NAN, 1), 0);
    Step(1);
    const Vector3f p = go.GetComponentTransform().GetPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.z, 4.0f);
}
} // namespace
