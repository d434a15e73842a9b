/*
 * Moves a read cursor over a source that lends its bytes one locked block at a time. InitRead
 * binds a window and locks the block at its start; the inline reads in the header copy while they
 * stay inside that block, and the slow paths here take over when they would leave it. The position
 * is not stored but derived from the block number and the cursor's distance from the block's
 * start, so the cursor may lie outside the block until SetPosition locks the right one. Call End
 * before binding again, because InitRead releases no block.
 */
#include "Runtime/Serialize/CachedReader.h"

#include <algorithm>

#include "Runtime/Core/Log/Log.h"

namespace
{
// Stands in for a block the source cannot lend (past its end), so that the
// cursor never derives from a null pointer.
uint8_t s_NoBlock[8];
} // namespace

const uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

// Copies a range block by block without a cursor. With 7168-byte blocks, position 7000 and size
// 300 touch blocks 0 and 1: 168 bytes come from the first, then 132 go to destination + 168.
void ReadRangeThroughBlocks(CacheReaderBase& source, uint8_t* destination, int64_t position, int64_t size)
{
    if (size <= 0)
        return;
    const int64_t blockSize = source.GetCacheSize();
    const int64_t firstBlock = position / blockSize;
    const int64_t lastBlock = (position + size - 1) / blockSize;
    for (int64_t b = firstBlock; b <= lastBlock; ++b)
    {
        uint8_t* start = nullptr;
        uint8_t* end = nullptr;
        source.LockCacheBlock(static_cast<int32_t>(b), &start, &end);
        const int64_t blockStart = b * blockSize;
        const int64_t from = std::max(position, blockStart);
        const int64_t to = std::min(position + size, blockStart + blockSize);
        // A block that is null or too short for its share is not copied, and those destination
        // bytes keep their old content.
        if (start && to > from && end - start >= to - blockStart)
            std::memcpy(destination + (from - position), start + (from - blockStart), static_cast<size_t>(to - from));
        source.UnlockCacheBlock(static_cast<int32_t>(b));
    }
}

void CachedReader::LockBlock(int32_t block)
{
    m_Block = block;
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    m_Source->LockCacheBlock(block, &start, &end);
    if (m_Source->HasReadFailed())
        m_Error = true;
    if (!start)
    {
        start = s_NoBlock;
        end = s_NoBlock;
    }
    // The fast paths never read past the window, in any block.
    const int64_t blockStart = static_cast<int64_t>(block) * m_BlockSize;
    // For example, a window ending at 10000 with 7168-byte blocks leaves 2832 readable bytes in
    // block 1. Reads beyond them fail the inline test and reach CheckRange.
    if (blockStart + (end - start) > m_MaximumPosition)
        end = start + std::max<int64_t>(0, m_MaximumPosition - blockStart);
    m_BlockBegin = start;
    m_BlockEnd = end;
}

void CachedReader::UnlockBlock()
{
    if (m_Block >= 0 && m_Source && m_BlockBegin != s_NoBlock)
        m_Source->UnlockCacheBlock(m_Block);
}

void CachedReader::InitRead(CacheReaderBase& source, int64_t position, int64_t size)
{
    m_Source = &source;
    m_BlockSize = source.GetCacheSize();
    m_MinimumPosition = position;
    m_MaximumPosition = position + size;
    m_Error = false;
    LockBlock(static_cast<int32_t>(position / m_BlockSize));
    // SetPosition leaves the cursor alone when the range check fails, so it needs a valid value
    // first.
    m_Cursor = m_BlockBegin;
    SetPosition(position);
}

bool CachedReader::CheckRange(int64_t position, int64_t n)
{
    // Once set, the flag makes later checks fail without logging again, until InitRead clears it.
    if (m_Error)
        return false;
    const auto report = [this] {
        core::string message = "The file '";
        message += m_Source->GetPathName();
        message += "' is corrupted! Remove it and launch orvan again!\n[Position out of bounds!]";
        ErrorString(message.c_str());
        m_Error = true;
    };
    if (n < 0 || position + n > m_Source->GetFileLength())
        report();
    if (n < 0 || position + n > m_MaximumPosition)
        report();
    if (position < m_MinimumPosition)
        report();
    return !m_Error;
}

void CachedReader::SetPosition(int64_t position)
{
    if (!CheckRange(position, 0))
        return;
    const int32_t block = static_cast<int32_t>(position / m_BlockSize);
    if (block != m_Block)
    {
        UnlockBlock();
        LockBlock(block);
    }
    m_Cursor = m_BlockBegin + (position - static_cast<int64_t>(block) * m_BlockSize);
}

void CachedReader::ReadAcrossBlocks(uint8_t* destination, size_t n)
{
    const int64_t position = GetPosition();
    if (!CheckRange(position, static_cast<int64_t>(n)))
    {
        std::memset(destination, 0, n);
        return;
    }
    // The cursor may sit at the block's end or outside it; this locks the block that really holds
    // the position before the bytes left in it are counted.
    SetPosition(position);
    const size_t inBlock = static_cast<size_t>(std::max<ptrdiff_t>(0, m_BlockEnd - m_Cursor));
    if (n <= inBlock)
    {
        std::memcpy(destination, m_Cursor, n);
        m_Cursor += n;
        return;
    }
    std::memcpy(destination, m_Cursor, inBlock);
    // With 7168-byte blocks, 4 bytes at 7166 take 2 from block 0. Moving to 7170 then locks block
    // 1 with the cursor already at offset 2, and the other 2 bytes come from that block's start.
    SetPosition(position + static_cast<int64_t>(n));
    const size_t rest = n - inBlock;
    if (static_cast<size_t>(m_BlockEnd - m_BlockBegin) >= rest)
        std::memcpy(destination + inBlock, m_BlockBegin, rest);
    else
        std::memset(destination + inBlock, 0, rest);
}

// Splits a long read into a piece up to the next block boundary, whole blocks read straight into
// the destination, and a tail. With 7168-byte blocks, 20000 bytes at 7000 become 168, then 14336
// (two blocks), then 5496.
void CachedReader::ReadSlow(uint8_t* destination, size_t n)
{
    int64_t position = GetPosition();
    if (!CheckRange(position, static_cast<int64_t>(n)))
    {
        std::memset(destination, 0, n);
        return;
    }
    size_t done = 0;
    const int64_t toBoundary = m_BlockSize - position % m_BlockSize;
    if (toBoundary != m_BlockSize)
    {
        const size_t first = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), toBoundary));
        ReadAcrossBlocks(destination, first);
        done = first;
        position += static_cast<int64_t>(first);
    }
    const int64_t wholeBlocks = (std::min(m_Source->GetFileLength(), position + static_cast<int64_t>(n - done)) - position) / m_BlockSize;
    if (wholeBlocks > 0)
    {
        const int64_t bytes = wholeBlocks * m_BlockSize;
        m_Source->DirectRead(destination + done, position, bytes);
        done += static_cast<size_t>(bytes);
        position += bytes;
        // This only keeps GetPosition right: the cursor now points outside the locked block and
        // must not be read through until SetPosition has run.
        m_Cursor += bytes;
    }
    while (done < n)
    {
        const size_t piece = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n - done), m_BlockSize));
        ReadAcrossBlocks(destination + done, piece);
        done += piece;
    }
}

void CachedReader::ReadAtSlow(uint8_t* destination, size_t n, int64_t position)
{
    // The block-crossing read finds the position again from the cursor.
    const int64_t offset = position - static_cast<int64_t>(m_Block) * m_BlockSize;
    m_Cursor = m_BlockBegin + offset;
    ReadAcrossBlocks(destination, n);
}

void CachedReader::Skip(int64_t n)
{
    const int64_t position = GetPosition() + n;
    m_Cursor += n;
    // Landing exactly on the block's end keeps the block locked; the next read moves on. A
    // backward skip may have left the block's front, so it is placed again from the position.
    if (m_Cursor > m_BlockEnd || n < 0)
        SetPosition(position);
}

int64_t CachedReader::End()
{
    // The position depends on the block pointers and number, so it is taken before they are
    // cleared.
    const int64_t position = GetPosition();
    CheckRange(position, 0);
    UnlockBlock();
    m_Block = -1;
    m_BlockBegin = m_BlockEnd = m_Cursor = nullptr;
    return position;
}
