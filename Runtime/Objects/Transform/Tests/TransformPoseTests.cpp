/*
 * Exercises the transform tree with bare nodes: which change bits reach which node and in what
 * order, how world and local poses convert, and how exact the polynomial sines and cosines are.
 * Nodes are linked by AttachPose, may have their local fields set directly, and are then joined by
 * BuildTree; after that the tests go through the setters. Delivered changes land in a shared log
 * as name and bits, so comparing the log checks order and content at once.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/Transform/TransformTree.h"

namespace
{
using ChangeLog = std::vector<std::pair<std::string, uint32_t>>;

// A node that records what it hears. Without a log it drops the change, which suits the tests that
// look at poses alone.
struct PoseNode : TransformNode
{
    std::string name;
    bool interested;
    ChangeLog* log;
    PoseNode(std::string n, ChangeLog* l = nullptr, bool wants = true) : name(std::move(n)), interested(wants), log(l) {}
    bool NodeWantsTransformChanged() const override { return interested; }
    void NodeTransformChanged(uint32_t bits) override
    {
        if (log)
            log->push_back({name, bits});
    }
};

// Sets the links in both directions and nothing else, so BuildTree has to follow. The order of the
// calls is the order of the children, and with it the order in the logs.
void AttachPose(PoseNode& child, PoseNode& father)
{
    child.m_Father = &father;
    father.m_Children.push_back(&child);
}

// R with children A and B, A with child A1, all logging to one list.
struct FourPoses
{
    // Declared before the nodes that keep its address, so it is constructed first and destroyed
    // last.
    ChangeLog log;
    PoseNode r{"R", &log}, a{"A", &log}, b{"B", &log}, a1{"A1", &log};
    FourPoses()
    {
        AttachPose(a, r);
        AttachPose(b, r);
        AttachPose(a1, a);
        BuildTree(r);
    }
};

const float kPi = 3.14159265f;
// A quaternion holds half the angle, hence 360 rather than 180 in the conversion: 90 degrees gives
// h = 0.785 and z = w = 0.707.
Quaternionf AboutZ(float degrees)
{
    float h = degrees * kPi / 360.0f;
    return Quaternionf(0, 0, std::sin(h), std::cos(h));
}

// Evaluates the vector expression once, and the do/while makes the macro a single statement.
#define EXPECT_VEC3_NEAR(a, bx, by, bz)                  \
    do                                                   \
    {                                                    \
        Vector3f v_ = (a);                               \
        EXPECT_NEAR(v_.x, (bx), 1e-5f);                  \
        EXPECT_NEAR(v_.y, (by), 1e-5f);                  \
        EXPECT_NEAR(v_.z, (bz), 1e-5f);                  \
    } while (0)
}

TEST(TransformChange, PositionOfFatherReachesChildAsAncestorChange)
{
    ChangeLog log;
    PoseNode a("A", &log), b("B", &log);
    AttachPose(b, a);
    BuildTree(a);
    a.SetLocalPosition(Vector3f(1, 2, 3));
    // 0x01 is the position bit. The child gets it with 0x10 added, because the change came from
    // above and not from a write of its own.
    EXPECT_EQ(log, (ChangeLog{{"A", 0x01}, {"B", 0x11}}));

    log.clear();
    a.SetLocalPosition(Vector3f(1, 2, 3));   // same value: nothing
    EXPECT_TRUE(log.empty());

    // A deferred write is silent until something delivers it. Here the father's move does: B's own
    // rotation bit 0x02 joins the inherited 0x01, and 0x10 is absent because B has a change of its
    // own.
    b.SetLocalRotationDeferred(AboutZ(30));
    a.SetLocalPosition(Vector3f(0, 0, 0));
    EXPECT_EQ(log, (ChangeLog{{"A", 0x01}, {"B", 0x03}}));

    // A writer's unit rotation is kept bit for bit (normalising it again would move its last bits);
    // the same value again is no change.
    const Quaternionf unit(0.0f, 0.0f, 0.38268343f, 0.9238795f);
    b.SetLocalRotationDeferredUnit(unit);
    const Quaternionf kept = b.GetLocalRotation();
    EXPECT_TRUE(kept.z == unit.z && kept.w == unit.w);
    EXPECT_EQ(b.GetTree()->pending[1], kTransformChangedRotation);
    // Cleared by hand, so that a second write of the same value would show up if it marked the
    // slot again.
    b.GetTree()->pending[1] = 0;
    b.SetLocalRotationDeferredUnit(unit);
    EXPECT_EQ(b.GetTree()->pending[1], 0);
}

TEST(TransformChange, ScaleWritersReportElevenAndOnlyInterestedSlotsHear)
{
    ChangeLog log;
    PoseNode a("A", &log, false), b("B", &log), c("C", &log, false);
    AttachPose(b, a);
    AttachPose(c, b);
    BuildTree(a);
    a.SetLocalScale(Vector3f(2, 2, 2));
    // A scale on the father can move, turn and scale what is below, so B hears 0x01, 0x02 and 0x08
    // together with 0x10. A and C changed too but asked not to hear.
    EXPECT_EQ(log, (ChangeLog{{"B", 0x1B}}));
    EXPECT_EQ(a.GetTree()->scaleClass[0], 1);
    // An immediate write leaves nothing waiting, not even in the slots that were passed over.
    for (int32_t s = 0; s < 3; ++s)
        EXPECT_EQ(a.GetTree()->pending[s], 0);

    log.clear();
    // The combined writer reports position and rotation as a pair, 0x03, and adds 0x08 when the
    // scale differs. The second call repeats the scale of 3, so its report is 0x03 although x is
    // all that moved.
    b.SetLocalPositionRotationScale(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(3, 3, 3));
    EXPECT_EQ(log, (ChangeLog{{"B", 0x0B}}));
    log.clear();
    b.SetLocalPositionRotationScale(Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(3, 3, 3));
    EXPECT_EQ(log, (ChangeLog{{"B", 0x03}}));
}

TEST(TransformChange, FlushDispatchesEachPendingSubtreeOnceFromItsTop)
{
    FourPoses t;
    ChangeLog& log = t.log;
    PoseNode &r = t.r, &a = t.a, &b = t.b;
    a.SetLocalPositionDeferred(Vector3f(1, 0, 0));
    b.SetLocalScaleDeferred(Vector3f(2, 1, 1));
    EXPECT_TRUE(log.empty());
    FlushPendingTransformChanges(r);
    // A and B are separate subtrees, so each is dispatched from its own top. R has nothing pending
    // and hears nothing; A1 hears A's move as an inherited change.
    EXPECT_EQ(log, (ChangeLog{{"A", 0x01}, {"A1", 0x11}, {"B", 0x08}}));
    log.clear();
    // The first flush cleared the pending bits, so a second one has nothing to deliver.
    FlushPendingTransformChanges(r);
    EXPECT_TRUE(log.empty());
}

// A change left by a deferred writer keeps its own bits when a move above is delivered first, and
// one in a subtree the move does not cover waits for the next that does.
TEST(TransformChange, ADeferredChangeBelowAMoveKeepsItsOwnBits)
{
    FourPoses t;
    ChangeLog& log = t.log;
    PoseNode &r = t.r, &a = t.a, &b = t.b, &a1 = t.a1;
    struct Step
    {
        PoseNode* deferred;
        PoseNode* moved;
        uint32_t bits;
        ChangeLog heard;
    };
    // The steps share one tree, so their order matters. Step 1 delivers A1's rotation with R's
    // move (0x02 | 0x01 = 0x03), and step 2 shows it is used up. In step 3 B's scale waits, as A's
    // subtree does not contain B. Step 4 turns R, which gives B 0x08 | 0x03 = 0x0B, and in step 5
    // B is back to the plain inherited 0x13.
    const Step steps[] = {
        {&a1, &r, 0x01, {{"R", 0x01}, {"A", 0x11}, {"A1", 0x03}, {"B", 0x11}}},
        {nullptr, &r, 0x01, {{"R", 0x01}, {"A", 0x11}, {"A1", 0x11}, {"B", 0x11}}},
        {&b, &a, 0x01, {{"A", 0x01}, {"A1", 0x11}}},
        {nullptr, &r, 0x02, {{"R", 0x02}, {"A", 0x13}, {"A1", 0x13}, {"B", 0x0B}}},
        {nullptr, &r, 0x02, {{"R", 0x02}, {"A", 0x13}, {"A1", 0x13}, {"B", 0x13}}},
    };
    for (const Step& s : steps)
    {
        if (s.deferred == &a1)
            a1.SetLocalRotationDeferred(Quaternionf(0, 0, 0.5f, 0.8660254f));
        else if (s.deferred == &b)
            b.SetLocalScaleDeferred(Vector3f(2, 1, 1));
        log.clear();
        // Dispatches the bits directly without writing a pose, so delivery is tested apart from
        // the setters.
        DispatchTransformChange(*r.GetTree(), s.moved->GetSlot(), s.bits);
        EXPECT_EQ(log, s.heard) << s.moved->GetSlot() << " " << s.bits;
    }
}

TEST(TransformChange, LargeSubtreesAreAllDelivered)
{
    for (int count : {124, 200})
    {
        ChangeLog log;
        // The tree links nodes by raw pointer; holding them through unique_ptr keeps their
        // addresses fixed while the vector grows.
        std::vector<std::unique_ptr<PoseNode>> nodes;
        for (int i = 0; i < count; ++i)
        {
            nodes.push_back(std::make_unique<PoseNode>("N", &log));
            // A flat tree: every node after the first is a child of node 0. All share one name, so
            // the checks rest on the count and on the first and last bits.
            if (i)
                AttachPose(*nodes[i], *nodes[0]);
        }
        BuildTree(*nodes[0]);
        nodes[0]->SetLocalPosition(Vector3f(5, 0, 0));
        ASSERT_EQ(log.size(), size_t(count));
        EXPECT_EQ(log[0].second, 0x01u);
        EXPECT_EQ(log[count - 1].second, 0x11u);
    }
}

TEST(TransformPose, RootStoresWorldValuesUnchanged)
{
    PoseNode a("A");
    BuildTree(a);
    a.SetPosition(Vector3f(1, 2, 3));
    // Compared exactly, not approximately: without a father, world and local values are the same
    // and no arithmetic may disturb them.
    EXPECT_EQ(a.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(a.GetPosition(), Vector3f(1, 2, 3));
}

TEST(TransformPose, MirroringParentMirrorsRotationAndDirection)
{
    PoseNode p("P"), c("C");
    AttachPose(c, p);
    // Mirroring x keeps the x part of a rotation's axis and flips y and z, which is why the world
    // rotation below is (x, -y, -z, w).
    p.m_LocalScale = Vector3f(-1, 1, 1);
    BuildTree(p);
    Quaternionf q = transformmath::NormalizeQuaternion(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    c.SetLocalRotation(q);
    Quaternionf w = c.GetRotation();
    EXPECT_NEAR(w.x, q.x, 1e-6f);
    EXPECT_NEAR(w.y, -q.y, 1e-6f);
    EXPECT_NEAR(w.z, -q.z, 1e-6f);
    EXPECT_NEAR(w.w, q.w, 1e-6f);
    c.SetLocalRotation(Quaternionf(0, 0, 0, 1));
    EXPECT_VEC3_NEAR(c.TransformDirection(Vector3f(1, 0, 0)), -1, 0, 0);
}

TEST(TransformPose, ZeroScaleIsTreatedAsOneWhenInverting)
{
    PoseNode p("P"), c("C");
    AttachPose(c, p);
    p.m_LocalScale = Vector3f(0, 1, 1);
    BuildTree(p);
    // A scale of 0 cannot be inverted. Taking it as 1 leaves (4, 5, 6) unchanged, where a plain
    // division would give an infinity; the matrix below must follow the same rule.
    EXPECT_VEC3_NEAR(c.InverseTransformPoint(Vector3f(4, 5, 6)), 4, 5, 6);
    Matrix4x4f m = c.GetWorldToLocalMatrix();
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(m.Get(r, col), r == col ? 1.0f : 0.0f);
}

TEST(TransformPose, RotationWritersNormaliseAndSkipEqualValues)
{
    ChangeLog log;
    PoseNode a("A", &log);
    BuildTree(a);
    a.SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(a.GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    EXPECT_TRUE(log.empty());   // (0,0,0,0) normalises to the identity already there
    a.SetLocalRotation(Quaternionf(0, 0, 0, 1));
    EXPECT_TRUE(log.empty());
    // A zero axis has no direction, so the call must leave the rotation alone and report nothing.
    a.RotateAround(Vector3f(0, 0, 0), 1.0f);
    EXPECT_TRUE(log.empty());
    // The axis has length 2, yet the result is a plain quarter turn: the length must not affect
    // the angle. The angle is in radians here, while AboutZ takes degrees.
    a.RotateAround(Vector3f(0, 0, 2), kPi / 2);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, 0x02u);
    EXPECT_TRUE(CompareApproximately(a.GetLocalRotation(), AboutZ(90), 1e-5f));
}

TEST(TransformPose, LossyScaleIsDiagonalOfUnrotatedWorldMatrix)
{
    PoseNode p("P"), c("C");
    AttachPose(c, p);
    p.m_LocalScale = Vector3f(1, 3, 1);
    c.m_LocalScale = Vector3f(2, 1, 1);
    c.m_LocalRotation = AboutZ(90);
    BuildTree(p);
    // The child's x axis, scaled by 2, is turned onto the father's y axis and scaled by 3 there,
    // giving 6. Its y axis falls on the father's x axis and keeps length 1.
    EXPECT_VEC3_NEAR(c.GetLossyScale(), 6, 1, 1);
}

TEST(TransformPose, WorldPoseAfterMoveUnderRotatedScaledFather)
{
    PoseNode f("F"), c("C");
    f.m_LocalRotation = AboutZ(90);
    f.m_LocalScale = Vector3f(2, 1, 1);
    BuildTree(f);
    BuildTree(c);
    // The world pose has to be read while C is still a root, before the move gives it a father.
    Vector3f pos = c.GetPosition();
    Quaternionf rot = c.GetRotation();
    Matrix3x3f scale = c.GetWorldScaleMatrix();
    c.MoveToFather(&f);
    c.SetWorldPoseAfterMove(pos, rot, scale);
    EXPECT_TRUE(CompareApproximately(c.GetLocalRotation(), AboutZ(-90), 1e-5f));
    // Turned by -90 degrees, C's y axis lies along the father's x axis, which doubles it; a local
    // scale of 0.5 brings it back to 1. C's x axis lies along the unscaled y axis.
    EXPECT_VEC3_NEAR(c.GetLocalScale(), 1, 0.5f, 1);
    EXPECT_VEC3_NEAR(c.GetLossyScale(), 1, 1, 1);
}

TEST(TransformPose, WorldQueriesAgreeWithTheMatrices)
{
    PoseNode a("A"), b("B"), c("C");
    AttachPose(b, a);
    AttachPose(c, b);
    a.m_LocalPosition = Vector3f(1, 2, 3);
    a.m_LocalRotation = transformmath::NormalizeQuaternion(Quaternionf(0.2f, -0.1f, 0.4f, 0.8f));
    a.m_LocalScale = Vector3f(2, 2, 2);
    b.m_LocalPosition = Vector3f(-1, 0.5f, 2);
    b.m_LocalRotation = AboutZ(33);
    // A negative and uneven scale makes the point queries and the matrices agree on mirroring as
    // well as on plain scaling.
    b.m_LocalScale = Vector3f(1, -3, 0.5f);
    c.m_LocalPosition = Vector3f(0.25f, 4, -1);
    BuildTree(a);
    Matrix4x4f m = c.GetLocalToWorldMatrix();
    Vector3f p(0.3f, -0.7f, 1.1f);
    Vector3f world = c.TransformPoint(p);
    Vector3f viaMatrix = m.MultiplyPoint3(p);
    EXPECT_NEAR(world.x, viaMatrix.x, 1e-4f);
    EXPECT_NEAR(world.y, viaMatrix.y, 1e-4f);
    EXPECT_NEAR(world.z, viaMatrix.z, 1e-4f);
    EXPECT_VEC3_NEAR(m.GetPosition(), c.GetPosition().x, c.GetPosition().y, c.GetPosition().z);
    Vector3f back = c.InverseTransformPoint(world);
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
    EXPECT_NEAR(back.z, p.z, 1e-4f);
    Vector3f viaInverse = c.GetWorldToLocalMatrix().MultiplyPoint3(world);
    EXPECT_NEAR(viaInverse.x, p.x, 1e-4f);
    EXPECT_NEAR(viaInverse.y, p.y, 1e-4f);
    EXPECT_NEAR(viaInverse.z, p.z, 1e-4f);
    // A world-space write lands where it was asked to.
    c.SetPosition(Vector3f(7, 8, 9));
    // The setter has to undo both fathers' rotation and scale to find the local position, so the
    // result is compared within a tolerance.
    EXPECT_NEAR(c.GetPosition().x, 7, 1e-4f);
    EXPECT_NEAR(c.GetPosition().y, 8, 1e-4f);
    EXPECT_NEAR(c.GetPosition().z, 9, 1e-4f);
}

TEST(TransformPose, PolynomialEulerMatchesTheMathLibrary)
{
    for (int order = 0; order < 6; ++order)
    {
        Vector3f deg(30, -45, 70);
        Quaternionf q = transformmath::NormalizeQuaternion(transformmath::EulerToQuaternionPolynomial(deg, order));
        Quaternionf ref = EulerToQuaternion(Vector3f(deg.x * kPi / 180, deg.y * kPi / 180, deg.z * kPi / 180), RotationOrder(order));
        // q and -q are the same rotation, but the comparison goes by component, so the reference
        // is first brought to the same sign.
        if (Dot(q, ref) < 0)
            ref = -ref;
        EXPECT_TRUE(CompareApproximately(q, ref, 2e-4f)) << "order " << order;
    }
    float s, c;
    transformmath::SinCosCycles(0.0f, s, c);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_NEAR(s, 0.0f, 1e-7f);
}

// The rotation of Euler angles takes its sines and cosines four at a time: bit for bit what the
// one-angle form gives, for every order, across angles that wrap, huge ones, signed zero and not finite.
TEST(TransformPose, EulerRotationIsTheOneAngleSinesAndCosinesBitForBit)
{
    // The reference form. Rows of the two tables are rotation orders, columns are quaternion
    // components, and the entries are the signs of the two products summed for that component.
    const auto oneAtATime = [](const Vector3f& d, int order) {
        static constexpr float kT0[6][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, -1, 1, 1}, {1, 1, 1, 1}, {1, -1, 1, 1}, {1, -1, 1, 1}};
        static constexpr float kT1[6][4] = {{-1, 1, -1, 1}, {1, 1, -1, -1}, {-1, 1, 1, 1}, {-1, 1, 1, -1}, {1, 1, -1, 1}, {1, 1, 1, -1}};
        float sx, cx, sy, cy, sz, cz;
        // Degrees to radians, halved, then to whole turns: 180 degrees becomes 0.25 of a cycle.
        // The factors stay separate and in this order because another grouping could round
        // differently, and the results are compared by bits.
        transformmath::SinCosCycles(d.x * 0.017453292f * 0.5f * 0.15915494f, sx, cx);
        transformmath::SinCosCycles(d.y * 0.017453292f * 0.5f * 0.15915494f, sy, cy);
        transformmath::SinCosCycles(d.z * 0.017453292f * 0.5f * 0.15915494f, sz, cz);
        const float A[4] = {sx * cz, sx * sz, cx * sz, cx * cz};
        const float B[4] = {cx * sz, cx * cz, sx * cz, sx * sz};
        float q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = kT0[order][i] * A[i] * cy + kT1[order][i] * B[i] * sy;
        return Quaternionf(q[0], q[1], q[2], q[3]);
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {0.0f, -0.0f, 90.0f, -90.0f, 180.0f, 360.0f, -720.5f, 1e9f, -3e9f, 3e38f, 8388608.0f * 4, inf, -inf, 1e-40f};
    std::vector<Vector3f> angles;
    for (const float a : special)
        for (const float b : special)
            angles.push_back(Vector3f(a, b, special[angles.size() % 14]));
    // Adds 6001 ordinary triples to the 14 x 14 = 196 special ones; all of them are tried in six
    // orders.
    for (int i = -3000; i <= 3000; ++i)
        angles.push_back(Vector3f(i * 0.37f, i * -1.91f, i * 13.3f));
    for (const Vector3f& d : angles)
        for (int order = 0; order < 6; ++order)
        {
            const Quaternionf want = oneAtATime(d, order), got = transformmath::EulerToQuaternionPolynomial(d, order);
            // Bytes are compared because == would reject matching NaNs, which infinite angles can
            // produce, and would accept -0 for 0.
            EXPECT_EQ(std::memcmp(&want, &got, sizeof(Quaternionf)), 0) << d.x << ", " << d.y << ", " << d.z << " order " << order;
        }
    // Checked apart from the rest: the result has to be NaN, but its exact bits are not
    // prescribed.
    const Quaternionf nan = transformmath::EulerToQuaternionPolynomial(Vector3f(std::nanf(""), 0, 0), 0);
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.w));
}

// The polynomial's rounding to the nearest cycle is std::floor(x + 0.5) bit for bit, so poses stay
// what they were: halves, negatives, signed zero, the edge of exact integers, huge and not finite.
TEST(TransformPose, NearestWholeCycleIsTheLibrarysFloor)
{
    // Halves round upward: -1.5 gives -1 and 1.5 gives 2. 0.49999997 gives 1, because adding 0.5
    // in float already rounds to 1. From 8388608 (2 to the 23rd) on, a float has no fraction left.
    const float cases[] = {0.0f, -0.0f, 0.5f, -0.5f, 0.49999997f, -0.50000006f, 1.5f, -1.5f, 2.25f, -2.75f, 123456.5f, -123456.5f,
                           8388607.0f, -8388607.5f, 8388608.0f, -8388609.0f, 3.0e9f, -3.0e9f, 1e30f, -1e30f,
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()};
    for (const float x : cases)
    {
        const float want = std::floor(x + 0.5f), got = transformmath::NearestWhole(x);
        // By bytes again, so that the sign of a zero counts: -0.0 must come back as +0.
        EXPECT_EQ(std::memcmp(&want, &got, sizeof(float)), 0) << x << ": " << got << ", the library gives " << want;
    }
    EXPECT_TRUE(std::isnan(transformmath::NearestWhole(std::nanf(""))));
    // Across a sweep of angles the inline sine and cosine keep their values.
    for (int i = -4000; i <= 4000; ++i)
    {
        // Covers about 5.48 cycles to either side of zero, so the wrap to the nearest cycle is
        // crossed several times. The tolerance is wide because the polynomial is an approximation.
        const float cycles = static_cast<float>(i) * 0.00137f;
        float s, c;
        transformmath::SinCosCycles(cycles, s, c);
        EXPECT_NEAR(s, std::sin(cycles * 6.2831853f), 2e-3f) << cycles;
        EXPECT_NEAR(c, std::cos(cycles * 6.2831853f), 2e-3f) << cycles;
    }
}
