// Run-time copies of an asset, or of a game object with its whole transform
// subtree: references inside the copied set point to the copies, references
// outside keep their target, and the copies are awoken together.
#include <algorithm>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Objects/GameObject/CloneObject.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
struct RemapPair
{
    InstanceID source;
    InstanceID clone;
};
// Filled in creation order while the clones are produced and sorted by source only later, in
// CloneObjectImpl. A binary search on it before that sort could miss entries.
typedef dynamic_array<RemapPair> RemapTable;

// Turns an ID inside the copied set into its clone's ID and hands an ID outside the set back
// unchanged. It keeps only a reference to the table, which must outlive it and stay sorted by
// source. With sources 101 and 105, looking up 105 gives its clone, while 103 lands on the 105
// entry, does not match it and comes back as 103.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const RemapTable& table) : m_Table(table) {}
    InstanceID GenerateInstanceID(InstanceID id, uint32_t) override
    {
        auto it = std::lower_bound(m_Table.begin(), m_Table.end(), id, [](const RemapPair& p, InstanceID v) { return p.source < v; });
        return it != m_Table.end() && it->source == id ? it->clone : id;
    }

private:
    const RemapTable& m_Table;
};

// Caller holds the object-table lock.
Object* ProduceClone(Object& object)
{
    Object* clone = ProduceObject(object.GetClassID(), AllocateRuntimeInstanceID(), kMemBaseObject, kCreateObjectDefaultNoLock);
    // The script class is in place before CloneObjectImpl transfers the source's data, so that
    // transfer meets the same class on both sides.
    if (clone && object.IsDerivedFrom(ClassID(MonoBehaviour)))
        static_cast<MonoBehaviour*>(clone)->SetScriptClass(static_cast<MonoBehaviour&>(object).GetScriptClass());
    return clone;
}

// Every transform of the subtree belongs to a game object that lists it as its
// transform, and every listed component exists: only then can it be copied.
bool SubtreeCanBeCloned(const TransformTree& tree, int32_t slot)
{
    int32_t s = slot;
    for (uint32_t i = 0, n = tree.subtreeSize[slot]; i < n; ++i, s = tree.next[s])
    {
        // The slot is checked before it serves as an index, so a broken `next` link ends the walk
        // with false instead of a read outside the arrays.
        if (s < 0 || uint32_t(s) >= tree.capacity || !tree.transform[s])
            return false;
        Transform* t = Transform::FromNode(tree.transform[s]);
        GameObject* go = t->GetGameObjectPtr();
        if (!go || go->GetTransform() != t)
            return false;
        for (const GameObject::ComponentPair& p : go->GetComponentContainer())
            if (!p.component)
                return false;
    }
    return true;
}

// Answers false, copying nothing, when the subtree cannot be copied.
bool CloneHierarchy(Transform& root, Transform* parent, RemapTable& table)
{
    // The whole subtree is checked before anything is allocated or linked, so a refusal leaves the
    // table empty and there is nothing to undo.
    if (!root.GetTree() || !SubtreeCanBeCloned(*root.GetTree(), int32_t(root.GetSlot())))
        return false;
    const uint32_t n = root.GetTree()->subtreeSize[root.GetSlot()];
    const bool underParent = parent && parent->GetTree();
    TransformTree* tree;
    int32_t parentLast = -1;
    if (underParent)
    {
        // Growing the parent's tree may replace the root's own tree (when the root
        // lies in it): the source is read only afterwards.
        EnsureCapacity(*parent, n);
        // Taken before the copy is linked in: this is the slot after which the chain of clones is
        // spliced further down.
        parentLast = GetLastDescendantSlot(*parent);
        tree = parent->GetTree();
    }
    else
        tree = TransformTree::Create(n);
    TransformTree* sourceTree = root.GetTree();
    const int32_t sourceSlot = int32_t(root.GetSlot());
    int32_t first = 0;
    // Within an existing tree the copy starts at whichever free slot it was given. In a new tree
    // it starts at slot 0, the initial value of `first`.
    if (underParent)
        first = CopySubtreeToFreeSlots(*sourceTree, sourceSlot, *tree).first;
    else
        CopySubtreeToNewTree(*sourceTree, sourceSlot, *tree);
    // Source transform per clone slot and clone slot per source slot.
    dynamic_array<TransformNode*> sourceOfSlot(tree->capacity, nullptr, kMemTempAlloc);
    dynamic_array<int32_t> cloneSlotOfSource(sourceTree->capacity, -1, kMemTempAlloc);
    int32_t s = first;
    for (uint32_t i = 0; i < n; ++i, s = tree->next[s])
    {
        // The copied slots still point at the source transforms here. Each one is read before the
        // end of this pass replaces it with the clone's transform.
        Transform* t = Transform::FromNode(tree->transform[s]);
        sourceOfSlot[size_t(s)] = t;
        cloneSlotOfSource[t->GetSlot()] = s;
        GameObject& sourceGO = t->GetGameObject();
        GameObject* go = static_cast<GameObject*>(ProduceObject(ClassID(GameObject), AllocateRuntimeInstanceID(), kMemBaseObject, kCreateObjectDefaultNoLock));
        table.push_back(RemapPair{sourceGO.GetInstanceID(), go->GetInstanceID()});
        GameObject::CopyBasicState(sourceGO, *go);
        // The component list is filled directly, in source order and with the source's class IDs,
        // so none of the checks, messages or awakes of a normal add take place.
        GameObject::Container& list = go->GetComponentContainerInternal();
        list.reserve(size_t(sourceGO.GetComponentCount()));
        for (int c = 0; c < sourceGO.GetComponentCount(); ++c)
        {
            Orvan::Component& sc = sourceGO.GetComponentAtIndex(c);
            Orvan::Component* cc = static_cast<Orvan::Component*>(ProduceClone(sc));
            table.push_back(RemapPair{sc.GetInstanceID(), cc->GetInstanceID()});
            list.push_back(GameObject::ComponentPair{sourceGO.GetComponentClassIDAtIndex(c), cc});
            cc->SetGameObjectInternal(go);
        }
        // Only now does the slot refer to the clone: its transform is one of the components
        // produced by the loop above.
        tree->transform[s] = go->GetTransform();
    }
    s = first;
    for (uint32_t i = 0; i < n; ++i, s = tree->next[s])
    {
        // The copy's root hangs under the new parent, or has -1 when there is none. The others
        // translate their source father's slot. If source slots 3 and 5 (child of 3) went to 8 and
        // 9, slot 9 leads to the source in slot 5, whose father is in slot 3, so parent[9] becomes
        // 8.
        if (i == 0)
            tree->parent[s] = underParent ? int32_t(parent->GetSlot()) : -1;
        else
            tree->parent[s] = cloneSlotOfSource[sourceOfSlot[size_t(s)]->m_Father->m_Slot];
    }
    LinkClonedSlots(*tree, sourceOfSlot.data(), cloneSlotOfSource.data(), first);
    Transform* cloneRoot = Transform::FromNode(tree->transform[first]);
    if (underParent)
    {
        // The object links (father and children list) and the tree's slot links describe the same
        // hierarchy, so both are updated when the copy is attached.
        cloneRoot->m_Father = parent;
        parent->m_Children.push_back(cloneRoot);
        // The last clone slot is n - 1 steps from the first, so with three clones two steps reach
        // it. LinkChainAfter needs both ends of the chain.
        int32_t last = first;
        for (uint32_t i = 1; i < n; ++i)
            last = tree->next[last];
        LinkChainAfter(*tree, parentLast, first, last);
        // Walks such as the one in SubtreeCanBeCloned take subtreeSize as their length, so the
        // sizes must take in the n new slots.
        AddToSubtreeSizes(*tree, int32_t(parent->GetSlot()), int32_t(n));
    }
    // The clones' staging fields match their live pose (written by the transfer).
    s = first;
    for (uint32_t i = 0; i < n; ++i, s = tree->next[s])
        tree->transform[s]->CopyPoseToStaging();
    return true;
}

// Works in three stages: produce the clones and record the ID pairs, sort the table, then transfer
// data and redirect references. The clones are not awake on return; the callers name and place
// them first and then call AwakeClones with the same table.
Object* CloneObjectImpl(Object& source, Transform* parent, RemapTable& table)
{
    {
        ObjectTableLock lock;
        Transform* root = nullptr;
        // A component stands for its whole game object here, so cloning one copies the full
        // transform subtree.
        if (source.IsDerivedFrom(ClassID(GameObject)))
            root = static_cast<GameObject&>(source).GetTransform();
        else if (source.IsDerivedFrom(ClassID(Component)) && static_cast<Orvan::Component&>(source).GetGameObjectPtr())
            root = static_cast<Orvan::Component&>(source).GetGameObject().GetTransform();
        if (root && root->GetTree())
        {
            if (!CloneHierarchy(*root, parent, table))
            {
                ErrorStringObject("The hierarchy of the object to clone is damaged; nothing was cloned.", source.GetInstanceID());
                return nullptr;
            }
        }
        else if (Object* clone = ProduceClone(source))
            table.push_back(RemapPair{source.GetInstanceID(), clone->GetInstanceID()});
    }
    std::sort(table.begin(), table.end(), [](const RemapPair& a, const RemapPair& b) { return a.source < b.source; });

    RemapFunctorTempRemapTable functor(table);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    for (const RemapPair& p : table)
    {
        Object* from = FindObjectByInstanceID(p.source);
        Object* to = FindObjectByInstanceID(p.clone);
        if (!from || !to)
            continue;
        // In a hierarchy CloneHierarchy has already set these two up. The test is for the exact
        // class, so a RectTransform still goes through the transfer.
        int32_t cls = from->GetClassID();
        if (cls == ClassID(GameObject) || cls == ClassID(Transform))
            continue;
        // The owner reference stays out of the copy: each clone component keeps
        // the clone game object it was given.
        WriteObjectToVector(*from, buffer, kIgnoreOwnerReference);
        ReadObjectFromVector(*to, buffer, kIgnoreOwnerReference | kIsCloningObject);
        // The data just read still holds the source's references. This second pass swaps those
        // inside the copied set for the clones, which works in any table order because every clone
        // already exists.
        PPtrRemapTransfer remap(kIgnoreOwnerReference, true);
        remap.SetGenerateIDFunctor(&functor);
        to->TransferRemap(remap);
    }
    // The result is the counterpart of what was passed in: for a component, its cloned component
    // and not the game object.
    auto it = std::lower_bound(table.begin(), table.end(), source.GetInstanceID(), [](const RemapPair& p, InstanceID v) { return p.source < v; });
    return it != table.end() && it->source == source.GetInstanceID() ? FindObjectByInstanceID(it->clone) : nullptr;
}

// All clones are collected before the first one awakes, so the table is no longer needed once
// script code can run. Hide flags are cleared, so the clones do not keep those of their source.
void AwakeClones(const RemapTable& table)
{
    AwakeOrderBuckets buckets;
    buckets.Init(kMemTempAlloc);
    for (const RemapPair& p : table)
    {
        if (Object* clone = FindObjectByInstanceID(p.clone))
        {
            clone->SetHideFlags(0);
            buckets.Add(clone);
        }
    }
    buckets.Awake(kInstantiateOrCreateFromCodeAwakeFromLoad, false);
    buckets.Free();
}

// Awake and the parent's message run script code, which may destroy the clone
// or the parent: both are found again by instance ID afterwards.
InstanceID IDOf(const Object* o)
{
    return o ? o->GetInstanceID() : 0;
}

Object* StillLoaded(InstanceID id)
{
    return id ? FindObjectByInstanceID(id) : nullptr;
}

// Only the returned object is renamed: "Box" becomes "Box(Clone)", while the objects below it keep
// their names.
void RenameClone(Object* clone)
{
    if (!clone)
        return;
    core::string name = core::string(clone->GetName()) + "(Clone)";
    clone->SetName(name.c_str());
}

// Gives the clone the source's world pose despite its new parent. For two RectTransforms the
// rectangle and position are captured first and restored last, after the pose has been set.
// Without a transform on both sides nothing happens.
void CopyWorldPose(Object& source, Object& clone)
{
    Transform* s = GetTransformOfObjectForClone(&source);
    Transform* c = GetTransformOfObjectForClone(&clone);
    if (!s || !c)
        return;
    bool rect = s->IsDerivedFrom(ClassID(RectTransform)) && c->IsDerivedFrom(ClassID(RectTransform));
    RectTransformRect capturedRect{0, 0, 0, 0};
    Vector3f capturedPos = s->GetPosition();
    if (rect)
    {
        static_cast<RectTransform*>(s)->CaptureForReparent();
        capturedRect = static_cast<RectTransform*>(s)->GetRect();
    }
    c->SetWorldPoseAfterMove(s->GetPosition(), s->GetRotation(), s->GetWorldScaleMatrix());
    if (rect)
        static_cast<RectTransform*>(c)->RestoreCaptured(capturedRect, capturedPos);
}

// Takes an ID because the clones' Awake may have destroyed the parent; in that case no message is
// sent.
void SendChildrenChanged(InstanceID parentID)
{
    Object* o = FindObjectByInstanceID(parentID);
    Transform* parent = o && o->IsDerivedFrom(ClassID(Transform)) ? static_cast<Transform*>(o) : nullptr;
    if (parent && parent->GetGameObjectPtr())
    {
        MessageData data = MakeEmptyMessageData();
        parent->GetGameObjectPtr()->SendMessageAny(kTransformChildrenChanged, data);
    }
}
}

// Null, an object that is neither game object nor component, and a component without a game object
// all give null, so callers can pass a failed clone straight in.
Transform* GetTransformOfObjectForClone(Object* o)
{
    if (!o)
        return nullptr;
    if (o->IsDerivedFrom(ClassID(GameObject)))
        return static_cast<GameObject*>(o)->GetTransform();
    if (o->IsDerivedFrom(ClassID(Component)) && static_cast<Orvan::Component*>(o)->GetGameObjectPtr())
        return static_cast<Orvan::Component*>(o)->GetGameObject().GetTransform();
    return nullptr;
}

Object* CloneObject(Object& source)
{
    RemapTable table(kMemTempAlloc);
    table.reserve(64);
    Object* clone = CloneObjectImpl(source, nullptr, table);
    RenameClone(clone);
    // The ID is taken while the pointer is still good; after AwakeClones the pointer may be stale.
    const InstanceID cloneID = IDOf(clone);
    AwakeClones(table);
    return StillLoaded(cloneID);
}

Object* CloneObjectWithParent(Object& source, Transform& parent, bool worldPositionStays)
{
    RemapTable table(kMemTempAlloc);
    table.reserve(64);
    const InstanceID parentID = parent.GetInstanceID();
    Object* clone = CloneObjectImpl(source, &parent, table);
    RenameClone(clone);
    // Done before the awakes, so script code finds the final pose. When worldPositionStays is
    // false, the copied local pose is kept and now applies relative to the new parent.
    if (clone && worldPositionStays)
        CopyWorldPose(source, *clone);
    const InstanceID cloneID = IDOf(clone);
    AwakeClones(table);
    SendChildrenChanged(parentID);
    return StillLoaded(cloneID);
}

namespace
{
// Shared body of the InstantiateObject variants. The order is fixed: clone, name, place, `ready`,
// awake, then tell the parent. Script code run by Awake therefore sees a named and placed object.
Object* InstantiateImpl(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation, CloneReadyFunction ready = nullptr,
                        void* context = nullptr)
{
    RemapTable table(kMemTempAlloc);
    table.reserve(64);
    Object* clone = CloneObjectImpl(source, parent, table);
    RenameClone(clone);
    if (Transform* t = GetTransformOfObjectForClone(clone))
    {
        if (t->IsDerivedFrom(ClassID(RectTransform)))
            t->AwakeAfterLoad(kDefaultAwakeFromLoad);
        t->SetPosition(position);
        t->SetRotation(rotation);
    }
    if (clone && ready)
        ready(*clone, context);
    const InstanceID parentID = IDOf(parent);
    const InstanceID cloneID = IDOf(clone);
    AwakeClones(table);
    if (parentID)
        SendChildrenChanged(parentID);
    return StillLoaded(cloneID);
}
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    return InstantiateImpl(source, nullptr, position, rotation);
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, CloneReadyFunction ready, void* context)
{
    return InstantiateImpl(source, nullptr, position, rotation, ready, context);
}

Object* InstantiateObjectWithParent(Object& source, Transform& parent, const Vector3f& position, const Quaternionf& rotation)
{
    return InstantiateImpl(source, &parent, position, rotation);
}
