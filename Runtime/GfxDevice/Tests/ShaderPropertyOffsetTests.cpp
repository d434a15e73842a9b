#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPropertyOffsets.h"

namespace
{
// Floats 10, 11, 10 (again), then vectors 11, 12; descriptors carry flags above bit 20.
ShaderPropertySheetArrays Sheet()
{
    ShaderPropertySheetArrays s;
    s.names = {10, 11, 10, 11, 12};
    s.descriptors = {0x00100004u, 0x00000008u, 0x0000000Cu, 0x7FF00010u, 0x00000020u};
    s.bounds[0] = 0;
    s.bounds[1] = 3;
    s.bounds[2] = 5;
    for (int k = 3; k < 6; ++k)
        s.bounds[k] = 5;
    return s;
}
}

TEST(ShaderPropertyOffsets, EachKindIsLookedUpInItsOwnRun)
{
    const ShaderPropertySheetArrays s = Sheet();
    EXPECT_EQ(FindFloatOffset(s, 10), 4);   // the lower index of a repeated name, flags masked off
    EXPECT_EQ(FindFloatOffset(s, 11), 8);
    EXPECT_EQ(FindFloatOffset(s, 12), -1);  // only a vector
    EXPECT_EQ(FindVectorOffset(s, 11), 0x10);
    EXPECT_EQ(FindVectorOffset(s, 12), 0x20);
    EXPECT_EQ(FindVectorOffset(s, 10), -1);

    ShaderPropertySheetArrays noFloats = s;
    noFloats.bounds[1] = 0;
    EXPECT_EQ(FindFloatOffset(noFloats, 10), -1);
    // Bounds beyond the arrays are not followed.
    ShaderPropertySheetArrays damaged = s;
    damaged.bounds[2] = 1000;
    EXPECT_EQ(FindVectorOffset(damaged, 99), -1);
    damaged.bounds[0] = -3;
    EXPECT_EQ(FindFloatOffset(damaged, 10), -1);
}
