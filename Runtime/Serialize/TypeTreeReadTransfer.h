#pragma once
// Reads an object whose bytes were written with a layout that may differ from
// the current one, by matching the walk's field names against the stored type
// tree. Missing fields keep their values; fields of another type go through a
// registered conversion or keep their values.
//
// BeginField answers 0 (absent, nothing opened), 2 (same type, fixed size, no
// alignment inside: array elements may be read by stride), 1 (same type or
// forced, variable size or aligned) or -1 (another type; the conversion, or
// null, is stored in the place given). Every answer but 0 is closed with EndField.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class TypeTreeReadTransfer;
typedef bool (*ConversionFunction)(void* data, TypeTreeReadTransfer& transfer);

class TypeTreeReadTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsReadingByTypeTree = true;

    TypeTreeReadTransfer();
    TypeTreeReadTransfer(const TypeTreeReadTransfer&) = delete;
    TypeTreeReadTransfer& operator=(const TypeTreeReadTransfer&) = delete;

    // The caller then binds the reader: InitRead(source, basePosition, dataSize).
    CachedReader& SetupReadTypeTree(TypeTreeIterator storedRoot, uint32_t basePosition, uint32_t dataSize, uint32_t flags, MemoryLabel label);
    CachedReader& GetCachedReader() { return m_Cache; }

    int BeginField(const char* name, const char* expectedType, ConversionFunction* place, bool forceDirect);
    void EndField();
    bool BeginArrayField(const char* name, const char* expectedType, int32_t& count);
    void EndArrayField();

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool StoredVersionIs(int version) const;
    bool StoredVersionAtMost(int version) const;
    void OverrideCurrentTypeName(const char* typeName);
    bool DidReadLastField() const { return m_DidReadLastField; }

    // The open field: its stored node and the stream position of its data.
    TypeTreeIterator GetActiveNode() const { return m_Entries.empty() ? TypeTreeIterator() : m_Entries.back().node; }
    uint32_t GetActivePosition() const { return m_Entries.empty() ? m_BasePosition : m_Entries.back().position; }
    uint32_t GetEndPosition() const { return m_BasePosition + m_DataSize; }

    // A basic value at the open field's position, swapped under kSwapEndianess.
    template <class T>
    void ReadDirect(T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte = 0;
            m_Cache.ReadAt(byte, static_cast<int64_t>(GetActivePosition()));
            value = byte != 0;
        }
        else
        {
            m_Cache.ReadAt(value, static_cast<int64_t>(GetActivePosition()));
            if (ConvertsEndianess())
                value = SwapBytes(value);
        }
    }
    // A value of another stored type at the open field, for conversions.
    template <class T>
    T ReadStoredValue()
    {
        T value{};
        ReadDirect(value);
        return value;
    }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0);
    template <class T>
    void TransferRoot(T& object, const char* typeName)
    {
        ConversionFunction conversion = nullptr;
        const int r = BeginField("Base", typeName, &conversion, true);
        if (r == 0)
            return;
        if (r > 0)
            object.Transfer(*this);
        else if (conversion)
            conversion(&object, *this);
        EndField();
    }

    template <MemoryLabel L>
    void TransferString(core::basic_string<L>& s);

    void Align() {}
    void TransferTypelessDataHeader(int32_t& count, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessData(int32_t count, void* data);

private:
    struct Entry
    {
        TypeTreeIterator node;
        const char* expectedType;
        uint32_t position;
        int32_t expectedVersion;
        uint32_t lastChildPosition;
        TypeTreeIterator lastChild;
    };
    struct ArrayEntry
    {
        int32_t nextIndex;
        int32_t rememberedPosition;
        int32_t rememberedIndex;
    };

    template <class T>
    void ReadBody(T& data);
    template <class C>
    void ReadArrayBody(C& container);
    template <class Element, class Visit>
    void ReadElements(int32_t count, Visit&& visit);

    // Steps over a stored node's data; false once the stream cannot be right.
    bool StepOver(TypeTreeIterator node, uint32_t& position);
    bool StepOverElements(TypeTreeIterator element, int32_t count, uint32_t& position);
    int32_t ReadStoredCount(uint32_t position);
    bool CountFits(int32_t count, uint32_t position, int32_t elementSize);
    // The fewest bytes of one stored element, at least 1.
    static int32_t ElementMinSize(TypeTreeIterator element);
    bool MatchesName(TypeTreeIterator node, const char* name) const;
    bool MatchesRename(TypeTreeIterator node, const char* parentType, const char* name) const;
    // Places the open element field at element index of the array being read.
    void PlaceElement(uint32_t position);

    CachedReader m_Cache;
    uint32_t m_BasePosition = 0;
    uint32_t m_DataSize = 0;
    TypeTreeIterator m_StoredRoot;
    dynamic_array<Entry> m_Entries;
    dynamic_array<ArrayEntry> m_Arrays;
    bool m_DidReadLastField = false;
};

template <class T>
void TypeTreeReadTransfer::Transfer(T& data, const char* name, uint32_t)
{
    typedef SerializeTraits<T> Traits;
    // Records, containers, references and pairs accept any stored type: their
    // own reads match the children by name.
    constexpr bool force = Traits::kKind != SerializeKind::Basic;
    ConversionFunction conversion = nullptr;
    const int r = BeginField(name, Traits::GetTypeString(), &conversion, force);
    if (r == 0)
        return;
    if (r > 0)
        ReadBody(data);
    else if (conversion)
        conversion(&data, *this);
    EndField();
}

template <class T>
void TypeTreeReadTransfer::ReadBody(T& data)
{
    typedef SerializeTraits<T> Traits;
    if constexpr (Traits::kKind == SerializeKind::Basic)
        ReadDirect(data);
    else if constexpr (Traits::kKind == SerializeKind::String)
        TransferString(data);
    else if constexpr (Traits::kKind == SerializeKind::Array)
        ReadArrayBody(data);
    else if constexpr (Traits::kKind == SerializeKind::Map)
    {
        dynamic_array<typename Traits::value_type> pairs(kMemTempAlloc);
        ReadArrayBody(pairs);
        data.clear();
        for (auto& p : pairs)
            data.insert(std::move(p));
    }
    else if constexpr (Traits::kKind == SerializeKind::PPtr)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        Transfer(fileID, "m_FileID");
        Transfer(pathID, "m_PathID");
        if (NeedsInstanceIDRemapping())
        {
            LocalSerializedObjectIdentifier local;
            local.localSerializedFileIndex = fileID;
            local.localIdentifierInFile = pathID;
            data.SetInstanceID(FileAndLocalIDToInstanceID(local));
        }
        else
            data.SetInstanceID(fileID);
    }
    else if constexpr (Traits::kKind == SerializeKind::Pair)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else
        data.Transfer(*this);
}

// Elements of the open array: by stride when the stored element has a fixed
// size and no alignment, else looked up one by one.
template <class Element, class Visit>
void TypeTreeReadTransfer::ReadElements(int32_t count, Visit&& visit)
{
    if (count <= 0)
        return;
    typedef SerializeTraits<Element> Traits;
    constexpr bool force = Traits::kKind != SerializeKind::Basic;
    const int32_t savedIndex = m_Arrays.back().nextIndex;
    ConversionFunction conversion = nullptr;
    int r = BeginField("data", Traits::GetTypeString(), &conversion, force);
    if (r == 2)
    {
        const uint32_t first = GetActivePosition();
        const uint32_t stride = static_cast<uint32_t>(GetActiveNode().GetNode().byteSize);
        // The stored stride comes from the file: all elements must lie inside the data,
        // summed in 64 bits so a damaged stride cannot wrap back into it.
        const int64_t span = static_cast<int64_t>(count) * stride;
        if (static_cast<int64_t>(first) + span > static_cast<int64_t>(m_BasePosition) + m_DataSize)
        {
            m_Cache.CheckRange(first, span);
            m_Arrays.back().nextIndex = count;
            EndField();
            return;
        }
        // Bytes stored one after another (string characters) are copied in one go.
        if constexpr (requires { visit.bulk(first, count); })
            if (stride == 1)
            {
                visit.bulk(first, count);
                PlaceElement(first + static_cast<uint32_t>(count - 1));
                m_Arrays.back().nextIndex = count;
                EndField();
                return;
            }
        for (int32_t i = 0; i < count; ++i)
        {
            PlaceElement(first + static_cast<uint32_t>(i) * stride);
            visit(i);
            if (m_Cache.HasError())
                break;
        }
        m_Arrays.back().nextIndex = count;
        EndField();
        return;
    }
    if (r != 0)
        EndField();
    m_Arrays.back().nextIndex = savedIndex;
    for (int32_t i = 0; i < count && !m_Cache.HasError(); ++i)
    {
        conversion = nullptr;
        r = BeginField("data", Traits::GetTypeString(), &conversion, force);
        if (r == 0)
        {
            ++m_Arrays.back().nextIndex;
            continue;
        }
        if (r > 0)
            visit(i);
        else if (conversion)
            visit.convert(i, conversion);
        EndField();
    }
}

template <class C>
void TypeTreeReadTransfer::ReadArrayBody(C& container)
{
    typedef SerializeTraits<C> Traits;
    typedef typename Traits::value_type Element;
    int32_t count = static_cast<int32_t>(container.size());
    if (!BeginArrayField("Array", "Array", count))
        return;
    // The stored element bounds the count: the bytes read are laid out as stored.
    if (!CountFits(count, GetActivePosition(), ElementMinSize(GetActiveNode().FirstChild().Next())))
    {
        Traits::ResizeForRead(container, 0, GetMemoryLabel());
        EndArrayField();
        return;
    }
    Traits::ResizeForRead(container, static_cast<size_t>(count), GetMemoryLabel());
    struct Visitor
    {
        TypeTreeReadTransfer& t;
        C& c;
        void operator()(int32_t i) { t.ReadBody(c[static_cast<size_t>(i)]); }
        void convert(int32_t i, ConversionFunction f) { f(&c[static_cast<size_t>(i)], t); }
    } visitor{*this, container};
    ReadElements<Element>(count, visitor);
    EndArrayField();
}

template <MemoryLabel L>
void TypeTreeReadTransfer::TransferString(core::basic_string<L>& s)
{
    int32_t size = static_cast<int32_t>(s.size());
    if (!BeginArrayField("Array", "Array", size))
        return;
    if (!CountFits(size, GetActivePosition(), 1))
    {
        s.clear();
        EndArrayField();
        return;
    }
    s.resize(static_cast<size_t>(size), '\x01');
    struct Visitor
    {
        TypeTreeReadTransfer& t;
        core::basic_string<L>& s;
        void operator()(int32_t i)
        {
            char c = 0;
            t.m_Cache.ReadAt(c, static_cast<int64_t>(t.GetActivePosition()));
            s[static_cast<size_t>(i)] = c;
        }
        void convert(int32_t i, ConversionFunction f) { f(&s[static_cast<size_t>(i)], t); }
        void bulk(uint32_t first, int32_t count)
        {
            t.m_Cache.SetPosition(static_cast<int64_t>(first));
            t.m_Cache.Read(s.data(), static_cast<size_t>(count));
        }
    } visitor{*this, s};
    ReadElements<char>(size, visitor);
    EndArrayField();
}

template <class T>
void TransferReadByTypeTreeOf(T& object, TypeTreeReadTransfer& transfer, const char* typeName)
{
    transfer.TransferRoot(object, typeName);
}
