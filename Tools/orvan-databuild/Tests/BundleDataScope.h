#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

// Opens a built bundle's Data folder as the player's current folder. At the end of the
// scope, even one an assertion cut short, every file of the folder is closed and its
// loaded objects go (also those of files another file's references opened), so the next
// test of the process builds and loads the same names afresh.
class BundleDataScope
{
public:
    explicit BundleDataScope(const std::string& dataFolder) : m_Folder(dataFolder)
    {
        m_Previous = GetFileSystem().SetCurrentDirectory(dataFolder.c_str());
    }
    ~BundleDataScope()
    {
        // Scenes and resources before the managers' files their objects name.
        std::set<std::string, std::greater<>> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder, ec))
            if (entry.is_regular_file())
                files.insert(entry.path().filename().string());
        for (const std::string& file : files)
            Forget(file);
        GetFileSystem().SetCurrentDirectory(m_Previous.c_str());
    }
    BundleDataScope(const BundleDataScope&) = delete;
    BundleDataScope& operator=(const BundleDataScope&) = delete;

    static void Forget(const std::string& file)
    {
        std::set<InstanceID> ids;
        GetPersistentManager().GetLoadedInstanceIDsOfFile(file, ids);
        for (InstanceID id : ids)
            if (Object* o = FindObjectByInstanceID(id))
                DestroyObject(o);
        GetPersistentManager().UnloadStream(file, true);
    }

private:
    std::string m_Folder;
    std::string m_Previous;
};

// Closes one file a test loaded by its full path, at the end of the scope.
class LoadedFileScope
{
public:
    explicit LoadedFileScope(std::string path) : m_Path(std::move(path)) {}
    ~LoadedFileScope() { BundleDataScope::Forget(m_Path); }
    LoadedFileScope(const LoadedFileScope&) = delete;
    LoadedFileScope& operator=(const LoadedFileScope&) = delete;

private:
    std::string m_Path;
};
