/*
 * Pins down the numeric contract of the script value types for colours, rectangles, bounds and
 * rays: rounding, clamping, edge inclusion, NaN handling, hash bits and text output. The tests
 * call the types directly and compare with values worked out by hand. A recurring theme is that
 * the == operator and Equals differ: on Color and Bounds == allows a small tolerance while Equals
 * is exact, and on Rect both are exact but treat NaN differently. The expected numbers therefore
 * depend on which of the two a line uses.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"

using namespace OrvanEngine;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Compares the channels as integers, so a result that is off by one fails instead of passing
// within a tolerance.
bool SameBytes(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}

TEST(Color32, ConversionClampsThenTruncatesAndRoundTripsEveryByte)
{
    // 1.2 clamps to 1 and gives 255, 0.5 * 255 = 127.5 is cut to 127, and -1 clamps to 0.
    EXPECT_TRUE(SameBytes(Color32::FromColor(Color(1.2f, 0.5f, -1.0f, 1.0f)), Color32(255, 127, 0, 255)));
    // NaN has to come out as 0. Truncation shows in the other two: 255/256 becomes 0, and 0.999 *
    // 255 = 254.7 becomes 254, where rounding would give 1 and 255.
    EXPECT_TRUE(SameBytes(Color32::FromColor(Color(kNaN, 1.0f / 256.0f, 0.999f, 0.0f)), Color32(0, 0, 254, 0)));
    // Because the conversion back truncates, a product landing just under v would return v - 1.
    // Running through all 256 values, with green counting down, shows that none is lost that way.
    for (int v = 0; v < 256; ++v)
    {
        const Color32 c(static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v), 7);
        EXPECT_TRUE(SameBytes(Color32::FromColor(Color32::ToColor(c)), c)) << v;
    }
    // Goes through the implicit conversion, with alpha left at its default of 1, hence the 255
    // below.
    const Color32 implicit = Color(0.0f, 1.0f, 0.5f);
    EXPECT_TRUE(SameBytes(implicit, Color32(0, 255, 127, 255)));
    EXPECT_EQ(Color32(1, 128, 254, 255).ToString(), "Color32(1, 128, 254, 255)");
}

TEST(Color, ConstantsArithmeticAndComparisons)
{
    // Compares the bits, so even the neighbouring float would fail.
    EXPECT_EQ(std::bit_cast<uint32_t>(Color::get_yellow().g), 0x3F6BEBECu);
    EXPECT_EQ(Color::get_yellow().g, 235.0f / 255.0f);
    EXPECT_EQ(Color::get_white().get_grayscale(), 1.0f);
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);
    // The factor is clamped to 0..1: 2 gives white itself, where extrapolating would give channels
    // of 2.
    EXPECT_TRUE(Color::Lerp(Color::get_black(), Color::get_white(), 2.0f).Equals(Color::get_white()));
    EXPECT_TRUE(Color::Lerp(Color::get_black(), Color::get_white(), -1.0f).Equals(Color::get_black()));
    // The vector tolerance: 1 - 0.99999f is 1.00136e-5, whose float square is just above it.
    EXPECT_TRUE(Color(1, 0, 0, 1) == Color(1, 0, 0, 0.999991f));
    EXPECT_FALSE(Color(1, 0, 0, 1) == Color(1, 0, 0, 0.99999f));
    // Equals has no tolerance, so the alpha that == accepted above is a difference here.
    EXPECT_FALSE(Color(1, 0, 0, 1).Equals(Color(1, 0, 0, 0.999991f)));
    // Arithmetic never clamps, alpha included.
    const Color sum = Color(0.8f, 0.5f, 0.1f, 1.0f) + Color(0.8f, 0.5f, 0.1f, 1.0f);
    // Adding a float to itself is exact in binary, which is why the exact Equals can be used on
    // 1.6 and 0.2.
    EXPECT_TRUE(sum.Equals(Color(1.6f, 1.0f, 0.2f, 2.0f)));
    EXPECT_TRUE((Color(1, 2, 3, 4) * 0.5f).Equals(Color(0.5f, 1, 1.5f, 2)));
    // Alpha is left out of the maximum: 5 is the largest number here, yet the answer is 0.9.
    EXPECT_EQ(Color(0.2f, 0.9f, 0.4f, 5.0f).get_maxColorComponent(), 0.9f);
    EXPECT_EQ(Color(1, 0, 0, 0).GetHashCode(), Vector4(1, 0, 0, 0).GetHashCode());
    EXPECT_EQ(Color::get_red().ToString(), "Color(1.000, 0.000, 0.000, 1.000)");
    EXPECT_TRUE(Vector4::FromColor(Color(1, 2, 3, 4)).Equals(Vector4(1, 2, 3, 4)));
    const Vector4 v = Color(1, 2, 3, 4);
    EXPECT_EQ(v.w, 4.0f);
}

TEST(Rect, ContainsIsHalfOpenAndOverlapsIsStrict)
{
    const Rect r(0, 0, 10, 10);
    struct Point
    {
        Vector2 p;
        bool inside;
    };
    // The minimum edges belong to the rectangle and the maximum edges do not, so x = 10 and y = 10
    // are outside. NaN fails the comparisons and counts as outside.
    const Point points[] = {{{0, 0}, true}, {{10, 5}, false}, {{5, 10}, false}, {{9.999f, 9.999f}, true}, {{-0.001f, 5}, false}, {{kNaN, 5}, false}};
    for (const Point& c : points)
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.ToString("G9");
    EXPECT_TRUE(r.Contains(Vector3(5, 5, 99)));

    struct Pair
    {
        Rect a, b;
        bool plain, allowInverse;
    };
    // The first pair merely shares the edge x = 10 and does not overlap. The inverted rectangle
    // runs from xMin 10 to xMax 0: taken as it stands it misses the small one at 2..3, but the one
    // at -1..19 still passes both edge comparisons. With allowInverse its edges are put in order
    // first, giving 0..10, and both pairs overlap.
    const Pair pairs[] = {
        {r, Rect(10, 0, 5, 5), false, false},
        {r, Rect(9.9f, 0, 5, 5), true, true},
        {Rect(10, 0, -10, 10), Rect(2, 2, 1, 1), false, true},
        {Rect(10, 0, -10, 10), Rect(-1, -1, 20, 20), true, true},
    };
    for (const Pair& c : pairs)
    {
        EXPECT_EQ(c.a.Overlaps(c.b), c.plain) << c.a.ToString() << c.b.ToString();
        EXPECT_EQ(c.a.Overlaps(c.b, true), c.allowInverse) << c.a.ToString() << c.b.ToString();
    }
    // Negative sizes are folded back: x 10 with width -10 becomes x 0 with width 10, and y 4 with
    // height -4 becomes y 0 with height 4.
    EXPECT_TRUE(Rect::OrderMinMax(Rect(10, 4, -10, -4)) == Rect(0, 0, 10, 4));
}

TEST(Rect, EdgeSettersKeepTheOppositeEdge)
{
    Rect r(0, 0, 10, 10);
    // Moving an edge changes the size, not the far edge: xMax stays 10, so the width becomes 8.
    // The setters below build on each other, so their order matters to the expected values.
    r.set_xMin(2);
    EXPECT_TRUE(r == Rect(2, 0, 8, 10));
    r.set_xMax(5);
    EXPECT_TRUE(r == Rect(2, 0, 3, 10));
    r.set_yMin(4);
    r.set_yMax(6);
    EXPECT_TRUE(r == Rect(2, 4, 3, 2));
    // The arguments are edges, not sizes: 4 - 1 = 3 wide and 6 - 2 = 4 high.
    EXPECT_TRUE(Rect::MinMaxRect(1, 2, 4, 6) == Rect(1, 2, 3, 4));
    EXPECT_TRUE(Rect(0, 0, 4, 2).get_center().Equals(Vector2(2, 1)));
    // Exact equality, no tolerance; Equals also matches NaN.
    EXPECT_TRUE(Rect(0, 0, 1, 1) != Rect(0, 0, 1, 1.0000001f));
    EXPECT_FALSE(Rect(kNaN, 0, 1, 1) == Rect(kNaN, 0, 1, 1));
    EXPECT_TRUE(Rect(kNaN, 0, 1, 1).Equals(Rect(kNaN, 0, 1, 1)));
    // Zero fields add nothing, so a single 1.0f exposes how its field is mixed in: x unshifted,
    // width shifted left by 2. The shift is done unsigned because the result reaches the sign bit.
    EXPECT_EQ(Rect(1, 0, 0, 0).GetHashCode(), 0x3F800000);
    EXPECT_EQ(Rect(0, 0, 1, 0).GetHashCode(), static_cast<int32_t>(0x3F800000u << 2));
    EXPECT_EQ(Rect(1, 2, 3, 4).ToString(), "(x 1.00, y 2.00, width 3.00, height 4.00)");
}

TEST(Bounds, BoxOperationsAndClosedFaces)
{
    RegisterMathBindings();
    // The second argument is the full size, so the extents are 1 and the faces lie at -1 and 1.
    const Bounds box(Vector3(0, 0, 0), Vector3(2, 2, 2));
    EXPECT_TRUE(box.Contains(Vector3(1, 1, 1)));
    EXPECT_FALSE(box.Contains(Vector3(1, 1, 1.0001f)));
    Bounds touching;
    // Its minimum x of 1 coincides with the box's maximum face, and closed faces make that an
    // intersection. Moving the centre by 0.001 opens a gap.
    touching.SetMinMax(Vector3(1, 0, 0), Vector3(2, 1, 1));
    EXPECT_TRUE(box.Intersects(touching));
    touching.set_center(touching.get_center() + Vector3(0.001f, 0, 0));
    EXPECT_FALSE(box.Intersects(touching));

    Bounds grown(Vector3(0, 0, 0), Vector3(0, 0, 0));
    // The starting box is a point at the origin that still counts as content, so the result spans
    // 0..2 on x.
    grown.Encapsulate(Vector3(2, 0, 0));
    EXPECT_TRUE(grown.get_center().Equals(Vector3(1, 0, 0)) && grown.get_extents().Equals(Vector3(1, 0, 0)));
    // The added box covers -1..1, 4..6 and -1..1, and the union is taken axis by axis with 0..2,
    // 0..0 and 0..0.
    grown.Encapsulate(Bounds(Vector3(0, 5, 0), Vector3(2, 2, 2)));
    EXPECT_TRUE(grown.get_min().Equals(Vector3(-1, 0, -1)) && grown.get_max().Equals(Vector3(2, 6, 1)));
    Bounds expanded = box;
    // The amount is added to the size, so each face moves by half of it: extents go from 1 to 1.5.
    expanded.Expand(1.0f);
    EXPECT_TRUE(expanded.get_extents().Equals(Vector3(1.5f, 1.5f, 1.5f)));
    expanded.Expand(Vector3(2, 0, 0));
    EXPECT_TRUE(expanded.get_size().Equals(Vector3(5, 3, 3)));

    // The centres differ by 9e-6, whose square of 8.1e-11 lies within the tolerance of ==, while
    // Equals sees the difference.
    EXPECT_TRUE(box == Bounds(Vector3(0, 0, 9e-6f), Vector3(2, 2, 2)));
    EXPECT_FALSE(box.Equals(Bounds(Vector3(0, 0, 9e-6f), Vector3(2, 2, 2))));
    EXPECT_TRUE(box != Bounds(Vector3(0, 0, 0), Vector3(2, 2, 2.1f)));
    // The hash is built from the extents (1, 1, 1), not from the size (2, 2, 2).
    EXPECT_EQ(box.GetHashCode(), Vector3(0, 0, 0).GetHashCode() ^ (Vector3(1, 1, 1).GetHashCode() << 2));
    EXPECT_EQ(box.ToString(), "(center (0.0, 0.0, 0.0), extents (1.0, 1.0, 1.0))");
}

TEST(Ray, DirectionIsNormalisedWithTheVectorRule)
{
    const Ray r(Vector3(0, 0, 0), Vector3(0, 0, 5));
    EXPECT_TRUE(r.get_direction().Equals(Vector3(0, 0, 1)));
    // The distance is measured along the unit direction, so 2 gives z = 2 and not 10.
    EXPECT_TRUE(r.GetPoint(2).Equals(Vector3(0, 0, 2)));
    // A zero direction stays zero instead of turning into NaN, so each distance gives back the
    // origin.
    const Ray zero(Vector3(1, 2, 3), Vector3(0, 0, 0));
    EXPECT_TRUE(zero.get_direction().Equals(Vector3(0, 0, 0)));
    EXPECT_TRUE(zero.GetPoint(7).Equals(Vector3(1, 2, 3)));
    EXPECT_EQ(r.ToString("F0"), "(origin (0, 0, 0), direction (0, 0, 1))");
}
