/*
 * Enters the reward script types into a ScriptImageBuilder, so that prefabs can refer to them by
 * name instead of by C++ type. A chain states a class's base, then ties string names to pointers
 * to its fields and methods. Two kinds of entry are mixed: components and menus, which have a base
 * and mostly such bindings, and plain types with neither base nor members, among them the
 * parameter objects a menu receives when it opens. The function keeps no state; what it records
 * goes into the builder passed in.
 */
#include "Game/Rewards/RewardScriptClasses.h"

#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/CurrencyGrantContents.h"
#include "Game/Rewards/CurrencyGrantMenu.h"
#include "Game/Rewards/HudBadge.h"
#include "Game/Rewards/Wobble.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Rewards/PlayerInfoMenu.h"
#include "Game/Rewards/RewardClaimPopup.h"
#include "Game/Rewards/RewardOpeningMenu.h"
#include "Game/Rewards/ShieldMenu.h"
#include "Game/Rewards/StatisticsSheetMenu.h"
#include "Game/Rewards/RewardPopup.h"
#include "Game/Rewards/RewardBurst.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Rewards/RewardLineList.h"
#include "ScriptApi/System.h"

namespace Game
{
// A string and its member pointer are tied by nothing more than standing in the same call.
// Renaming a member in C++ stops the build until the pointer follows, whereas a changed or
// misspelt string still compiles and shows up, if at all, when something looks for the old name. A
// rename on the C++ side should therefore leave the string as it is, unless the prefabs that use
// it change too.
void RegisterRewardScriptClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // A bare entry: the type is known by name, but its contents can't be reached by name through
    // it. C++ code reads the members directly.
    img.Class<CeremonyInput>("Game", "CeremonyInput");
    // Bare as well. A member added to the C++ type stays unknown to the script image until a Field
    // or Method call is added here.
    img.Class<CeremonyCardTag>("Game", "CeremonyCardTag");
    // OnPointerClick is bound by name just like Awake; the chain lists no interface for pointer
    // events.
    img.Class<RewardCell>("Game", "RewardCell")
        .Base<MonoBehaviour>()
        .Field("IconImage", &RewardCell::IconImage)
        .Field("AmountLabel", &RewardCell::AmountLabel)
        .Field("SubLabel", &RewardCell::SubLabel)
        .Field("NoAmountMarker1", &RewardCell::NoAmountMarker1)
        .Field("NoAmountMarker2", &RewardCell::NoAmountMarker2)
        .Field("MarkerObject", &RewardCell::MarkerObject)
        .Field("BadgeObject", &RewardCell::BadgeObject)
        .Field("BadgeLabel", &RewardCell::BadgeLabel)
        .Field("Group", &RewardCell::Group)
        .Method("Awake", &RewardCell::Awake)
        .Method("OnPointerClick", &RewardCell::OnPointerClick);
    // The two methods differ in kind: Awake is a MonoBehaviour start-up message, while Open isn't
    // one of those messages and needs an explicit caller.
    img.Class<CeremonyPresenter>("Game", "CeremonyPresenter")
        .Base<MonoBehaviour>()
        .Field("LeftSlot", &CeremonyPresenter::LeftSlot)
        .Field("CenterSlot", &CeremonyPresenter::CenterSlot)
        .Field("RightSlot", &CeremonyPresenter::RightSlot)
        .Field("Chest", &CeremonyPresenter::Chest)
        .Field("ChestButton", &CeremonyPresenter::ChestButton)
        .Field("ChestImage", &CeremonyPresenter::ChestImage)
        .Field("ChestImageAlt", &CeremonyPresenter::ChestImageAlt)
        .Field("LidImage", &CeremonyPresenter::LidImage)
        .Field("OverlayImage", &CeremonyPresenter::OverlayImage)
        .Method("Awake", &CeremonyPresenter::Awake)
        .Method("Open", &CeremonyPresenter::Open);
    // The base makes it a component; no field is offered here for a prefab to fill and no method
    // for an event to name.
    img.Class<CeremonyChestPress>("Game", "CeremonyChestPress").Base<MonoBehaviour>();
    // Update is the per-frame message and OnDisable the one sent when the component is switched
    // off, so both strings must keep this exact spelling to be found.
    img.Class<RewardBurst>("Game", "RewardBurst")
        .Base<MonoBehaviour>()
        .Field("Effect", &RewardBurst::Effect)
        .Field("Lifetime", &RewardBurst::Lifetime)
        .Field("Reach", &RewardBurst::Reach)
        .Field("Flash", &RewardBurst::Flash)
        .Method("Update", &RewardBurst::Update)
        .Method("OnDisable", &RewardBurst::OnDisable);
    // Fields without methods: no lifecycle message or event handler is bound, so work on this
    // component has to start from other C++ code.
    img.Class<RewardLineList>("Game", "RewardLineList")
        .Base<MonoBehaviour>()
        .Field("KindParent", &RewardLineList::KindParent)
        .Field("ItemParent", &RewardLineList::ItemParent)
        .Field("TitleLabel", &RewardLineList::TitleLabel);
    // The base named here should be the one the C++ type derives from. CanvasMenuBase and MenuBase
    // aren't interchangeable: StatisticsSheetMenu, for one, sets a window title on its opener
    // after a successful cast to CanvasMenuBase.
    img.Class<CeremonyMenu>("Game", "CeremonyMenu")
        .Base<CanvasMenuBase>()
        .Field("Backdrop", &CeremonyMenu::Backdrop)
        .Field("TitlePart", &CeremonyMenu::TitlePart)
        .Field("TitleText", &CeremonyMenu::TitleText)
        .Field("ContentFader", &CeremonyMenu::ContentFader)
        .Field("TextList", &CeremonyMenu::TextList)
        .Field("BackdropImage1", &CeremonyMenu::BackdropImage1)
        .Field("BackdropImage2", &CeremonyMenu::BackdropImage2)
        .Field("TapControl", &CeremonyMenu::TapControl)
        .Field("PresenterContainer", &CeremonyMenu::PresenterContainer)
        .Field("RemainingLabel", &CeremonyMenu::RemainingLabel)
        .Field("NoticePart", &CeremonyMenu::NoticePart)
        .Field("NoticeText", &CeremonyMenu::NoticeText)
        .Field("Presenter", &CeremonyMenu::Presenter)
        .Method("OnTap", &CeremonyMenu::OnTap)
        .Method("SkipAll", &CeremonyMenu::SkipAll);
    // A nested C++ type gets a flat script name made from its owner's. Plain Input would be
    // ambiguous, since RewardOpeningMenu has a nested type of that name too.
    img.Class<RewardPopup::Input>("Game", "RewardPopupInput");
    img.Class<RewardOperationRequest>("Game", "RewardOperationRequest");
    img.Class<RewardPopup>("Game", "RewardPopup")
        .Base<CanvasMenuBase>()
        .Field("PanelA", &RewardPopup::PanelA)
        .Field("PanelB", &RewardPopup::PanelB)
        .Field("Fader", &RewardPopup::Fader)
        .Field("StatusLabel", &RewardPopup::StatusLabel)
        .Field("CountdownLabel", &RewardPopup::CountdownLabel)
        .Field("ContinueControl", &RewardPopup::ContinueControl)
        .Field("CloseControl", &RewardPopup::CloseControl)
        .Method("OnContinueClicked", &RewardPopup::OnContinueClicked)
        .Method("HideAtOnce", &RewardPopup::HideAtOnce);
    // The nested type is called InputParams here and Input or InputParameters on other menus, yet
    // the script names all end in Input. One can't be derived from the other.
    img.Class<RewardClaimPopup::InputParams>("Game", "RewardClaimPopupInput");
    img.Class<RewardClaimPopup>("Game", "RewardClaimPopup").Base<MenuBase>();
    // The part names are plain keys. FifthPart and SixthPart come without a third or fourth in
    // this chain, and renumbering the strings would cut them off from prefab data stored under the
    // present ones.
    img.Class<CurrencyGrantMenu>("Game", "CurrencyGrantMenu")
        .Base<CanvasMenuBase>()
        .Field("Backdrop", &CurrencyGrantMenu::Backdrop)
        .Field("HeaderPart", &CurrencyGrantMenu::HeaderPart)
        .Field("FooterPart", &CurrencyGrantMenu::FooterPart)
        .Field("FifthPart", &CurrencyGrantMenu::FifthPart)
        .Field("SixthPart", &CurrencyGrantMenu::SixthPart)
        .Field("LevelLabel", &CurrencyGrantMenu::LevelLabel)
        .Field("LevelDetail", &CurrencyGrantMenu::LevelDetail)
        .Field("AmountBadge", &CurrencyGrantMenu::AmountBadge)
        .Field("AmountLabel", &CurrencyGrantMenu::AmountLabel)
        .Field("GainBadge", &CurrencyGrantMenu::GainBadge)
        .Field("GainLabel", &CurrencyGrantMenu::GainLabel)
        .Field("ClaimControl", &CurrencyGrantMenu::ClaimControl)
        .Field("CloseControl", &CurrencyGrantMenu::CloseControl)
        .Method("OnClaimPressed", &CurrencyGrantMenu::OnClaimPressed)
        .Method("OnCloseClicked", &CurrencyGrantMenu::OnCloseClicked);
    img.Class<LevelRewardContent::InputParameters>("Game", "LevelRewardContentInput");
    img.Class<LevelRewardContent>("Game", "LevelRewardContent")
        .Base<MenuBase>()
        .Field("AmountLabel", &LevelRewardContent::AmountLabel)
        .Field("ClaimControl", &LevelRewardContent::ClaimControl)
        .Method("OnClaimPressed", &LevelRewardContent::OnClaimPressed);
    // Binds the same three names as LevelRewardContent, but through this class's own pointers. The
    // two lists are independent, so a label or handler added to one content isn't picked up by the
    // other.
    img.Class<IdRewardContent>("Game", "IdRewardContent")
        .Base<MenuBase>()
        .Field("AmountLabel", &IdRewardContent::AmountLabel)
        .Field("ClaimControl", &IdRewardContent::ClaimControl)
        .Method("OnClaimPressed", &IdRewardContent::OnClaimPressed);
    // The script name drops "Menu", unlike PlayerInfoMenuInput and ShieldMenuInput.
    img.Class<RewardOpeningMenu::Input>("Game", "RewardOpeningInput");
    // The numbered parts are separate fields, not an array, so a further part needs both a new
    // member and a new Field line.
    img.Class<RewardOpeningMenu>("Game", "RewardOpeningMenu")
        .Base<CanvasMenuBase>()
        .Field("Backdrop", &RewardOpeningMenu::Backdrop)
        .Field("TitlePart", &RewardOpeningMenu::TitlePart)
        .Field("SecondPart", &RewardOpeningMenu::SecondPart)
        .Field("Hint", &RewardOpeningMenu::Hint)
        .Field("Presenter", &RewardOpeningMenu::Presenter)
        .Field("PresenterControl", &RewardOpeningMenu::PresenterControl)
        .Field("ThirdPart", &RewardOpeningMenu::ThirdPart)
        .Field("FourthPart", &RewardOpeningMenu::FourthPart)
        .Field("Stinger", &RewardOpeningMenu::Stinger)
        .Field("ReelViewport", &RewardOpeningMenu::ReelViewport)
        .Field("ReelParent", &RewardOpeningMenu::ReelParent)
        .Field("SpinControl", &RewardOpeningMenu::SpinControl)
        .Field("StopControl", &RewardOpeningMenu::StopControl)
        .Method("OnSpinClicked", &RewardOpeningMenu::OnSpinClicked)
        .Method("OnStopClicked", &RewardOpeningMenu::OnStopClicked)
        .Method("OnPresenterPressed", &RewardOpeningMenu::OnPresenterPressed);
    img.Class<PlayerInfoMenu::InputParameters>("Game", "PlayerInfoMenuInput");
    // LayoutTemplates, SlideFactors and Triggers go through the same Field call as the single
    // objects; the type of a field is taken from its member pointer, not stated in the chain.
    img.Class<PlayerInfoMenu>("Game", "PlayerInfoMenu")
        .Base<MenuBase>()
        .Field("Backdrop", &PlayerInfoMenu::Backdrop)
        .Field("TitleObject", &PlayerInfoMenu::TitleObject)
        .Field("ContentFader", &PlayerInfoMenu::ContentFader)
        .Field("TitleLabel", &PlayerInfoMenu::TitleLabel)
        .Field("HeaderA", &PlayerInfoMenu::HeaderA)
        .Field("HeaderB", &PlayerInfoMenu::HeaderB)
        .Field("CaptionLabel", &PlayerInfoMenu::CaptionLabel)
        .Field("PromptLabel", &PlayerInfoMenu::PromptLabel)
        .Field("CounterFader", &PlayerInfoMenu::CounterFader)
        .Field("CounterLabel", &PlayerInfoMenu::CounterLabel)
        .Field("PreviewImage", &PlayerInfoMenu::PreviewImage)
        .Field("CellAnchor", &PlayerInfoMenu::CellAnchor)
        .Field("CellSpawn", &PlayerInfoMenu::CellSpawn)
        .Field("CellStaging", &PlayerInfoMenu::CellStaging)
        .Field("LayoutTemplates", &PlayerInfoMenu::LayoutTemplates)
        .Field("TapControl", &PlayerInfoMenu::TapControl)
        .Field("SlideFactors", &PlayerInfoMenu::SlideFactors)
        .Field("Triggers", &PlayerInfoMenu::Triggers)
        .Method("OnTapped", &PlayerInfoMenu::OnTapped);
    img.Class<ShieldMenu::InputParameters>("Game", "ShieldMenuInput");
    // These are the public fields of ShieldMenu. Its private members are left out, as OnAwake and
    // OnOpened fill them at run time. The opening and closing hooks are virtual overrides reached
    // through MenuBase, so the close handler is the one method bound by name.
    img.Class<ShieldMenu>("Game", "ShieldMenu")
        .Base<MenuBase>()
        .Field("Panel", &ShieldMenu::Panel)
        .Field("Fader", &ShieldMenu::Fader)
        .Field("Emblem", &ShieldMenu::Emblem)
        .Field("TitleText", &ShieldMenu::TitleText)
        .Field("DescriptionText", &ShieldMenu::DescriptionText)
        .Field("RowSection", &ShieldMenu::RowSection)
        .Field("RowIcon0", &ShieldMenu::RowIcon0)
        .Field("RowIcon1", &ShieldMenu::RowIcon1)
        .Field("RowIcon2", &ShieldMenu::RowIcon2)
        .Field("RowText0", &ShieldMenu::RowText0)
        .Field("RowText1", &ShieldMenu::RowText1)
        .Field("RowText2", &ShieldMenu::RowText2)
        .Field("AmountText", &ShieldMenu::AmountText)
        .Method("OnClosePressedButton", &ShieldMenu::OnClosePressedButton);
    // One field is enough, since OnAwake builds the rows from a prefab. RowContainer may stay
    // empty; the rows then go under the menu's own transform.
    img.Class<StatisticsSheetMenu>("Game", "StatisticsSheetMenu")
        .Base<MenuBase>()
        .Field("RowContainer", &StatisticsSheetMenu::RowContainer)
        .Method("OnCloseClicked", &StatisticsSheetMenu::OnCloseClicked);
    // TapButton and OnClick are bound side by side, but nothing in the chain connects them; that
    // link has to be made elsewhere.
    img.Class<HudBadge>("Game", "HudBadge")
        .Base<MonoBehaviour>()
        .Field("VisualRoot", &HudBadge::VisualRoot)
        .Field("CountBubble", &HudBadge::CountBubble)
        .Field("CountLabel", &HudBadge::CountLabel)
        .Field("Icon", &HudBadge::Icon)
        .Field("Frame", &HudBadge::Frame)
        .Field("Sparkle", &HudBadge::Sparkle)
        .Field("Glow", &HudBadge::Glow)
        .Field("TapButton", &HudBadge::TapButton)
        .Method("Awake", &HudBadge::Awake)
        .Method("OnClick", &HudBadge::OnClick);
    img.Class<Wobble>("Game", "Wobble").Base<MonoBehaviour>().Method("Awake", &Wobble::Awake).Method("Update", &Wobble::Update);
    // By MonoBehaviour convention Awake and OnDestroy come once per instance, OnEnable and
    // OnDisable at each switch on or off, so the two pairs suit set-up of different lifetimes.
    img.Class<PendingRewardPresenter>("Game", "PendingRewardPresenter")
        .Base<MonoBehaviour>()
        .Field("BadgeContainer", &PendingRewardPresenter::BadgeContainer)
        .Method("Awake", &PendingRewardPresenter::Awake)
        .Method("OnEnable", &PendingRewardPresenter::OnEnable)
        .Method("OnDisable", &PendingRewardPresenter::OnDisable)
        .Method("OnDestroy", &PendingRewardPresenter::OnDestroy)
        .Method("Update", &PendingRewardPresenter::Update);
}
} // namespace Game
