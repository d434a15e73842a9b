/*
 * Writes a stream through a sink that lends one block buffer at a time. The inline writes in the
 * header fill the current block, and WriteSlow and WriteAcrossBlocks split whatever reaches its
 * end, with MoveToBlockOf swapping the locked block. InitWrite must come first and CompleteWriting
 * last.
 */
#include "Runtime/Serialize/CachedWriter.h"

#include <algorithm>

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_BlockSize = sink.GetCacheSize();
    m_Block = 0;
    sink.LockCacheBlock(0, &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin;
}

bool CachedWriter::CompleteWriting()
{
    // The position is the final stream size. After a write that ended on a block boundary the
    // locked block is still empty, and the position equals that boundary.
    const int64_t size = GetPosition();
    m_Sink->UnlockCacheBlock(m_Block);
    return m_Sink->CompleteWriting(size);
}

void CachedWriter::MoveToBlockOf(int64_t position)
{
    const int32_t block = static_cast<int32_t>(position / m_BlockSize);
    if (block == m_Block)
    {
        m_Cursor = m_BlockBegin + (position - static_cast<int64_t>(block) * m_BlockSize);
        return;
    }
    if (block != m_Block + 1)
        return;   // the writer only ever moves forward by one block
    m_Sink->UnlockCacheBlock(m_Block);
    m_Block = block;
    m_Sink->LockCacheBlock(block, &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin + (position - static_cast<int64_t>(block) * m_BlockSize);
}

void CachedWriter::WriteAcrossBlocks(const uint8_t* source, size_t n)
{
    if (static_cast<int64_t>(n) > m_BlockSize)
        return;
    const int64_t position = GetPosition();
    // With 100-byte blocks, 4 bytes at offset 98 put 2 here. The move to position 102 locks block
    // 1 with the cursor at 2, and the last 2 bytes go to that block's start.
    const size_t fits = static_cast<size_t>(std::min<ptrdiff_t>(static_cast<ptrdiff_t>(n), m_BlockEnd - m_Cursor));
    std::memcpy(m_Cursor, source, fits);
    MoveToBlockOf(position + static_cast<int64_t>(n));
    if (n > fits)
        std::memcpy(m_BlockBegin, source + fits, n - fits);
}

void CachedWriter::WriteSlow(const uint8_t* source, size_t n)
{
    while (n > 0)
    {
        // A piece of at most one block can cross only one boundary, which is all that
        // MoveToBlockOf can follow.
        const size_t piece = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), m_BlockSize));
        WriteAcrossBlocks(source, piece);
        source += piece;
        n -= piece;
    }
}
