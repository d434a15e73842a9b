/*
 * Queues objects in a temporary array and destroys them in groups. Add commits a full batch before
 * it takes the next object, and Commit reports the size to the observer, cleans up, then frees;
 * the destructor commits what is left.
 */
#include "Runtime/Objects/GameObject/DeletionBatch.h"

namespace
{
DeletionBatchObserver gObserver = nullptr;
}

void SetDeletionBatchObserver(DeletionBatchObserver observer)
{
    gObserver = observer;
}

DeletionBatch::DeletionBatch(size_t expected) : m_Objects(kMemTempAlloc)
{
    // The limit stays within 1 to 256: an expected count of 0 gives 1, and 1000 gives 256.
    m_Capacity = expected < size_t(kMaxBatchSize) ? expected : size_t(kMaxBatchSize);
    if (m_Capacity == 0)
        m_Capacity = 1;
    m_Objects.reserve(m_Capacity);
}

void DeletionBatch::Add(Object* object)
{
    if (!object)
        return;
    if (object->IsPersistent())
        if (PersistentObjectProvider* p = GetPersistentObjectProvider())
            p->MakeObjectUnpersistent(object->GetInstanceID(), true);
    if (m_Objects.size() >= m_Capacity)
    {
        Commit();
        m_Capacity = kMaxBatchSize;
    }
    m_Objects.push_back(object);
}

void DeletionBatch::Commit()
{
    if (m_Objects.empty())
        return;
    if (gObserver)
        gObserver(m_Objects.size());
    {
        ObjectTableLock lock;
        for (Object* o : m_Objects)
            o->CleanupBeforeDelete();
    }
    for (Object* o : m_Objects)
        DestroyAndFreeObject(o);
    m_Objects.clear();
}
