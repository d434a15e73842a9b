/*
 * Takes one mounted archive apart from the inside out. The reader supplies the node list and the
 * mount serves the files, so both last until the persistent manager has closed its streams.
 */
#include "Runtime/Loading/Resources/ResourceFile.h"

#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/AssetBundleFileSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/PathNameUtility.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

void UnloadResourceFile(ResourceFile& file, bool destroyObjects)
{
    ArchiveStorageReader* reader = file.reader;
    if (!reader)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    // Marked as unloaded before objects are destroyed, so a second call for the same file stops at
    // the check above. The path is copied because the last step still needs it.
    file.reader = nullptr;
    const core::string ownPath = file.path;
    file.path.clear();

    std::vector<std::string> paths;
    const std::vector<StorageNode>& nodes = reader->GetNodes();
    if (!nodes.empty())
    {
        const std::string archivePath = GetArchivePath(nodes.front().path);
        // Only serialized files are unloaded from the persistent manager; other nodes just go with
        // the mount.
        for (const StorageNode& node : nodes)
            if (node.flags & kArchiveNodeSerializedFile)
                paths.push_back(std::string(std::string_view(JoinPath(archivePath, node.path))));
    }
    PersistentManager& pm = GetPersistentManager();
    for (const std::string& path : paths)
    {
        // Objects go while their file is still open, so nothing is remembered as destroyed in a file that is gone.
        if (destroyObjects)
        {
            std::set<InstanceID> loaded;
            pm.GetLoadedInstanceIDsOfFile(path, loaded);
            // Destroying one object may take others with it, so each ID is looked up again just
            // before use.
            for (InstanceID id : loaded)
                if (Object* o = FindObjectByInstanceID(id))
                    DestroyObject(o);
        }
        pm.UnloadStream(path, true);
    }
    GetArchiveRedirectFileSystem()->UnmountArchive(reader);
    reader->Release();
    // Last, when the reader's reference has been dropped. An empty path means there is nothing to
    // give back.
    if (!ownPath.empty())
        ReleaseAssetBundleDataFolder(ownPath.c_str(), file.pathIsCached);
}
