/*
 * Checks the rectangle arithmetic on plain values, without any transform: layouts against known
 * positions and rectangles, then the tolerance the setters use.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Transform/RectTransformLayout.h"

TEST(RectTransformLayout, ComputesCornerSizeAndPivotPoint)
{
    struct Case
    {
        RectTransformRect father;
        Vector2f anchorMin, anchorMax, anchored, sizeDelta, pivot;
        Vector2f local;
        RectTransformRect rect;
    };
    // In the stretched case the anchors span (0, 0) to (200, 100) and the size delta adds nothing.
    // The pivot point is therefore (100, 50), and the corner relative to it is (-100, -50).
    const Case cases[] = {
        // Default values under a centred 100 x 100 father.
        {{-50, -50, 100, 100}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0.5f, 0.5f}, {0, 0}, {-50, -50, 100, 100}},
        // Stretched over a 200 x 100 father.
        {{0, 0, 200, 100}, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 50}, {-100, -50, 200, 100}},
        // No rect-transform father: the zero rectangle, local position = anchored position.
        {{0, 0, 0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {7, -3}, {100, 100}, {0.5f, 0.5f}, {7, -3}, {-50, -50, 100, 100}},
        // Pivot in the lower left corner.
        {{0, 0, 0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {0, 0}, {0, 0}, {0, 0, 40, 20}},
    };
    for (const Case& c : cases)
    {
        RectTransformLayout l = ComputeRectTransformLayout(c.father, c.anchorMin, c.anchorMax, c.anchored, c.sizeDelta, c.pivot);
        EXPECT_FLOAT_EQ(l.pivotPoint.x, c.local.x);
        EXPECT_FLOAT_EQ(l.pivotPoint.y, c.local.y);
        // The pivot point serves as the local position, as it does in ApplyLayout for x and y.
        RectTransformRect r = RectFromLayout(l, l.pivotPoint.x, l.pivotPoint.y);
        EXPECT_EQ(r, c.rect) << r.x << " " << r.y << " " << r.width << " " << r.height;
    }
}

TEST(RectTransformLayout, SettersIgnoreMovesBelowTheTolerance)
{
    // Near 1 the fixed tolerance of 0.00008 applies: a step of 0.00007 is ignored, one of 0.0001
    // counts.
    EXPECT_FALSE(RectValueDiffers(Vector2f(1, 1), Vector2f(1.00007f, 1)));
    EXPECT_TRUE(RectValueDiffers(Vector2f(1, 1), Vector2f(1.0001f, 1)));
    // At 1000 the tolerance is 0.001.
    EXPECT_FALSE(RectValueDiffers(Vector2f(1000, 0), Vector2f(1000.0009f, 0)));   // relative part dominates
    EXPECT_TRUE(RectValueDiffers(Vector2f(1000, 0), Vector2f(1000.002f, 0)));
}
