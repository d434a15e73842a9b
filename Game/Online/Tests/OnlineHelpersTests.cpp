// The ground-plane vector helpers and the line-order text filter.
#include <gtest/gtest.h>

#include <string>

#include "Game/Online/LineOrderFilter.h"
#include "Game/Online/VectorExtensions.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;
using Online::VectorExtensions;

// The filter and vector helpers run on the plain GameWorld set-up; this name only groups the
// tests.
struct OnlineHelpersWorld : GameWorld
{
};

TEST_F(OnlineHelpersWorld, GroundPlaneHelpersDropTheHeightAndSignTheTurn)
{
    const Vector3 v(1, 2, 3);
    EXPECT_EQ(VectorExtensions::Flatten(v), Vector3(1, 0, 3));
    EXPECT_EQ(VectorExtensions::ToXZ(v), Vector2(1, 3));
    // Heights 5 and -2 drop out, leaving (0, 0) to (3, 4): a distance of 5.
    EXPECT_FLOAT_EQ(VectorExtensions::DistanceXZ(Vector3(0, 5, 0), Vector3(3, -2, 4)), 5.0f);
    EXPECT_EQ(VectorExtensions::DirectionXZ(Vector3(1, 0, 1), Vector3(1, 9, 1)), Vector3(0, 0, 0)) << "only the height differs";
    struct Case
    {
        Vector3 from, to;
        float degrees;
    };
    // The sign comes from the dot product of `to` with up × `from`. From +z that cross product is
    // +x, so turning to +x gives 90 and to -x gives -90. Straight behind, the dot product is 0,
    // which counts as not negative, hence 180 and not -180.
    for (const Case& c : {Case{{0, 0, 1}, {1, 0, 0}, 90}, Case{{0, 0, 1}, {-1, 0, 0}, -90}, Case{{0, 0, 1}, {0, 0, 1}, 0}, Case{{0, 0, 1}, {0, 0, -1}, 180}})
        EXPECT_NEAR(VectorExtensions::SignedAngleY(c.from, c.to), c.degrees, 1e-3) << c.to.x << " " << c.to.z;
    // The tolerance is needed because the float cosine of 90 degrees need not come out as exactly
    // 0.
    const Vector2 turned = Online::Vector2Extensions::Rotate(Vector2(1, 0), 90);
    EXPECT_NEAR(turned.x, 0, 1e-5);
    EXPECT_NEAR(turned.y, 1, 1e-5);
}

TEST_F(OnlineHelpersWorld, TheLineOrderFilterReversesTheLinesOfATextWithItsTrigger)
{
    const std::string mark = Online::LineOrderFilter::kTrigger;
    struct Case
    {
        std::string in, out;
        bool goesOn;
    };
    // The trigger stays with the line it stood on, so it ends up last. A closing newline counts as
    // an empty last line and therefore comes first after the reversal.
    for (const Case& c : {Case{"A\nB\nC", "A\nB\nC", true}, Case{mark + "A\nB\nC", "C\nB\n" + mark + "A", false},
                          Case{mark + "A\nB\n", "\nB\n" + mark + "A", false}, Case{mark + "A\n\nC", "C\n\n" + mark + "A", false}})
    {
        Online::LineOrderFilter filter;
        std::string text = c.in;
        EXPECT_EQ(filter.Apply(text), c.goesOn) << c.in;
        EXPECT_EQ(text, c.out);
        EXPECT_TRUE(filter.Restore(text));
        EXPECT_EQ(text, c.out) << "restore leaves it";
    }
}
} // namespace
} // namespace Game::test
