// The box collider as scenes author it: its box in the world follows the transform's
// position, z rotation and x/y scale; a trigger box is a sensor; a box from values
// Box2D cannot hold has no shape at all.
#include <cmath>
#include <limits>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

namespace
{
struct BoxCollider2DFixture : Physics2DFixture
{
    BoxCollider2D& Make(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale, const Vector2f& size, const Vector2f& offset,
                        bool trigger = false)
    {
        GameObject& go = MakeObject("Box2D", position);
        go.GetComponentTransform().SetLocalRotation(rotation);
        go.GetComponentTransform().SetLocalScale(scale);
        auto* box = static_cast<BoxCollider2D*>(AddComponent(go, ClassID(BoxCollider2D)));
        box->m_Size = size;
        box->m_Offset = offset;
        box->m_IsTrigger = trigger;
        box->Recreate(false, false);
        return *box;
    }
};

TEST_F(BoxCollider2DFixture, TheBoxFollowsThePositionTheZRotationAndTheScale)
{
    // At (1, 2), turned 90 degrees about z, scaled 2 in x: the box of size (1, 0.5) offset
    // (0.5, 0) spans 2 along world y (its x axis) and 0.5 along world x, centred at (1, 3).
    const float h = std::sqrt(0.5f);
    BoxCollider2D& box = Make(Vector3f(1, 2, 0), Quaternionf(0, 0, h, h), Vector3f(2, 1, 1), Vector2f(1, 0.5f), Vector2f(0.5f, 0));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_FALSE(box.GetFixtures().front()->IsSensor());
    struct Probe
    {
        Vector2f point;
        bool inside;
    };
    const Probe probes[] = {
        {{1, 3}, true},     {{1, 2.05f}, true},  {{1, 3.95f}, true},  {{1.2f, 3}, true},  {{0.8f, 3}, true},
        {{1, 1.95f}, false}, {{1, 4.05f}, false}, {{1.3f, 3}, false}, {{0.7f, 3}, false}, {{2, 2}, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(box.OverlapPoint(p.point), p.inside) << p.point.x << ", " << p.point.y;
}

TEST_F(BoxCollider2DFixture, ATriggerBoxIsASensorAndAMovedBoxIsBuiltAgain)
{
    BoxCollider2D& box = Make(Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1), Vector2f(2, 2), Vector2f(0, 0), true);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_TRUE(box.GetFixtures().front()->IsSensor());
    EXPECT_TRUE(box.OverlapPoint(Vector2f(0.9f, 0)));
    box.GetComponentTransform().SetPosition(Vector3f(5, 0, 0));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0.9f, 0)));
    EXPECT_TRUE(box.OverlapPoint(Vector2f(5.9f, 0)));
}

TEST_F(BoxCollider2DFixture, ValuesBox2DCannotHoldBuildNoShape)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Vector2f size, offset;
        Vector3f scale;
    };
    const Case cases[] = {
        {{0, 1}, {0, 0}, {1, 1, 1}},   {{1, nan}, {0, 0}, {1, 1, 1}}, {{inf, 1}, {0, 0}, {1, 1, 1}},
        {{1, 1}, {nan, 0}, {1, 1, 1}}, {{1, 1}, {0, 0}, {0, 1, 1}},   {{1, 1}, {0, 0}, {1, 0.001f, 1}},
    };
    for (const Case& c : cases)
    {
        BoxCollider2D& box = Make(Vector3f(0, 0, 0), Quaternionf::identity(), c.scale, c.size, c.offset);
        EXPECT_TRUE(box.GetFixtures().empty()) << c.size.x << " " << c.size.y << " " << c.offset.x << " " << c.scale.x << " " << c.scale.y;
    }
    // A negative size is the same box as its mirror.
    BoxCollider2D& mirrored = Make(Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1), Vector2f(-2, 1), Vector2f(0, 0));
    ASSERT_EQ(mirrored.GetFixtures().size(), 1u);
    EXPECT_TRUE(mirrored.OverlapPoint(Vector2f(0.9f, 0.4f)));
}
} // namespace
