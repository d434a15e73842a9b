/*
 * Plays experience gains on a level bar as short eased steps. AddAmount queues a gain; Step, run
 * from Update, merges the queue into one step and passes each eased value to Show, which sets the
 * texts, the fill and the max-level objects. When the value fills the shown level, Step takes that
 * level's need off the step's ends and moves to the next level. Refresh bypasses all this and
 * shows the player's real state. Steps run only while m_Running is set, which StartAnimator does
 * for an object active in the hierarchy.
 */
#include "Game/Hud/Hud/PlayerLevelBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Utilities/Easing.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
double PlayerLevelBar::LevelNeed(int32_t level) { return Core::ServiceRegistry::get_Balance().GetExponentialValue(level); }

int32_t PlayerLevelBar::MaxLevel() { return ProgressBalance::Current().levelCap; }

void PlayerLevelBar::Punch() { PunchWith(false); }

void PlayerLevelBar::Refresh()
{
    Player* player = nullptr;
    if (IGameModel* model = ServiceRegistry::get_Game())
        player = model->get_Player();
    // Without a model or a player the bar keeps what it last showed.
    if (!player)
        return;
    Show(player->level, true, player->GetCurrency(static_cast<CurrencyKind>(kExperienceKind)));
}

void PlayerLevelBar::AddAmount(double amount)
{
    // What is no number would spoil every later step.
    if (std::isfinite(amount))
        m_Pending.push_back(amount);
}

// Gains waiting on a disabled bar count too, since OnDisable leaves the queue alone.
bool PlayerLevelBar::IsAnimating() const { return !m_Pending.empty() || !m_Timer.get_IsFinished(); }

float PlayerLevelBar::GetFraction(double experience) const
{
    const double need = LevelNeed(m_Level);
    // A level that asks nothing (or what is no number) would roll over every frame: it shows empty.
    if (!(need > 0.0) || !std::isfinite(need) || std::isnan(experience))
        return 0.0f;
    // With a need of 200, 50 gives 0.25 and 260 gives 1.0; Step reads 1.0 as the sign to roll
    // over.
    return static_cast<float>(std::clamp(experience / need, 0.0, 1.0));
}

void PlayerLevelBar::Show(int32_t level, bool reset, double experience)
{
    if (reset)
    {
        m_Pending.clear();
        // A step under way has to end here, or its next frame would show values worked out from
        // the old level over the new ones.
        StartAnimator();
    }
    m_Level = level;
    // Negative values and NaN become 0 and infinity the largest double, so the stored value is a
    // usable start for the next step.
    m_Experience = std::isnan(experience) ? 0.0 : std::clamp(experience, 0.0, std::numeric_limits<double>::max());
    TextContext context;
    context.Set("level", level);
    m_LevelText = TextUtils::ToUpper(LocalizedText::Get(kLevelKey, context));
    if (LevelText)
        LevelText->set_text(OrvanEngine::String::New(m_LevelText));
    SetText(m_LevelText);
    m_Fraction = GetFraction(m_Experience);
    if (ExperienceBar && ExperienceBar->get_Slider())
        ExperienceBar->SetValue(m_Fraction);
    // The cap itself counts as max: with a cap of 30, level 29 is below and level 30 is not.
    const bool belowMax = level < MaxLevel();
    if (BelowMax)
        BelowMax->SetActive(belowMax);
    if (AtMax)
    {
        if (!belowMax)
            if (const OrvanEngine::Ref<OrvanEngine::UI::Text> max = AtMax->GetComponent<OrvanEngine::UI::Text>())
                max->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(kMaxKey))));
        AtMax->SetActive(!belowMax);
    }
}

void PlayerLevelBar::StartAnimator()
{
    m_Stepping = false;
    m_Timer.Finish();
    // An inactive bar can still be given a level through Show; its gains wait until OnEnable comes
    // here again.
    m_Running = get_gameObject() && get_gameObject()->get_activeInHierarchy();
}

void PlayerLevelBar::OnEnable() { StartAnimator(); }

void PlayerLevelBar::OnDisable()
{
    m_Running = false;
    m_Stepping = false;
    m_Timer.Finish();
}

void PlayerLevelBar::Update() { Step(OrvanEngine::Time::get_unscaledDeltaTime()); }

void PlayerLevelBar::LevelUpEffects()
{
    ++m_LevelUps;
    if (LevelUpEffect)
    {
        // Switching it off first restarts an effect still on from the previous level-up.
        LevelUpEffect->SetActive(false);
        LevelUpEffect->SetActive(true);
        m_EffectTimer.Restart(kEffectTime);
    }
    if (LevelUpSound != 0)
        ScreenSounds::PlayFromGroup(LevelUpSound, 0);
    Log("HUD: level bar: level " + std::to_string(m_Level) + " reached, at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    if (LevelledUp)
        LevelledUp(m_Level);
}

// Each call either starts a step, advances one or finishes one. A step begins and shows its first
// value in the same frame.
void PlayerLevelBar::Step(float unscaledDelta)
{
    // Runs ahead of the m_Running test, so the effect still times out while the gain routine is
    // stopped.
    if (m_EffectTimer.Tick(unscaledDelta) && LevelUpEffect)
        LevelUpEffect->SetActive(false);
    if (!m_Running)
        return;
    if (!m_Stepping)
    {
        // Queued gains play as one step: 10, 15 and 5 become a single gain of 30. Gains arriving
        // during a step wait for the next one.
        double total = 0;
        for (double gain : m_Pending)
            total += gain;
        m_Pending.clear();
        // Covers the empty queue, gains that cancel out, and finite gains whose sum overflows.
        if (total == 0.0 || !std::isfinite(total))
            return;
        m_Timer.Restart(kStepDuration);
        m_From = m_Experience;
        m_To = m_From + total;
        m_Delta = total;
        m_Stepping = true;
    }
    if (!m_Timer.get_IsFinished())
    {
        const float s = Easing::Evaluate(kEaseKind, m_Timer.get_Progress());
        double current = m_From + static_cast<double>(s) * m_Delta;
        // For example, with a need of 100, a start of 80 and a gain of 50, the ends are 80 and
        // 130. When the value reaches 104 they become -20 and 30, and 4 is shown in the next
        // level. m_Delta stays 50, so the easing goes on undisturbed.
        if (GetFraction(current) >= 1.0f)
        {
            // The step's ends move with the level, below 0 if need be: held at 0, the eased value would run
            // ahead of the gain and cross levels it never paid for. Only what is shown stops at 0.
            const double need = LevelNeed(m_Level);
            m_From -= need;
            m_To -= need;
            current -= need;
            m_Level = std::min(m_Level + 1, MaxLevel());
            LevelUpEffects();
        }
        Show(m_Level, false, current);
        m_Timer.Tick(unscaledDelta);
        return;
    }
    // Shows the exact end, because the last eased value was taken before the timer ran out.
    Show(m_Level, false, m_To);
    // A gain of more levels than the step had frames: the rest roll over one a frame, not left full at a lower level.
    if (GetFraction(m_To) >= 1.0f)
    {
        // With a delta of 0 the value stays at m_To and only the rollover changes it: at needs of
        // 100 each, 250 becomes 150 in the next frame and 50 in the one after. m_Stepping stays
        // set, so queued gains keep waiting.
        m_From = m_To;
        m_Delta = 0;
        m_Timer.Restart(kStepDuration);
        return;
    }
    m_Stepping = false;
    char line[160];
    // The buffer's size bounds the line: a long level text is cut off, not written past the end.
    std::snprintf(line, sizeof line, "HUD: level bar reads \"%s\", %.3f full, at frame %d", m_LevelText.c_str(), static_cast<double>(m_Fraction),
                  OrvanEngine::Time::get_frameCount());
    Log(line);
}

void RegisterLevelBarClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<PlayerLevelBar>("Game", "PlayerLevelBar")
        .Base<CurrencyCounter>()
        .Field("ExperienceBar", &PlayerLevelBar::ExperienceBar)
        .Field("LevelText", &PlayerLevelBar::LevelText)
        .Field("LevelUpEffect", &PlayerLevelBar::LevelUpEffect)
        .Field("BelowMax", &PlayerLevelBar::BelowMax)
        .Field("AtMax", &PlayerLevelBar::AtMax)
        .Field("LevelUpSound", &PlayerLevelBar::LevelUpSound)
        .Method("OnEnable", &PlayerLevelBar::OnEnable)
        .Method("OnDisable", &PlayerLevelBar::OnDisable)
        .Method("Update", &PlayerLevelBar::Update);
}
} // namespace Game::Hud
