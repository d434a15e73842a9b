/*
 * Carries records to bytes and back for the animation cases. The write helpers return a byte array
 * in native or swapped order; the read helpers fill a record from such bytes, either in plain
 * field order or guided by a type tree built from a record. The round-trip check chains them all
 * and compares bytes at the end. Callers pass the allocator that supplies memory for a record's
 * pointed-to parts, and it has to live as long as the record does.
 */
#pragma once
// Stream helpers for blob records: write, plain and swapped reads, type trees
// and reads by stored tree, all through the real back ends and an allocator.
#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/Memory.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"

namespace rozezaz_test
{
// Writes the other byte order: what a machine of that order would have stored.
class SwappedWriteTransfer : public TransferBase
{
public:
    static constexpr bool kIsWriting = true;
    explicit SwappedWriteTransfer(dynamic_array<uint8_t>& out) : m_Out(out) {}

    template <class T>
    void Transfer(T& data, const char* = nullptr, uint32_t = 0)
    {
        typedef SerializeTraits<T> Traits;
        if constexpr (Traits::kKind == SerializeKind::Basic)
        {
            // Swaps a copy, so the record being written keeps its value. A 32-bit 1 becomes the
            // bytes 0, 0, 0, 1 on a little-endian machine.
            const T swapped = SwapBytes(data);
            const uint8_t* b = reinterpret_cast<const uint8_t*>(&swapped);
            m_Out.insert(m_Out.end(), b, b + sizeof(T));
        }
        else if constexpr (Traits::kKind == SerializeKind::Array)
        {
            // Counts are stored as 32-bit integers and go through Transfer, so they are swapped as
            // well.
            int32_t count = static_cast<int32_t>(data.size());
            Transfer(count);
            for (auto& e : data)
                Transfer(e);
        }
        else if constexpr (Traits::kKind == SerializeKind::Map)
        {
            int32_t count = static_cast<int32_t>(data.size());
            Transfer(count);
            for (auto& e : data)
            {
                // A map's key is const, and Transfer takes a non-const reference, hence the copy.
                auto first = e.first;
                Transfer(first);
                Transfer(e.second);
            }
        }
        else if constexpr (Traits::kKind == SerializeKind::String)
        {
            int32_t count = static_cast<int32_t>(data.size());
            Transfer(count);
            // Characters are single bytes and need no swapping. A string of 5 takes 4 + 5 = 9
            // bytes and is padded to 12.
            m_Out.insert(m_Out.end(), data.begin(), data.end());
            Align();
        }
        else
            data.Transfer(*this);
    }
    // Pads by the size of the whole output, which is right as long as the output started out
    // empty.
    void Align()
    {
        while (m_Out.size() % 4)
            m_Out.push_back(0);
    }

private:
    dynamic_array<uint8_t>& m_Out;
};

// Calls the value's own Transfer, so the bytes start with its first field, without any header. The
// value is not const because writing may fill in its null parts.
template <class T>
dynamic_array<uint8_t> Write(T& value, rozezaz::memory::Allocator* allocator)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    MemoryCacheWriter sink(data);
    BinaryWriteTransfer transfer;
    transfer.SetBlobAllocator(allocator);
    transfer.GetCachedWriter().InitWrite(sink);
    value.Transfer(transfer);
    // Has to come before data is returned, so that what the cached writer still holds reaches the
    // sink.
    transfer.GetCachedWriter().CompleteWriting();
    return data;
}

template <class T>
dynamic_array<uint8_t> WriteSwapped(T& value, rozezaz::memory::Allocator* allocator)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    SwappedWriteTransfer transfer(data);
    transfer.SetBlobAllocator(allocator);
    value.Transfer(transfer);
    return data;
}

// Answers whether the reader stayed healthy.
template <class Reader, class T>
bool Read(T& value, const dynamic_array<uint8_t>& data, rozezaz::memory::Allocator* allocator)
{
    MemoryCacheReader source(data);
    Reader transfer;
    transfer.SetBlobAllocator(allocator);
    transfer.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(data.size()));
    value.Transfer(transfer);
    // The error state is taken before End() closes the reader.
    const bool ok = !transfer.GetCachedReader().HasError();
    transfer.GetCachedReader().End();
    return ok;
}

// Describes the value's layout as it stands. The tree is cleared first, so one tree can serve
// several calls.
template <class T>
void Tree(T& value, const char* typeName, TypeTree& tree)
{
    tree.Clear();
    TypeTreeBuildTransfer transfer(tree, 0, &value, sizeof(T));
    transfer.TransferRoot(value, typeName);
}

template <class T>
bool ReadByTree(T& value, const char* typeName, const dynamic_array<uint8_t>& data, const TypeTree& stored, rozezaz::memory::Allocator* allocator)
{
    MemoryCacheReader source(data);
    TypeTreeReadTransfer transfer;
    transfer.SetBlobAllocator(allocator);
    CachedReader& reader = transfer.SetupReadTypeTree(stored.Root(), 0, static_cast<uint32_t>(data.size()), 0, kMemTempAlloc);
    // The reader returned by the setup belongs to the transfer. It needs its data source before
    // TransferRoot starts to read.
    reader.InitRead(source, 0, static_cast<int64_t>(data.size()));
    transfer.TransferRoot(value, typeName);
    const bool ok = !reader.HasError();
    reader.End();
    return ok;
}

// Index of the first node with this field name below the root, or -1.
inline int FindNode(const TypeTree& tree, const char* name)
{
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        if (std::strcmp(tree.GetFieldName(i), name) == 0)
            return static_cast<int>(i);
    return -1;
}

inline bool SameBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
{
    // Two empty arrays are equal, and the size test keeps memcmp away from pointers that may be
    // null.
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Writes, reads back through all three readers into fresh records, and checks
// that each copy writes the same bytes. The write gives null parts default
// targets from the value's own allocator, which must outlive the value.
template <class T>
void ExpectRoundTrips(T& value, const char* typeName, rozezaz::memory::Allocator& source)
{
    // This write comes first on purpose: it fills the value's null parts, so the swapped write and
    // the tree below see the completed record.
    const dynamic_array<uint8_t> bytes = Write(value, &source);
    const dynamic_array<uint8_t> swapped = WriteSwapped(value, &source);
    // A fatal check leaves just this function, and the calling case goes on.
    ASSERT_EQ(bytes.size(), swapped.size());
    TypeTree tree;
    Tree(value, typeName, tree);
    {
        // Declared before copy, so it is destroyed after it. Each reader gets an allocator of its
        // own, and no copy can borrow memory from another.
        rozezaz::memory::ChainedAllocator a;
        T copy;
        ASSERT_TRUE(Read<BinaryReadTransfer>(copy, bytes, &a));
        EXPECT_TRUE(SameBytes(Write(copy, &a), bytes)) << "plain read of " << typeName;
    }
    {
        rozezaz::memory::ChainedAllocator a;
        T copy;
        ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(copy, swapped, &a));
        EXPECT_TRUE(SameBytes(Write(copy, &a), bytes)) << "swapped read of " << typeName;
    }
    {
        rozezaz::memory::ChainedAllocator a;
        T copy;
        ASSERT_TRUE(ReadByTree(copy, typeName, bytes, tree, &a));
        EXPECT_TRUE(SameBytes(Write(copy, &a), bytes)) << "read by stored tree of " << typeName;
    }
}
} // namespace rozezaz_test
