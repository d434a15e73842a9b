/*
 * Describes the classes of the settings, rating, cheat and debug screens to a script image
 * builder, which receives their names, bases, fields and methods. A single function does it: each
 * chain opens with Class, given the C++ type plus its namespace and class name as text, and the
 * calls after it add the base and pair a text name with a member pointer. No state is kept here;
 * the result lives in the builder passed in. The listed methods are only pointed to, not run.
 */
#include "Game/Screens/Settings/SettingsScriptClasses.h"

#include "Game/Screens/Cheats/CheatMenu.h"
#include "Game/Screens/Cheats/CheatMenuButton.h"
#include "Game/Screens/Debug/DebugConsole.h"
#include "Game/Screens/Settings/MessageDialogContent.h"
#include "Game/Screens/Settings/RatingMenu.h"
#include "Game/Screens/Settings/SettingsMenu.h"
#include "Game/Screens/Settings/SideMenuSettingsButton.h"
#include "ScriptApi/System.h"

namespace Game
{
// The builder is borrowed by reference and filled in place. The compiler checks the member
// pointers but not the text names: renaming a C++ field stops this from compiling until the
// pointer follows, while a mistyped string still compiles. Taking member pointers also needs the
// full class definitions, hence the screen headers included above.
void RegisterSettingsScriptClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // Listed by name alone, with no base, field or method, unlike the dialog content after it.
    img.Class<MessageDialogParameters>("Game", "MessageDialogParameters");
    // Each of the two buttons has a button field, a label field and a click method, so a third one
    // would need all three entries.
    img.Class<MessageDialogContent>("Game", "MessageDialogContent")
        .Base<MenuBase>()
        .Field("TitleLabel", &MessageDialogContent::TitleLabel)
        .Field("MessageLabel", &MessageDialogContent::MessageLabel)
        .Field("FirstButtonLabel", &MessageDialogContent::FirstButtonLabel)
        .Field("SecondButtonLabel", &MessageDialogContent::SecondButtonLabel)
        .Field("FirstButton", &MessageDialogContent::FirstButton)
        .Field("SecondButton", &MessageDialogContent::SecondButton)
        .Method("OnFirstButton", &MessageDialogContent::OnFirstButton)
        .Method("OnSecondButton", &MessageDialogContent::OnSecondButton);
    // Rate, later and never each pair a button field with a click method. The three icon fields
    // have no method in the list.
    img.Class<RatingMenu>("Game", "RatingMenu")
        .Base<MenuBase>()
        .Field("TitleLabel", &RatingMenu::TitleLabel)
        .Field("MessageLabel", &RatingMenu::MessageLabel)
        .Field("RateButton", &RatingMenu::RateButton)
        .Field("LaterButton", &RatingMenu::LaterButton)
        .Field("NeverButton", &RatingMenu::NeverButton)
        .Field("Icon", &RatingMenu::Icon)
        .Field("IconPicker", &RatingMenu::IconPicker)
        .Field("IconGlow", &RatingMenu::IconGlow)
        .Method("OnRateClicked", &RatingMenu::OnRateClicked)
        .Method("OnLaterClicked", &RatingMenu::OnLaterClicked)
        .Method("OnNeverClicked", &RatingMenu::OnNeverClicked);
    // Music, sound, low tier and HUD panel each bring a toggle, a label and a state label; the HUD
    // panel adds a row field. No toggle has a method here: the three methods go with the links,
    // community and terms buttons.
    img.Class<SettingsMenu>("Game", "SettingsMenu")
        .Base<MenuBase>()
        .Field("MusicLabel", &SettingsMenu::MusicLabel)
        .Field("SoundLabel", &SettingsMenu::SoundLabel)
        .Field("LowTierLabel", &SettingsMenu::LowTierLabel)
        .Field("MusicToggle", &SettingsMenu::MusicToggle)
        .Field("MusicStateLabel", &SettingsMenu::MusicStateLabel)
        .Field("SoundToggle", &SettingsMenu::SoundToggle)
        .Field("SoundStateLabel", &SettingsMenu::SoundStateLabel)
        .Field("LowTierToggle", &SettingsMenu::LowTierToggle)
        .Field("LowTierStateLabel", &SettingsMenu::LowTierStateLabel)
        .Field("HudPanelRow", &SettingsMenu::HudPanelRow)
        .Field("HudPanelLabel", &SettingsMenu::HudPanelLabel)
        .Field("HudPanelToggle", &SettingsMenu::HudPanelToggle)
        .Field("HudPanelStateLabel", &SettingsMenu::HudPanelStateLabel)
        .Field("CommunityButton", &SettingsMenu::CommunityButton)
        .Field("TermsButton", &SettingsMenu::TermsButton)
        .Field("LinkTexts", &SettingsMenu::LinkTexts)
        .Field("BuildRow", &SettingsMenu::BuildRow)
        .Field("Heading", &SettingsMenu::Heading)
        .Field("LinksButton", &SettingsMenu::LinksButton)
        .Field("List", &SettingsMenu::List)
        .Field("ListShade", &SettingsMenu::ListShade)
        .Field("ShadeCurve", &SettingsMenu::ShadeCurve)
        .Method("OnLinksClicked", &SettingsMenu::OnLinksClicked)
        .Method("OnCommunityClicked", &SettingsMenu::OnCommunityClicked)
        .Method("OnTermsClicked", &SettingsMenu::OnTermsClicked);
    // Numbered names count from 0: Page0 goes with PageButton0 and OnPage0, and so on up to 3, so
    // a further page needs all three entries. The names do not match everywhere: the field
    // OneTimeButton sits beside the method OnOneTimeGrant.
    img.Class<CheatMenu>("Game", "CheatMenu")
        .Base<MenuBase>()
        .Field("Page0", &CheatMenu::Page0)
        .Field("Page1", &CheatMenu::Page1)
        .Field("Page2", &CheatMenu::Page2)
        .Field("Page3", &CheatMenu::Page3)
        .Field("PageButton0", &CheatMenu::PageButton0)
        .Field("PageButton1", &CheatMenu::PageButton1)
        .Field("PageButton2", &CheatMenu::PageButton2)
        .Field("PageButton3", &CheatMenu::PageButton3)
        .Field("VersionLabel", &CheatMenu::VersionLabel)
        .Field("AccountLabel", &CheatMenu::AccountLabel)
        .Field("ProfileButton0", &CheatMenu::ProfileButton0)
        .Field("ProfileButton1", &CheatMenu::ProfileButton1)
        .Field("MoreGemsButton", &CheatMenu::MoreGemsButton)
        .Field("MoreKeysButton", &CheatMenu::MoreKeysButton)
        .Field("OneTimeButton", &CheatMenu::OneTimeButton)
        .Field("CycleJumpButton", &CheatMenu::CycleJumpButton)
        .Field("SkipHourButton", &CheatMenu::SkipHourButton)
        .Field("SkipDayButton", &CheatMenu::SkipDayButton)
        .Field("HudSwitchButton", &CheatMenu::HudSwitchButton)
        .Field("HudSwitchLabel", &CheatMenu::HudSwitchLabel)
        .Field("TimersSwitchButton", &CheatMenu::TimersSwitchButton)
        .Field("TimersSwitchLabel", &CheatMenu::TimersSwitchLabel)
        .Method("OnPage0", &CheatMenu::OnPage0)
        .Method("OnPage1", &CheatMenu::OnPage1)
        .Method("OnPage2", &CheatMenu::OnPage2)
        .Method("OnPage3", &CheatMenu::OnPage3)
        .Method("OnProfile0", &CheatMenu::OnProfile0)
        .Method("OnProfile1", &CheatMenu::OnProfile1)
        .Method("OnMoreGems", &CheatMenu::OnMoreGems)
        .Method("OnMoreKeys", &CheatMenu::OnMoreKeys)
        .Method("OnOneTimeGrant", &CheatMenu::OnOneTimeGrant)
        .Method("OnCycleJump", &CheatMenu::OnCycleJump)
        .Method("OnSkipHour", &CheatMenu::OnSkipHour)
        .Method("OnSkipDay", &CheatMenu::OnSkipDay)
        .Method("OnHudSwitch", &CheatMenu::OnHudSwitch)
        .Method("OnTimersSwitch", &CheatMenu::OnTimersSwitch);
    // Based on MonoBehaviour directly rather than on MenuBase, with a single method and no fields.
    img.Class<CheatMenuButton>("Game", "CheatMenuButton").Base<OrvanEngine::MonoBehaviour>().Method("OnGUI", &CheatMenuButton::OnGUI);
    img.Class<DebugConsole>("Game", "DebugConsole")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Start", &DebugConsole::Start)
        .Method("Update", &DebugConsole::Update)
        .Method("OnGUI", &DebugConsole::OnGUI);
    // Awake adds OnClicked to the button's click and skips that when Button is empty, so the field
    // has to be filled before Awake runs for the button to react. OnClicked returns early while
    // the menu manager is absent or busy.
    img.Class<SideMenuSettingsButton>("Game", "SideMenuSettingsButton")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Button", &SideMenuSettingsButton::Button)
        .Method("Awake", &SideMenuSettingsButton::Awake)
        .Method("OnClicked", &SideMenuSettingsButton::OnClicked);
}
} // namespace Game
