#pragma once
// A cursor over a block source. Reads inside the locked block are a bounds test
// and a copy; everything else goes out of line. A read outside the reader's
// window logs the corrupted-file message, sets the sticky error flag and yields
// zero bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/CacheReaderBase.h"

class CachedReader
{
public:
    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Binds to [position, position + size) of the source.
    void InitRead(CacheReaderBase& source, int64_t position, int64_t size);
    void SetPosition(int64_t position);
    int64_t GetPosition() const { return static_cast<int64_t>(m_Cursor - m_BlockBegin) + static_cast<int64_t>(m_Block) * m_BlockSize; }
    // Unlocks the block and answers the position reached (checked against the window).
    int64_t End();

    void Read(void* destination, size_t n)
    {
        if (m_Cursor + n <= m_BlockEnd)
        {
            std::memcpy(destination, m_Cursor, n);
            m_Cursor += n;
            return;
        }
        ReadSlow(static_cast<uint8_t*>(destination), n);
    }

    template <class T>
    void Read(T& value)
    {
        if (m_Cursor + sizeof(T) <= m_BlockEnd)
        {
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
            return;
        }
        ReadAcrossBlocks(reinterpret_cast<uint8_t*>(&value), sizeof(T));
    }

    // The value at a stream position; the cursor ends after it.
    template <class T>
    void ReadAt(T& value, int64_t position)
    {
        const int64_t offset = position - static_cast<int64_t>(m_Block) * m_BlockSize;
        if (offset >= 0 && offset + static_cast<int64_t>(sizeof(T)) <= m_BlockEnd - m_BlockBegin)
        {
            m_Cursor = m_BlockBegin + offset;
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
            return;
        }
        ReadAtSlow(reinterpret_cast<uint8_t*>(&value), sizeof(T), position);
    }

    void Skip(int64_t n);
    void Align4()
    {
        const uintptr_t offset = static_cast<uintptr_t>(m_Cursor - m_BlockBegin);
        m_Cursor = m_BlockBegin + ((offset + 3) & ~uintptr_t(3));
    }

    // n at most one block.
    void ReadAcrossBlocks(uint8_t* destination, size_t n);
    // Checks [position, position + n) against the source and the window; logs and
    // sets the error flag when it leaves them. Answers whether the range is readable.
    bool CheckRange(int64_t position, int64_t n);

    bool HasError() const { return m_Error; }
    // Bytes between the position and the window's end (0 past it).
    int64_t GetBytesLeftInWindow() const
    {
        const int64_t left = m_MaximumPosition - GetPosition();
        return left > 0 ? left : 0;
    }
    int64_t GetMaximumPosition() const { return m_MaximumPosition; }
    int64_t GetMinimumPosition() const { return m_MinimumPosition; }
    int64_t GetBlockSize() const { return m_BlockSize; }
    CacheReaderBase* GetSource() const { return m_Source; }

    // Whole-file images a serialized-file reader may attach before a plain read.
    const void* m_ResourceImages[3] = {nullptr, nullptr, nullptr};

private:
    void ReadSlow(uint8_t* destination, size_t n);
    void ReadAtSlow(uint8_t* destination, size_t n, int64_t position);
    void LockBlock(int32_t block);
    void UnlockBlock();

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    int32_t m_Block = -1;
    int64_t m_BlockSize = 1;
    int64_t m_MinimumPosition = 0;
    int64_t m_MaximumPosition = 0;
    bool m_Error = false;
};
