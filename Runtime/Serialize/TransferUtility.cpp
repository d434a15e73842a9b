#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, uint32_t flags)
{
    data.clear_dealloc();
    MemoryCacheWriter sink(data);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(sink);
    object.TransferWrite(transfer);
    const int64_t written = transfer.GetCachedWriter().GetPosition();
    if (!transfer.GetCachedWriter().CompleteWriting() || written != static_cast<int64_t>(data.size()))
        ErrorString("Error while writing serialized data.");
}

namespace
{
template <class Transfer>
bool ReadWith(Object& object, const dynamic_array<uint8_t>& data, uint32_t flags, void (Object::*read)(Transfer&))
{
    MemoryCacheReader source(data);
    Transfer transfer(flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(data.size()));
    (object.*read)(transfer);
    const bool damaged = transfer.GetCachedReader().HasError();
    const int64_t end = transfer.GetCachedReader().End();
    if (damaged || end > static_cast<int64_t>(data.size()))
    {
        ErrorString("Error while reading serialized data.");
        return false;
    }
    return true;
}
} // namespace

bool ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& data, uint32_t flags)
{
    return ReadWith<BinaryReadTransfer>(object, data, flags, &Object::TransferRead);
}

bool ReadObjectFromVectorSwapped(Object& object, const dynamic_array<uint8_t>& data, uint32_t flags)
{
    return ReadWith<SwappedBinaryReadTransfer>(object, data, flags, &Object::TransferReadSwapped);
}

bool ReadObjectFromVectorByTypeTree(Object& object, const dynamic_array<uint8_t>& data, const TypeTree& storedTree, uint32_t flags)
{
    MemoryCacheReader source(data);
    TypeTreeReadTransfer transfer;
    CachedReader& reader = transfer.SetupReadTypeTree(storedTree.Root(), 0, static_cast<uint32_t>(data.size()), flags, object.GetMemoryLabel());
    reader.InitRead(source, 0, static_cast<int64_t>(data.size()));
    object.TransferReadByTypeTree(transfer);
    const bool damaged = reader.HasError();
    const int64_t end = reader.End();
    if (damaged || end > static_cast<int64_t>(data.size()))
    {
        ErrorString("Error while reading serialized data.");
        return false;
    }
    return true;
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Clear();
    // Most classes' walks fit: the arrays start there instead of doubling up from one node.
    tree.Reserve(128, 1024);
    const ClassInfo* info = FindClassInfo(object.GetClassID());
    TypeTreeBuildTransfer transfer(tree, flags, &object, info ? static_cast<size_t>(info->size) : 0);
    object.TransferTypeTree(transfer);
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetStoredClassID() != destination.GetStoredClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    if (source.IsScriptComponent())
    {
        TypeTree a(kMemTempAlloc), b(kMemTempAlloc);
        GenerateTypeTree(source, a, kIgnoreOwnerReference);
        GenerateTypeTree(destination, b, kIgnoreOwnerReference);
        if (!TypeTreeEquals(a, b))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToVector(source, buffer, kIgnoreOwnerReference);
    ReadObjectFromVector(destination, buffer, kIgnoreOwnerReference);
    destination.CheckConsistency();
    destination.AwakeAfterLoad(kDefaultAwakeFromLoad);
}

InstanceID IDCollectorFunctor::GenerateInstanceID(InstanceID id, uint32_t metaFlags)
{
    if ((metaFlags & kStrongReferenceFlag) == 0)
        return id;
    Object* object = ResolveInstanceID(id);
    if (object && m_Output.insert(id).second)
        m_Pending.push_back(object);
    return id;
}

void IDCollectorFunctor::Run()
{
    while (!m_Pending.empty())
    {
        Object* object = m_Pending.back();
        m_Pending.pop_back();
        PPtrRemapTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        object->TransferRemap(transfer);
    }
}

void CollectStronglyReferencedObjects(Object& object, std::set<InstanceID>& result)
{
    IDCollectorFunctor collector(result);
    collector.GenerateInstanceID(object.GetInstanceID(), kStrongReferenceFlag);
    collector.Run();
}
