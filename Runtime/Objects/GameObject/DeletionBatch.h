#pragma once
// Objects deleted together: up to 256 per batch; a batch is cleaned up under the
// object-table lock and then destroyed and freed in the order of addition.
#include <cstddef>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/BaseObject.h"

class DeletionBatch
{
public:
    enum { kMaxBatchSize = 256 };
    explicit DeletionBatch(size_t expected);
    ~DeletionBatch() { Commit(); }
    DeletionBatch(const DeletionBatch&) = delete;
    DeletionBatch& operator=(const DeletionBatch&) = delete;

    void Add(Object* object);
    void Commit();

private:
    dynamic_array<Object*> m_Objects;
    size_t m_Capacity;
};

// Told the size of every committed batch (tests and diagnostics).
typedef void (*DeletionBatchObserver)(size_t count);
void SetDeletionBatchObserver(DeletionBatchObserver observer);
