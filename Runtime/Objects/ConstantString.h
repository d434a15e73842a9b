#pragma once
// An immutable name held by one character pointer: either into the common block
// of type-tree names (free, never counted) or just past an 8-byte header of a
// heap block {reference count, memory label} shared between copies.
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

class ConstantString
{
public:
    ConstantString();
    ConstantString(const char* text, MemoryLabel label) : ConstantString() { assign(text, label); }
    ConstantString(const ConstantString& other);
    ConstantString& operator=(const ConstantString& other);
    ~ConstantString() { release(); }

    void assign(const char* text, MemoryLabel label);
    // Back to the empty common string.
    void release();

    const char* c_str() const { return m_Buffer; }
    bool empty() const { return m_Buffer[0] == 0; }
    // Whether the text lives in a counted heap block.
    bool owns_heap_block() const;
    // The block's reference count, 0 for common names.
    int32_t heap_reference_count() const;
    // The label the heap block was allocated with (meaningful when it owns one).
    MemoryLabel heap_label() const;

private:
    const char* m_Buffer;
};
