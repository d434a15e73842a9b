#include "Runtime/Objects/GameObject/Tests/SceneTestClasses.h"

#include <cstdio>
#include <utility>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

std::vector<std::string>& SceneEvents()
{
    static std::vector<std::string> events;
    return events;
}

namespace
{
std::string OwnerName(const Orvan::Component& c)
{
    return c.GetGameObjectPtr() ? c.GetGameObjectPtr()->GetName() : "?";
}

void Record(Object* receiver, const char* what)
{
    SceneEvents().push_back(std::string(what) + " " + OwnerName(*static_cast<Orvan::Component*>(receiver)));
}

}

void RegisterSceneTestMessageHandlers()
{
    const int32_t id = ClassID(MeshFilter);
    RegisterMessageCallback(id, kTransformChanged, [](Object* r, int, MessageData& d) {
        char buf[64];
        std::snprintf(buf, sizeof(buf), "changed 0x%X", unsigned(int32_t(d.intValue)));
        Record(r, buf);
        auto* self = static_cast<RecordingComponent*>(r);
        if (auto hook = std::exchange(self->onTransformChanged, nullptr))
            hook(*self);
    }, kMessageParameterInt);
    RegisterMessageCallback(id, kBeforeTransformParentChanged, [](Object* r, int, MessageData&) {
        Record(r, "before-parent");
        auto* self = static_cast<RecordingComponent*>(r);
        if (auto hook = std::exchange(self->onBeforeParentChange, nullptr))
            hook(*self);
    }, 0);
    RegisterMessageCallback(id, kTransformParentChanged, [](Object* r, int, MessageData&) { Record(r, "parent-changed"); }, 0);
    RegisterMessageCallback(id, kTransformChildrenChanged, [](Object* r, int, MessageData&) { Record(r, "children-changed"); }, 0);
    RegisterMessageCallback(id, kLayersChanged, [](Object* r, int, MessageData&) { Record(r, "layers"); }, 0);
    RegisterMessageCallback(id, kDidRemoveComponent, [](Object* r, int, MessageData&) { Record(r, "removed-component"); }, kMessageParameterComponent);
    RegisterMessageCallback(id, kRectTransformDimensionsChange, [](Object* r, int, MessageData&) { Record(r, "dimensions"); }, 0);
    RegisterMessageCallback(ClassID(Renderer), kTransformChanged, [](Object* r, int, MessageData& d) {
        char buf[64];
        std::snprintf(buf, sizeof(buf), "renderer 0x%X", unsigned(int32_t(d.intValue)));
        Record(r, buf);
    }, kMessageParameterInt);
}

template <class TransferFunction>
void RecordingComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
    transfer.Transfer(m_Asset, "m_Asset");
}
ORVAN_IMPLEMENT_SERIALIZE(RecordingComponent)

void RecordingComponent::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    SceneEvents().push_back("awake" + std::to_string(mode) + " " + OwnerName(*this));
    if (auto f = onAwake)
    {
        onAwake = nullptr;
        f(*this);
    }
}

void RecordingComponent::Deactivate(int operation)
{
    SceneEvents().push_back("deactivate" + std::to_string(operation) + " " + OwnerName(*this));
    if (auto f = onDeactivate)
    {
        onDeactivate = nullptr;
        f(*this);
    }
}

void RecordingComponent::CleanupBeforeDestroy()
{
    SceneEvents().push_back("cleanup component " + OwnerName(*this));
    Super::CleanupBeforeDestroy();
}

void TestRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    SceneEvents().push_back("renderer-awake" + std::to_string(mode) + " " + OwnerName(*this));
}

void TestRenderer::Deactivate(int operation)
{
    SceneEvents().push_back("renderer-deactivate" + std::to_string(operation) + " " + OwnerName(*this));
}

void TestRenderer::CleanupBeforeDestroy()
{
    SceneEvents().push_back("cleanup renderer " + OwnerName(*this));
    Super::CleanupBeforeDestroy();
}

void TestCamera::AddToManager()
{
    SceneEvents().push_back("camera-add " + OwnerName(*this));
}

void TestCamera::RemoveFromManager()
{
    SceneEvents().push_back("camera-remove " + OwnerName(*this));
}

void AddSceneTestClassImplementations()
{
    static const ClassImplementation kClasses[] = {
        {ClassID(MeshFilter), &RegisterClassDescriptor<RecordingComponent>, &RegisterSceneTestMessageHandlers, nullptr, nullptr},
        {ClassID(MeshRenderer), &RegisterClassDescriptor<TestRenderer>, nullptr, nullptr, nullptr},
        {ClassID(Camera), &RegisterClassDescriptor<TestCamera>, nullptr, nullptr, nullptr},
        {ClassID(TextMesh), &RegisterClassDescriptor<TestTextMesh>, nullptr, nullptr, nullptr},
        {ClassID(Rigidbody), &RegisterClassDescriptor<TestRigidbody>, nullptr, nullptr, nullptr},
        {ClassID(ConfigurableJoint), &RegisterClassDescriptor<TestConfigurableJoint>, nullptr, nullptr, nullptr},
        {ClassID(AudioSource), &RegisterClassDescriptor<TestAudioSource>, nullptr, nullptr, nullptr},
        {ClassID(SpriteRenderer), &RegisterClassDescriptor<TestSpriteRenderer>, nullptr, nullptr, nullptr},
        {ClassID(Canvas), &RegisterClassDescriptor<TestCanvas>, nullptr, nullptr, nullptr},
    };
    AddClassImplementations(kClasses, sizeof(kClasses) / sizeof(kClasses[0]));
}

GameObject* MakeGameObject(const char* name, std::initializer_list<const char*> components)
{
    std::vector<const char*> names{"Transform"};
    names.insert(names.end(), components.begin(), components.end());
    names.push_back(nullptr);
    return CreateGameObjectWithComponents(name, names.data());
}

Transform& TransformOf(GameObject& go)
{
    return *go.GetTransform();
}

void EnsureSceneTestEnvironment()
{
    EnsureObjectsTestClasses();
    if (MessageHandlerExists() && GetMessageHandler().SupportsMessage(ClassID(MeshFilter), kTransformChanged.messageID))
        return;
    CreateMessageHandler();
    RegisterSceneMessageHandlers();
    RegisterSceneTestMessageHandlers();
    BuildMessageTables();
}
