/*
 * Describes the main screen's C++ classes to the script image and installs two factories.
 * RegisterMainScreenClasses gives each class its script name, its base where one is named, and the
 * fields and methods to be found by name. InstallMainScreenFactories is a separate step that
 * stores function pointers in the UI service table and in the mode ports current at the call. The
 * compiler checks the member pointers but not the strings beside them, so a mistyped or doubled
 * name goes unnoticed by the build.
 */
#include "Game/Hud/MainScreen/MainScreenClasses.h"

#include "Game/Hud/FloorMap/DungeonLevelCellList.h"
#include "Game/Hud/FloorMap/FloorMapMenu.h"
#include "Game/Hud/MainScreen/StatCellPanel.h"
#include "Game/Hud/MainScreen/ModeTierPanel.h"
#include "Game/Hud/MainScreen/ModeFeaturePanel.h"
#include "Game/Hud/MainScreen/ValueInfoContent.h"
#include "Game/Hud/MainScreen/BossHuntMenu.h"
#include "Game/Hud/MainScreen/BannerOverlay.h"
#include "Game/Hud/MainScreen/FloorActionContent.h"
#include "Game/Hud/MainScreen/HeaderMenu.h"
#include "Game/Hud/MainScreen/LevelEntryContent.h"
#include "Game/Rewards/RewardLineList.h"
#include "Game/Hud/MainScreen/LevelProgressBar.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Hud/MainScreen/ModeIntroPresenter.h"
#include "Game/Hud/MainScreen/ModeNotice.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Hud/MainScreen/PlayerLevelContent.h"
#include "Game/Hud/MainScreen/SpawnSlotPanel.h"
#include "Game/Hud/MainScreen/SideMenuScreen.h"
#include "Game/Hud/MainScreen/SlidePanel.h"
#include "Game/Hud/MainScreen/UiTimingConfig.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/System.h"

namespace Game
{
// Each chain describes one class: script name, base, fields, then methods. A member's string
// repeats its C++ name, so a rename has to be made in both places; the compiler catches only the
// pointer half. A new member that should be found by name needs its own entry here besides its
// declaration in the header.
void RegisterMainScreenClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // Several classes nest a type called InputParameters, so the script name carries the owner's
    // name to keep them apart: LevelProgressBarParameters here, LevelEntryContentParameters and
    // HeaderMenuParameters further down. Flag and MessageText have no entry; Fill reads them
    // through the C++ type after its cast.
    img.Class<LevelProgressBar::InputParameters>("Game", "LevelProgressBarParameters");
    // SetProgress is the one method given a name. The opening steps are virtual overrides, reached
    // through the base class, and the window's number is set in the constructor, not through a
    // field. The current tip and the last progress value have no entry either; Fill sets both anew
    // on each opening.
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
        .Field("MessageIcon", &LevelProgressBar::MessageIcon)
        .Field("FlagIconSprite", &LevelProgressBar::FlagIconSprite)
        .Field("MessageIconSprite", &LevelProgressBar::MessageIconSprite)
        .Field("ProgressBar", &LevelProgressBar::ProgressBar)
        .Method("SetProgress", &LevelProgressBar::SetProgress);
    // FloorNumber has no entry, as OnOpened reads it through the C++ type. The default of 1 means
    // that a parameter object left untouched opens the first floor, the same as passing none.
    img.Class<LevelEntryContent::InputParameters>("Game", "LevelEntryContentParameters");
    // The object references may stay unassigned, since the class tests each one before using it.
    // RewardsUnlock is a plain number, and its default of 0 shows the reward lines to everyone, so
    // an instance meant to hold them back must set it. OnAwake attaches both click handlers in
    // code, apart from their names here.
    img.Class<LevelEntryContent>("Game", "LevelEntryContent")
        .Base<MenuBase>()
        .Field("NameLabel", &LevelEntryContent::NameLabel)
        .Field("NumberLabel", &LevelEntryContent::NumberLabel)
        .Field("PlayLabel", &LevelEntryContent::PlayLabel)
        .Field("PlayButton", &LevelEntryContent::PlayButton)
        .Field("MapButton", &LevelEntryContent::MapButton)
        .Field("MapLabel", &LevelEntryContent::MapLabel)
        .Field("Rewards", &LevelEntryContent::Rewards)
        .Field("RewardsUnlock", &LevelEntryContent::RewardsUnlock)
        .Method("OnPlayClicked", &LevelEntryContent::OnPlayClicked)
        .Method("OnMapClicked", &LevelEntryContent::OnMapClicked);
    // Opposite states have separate fields, such as LockedMark and AvailableMark or RequirementMet
    // and RequirementUnmet, so each side can be given its own object. When one of a pair is
    // renamed or removed, look at the other as well.
    img.Class<DungeonLevelButton>("Game", "DungeonLevelButton")
        .Base<MonoBehaviour>()
        .Field("Button", &DungeonLevelButton::Button)
        .Field("Art", &DungeonLevelButton::Art)
        .Field("Icon", &DungeonLevelButton::Icon)
        .Field("TintGraphic", &DungeonLevelButton::TintGraphic)
        .Field("LockedMark", &DungeonLevelButton::LockedMark)
        .Field("AvailableMark", &DungeonLevelButton::AvailableMark)
        .Field("ProgressFill", &DungeonLevelButton::ProgressFill)
        .Field("LabelText", &DungeonLevelButton::LabelText)
        .Field("NameText", &DungeonLevelButton::NameText)
        .Field("StateText", &DungeonLevelButton::StateText)
        .Field("BonusText", &DungeonLevelButton::BonusText)
        .Field("StateIcon", &DungeonLevelButton::StateIcon)
        .Field("RequiredText", &DungeonLevelButton::RequiredText)
        .Field("RequiredIcon", &DungeonLevelButton::RequiredIcon)
        .Field("RequirementMet", &DungeonLevelButton::RequirementMet)
        .Field("RequirementUnmet", &DungeonLevelButton::RequirementUnmet)
        .Field("PieceRoot", &DungeonLevelButton::PieceRoot)
        .Field("LockedOverlay", &DungeonLevelButton::LockedOverlay)
        .Field("NotNewestMarker", &DungeonLevelButton::NotNewestMarker)
        .Field("FirstMarker", &DungeonLevelButton::FirstMarker)
        .Field("DefaultLevelMarker", &DungeonLevelButton::DefaultLevelMarker)
        .Method("Awake", &DungeonLevelButton::Awake)
        .Method("OnDisable", &DungeonLevelButton::OnDisable)
        .Method("OnClicked", &DungeonLevelButton::OnClicked);
    // A piece has no click handler by name, unlike DungeonLevelButton above; Awake is its one
    // named method, and the rest are references to be assigned.
    img.Class<DungeonLevelMapPiece>("Game", "DungeonLevelMapPiece")
        .Base<MonoBehaviour>()
        .Field("Backdrop", &DungeonLevelMapPiece::Backdrop)
        .Field("TintedRoot", &DungeonLevelMapPiece::TintedRoot)
        .Field("PathRoot", &DungeonLevelMapPiece::PathRoot)
        .Field("MarkerAnchor", &DungeonLevelMapPiece::MarkerAnchor)
        .Method("Awake", &DungeonLevelMapPiece::Awake);
    // The base is StubWindow, where the cell list below has MenuBase. OnEnable and OnDisable
    // belong together: they run as the object becomes active and inactive, possibly many times in
    // its life, so what one takes up the other is the place to let go.
    img.Class<FloorMapMenu>("Game", "FloorMapMenu")
        .Base<StubWindow>()
        .Field("CoinsLabel", &FloorMapMenu::CoinsLabel)
        .Field("LevelButton", &FloorMapMenu::LevelButton)
        .Field("LevelLabel", &FloorMapMenu::LevelLabel)
        .Field("Scroller", &FloorMapMenu::Scroller)
        .Field("Mask", &FloorMapMenu::Mask)
        .Field("CellList", &FloorMapMenu::CellList)
        .Method("OnEnable", &FloorMapMenu::OnEnable)
        .Method("OnDisable", &FloorMapMenu::OnDisable)
        .Method("OnLevelClicked", &FloorMapMenu::OnLevelClicked);
    // A cell has two named values and no widget entries, so cells of this one class can differ by
    // LevelKey and GateId alone.
    img.Class<DungeonLevelCell>("Game", "DungeonLevelCell")
        .Base<MonoBehaviour>()
        .Field("LevelKey", &DungeonLevelCell::LevelKey)
        .Field("GateId", &DungeonLevelCell::GateId)
        .Method("Awake", &DungeonLevelCell::Awake)
        .Method("OnClicked", &DungeonLevelCell::OnClicked);
    // Although its base is MenuBase, this class has Start and Update named as well. Start runs
    // once, before the first Update, so anything Update relies on can be prepared there.
    img.Class<DungeonLevelCellList>("Game", "DungeonLevelCellList")
        .Base<MenuBase>()
        .Field("ScrollView", &DungeonLevelCellList::ScrollView)
        .Method("Start", &DungeonLevelCellList::Start)
        .Method("Update", &DungeonLevelCellList::Update);
    // Key and Pattern are registered next to the widgets, so they can differ from cell to cell. No
    // method is named, so there is nothing here to bind a click or an event to.
    img.Class<ModeStatCell>("Game", "ModeStatCell")
        .Base<MonoBehaviour>()
        .Field("Key", &ModeStatCell::Key)
        .Field("Pattern", &ModeStatCell::Pattern)
        .Field("Icon", &ModeStatCell::Icon)
        .Field("NameText", &ModeStatCell::NameText)
        .Field("ValueText", &ModeStatCell::ValueText);
    // The view offers its Button but names no click handler, so the reaction to a click cannot be
    // bound by name on this class.
    img.Class<ModeFeatureOptionView>("Game", "ModeFeatureOptionView")
        .Base<MonoBehaviour>()
        .Field("Label", &ModeFeatureOptionView::Label)
        .Field("Value", &ModeFeatureOptionView::Value)
        .Field("Button", &ModeFeatureOptionView::Button);
    // As with the option view above, the button is a reference only and no handler is named with
    // it.
    img.Class<ModeAbilitySlotView>("Game", "ModeAbilitySlotView")
        .Base<MonoBehaviour>()
        .Field("NameText", &ModeAbilitySlotView::NameText)
        .Field("Icon", &ModeAbilitySlotView::Icon)
        .Field("SubtitleText", &ModeAbilitySlotView::SubtitleText)
        .Field("Button", &ModeAbilitySlotView::Button);
    // The slots are three separate fields, not an array; a fourth would take a new member, a new
    // entry here and code that handles it. Only the panel's own fields are listed, while
    // ListChoiceMenu is named as the base and its members are not repeated.
    img.Class<ModeFeaturePanelView>("Game", "ModeFeaturePanelView")
        .Base<ListChoiceMenu>()
        .Field("EntryHolder", &ModeFeaturePanelView::EntryHolder)
        .Field("Slot0", &ModeFeaturePanelView::Slot0)
        .Field("Slot1", &ModeFeaturePanelView::Slot1)
        .Field("Slot2", &ModeFeaturePanelView::Slot2)
        .Field("Stats", &ModeFeaturePanelView::Stats)
        .Field("Tiers", &ModeFeaturePanelView::Tiers);
    // OnCloseClicked is named although no button field is registered with it. Its string is
    // therefore the handle for binding a button to it by name, and renaming it would break such a
    // binding without a build error.
    img.Class<ValueInfoContent>("Game", "ValueInfoContent")
        .Base<MenuBase>()
        .Field("ValueText", &ValueInfoContent::ValueText)
        .Field("ValueObject", &ValueInfoContent::ValueObject)
        .Method("OnCloseClicked", &ValueInfoContent::OnCloseClicked);
    // Update is named besides Awake and OnClicked, so this small component has work on every frame
    // while it is enabled; keep that method cheap.
    img.Class<ModeFeaturePanelOpener>("Game", "ModeFeaturePanelOpener")
        .Base<MonoBehaviour>()
        .Field("Button", &ModeFeaturePanelOpener::Button)
        .Field("Shown", &ModeFeaturePanelOpener::Shown)
        .Method("Awake", &ModeFeaturePanelOpener::Awake)
        .Method("Update", &ModeFeaturePanelOpener::Update)
        .Method("OnClicked", &ModeFeaturePanelOpener::OnClicked);
    // Each row of the menu has its own field, the three figure rows included, so adding a row
    // means a new member and a new entry. No method is named for this menu.
    img.Class<BossHuntMenu>("Game", "BossHuntMenu")
        .Base<MenuBase>()
        .Field("Anchor", &BossHuntMenu::Anchor)
        .Field("TitleText", &BossHuntMenu::TitleText)
        .Field("AmountRow", &BossHuntMenu::AmountRow)
        .Field("FigureARow", &BossHuntMenu::FigureARow)
        .Field("FigureBRow", &BossHuntMenu::FigureBRow)
        .Field("FigureCRow", &BossHuntMenu::FigureCRow);
    // Awake is the only entry, so there is no field to assign by name on this panel.
    img.Class<StatCellPanel>("Game", "StatCellPanel").Base<MonoBehaviour>().Method("Awake", &StatCellPanel::Awake);
    // A row is a class of its own, so each row object keeps its own highlight, icon and texts,
    // apart from those of the panel registered next.
    img.Class<ModeTierPanelRow>("Game", "ModeTierPanelRow")
        .Base<MonoBehaviour>()
        .Field("Highlight", &ModeTierPanelRow::Highlight)
        .Field("Icon", &ModeTierPanelRow::Icon)
        .Field("NameText", &ModeTierPanelRow::NameText)
        .Field("ThresholdText", &ModeTierPanelRow::ThresholdText)
        .Field("FilledA", &ModeTierPanelRow::FilledA)
        .Field("FilledB", &ModeTierPanelRow::FilledB);
    // Awake runs once in the panel's life, while OnEnable and OnDisable run each time it is
    // switched on or off. Work that must be repeated at each showing therefore belongs in
    // OnEnable, not in Awake.
    img.Class<ModeTierPanel>("Game", "ModeTierPanel")
        .Base<MonoBehaviour>()
        .Field("CurrentName", &ModeTierPanel::CurrentName)
        .Field("FirstLabel", &ModeTierPanel::FirstLabel)
        .Field("CurrentIcon", &ModeTierPanel::CurrentIcon)
        .Field("SecondLabel", &ModeTierPanel::SecondLabel)
        .Field("PointsText", &ModeTierPanel::PointsText)
        .Field("Progress", &ModeTierPanel::Progress)
        .Field("ThirdLabel", &ModeTierPanel::ThirdLabel)
        .Field("RowTemplate", &ModeTierPanel::RowTemplate)
        .Method("Awake", &ModeTierPanel::Awake)
        .Method("OnEnable", &ModeTierPanel::OnEnable)
        .Method("OnDisable", &ModeTierPanel::OnDisable);
    // No field is registered, so the scroller has no settings to assign by name; it works from
    // Awake and then once per frame.
    img.Class<FloorMapScroller>("Game", "FloorMapScroller")
        .Base<MonoBehaviour>()
        .Method("Awake", &FloorMapScroller::Awake)
        .Method("Update", &FloorMapScroller::Update);
    // LateUpdate runs after the Update calls of the same frame, so this content sees what they
    // have changed. Moving the work to Update would make it depend on the order in which
    // components are updated.
    img.Class<FloorActionContent>("Game", "FloorActionContent")
        .Base<MenuBase>()
        .Field("StartButton", &FloorActionContent::StartButton)
        .Field("StartLabel", &FloorActionContent::StartLabel)
        .Method("OnStartClicked", &FloorActionContent::OnStartClicked)
        .Method("LateUpdate", &FloorActionContent::LateUpdate);
    // Named after its owner like the two parameter classes above, and again without field entries.
    img.Class<HeaderMenu::InputParameters>("Game", "HeaderMenuParameters");
    // Each row carries its own references, so they need no entries on HeaderMenu, which registers
    // RowPrefab and RowParent instead.
    img.Class<HeaderMenuRow>("Game", "HeaderMenuRow")
        .Base<MonoBehaviour>()
        .Field("Background", &HeaderMenuRow::Background)
        .Field("Icon", &HeaderMenuRow::Icon)
        .Field("Label", &HeaderMenuRow::Label)
        .Field("Value", &HeaderMenuRow::Value)
        .Field("Group", &HeaderMenuRow::Group);
    // The fields come in ten sections, each led by an entry ending in Object, from HeaderObject to
    // ButtonObject, and followed by the parts of that section. Numbered entries go together by
    // their digit: StatIcon1 belongs with StatValue1. The list section has four icons against
    // three in the stats section, so a loop bound taken from one does not fit the other. The three
    // named handlers stand for closing, the background and the action button.
    img.Class<HeaderMenu>("Game", "HeaderMenu")
        .Base<MenuBase>()
        .Field("Panel", &HeaderMenu::Panel)
        .Field("Fader", &HeaderMenu::Fader)
        .Field("HeaderObject", &HeaderMenu::HeaderObject)
        .Field("HeaderTitle", &HeaderMenu::HeaderTitle)
        .Field("IconObject", &HeaderMenu::IconObject)
        .Field("IconImage", &HeaderMenu::IconImage)
        .Field("IconTitle", &HeaderMenu::IconTitle)
        .Field("IconTimer", &HeaderMenu::IconTimer)
        .Field("IconText", &HeaderMenu::IconText)
        .Field("TableObject", &HeaderMenu::TableObject)
        .Field("TableTitle", &HeaderMenu::TableTitle)
        .Field("TableSubtitle", &HeaderMenu::TableSubtitle)
        .Field("TableText", &HeaderMenu::TableText)
        .Field("RowPrefab", &HeaderMenu::RowPrefab)
        .Field("RowParent", &HeaderMenu::RowParent)
        .Field("ProgressObject", &HeaderMenu::ProgressObject)
        .Field("ProgressTitle", &HeaderMenu::ProgressTitle)
        .Field("ProgressIcon", &HeaderMenu::ProgressIcon)
        .Field("ProgressText", &HeaderMenu::ProgressText)
        .Field("ProgressValue", &HeaderMenu::ProgressValue)
        .Field("BarObject", &HeaderMenu::BarObject)
        .Field("Bar", &HeaderMenu::Bar)
        .Field("AnimatedBar", &HeaderMenu::AnimatedBar)
        .Field("BarText", &HeaderMenu::BarText)
        .Field("TextObject", &HeaderMenu::TextObject)
        .Field("TextText", &HeaderMenu::TextText)
        .Field("StatsObject", &HeaderMenu::StatsObject)
        .Field("StatsTitle", &HeaderMenu::StatsTitle)
        .Field("StatsAlternative", &HeaderMenu::StatsAlternative)
        .Field("StatsTitleLine", &HeaderMenu::StatsTitleLine)
        .Field("StatIcon0", &HeaderMenu::StatIcon0)
        .Field("StatIcon1", &HeaderMenu::StatIcon1)
        .Field("StatIcon2", &HeaderMenu::StatIcon2)
        .Field("StatValue0", &HeaderMenu::StatValue0)
        .Field("StatValue1", &HeaderMenu::StatValue1)
        .Field("StatValue2", &HeaderMenu::StatValue2)
        .Field("BadgeObject", &HeaderMenu::BadgeObject)
        .Field("BadgeTitle", &HeaderMenu::BadgeTitle)
        .Field("BadgeText", &HeaderMenu::BadgeText)
        .Field("BadgeIcon", &HeaderMenu::BadgeIcon)
        .Field("BadgeValue", &HeaderMenu::BadgeValue)
        .Field("ListObject", &HeaderMenu::ListObject)
        .Field("ListTitle", &HeaderMenu::ListTitle)
        .Field("ListIcon0", &HeaderMenu::ListIcon0)
        .Field("ListIcon1", &HeaderMenu::ListIcon1)
        .Field("ListIcon2", &HeaderMenu::ListIcon2)
        .Field("ListIcon3", &HeaderMenu::ListIcon3)
        .Field("ButtonObject", &HeaderMenu::ButtonObject)
        .Field("ButtonLabel", &HeaderMenu::ButtonLabel)
        .Field("ActionButton", &HeaderMenu::ActionButton)
        .Field("CloseButton", &HeaderMenu::CloseButton)
        .Field("BackgroundButton", &HeaderMenu::BackgroundButton)
        .Method("OnCloseClicked", &HeaderMenu::OnCloseClicked)
        .Method("OnBackgroundClicked", &HeaderMenu::OnBackgroundClicked)
        .Method("OnButtonClicked", &HeaderMenu::OnButtonClicked);
    // The base is CountChoiceMenu, and only the close button and its handler are added to it here.
    img.Class<ModeNoticeMenu>("Game", "ModeNoticeMenu")
        .Base<CountChoiceMenu>()
        .Field("CloseButton", &ModeNoticeMenu::CloseButton)
        .Method("OnCloseClicked", &ModeNoticeMenu::OnCloseClicked);
    // Two texts and no methods: this content has no handler to bind by name, and what it does as a
    // menu comes by way of MenuBase.
    img.Class<PlayerLevelContent>("Game", "PlayerLevelContent")
        .Base<MenuBase>()
        .Field("LevelText", &PlayerLevelContent::LevelText)
        .Field("ExperienceText", &PlayerLevelContent::ExperienceText);
    // OnEnable and OnDisable are named here as on FloorMapMenu, although the base is MenuBase.
    // Both can run again whenever the object is toggled, so neither may count on running just
    // once.
    img.Class<SpawnSlotPanel>("Game", "SpawnSlotPanel")
        .Base<MenuBase>()
        .Field("TitleText", &SpawnSlotPanel::TitleText)
        .Field("CaptionText", &SpawnSlotPanel::CaptionText)
        .Field("CellContainer", &SpawnSlotPanel::CellContainer)
        .Field("RunningLine", &SpawnSlotPanel::RunningLine)
        .Field("RunningTimerText", &SpawnSlotPanel::RunningTimerText)
        .Field("CapacityText", &SpawnSlotPanel::CapacityText)
        .Field("UsedBar", &SpawnSlotPanel::UsedBar)
        .Field("UsedText", &SpawnSlotPanel::UsedText)
        .Method("OnEnable", &SpawnSlotPanel::OnEnable)
        .Method("OnDisable", &SpawnSlotPanel::OnDisable);
    // KindTwoRewardIcon and KindTwoLabel are fields apart from RewardIcon and the other texts, so
    // assigning one does not fill the other. Awake is the only named method; a handler for clicks
    // is not among the entries.
    img.Class<SpawnSlotCell>("Game", "SpawnSlotCell")
        .Base<MonoBehaviour>()
        .Field("NameText", &SpawnSlotCell::NameText)
        .Field("DescriptionText", &SpawnSlotCell::DescriptionText)
        .Field("ProgressBar", &SpawnSlotCell::ProgressBar)
        .Field("AmountText", &SpawnSlotCell::AmountText)
        .Field("CompleteState", &SpawnSlotCell::CompleteState)
        .Field("Highlight", &SpawnSlotCell::Highlight)
        .Field("KindTwoRewardIcon", &SpawnSlotCell::KindTwoRewardIcon)
        .Field("RewardIcon", &SpawnSlotCell::RewardIcon)
        .Field("RewardText", &SpawnSlotCell::RewardText)
        .Field("MainIcon", &SpawnSlotCell::MainIcon)
        .Field("SecondGraphic", &SpawnSlotCell::SecondGraphic)
        .Field("Collect", &SpawnSlotCell::Collect)
        .Field("CaptionText", &SpawnSlotCell::CaptionText)
        .Field("NewMarker", &SpawnSlotCell::NewMarker)
        .Field("RunningState", &SpawnSlotCell::RunningState)
        .Field("KindTwoLabel", &SpawnSlotCell::KindTwoLabel)
        .Field("TimerText", &SpawnSlotCell::TimerText)
        .Method("Awake", &SpawnSlotCell::Awake);
    // LabelKey, WindowId and ContentId are registered beside the widgets, so buttons of this one
    // class can differ in their data without a subclass for each.
    img.Class<SideMenuButton>("Game", "SideMenuButton")
        .Base<MonoBehaviour>()
        .Field("Button", &SideMenuButton::Button)
        .Field("Face", &SideMenuButton::Face)
        .Field("Stripe", &SideMenuButton::Stripe)
        .Field("Label", &SideMenuButton::Label)
        .Field("LabelKey", &SideMenuButton::LabelKey)
        .Field("WindowId", &SideMenuButton::WindowId)
        .Field("ContentId", &SideMenuButton::ContentId)
        .Method("Awake", &SideMenuButton::Awake)
        .Method("OnClicked", &SideMenuButton::OnClicked);
    // Adds no fields or methods to StubWindow; the entry gives the class its own script name,
    // which is needed to refer to it apart from its base.
    img.Class<SideMenuScreen>("Game", "SideMenuScreen").Base<StubWindow>();
    // There are no fields to assign. The factory installed at the end of this file is
    // SlidePanel::Create, so a panel made that way must get its setup from code.
    img.Class<SlidePanel>("Game", "SlidePanel")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &SlidePanel::OnEnable)
        .Method("OnDisable", &SlidePanel::OnDisable)
        .Method("Update", &SlidePanel::Update);
    // Title and subtitle each have a text and a fader of their own, so the two can fade at
    // different moments. No method is named, so the banner cannot be started by name through this
    // class.
    img.Class<BannerOverlay>("Game", "BannerOverlay")
        .Base<MonoBehaviour>()
        .Field("Background", &BannerOverlay::Background)
        .Field("Panel", &BannerOverlay::Panel)
        .Field("TitleText", &BannerOverlay::TitleText)
        .Field("TitleFader", &BannerOverlay::TitleFader)
        .Field("SubtitleText", &BannerOverlay::SubtitleText)
        .Field("SubtitleFader", &BannerOverlay::SubtitleFader)
        .Field("FirstStamp", &BannerOverlay::FirstStamp)
        .Field("SecondStamp", &BannerOverlay::SecondStamp);
    // The base is ScriptableObject, not MonoBehaviour: this is a set of values that lives without
    // a game object and gets no frame updates. Objects that refer to the same instance share its
    // timings, so a change made at run time reaches all of them.
    img.Class<UiTimingConfig>("Game", "UiTimingConfig")
        .Base<OrvanEngine::ScriptableObject>()
        .Field("PoseSecondsA", &UiTimingConfig::PoseSecondsA)
        .Field("PoseSecondsB", &UiTimingConfig::PoseSecondsB)
        .Field("TurnSecondsA", &UiTimingConfig::TurnSecondsA)
        .Field("TurnSecondsB", &UiTimingConfig::TurnSecondsB)
        .Field("CelebrationSeconds", &UiTimingConfig::CelebrationSeconds);
    // PlayFloor has no entry: LevelEntryContent finds the controller through
    // MainScreenController::Current and calls it directly. OffersEntry is the only field to assign
    // by name.
    img.Class<MainScreenController>("Game", "MainScreenController")
        .Base<MonoBehaviour>()
        .Field("OffersEntry", &MainScreenController::OffersEntry)
        .Method("OnEnable", &MainScreenController::OnEnable)
        .Method("OnDisable", &MainScreenController::OnDisable)
        .Method("Update", &MainScreenController::Update);
}

// Stores addresses of Create functions and calls neither, so no panel or presenter exists yet when
// this returns. It has to run before the first request for either of them.
void InstallMainScreenFactories()
{
    // This assignment replaces whatever factory was there, while the presenter below is set only
    // if its place is still empty, so one installed earlier stays. Calling the function again
    // changes nothing unless other ports have become current; those then need the presenter too.
    Ui::UiServiceFactories::Component(Ui::UiService::SecondSlidePanel) = &SlidePanel::Create;
    // The mode's introduction (content 80) is this side's.
    if (!ModePorts::Current().menu80Presenter)
        ModePorts::Current().menu80Presenter = &ModeIntroPresenter::Create;
}
} // namespace Game
