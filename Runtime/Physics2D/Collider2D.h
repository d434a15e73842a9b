#pragma once
// The abstract base of 2D colliders: a behaviour whose shapes are Box2D fixtures
// on the fixtures' body (a body component's, or the world's ground body). Every
// fixture's user data is the collider; a sensor fixture is a trigger.
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"

class b2Body;
class b2Fixture;
class b2Shape;
class Body2DComponent;

class Collider2D : public Behaviour
{
    ORVAN_DECLARE_OBJECT(Collider2D, Behaviour)
public:
    Collider2D(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();

    // Builds the fixtures; each concrete collider provides its own.
    virtual void CreateShapes(bool /*flag*/) {}
    virtual void SetPolygon(void* /*messageData*/) {}

    void AddToManager() override;
    void RemoveFromManager() override;
    void CleanupBeforeDestroy() override;

    // The body component of the fixtures' non-static body; with search, else the first
    // body component on the object or its nearest ancestor that has one.
    Body2DComponent* GetAttachedBody(bool search) const;
    void Recreate(bool keepContacts, bool flag);
    void DestroyShapes(bool recreating);
    void WakeTouchingBodies();
    bool OverlapPoint(const Vector2f& point) const;

    void OnTransformChanged(uint32_t mask);
    void OnLayersChanged();

    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    // For concrete colliders: adds a fixture of the shape on the body (the ground body
    // when null), with the collider as user data and the velocity threshold applied.
    b2Fixture* AddFixture(const b2Shape& shape, bool sensor, Body2DComponent* body = nullptr, float density = 1.0f);

    Matrix4x4f m_PoseInBody;
    Vector3f m_BodyScale{1, 1, 1};

protected:
    ~Collider2D() override;

private:
    std::vector<b2Fixture*> m_Fixtures;
};

// Box2D fixture user data back to the collider.
Collider2D* ColliderOfFixture(const b2Fixture* fixture);
// The body component a Box2D body stands for (its user data), or null.
Body2DComponent* BodyComponentOf(const b2Body* body);
