/*
 * Holds the contents that windows host and makes each on demand. Registering only notes the ids as
 * pending; the first request for one takes it off that list and makes it from its prefab, from the
 * window builder or as a placeholder, in that order. A made content waits inactive under the
 * directory's own transform, named by its id. The fader at the end changes a graphic's alpha, at
 * once or over time.
 */
#include "Game/Menus/MenuDirectory.h"

#include <algorithm>
#include <span>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Menus/MenuIds.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Screens/Windows/WindowBuilder.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
void MenuDirectory::RegisterContents()
{
    // The flag is set before the asset loader is looked for, so a first call without a loader also
    // counts, and later calls add nothing.
    if (m_Registered)
        return;
    m_Registered = true;
    // A bare world (no asset loader) starts empty; screens' tests add their own.
    if (!Core::ServiceRegistry::get_AssetLoader())
        return;
    // Loaded at first use: a content is inactive until a window shows it, so made later it
    // starts as one made here would (its enable and disable at start-up cancel out).
    for (std::span<const int32_t> ids : {MenuIds::DirectoryContents(), MenuIds::FurtherDirectoryContents()})
        for (int32_t id : ids)
            if (!m_Contents.ContainsKey(id) && std::find(m_Unloaded.begin(), m_Unloaded.end(), id) == m_Unloaded.end())
                m_Unloaded.push_back(id);
}

void MenuDirectory::Load(int32_t id)
{
    // A content whose screen has no prefab yet is its placeholder, made here.
    if (ResourceUtil::Exists(kContentPathPrefix + std::to_string(id)))
    {
        // A prefab that exists but fails to load gets no placeholder: the id stays without a
        // content and GetPrefab returns null.
        if (OrvanEngine::Ref<OrvanEngine::GameObject> content = LoadContent(id))
            m_Contents.Set(id, content);
        return;
    }
    if (OrvanEngine::Ref<OrvanEngine::GameObject> built = WindowBuilder::BuildContent(id))
    {
        AddContent(id, built);
        return;
    }
    AddContent(id, StubWindow::BuildContent(id));
    Log("Menus: content " + std::to_string(id) + " is a placeholder");
}

void MenuDirectory::LoadAllContents()
{
    while (!m_Unloaded.empty())
        GetPrefab(m_Unloaded.front());
}

bool MenuDirectory::HasContent(int32_t id) const
{
    // Also true for a pending id, whose load may still fail, so a caller must still test what
    // GetPrefab returns.
    return m_Contents.ContainsKey(id) || std::find(m_Unloaded.begin(), m_Unloaded.end(), id) != m_Unloaded.end();
}

OrvanEngine::Ref<OrvanEngine::GameObject> MenuDirectory::GetPrefab(int32_t id)
{
    if (const OrvanEngine::Ref<OrvanEngine::GameObject>* content = m_Contents.TryGet(id))
        return *content;
    if (const auto pending = std::find(m_Unloaded.begin(), m_Unloaded.end(), id); pending != m_Unloaded.end())
    {
        // Taken off before loading, so a failed load is not tried again: the next request goes
        // straight to the warning. The iterator is no longer valid after this.
        m_Unloaded.erase(pending);
        Load(id);
        if (const OrvanEngine::Ref<OrvanEngine::GameObject>* content = m_Contents.TryGet(id))
            return *content;
    }
    LogWarning("Menus: no content " + std::to_string(id));
    return nullptr;
}

OrvanEngine::Ref<OrvanEngine::GameObject> MenuDirectory::LoadContent(int32_t id)
{
    const std::string path = kContentPathPrefix + std::to_string(id);
    OrvanEngine::Ref<OrvanEngine::GameObject> go = Deref(Core::ServiceRegistry::get_AssetLoader()).Instantiate(path);
    if (!go)
    {
        LogWarning("Menus: no content prefab " + path);
        return nullptr;
    }
    go->set_name(std::to_string(id));
    // With false the content keeps its local position, rotation and scale instead of its place in
    // the world.
    go->get_transform()->SetParent(get_transform(), false);
    go->SetActive(false);
    return go;
}

void MenuDirectory::AddContent(int32_t id, const OrvanEngine::Ref<OrvanEngine::GameObject>& content)
{
    // Deref stops a null content here, so the lines after it can use the pointer directly.
    Deref(content).set_name(std::to_string(id));
    content->get_transform()->SetParent(get_transform(), false);
    content->SetActive(false);
    m_Contents.Set(id, content);
}

void MenuImageFader::FadeTo(int32_t curve, float duration, float alpha)
{
    m_FadeRoutine = StartCoroutine(FadeRoutine(curve, duration, alpha));
}

void MenuImageFader::Stop()
{
    if (m_FadeRoutine.IsNullReference())
        return;
    // The graphic keeps the alpha it had reached; nothing jumps to the fade's target.
    StopCoroutine(m_FadeRoutine);
    m_FadeRoutine = nullptr;
}

void MenuImageFader::SetHidden(bool hidden, bool)
{
    OrvanEngine::UI::Graphic& graphic = Deref(Graphic);
    OrvanEngine::Color c = graphic.get_color();
    c.a = hidden ? 0.0f : 1.0f;
    graphic.set_color(c);
    graphic.set_enabled(!hidden);
}

OrvanEngine::Enumerator MenuImageFader::FadeRoutine(int32_t curve, float duration, float target)
{
    // Held locally, so the whole fade stays with one graphic even if the field is changed
    // meanwhile.
    const OrvanEngine::Ref<OrvanEngine::UI::Graphic> graphic = Graphic;
    Deref(graphic).set_enabled(true);
    // Fades from the present alpha: from 0.2 towards 1, an eased value of 0.5 gives 0.2 + 0.5 *
    // 0.8 = 0.6.
    const OrvanEngine::Color start = graphic->get_color();
    if (duration > 0.0f)
    {
        m_Timer.Restart(duration);
        while (!m_Timer.get_IsFinished())
        {
            m_AppliedProgress = m_Timer.get_Progress();
            const float e = Easing::Evaluate(curve, m_AppliedProgress);
            graphic->set_color(OrvanEngine::Color(start.r, start.g, start.b, start.a + e * (target - start.a)));
            // Ticked after the colour is set, so the first step shows progress 0. Unscaled time
            // keeps the fade moving while the game's time scale is 0.
            m_Timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
            co_yield nullptr;
        }
    }
    m_AppliedProgress = 1.0f;
    // The loop ends before it applies the finished progress, so the exact target is set here; a
    // duration of zero or less comes straight to this.
    graphic->set_color(OrvanEngine::Color(start.r, start.g, start.b, target));
    // A graphic faded out completely is switched off, so it is not drawn for nothing.
    graphic->set_enabled(target > 0.0f);
    m_FadeRoutine = nullptr;
}
} // namespace Game
