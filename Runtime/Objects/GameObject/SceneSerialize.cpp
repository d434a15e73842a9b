// The serialized forms of game objects, components and transforms.
#include <utility>
#include <vector>

#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/HierarchyStateSerial.h"
#include "Runtime/Objects/GameObject/ObjectReferenceTransfer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
const uint32_t kOwnerReferenceMeta = kHiddenFieldFlag | kStrongReferenceFlag | kOwnerReferenceFlag;   // 0x10041
}

// One body serves remapping, writing and reading, chosen at compile time. The order of the
// Transfer calls fixes the order of the fields, so it has to be the same for writing and reading.
template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if (!transfer.IgnoresOwnerReference())
    {
        if constexpr (TransferFunction::kIsRemapping)
        {
            transfer.PushMetaFlags(kOwnerReferenceMeta);
            // Only the pointers are remapped; the class identifiers beside them stay as they were.
            for (ComponentPair& p : m_Component)
            {
                Object* o = p.component;
                transfer.RemapObjectPointer(o, 0);
                if (transfer.WritesBack())
                    p.component = static_cast<Orvan::Component*>(o);
            }
            transfer.PopMetaFlags();
        }
        else
        {
            std::vector<std::pair<int32_t, PPtr<Orvan::Component>>> list;
            list.reserve(m_Component.size());
            for (const ComponentPair& p : m_Component)
                list.push_back({p.classID, PPtr<Orvan::Component>(p.component)});
            transfer.Transfer(list, "m_Component", kOwnerReferenceMeta);
            if constexpr (TransferFunction::kIsReading)
            {
                const bool loadingThread = (transfer.GetFlags() & kLoadReferencesOnLoadingThread) != 0;
                // The label is set only while the array owns no storage, and before the resize
                // below allocates some.
                if (m_Component.capacity() == 0 && transfer.GetMemoryLabel() != static_cast<MemoryLabel>(0))
                    m_Component.set_memory_label(transfer.GetMemoryLabel());
                // The entries hold no valid values until the loop has set both the pointer and the
                // identifier of each one.
                m_Component.resize_uninitialized(list.size());
                for (size_t i = 0; i < list.size(); ++i)
                {
                    Object* o = ResolveInstanceID(list[i].second.GetInstanceID(), loadingThread);
                    // A reference that cannot be resolved keeps its entry with a null pointer and
                    // the stored identifier. CheckConsistency later removes the entry and uses
                    // that identifier for its message.
                    m_Component[i].component = o && o->IsDerivedFrom(ClassID(Component)) ? static_cast<Orvan::Component*>(o) : nullptr;
                    // The stored class ID can be wrong in damaged data; a loaded component knows its own
                    // (lookups such as the transform's go by it, and a mismatch leaves stale pointers).
                    m_Component[i].classID = m_Component[i].component ? m_Component[i].component->GetClassID() : list[i].first;
                }
            }
        }
    }
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Layer, "m_Layer");
        // The name travels in a temporary string; after a read it is copied into m_Name under the
        // object's own memory label.
        TempString name;
        name = m_Name.c_str();
        transfer.Transfer(name, "m_Name");
        if constexpr (TransferFunction::kIsReading)
            m_Name.assign(name.c_str(), GetMemoryLabel());
        transfer.Transfer(m_Tag, "m_Tag");
        transfer.Transfer(m_IsActive, "m_IsActive");
        if constexpr (TransferFunction::kIsReadingByTypeTree)
        {
            // Persistent objects stored with version 3 or lower become active whatever was read: a
            // stored false turns true at version 3 and stays false at version 4.
            if (transfer.StoredVersionAtMost(3) && IsPersistent())
                m_IsActive = true;
        }
    }
}
ORVAN_IMPLEMENT_SERIALIZE(GameObject)

namespace Orvan
{
template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (!transfer.IgnoresOwnerReference())
    {
        GameObject* before = m_GameObject;
        TransferObjectPointer(transfer, m_GameObject, "m_GameObject", kOwnerReferenceMeta);
        // Compared after the transfer, so a remap and a read both count as a change of owner,
        // while a write leaves the counters alone.
        if (m_GameObject != before)
        {
            AdvanceActivationEpoch();
            AdvanceHierarchyStateSerial();
        }
    }
}
}
ORVAN_IMPLEMENT_SERIALIZE(Orvan::Component)

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Has to run before the pose fields below are handed to the transfer, and only when writing.
    if constexpr (TransferFunction::kIsWriting)
        CopyPoseToStaging();
    if constexpr (!TransferFunction::kIsRemapping)
    {
        QuaternionfField rotation{m_LocalRotation};
        Vector3fField position{m_LocalPosition};
        Vector3fField scale{m_LocalScale};
        transfer.Transfer(rotation, "m_LocalRotation", kDebugOnlyFieldFlag | kVectorFieldFlag);
        transfer.Transfer(position, "m_LocalPosition", kDebugOnlyFieldFlag | kVectorFieldFlag);
        transfer.Transfer(scale, "m_LocalScale", kDebugOnlyFieldFlag | kVectorFieldFlag);
    }
    // The pose above is still transferred in this case; the links to children and parent keep
    // their present values.
    if (transfer.IgnoresOwnerReference())
        return;
    if constexpr (TransferFunction::kIsRemapping)
    {
        transfer.PushMetaFlags(kOwnerReferenceMeta);
        for (TransformNode*& child : m_Children)
        {
            // The casts go through Transform, which is both a TransformNode and an Object; a
            // direct cast between those two is not available.
            Object* o = child ? static_cast<Transform*>(child) : nullptr;
            transfer.RemapObjectPointer(o, 0);
            if (transfer.WritesBack())
                child = o ? static_cast<TransformNode*>(static_cast<Transform*>(o)) : nullptr;
        }
        transfer.PopMetaFlags();
        Transform* father = GetParent();
        TransferObjectPointer(transfer, father, "m_Father", kHiddenFieldFlag | kOwnerReferenceFlag);
        // When the remap does not write back, father is unchanged and this stores the same parent
        // again.
        m_Father = father;
    }
    else
    {
        std::vector<PPtr<Transform>> children;
        children.reserve(m_Children.size());
        // An empty child slot is written as a null reference, so the other children keep their
        // indices.
        for (TransformNode* c : m_Children)
            children.push_back(PPtr<Transform>(c ? static_cast<Transform*>(c) : nullptr));
        transfer.Transfer(children, "m_Children", kOwnerReferenceMeta);
        Transform* father = GetParent();
        // Unlike the list of children, the parent reference carries no strong reference flag.
        TransferObjectPointer(transfer, father, "m_Father", kHiddenFieldFlag | kOwnerReferenceFlag);
        if constexpr (TransferFunction::kIsReading)
        {
            const bool loadingThread = (transfer.GetFlags() & kLoadReferencesOnLoadingThread) != 0;
            m_Children.resize_uninitialized(children.size());
            for (size_t i = 0; i < children.size(); ++i)
            {
                Object* o = ResolveInstanceID(children[i].GetInstanceID(), loadingThread);
                // A child that is missing or is no transform leaves null in its slot, so the list
                // keeps the stored length: three references with the second unresolved give three
                // slots, the middle one null.
                m_Children[i] = o && o->IsDerivedFrom(ClassID(Transform)) ? static_cast<TransformNode*>(static_cast<Transform*>(o)) : nullptr;
            }
            m_Father = father;
        }
    }
}
ORVAN_IMPLEMENT_SERIALIZE(Transform)
