#pragma once
// A box on the 2D world's ground body, authored in scenes: its size and offset in
// the object's plane, carried into the world by the transform (position, the
// rotation about z, the x and y scale). A trigger box is a sensor fixture.
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D final : public Collider2D
{
    ORVAN_DECLARE_OBJECT(BoxCollider2D, Collider2D)
    ORVAN_DECLARE_SERIALIZE(BoxCollider2D)
public:
    BoxCollider2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode) {}
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CreateShapes(bool flag) override;

    bool m_IsTrigger = false;
    Vector2f m_Offset{0, 0};
    Vector2f m_Size{1, 1};

protected:
    ~BoxCollider2D() override {}

private:
    bool m_WarnedDegenerate = false;
};
