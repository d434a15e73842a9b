#pragma once
// The menus a scene of the mode's previews shows, on the menu side's stand-ins:
// the results content and the stage banner opened and closed as a preview
// steps through its variants, and the HUD's mode switches with its widget.
// Each tells what it shows as log lines, as the stand-ins of a run do.
#include <any>

#include "Game/Bootstrap/UiModePorts.h"
#include "Game/Gameplay/Mode/ModePreviews.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game::Ui
{
class PreviewResultsMenu final : public OrvanEngine::MonoBehaviour, public IModeResultsView, public IModePreviewMenu
{
public:
    static constexpr const char* kLogPrefix = "Preview menu: ";
    Event<>& Shown() override { return m_View.Shown(); }
    Event<>& RefreshRequested() override { return m_View.RefreshRequested(); }
    Event<>& CloseClicked() override { return m_View.CloseClicked(); }
    void SetReached(int32_t reached) override { m_View.SetReached(reached); }
    void SetNewBest(bool newBest) override { m_View.SetNewBest(newBest); }
    void SetBestVisible(bool visible) override { m_View.SetBestVisible(visible); }
    void SetBest(int32_t best) override { m_View.SetBest(best); }
    void SetHasUnclaimed(bool unclaimed) override { m_View.SetHasUnclaimed(unclaimed); }
    void Open(std::any parameters) override;
    void Close() override;

private:
    LoggedResultsView m_View;
};

class PreviewBannerMenu final : public OrvanEngine::MonoBehaviour, public IStageBannerView, public IModePreviewMenu
{
public:
    static constexpr const char* kLogPrefix = "Preview menu: ";
    void Awake();
    Event<std::any>& Shown() override { return m_View.Shown(); }
    void SetTitle(const std::string& title) override { m_View.SetTitle(title); }
    void Open(std::any parameters) override;
    void Close() override;

private:
    LoggedStageBannerView m_View;
};

// The HUD controller's mode switches and widget. The HUD's presenter refreshes
// on the menu side's events: a scene without the menu side gets a hub of them.
class PreviewHud final : public OrvanEngine::MonoBehaviour, public IModeHud
{
public:
    void Awake();
    void SetButtonFlag(int32_t button, bool on) override { m_Hud.SetButtonFlag(button, on); }
    void ApplyButtonSet(bool modeSet) override { m_Hud.ApplyButtonSet(modeSet); }
    void ShowModeWidgets(bool on) override { m_Hud.ShowModeWidgets(on); }
    IModeHudView* ModeWidget() override { return m_Hud.ModeWidget(); }

private:
    LoggedModeHud m_Hud;
};

void RegisterPreviewMenuClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Ui
