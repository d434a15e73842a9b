#pragma once
// The head every transfer back end starts with: transfer flags, user data and
// the memory label of the object being transferred.
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace rozezaz { namespace memory { class Allocator; } }

class TransferBase
{
public:
    explicit TransferBase(uint32_t flags = 0, MemoryLabel label = static_cast<MemoryLabel>(0))
        : m_Flags(flags), m_UserData(nullptr), m_MemLabel(static_cast<uint32_t>(label))
    {
    }

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    MemoryLabel GetMemoryLabel() const { return static_cast<MemoryLabel>(m_MemLabel); }
    void SetMemoryLabel(MemoryLabel label) { m_MemLabel = static_cast<uint32_t>(label); }

    // Where blob parts created by the walk (offset-pointer targets, blob arrays)
    // are allocated; the blob's owner sets it before the transfer.
    rozezaz::memory::Allocator* GetBlobAllocator() const { return m_BlobAllocator; }
    void SetBlobAllocator(rozezaz::memory::Allocator* allocator) { m_BlobAllocator = allocator; }

    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool IgnoresOwnerReference() const { return (m_Flags & kIgnoreOwnerReference) != 0; }
    bool ConvertsEndianess() const { return (m_Flags & kSwapEndianess) != 0; }

    // What a back end is, for walks that branch with `if constexpr`.
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapping = false;
    static constexpr bool kIsTypeTreeBuilding = false;
    static constexpr bool kIsReadingByTypeTree = false;
    static constexpr bool kIsSwapping = false;
    static constexpr bool kIsJson = false;

    // Versions: the byte-stream back ends only ever read the layout they write.
    void SetVersion(int version) { m_Version = version; }
    bool IsCurrentVersion() const { return true; }
    bool StoredVersionIs(int version) const { return version == m_Version; }
    bool StoredVersionAtMost(int version) const { return m_Version <= version; }

protected:
    uint32_t m_Flags;
    void* m_UserData;
    uint32_t m_MemLabel;
    int m_Version = 1;
    rozezaz::memory::Allocator* m_BlobAllocator = nullptr;
};
