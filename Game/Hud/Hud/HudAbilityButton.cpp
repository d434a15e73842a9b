/*
 * Turns an ability service's answers into what one HUD button shows, and writes that to the
 * button's components. Setup binds the button to an ability or to the special slot and loads its
 * sprites. From then on each Refresh asks for the cool-down, lets DecideAbilityLook work out a
 * plain look, and hands it to Apply, which compares it with the last one written. Setup and
 * OnDisable clear m_Applied, so that the next Apply writes everything. Taps go the other way:
 * OnClicked passes the slot given to Bind to the callback.
 */
#include "Game/Hud/Hud/HudAbilityButton.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Gameplay/Abilities/AbilityService.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
bool ServiceAbilityQueries::Knows(int32_t kind) const
{
    const AbilityService* service = AbilityService::Current();
    return service && service->HasCooldown(kind);
}

// Knows has already checked that the service exists, so Current() can be used here without a
// second null test.
float ServiceAbilityQueries::Remaining(int32_t kind) const { return Knows(kind) ? AbilityService::Current()->GetRemaining(kind) : 0.0f; }

float ServiceAbilityQueries::Readiness(int32_t kind) const { return Knows(kind) ? AbilityService::Current()->GetProgress(kind) : 0.0f; }

// The order of the cases matters: unavailable wins over everything, and the special button is
// settled before any cool-down is read. The default look returned first is the locked one, not
// interactable and without fill or countdown.
HudAbilityLook DecideAbilityLook(bool available, bool readyInteractable, bool special, bool abilityKnown, float remaining, float readiness)
{
    HudAbilityLook look;
    if (!available || (!special && !abilityKnown))
        return look;
    if (special)
    {
        look.state = HudButtonState::Special;
        look.interactable = readyInteractable;
        look.fillShown = !readyInteractable;
        look.fillAmount = 1.0f;
        return look;
    }
    look.state = HudButtonState::Ability;
    // A NaN reads as no cool-down: nothing to count down from.
    if (remaining > 0.0f)
    {
        look.interactable = readiness >= 1.0f;
        look.countdownShown = true;
        // Rounding up keeps the count at 1 until the time is over: 2.3 s reads 3, 0.2 s reads 1.
        // The cap of a million keeps the cast inside int32_t, also for an infinite time.
        look.countdown = static_cast<int32_t>(std::ceil(std::fmin(remaining, 1.0e6f)));
        // The fill is the part still to recharge: readiness 0.75 leaves 0.25. NaN is caught first
        // because fmax would turn it into 0, an empty fill; it counts as not recharged at all.
        const float fill = std::isnan(readiness) ? 1.0f : 1.0f - readiness;
        look.fillAmount = std::fmin(1.0f, std::fmax(0.0f, fill));
        look.fillShown = look.fillAmount < 1.0f;
        return look;
    }
    look.interactable = readyInteractable;
    look.fillShown = !readyInteractable;
    look.fillAmount = 1.0f;
    return look;
}

namespace
{
// Loads the sheet on first use; without a sprite cache the answer is null, and callers must cope
// with that.
OrvanEngine::Ref<OrvanEngine::Sprite> HudButtonSprite(const std::string& name)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (!cache)
        return nullptr;
    if (!cache->IsSheetLoaded(HudAbilityButton::kSheet))
        cache->LoadSheet(HudAbilityButton::kSheet);
    return cache->GetLoadedSprite(HudAbilityButton::kSheet, name);
}

void HudButtonShow(const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& graphic, bool shown)
{
    if (graphic)
        graphic->set_enabled(shown);
}

void HudButtonText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

// May be called again for another ability: whatever the last binding left in the name, sprite and
// known flag is cleared before the new one is looked up. The special button keeps ability 0 and
// m_Known false, so Refresh never queries the service for it.
void HudAbilityButton::Setup(int32_t abilityKind, bool special)
{
    m_Ability = special ? 0 : abilityKind;
    m_IsSpecial = special;
    m_Known = false;
    m_Name.clear();
    m_AbilitySprite = nullptr;
    if (special)
    {
        m_AbilitySprite = HudButtonSprite(kSpecialSprite);
        if (Frame)
            Frame->set_sprite(HudButtonSprite(kSpecialFrameSprite));
    }
    else if (m_Ability != 0)
    {
        const SkillDefinition* definition = AbilityDefinitions::Find(m_Ability);
        if (!definition)
        {
            char line[128];
            std::snprintf(line, sizeof line, kUnknownWarning, m_Ability);
            LogWarning(line);
        }
        else
        {
            m_Known = true;
            m_Name = TextUtils::ToUpper(LocalizedText::Get(definition->Text1));
            m_AbilitySprite = HudButtonSprite(definition->Text4);
        }
        if (Frame)
            Frame->set_sprite(HudButtonSprite(kAbilityFrameSprite));
    }
    if (Icon)
        Icon->set_sprite(m_AbilitySprite ? m_AbilitySprite : HudButtonSprite(kLockedSprite));
    if (CooldownFill)
        CooldownFill->set_sprite(m_AbilitySprite);
    HudButtonText(Label, m_Name);
    m_Applied = false;
    // Available but not ready: an ability without a definition, or kind 0, comes out locked, and
    // the others wait for the first Refresh to become tappable through readyInteractable.
    Apply(DecideAbilityLook(true, false, special, m_Known, 0.0f, 0.0f));
}

void HudAbilityButton::Refresh(bool available, bool readyInteractable, const IHudAbilityQueries& queries)
{
    // Both must hold: a definition found by Setup and a cool-down kept by the service. Failing
    // either, the look is the locked one, unless the button is special.
    const bool known = m_Known && queries.Knows(m_Ability);
    const float remaining = known ? queries.Remaining(m_Ability) : 0.0f;
    const float readiness = known ? queries.Readiness(m_Ability) : 0.0f;
    // A cool-down (re)started: once a start, so a run can be timed against the ready pulse.
    if (remaining > m_LastRemaining && remaining > 0.0f && std::isfinite(remaining))
    {
        char line[160];
        std::snprintf(line, sizeof line, "HUD: ability button %d's cool-down: %.3f s, at frame %d", m_Slot, static_cast<double>(remaining),
                      OrvanEngine::Time::get_frameCount());
        Log(line);
    }
    m_LastRemaining = remaining;
    Apply(DecideAbilityLook(available, readyInteractable, m_IsSpecial, known, remaining, readiness));
}

void HudAbilityButton::Apply(const HudAbilityLook& look)
{
    // The components are written only when the look changes: the bar refreshes every frame.
    if (m_Applied && look == m_Look)
        return;
    // Both comparisons need the old look, so they come before m_Look is overwritten. While
    // recharging, the fill may change every frame but the countdown only once a second, so its
    // text is rebuilt only then.
    const bool stateChanged = !m_Applied || look.state != m_Look.state;
    const bool countdownChanged = !m_Applied || look.countdown != m_Look.countdown || look.countdownShown != m_Look.countdownShown;
    m_Look = look;
    m_Applied = true;
    // The locked sprite goes in as an override, which leaves the sprite set by Setup in place to
    // show again once the override is cleared.
    if (stateChanged && Icon)
        Icon->set_overrideSprite(look.state == HudButtonState::Locked ? HudButtonSprite(kLockedSprite) : nullptr);
    if (Touch)
        Touch->set_interactable(look.interactable);
    HudButtonShow(Frame, look.state != HudButtonState::Locked);
    HudButtonShow(Label, look.state == HudButtonState::Ability);
    HudButtonShow(CountdownLabel, look.countdownShown);
    if (countdownChanged && look.countdownShown)
        HudButtonText(CountdownLabel, std::to_string(look.countdown));
    HudButtonShow(CooldownFill, look.fillShown);
    if (CooldownFill)
        CooldownFill->set_fillAmount(look.fillAmount);
}

void HudAbilityButton::Bind(int32_t slot, std::function<void(int32_t)> tapped)
{
    m_Slot = slot;
    m_Tapped = std::move(tapped);
    // Binding again replaces the slot and callback but adds no second listener, which would report
    // each tap twice.
    if (Touch && !m_Listening)
    {
        Touch->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &HudAbilityButton::OnClicked));
        m_Listening = true;
    }
}

void HudAbilityButton::SetMark(bool on)
{
    m_Marked = on;
    if (Mark)
        Mark->SetActive(on);
}

void HudAbilityButton::OnClicked()
{
    if (m_Tapped)
        m_Tapped(m_Slot);
}

void HudAbilityButton::OnDisable()
{
    // Shown again from a fresh look when it comes back.
    m_Applied = false;
}
} // namespace Game::Hud
