#pragma once
// Game objects and the components attached to them. A game object holds an
// ordered component list (the transform first), a layer, a tag, its own active
// flag and a cached active-in-hierarchy state; active game objects are linked
// into one of two lists (tagged, untagged) for the finds by tag and by name.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EditorExtension.h"

class AwakeOrderBuckets;
class GameObject;
class Transform;
struct MessageIdentifier;
struct MessageData;

namespace Orvan
{
class Component;
}

// Moves on whenever a game object's active-in-hierarchy state may change (its
// cached state is dropped) or a component is given another game object: whether a
// component's game object is active, found at one value, holds while it stays.
extern std::atomic<uint64_t> gActivationEpoch;
inline uint64_t GetActivationEpoch() { return gActivationEpoch.load(std::memory_order_relaxed); }
inline void AdvanceActivationEpoch() { gActivationEpoch.fetch_add(1, std::memory_order_relaxed); }
// Whether an activation pass is under way on any thread: only during one is any
// game object being activated or deactivated.
bool IsAnyActivationPassRunning();

// Supported-message bits.
enum SupportedMessages : uint32_t
{
    kHasCollisionStay = 0x1,
    kHasCollisionEnterExit = 0x2,
    kTransformChangedBeyondLayoutMessage = 0x4,
    kTransformChangedMessage = 0x8,
    kHasOnWillRenderObject = 0x10,
    // A receiver of "OnTransformChanged" other than the transform's layout and the move mark readers.
    kTransformChangedBeyondMarksMessage = 0x20,
    kHasOnAnimatorMove = 0x40,
    kHasOnAnimatorIK = 0x80,
    kHasCollision2D = 0x100,
    kHasOnTriggerStay = 0x200,
};

// Link of an active game object in one of the two active lists.
struct GameObjectListNode
{
    GameObjectListNode* next = nullptr;
    GameObjectListNode* prev = nullptr;
    GameObject* owner = nullptr;

    bool IsInList() const { return next != nullptr; }
    void RemoveFromList();
    void InsertAfter(GameObjectListNode& head);
};

// Heads of the two lists: [0] tag not 0, [1] tag 0.
struct ActiveGameObjectLists
{
    GameObjectListNode* tagged;
    GameObjectListNode* untagged;
};
ActiveGameObjectLists GetActiveGameObjectLists();

class GameObject : public EditorExtension
{
    ORVAN_DECLARE_OBJECT(GameObject, EditorExtension)
    ORVAN_DECLARE_SERIALIZE(GameObject)
public:
    struct ComponentPair
    {
        int32_t classID;
        Orvan::Component* component;
    };
    typedef dynamic_array<ComponentPair> Container;

    static void InitializeClass();
    static void CleanupClass();

    // Object operations.
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(uint32_t flags) override;

    // Component list.
    void AddComponentInternal(Orvan::Component* component);
    void AppendComponentNoAwake(Orvan::Component* component);
    void RemoveComponentAtIndex(int index);
    int GetComponentIndex(const Orvan::Component* component) const;
    int GetComponentCount() const { return int(m_Component.size()); }
    Orvan::Component& GetComponentAtIndex(int i) const { return *m_Component[size_t(i)].component; }
    int32_t GetComponentClassIDAtIndex(int i) const { return m_Component[size_t(i)].classID; }
    Container& GetComponentContainerInternal() { return m_Component; }
    const Container& GetComponentContainer() const { return m_Component; }
    Orvan::Component* FindComponentExactClass(int32_t classID) const;
    Orvan::Component* FindComponentOfClass(int32_t classID) const;
    template <class T>
    T* QueryComponent() const { return static_cast<T*>(FindComponentOfClass(T::kClassID)); }
    Transform* GetTransform() const;
    Transform& GetComponentTransform() const { return *GetTransform(); }
    int CountComponentsOfClass(int32_t classID) const;
    Orvan::Component* FindComponentOfAnyClass(const dynamic_array<int32_t>& classIDs) const;

    // State.
    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    bool IsSelfActive() const { return m_IsActive; }
    void SetSelfActiveFlag(bool active) { m_IsActive = active; }
    void SetActive(bool active);
    void Activate();
    void Deactivate(int deactivateOperation);
    bool IsActiveInHierarchy() const;
    uint8_t GetActiveCacheRaw() const { return m_ActiveCache; }
    void ActivationChangedByParent();
    bool IsDestroying() const { return m_IsDestroying; }
    bool IsActivating() const { return m_IsActivating; }
    void WillDestroyGameObject();
    static void CopyBasicState(const GameObject& source, GameObject& target);
    void SetIsStatic(bool) {}
    bool IsStaticBatchable() const { return false; }
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();
    void UpdateActiveGameObjectList();
    void UnlinkFromActiveList() { m_ActiveListNode.RemoveFromList(); }

    // Messages to the components, in list order.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message) const;

    // Load-time repair helpers.
    bool EnsureUniqueTransform(bool keepLater, bool mergePersistent);

    // Object-graph walk: the instance identifiers of the components in list order.
    void CollectDependencies(dynamic_array<InstanceID>& out) const;

protected:
    GameObject(MemoryLabel label, ObjectCreationMode mode);
    ~GameObject() override;

private:
    void UpdateActivation(int deactivateOperation);
    friend void ActivateGameObjectPass(GameObject& go, int operation, AwakeOrderBuckets& buckets);

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_ActiveCache;   // 0 inactive, 1 active, 255 not computed
    bool m_IsDestroying;
    bool m_IsActivating;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    GameObjectListNode m_ActiveListNode;
};

namespace Orvan
{
class Component : public EditorExtension
{
    ORVAN_DECLARE_OBJECT(Component, EditorExtension)
    ORVAN_DECLARE_SERIALIZE(Component)
public:
    void AwakeAfterLoad(int) override {}
    void CheckConsistency() override;
    const char* GetName() const override;
    void SetName(const char* name) override;

    // Added slots, in order.
    virtual uint32_t ComputeSupportedMessages() { return 0; }
    virtual void SupportedMessagesChanged(uint32_t) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(int /*deactivateOperation*/) {}

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    void SetGameObjectInternal(GameObject* go)
    {
        if (m_GameObject != go)
            AdvanceActivationEpoch();
        m_GameObject = go;
    }
    bool IsActive() const { return m_GameObject && m_GameObject->IsActiveInHierarchy(); }
    Transform& GetComponentTransform() const { return *m_GameObject->GetTransform(); }
    template <class T>
    T* QueryComponent() const { return m_GameObject ? m_GameObject->QueryComponent<T>() : nullptr; }

    void SendMessageToGameObject(const MessageIdentifier& message, MessageData& data);
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    InstanceID GetGameObjectInstanceID() const { return m_GameObject ? m_GameObject->GetInstanceID() : 0; }
    // Object-graph walk: the owner's identifier (0 when unattached).
    void CollectDependencies(dynamic_array<InstanceID>& out) const { out.push_back(GetGameObjectInstanceID()); }

    // Public for the factory: the friend declaration of ORVAN_DECLARE_OBJECT
    // names a template of this namespace, not the global one.
    Component(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode), m_GameObject(nullptr) {}

protected:
    ~Component() override {}

private:
    GameObject* m_GameObject;
};
}

// Optional hook run on every game object about to be destroyed (none by default).
typedef void (*GameObjectDestroyHook)(GameObject& go);
void SetGameObjectDestroyHook(GameObjectDestroyHook hook);
GameObjectDestroyHook GetGameObjectDestroyHook();
