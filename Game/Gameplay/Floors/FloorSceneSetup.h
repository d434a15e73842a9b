#pragma once
// A floor scene's set-up: the layout file named by the scene's key, read and
// handed to the scene's prefab layout, which clears what it placed before and
// places the file's prefabs under its object.
#include <string>

#include "Game/Generic/JsonHelper.h"
#include "Game/Utilities/PrefabLayoutLoader.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
struct FloorLayoutFile
{
    // Where the layout files are, by scene key.
    static constexpr const char* kFolder = "Layouts/";

    PrefabLayout layout;
    bool flagA = false;
    bool flagB = true;
    static void Describe(JsonFields<FloorLayoutFile>& f)
    {
        f("layout", &FloorLayoutFile::layout)("flagA", &FloorLayoutFile::flagA)("flagB", &FloorLayoutFile::flagB);
    }
    // The file of the key; a key without a file is the null-reference error.
    static FloorLayoutFile Read(const std::string& key);
};

class FloorSceneSetup : public OrvanEngine::MonoBehaviour
{
public:
    std::string sceneKey;
    bool flagA = false;
    bool flagB = true;

    // The prefab layout of this game object, added when missing and keyed by the scene key.
    void Awake();
    // The scene key's layout file placed through the prefab layout, its flags taken over.
    void Load();
    void Clear();
    const OrvanEngine::Ref<PrefabLayoutLoader>& get_LayoutComponent() const { return m_LayoutComponent; }
    void set_LayoutComponent(OrvanEngine::Ref<PrefabLayoutLoader> layout) { m_LayoutComponent = std::move(layout); }

private:
    OrvanEngine::Ref<PrefabLayoutLoader> m_LayoutComponent;
};

void RegisterFloorSceneSetupClasses(OrvanEngine::ScriptImageBuilder& image);
} // namespace Game
