#pragma once
// Axis-aligned boxes: centre/extent form (AABB) and corner form (MinMaxAABB).
#include "Runtime/Core/Math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;

class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    // Corner i: bit 0 chooses +x, bit 1 +y, bit 2 +z.
    void GetCorners(Vector3f out[8]) const;
    // Boundary included.
    bool IsInside(const Vector3f& point) const;

    static const AABB zero;
};

inline constexpr AABB AABB::zero{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};

class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // Empty: +infinity minimum, −infinity maximum.
    MinMaxAABB() : m_Min(Vector3f::infinityVec), m_Max(-Vector3f::infinityVec) {}
    MinMaxAABB(const Vector3f& minimum, const Vector3f& maximum) : m_Min(minimum), m_Max(maximum) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init() { *this = MinMaxAABB(); }
    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }
    bool IsValid() const { return m_Min.x <= m_Max.x && m_Min.y <= m_Max.y && m_Min.z <= m_Max.z; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    // Around the bottom face (min z), then the top face.
    void GetCorners(Vector3f out[8]) const;
};

inline AABB ToAABB(const MinMaxAABB& box) { return AABB(box.GetCenter(), box.GetExtent()); }

// Touching faces count as contained.
bool IsContainedIn(const AABB& inner, const AABB& outer);
bool IsContainedIn(const MinMaxAABB& inner, const MinMaxAABB& outer);
float CalculateSqrDistance(const Vector3f& point, const AABB& box);

// Fast rule: exact for rotations, conservative otherwise.
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& out);
void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& out);
void TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out);
void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
