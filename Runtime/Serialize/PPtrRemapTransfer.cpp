/*
 * Remaps references held as raw object pointers by passing their instance IDs, 0 for null, through
 * the same functor and meta flags as the other references of the walk.
 */
#include "Runtime/Serialize/PPtrRemapTransfer.h"

PPtrRemapTransfer::PPtrRemapTransfer(uint32_t flags, bool writeBack)
    : TransferBase(flags), m_MetaFlagStack(kMemTempAlloc), m_WriteBack(writeBack)
{
    m_MetaFlagStack.reserve(4);
    // This base entry stays below every matched push, so PopMetaFlags still has a value to
    // restore.
    m_MetaFlagStack.push_back(0);
}

void PPtrRemapTransfer::RemapObjectPointer(Object*& object, uint32_t metaFlags)
{
    if (metaFlags)
        PushMetaFlags(metaFlags);
    const InstanceID id = object ? object->GetInstanceID() : 0;
    const InstanceID result = m_Functor ? m_Functor->GenerateInstanceID(id, m_CurrentMetaFlags) : id;
    // Without write-back the functor still sees the ID, but its answer is dropped and the pointer
    // stays.
    if (m_WriteBack)
        object = ResolveInstanceID(result);
    if (metaFlags)
        PopMetaFlags();
}
