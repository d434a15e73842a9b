/*
 * Checks the text GetMemoryLabelName gives for two named labels and for the number 200.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

TEST(MemoryLabels, NamesFollowLabelNumbers)
{
    EXPECT_STREQ(GetMemoryLabelName(kMemNewDelete), "NewDelete");
    EXPECT_STREQ(GetMemoryLabelName(kMemSpatialMapping), "SpatialMapping");
    EXPECT_STREQ(GetMemoryLabelName(static_cast<MemoryLabel>(200)), "Custom");
}
