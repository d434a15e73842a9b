/*
 * Shows one buff as an icon, a clock and a caption, in cells that a pool hands out and takes back.
 * Bind clears what the last buff left and keeps a weak link to the new one; Update then has
 * Refresh work out the clock with BuffClockFill and the caption with BuffCaption. The factory
 * makes the cells and cuts the link when they are recycled, and BuffIconPools holds the pool in
 * one shared slot.
 */
#include "Game/Hud/Hud/BuffIconCell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Base/GameLog.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
// With 3 left of 12 the fill is 0.75; more left than the duration gives 0, and a negative
// remainder gives 1.
float BuffClockFill(bool permanent, float remaining, float duration)
{
    if (permanent)
        return 0.0f;
    // A buff without a length (or what is no number) has run out: a full clock.
    if (!(duration > 0.0f) || std::isnan(remaining))
        return 1.0f;
    return 1.0f - std::clamp(std::max(remaining, 0.0f) / duration, 0.0f, 1.0f);
}

// Stacks alone read "x3" and hide at one or fewer. Both flags show the summed share and hide it at
// zero or below. Percent alone shows amount times multiplier: 0.15 by 2 reads "30%", and zero
// still reads "0%".
std::string BuffCaption(bool showsStacks, bool showsPercent, int32_t stacks, float summed, float amount, float multiplier)
{
    // Fits the largest finite float as a percentage: 41 digits, a minus, the percent sign and the
    // terminator make 44.
    char text[48];
    const auto percent = [&](float share) {
        std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(share) * 100.0);
        return std::string(text);
    };
    if (showsStacks && !showsPercent)
    {
        if (stacks <= 1)
            return {};
        std::snprintf(text, sizeof text, "x%d", stacks);
        return text;
    }
    if (showsStacks && showsPercent)
        return summed > 0.0f && std::isfinite(summed) ? percent(summed) : std::string();
    if (showsPercent)
    {
        const float share = amount * multiplier;
        return std::isfinite(share) ? percent(share) : std::string();
    }
    return {};
}

void BuffIconCell::Awake() { m_Rect = get_transform().As<OrvanEngine::RectTransform>(); }

void BuffIconCell::Bind(const std::shared_ptr<Buff>& buff)
{
    m_Buff = buff;
    if (Icon && buff)
    {
        OrvanEngine::Ref<OrvanEngine::Sprite> sprite;
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            sprite = cache->GetLoadedSprite(kSheet, buff->IconName);
        Icon->set_sprite(sprite);
    }
    m_Fill = 0;
    if (ClockFill)
        ClockFill->set_fillAmount(0);
    // Refresh compares against m_Caption, so an old caption left here would keep an equal one from
    // being drawn for the new buff.
    m_Caption.clear();
    if (Caption)
    {
        Caption->set_text(OrvanEngine::String::New(""));
        Caption->set_enabled(buff && (buff->ShowStacks || buff->ShowPercent));
    }
}

// The icon, clock and caption stay as last drawn; Refresh returns early until the next Bind.
void BuffIconCell::Unbind() { m_Buff.reset(); }

// The cast gives null for a missing service or one of another type. The clock and a plain
// percentage still work then, while captions that need counts come out empty.
void BuffIconCell::Update() { Refresh(dynamic_cast<const BuffService*>(ServiceRegistry::get_BuffService())); }

void BuffIconCell::Refresh(const BuffService* service)
{
    // Keeps the buff alive for the length of this call.
    const std::shared_ptr<Buff> buff = m_Buff.lock();
    if (!buff)
        return;
    m_Fill = BuffClockFill(buff->HideTimerFill, buff->Remaining, buff->Duration);
    if (ClockFill)
        ClockFill->set_fillAmount(m_Fill);
    const int32_t stacks = service && buff->ShowStacks ? service->CountBySource(buff->Target, buff->Source) : 0;
    const float summed = service && buff->ShowStacks && buff->ShowPercent ? service->SumBySource(buff->Target, buff->Source) : 0.0f;
    std::string caption = BuffCaption(buff->ShowStacks, buff->ShowPercent, stacks, summed, buff->Value, buff->Multiplier);
    // The clock is set on each refresh, but the text only on a change, which spares a new string
    // and a log line every frame.
    if (caption == m_Caption)
        return;
    m_Caption = std::move(caption);
    if (!m_Caption.empty())
        Log("HUD: buff icon \"" + buff->IconName + "\" caption \"" + m_Caption + "\", at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    if (Caption)
    {
        Caption->set_enabled(!m_Caption.empty());
        Caption->set_text(OrvanEngine::String::New(m_Caption));
    }
}

OrvanEngine::Ref<BuffIconCell> BuffIconCellFactory::Create()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Objects.Create();
    // Awake looks up the RectTransform, so it has to be there before the cell is added.
    if (!go->GetComponent<OrvanEngine::RectTransform>())
        go->AddComponent<OrvanEngine::RectTransform>();
    OrvanEngine::Ref<BuffIconCell> cell = go->GetComponent<BuffIconCell>();
    // A prefab without the cell (or none at all) still gives a working, empty cell.
    if (!cell)
        cell = go->AddComponent<BuffIconCell>();
    go->SetActive(false);
    return cell;
}

void BuffIconCellFactory::Recycle(const OrvanEngine::Ref<BuffIconCell>& cell)
{
    if (!cell)
        return;
    // Unlinked before it goes back, so a pooled cell does not go on following its old buff.
    cell->Unbind();
    m_Objects.Recycle(cell->get_gameObject());
}

void BuffIconCellFactory::Destroy(const OrvanEngine::Ref<BuffIconCell>& cell)
{
    if (cell)
        m_Objects.Destroy(cell->get_gameObject());
}

// Returns the slot itself, so the set-up can assign to it; it is null until then.
std::shared_ptr<BuffIconPool>& BuffIconPools::Current()
{
    static std::shared_ptr<BuffIconPool> s_Pool;
    return s_Pool;
}

// Builds a new pool on each call and leaves storing it in Current to the caller.
std::shared_ptr<BuffIconPool> BuffIconPools::Make(int32_t layer)
{
    return std::make_shared<BuffIconPool>(std::make_shared<BuffIconCellFactory>(BuffIconCell::kPrefabPath, layer), kSize, PoolGrowth::AddOne, false);
}

void RegisterBuffIconClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // Only the prefab's references and the two engine callbacks are registered; m_Rect and the
    // buff link are filled by Awake and Bind.
    img.Class<BuffIconCell>("Game", "BuffIconCell")
        .Base<MonoBehaviour>()
        .Field("Icon", &BuffIconCell::Icon)
        .Field("ClockFill", &BuffIconCell::ClockFill)
        .Field("Caption", &BuffIconCell::Caption)
        .Method("Awake", &BuffIconCell::Awake)
        .Method("Update", &BuffIconCell::Update);
}
} // namespace Game::Hud
