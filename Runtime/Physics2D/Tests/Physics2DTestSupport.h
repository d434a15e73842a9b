#pragma once
// A concrete 2D collider for tests (the program has none): boxes and circles
// built from its own list, on the ground body or on a test body; a dynamic test
// body; and a fixture that starts the module, resets the world and records the
// 2D messages every collider's game object receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DBody.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"

struct TestShape2D
{
    bool circle = false;
    Vector2f center{0, 0};   // relative to the collider's position (or the body's origin)
    Vector2f half{0.5f, 0.5f};
    float radius = 0.5f;
    bool sensor = false;
};

class TestBody2D;

class TestCollider2D : public Collider2D
{
    ORVAN_DECLARE_OBJECT_AS(TestCollider2D, Collider2D, Collider2D)
public:
    TestCollider2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode) {}
    void CreateShapes(bool) override;

    std::vector<TestShape2D> shapes;
    TestBody2D* body = nullptr;

protected:
    ~TestCollider2D() override {}
};

class TestBody2D final : public Body2DComponent
{
public:
    TestBody2D(GameObject& go, const Vector2f& position, b2BodyType type = b2_dynamicBody);
    ~TestBody2D() override;
    Orvan::Component& GetComponent() override;
    GameObject* gameObject;
};

class TestJoint2D final : public Joint2DComponent
{
public:
    explicit TestJoint2D(Orvan::Component& c) : component(&c) {}
    Orvan::Component& GetComponent() override { return *component; }
    Orvan::Component* component;
};

// Registers the test collider under the collider base's ID before the module's classes.
void EnsurePhysics2DTestWorld();
std::vector<std::string>& Physics2DMessages();
// Runs once, with the receiving collider, after the next recorded collision enter.
std::function<void(Collider2D&)>& Physics2DOnNextEnter();
Physics2DSettings& TestPhysics2DSettings();

struct Physics2DFixture : ::testing::Test
{
    void SetUp() override;
    void TearDown() override;
    GameObject& MakeObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0), int layer = 0);
    TestCollider2D& AddCollider(GameObject& go, std::vector<TestShape2D> shapes, TestBody2D* body = nullptr);
    TestCollider2D& Box(const char* name, const Vector3f& position, const Vector2f& half, bool sensor = false, int layer = 0);
    void Step(int steps = 1, float dt = 0.02f);

    std::vector<GameObject*> objects;
    std::vector<TestBody2D*> bodies;
};
