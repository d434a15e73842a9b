/*
 * Tests the matrix stack's depth limits and pop order, and the barycentric weights of a point in a
 * triangle. Stack entries are told apart by their x translation, and refused calls are checked
 * through both the captured log message and the unchanged stack.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Math/MatrixStack.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The number in element (0, 3) serves as a label; identity has 0 there.
Matrix4x4f StackTranslation(float x)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 3) = x;
    return m;
}
} // namespace

TEST(MatrixStack, PopAfterResetAndSixteenthPushAreRefusedAndKeepTheStack)
{
    MatrixStack stack;
    {
        LogCapture log;
        stack.Pop();
        EXPECT_TRUE(log.ExpectMessages({"Matrix stack empty"}));
        EXPECT_EQ(stack.GetDepth(), 1);
        EXPECT_EQ(stack.GetTop().Get(0, 3), 0.0f);
    }
    // A new stack already has depth 1, so 15 pushes fill it to 16.
    for (int i = 0; i < 15; ++i)
        stack.Push(StackTranslation(float(i + 1)));
    EXPECT_EQ(stack.GetDepth(), 16);
    {
        LogCapture log;
        // The label 99 must not turn up in the pops below.
        stack.Push(StackTranslation(99));
        EXPECT_TRUE(log.ExpectMessages({"Matrix stack full depth reached"}));
    }
    EXPECT_EQ(stack.GetDepth(), 16);
    // Each pop returns to the matrix of the matching push, newest first.
    for (int i = 15; i >= 1; --i)
    {
        stack.Pop();
        EXPECT_EQ(stack.GetTop().Get(0, 3), float(i)) << i;
    }
    stack.Reset();
    EXPECT_EQ(stack.GetDepth(), 1);
    EXPECT_EQ(stack.GetTop().Get(0, 3), 0.0f);
}

TEST(MatrixStack, PushAPushBPopGivesBThenA)
{
    MatrixStack stack;
    stack.Push(StackTranslation(1));
    stack.Push(StackTranslation(2));
    stack.Pop();
    // Pop brings back the matrix given to the latest push, here 2, and not the one pushed before
    // it.
    EXPECT_EQ(stack.GetTop().Get(0, 3), 2.0f);
    stack.Pop();
    EXPECT_EQ(stack.GetTop().Get(0, 3), 1.0f);
}

TEST(TriangleBarycentric, CornersCentroidAndPointsOffThePlane)
{
    struct Case
    {
        Vector3f v0, v1, v2;
    };
    // One triangle facing each axis, so every dropped axis (and the sign of y's divisor) is used.
    const Case triangles[] = {
        {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // normal along x
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},   // along y
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},   // along z
        {{1, 2, 3}, {4, 2, 5}, {2, 7, 4}},   // a general one
    };
    for (const Case& t : triangles)
    {
        const Vector3f corners[3] = {t.v0, t.v1, t.v2};
        // At a corner, that corner's weight is 1 and the others are 0.
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f w = TriangleBarycentric(t.v0, t.v1, t.v2, corners[k]);
            EXPECT_NEAR(w.x, k == 0 ? 1 : 0, 1e-5f);
            EXPECT_NEAR(w.y, k == 1 ? 1 : 0, 1e-5f);
            EXPECT_NEAR(w.z, k == 2 ? 1 : 0, 1e-5f);
        }
        const Vector3f centroid((t.v0.x + t.v1.x + t.v2.x) / 3, (t.v0.y + t.v1.y + t.v2.y) / 3, (t.v0.z + t.v1.z + t.v2.z) / 3);
        const Vector3f w = TriangleBarycentric(t.v0, t.v1, t.v2, centroid);
        EXPECT_NEAR(w.x, 1.0f / 3, 1e-5f);
        EXPECT_NEAR(w.y, 1.0f / 3, 1e-5f);
        EXPECT_NEAR(w.z, 1.0f / 3, 1e-5f);
    }
    // Off the z-facing triangle's plane: the weights of the point projected along z.
    const Vector3f w = TriangleBarycentric({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.25f, 0.5f, 7});
    // Weights follow the order v0, v1, v2: the point (0.25, 0.5) gives 1 - 0.25 - 0.5 = 0.25, then
    // 0.25 and 0.5.
    EXPECT_NEAR(w.x, 0.25f, 1e-6f);
    EXPECT_NEAR(w.y, 0.25f, 1e-6f);
    EXPECT_NEAR(w.z, 0.5f, 1e-6f);
    // These three points lie on one line, so the area used as divisor is zero and the weight is
    // not finite.
    const Vector3f bad = TriangleBarycentric({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {1, 0, 0});
    EXPECT_FALSE(std::isfinite(bad.x));
}
