/*
 * Reads a layout file by scene key and has the object's PrefabLayoutLoader rebuild from it. Awake
 * finds or adds that loader; Load and Clear raise the null-reference error without it, so Awake or
 * the setter must come first.
 */
#include "Game/Gameplay/Floors/FloorSceneSetup.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
FloorLayoutFile FloorLayoutFile::Read(const std::string& key)
{
    // The key Cave_2 gives the path Layouts/Cave_2.
    const std::string path = std::string(kFolder) + key;
    const OrvanEngine::Ref<OrvanEngine::TextAsset> text = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(path);
    if (!text)
        ThrowNullReference("No floor layout file at " + path + ".");
    return JsonHelper::Deserialize<FloorLayoutFile>(std::string(OrvanEngine::ToUTF8(text->get_text())), true);
}

void FloorSceneSetup::Awake()
{
    m_LayoutComponent = get_gameObject()->GetComponent<PrefabLayoutLoader>();
    if (!m_LayoutComponent)
        m_LayoutComponent = get_gameObject()->AddComponent<PrefabLayoutLoader>();
    m_LayoutComponent->layoutName = OrvanEngine::String::New(sceneKey);
}

void FloorSceneSetup::Load()
{
    PrefabLayoutLoader& layout = Deref(m_LayoutComponent.Get());
    // Set again because the key may have changed since Awake: the floor load assigns it just
    // before this call.
    layout.layoutName = OrvanEngine::String::New(sceneKey);
    // Read before the rebuild, so a missing file leaves the prefabs placed earlier untouched.
    const FloorLayoutFile file = FloorLayoutFile::Read(sceneKey);
    layout.Rebuild(file.layout);
    flagA = file.flagA;
    flagB = file.flagB;
    Log("Floor scene set-up: the layout " + sceneKey + " places " + std::to_string(file.layout.entries.size()) + " prefabs");
}

void FloorSceneSetup::Clear() { Deref(m_LayoutComponent.Get()).Clear(); }

void RegisterFloorSceneSetupClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<FloorSceneSetup>("Game", "FloorSceneSetup")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &FloorSceneSetup::Awake);
}
} // namespace Game
