/*
 * Turns a grid of height samples into a Bullet terrain shape and casts rays against it. Creation
 * checks and reorders the samples, records their lowest and highest value, and builds a shape that
 * reads the field's own buffer. A ray cast places that shape in a temporary collision object and
 * uses the same extents and height range to undo Bullet's centring, so points go in and come out
 * in the grid's own coordinates.
 */
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

namespace physkit
{
HeightField* HeightField::Create(int rows, int columns, const float* heights, float rowScale, float columnScale)
{
    // The negated comparisons also refuse NaN scales, which a plain "<= 0" would let through.
    if (rows < 2 || columns < 2 || rows > 8193 || columns > 8193 || !heights || !(rowScale > 0) || !(columnScale > 0) || !std::isfinite(rowScale) ||
        !std::isfinite(columnScale))
        return nullptr;
    HeightField* field = new HeightField();
    field->m_Rows = rows;
    field->m_Columns = columns;
    field->m_RowScale = rowScale;
    field->m_ColumnScale = columnScale;
    // Bullet keeps a pointer to this buffer instead of copying it, so it gets its final size here
    // and must not be resized while the shape exists.
    field->m_Heights.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    float lo = heights[0], hi = heights[0];
    for (int x = 0; x < rows; ++x)
        for (int z = 0; z < columns; ++z)
        {
            const float h = heights[static_cast<size_t>(x) * static_cast<size_t>(columns) + static_cast<size_t>(z)];
            if (!std::isfinite(h))
            {
                delete field;
                return nullptr;
            }
            lo = std::min(lo, h);
            hi = std::max(hi, h);
            // Input runs along z first, Bullet's grid along x first. With 2 rows and 3 columns,
            // sample (1, 2) moves from index 5 to 2 * 2 + 1 = 5, and (1, 0) from index 3 to 1.
            field->m_Heights[static_cast<size_t>(z) * static_cast<size_t>(rows) + static_cast<size_t>(x)] = h;
        }
    // A flat field still has a thickness for the shape's bounds.
    if (hi - lo < 1e-4f)
        hi = lo + 1e-4f;
    field->m_MinHeight = lo;
    field->m_MaxHeight = hi;
    // Flipped quad edges: the diagonal from (x, z) to (x + 1, z + 1) in every quad.
    auto* shape = new btHeightfieldTerrainShape(rows, columns, field->m_Heights.data(), 1.0f, lo, hi, 1, PHY_FLOAT, true);
    shape->setLocalScaling(btVector3(rowScale, 1.0f, columnScale));
    field->m_Shape = shape;
    return field;
}

HeightField::~HeightField() { delete static_cast<btHeightfieldTerrainShape*>(m_Shape); }

void HeightField::Release() { delete this; }

bool HeightField::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& point, Vec3& normal) const
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Refuses a zero or NaN direction before the division by length below; point and normal stay
    // untouched whenever the result is false.
    if (!(length > 0) || !(maxDistance > 0) || !std::isfinite(maxDistance))
        return false;
    auto* shape = static_cast<btHeightfieldTerrainShape*>(m_Shape);
    // Bullet centres the field on its bounds: the corner is at minus half the extent.
    const btVector3 centre(0.5f * static_cast<float>(m_Rows - 1) * m_RowScale, 0.5f * (m_MinHeight + m_MaxHeight),
                           0.5f * static_cast<float>(m_Columns - 1) * m_ColumnScale);
    btTransform place;
    place.setIdentity();
    place.setOrigin(centre);
    btCollisionObject object;
    object.setCollisionShape(shape);
    object.setWorldTransform(place);
    const btVector3 from = ToBt(origin);
    // The direction need not be unit length: dividing by length makes maxDistance a true distance.
    const btVector3 to = from + ToBt(direction) * (maxDistance / length);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    btTransform fromT, toT;
    fromT.setIdentity();
    toT.setIdentity();
    fromT.setOrigin(from);
    toT.setOrigin(to);
    btCollisionWorld::rayTestSingle(fromT, toT, &object, shape, place, result);
    if (!result.hasHit())
        return false;
    point = FromBt(result.m_hitPointWorld);
    // Either face may be hit: the normal is the surface's upward one.
    const btVector3 n = result.m_hitNormalWorld.y() < 0 ? -result.m_hitNormalWorld : result.m_hitNormalWorld;
    normal = FromBt(n);
    return true;
}
} // namespace physkit
