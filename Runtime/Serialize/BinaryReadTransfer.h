/*
 * Turns a stream back into values by running the same walk over an object that wrote it. Transfer
 * picks the route at compile time from the type's SerializeKind; a type of no listed kind walks
 * its own fields by calling back with the reader. Names and flags are ignored, so the order and
 * types of the calls alone decide which bytes go where. Errors are kept in the CachedReader and
 * are not thrown, so loops poll it and stop early.
 */
#pragma once
// Reads a walk's values back through a CachedReader, in the machine's byte order
// (BinaryReadTransfer) or the other one (SwappedBinaryReadTransfer).
//
// Counts and lengths read from the data are checked before anything is sized:
// a negative one, or one that needs more bytes than the reader's window still
// holds, is reported as a corrupted stream (error flag set) and the container is
// left empty.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

// Reverses the bytes of a value: 0x01020304 becomes 0x04030201. Copying through a byte array lets
// floating-point types take the same path as integers; T must be trivially copyable.
template <class T>
inline T SwapBytes(T value)
{
    if constexpr (sizeof(T) == 1)
        return value;
    else
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // Stops at the middle, since going on would swap every pair back.
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
        {
            const unsigned char t = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = t;
        }
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
}

// Derived is the concrete reader. Nested values go through Self().Transfer, so fields at any depth
// see that type and not this base.
template <class Derived, bool kSwap>
class BasicBinaryReadTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsSwapping = kSwap;

    explicit BasicBinaryReadTransfer(uint32_t flags = 0, MemoryLabel label = static_cast<MemoryLabel>(0)) : TransferBase(flags, label) {}

    CachedReader& GetCachedReader() { return m_Cache; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0);

    template <class T>
    void TransferBasic(T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // A stored byte other than 0 or 1 is still read as a bool, never copied into one.
            uint8_t byte = 0;
            // A single byte has no order, so this branch serves both readers.
            m_Cache.Read(byte);
            value = byte != 0;
        }
        else
        {
            m_Cache.Read(value);
            if constexpr (kSwap)
                value = SwapBytes(value);
        }
    }

    // Reads a count and checks it against the bytes left: false (and the reader's
    // error flag set) for one that cannot be right.
    bool ReadCount(int32_t& count, size_t minElementSize)
    {
        TransferBasic(count);
        // After a failed read the count means nothing; it is zeroed so that no caller sizes a
        // container by it.
        if (m_Cache.HasError())
        {
            count = 0;
            return false;
        }
        const int64_t left = m_Cache.GetBytesLeftInWindow();
        // Dividing keeps the test free of overflow: with 10 bytes left and elements of at least 4,
        // 10 / 4 is 2, so a count of 2 passes and 3 is refused. The minimum size must not be zero.
        if (count < 0 || static_cast<int64_t>(count) > left / static_cast<int64_t>(minElementSize))
        {
            // Reported as a read past the window, as any other damage of the stream.
            m_Cache.CheckRange(m_Cache.GetPosition(), count < 0 ? -1 : static_cast<int64_t>(count) * static_cast<int64_t>(minElementSize));
            count = 0;
            return false;
        }
        return true;
    }

    // Reads the length and the characters but not the padding after them; Transfer aligns once
    // this returns.
    template <MemoryLabel L>
    void TransferString(core::basic_string<L>& s)
    {
        int32_t length = 0;
        if (!ReadCount(length, 1))
        {
            s.clear();
            return;
        }
        // The length has already been checked against the bytes left, so a damaged one cannot
        // cause a huge allocation here.
        s.resize(static_cast<size_t>(length), '\x01');
        if (length != 0)
            ReadBytes(s.data(), static_cast<size_t>(length));
    }

    void ReadBytes(void* destination, size_t n) { m_Cache.Read(destination, n); }

    template <class T>
    void TransferPPtr(PPtr<T>& reference)
    {
        InstanceID id = 0;
        TransferInstanceID(id);
        reference.SetInstanceID(id);
    }
    // Takes 12 bytes from the stream, a 4-byte file index and an 8-byte object ID. Both are read
    // even without remapping, where the first is the instance ID itself and the second is dropped,
    // so the position afterwards is the same.
    void TransferInstanceID(InstanceID& id)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        TransferBasic(fileID);
        TransferBasic(pathID);
        if (NeedsInstanceIDRemapping())
        {
            LocalSerializedObjectIdentifier local;
            local.localSerializedFileIndex = fileID;
            local.localIdentifierInFile = pathID;
            id = FileAndLocalIDToInstanceID(local);
        }
        else
            id = fileID;
    }

    void Align() { m_Cache.Align4(); }

    // Gives the caller the byte count, so that it can size its buffer before it passes both to
    // TransferTypelessData.
    void TransferTypelessDataHeader(int32_t& count, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        if (!ReadCount(count, 1))
            count = 0;
    }
    // A null destination skips the bytes.
    void TransferTypelessData(int32_t count, void* data)
    {
        if (count <= 0)
            return;
        if (data)
            m_Cache.Read(data, static_cast<size_t>(count));
        else
            m_Cache.Skip(count);
        // Done after a skip as well, so both ways leave the reader at the same place.
        Align();
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }

    template <class C>
    void TransferArray(C& container)
    {
        typedef SerializeTraits<C> Traits;
        typedef typename Traits::value_type Element;
        int32_t count = 0;
        // The check uses the smallest possible encoding of an element. Elements that turn out
        // larger can still run past the end, which the loop below catches.
        if (!ReadCount(count, MinEncodedSize<Element>()))
        {
            Traits::ResizeForRead(container, 0, GetMemoryLabel());
            return;
        }
        Traits::ResizeForRead(container, static_cast<size_t>(count), GetMemoryLabel());
        // One-byte elements are read as a block, which needs the container's storage to be
        // contiguous. Wider basic types go one by one through Transfer, as does everything in the
        // swapping reader.
        if constexpr (!kSwap && sizeof(Element) == 1 && SerializeTraits<Element>::kKind == SerializeKind::Basic)
        {
            if (count)
            {
                ReadBytes(container.data(), static_cast<size_t>(count));
                if constexpr (std::is_same_v<Element, bool>)
                {
                    // Turns any non-zero byte into 1, so a stored 7 becomes true. The work is done
                    // on bytes because a bool must not be looked at while it holds another
                    // pattern.
                    unsigned char* bytes = reinterpret_cast<unsigned char*>(container.data());
                    for (int32_t i = 0; i < count; ++i)
                        bytes[i] = bytes[i] != 0;
                }
            }
        }
        else
            for (Element& e : container)
            {
                Self().Transfer(e, "data");
                // Stops at the first error rather than running through the remaining elements of a
                // damaged stream. The container keeps its full size.
                if (m_Cache.HasError())
                    break;
            }
    }

protected:
    CachedReader m_Cache;
};

template <class Derived, bool kSwap>
template <class T>
void BasicBinaryReadTransfer<Derived, kSwap>::Transfer(T& data, const char*, uint32_t)
{
    typedef SerializeTraits<T> Traits;
    if constexpr (Traits::kKind == SerializeKind::Basic)
        TransferBasic(data);
    else if constexpr (Traits::kKind == SerializeKind::String)
    {
        TransferString(data);
        // Strings are padded to four bytes: from an aligned start, a length of 5 takes 4 + 5 = 9
        // bytes and the next value begins at 12.
        Align();
    }
    else if constexpr (Traits::kKind == SerializeKind::Array)
        TransferArray(data);
    else if constexpr (Traits::kKind == SerializeKind::Map)
    {
        typedef typename Traits::value_type Pair;
        int32_t count = 0;
        // Cleared before the count is read, so a refused count leaves an empty map and not the old
        // entries.
        data.clear();
        if (!ReadCount(count, MinEncodedSize<Pair>()))
            return;
        // The error flag is tested before each entry, which ends the loop early when an entry runs
        // past the data.
        for (int32_t i = 0; i < count && !m_Cache.HasError(); ++i)
        {
            Pair pair{};
            Self().Transfer(pair, "data");
            data.insert(std::move(pair));
        }
    }
    else if constexpr (Traits::kKind == SerializeKind::PPtr)
        TransferPPtr(data);
    else if constexpr (Traits::kKind == SerializeKind::Pair)
    {
        // The two halves have to be read in the order they are stored, the first before the
        // second.
        Self().Transfer(data.first, "first");
        Self().Transfer(data.second, "second");
    }
    else
        data.Transfer(Self());
}

// Takes values as they lie in the stream, which also allows the block read of one-byte arrays.
class BinaryReadTransfer : public BasicBinaryReadTransfer<BinaryReadTransfer, false>
{
public:
    using BasicBinaryReadTransfer::BasicBinaryReadTransfer;
};

// Swaps each basic value as it is read. Counts, lengths and the two parts of a reference are
// included, because they go through TransferBasic too.
class SwappedBinaryReadTransfer : public BasicBinaryReadTransfer<SwappedBinaryReadTransfer, true>
{
public:
    using BasicBinaryReadTransfer::BasicBinaryReadTransfer;
};
