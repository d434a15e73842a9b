#pragma once
// The transform component: position, rotation and scale relative to its father,
// the father and children links, and the component's life cycle. The storage
// and the pose operations are TransformNode's (TransformTree.h).
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/TransformTree.h"

class Transform : public Orvan::Component, public TransformNode
{
    ORVAN_DECLARE_OBJECT(Transform, Orvan::Component)
    ORVAN_DECLARE_SERIALIZE(Transform)
public:
    static void InitializeClass();

    // Object operations.
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    uint32_t ComputeSupportedMessages() override;
    void SupportedMessagesChanged(uint32_t mask) override;

    // TransformNode: the game object's receivers.
    bool NodeWantsTransformChanged() const override;
    bool NodeHearsOnlyItsLayout() const override;
    bool NodeTakesMovesAsMarks() const override;
    void NodeTransformChanged(uint32_t bits) override;
    int32_t NodeInstanceID() const override { return GetInstanceID(); }

    // Hierarchy.
    Transform* GetParent() const { return static_cast<Transform*>(m_Father); }
    Transform* GetChild(int index) const { return static_cast<Transform*>(m_Children[size_t(index)]); }
    bool SetParent(Transform* newFather, bool worldPositionStays = true);
    void SetSiblingIndex(int32_t index, bool notify = true);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(0x7FFFFFFF); }
    void DetachForDestroy();
    Transform* GetRoot() { return static_cast<Transform*>(GetRootNode()); }
    bool IsChildOf(const Transform* other) const { return IsChildOfNode(other); }
    Transform* Find(const char* path, bool onlyActive = false);
    core::string GetPathFrom(const Transform* ancestor) const;

    // Notification.
    void NotifyChanged(uint32_t bits);
    void BroadcastToSubtree(const MessageIdentifier& message, MessageData& data);

    // The game object of a transform at a slot of its tree.
    static Transform* FromNode(TransformNode* node) { return static_cast<Transform*>(node); }

    // Merges a surplus transform component of the same game object into this one.
    void MergeTransformInto(Transform& surplus, bool copyValues);

    // The scene a root transform belongs to (a scene handle; 0 for none). The
    // scene manager answers it for every root transform as it is awoken.
    // Joining a scene appends to its roots: the order number says where.
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(int32_t handle);
    uint64_t GetSceneRootOrder() const { return m_SceneRootOrder; }
    typedef int32_t (*RootSceneFunction)(Transform& root);
    static void SetRootSceneFunction(RootSceneFunction function);
    // Told after every change of the scene handle, so a scene can list its roots.
    typedef void (*SceneJoinedFunction)(Transform& transform);
    static void SetSceneJoinedFunction(SceneJoinedFunction function);

    // A rect transform's own handler only keeps its layout (see RectLayoutHearsChange).
    virtual bool OwnChangeHandlerIsLayoutOnly() const { return false; }
    // A class whose "OnTransformChanged" may be left out for a move it reads from its transform's
    // slot later (TakeUnreadMove): it must act on kUnreadMoveOwn as on a change of bits 0x01 and on
    // kUnreadMoveByAncestor as on 0x11, and on nothing else but a new father or sibling order.
    static void RegisterMoveMarkReader(int32_t classID);

    // Rect transforms override these around a move.
    virtual void CaptureForReparent() {}
    virtual void RestoreAfterReparent(bool /*keepWorldPosition*/) {}

protected:
    // kTransformChangedMessage when a component of the game object receives "OnTransformChanged",
    // with kTransformChangedBeyondLayoutMessage when one other than this transform's layout does
    // and kTransformChangedBeyondMarksMessage when one other than a move mark reader does too.
    uint32_t TransformChangedReceivers() const;
    // Load repair: refuses (and destroys) a transform whose game object already has one.
    bool RefuseSecondTransform();
    int32_t m_SceneHandle = 0;
    uint64_t m_SceneRootOrder = 0;
    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;
};

// A transform found by a name or a path among the active game objects.
Transform* FindTransformFromRoots(const char* path);
