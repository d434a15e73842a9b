#include "Game/Hud/MainScreen/MainScreenClasses.h"

#include "Game/Hud/FloorMap/FloorMapMenu.h"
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
        .Field("MapButton", &LevelEntryContent::MapButton)
        .Field("MapLabel", &LevelEntryContent::MapLabel)
        .Method("OnPlayClicked", &LevelEntryContent::OnPlayClicked)
        .Method("OnMapClicked", &LevelEntryContent::OnMapClicked);
    img.Class<FloorMapRow>("Game", "FloorMapRow")
        .Base<MonoBehaviour>()
        .Field("Button", &FloorMapRow::Button)
        .Field("Art", &FloorMapRow::Art)
        .Field("NumberLabel", &FloorMapRow::NumberLabel)
        .Field("NameLabel", &FloorMapRow::NameLabel)
        .Field("StateLabel", &FloorMapRow::StateLabel)
        .Method("Awake", &FloorMapRow::Awake)
        .Method("OnClicked", &FloorMapRow::OnClicked);
    img.Class<FloorMapMenu>("Game", "FloorMapMenu").Base<StubWindow>().Field("CoinsLabel", &FloorMapMenu::CoinsLabel);
    img.Class<MainScreenController>("Game", "MainScreenController")
        .Base<MonoBehaviour>()
        .Field("OffersEntry", &MainScreenController::OffersEntry)
        .Method("OnEnable", &MainScreenController::OnEnable)
        .Method("OnDisable", &MainScreenController::OnDisable)
        .Method("Update", &MainScreenController::Update);
}
} // namespace Game
