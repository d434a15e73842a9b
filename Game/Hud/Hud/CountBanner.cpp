/*
 * Runs the banner as a small state machine that Update drives through Step: Idle, ScaleIn, Hold,
 * Fade and back to Idle. ShowCount and ShowAmount both call Cache, fill in the title, graphic and
 * amount, and rewind the machine through StartRoutine. The exception is a count that arrives
 * during the pop-in or the hold, which swaps the content and restarts only the hold clock. The
 * callback given to ShowAmount waits in m_Done until the hold ends.
 */
#include "Game/Hud/Hud/CountBanner.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Easing.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game::Hud
{
// A count of 3 gives 0 and 9 gives 6, while 10, 11 and 50 all give 7. The cap comes before the
// subtraction; without it a count of 11 would give 8, the index of the special graphic.
int32_t CountTierIndex(int32_t count)
{
    if (count < 3)
        return -1;
    return std::min(count, 10) - 3;
}

void CountBanner::Awake()
{
    // Again when the fields were set after the component was added.
    m_Cached = false;
    Cache();
}

void CountBanner::Cache()
{
    // The method ends by hiding the whole banner, so a second run in the middle of a show would
    // blank it. The flag lets each show call it without that risk.
    if (m_Cached)
        return;
    m_Cached = true;
    // The nine objects' fixed labels, then everything hidden until a show.
    for (int32_t i = 0; i <= kTierCount; ++i)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> tier = TierObject(i))
            if (const OrvanEngine::Ref<OrvanEngine::UI::Text> label = tier->GetComponentInChildren<OrvanEngine::UI::Text>(true))
                label->set_text(OrvanEngine::String::New(
                    LocalizedText::Get(std::string(kTierKeyPrefix) + (i < kTierCount ? std::to_string(i + 3) : std::string(kSpecialLabel)))));
    ShowOnly(-1);
    SetAlpha(0.0f);
}

void CountBanner::Start()
{
    // Warm-up: the widest title and every tier drawn once, so the first real show builds nothing.
    if (m_Phase != CountBannerPhase::Idle)
        return;
    if (Title)
    {
        TextContext context;
        context.Set("count", 10);
        Title->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(kTitleKey, context))));
    }
    // Cache has left the group's alpha at 0, so the tiers switched on here are not seen.
    for (int32_t i = 0; i < kTierCount; ++i)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> tier = TierObject(i))
            tier->SetActive(true);
    // Step counts this down while Idle, so its next call hides the tiers again.
    m_WarmUpFrames = 1;
}

OrvanEngine::Ref<OrvanEngine::GameObject> CountBanner::TierObject(int32_t index) const
{
    // A missing container, or one with fewer children than nine, yields null. The loops over the
    // tiers skip a null, so a prefab may leave some out.
    if (!Tiers || index < 0 || index >= Tiers->get_childCount())
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::Transform> child = Tiers->GetChild(index);
    return child ? child->get_gameObject() : nullptr;
}

// Walks all nine objects, so turning one on turns the others off. An index of -1 matches none and
// hides them all.
void CountBanner::ShowOnly(int32_t index)
{
    for (int32_t i = 0; i <= kTierCount; ++i)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> tier = TierObject(i))
            tier->SetActive(i == index);
    m_ShownTier = index;
}

void CountBanner::SetAlpha(float alpha)
{
    if (Group)
        Group->set_alpha(alpha);
}

void CountBanner::SetScale(float scale)
{
    if (Panel)
        Panel->set_localScale(OrvanEngine::Vector3(scale, scale, 1.0f));
}

void CountBanner::SetAmountText(double amount, OrvanEngine::Color colour)
{
    if (Amount)
    {
        Amount->set_text(OrvanEngine::String::New(MenuHelper::FormatNumber(amount)));
        Amount->set_color(colour);
    }
    if (Icon)
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
        {
            // The sheet is loaded when an amount first needs it. If the sprite is not found, the
            // icon keeps the picture it had.
            if (!cache->IsSheetLoaded(HudAbilityButton::kSheet))
                cache->LoadSheet(HudAbilityButton::kSheet);
            if (const OrvanEngine::Ref<OrvanEngine::Sprite> sprite = cache->GetLoadedSprite(HudAbilityButton::kSheet, kIconSprite))
                Icon->set_sprite(sprite);
        }
}

// Rewinds to an opaque panel at scale 0, which Step then grows. The alpha has to be raised here
// because the last fade left it at or on its way to 0. The hold clock is not touched: both callers
// reset it themselves.
void CountBanner::StartRoutine()
{
    m_Phase = CountBannerPhase::ScaleIn;
    m_ScaleElapsed = 0;
    m_FadeElapsed = 0;
    m_WarmUpFrames = 0;
    SetAlpha(1.0f);
    SetScale(0.0f);
}

void CountBanner::ShowCount(int32_t count, double amount)
{
    Cache();
    const bool fading = m_Phase == CountBannerPhase::Fade;
    // With 5 on display a 4 stops here, while a 5 or a 7 goes on. When idle or fading the old
    // count does not matter and any count is shown.
    if (m_Phase != CountBannerPhase::Idle && !fading && count < m_Count)
        return;
    m_Count = count;
    TextContext context;
    context.Set("count", count);
    m_TitleText = TextUtils::ToUpper(LocalizedText::Get(kTitleKey, context));
    if (Title)
        Title->set_text(OrvanEngine::String::New(m_TitleText));
    const int32_t tier = CountTierIndex(count);
    if (tier < 0)
        LogWarning(std::string(kLogPrefix) + "no graphic for a count of " + std::to_string(count));
    // Below 3 this hides every graphic, but the title and the amount are still shown.
    ShowOnly(tier);
    m_Amount = std::isfinite(amount) ? amount : 0.0;
    SetAmountText(m_Amount, kGold);
    m_HoldElapsed = 0;
    const bool wasIdle = m_Phase == CountBannerPhase::Idle;
    // A show that is still popping in or holding goes on with the new content, so the panel does
    // not jump back to scale 0.
    if (wasIdle || fading)
    {
        m_Done = nullptr;
        StartRoutine();
    }
    Log(std::string(kLogPrefix) + "\"" + m_TitleText + "\" with " + MenuHelper::FormatNumber(m_Amount) + ", tier " + std::to_string(tier) +
        (wasIdle ? "" : fading ? ", over its fade" : ", the hold extended") + ", at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

void CountBanner::ShowAmount(double amount, std::function<void(double)> done)
{
    Cache();
    m_TitleText = TextUtils::ToUpper(LocalizedText::Get(kSpecialTitleKey));
    if (Title)
        Title->set_text(OrvanEngine::String::New(m_TitleText));
    m_Count = 0;
    ShowOnly(kTierCount);
    m_Amount = std::isfinite(amount) ? amount : 0.0;
    SetAmountText(m_Amount, kSpecialColour);
    m_HoldElapsed = 0;
    // The running show ends here: its hand-over does not come.
    m_Done = std::move(done);
    StartRoutine();
}

void CountBanner::Update() { Step(OrvanEngine::Time::get_deltaTime(), OrvanEngine::Time::get_unscaledDeltaTime()); }

void CountBanner::Step(float deltaTime, float unscaledDeltaTime)
{
    // A negative, infinite or NaN frame time counts as no time. The clocks therefore never run
    // backwards, and a NaN cannot stick in an elapsed sum.
    const float dt = std::isfinite(deltaTime) && deltaTime > 0.0f ? deltaTime : 0.0f;
    const float udt = std::isfinite(unscaledDeltaTime) && unscaledDeltaTime > 0.0f ? unscaledDeltaTime : 0.0f;
    switch (m_Phase)
    {
    case CountBannerPhase::Idle:
        if (m_WarmUpFrames > 0 && --m_WarmUpFrames == 0)
            ShowOnly(-1);
        return;
    case CountBannerPhase::ScaleIn:
    {
        m_ScaleElapsed += udt;
        const float t = std::clamp(m_ScaleElapsed / kScaleInTime, 0.0f, 1.0f);
        // The last step sets exactly 1 instead of the curve's value, so the panel rests at its
        // natural size.
        SetScale(t >= 1.0f ? 1.0f : Easing::Evaluate(kScaleEasing, t));
        if (t >= 1.0f)
            m_Phase = CountBannerPhase::Hold;
        return;
    }
    case CountBannerPhase::Hold:
        m_HoldElapsed += dt;
        if (m_HoldElapsed < kDisplayTime)
            return;
        // The phase moves on before the callback runs and nothing is changed after it, so a show
        // started inside the callback keeps the ScaleIn phase it set.
        m_Phase = CountBannerPhase::Fade;
        m_FadeElapsed = 0;
        if (m_Done)
        {
            // Taken first: the hand-over may start a show of its own.
            std::function<void(double)> done = std::move(m_Done);
            m_Done = nullptr;
            done(m_Amount);
        }
        return;
    case CountBannerPhase::Fade:
        m_FadeElapsed += dt;
        if (m_FadeElapsed < kFadeTime)
        {
            // With 0.05 of the 0.2 seconds gone, the alpha is 0.75.
            SetAlpha(1.0f - m_FadeElapsed / kFadeTime);
            return;
        }
        SetAlpha(0.0f);
        m_FadeElapsed = 0;
        m_Count = 0;
        m_Phase = CountBannerPhase::Idle;
        Log(std::string(kLogPrefix) + "faded at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
        return;
    }
}

void RegisterCountBannerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<CountBanner>("Game", "CountBanner")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Group", &CountBanner::Group)
        .Field("Panel", &CountBanner::Panel)
        .Field("Title", &CountBanner::Title)
        .Field("Amount", &CountBanner::Amount)
        .Field("Icon", &CountBanner::Icon)
        .Field("Tiers", &CountBanner::Tiers)
        .Method("Awake", &CountBanner::Awake)
        .Method("Start", &CountBanner::Start)
        .Method("Update", &CountBanner::Update);
}
} // namespace Game::Hud
