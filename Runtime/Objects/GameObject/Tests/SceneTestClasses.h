#pragma once
// Component doubles registered under class identifiers of components this module
// does not implement (cameras, renderers, physics, audio), and a log of what
// happened to them.
#include <string>
#include <vector>

#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Serialize/PPtr.h"

// Every double appends "<event> <game object name>" here.
std::vector<std::string>& SceneEvents();

// A component that records messages and life-cycle calls; its handlers are the
// messages of the scene graph. Registered as MeshFilter (33).
class RecordingComponent : public Orvan::Component
{
    ORVAN_DECLARE_OBJECT_AS(RecordingComponent, Orvan::Component, MeshFilter)
    ORVAN_DECLARE_SERIALIZE(RecordingComponent)
public:
    RecordingComponent(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}
    void AwakeAfterLoad(int mode) override;
    void Deactivate(int operation) override;
    void CleanupBeforeDestroy() override;

    // Serialized references, to check cloning.
    PPtr<Object> m_Target;
    PPtr<Object> m_Asset;
    // Run once from the next awake (then cleared).
    void (*onAwake)(RecordingComponent& self) = nullptr;
    void (*onDeactivate)(RecordingComponent& self) = nullptr;
    // Run once from the next "OnBeforeTransformParentChanged" (then cleared).
    void (*onBeforeParentChange)(RecordingComponent& self) = nullptr;
    // Run once from the next "OnTransformChanged" (then cleared).
    void (*onTransformChanged)(RecordingComponent& self) = nullptr;

protected:
    ~RecordingComponent() override {}
};

// Registered as MeshRenderer (23, a Renderer): receives "OnTransformChanged".
class TestRenderer : public Orvan::Component
{
    ORVAN_DECLARE_OBJECT_AS(TestRenderer, Orvan::Component, MeshRenderer)
public:
    TestRenderer(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}
    void AwakeAfterLoad(int mode) override;
    void Deactivate(int operation) override;
    void CleanupBeforeDestroy() override;

protected:
    ~TestRenderer() override {}
};

// Behaviour doubles: Camera (20), Canvas (223).
class TestCamera : public Behaviour
{
    ORVAN_DECLARE_OBJECT_AS(TestCamera, Behaviour, Camera)
public:
    TestCamera(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    ~TestCamera() override {}
};

#define ORVAN_PLAIN_TEST_COMPONENT(Type, Registered)                                                  \
    class Type : public Orvan::Component                                                               \
    {                                                                                                  \
        ORVAN_DECLARE_OBJECT_AS(Type, Orvan::Component, Registered)                                    \
    public:                                                                                            \
        Type(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}            \
                                                                                                       \
    protected:                                                                                         \
        ~Type() override {}                                                                            \
    };
ORVAN_PLAIN_TEST_COMPONENT(TestTextMesh, TextMesh)
ORVAN_PLAIN_TEST_COMPONENT(TestRigidbody, Rigidbody)
ORVAN_PLAIN_TEST_COMPONENT(TestConfigurableJoint, ConfigurableJoint)
ORVAN_PLAIN_TEST_COMPONENT(TestAudioSource, AudioSource)
ORVAN_PLAIN_TEST_COMPONENT(TestSpriteRenderer, SpriteRenderer)
#undef ORVAN_PLAIN_TEST_COMPONENT

class TestCanvas : public Behaviour
{
    ORVAN_DECLARE_OBJECT_AS(TestCanvas, Behaviour, Canvas)
public:
    TestCanvas(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~TestCanvas() override {}
};

// A new active game object with a Transform and the named components.
GameObject* MakeGameObject(const char* name, std::initializer_list<const char*> components = {});
Transform& TransformOf(GameObject& go);

void RegisterSceneTestMessageHandlers();
// Classes and message tables as the scene tests need them (other tests rebuild
// or drop the global message handler).
void EnsureSceneTestEnvironment();
