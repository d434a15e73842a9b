/*
 * Lets a FileEntry work on an IFile object by forwarding each data call to it.
 * MakeFileEntryForFile ties file, adapter and entry together, Open puts the file into the entry,
 * and the calls after that reach it through entry.file. Close clears that pointer, so reads and
 * writes fail until the entry is opened again. The file itself lives until the adapter's last
 * reference is released.
 */
#include "Runtime/Core/Files/IFile.h"

#include <cstdio>

#include "Runtime/Core/Memory/Memory.h"

IFileAdapter::IFileAdapter(IFile* file, MemoryLabel label) : m_File(file), m_Label(label) {}

IFileAdapter::~IFileAdapter()
{
    ORVAN_DELETE(m_File, m_Label);
}

void IFileAdapter::Release()
{
    // Only the caller that takes the count from 1 to 0 destroys the adapter. The acquire-release
    // order makes the other threads' earlier work visible to it.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The label is copied out first because the member is gone once the destructor has run,
        // and FreeMemory still needs it.
        MemoryLabel label = m_Label;
        this->~IFileAdapter();
        FreeMemory(this, label);
    }
}

bool IFileAdapter::Open(FileEntry& entry, FileOpenMode, uint32_t)
{
    entry.file = m_File;
    entry.accessorHandler = this;
    return m_File && m_File->IsValid();
}

static IFile* FileOf(FileEntry& entry)
{
    return static_cast<IFile*>(entry.file);
}

bool IFileAdapter::ReadAt(FileEntry& e, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* f = FileOf(e);
    return f && f->ReadAt(position, size, buffer, bytesRead);
}
bool IFileAdapter::Read(FileEntry& e, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* f = FileOf(e);
    return f && f->Read(size, buffer, bytesRead);
}
bool IFileAdapter::WriteAt(FileEntry& e, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* f = FileOf(e);
    return f && f->WriteAt(position, size, data, bytesWritten);
}
bool IFileAdapter::Write(FileEntry& e, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* f = FileOf(e);
    return f && f->Write(size, data, bytesWritten);
}
// The adapter keeps the file; closing an entry only lets go of it.
bool IFileAdapter::Close(FileEntry& e)
{
    e.file = nullptr;
    e.lastError = kFileOk;
    return true;
}
bool IFileAdapter::Seek(FileEntry& e, int64_t offset, FileOrigin origin)
{
    IFile* f = FileOf(e);
    return f && f->Seek(offset, origin);
}
uint64_t IFileAdapter::GetPosition(FileEntry& e)
{
    IFile* f = FileOf(e);
    return f ? f->GetPosition() : 0;
}
bool IFileAdapter::SetFileLength(FileEntry& e, uint64_t size)
{
    IFile* f = FileOf(e);
    return f && f->SetFileLength(size);
}
uint64_t IFileAdapter::GetFileLength(FileEntry&)
{
    // Asks the adapter's own file, so the length is available even before Open or after Close.
    return m_File ? m_File->GetFileLength() : 0;
}

FileEntry MakeFileEntryForFile(IFile* file, MemoryLabel label)
{
    IFileAdapter* adapter = ORVAN_NEW(IFileAdapter, label)(file, label);
    FileEntry entry;
    std::snprintf(entry.path, sizeof(entry.path), "memory:%p", static_cast<void*>(file));
    entry.accessorHandler = adapter;
    entry.adapter = adapter;
    // The count starts at 0, so this takes it to 1 for the adapter pointer held in the entry.
    adapter->Retain();
    return entry;
}
