/*
 * Shows the stored settings as toggles and writes each change back to where it is kept. OnOpened
 * sets the toggles under m_Showing; a toggle's handler stores the value, logs it, reports it to
 * the menu side unless m_Showing is set, and refreshes. OnRefresh then writes the on and off words
 * from the toggles themselves. Apart from that, the screen shades the top of its list as it
 * scrolls, opens two outside links and pushes the links content onto its window.
 */
#include "Game/Screens/Settings/SettingsMenu.h"

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/BuildInfo.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Settings/LinkHandler.h"
#include "Game/Screens/Windows/ContentPanelHost.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/PlayerPrefs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Game
{
namespace
{
void SettingsSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// Looked up again at each use instead of being kept. Null when there is no game model or the model
// has no player, so callers must check.
Player* SettingsPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

// Reads the toggle, not the stored setting; a toggle that is not set gives the off word.
std::string SettingsStateText(const OrvanEngine::Ref<OrvanEngine::UI::Toggle>& toggle)
{
    return ToUpperInvariant(LocalizedText::Get(toggle && toggle->get_isOn() ? SettingsMenu::kOnKey : SettingsMenu::kOffKey));
}

bool SettingsLowTierForced() { return Core::AppBootstrap::IsLowTierForced(); }

std::string FixedText(float value, int decimals)
{
    // Large enough for any finite float with the up to three decimals used here: a sign, 39
    // digits, the point, 3 decimals and the terminator make 45 characters.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
    return buffer;
}
} // namespace

void SettingsMenu::OnAwake()
{
    const OrvanEngine::Ref<SettingsMenu> self = OrvanEngine::RefTo(this);
    if (MusicToggle)
        MusicToggle->onValueChanged->AddListener(OrvanEngine::ScriptAction<bool>(self, &SettingsMenu::OnMusicToggled));
    if (SoundToggle)
        SoundToggle->onValueChanged->AddListener(OrvanEngine::ScriptAction<bool>(self, &SettingsMenu::OnSoundToggled));
    if (LowTierToggle)
        LowTierToggle->onValueChanged->AddListener(OrvanEngine::ScriptAction<bool>(self, &SettingsMenu::OnLowTierToggled));
    if (HudPanelToggle)
        HudPanelToggle->onValueChanged->AddListener(OrvanEngine::ScriptAction<bool>(self, &SettingsMenu::OnHudPanelToggled));
    if (CommunityButton)
        CommunityButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &SettingsMenu::OnCommunityClicked));
    if (TermsButton)
        TermsButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &SettingsMenu::OnTermsClicked));
    if (LinksButton)
        LinksButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &SettingsMenu::OnLinksClicked));
    ListenToList();
    // The four row captions are written once, here; the on and off words beside them are written
    // in OnRefresh.
    SettingsSetText(MusicLabel, ToUpperInvariant(LocalizedText::Get(kMusicKey)));
    SettingsSetText(SoundLabel, ToUpperInvariant(LocalizedText::Get(kSoundKey)));
    SettingsSetText(LowTierLabel, ToUpperInvariant(LocalizedText::Get(kLowTierKey)));
    SettingsSetText(HudPanelLabel, ToUpperInvariant(LocalizedText::Get(kHudPanelKey)));
    // The screen is looked into through its log hooks, when it carries them: the link buttons tell their taps.
    if (const OrvanEngine::Ref<LogHooks> hooks = GetComponent<LogHooks>())
    {
        // A second listener on the same button: the one added above opens the link, this one only
        // logs the tap.
        if (CommunityButton)
            CommunityButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(hooks, &LogHooks::LogA));
        if (TermsButton)
            TermsButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(hooks, &LogHooks::LogB));
    }
}

// Empty when no build information is registered.
std::string SettingsMenu::VersionText()
{
    const Core::BuildInfo* info = Core::ServiceRegistry::get_BuildInfo();
    return info ? info->GetVersionText() : std::string();
}

void SettingsMenu::ListenToList()
{
    // The list is a part of this object and both go together, so the handler is never removed;
    // a list set later is heard from the next opening.
    if (!List || List == m_Heard)
        return;
    // Removal binds the same method and object as the registration below, so the two must be
    // changed together. Leaving the old list first keeps a replaced list from still moving the
    // shade.
    if (m_Heard)
        m_Heard->remove_Scrolled(TrackedScrollRect::ScrollDistanceHandler::Bind<&SettingsMenu::OnListScrolled>(OrvanEngine::RefTo(this)));
    List->add_Scrolled(TrackedScrollRect::ScrollDistanceHandler::Bind<&SettingsMenu::OnListScrolled>(OrvanEngine::RefTo(this)));
    // Remembering the list makes repeated calls harmless: OnAwake and each opening come here, and
    // a second registration would count every scroll twice.
    m_Heard = List;
}

void SettingsMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    ListenToList();
    const Player* player = SettingsPlayer();
    // A toggle sends its change only when the stored value differs from what it shows.
    m_Showing = true;
    // Without a player, music and sound show as on and the HUD panel as off. Example: the toggle
    // shows on and the record says off, so set_isOn(false) runs OnMusicToggled(false), which
    // stores the same value again and logs it, but m_Showing holds back the report.
    if (MusicToggle)
        MusicToggle->set_isOn(!player || player->MusicEnabled);
    if (SoundToggle)
        SoundToggle->set_isOn(!player || player->SoundEnabled);
    if (LowTierToggle)
        LowTierToggle->set_isOn(SettingsLowTierForced());
    // The row is the balance's offer; the switch keeps the player's choice whether offered or not.
    if (HudPanelRow)
        HudPanelRow->SetActive(Core::ServiceRegistry::get_Balance().HudPanelFeature);
    if (HudPanelToggle)
        HudPanelToggle->set_isOn(player && player->ShowHudPanel);
    // Must be cleared after the last set_isOn; left set, it would silence the reports of the
    // player's own switches.
    m_Showing = false;
    // A missing account and an empty one are treated alike: the row shows the placeholder and its
    // marker stays off.
    const std::string identifier = player && player->accountId ? *player->accountId : std::string();
    if (BuildRow)
        BuildRow->Set(VersionText(), identifier.empty() ? std::string(kIdentifierPlaceholder) : identifier, !identifier.empty());
    Log("Settings: open, music " + std::string(player && !player->MusicEnabled ? "off" : "on") + ", sound " +
        (player && !player->SoundEnabled ? "off" : "on") + ", low tier " + (SettingsLowTierForced() ? "forced" : "free") + ", HUD panel " + (player && player->ShowHudPanel ? "on" : "off") + ", version \"" +
        VersionText() + "\"");
}

OrvanEngine::Enumerator SettingsMenu::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    // The menu travels as a parameter so that the coroutine frame owns the reference; a capture
    // would be gone once this function returns.
    return [](OrvanEngine::Ref<SettingsMenu> self) -> OrvanEngine::Enumerator {
        self->Refresh();
        co_return;
    }(OrvanEngine::RefTo(this));
}

void SettingsMenu::OnRefresh()
{
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(ToUpperInvariant(LocalizedText::Get(kTitleKey)), std::string(), std::string());
    // The toggle handlers end in Refresh, which brings these words back in line with the switch
    // just made.
    SettingsSetText(LowTierStateLabel, SettingsStateText(LowTierToggle));
    SettingsSetText(MusicStateLabel, SettingsStateText(MusicToggle));
    SettingsSetText(SoundStateLabel, SettingsStateText(SoundToggle));
    SettingsSetText(HudPanelStateLabel, SettingsStateText(HudPanelToggle));
    // Read again at every refresh, so a language change shows here too.
    if (LinkTexts)
    {
        SettingsSetText(LinkTexts->get_FirstPart(), ToUpperInvariant(LocalizedText::Get(kCommunityKey)));
        SettingsSetText(LinkTexts->get_SecondPart(), ToUpperInvariant(LocalizedText::Get(kTermsKey)));
    }
    if (Heading)
    {
        Heading->SetText(LocalizedText::Get(kTitleKey));
        Heading->SetIcon(kHeadingSheet, kHeadingSprite);
    }
}

namespace
{
// The menu side hears each switched setting: its name and its new state.
void SettingsReportSwitch(const char* setting, const char* state)
{
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseStringPairEvent(setting, state);
}
} // namespace

// Also runs while OnOpened sets the toggle, not only for the player's switch. Without a player
// nothing is stored, but the change is still logged and reported.
void SettingsMenu::OnMusicToggled(bool on)
{
    if (Player* player = SettingsPlayer())
        player->MusicEnabled = on;
    Log(std::string("Settings: music ") + (on ? "on" : "off"));
    if (!m_Showing)
        SettingsReportSwitch("music", (on ? "on" : "off"));
    Refresh();
}

void SettingsMenu::OnSoundToggled(bool on)
{
    if (Player* player = SettingsPlayer())
        player->SoundEnabled = on;
    Log(std::string("Settings: sound ") + (on ? "on" : "off"));
    if (!m_Showing)
        SettingsReportSwitch("sound", (on ? "on" : "off"));
    // Raised after the record is written, so a listener that reads the player finds the new value.
    // Unlike the report above it is not held back by m_Showing.
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseSoundSettingChanged();
    Refresh();
}

void SettingsMenu::OnLowTierToggled(bool on)
{
    // The bootstrap takes the change when it is there. Otherwise the choice goes straight to the
    // preferences under the bootstrap's own key, as 1 or 0.
    if (auto* bootstrap = dynamic_cast<Core::AppBootstrap*>(Core::ServiceRegistry::get_AppBootstrap()))
        bootstrap->SetLowTierForced(on);
    else
        OrvanEngine::PlayerPrefs::SetInt(Core::AppBootstrap::kLowTierKey, on ? 1 : 0);
    Log(std::string("Settings: low tier ") + (on ? "forced" : "free"));
    // This setting reports "forced" and "free", where the other switches report "on" and "off".
    if (!m_Showing)
        SettingsReportSwitch("low_tier", (on ? "forced" : "free"));
    Refresh();
}

void SettingsMenu::OnHudPanelToggled(bool on)
{
    if (Player* player = SettingsPlayer())
        player->ShowHudPanel = on;
    Log(std::string("Settings: HUD panel ") + (on ? "on" : "off"));
    if (!m_Showing)
        SettingsReportSwitch("hud_panel", (on ? "on" : "off"));
    Refresh();
}

void SettingsMenu::OnCommunityClicked() { LinkHandler::Follow(Core::ServiceRegistry::get_Balance().LinkText1); }

void SettingsMenu::OnTermsClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && manager->get_IsBusy())
        return;
    LinkHandler::Follow(Core::ServiceRegistry::get_Balance().LinkText4);
}
} // namespace Game

namespace Game
{
// Turns the scrolled distance into the shade's alpha. Distances are signed and add up in
// m_Scrolled, so scrolling back lowers the shade again. With 150 scrolled in a view 600 high the
// share is 0.25, which is also the alpha when no curve is set. The shade follows every move, but
// the log skips those under 0.005, which would print as 0.00.
void SettingsMenu::OnListScrolled(float distance)
{
    m_Scrolled += distance;
    const float height = List ? List->GetComponent<OrvanEngine::RectTransform>()->get_rect().get_height() : 0.0f;
    // A missing list or a view without height gives share 0 instead of a division by zero.
    const float share = height > 0.0f ? m_Scrolled / height : 0.0f;
    float alpha = ShadeCurve ? ShadeCurve->Evaluate(share) : share;
    // The finite check comes first because clamp would let a NaN through. A sum below the start,
    // such as -30 in a view of 600, gives -0.05 without a curve and is clamped to 0.
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
    if (ListShade)
    {
        // Only the alpha is replaced; the shade's own colour is read and written back unchanged.
        OrvanEngine::Color c = ListShade->get_color();
        c.a = alpha;
        ListShade->set_color(c);
    }
    // The opening's own settling moves the position by float noise: only a move that shows is logged.
    if (std::fabs(distance) >= 0.005f)
        Log("Settings: the list scrolled " + FixedText(distance, 2) + " (in all " + FixedText(m_Scrolled, 2) + " of a view " + FixedText(height, 1) +
        " high); its shade at alpha " + FixedText(alpha, 3));
}

void SettingsMenu::OnLinksClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && manager->get_IsBusy())
        return;
    Log("Settings: links");
    // Only a stacked window with a host can take the links content; under any other opener the tap
    // is logged and nothing opens.
    if (const OrvanEngine::Ref<StackedContentWindow> window = Opener.As<StackedContentWindow>(); window && window->Host)
        window->Host->Push(kLinksContent, nullptr, false);
}
} // namespace Game
