#pragma once
// Remembers collision planes of the particle world-collision mode per quantised cell and
// coarse direction. The hash map lives in the .cpp; this header stays light.
#include <cstdint>
#include <memory>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

class CollisionPlaneCache
{
public:
    CollisionPlaneCache();
    ~CollisionPlaneCache();
    CollisionPlaneCache(const CollisionPlaneCache&) = delete;
    CollisionPlaneCache& operator=(const CollisionPlaneCache&) = delete;

    // Inserts or overwrites the entry of the cell and direction; true.
    bool Store(const Vector3f& position, const Vector3f& direction, const Vector4f& plane, int32_t value1, int32_t value2, float cellSize);
    // Copies the entry out when one exists; otherwise false and the outputs are untouched.
    bool Find(const Vector3f& position, const Vector3f& direction, Vector4f& outPlane, int32_t& outValue1, int32_t& outValue2, float cellSize) const;

    size_t GetEntryCount() const;
    size_t GetBucketCount() const;

    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize);
    static uint64_t CellKey(int32_t x, int32_t y, int32_t z, uint32_t directionCode);
    static uint32_t DirectionCode(const Vector3f& direction);

private:
    struct Map;
    std::unique_ptr<Map> m_Map;
};
