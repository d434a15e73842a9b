/*
 * Writes text assets and prefabs into a serialized file in a new folder and puts a resource
 * manager over it, so tests load through the engine's own code. Entries are collected first, Open
 * writes them, and Close destroys what was loaded and takes the manager down. In between, the
 * process's working directory is the test folder.
 */
#include "ScriptApi/Tests/TestResourceFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/ResourceBindings.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Testing/TestFolders.h"

namespace OrvanEngine::scripttest
{
void TestResourceFile::AddText(int64_t local, std::string name, std::string content)
{
    m_Entries.push_back({local, false, std::move(name), std::move(content)});
}

// A prefab takes two local IDs, its own for the game object and the next for the transform: 10
// also uses 11, so no other entry may have it.
void TestResourceFile::AddPrefab(int64_t local, std::string name) { m_Entries.push_back({local, true, std::move(name), {}}); }

void TestResourceFile::AddPath(std::string path, int64_t local)
{
    // While a file is open the path also goes to the live manager; the list keeps it for the next
    // Open.
    if (m_Manager)
        static_cast<ResourceManager*>(m_Manager)->AddResource(path.c_str(), InstanceIDOf(local));
    m_Paths.emplace_back(std::move(path), local);
}

bool TestResourceFile::Open(const std::string& folderName)
{
    Close();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterSceneBindings();
        InstallSceneScriptingHooks();
        RegisterResourceBindings();
        InstallResourceScriptingHooks();
    }
    // With a null buffer getcwd allocates the string itself, so it is freed here.
    char* previous = getcwd(nullptr, 0);
    m_Previous = previous ? previous : ".";
    free(previous);
    const std::string folder = NewTestFolder(folderName);
    if (chdir(folder.c_str()) != 0)
        return false;
    // Set as soon as the directory has changed, so Close also undoes an Open that fails later,
    // while a failed chdir leaves nothing to undo.
    m_Open = true;

    SerializedFileBuilder b(m_FileName);
    for (const Entry& e : m_Entries)
    {
        if (e.prefab)
        {
            auto* go = static_cast<::GameObject*>(b.Produce(ClassID(GameObject), e.local));
            auto* transform = static_cast<::Transform*>(b.Produce(ClassID(Transform), e.local + 1));
            go->SetName(e.name.c_str());
            go->AppendComponentNoAwake(transform);
        }
        else
        {
            auto* t = static_cast<::TextAsset*>(b.Produce(ClassID(TextAsset), e.local));
            t->SetName(e.name.c_str());
            t->SetScript(core::string(e.content));
        }
    }
    const bool written = b.WriteToFile(m_FileName, true);
    // The source objects go even if the write failed, so what tests find afterwards was loaded
    // from the file.
    b.DestroyObjects();
    if (!written)
        return false;

    auto* manager = CreateObjectFromCode<ResourceManager>();
    for (const auto& [path, local] : m_Paths)
        manager->AddResource(path.c_str(), SerializedFileBuilder::ReferenceTo(m_FileName, local));
    SetManager(kResourceManager, manager);
    m_Manager = manager;
    CreateBatchDeleteThread();
    return true;
}

void TestResourceFile::Close()
{
    if (!m_Open)
        return;
    m_Open = false;
    DestroyPreloadManager();
    ShutdownBatchDeleteThread();
    // Covers the transform's extra ID for prefabs. Entries that were never loaded are not found
    // and are skipped.
    for (const Entry& e : m_Entries)
        for (int64_t local = e.local; local <= e.local + (e.prefab ? 1 : 0); ++local)
            if (::Object* o = FindObjectByInstanceID(InstanceIDOf(local)))
                ::DestroyObject(o);
    if (m_Manager)
    {
        SetManager(kResourceManager, nullptr);
        ::DestroyObject(static_cast<ResourceManager*>(m_Manager));
        m_Manager = nullptr;
    }
    GetPersistentManager().UnloadStream(m_FileName, true);
    EXPECT_EQ(chdir(m_Previous.c_str()), 0);
}

// Worked out from the file name and local ID alone, so it is valid before the object is loaded.
int32_t TestResourceFile::InstanceIDOf(int64_t local) const { return SerializedFileBuilder::ReferenceTo(m_FileName, local); }

bool TestResourceFile::IsLoaded(int64_t local) const { return FindObjectByInstanceID(InstanceIDOf(local)) != nullptr; }

// One step of loading, which may not finish a load; callers repeat it until the result is there.
void TestResourceFile::IntegrateLoadsOnce()
{
    GetPreloadManager().IntegrateOnMainThread();
    Thread::Sleep(0.0005);
}
} // namespace OrvanEngine::scripttest
