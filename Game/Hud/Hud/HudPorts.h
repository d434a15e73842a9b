#pragma once
// The HUD behind the ports other subsystems reach it by: the survival mode's HUD
// and intro views (which keep telling what they do in the log, as the menu side's
// stand-ins did, and now also act on the HUD) and the ability view the floor's
// reward reset clears the cool-downs through.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiModePorts.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Operations/RewardCeremony.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Rewards/CeremonyMenu.h"

namespace Game::Hud
{
class HudModePort final : public IModeHud
{
public:
    HudModePort(OrvanEngine::Ref<HudController> hud, std::shared_ptr<Ui::LoggedModeHud> told) : m_Hud(std::move(hud)), m_Told(std::move(told)) {}
    void SetButtonFlag(int32_t button, bool on) override { m_Told->SetButtonFlag(button, on); }
    void ApplyButtonSet(bool modeSet) override { m_Told->ApplyButtonSet(modeSet); }
    void ShowModeWidgets(bool on) override { m_Told->ShowModeWidgets(on); }
    IModeHudView* ModeWidget() override { return m_Told->ModeWidget(); }
    void AnimateSideButtons(bool shown);
    void ShowWorldLabel(const std::string& text, float x, float y, float z) { m_Told->ShowWorldLabel(text, x, y, z); }
    const std::shared_ptr<Ui::LoggedModeHud>& Told() const { return m_Told; }

private:
    OrvanEngine::Ref<HudController> m_Hud;
    std::shared_ptr<Ui::LoggedModeHud> m_Told;
};

// The intro's camera and scripted steps stay with the views it had; its side buttons and label are the HUD's.
class HudIntroViews final : public IModeIntroViews
{
public:
    HudIntroViews(std::shared_ptr<HudModePort> hud, std::shared_ptr<IModeIntroViews> camera) : m_Hud(std::move(hud)), m_Camera(std::move(camera)) {}
    void AnimateCameraFov(float degrees, float seconds, float delay) override { m_Camera->AnimateCameraFov(degrees, seconds, delay); }
    void AnimateSideButtons(bool shown) override { m_Hud->AnimateSideButtons(shown); }
    void ShowWorldLabel(const std::string& text, float x, float y, float z) override { m_Hud->ShowWorldLabel(text, x, y, z); }
    OrvanEngine::Enumerator ScriptedStep(int32_t kind, float duration) override { return m_Camera->ScriptedStep(kind, duration); }

private:
    std::shared_ptr<HudModePort> m_Hud;
    std::shared_ptr<IModeIntroViews> m_Camera;
};

// The ability buttons by their abilities' kinds (as decimal keys).
class HudAbilityViewPort final : public IHudAbilityView
{
public:
    explicit HudAbilityViewPort(OrvanEngine::Ref<HudController> hud) : m_Hud(std::move(hud)) {}
    std::vector<std::string> GetAbilityButtonKeys() override;
    void ClearButtonCooldown(const std::string& key) override;
    std::vector<int32_t> GetAbilityEntries() override;
    void RefreshAbilityEntry(int32_t entry) override;
    void RefreshLayout() override;
    void RefreshSecondLayout() override;
    bool Holds(const HudController* hud) const { return m_Hud.Get() == hud; }

private:
    OrvanEngine::Ref<HudController> m_Hud;
};

// The ceremony window's and the claims' way to the HUD: their flights, its refresh.
class HudCeremonyPort final : public ICeremonyHud
{
public:
    explicit HudCeremonyPort(OrvanEngine::Ref<HudController> hud) : m_Hud(std::move(hud)) {}
    OrvanEngine::Enumerator FlyRewardsRoutine(const std::vector<std::shared_ptr<Reward>>& rewards, bool fromCeremony, bool allowed, float x, float y) override;
    void FlyIcon(int32_t hudKind, int32_t count, const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite, double amount, float x, float y, float travel) override;
    void Refresh() override;
    bool IsReady() const override { return m_Hud && m_Hud->get_IsInitialised(); }
    bool Holds(const HudController* hud) const { return m_Hud.Get() == hud; }

private:
    OrvanEngine::Ref<HudController> m_Hud;
};

// Puts the HUD behind the mode's HUD and intro views where the menu side's stand-ins
// hold them (another subsystem's are kept), behind the ability view and behind the ceremony's flights.
void PublishHudPorts(const OrvanEngine::Ref<HudController>& hud, ModePorts& ports);
} // namespace Game::Hud
