/*
 * Checks which counts VisibleCharacterLimit reports as a change, using one object through a
 * sequence of calls, and how many vertices it keeps, using a new object for each table row.
 */
#include "Platform/TextEffects/VisibleCharacterLimit.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
using texteffects::VisibleCharacterLimit;

TEST(VisibleCharacterLimit, ANewCountAsksForARebuildTheSameCountDoesNothing)
{
    VisibleCharacterLimit limit;
    EXPECT_EQ(limit.VisibleCount(), VisibleCharacterLimit::kUnlimited);
    EXPECT_TRUE(limit.SetVisibleCount(3));
    EXPECT_FALSE(limit.SetVisibleCount(3));
    EXPECT_TRUE(limit.SetVisibleCount(0));
    EXPECT_FALSE(limit.SetVisibleCount(-5)) << "a negative count shows nothing, as 0 already does";
    EXPECT_EQ(limit.VisibleCount(), 0);
    EXPECT_TRUE(limit.SetVisibleCount(VisibleCharacterLimit::kUnlimited));
}

TEST(VisibleCharacterLimit, KeepsTheFirstCharacterQuads)
{
    struct Row
    {
        int32_t count;
        size_t vertices;
        int32_t perCharacter;
        size_t kept;
    };
    // Ten vertices at 4 per character hold two whole quads, so a count of 3 keeps 8, not 12.
    // INT_MAX times 4 would overflow 32 bits, and a perCharacter of 0 keeps the whole list.
    const Row rows[] = {
        {VisibleCharacterLimit::kUnlimited, 40, 4, 40}, {0, 40, 4, 0},  {3, 40, 4, 12}, {3, 60, 6, 18}, {10, 40, 4, 40},
        {25, 40, 4, 40},                                {2, 10, 4, 8},  {3, 10, 4, 8},  {INT_MAX, 8, 4, 8}, {2, 8, 0, 8},
    };
    for (const Row& row : rows)
    {
        VisibleCharacterLimit limit;
        limit.SetVisibleCount(row.count);
        EXPECT_EQ(limit.KeptVertexCount(row.vertices, row.perCharacter), row.kept) << row.count << " of " << row.vertices;
    }
}
} // namespace
