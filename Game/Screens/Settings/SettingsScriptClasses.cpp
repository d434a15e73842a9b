#include "Game/Screens/Settings/SettingsScriptClasses.h"

#include "Game/Screens/Debug/DebugConsole.h"
#include "Game/Screens/Settings/MessageDialogContent.h"
#include "Game/Screens/Settings/SettingsMenu.h"
#include "Game/Screens/Settings/SideMenuSettingsButton.h"
#include "ScriptApi/System.h"

namespace Game
{
void RegisterSettingsScriptClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<MessageDialogParameters>("Game", "MessageDialogParameters");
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
        .Field("CommunityButton", &SettingsMenu::CommunityButton)
        .Field("CommunityLabel", &SettingsMenu::CommunityLabel)
        .Field("TermsButton", &SettingsMenu::TermsButton)
        .Field("TermsLabel", &SettingsMenu::TermsLabel)
        .Field("VersionLabel", &SettingsMenu::VersionLabel)
        .Field("IdentifierLabel", &SettingsMenu::IdentifierLabel)
        .Method("OnCommunityClicked", &SettingsMenu::OnCommunityClicked)
        .Method("OnTermsClicked", &SettingsMenu::OnTermsClicked);
    img.Class<DebugConsole>("Game", "DebugConsole")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Start", &DebugConsole::Start)
        .Method("Update", &DebugConsole::Update)
        .Method("OnGUI", &DebugConsole::OnGUI);
    img.Class<SideMenuSettingsButton>("Game", "SideMenuSettingsButton")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Button", &SideMenuSettingsButton::Button)
        .Method("Awake", &SideMenuSettingsButton::Awake)
        .Method("OnClicked", &SideMenuSettingsButton::OnClicked);
}
} // namespace Game
