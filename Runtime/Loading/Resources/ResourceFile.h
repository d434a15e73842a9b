#pragma once
// A resource file read from an archive of the engine's container format: the
// reader over the archive, mounted where the asset-bundle file system serves its
// files, and the file or folder of its own the archive was read through when the
// engine made one (a cache entry, or a copy such as a memory folder).
#include "Runtime/Core/Strings/String.h"

class ArchiveStorageReader;

struct ResourceFile
{
    // One reference, given back by the unload; null once unloaded.
    ArchiveStorageReader* reader = nullptr;
    // Empty when the archive is read where it lies.
    core::string path;
    // The path is a cache entry (the cache is told it is no longer used) rather than a copy to delete.
    bool pathIsCached = false;
};

// Unloads the archive's serialized files from the persistent manager, destroying
// their loaded objects first when asked (kept objects lose their file); then
// unmounts and releases the reader, then gives back the path of its own. A file
// already unloaded logs "Resource file has already been unloaded." and is left
// alone. Main thread.
void UnloadResourceFile(ResourceFile& file, bool destroyObjects);
