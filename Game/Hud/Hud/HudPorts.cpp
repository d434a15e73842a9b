/*
 * Forwards calls from the mode, ability and reward side to one HudController, skipping the HUD's
 * part of a call when that controller is null. PublishHudPorts builds the port objects around the
 * controller and puts them where callers look them up: the given ModePorts and the holders of
 * HudAbilityReset and CeremonyMenu. Abilities travel as kinds or as those kinds written in
 * decimal, so a key handed out here can be handed back to clear its cool-down.
 */
#include "Game/Hud/Hud/HudPorts.h"

#include <charconv>

#include "Game/Gameplay/Abilities/AbilityService.h"

namespace Game::Hud
{
void HudModePort::AnimateSideButtons(bool shown)
{
    m_Told->AnimateSideButtons(shown);
    if (m_Hud)
        m_Hud->AnimateSideButtons(shown);
}

std::vector<std::string> HudAbilityViewPort::GetAbilityButtonKeys()
{
    std::vector<std::string> keys;
    for (int32_t kind : GetAbilityEntries())
        keys.push_back(std::to_string(kind));
    return keys;
}

// The cool-down is kept by the service, not by the button, so this works without a HUD. The whole
// key must be a number: "12" gives 12, while "12x" stops before the x and is refused.
void HudAbilityViewPort::ClearButtonCooldown(const std::string& key)
{
    int32_t kind = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), kind);
    AbilityService* service = AbilityService::Current();
    // A key that names no kind the service keeps has no cool-down to clear.
    if (error != std::errc() || end != key.data() + key.size() || !service || !service->HasCooldown(kind))
        return;
    service->MarkReady(kind);
}

std::vector<int32_t> HudAbilityViewPort::GetAbilityEntries()
{
    std::vector<int32_t> kinds;
    if (m_Hud)
        for (const OrvanEngine::Ref<HudAbilityButton>& button : m_Hud->get_Buttons())
            if (button && button->get_Ability() != 0)
                kinds.push_back(button->get_Ability());
    return kinds;
}

// Several buttons may hold the same kind, so the loop goes on after a match.
void HudAbilityViewPort::RefreshAbilityEntry(int32_t entry)
{
    if (!m_Hud)
        return;
    for (const OrvanEngine::Ref<HudAbilityButton>& button : m_Hud->get_Buttons())
        if (button && button->get_Ability() == entry)
            button->Setup(entry, false);
}

void HudAbilityViewPort::RefreshLayout()
{
    if (m_Hud)
        m_Hud->RefreshAbilityButtons();
}

void HudAbilityViewPort::RefreshSecondLayout()
{
    if (m_Hud)
        m_Hud->RefreshProgress();
}

void PublishHudPorts(const OrvanEngine::Ref<HudController>& hud, ModePorts& ports)
{
    std::shared_ptr<Ui::LoggedModeHud> told = std::dynamic_pointer_cast<Ui::LoggedModeHud>(ports.hud);
    if (!ports.hud || told)
    {
        auto port = std::make_shared<HudModePort>(hud, told ? told : std::make_shared<Ui::LoggedModeHud>());
        ports.hud = port;
        std::shared_ptr<IModeIntroViews> camera = ports.introViews;
        if (!camera || std::dynamic_pointer_cast<Ui::LoggedIntroViews>(camera))
            ports.introViews = std::make_shared<HudIntroViews>(port, camera ? camera : std::make_shared<Ui::LoggedIntroViews>(port->Told()));
    }
    HudAbilityReset::Hud() = std::make_shared<HudAbilityViewPort>(hud);
    CeremonyMenu::Hud() = std::make_shared<HudCeremonyPort>(hud);
}

OrvanEngine::Enumerator HudCeremonyPort::FlyRewardsRoutine(const std::vector<std::shared_ptr<Reward>>& rewards, bool fromCeremony, bool allowed, float x, float y)
{
    if (!m_Hud)
        return nullptr;
    return m_Hud->FlyRewardsRoutine(rewards, fromCeremony, allowed, x, y);
}

void HudCeremonyPort::FlyIcon(int32_t hudKind, int32_t count, const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite, double amount, float x, float y, float travel)
{
    if (m_Hud)
        m_Hud->FlyIcon(hudKind, count, sprite, amount, x, y, travel);
}

void HudCeremonyPort::Refresh()
{
    if (m_Hud)
        m_Hud->Refresh();
}
} // namespace Game::Hud
