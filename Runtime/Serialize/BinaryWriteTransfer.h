#pragma once
// Writes a walk's values through a CachedWriter in walk order, with no field
// names and no padding except where the walk aligns.
#include <cstdint>

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

class BinaryWriteTransfer : public TransferBase
{
public:
    static constexpr bool kIsWriting = true;

    explicit BinaryWriteTransfer(uint32_t flags = 0) : TransferBase(flags) {}

    CachedWriter& GetCachedWriter() { return m_Cache; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0);

    template <class T>
    void TransferBasic(const T& value) { m_Cache.Write(value); }

    template <MemoryLabel L>
    void TransferString(core::basic_string<L>& s)
    {
        const int32_t length = static_cast<int32_t>(s.size());
        m_Cache.Write(length);
        m_Cache.Write(s.data(), s.size());
    }

    template <class T>
    void TransferPPtr(PPtr<T>& reference) { TransferInstanceID(reference.GetInstanceID()); }
    void TransferInstanceID(InstanceID id)
    {
        if (NeedsInstanceIDRemapping())
        {
            const LocalSerializedObjectIdentifier local = InstanceIDToFileAndLocalID(id);
            m_Cache.Write(local.localSerializedFileIndex);
            m_Cache.Write(local.localIdentifierInFile);
        }
        else
        {
            m_Cache.Write(static_cast<int32_t>(id));
            m_Cache.Write(static_cast<int64_t>(0));
        }
    }

    void Align() { m_Cache.Align4(); }

    void TransferTypelessDataHeader(int32_t& count, const char* /*name*/, uint32_t /*metaFlags*/ = 0) { m_Cache.Write(count); }
    void TransferTypelessData(int32_t count, const void* data)
    {
        if (count > 0 && data)
            m_Cache.Write(data, static_cast<size_t>(count));
        Align();
    }

private:
    template <class C>
    void TransferArray(C& container)
    {
        const int32_t count = static_cast<int32_t>(container.size());
        m_Cache.Write(count);
        typedef typename SerializeTraits<C>::value_type Element;
        if constexpr (sizeof(Element) == 1 && SerializeTraits<Element>::kKind == SerializeKind::Basic)
            m_Cache.Write(container.data(), container.size());
        else
            for (Element& e : container)
                Transfer(e, "data");
    }

    CachedWriter m_Cache;
};

template <class T>
void BinaryWriteTransfer::Transfer(T& data, const char*, uint32_t)
{
    typedef SerializeTraits<T> Traits;
    if constexpr (Traits::kKind == SerializeKind::Basic)
        m_Cache.Write(data);
    else if constexpr (Traits::kKind == SerializeKind::String)
    {
        TransferString(data);
        Align();
    }
    else if constexpr (Traits::kKind == SerializeKind::Array)
        TransferArray(data);
    else if constexpr (Traits::kKind == SerializeKind::Map)
    {
        m_Cache.Write(static_cast<int32_t>(data.size()));
        for (auto& entry : data)
        {
            typename Traits::value_type pair(entry.first, entry.second);
            Transfer(pair, "data");
        }
    }
    else if constexpr (Traits::kKind == SerializeKind::PPtr)
        TransferPPtr(data);
    else if constexpr (Traits::kKind == SerializeKind::Pair)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else
        data.Transfer(*this);
}
