/*
 * Fills an object with prefab copies described by a layout. Rebuild runs the whole sequence: it
 * empties the object, takes the given layout or reads one from JSON, then places the copies. The
 * layout member carries the result between these steps, and while it is empty there is nothing to
 * build.
 */
#include "Game/Utilities/PrefabLayoutLoader.h"

#include "Game/Base/Errors.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
using OrvanEngine::Ref;

void PrefabLayoutLoader::DestroyChildren()
{
    Ref<OrvanEngine::Transform> t = get_transform();
    // From the last: each destruction shortens the list.
    for (int32_t i = t->get_childCount() - 1; i >= 0; --i)
        OrvanEngine::Object::DestroyImmediate(Ref<OrvanEngine::Object>(t->GetChild(i)->get_gameObject().Get()));
}

void PrefabLayoutLoader::Clear()
{
    DestroyChildren();
    layout.reset();
}

void PrefabLayoutLoader::Rebuild(const std::optional<PrefabLayout>& given)
{
    // Clear also drops the stored layout, so a missing resource leaves nothing to build. For the
    // same reason given must not refer to this object's own layout, which is emptied before it is
    // read.
    Clear();
    if (given)
        layout = given;
    else
        LoadLayout(OrvanEngine::ToUTF8(layoutName));
    if (layout)
        Build();
}

bool PrefabLayoutLoader::LoadLayout(const std::string& name)
{
    const std::string path = OrvanEngine::ToUTF8(folder) + kFolderSeparator + name;
    Ref<OrvanEngine::TextAsset> text = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(path);
    if (!text)
    {
        OrvanEngine::Debug::LogError(kMissingLayoutText + path);
        return false;
    }
    layout = JsonHelper::Deserialize<PrefabLayout>(std::string(OrvanEngine::ToUTF8(text->get_text())), true);
    return true;
}

void PrefabLayoutLoader::Build()
{
    if (!layout)
        return;
    // Until Awake has run there is no cached transform.
    Ref<OrvanEngine::Transform> parent = cachedTransform ? cachedTransform : get_transform();
    for (const PrefabLayoutEntry& entry : layout->entries)
    {
        if (!OrvanEngine::Application::get_isPlaying())
            continue;
        Ref<OrvanEngine::GameObject> copy = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(entry.prefab);
        if (!copy)
            continue;
        Ref<OrvanEngine::Transform> t = copy->get_transform();
        // Parent first, so that the local values set after it are relative to the new parent.
        t->set_parent(parent);
        t->set_localPosition(entry.position);
        t->set_localRotation(entry.rotation);
        t->set_localScale(entry.scale);
        // The prefab must carry a PrefabLayoutItem; without one Deref raises the null-reference
        // error and the entries after it are not placed.
        Deref(copy->GetComponent<PrefabLayoutItem>()).value = entry.value;
    }
}

void RegisterPrefabLayoutClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    // The quoted names are what gets registered, so renaming a C++ member does not change them.
    img.Class<PrefabLayoutItem>("Game", "PrefabLayoutItem").Base<MonoBehaviour>().Field("value", &PrefabLayoutItem::value);
    img.Class<PrefabLayoutLoader>("Game", "PrefabLayoutLoader")
        .Base<MonoBehaviour>()
        .Field("folder", &PrefabLayoutLoader::folder)
        .Field("layoutName", &PrefabLayoutLoader::layoutName)
        .Method("Awake", &PrefabLayoutLoader::Awake);
}
} // namespace Game
