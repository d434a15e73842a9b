#include "Game/Hud/MainScreen/BannerOverlay.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
float BannerEaseOut(float t)
{
    const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
    return 1.0f - u * u * u;
}

// Real seconds, so the banner runs its course whatever the time scale.
float BannerStep(float seconds)
{
    const float dt = ScreenFrameTime();
    return std::isfinite(dt) && dt > 0.0f ? dt : seconds;
}
} // namespace

OrvanEngine::Ref<BannerOverlay> BannerOverlay::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    if (!loader || !ResourceUtil::Exists(kPrefabPath))
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = loader->Instantiate(kPrefabPath);
    const OrvanEngine::Ref<BannerOverlay> banner = go ? go->GetComponentInChildren<BannerOverlay>(true) : nullptr;
    if (!banner)
    {
        LogWarning(std::string(kLogPrefix) + "the prefab " + kPrefabPath + " has no banner");
        return nullptr;
    }
    if (parent)
        go->get_transform()->SetParent(parent, false);
    banner->SetShown(false);
    return banner;
}

void BannerOverlay::SetShown(bool shown)
{
    if (Background)
        Background->set_enabled(shown);
    if (TitleText)
        TitleText->set_enabled(shown);
    if (SubtitleText)
        SubtitleText->set_enabled(shown);
}

void BannerOverlay::Play(const std::string& title, const std::string& subtitle, OrvanEngine::Color colour, float delay, float unit)
{
    if (m_Routine)
        StopCoroutine(m_Routine);
    m_Routine = nullptr;
    // A stopped routine must not touch the banner the new one runs.
    const int32_t generation = ++m_Generation;
    m_Playing = true;
    m_Routine = StartCoroutine(Routine(title, subtitle, colour, delay, std::isfinite(unit) && unit > 0.0f ? unit : 1.0f, generation));
}

OrvanEngine::Enumerator BannerOverlay::ScalePanel(float from, float to, float seconds, int32_t generation)
{
    float elapsed = 0.0f;
    while (Panel && elapsed < seconds && generation == m_Generation)
    {
        const float y = from + (to - from) * BannerEaseOut(elapsed / seconds);
        Panel->set_localScale(OrvanEngine::Vector3(1.0f, y, 1.0f));
        co_yield nullptr;
        elapsed += BannerStep(seconds);
    }
    if (Panel && generation == m_Generation)
        Panel->set_localScale(OrvanEngine::Vector3(1.0f, to, 1.0f));
}

OrvanEngine::Enumerator BannerOverlay::Routine(std::string title, std::string subtitle, OrvanEngine::Color colour, float delay, float unit, int32_t generation)
{
    get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    if (Panel)
        Panel->set_localScale(OrvanEngine::Vector3(1, 0, 1));
    if (TitleFader)
        TitleFader->SetHidden(true);
    if (SubtitleFader)
        SubtitleFader->SetHidden(true);
    const std::string shownTitle = ToUpperInvariant(title);
    const std::string shownSubtitle = ToUpperInvariant(subtitle);
    if (TitleText)
        TitleText->set_text(OrvanEngine::String::New(shownTitle));
    if (SubtitleText)
    {
        SubtitleText->set_text(OrvanEngine::String::New(shownSubtitle));
        SubtitleText->get_rectTransform()->set_anchoredPosition(OrvanEngine::Vector2(0, title.empty() ? 0.0f : kSubtitleDrop));
    }
    if (Background)
        Background->set_color(colour);
    SetShown(true);
    Log(std::string(kLogPrefix) + "\"" + shownTitle + "\" and \"" + shownSubtitle + "\" at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    co_yield nullptr;
    for (float waited = 0.0f; delay > 0.0f && waited < delay && generation == m_Generation; waited += BannerStep(delay))
        co_yield nullptr;
    GAME_RUN_TO_END(ScalePanel(0.0f, 1.0f, 0.35f * unit, generation));
    for (float waited = 0.35f * unit; waited < 0.5f * unit && generation == m_Generation; waited += BannerStep(unit))
        co_yield nullptr;
    if (TitleFader)
        TitleFader->FadeIn(0.3f * unit, 0.0f);
    if (SubtitleFader)
        SubtitleFader->FadeIn(0.3f * unit, 0.0f);
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseModeTrigger();
    for (float held = 0.0f; held < 2.0f * unit && generation == m_Generation; held += BannerStep(unit))
        co_yield nullptr;
    if (TitleFader)
        TitleFader->FadeOut(0.15f * unit, 0.0f);
    if (SubtitleFader)
        SubtitleFader->FadeOut(0.15f * unit, 0.0f);
    GAME_RUN_TO_END(ScalePanel(1.0f, 0.0f, 0.2f * unit, generation));
    if (generation != m_Generation)
        co_return;
    SetShown(false);
    m_Playing = false;
    m_Routine = nullptr;
    Log(std::string(kLogPrefix) + "hidden at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}
} // namespace Game
