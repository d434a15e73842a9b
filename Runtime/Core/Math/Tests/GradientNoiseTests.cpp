// The engine's gradient noise against a transcription of the 2002 reference
// (improved noise, evaluated at z = 0 in double) of the absolute coordinates.
#include <gtest/gtest.h>

#include "Runtime/Core/Math/PerlinNoise.h"

TEST(GradientNoise2D, MatchesTheReferenceAtZeroDepthAndItsSymmetries)
{
    struct Case
    {
        float x, y, expected;
    };
    // Values from the reference transcription (Python, double precision).
    const Case table[] = {
        {0.5f, 0.5f, -0.250000000f},       {1.25f, 3.75f, -0.208957672f},     {10.1f, 7.9f, -0.006006655f},
        {100.3f, 250.6f, 0.249489796f},    {255.9f, 0.01f, -0.106771910f},    {3.3f, -2.2f, 0.425323610f},
        {-7.7f, -8.8f, 0.141739050f},      {300.5f, 12.25f, 0.521484375f},
    };
    for (const Case& c : table)
        EXPECT_NEAR(GradientNoise2D(c.x, c.y), c.expected, 2e-5f) << c.x << ", " << c.y;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GradientNoise2D(float(i * 7), float(i * 3)), 0.0f) << "lattice point " << i;
    EXPECT_EQ(GradientNoise2D(-1.75f, 2.5f), GradientNoise2D(1.75f, 2.5f));
    EXPECT_NEAR(GradientNoise2D(1.75f + 256.0f, 2.5f), GradientNoise2D(1.75f, 2.5f), 1e-4f);
    EXPECT_EQ(PerlinNoise2D(3.3f, 2.2f), GradientNoise2D(3.3f, 2.2f));
}
