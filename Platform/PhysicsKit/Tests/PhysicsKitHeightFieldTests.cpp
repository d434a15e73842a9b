// Height fields: rays meet the surface at the samples' heights and, between them, on the
// triangle the quad's diagonal from (x, z) to (x + 1, z + 1) gives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
// Checks a height field by casting vertical rays at it and comparing the hits with heights worked
// out here. This one function both fills the samples and gives the expected values, which stay
// between -0.5 and 6.5, so rays starting at y 50 with length 100 span the whole surface.
float KitFieldHeight(int x, int z) { return 3.0f + 2.0f * std::sin(0.7f * static_cast<float>(x)) + 1.5f * std::cos(0.4f * static_cast<float>(z)); }
} // namespace

TEST(PhysicsKitHeightField, RaysHitTheSamplesAndTheQuadsTriangles)
{
    const int rows = 9, columns = 7;
    const float sx = 2.0f, sz = 3.0f;
    std::vector<float> heights(static_cast<size_t>(rows * columns));
    // Samples are laid out with z running fastest: (2, 3) goes to index 2 * 7 + 3 = 17.
    for (int x = 0; x < rows; ++x)
        for (int z = 0; z < columns; ++z)
            heights[static_cast<size_t>(x * columns + z)] = KitFieldHeight(x, z);
    physkit::HeightField* field = physkit::HeightField::Create(rows, columns, heights.data(), sx, sz);
    ASSERT_NE(field, nullptr);
    physkit::Vec3 point, normal;
    // Only interior samples are probed, so no ray lands exactly on the field's rim.
    for (int x = 1; x < rows - 1; ++x)
        for (int z = 1; z < columns - 1; ++z)
        {
            ASSERT_TRUE(field->Raycast(physkit::Vec3(x * sx, 50, z * sz), physkit::Vec3(0, -1, 0), 100, point, normal)) << x << "," << z;
            EXPECT_NEAR(point.y, KitFieldHeight(x, z), 1e-4f) << x << "," << z;
            EXPECT_GT(normal.y, 0.0f);
        }
    // Inside quad (2, 3), off its diagonal on each side.
    const struct
    {
        float fx, fz;
    } kInside[] = {{0.7f, 0.2f}, {0.2f, 0.7f}};
    for (const auto& c : kInside)
    {
        const float h00 = KitFieldHeight(2, 3), h10 = KitFieldHeight(3, 3), h01 = KitFieldHeight(2, 4), h11 = KitFieldHeight(3, 4);
        // The larger fraction picks the triangle. At (0.7, 0.2) this weighs h00 by 0.3, h10 by 0.5
        // and h11 by 0.2; h01 plays no part.
        const float want = c.fx > c.fz ? h00 + c.fx * (h10 - h00) + c.fz * (h11 - h10) : h00 + c.fz * (h01 - h00) + c.fx * (h11 - h01);
        ASSERT_TRUE(field->Raycast(physkit::Vec3((2 + c.fx) * sx, 50, (3 + c.fz) * sz), physkit::Vec3(0, -1, 0), 100, point, normal));
        EXPECT_NEAR(point.y, want, 1e-4f) << c.fx << "," << c.fz;
    }
    // Outside the field, or pointing away: no hit.
    EXPECT_FALSE(field->Raycast(physkit::Vec3(-5, 50, 5), physkit::Vec3(0, -1, 0), 100, point, normal));
    // This start is over the field, so only the upward direction makes it miss.
    EXPECT_FALSE(field->Raycast(physkit::Vec3(4, 50, 4), physkit::Vec3(0, 1, 0), 100, point, normal));
    field->Release();
    // Refusals.
    EXPECT_EQ(physkit::HeightField::Create(1, 5, heights.data(), 1, 1), nullptr);
    EXPECT_EQ(physkit::HeightField::Create(3, 3, heights.data(), 0, 1), nullptr);
    // Nine values fill a 3 by 3 field exactly, leaving the NaN heights as the reason for refusal.
    std::vector<float> bad(9, std::nanf(""));
    EXPECT_EQ(physkit::HeightField::Create(3, 3, bad.data(), 1, 1), nullptr);
}
