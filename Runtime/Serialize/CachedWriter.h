#pragma once
// A cursor over a block sink. A write that would end exactly at the block end
// already takes the block-crossing path, so a full block is left at once.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/CacheReaderBase.h"

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    void InitWrite(CacheWriterBase& sink);
    // Unlocks the block and completes the sink at the position reached.
    bool CompleteWriting();

    void Write(const void* source, size_t n)
    {
        if (n == 0)
            return;
        uint8_t* cursor = m_Cursor;
        if (cursor + n < m_BlockEnd)
        {
            std::memcpy(cursor, source, n);
            m_Cursor = cursor + n;
            return;
        }
        WriteSlow(static_cast<const uint8_t*>(source), n);
    }

    template <class T>
    void Write(const T& value)
    {
        uint8_t* cursor = m_Cursor;
        if (cursor + sizeof(T) < m_BlockEnd)
        {
            std::memcpy(cursor, &value, sizeof(T));
            m_Cursor = cursor + sizeof(T);
            return;
        }
        WriteAcrossBlocks(reinterpret_cast<const uint8_t*>(&value), sizeof(T));
    }

    void Align4()
    {
        static constexpr uint8_t kZeros[4] = {0, 0, 0, 0};
        const size_t pad = (4 - static_cast<size_t>(m_Cursor - m_BlockBegin) % 4) % 4;
        if (pad)
            Write(kZeros, pad);
    }

    int64_t GetPosition() const { return static_cast<int64_t>(m_Cursor - m_BlockBegin) + static_cast<int64_t>(m_Block) * m_BlockSize; }
    // n at most one block; larger writes are ignored.
    void WriteAcrossBlocks(const uint8_t* source, size_t n);

private:
    void WriteSlow(const uint8_t* source, size_t n);
    void MoveToBlockOf(int64_t position);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int32_t m_Block = 0;
    CacheWriterBase* m_Sink = nullptr;
    int64_t m_BlockSize = 1;
};
