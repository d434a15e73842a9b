#pragma once
// What the physics module is handed to build a height field (IPhysics::CreateHeightField):
// rows along x, columns along z, 4-byte samples x-major (the raw 16-bit height, then two
// material bytes), and the world size of a step and of the raw value 32766.
#include <cstdint>

struct PhysicsHeightFieldDescription
{
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t sampleFormat = 1;   // 16-bit height with the tessellation flag
    int32_t sampleStride = 4;
    const void* samples = nullptr;
    float thickness = 0.0f;
    float convexEdgeThreshold = 4.0f;
    uint32_t flags = 0;
    float rowScale = 1.0f;
    float heightScale = 1.0f;   // world height of the raw value 32766
    float columnScale = 1.0f;
};
