#pragma once
// Content 47, the settings: music, sound and the forced low tier, each toggle
// written straight back where it is kept (the player record, the preferences
// store), the version and the server identifier, and links out of the game. It
// keeps no state of its own.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Widgets/LabelCells.h"
#include "Game/Screens/Widgets/ScreenValueTypes.h"
#include "Game/Screens/Widgets/TrackedScrollRect.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class SettingsMenu : public MenuBase
{
public:
    static constexpr const char* kTitleKey = "settings.title";
    static constexpr const char* kMusicKey = "settings.music";
    static constexpr const char* kSoundKey = "settings.sound";
    static constexpr const char* kLowTierKey = "settings.lowTier";
    static constexpr const char* kOnKey = "settings.on";
    static constexpr const char* kOffKey = "settings.off";
    static constexpr const char* kCommunityKey = "settings.community";
    static constexpr const char* kTermsKey = "settings.terms";
    static constexpr const char* kHudPanelKey = "settings.hudPanel";
    static constexpr const char* kIdentifierPlaceholder = "-";
    static constexpr int32_t kLinksContent = 60;
    static constexpr const char* kHeadingSheet = "MainSheet";
    static constexpr const char* kHeadingSprite = "boost";

    OrvanEngine::Ref<OrvanEngine::UI::Text> MusicLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SoundLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LowTierLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Toggle> MusicToggle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> MusicStateLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Toggle> SoundToggle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SoundStateLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Toggle> LowTierToggle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LowTierStateLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CommunityButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> TermsButton;
    // The two link buttons' texts (community first, terms second).
    OrvanEngine::Ref<ComponentPairCache> LinkTexts;
    // The version and the server identifier, its marker on while the account is known.
    OrvanEngine::Ref<LabelPairView> BuildRow;
    // The list's heading: the title and its icon.
    OrvanEngine::Ref<LabelIconCell> Heading;
    OrvanEngine::Ref<OrvanEngine::UI::Button> LinksButton;
    // The HUD statistics panel's switch: its row shows only while the balance offers the panel.
    OrvanEngine::Ref<OrvanEngine::GameObject> HudPanelRow;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HudPanelLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Toggle> HudPanelToggle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HudPanelStateLabel;
    // The rows scroll in this view; the shade over its top edge shows how far they
    // moved from where they opened: its alpha is the curve of the distance in view heights.
    OrvanEngine::Ref<TrackedScrollRect> List;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ListShade;
    OrvanEngine::Ref<CurveSettings> ShadeCurve = OrvanEngine::New<CurveSettings>();

    int32_t MenuId() const override { return 47; }
    void OnAwake() override;
    // The window's parameters are ignored.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>) override;
    void OnRefresh() override;

    void OnMusicToggled(bool on);
    void OnSoundToggled(bool on);
    void OnLowTierToggled(bool on);
    // The player's switch of the HUD's statistics panel, which follows it from the next frame.
    void OnHudPanelToggled(bool on);
    // The community link always; the terms only while the menu manager is free.
    void OnCommunityClicked();
    void OnTermsClicked();
    // The links content (60) over the settings in the same window, while the menu manager is free.
    void OnLinksClicked();
    void OnListScrolled(float distance);
    float get_ScrolledDistance() const { return m_Scrolled; }

    // The version text the label shows.
    static std::string VersionText();

private:
    // Set while the opening shows the stored values: those changes are no switch of the player's.
    bool m_Showing = false;
    float m_Scrolled = 0.0f;
    OrvanEngine::Ref<TrackedScrollRect> m_Heard;
    void ListenToList();
    void Ready();
};
} // namespace Game
