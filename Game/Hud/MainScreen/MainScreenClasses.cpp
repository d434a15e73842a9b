#include "Game/Hud/MainScreen/MainScreenClasses.h"

#include "Game/Hud/MainScreen/LevelEntryContent.h"
#include "Game/Hud/MainScreen/LevelProgressBar.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "ScriptApi/System.h"

namespace Game
{
void RegisterMainScreenClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<LevelProgressBar::InputParameters>("Game", "LevelProgressBarParameters");
    img.Class<LevelProgressBar>("Game", "LevelProgressBar")
        .Base<PopupFrame>()
        .Field("PlainA", &LevelProgressBar::PlainA)
        .Field("PlainB", &LevelProgressBar::PlainB)
        .Field("PlainC", &LevelProgressBar::PlainC)
        .Field("CaptionA", &LevelProgressBar::CaptionA)
        .Field("CaptionB", &LevelProgressBar::CaptionB)
        .Field("TipText", &LevelProgressBar::TipText)
        .Field("MessageText", &LevelProgressBar::MessageText)
        .Field("MessageGroup", &LevelProgressBar::MessageGroup)
        .Field("ProgressBar", &LevelProgressBar::ProgressBar)
        .Method("SetProgress", &LevelProgressBar::SetProgress);
    img.Class<LevelEntryContent::InputParameters>("Game", "LevelEntryContentParameters");
    img.Class<LevelEntryContent>("Game", "LevelEntryContent")
        .Base<MenuBase>()
        .Field("NameLabel", &LevelEntryContent::NameLabel)
        .Field("NumberLabel", &LevelEntryContent::NumberLabel)
        .Field("PlayLabel", &LevelEntryContent::PlayLabel)
        .Field("PlayButton", &LevelEntryContent::PlayButton)
        .Method("OnPlayClicked", &LevelEntryContent::OnPlayClicked);
    img.Class<MainScreenController>("Game", "MainScreenController")
        .Base<MonoBehaviour>()
        .Field("OffersEntry", &MainScreenController::OffersEntry)
        .Method("OnEnable", &MainScreenController::OnEnable)
        .Method("OnDisable", &MainScreenController::OnDisable)
        .Method("Update", &MainScreenController::Update);
}
} // namespace Game
