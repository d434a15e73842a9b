/*
 * Gives a block of memory the behaviour of an open file, with a mode, a position and a counted
 * reference to the data. Read and Write go through ReadAt and WriteAt at the current position,
 * which then moves by the bytes handled. After Close the data is gone and these calls fail.
 */
#include "Runtime/Core/Files/MemoryFile.h"

#include "Runtime/Core/Memory/Memory.h"

MemoryFile::MemoryFile(MemoryLabel label, MemoryFileData* data, FileOpenMode mode)
    : m_Data(data), m_Mode(mode)
{
    // Data passed in gets an extra reference, so the caller still has to release its own.
    if (m_Data)
        m_Data->Retain();
    else
        m_Data = ORVAN_NEW(MultiBlocksMemoryFileData, label)(label, 8192);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    if (m_Data)
    {
        MemoryFileData* d = m_Data;
        // Cleared first, so the destructor's call after an explicit Close releases nothing twice.
        m_Data = nullptr;
        d->Release();
    }
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (!m_Data || (m_Mode != kFileOpenRead && m_Mode != kFileOpenReadWrite))
        return false;
    uint64_t n = 0;
    // At or past the end the call still succeeds, with 0 bytes and the position unchanged.
    if (position < m_Data->GetSize())
    {
        n = m_Data->Read(position, size, buffer);
        m_Position = position + n;
    }
    if (bytesRead)
        *bytesRead = n;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (!m_Data || m_Mode == kFileOpenRead)
        return false;
    uint64_t n = m_Data->Write(position, size, data);
    m_Position = position + n;
    if (bytesWritten)
        *bytesWritten = n;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, FileOrigin origin)
{
    if (!m_Data)
        return false;
    uint64_t size = m_Data->GetSize();
    uint64_t target;
    if (origin == kFileOriginEnd)
        target = size - uint64_t(offset);
    else if (origin == kFileOriginCurrent)
        target = m_Position + uint64_t(offset);
    else
        target = uint64_t(offset);
    // Negative results wrap to huge values and fail here as well.
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetFileLength(uint64_t size)
{
    if (!m_Data || m_Mode == kFileOpenRead)
        return false;
    // The position stays put, so after a cut below it the next Read returns 0 bytes.
    m_Data->SetSize(size);
    return true;
}

uint64_t MemoryFile::GetFileLength() const
{
    return m_Data ? m_Data->GetSize() : 0;
}

FileEntry CreateMemoryFileEntry(MemoryLabel label, FileOpenMode mode, void* buffer, uint64_t length, bool takeOwnership)
{
    SingleBlockMemoryFileData* data = ORVAN_NEW(SingleBlockMemoryFileData, label)(label, buffer, length, takeOwnership);
    MemoryFile* file = ORVAN_NEW(MemoryFile, label)(label, data, mode);
    // Drops the creator's reference, leaving the file as the holder of the data.
    data->Release();
    return MakeFileEntryForFile(file, label);
}
