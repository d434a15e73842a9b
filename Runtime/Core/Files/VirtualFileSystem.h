#pragma once
// The engine's one file system: the mount list, the default handler, the
// local, memory and player-archive handlers, and the current directory.
#include <string>
#include <vector>

#include "Runtime/Core/Files/FileSystemHandler.h"
#include "Runtime/Core/Files/ReadWriteLock.h"

class LocalFileSystemiPhone;
class MemoryFileSystem;
class ArchiveFileSystem;
class HandlerChain;

class VirtualFileSystem
{
public:
    VirtualFileSystem();
    ~VirtualFileSystem();

    bool MountHandler(FileSystemHandler* handler);
    bool UnmountHandler(FileSystemHandler* handler);
    bool IsMounted(FileSystemHandler* handler);
    FileSystemHandler* FindHandlerForPath(const char* path);
    std::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);

    std::string GetCurrentDirectory();
    std::string SetCurrentDirectory(const char* path);

    LocalFileSystemHandler* GetLocalFileSystem();
    LocalFileSystemiPhone* GetLocalFileSystemiPhone() { return m_Local; }
    FileSystemHandler* GetDefaultHandler() { return m_Default; }
    std::string GetApplicationPath();
    std::string GetLastErrorMessage();

    // Mounts the memory file system first when it is not mounted.
    MemoryFileSystem* GetMemoryFileSystem();
    // After a delete through a handler: an emptied memory file system is unmounted.
    void OnDeletedThrough(FileSystemHandler* handler);

    void MountPlayerDataArchive(const char* dataPath, const char* archivePath);
    ArchiveFileSystem* GetPlayerDataArchive() { return m_PlayerDataArchive; }

private:
    FileSystemHandler* m_Default;
    LocalFileSystemiPhone* m_Local;
    ArchiveFileSystem* m_PlayerDataArchive = nullptr;
    HandlerChain* m_DefaultChain = nullptr;
    MemoryFileSystem* m_Memory;
    std::vector<FileSystemHandler*> m_Mounted;
    ReadWriteLock m_Lock;
};

// Made on first use (engine start-up makes it before anything is read).
VirtualFileSystem& GetFileSystem();
void CreateFileSystem();
void DestroyFileSystem();
