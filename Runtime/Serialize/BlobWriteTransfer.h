#pragma once
// Writes a blob record, with everything it reaches through offset pointers and
// blob arrays, as one relocatable image (BlobWriteTransfer), and measures that
// image without writing it (BlobSizeTransfer).
//
// Layout: the top record ("Base") whole at the start; every record reserved whole
// at the next multiple of its alignment at the image's end, then its fields in
// order. An offset pointer is a slot holding the distance to its target (0 for
// null); the target is appended when the slot is written and written at once, so
// the image is laid out depth first. A blob array is its count, then a slot whose
// target is the element block. Field places follow the natural alignment of each
// field, a slot being as wide as an offset; with 64-bit offsets that is the
// machine's own layout, so a native image can be read in place and copied as bytes.
//
// Options, fixed at creation: 32-bit offsets (an image for a 32-bit reader), byte
// swapping of multi-byte values (an image for the other byte order), and sharing
// of an array whose bytes were already written. A shared array can be reached
// from two slots, so only images that are never written through may share.
//
// Offset pointers and blob array proxies are known by their types: an offset
// pointer has `kIsBlobOffsetPtr`, `value_type` and Get(); a blob array proxy
// `kIsBlobArray`, `value_type`, CountField() and DataField().
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/TransferBase.h"

namespace blobimage_detail
{
template <class T>
concept OffsetPointer = requires { T::kIsBlobOffsetPtr; };
template <class T>
concept ArrayProxy = requires { T::kIsBlobArray; };
template <class T>
constexpr bool kIsBasic = SerializeTraits<T>::kKind == SerializeKind::Basic;
template <class>
constexpr bool kUnsupported = false;

inline int64_t AlignUp(int64_t value, int64_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) & ~(alignment - 1);
}

// A record's size and alignment in the image, and whether it holds offsets.
struct Layout
{
    int64_t size = 0;
    int64_t alignment = 1;
    bool holdsOffsets = false;
};

template <class T>
Layout Measure(T& data, int64_t width);

// Walks one record's own fields (not their targets) to place them.
class LayoutTransfer : public TransferBase
{
public:
    static constexpr bool kIsBlobImage = true;
    explicit LayoutTransfer(int64_t width) : m_Width(width) {}

    template <class T>
    void Transfer(T& data, const char* = nullptr, uint32_t = 0)
    {
        if constexpr (OffsetPointer<T>)
        {
            Place(m_Width, m_Width);
            m_HoldsOffsets = true;
        }
        else if constexpr (ArrayProxy<T>)
        {
            Transfer(data.CountField());
            Place(m_Width, m_Width);
            m_HoldsOffsets = true;
        }
        else
        {
            const Layout l = Measure(data, m_Width);
            Place(l.size, l.alignment);
            m_HoldsOffsets = m_HoldsOffsets || l.holdsOffsets;
        }
    }
    void Align() {}

    Layout Result(int64_t ownAlignment) const
    {
        // Over-aligned records (the four-lane vectors) keep their alignment.
        const int64_t alignment = ownAlignment > m_Alignment ? ownAlignment : m_Alignment;
        return Layout{AlignUp(m_End, alignment), alignment, m_HoldsOffsets};
    }

private:
    void Place(int64_t size, int64_t alignment)
    {
        m_End = AlignUp(m_End, alignment) + size;
        if (alignment > m_Alignment)
            m_Alignment = alignment;
    }

    int64_t m_Width;
    int64_t m_End = 0;
    int64_t m_Alignment = 1;
    bool m_HoldsOffsets = false;
};

template <class T>
Layout Measure(T& data, int64_t width)
{
    if constexpr (OffsetPointer<T>)
        return Layout{width, width, true};
    else if constexpr (kIsBasic<T>)
        return Layout{static_cast<int64_t>(sizeof(T)), static_cast<int64_t>(sizeof(T)), false};
    else if constexpr (SerializeTraits<T>::kKind == SerializeKind::Struct)
    {
        LayoutTransfer layout(width);
        data.Transfer(layout);
        return layout.Result(alignof(T) > 8 ? static_cast<int64_t>(alignof(T)) : 1);
    }
    else
        static_assert(kUnsupported<T>, "a blob image holds scalars, records, offset pointers and blob arrays");
}
} // namespace blobimage_detail

class BlobWriteTransfer : public TransferBase
{
public:
    enum Options : uint32_t
    {
        kOffsets32 = 1u << 0,
        kSwapBytes = 1u << 1,
        kShareArrays = 1u << 2,
    };
    static constexpr bool kIsBlobImage = true;

    // Empties the image; it holds the blob once WriteBase has run.
    BlobWriteTransfer(dynamic_array<uint8_t>& image, uint32_t options);

    template <class T>
    void WriteBase(T& root)
    {
        m_Image.clear();
        WriteRecord(root, blobimage_detail::Measure(root, OffsetWidth()));
    }

    template <class T>
    void Transfer(T& data, const char* name = nullptr, uint32_t metaFlags = 0);
    void Align() {}

    int64_t OffsetWidth() const { return (m_Options & kOffsets32) ? 4 : 8; }
    bool SwapsBytes() const { return (m_Options & kSwapBytes) != 0; }
    bool SharesArrays() const { return (m_Options & kShareArrays) != 0; }
    BlobWriter& GetWriter() { return m_Writer; }
    dynamic_array<uint8_t>& GetImage() { return m_Image; }

    // One scalar at the write position, byte-swapped when the writer swaps.
    template <class T>
    void WriteScalar(const T& value)
    {
        m_Writer.AlignWritePosition(sizeof(T));
        CheckPlace(&value);
        T v = value;
        if (SwapsBytes() && sizeof(T) > 1)
            SwapInPlace(&v, sizeof(T));
        m_Writer.WriteData(&v, sizeof(T), sizeof(T));
    }

private:
    template <class T>
    void WriteRecord(T& record, const blobimage_detail::Layout& layout)
    {
        m_Writer.PushAllocation(layout.size, &record, layout.alignment);
        if constexpr (blobimage_detail::kIsBasic<T>)
            WriteScalar(record);
        else
            record.Transfer(*this);
        m_Writer.PopAllocation();
    }

    template <class Count, class Slot>
    void WriteArray(Count count, Slot& slot);

    // With 64-bit offsets the image keeps the machine's layout: a field whose place
    // in its record differs from its place in memory means a walk that skips or
    // reorders fields, and an image that would not read in place.
    void CheckPlace(const void* field);
    static void SwapInPlace(void* bytes, size_t size);
    // Points the slot at an earlier copy of the array just written and drops it.
    void ShareArray(const BlobPlacement& placement, int64_t size, int64_t alignment);

    dynamic_array<uint8_t>& m_Image;
    uint32_t m_Options;
    BlobWriter m_Writer;
};

// The element block of a blob array of 32-bit integers, at a 4-byte boundary,
// each value swapped when the writer swaps; an empty array writes nothing. The
// count and the slot belong to the owning record.
void BlobWriteInt32Array(BlobWriteTransfer& transfer, const int32_t* values, uint32_t count);

template <class T>
void BlobWriteTransfer::Transfer(T& data, const char*, uint32_t)
{
    if constexpr (blobimage_detail::OffsetPointer<T>)
    {
        typedef typename T::value_type Target;
        m_Writer.AlignWritePosition(OffsetWidth());
        CheckPlace(&data);
        Target* target = data.Get();
        if (!target)
        {
            m_Writer.WriteOffsetPointer(false, nullptr, 1);
            return;
        }
        const blobimage_detail::Layout layout = blobimage_detail::Measure(*target, OffsetWidth());
        if (m_Writer.WriteOffsetPointer(true, nullptr, layout.alignment))
            WriteRecord(*target, layout);
    }
    else if constexpr (blobimage_detail::ArrayProxy<T>)
    {
        Transfer(data.CountField());
        WriteArray(data.CountField(), data.DataField());
    }
    else if constexpr (blobimage_detail::kIsBasic<T>)
        WriteScalar(data);
    else
    {
        // A record held in place: its fields, then up to its whole size.
        const blobimage_detail::Layout layout = blobimage_detail::Measure(data, OffsetWidth());
        m_Writer.AlignWritePosition(layout.alignment);
        CheckPlace(&data);
        const int64_t start = m_Writer.Current().writePosition;
        data.Transfer(*this);
        m_Writer.SetWritePosition(start + layout.size);
    }
}

template <class Count, class Slot>
void BlobWriteTransfer::WriteArray(Count count, Slot& slot)
{
    typedef typename Slot::value_type E;
    m_Writer.AlignWritePosition(OffsetWidth());
    CheckPlace(&slot);
    E* items = slot.Get();
    if (!items || count == 0)
    {
        m_Writer.WriteOffsetPointer(false, nullptr, 1);
        return;
    }
    const blobimage_detail::Layout element = blobimage_detail::Measure(items[0], OffsetWidth());
    BlobPlacement placement;
    if (!m_Writer.WriteOffsetPointer(true, &placement, element.alignment))
        return;
    const int64_t size = element.size * static_cast<int64_t>(count);
    if constexpr (std::is_integral_v<E> && sizeof(E) == 4)
        BlobWriteInt32Array(*this, reinterpret_cast<const int32_t*>(items), static_cast<uint32_t>(count));
    else
    {
        m_Writer.PushAllocation(size, items, element.alignment);
        for (Count i = 0; i < count; ++i)
        {
            m_Writer.SetWritePosition(element.size * static_cast<int64_t>(i));
            Transfer(items[i]);
        }
        m_Writer.PopAllocation();
    }
    if (SharesArrays() && !element.holdsOffsets)
        ShareArray(placement, size, element.alignment);
}

// The size pass: the same records, arrays and alignments, nothing written. With
// sharing the written image may be shorter; this is its length without it.
class BlobSizeTransfer : public TransferBase
{
public:
    static constexpr bool kIsBlobImage = true;
    explicit BlobSizeTransfer(uint32_t options) : m_Width((options & BlobWriteTransfer::kOffsets32) ? 4 : 8) {}

    template <class T>
    size_t SizeBase(T& root)
    {
        m_Size = 0;
        Reserve(blobimage_detail::Measure(root, m_Width));
        Walk(root);
        return static_cast<size_t>(m_Size);
    }

    template <class T>
    void Transfer(T& data, const char* = nullptr, uint32_t = 0)
    {
            if constexpr (blobimage_detail::OffsetPointer<T>)
        {
            if (auto* target = data.Get())
            {
                Reserve(blobimage_detail::Measure(*target, m_Width));
                Walk(*target);
            }
        }
        else if constexpr (blobimage_detail::ArrayProxy<T>)
        {
            auto* items = data.DataField().Get();
            typedef std::remove_cvref_t<decltype(data.CountField())> Count;
            const Count count = data.CountField();
            if (!items || count == 0)
                return;
            const blobimage_detail::Layout element = blobimage_detail::Measure(items[0], m_Width);
            m_Size = blobimage_detail::AlignUp(m_Size, element.alignment) + element.size * static_cast<int64_t>(count);
            if (element.holdsOffsets)
                for (Count i = 0; i < count; ++i)
                    Transfer(items[i]);
        }
        else if constexpr (!blobimage_detail::kIsBasic<T>)
            data.Transfer(*this);
    }
    void Align() {}

private:
    void Reserve(const blobimage_detail::Layout& layout) { m_Size = blobimage_detail::AlignUp(m_Size, layout.alignment) + layout.size; }
    template <class T>
    void Walk(T& record)
    {
        if constexpr (!blobimage_detail::kIsBasic<T>)
            record.Transfer(*this);
    }

    int64_t m_Width;
    int64_t m_Size = 0;
};

// The image of `root` (a record's Transfer walks it; nothing is changed).
template <class T>
void WriteBlobImage(const T& root, dynamic_array<uint8_t>& image, uint32_t options)
{
    BlobWriteTransfer transfer(image, options);
    transfer.WriteBase(const_cast<T&>(root));
}

template <class T>
size_t BlobImageSize(const T& root, uint32_t options)
{
    BlobSizeTransfer transfer(options);
    return transfer.SizeBase(const_cast<T&>(root));
}
