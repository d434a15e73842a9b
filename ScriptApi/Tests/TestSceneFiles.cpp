#include "ScriptApi/Tests/TestSceneFiles.h"

#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

namespace OrvanEngine::scripttest
{
bool TestSceneFiles::Install(const std::vector<SceneRoots>& scenes)
{
    Remove();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    auto* build = CreateObjectFromCode<BuildSettings>();
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        const std::string file = "level" + std::to_string(i);
        SerializedFileBuilder b(file);
        int64_t id = 1;
        for (const std::string& root : scenes[i].second)
        {
            auto* go = static_cast<::GameObject*>(b.Produce(ClassID(GameObject), id++));
            auto* t = static_cast<::Transform*>(b.Produce(ClassID(Transform), id++));
            go->SetName(root.c_str());
            go->AppendComponentNoAwake(t);
        }
        const bool written = b.WriteToFile(file, true);
        b.DestroyObjects();
        GetPersistentManager().ForgetFileInstanceIDs(file);
        if (!written)
        {
            ::DestroyObject(build);
            return false;
        }
        build->scenes.push_back(core::string(("Assets/Scenes/" + scenes[i].first + ".scene").c_str()));
    }
    SetManager(kBuildSettings, build);
    m_Build = build;
    GetRuntimeSceneManager().CreateAndActivateEmptyScene();
    return true;
}

void TestSceneFiles::Remove()
{
    if (!m_Build)
        return;
    DestroyRuntimeSceneManager();
    SetManager(kBuildSettings, nullptr);
    ::DestroyObject(static_cast<BuildSettings*>(m_Build));
    m_Build = nullptr;
}
} // namespace OrvanEngine::scripttest
