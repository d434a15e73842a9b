#include "Runtime/Physics2D/BoxCollider2D.h"

#include <cmath>

#include <box2d/box2d.h>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Loading/Settings/SettingsTypes.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Box2D welds polygon corners closer than half its linear slop; a thinner box is no box.
constexpr float kBoxCollider2DMinHalfExtent = 0.0025f;

template <class T>
void BoxCollider2DTransferVector2(T& transfer, Vector2f& v, const char* name)
{
    SettingsVector2 s{v.x, v.y};
    transfer.Transfer(s, name);
    v = Vector2f(s.x, s.y);
}
} // namespace

template <class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Align();
    BoxCollider2DTransferVector2(transfer, m_Offset, "m_Offset");
    BoxCollider2DTransferVector2(transfer, m_Size, "m_Size");
}
ORVAN_IMPLEMENT_SERIALIZE(BoxCollider2D)

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_IsTrigger = false;
    m_Offset = Vector2f(0, 0);
    m_Size = Vector2f(1, 1);
}

void BoxCollider2D::AwakeAfterLoad(int awakeMode)
{
    // A collider loaded again over a live one rebuilds its box from the new values.
    const bool wasAdded = IsAddedToManager();
    Super::AwakeAfterLoad(awakeMode);
    if (wasAdded)
        Recreate(true, false);
}

void BoxCollider2D::CreateShapes(bool)
{
    // The box in the world: the transform's x and y axes carry the rotation and the scale.
    const Matrix4x4f m = GetComponentTransform().GetLocalToWorldMatrix();
    const Vector3f center = m.MultiplyPoint3(Vector3f(m_Offset.x, m_Offset.y, 0.0f));
    const Vector3f ax = m.GetAxisX(), ay = m.GetAxisY();
    const float hx = 0.5f * std::fabs(m_Size.x) * std::sqrt(ax.x * ax.x + ax.y * ax.y);
    const float hy = 0.5f * std::fabs(m_Size.y) * std::sqrt(ay.x * ay.x + ay.y * ay.y);
    const float angle = std::atan2(ax.y, ax.x);
    // Stored or scaled values Box2D cannot hold (NaN, infinite, flat) build no shape.
    if (!(hx >= kBoxCollider2DMinHalfExtent && hy >= kBoxCollider2DMinHalfExtent) || !std::isfinite(hx) || !std::isfinite(hy) ||
        !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(angle))
    {
        if (!m_WarnedDegenerate)
        {
            m_WarnedDegenerate = true;
            WarningStringObject("BoxCollider2D: the box's size, offset or transform gives no usable box, so it has no shape.", GetInstanceID());
        }
        return;
    }
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy, b2Vec2(center.x, center.y), angle);
    AddFixture(shape, m_IsTrigger);
}
