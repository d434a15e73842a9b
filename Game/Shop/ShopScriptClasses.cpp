/*
 * Connects the shop's C++ classes to the engine in two steps that do not call each other.
 * InstallShopFactories puts MakeShopEdge in the UI service slot for SlidePanel, and no strip is
 * built until that slot is called. RegisterShopScriptClasses describes the shop's components,
 * menus and parameter types to the script image builder by name, base, fields and methods. The two
 * meet in ShopEdgeDrag, which the factory finds or adds as a component and the registration names.
 * No state is kept here: the results live in the slot and in the builder passed in.
 */
#include "Game/Shop/ShopScriptClasses.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/EventBadgeState.h"
#include "Game/Shop/EventCatalog.h"
#include "Game/Rewards/CardOffers.h"
#include "Game/Shop/BundleOfferMenu.h"
#include "Game/Shop/CurrencyOfferMenu.h"
#include "Game/Shop/MissingResourcesPopup.h"
#include "Game/Shop/OfferContentsMenu.h"
#include "Game/Shop/OfferPreview.h"
#include "Game/Shop/OfferPurchaseMenu.h"
#include "Game/Shop/ProductBonusMenu.h"
#include "Game/Shop/PromotionBadge.h"
#include "Game/Shop/PromotionEventMenu.h"
#include "Game/Shop/ContentCountdownLabel.h"
#include "Game/Shop/PromotionMenus.h"
#include "Game/Shop/RestartRunMenu.h"
#include "Game/Shop/ShopCell.h"
#include "Game/Shop/ShopEdgeDrag.h"
#include "Game/Shop/ShopOffer.h"
#include "Game/Shop/ShopPanelWidgets.h"
#include "Game/Shop/StoreEntryMenus.h"
#include "Game/Shop/TopUpSuggestionMenu.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Takes the strip from the prefab when that works and puts it on a plain object when it does not,
// so a missing loader, a missing prefab and a prefab without the strip all still end in a
// ShopEdgeDrag. Of these three, only the last is logged.
OrvanEngine::Ref<OrvanEngine::MonoBehaviour> MakeShopEdge(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    // Looked up on each call and not when the factory is installed, so a loader registered after
    // InstallShopFactories is still used.
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    // Both tests guard Instantiate. If either fails, go stays null and the fallback below runs
    // without a warning.
    if (loader && ResourceUtil::Exists(ShopEdgeDrag::kPrefabPath))
        go = loader->Instantiate(ShopEdgeDrag::kPrefabPath);
    // The strip may sit below the prefab's root, which is why go and edge are kept apart: go is
    // what gets the parent, edge is what the caller receives.
    OrvanEngine::Ref<ShopEdgeDrag> edge = go ? go->GetComponentInChildren<ShopEdgeDrag>(true) : nullptr;
    if (!edge)
    {
        // A bundle without the strip: the panel is there, nothing drags it.
        if (go)
            LogWarning(std::string("Shop: the prefab ") + ShopEdgeDrag::kPrefabPath + " has no edge strip");
        go = OrvanEngine::New<OrvanEngine::GameObject>("ShopEdge");
        edge = go->AddComponent<ShopEdgeDrag>();
    }
    go->get_transform()->SetParent(parent, false);
    // The hunts' news is followed for the HUD while the strip is there, for the whole of play.
    if (!go->GetComponent<EventBadgeWatch>())
        go->AddComponent<EventBadgeWatch>();
    // The watch is looked for on go itself, so a prefab whose root already carries an
    // EventBadgeWatch does not get a second one. The strip is returned as a MonoBehaviour, so a
    // caller that needs ShopEdgeDrag has to cast.
    return edge;
}
} // namespace

// Until this has run, the SlidePanel slot does not hold MakeShopEdge, so it has to come before the
// first request for that panel.
void InstallShopFactories()
{
    // The function's address is stored, not its result: no prefab is loaded here, and a second run
    // would store the same address again.
    Ui::UiServiceFactories::Component(Ui::UiService::SlidePanel) = &MakeShopEdge;
    EventModePurchaseCatalog::Install();
    EventFloorEntryFacts::Install();
    CardTable::InstallAugments();
}

// Each chain pairs a string with a pointer to a member, and the compiler checks only the pointer.
// Renaming ShopCell::Icon breaks the build here, while a misspelt "Icon" string still compiles, so
// change both halves together. The members are named from a free function, so they must also be
// accessible to it: making one private stops the build unless this function is a friend.
void RegisterShopScriptClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // These two give only a namespace and a name, with no base, fields or methods. A member added
    // to either struct is therefore not described to the builder until a Field call is added here.
    img.Class<ShopCellData>("Game", "ShopCellData");
    img.Class<ShopProductPayload>("Game", "ShopProductPayload");
    // The five row icons are separate fields, RowIcon0 to RowIcon4, and not one list, so a sixth
    // needs a member and a line of its own. Awake and OnClick are picked by name alone, so giving
    // either an overload could leave the pointer ambiguous.
    img.Class<ShopCell>("Game", "ShopCell")
        .Base<MonoBehaviour>()
        .Field("EmptySlot", &ShopCell::EmptySlot)
        .Field("Icon", &ShopCell::Icon)
        .Field("PriceLabel", &ShopCell::PriceLabel)
        .Field("IconRow", &ShopCell::IconRow)
        .Field("RowIcon0", &ShopCell::RowIcon0)
        .Field("RowIcon1", &ShopCell::RowIcon1)
        .Field("RowIcon2", &ShopCell::RowIcon2)
        .Field("RowIcon3", &ShopCell::RowIcon3)
        .Field("RowIcon4", &ShopCell::RowIcon4)
        .Field("ProgressBar", &ShopCell::ProgressBar)
        .Field("ProgressLabel", &ShopCell::ProgressLabel)
        .Field("ProgressFill", &ShopCell::ProgressFill)
        .Field("Button", &ShopCell::Button)
        .Field("AmountLabel", &ShopCell::AmountLabel)
        .Field("CurrencyIconImage", &ShopCell::CurrencyIconImage)
        .Field("PlainAmountLabel", &ShopCell::PlainAmountLabel)
        .Field("NoBadge", &ShopCell::NoBadge)
        .Field("Badge", &ShopCell::Badge)
        .Field("BadgeLabel", &ShopCell::BadgeLabel)
        .Field("CaptionRoot", &ShopCell::CaptionRoot)
        .Field("Caption", &ShopCell::Caption)
        .Method("Awake", &ShopCell::Awake)
        .Method("OnClick", &ShopCell::OnClick);
    img.Class<MilestoneRowView>("Game", "MilestoneRowView")
        .Base<MonoBehaviour>()
        .Field("Group", &MilestoneRowView::Group)
        .Field("Background", &MilestoneRowView::Background)
        .Field("FloorText", &MilestoneRowView::FloorText)
        .Field("Marker", &MilestoneRowView::Marker)
        .Field("Icon0", &MilestoneRowView::Icon0)
        .Field("Icon1", &MilestoneRowView::Icon1)
        .Field("Icon2", &MilestoneRowView::Icon2)
        .Field("IconText0", &MilestoneRowView::IconText0)
        .Field("IconText1", &MilestoneRowView::IconText1)
        .Field("IconText2", &MilestoneRowView::IconText2);
    // Not the same type as AugmentCell further down, despite the near name: this one has ValueText
    // and CountText, that one DescriptionText and five stars. Background, Icon and NameText exist
    // on both, so check the class in the pointer when copying a line between them.
    img.Class<AugmentCellView>("Game", "AugmentCellView")
        .Base<MonoBehaviour>()
        .Field("Background", &AugmentCellView::Background)
        .Field("Icon", &AugmentCellView::Icon)
        .Field("NameText", &AugmentCellView::NameText)
        .Field("ValueText", &AugmentCellView::ValueText)
        .Field("CountText", &AugmentCellView::CountText);
    img.Class<EventRowView>("Game", "EventRowView")
        .Base<MonoBehaviour>()
        .Field("Background", &EventRowView::Background)
        .Field("Icon", &EventRowView::Icon)
        .Field("NameText", &EventRowView::NameText)
        .Field("ValueText", &EventRowView::ValueText)
        .Field("Marker", &EventRowView::Marker)
        .Field("Ranking", &EventRowView::Ranking)
        .Field("Named", &EventRowView::Named);
    // The stars count from 1, while the runs of numbered fields in the other classes here start at
    // 0: the third star is Star3, but the third row icon of ShopCell is RowIcon2.
    img.Class<AugmentCell>("Game", "AugmentCell")
        .Base<MonoBehaviour>()
        .Field("Background", &AugmentCell::Background)
        .Field("Icon", &AugmentCell::Icon)
        .Field("NameText", &AugmentCell::NameText)
        .Field("DescriptionText", &AugmentCell::DescriptionText)
        .Field("Star1", &AugmentCell::Star1)
        .Field("Star2", &AugmentCell::Star2)
        .Field("Star3", &AugmentCell::Star3)
        .Field("Star4", &AugmentCell::Star4)
        .Field("Star5", &AugmentCell::Star5);
    img.Class<NamedIconCell>("Game", "NamedIconCell")
        .Base<MonoBehaviour>()
        .Field("Label", &NamedIconCell::Label)
        .Field("Icon", &NamedIconCell::Icon);
    img.Class<RunRewardRow>("Game", "RunRewardRow")
        .Base<MonoBehaviour>()
        .Field("Background", &RunRewardRow::Background)
        .Field("Icon", &RunRewardRow::Icon)
        .Field("Marker", &RunRewardRow::Marker)
        .Field("NameText", &RunRewardRow::NameText)
        .Field("PercentText", &RunRewardRow::PercentText)
        .Field("FirstCountText", &RunRewardRow::FirstCountText)
        .Field("SecondCountText", &RunRewardRow::SecondCountText);
    img.Class<RankingRow>("Game", "RankingRow")
        .Base<MonoBehaviour>()
        .Field("Background", &RankingRow::Background)
        .Field("NameText", &RankingRow::NameText)
        .Field("ScoreText", &RankingRow::ScoreText)
        .Field("OnlineImage", &RankingRow::OnlineImage)
        .Field("AvatarImage", &RankingRow::AvatarImage)
        .Method("Awake", &RankingRow::Awake);
    // Two blocks of the same four parts, Row, Button, Image and Label, once as First and once as
    // Second. They are alike line for line, so a First pointer left beside a Second string would
    // compile and tie both names to one member.
    img.Class<MenuActionButton>("Game", "MenuActionButton")
        .Base<MonoBehaviour>()
        .Field("FirstRow", &MenuActionButton::FirstRow)
        .Field("FirstButton", &MenuActionButton::FirstButton)
        .Field("FirstImage", &MenuActionButton::FirstImage)
        .Field("FirstLabel", &MenuActionButton::FirstLabel)
        .Field("SecondRow", &MenuActionButton::SecondRow)
        .Field("SecondButton", &MenuActionButton::SecondButton)
        .Field("SecondImage", &MenuActionButton::SecondImage)
        .Field("SecondLabel", &MenuActionButton::SecondLabel);
    img.Class<ModeVisibilityToggle>("Game", "ModeVisibilityToggle")
        .Base<MonoBehaviour>()
        .Field("ModeObject", &ModeVisibilityToggle::ModeObject)
        .Field("OtherObject", &ModeVisibilityToggle::OtherObject);
    img.Class<ContentCountdownLabel>("Game", "ContentCountdownLabel")
        .Base<MonoBehaviour>()
        .Field("Panel", &ContentCountdownLabel::Panel)
        .Field("TimeLabel", &ContentCountdownLabel::TimeLabel)
        .Field("NameLabel", &ContentCountdownLabel::NameLabel);
    // The nested type gets a flat name of its own. Five menus here have a nested type called
    // InputParameters, and under that bare name they would all read the same in the namespace
    // "Game"; the prefix taken from the menu keeps them apart.
    img.Class<AugmentTabMenu::InputParameters>("Game", "AugmentTabMenuParameters");
    // The only class here based on CanvasMenuBase; the other menus use MenuBase, directly or
    // through PromotionMenuBase. The three main tabs and pages match ShopRules::kMainTabs:
    // OpeningMainTab returns 0 to 2, or -1 for none, so a fourth tab means raising that constant
    // as well as adding lines here. The event tabs are not listed in one run: EventTab3 to
    // EventTab5 come after the ModeLevel fields, and only EventTab2 has a badge field.
    img.Class<AugmentTabMenu>("Game", "AugmentTabMenu")
        .Base<CanvasMenuBase>()
        .Field("Backdrop", &AugmentTabMenu::Backdrop)
        .Field("Panel", &AugmentTabMenu::Panel)
        .Field("MainTab0", &AugmentTabMenu::MainTab0)
        .Field("MainTab1", &AugmentTabMenu::MainTab1)
        .Field("MainTab2", &AugmentTabMenu::MainTab2)
        .Field("MainPage0", &AugmentTabMenu::MainPage0)
        .Field("MainPage1", &AugmentTabMenu::MainPage1)
        .Field("MainPage2", &AugmentTabMenu::MainPage2)
        .Field("SubTab0", &AugmentTabMenu::SubTab0)
        .Field("SubTab1", &AugmentTabMenu::SubTab1)
        .Field("SubTab2", &AugmentTabMenu::SubTab2)
        .Field("SubPage0", &AugmentTabMenu::SubPage0)
        .Field("SubPage1", &AugmentTabMenu::SubPage1)
        .Field("SubPage2", &AugmentTabMenu::SubPage2)
        .Field("Caption", &AugmentTabMenu::Caption)
        .Field("ShopBalance", &AugmentTabMenu::ShopBalance)
        .Field("ShopBalanceLabel", &AugmentTabMenu::ShopBalanceLabel)
        .Field("Counter0", &AugmentTabMenu::Counter0)
        .Field("Counter1", &AugmentTabMenu::Counter1)
        .Field("Counter2", &AugmentTabMenu::Counter2)
        .Field("Counter3", &AugmentTabMenu::Counter3)
        .Field("HeaderAction", &AugmentTabMenu::HeaderAction)
        .Field("QuickStart", &AugmentTabMenu::QuickStart)
        .Field("ActionStart", &AugmentTabMenu::ActionStart)
        .Field("EventGems", &AugmentTabMenu::EventGems)
        .Field("EventGemsLabel", &AugmentTabMenu::EventGemsLabel)
        .Field("EventClaim", &AugmentTabMenu::EventClaim)
        .Field("EventClaimLabel", &AugmentTabMenu::EventClaimLabel)
        .Field("ActionContinue", &AugmentTabMenu::ActionContinue)
        .Field("ActionResume", &AugmentTabMenu::ActionResume)
        .Field("Bonuses", &AugmentTabMenu::Bonuses)
        .Field("BonusesLabel", &AugmentTabMenu::BonusesLabel)
        .Field("InfoButton", &AugmentTabMenu::InfoButton)
        .Field("EventTitle", &AugmentTabMenu::EventTitle)
        .Field("EventIcon", &AugmentTabMenu::EventIcon)
        .Field("EventPicture", &AugmentTabMenu::EventPicture)
        .Field("EventCountdown", &AugmentTabMenu::EventCountdown)
        .Field("EventEnds", &AugmentTabMenu::EventEnds)
        .Field("EventOffers", &AugmentTabMenu::EventOffers)
        .Field("EventOffersLabel", &AugmentTabMenu::EventOffersLabel)
        .Field("EventDescription", &AugmentTabMenu::EventDescription)
        .Field("EventStatus", &AugmentTabMenu::EventStatus)
        .Field("EventRunDetails", &AugmentTabMenu::EventRunDetails)
        .Field("EventTiers", &AugmentTabMenu::EventTiers)
        .Field("EventProgressText", &AugmentTabMenu::EventProgressText)
        .Field("EventProgressFill", &AugmentTabMenu::EventProgressFill)
        .Field("EventStat0", &AugmentTabMenu::EventStat0)
        .Field("EventStat1", &AugmentTabMenu::EventStat1)
        .Field("EventStat2", &AugmentTabMenu::EventStat2)
        .Field("EventTab0", &AugmentTabMenu::EventTab0)
        .Field("EventTab1", &AugmentTabMenu::EventTab1)
        .Field("EventTab2", &AugmentTabMenu::EventTab2)
        .Field("EventTab2Badge", &AugmentTabMenu::EventTab2Badge)
        .Field("ModeLevel", &AugmentTabMenu::ModeLevel)
        .Field("ModeLevelIcon", &AugmentTabMenu::ModeLevelIcon)
        .Field("ModeLevelPoints", &AugmentTabMenu::ModeLevelPoints)
        .Field("ModeLevelPointsText", &AugmentTabMenu::ModeLevelPointsText)
        .Field("ModeLevelFill", &AugmentTabMenu::ModeLevelFill)
        .Field("ModeLevelButton", &AugmentTabMenu::ModeLevelButton)
        .Field("EventTab3", &AugmentTabMenu::EventTab3)
        .Field("EventTab4", &AugmentTabMenu::EventTab4)
        .Field("EventTab5", &AugmentTabMenu::EventTab5)
        .Field("SpareList0", &AugmentTabMenu::SpareList0)
        .Field("SpareList1", &AugmentTabMenu::SpareList1)
        .Field("SpareHeader0", &AugmentTabMenu::SpareHeader0)
        .Field("SpareHeader1", &AugmentTabMenu::SpareHeader1)
        .Field("SpareHeader2", &AugmentTabMenu::SpareHeader2)
        .Field("EventList", &AugmentTabMenu::EventList)
        .Field("ModeToggle", &AugmentTabMenu::ModeToggle);
    // Registered by name alone, as ShopOffer is below, so neither describes its members to the
    // builder.
    img.Class<CharacterValuePack>("Game", "CharacterValuePack");
    img.Class<OfferPriceRowView>("Game", "OfferPriceRowView")
        .Base<MonoBehaviour>()
        .Field("Button", &OfferPriceRowView::Button)
        .Field("Currency", &OfferPriceRowView::Currency)
        .Field("Price", &OfferPriceRowView::Price)
        .Field("Count", &OfferPriceRowView::Count);
    img.Class<OfferPurchaseMenu>("Game", "OfferPurchaseMenu")
        .Base<MenuBase>()
        .Field("RowOne", &OfferPurchaseMenu::RowOne)
        .Field("RowAll", &OfferPurchaseMenu::RowAll);
    img.Class<ShopOffer>("Game", "ShopOffer");
    img.Class<BundleOfferMenu::InputParameters>("Game", "BundleOfferParameters");
    // Four groups, Slot, Product, Store and Featured, each have a Grid, a Section and a Title.
    // They differ in the extras: only Slot has a Timer, and only Featured has a button with a
    // label, while the Contents button stands outside the groups. Update has to be listed as well
    // as the fields; PromotionBadgeSlot and PromotionEventMenu are the other two classes here that
    // do so.
    img.Class<BundleOfferMenu>("Game", "BundleOfferMenu")
        .Base<MenuBase>()
        .Field("SlotGrid", &BundleOfferMenu::SlotGrid)
        .Field("SlotSection", &BundleOfferMenu::SlotSection)
        .Field("SlotTitle", &BundleOfferMenu::SlotTitle)
        .Field("SlotTimer", &BundleOfferMenu::SlotTimer)
        .Field("ProductGrid", &BundleOfferMenu::ProductGrid)
        .Field("ProductSection", &BundleOfferMenu::ProductSection)
        .Field("ProductTitle", &BundleOfferMenu::ProductTitle)
        .Field("StoreGrid", &BundleOfferMenu::StoreGrid)
        .Field("StoreSection", &BundleOfferMenu::StoreSection)
        .Field("StoreTitle", &BundleOfferMenu::StoreTitle)
        .Field("FeaturedGrid", &BundleOfferMenu::FeaturedGrid)
        .Field("FeaturedSection", &BundleOfferMenu::FeaturedSection)
        .Field("FeaturedTitle", &BundleOfferMenu::FeaturedTitle)
        .Field("FeaturedButton", &BundleOfferMenu::FeaturedButton)
        .Field("FeaturedButtonLabel", &BundleOfferMenu::FeaturedButtonLabel)
        .Field("ContentsButton", &BundleOfferMenu::ContentsButton)
        .Field("ContentsButtonLabel", &BundleOfferMenu::ContentsButtonLabel)
        .Method("Update", &BundleOfferMenu::Update);
    img.Class<OfferContentsMenu::InputParameters>("Game", "OfferContentsParameters");
    img.Class<OfferContentsMenu>("Game", "OfferContentsMenu")
        .Base<MenuBase>()
        .Field("ListRoot", &OfferContentsMenu::ListRoot)
        .Field("ScrollView", &OfferContentsMenu::ScrollView)
        .Method("OnDestroy", &OfferContentsMenu::OnDestroy);
    img.Class<ShopEntryMenu::InputParameters>("Game", "ShopEntryParameters");
    // Message, OkLabel, OkButton and Processing appear again on PurchaseConfirmMenu below. The two
    // are registered side by side under MenuBase and neither is the other's base, so a field added
    // to one is not added to the other.
    img.Class<ShopEntryMenu>("Game", "ShopEntryMenu")
        .Base<MenuBase>()
        .Field("Message", &ShopEntryMenu::Message)
        .Field("OkLabel", &ShopEntryMenu::OkLabel)
        .Field("OkButton", &ShopEntryMenu::OkButton)
        .Field("Processing", &ShopEntryMenu::Processing);
    img.Class<PurchaseConfirmMenu>("Game", "PurchaseConfirmMenu")
        .Base<MenuBase>()
        .Field("Message", &PurchaseConfirmMenu::Message)
        .Field("OkLabel", &PurchaseConfirmMenu::OkLabel)
        .Field("OkButton", &PurchaseConfirmMenu::OkButton)
        .Field("Processing", &PurchaseConfirmMenu::Processing);
    img.Class<TopUpSuggestionMenu::InputParameters>("Game", "TopUpSuggestionParameters");
    // Only the base is given, so a field or method added to this menu needs its own call here
    // before the builder hears of it.
    img.Class<TopUpSuggestionMenu>("Game", "TopUpSuggestionMenu").Base<MenuBase>();
    img.Class<MissingResourceLine>("Game", "MissingResourceLine")
        .Base<MonoBehaviour>()
        .Field("Badge", &MissingResourceLine::Badge)
        .Field("Frame", &MissingResourceLine::Frame)
        .Field("Icon", &MissingResourceLine::Icon)
        .Field("Amount", &MissingResourceLine::Amount);
    // The C++ name is InputParams, not InputParameters as on the other menus, yet the registered
    // name ends in Parameters like theirs. A search for one spelling misses the other.
    img.Class<MissingResourcesPopup::InputParams>("Game", "MissingResourcesParameters");
    // The popup has exactly four line fields, Line0 to Line3. A fifth line takes a new member and
    // a new Field call.
    img.Class<MissingResourcesPopup>("Game", "MissingResourcesPopup")
        .Base<MenuBase>()
        .Field("Line0", &MissingResourcesPopup::Line0)
        .Field("Line1", &MissingResourcesPopup::Line1)
        .Field("Line2", &MissingResourcesPopup::Line2)
        .Field("Line3", &MissingResourcesPopup::Line3)
        .Field("Total", &MissingResourcesPopup::Total);
    // The numbers in Amount4 and Amount2 are not a run of indexes like Line0 to Line3 above: these
    // two are the only ones registered, so they cannot be walked from 0 upwards.
    img.Class<CurrencyOfferMenu>("Game", "CurrencyOfferMenu")
        .Base<MenuBase>()
        .Field("Subtitle", &CurrencyOfferMenu::Subtitle)
        .Field("Amount4", &CurrencyOfferMenu::Amount4)
        .Field("Amount2", &CurrencyOfferMenu::Amount2)
        .Field("Price", &CurrencyOfferMenu::Price)
        .Field("Body", &CurrencyOfferMenu::Body)
        .Field("BuyButton", &CurrencyOfferMenu::BuyButton)
        .Field("BuyLabel", &CurrencyOfferMenu::BuyLabel);
    // No fields are listed, so the bare AddComponent<ShopEdgeDrag> in MakeShopEdge's fallback
    // leaves no registered field unfilled.
    img.Class<ShopEdgeDrag>("Game", "ShopEdgeDrag").Base<MonoBehaviour>();
    // The same builder is passed on, so whatever this call registers goes into the same image as
    // the classes listed here.
    RegisterEventBadgeClasses(img);
    img.Class<ProductBonusCell>("Game", "ProductBonusCell")
        .Base<MonoBehaviour>()
        .Field("Separator", &ProductBonusCell::Separator)
        .Field("Icon", &ProductBonusCell::Icon)
        .Field("NameText", &ProductBonusCell::NameText)
        .Field("ValueText", &ProductBonusCell::ValueText)
        .Field("CountText", &ProductBonusCell::CountText);
    img.Class<ProductBonusMenu>("Game", "ProductBonusMenu")
        .Base<MenuBase>()
        .Field("ListParent", &ProductBonusMenu::ListParent)
        .Field("EmptyMarker", &ProductBonusMenu::EmptyMarker)
        .Field("Description", &ProductBonusMenu::Description)
        .Field("Template", &ProductBonusMenu::Template)
        .Field("SecondLabel", &ProductBonusMenu::SecondLabel)
        .Method("OnDestroy", &ProductBonusMenu::OnDestroy);
    img.Class<RestartRowView>("Game", "RestartRowView")
        .Base<MonoBehaviour>()
        .Field("Root", &RestartRowView::Root)
        .Field("TargetText", &RestartRowView::TargetText)
        .Field("Button", &RestartRowView::Button)
        .Field("ButtonImage", &RestartRowView::ButtonImage)
        .Field("Label", &RestartRowView::Label)
        .Field("LockMarker", &RestartRowView::LockMarker)
        .Field("LockText", &RestartRowView::LockText);
    // Stat0 to Stat2 and Counter0 to Counter2 are two runs of three. AugmentTabMenu has counters
    // too, but four of them, so index 3 has a field there and none here.
    img.Class<RestartRunMenu>("Game", "RestartRunMenu")
        .Base<MenuBase>()
        .Field("Description", &RestartRunMenu::Description)
        .Field("MultiplierText", &RestartRunMenu::MultiplierText)
        .Field("PayoutText", &RestartRunMenu::PayoutText)
        .Field("FreeRow", &RestartRunMenu::FreeRow)
        .Field("PaidRow", &RestartRunMenu::PaidRow)
        .Field("InfoButton", &RestartRunMenu::InfoButton)
        .Field("Stat0", &RestartRunMenu::Stat0)
        .Field("Stat1", &RestartRunMenu::Stat1)
        .Field("Stat2", &RestartRunMenu::Stat2)
        .Field("Counter0", &RestartRunMenu::Counter0)
        .Field("Counter1", &RestartRunMenu::Counter1)
        .Field("Counter2", &RestartRunMenu::Counter2)
        .Method("OnDestroy", &RestartRunMenu::OnDestroy);
    // The same two field names as PromotionInfoRow below, but a type of its own: a field added to
    // one row has to be added to the other separately.
    img.Class<OfferPreviewRow>("Game", "OfferPreviewRow").Base<MonoBehaviour>().Field("Icon", &OfferPreviewRow::Icon).Field("Label", &OfferPreviewRow::Label);
    img.Class<OfferPreview>("Game", "OfferPreview")
        .Base<MonoBehaviour>()
        .Field("RowTemplate", &OfferPreview::RowTemplate)
        .Field("RowsParent", &OfferPreview::RowsParent)
        .Field("BuyButton", &OfferPreview::BuyButton)
        .Field("BuyLabel", &OfferPreview::BuyLabel)
        .Field("ButtonGraphic", &OfferPreview::ButtonGraphic)
        .Field("BlockedOverlay", &OfferPreview::BlockedOverlay)
        .Field("PriceText", &OfferPreview::PriceText)
        .Field("AmountText", &OfferPreview::AmountText)
        .Method("Awake", &OfferPreview::Awake);
    // Awake and Update are registered on the slot, OnEnable and OnDisable on PromotionBadge below.
    // The four are split over the two components, so look at both when changing when the badge
    // does its work.
    img.Class<PromotionBadgeSlot>("Game", "PromotionBadgeSlot")
        .Base<MonoBehaviour>()
        .Field("Button", &PromotionBadgeSlot::Button)
        .Field("Icon", &PromotionBadgeSlot::Icon)
        .Field("NewMarker", &PromotionBadgeSlot::NewMarker)
        .Field("TimeRow", &PromotionBadgeSlot::TimeRow)
        .Field("TimeLeftText", &PromotionBadgeSlot::TimeLeftText)
        .Method("Awake", &PromotionBadgeSlot::Awake)
        .Method("Update", &PromotionBadgeSlot::Update);
    // The only class here that registers OnEnable and OnDisable. Treat the two lines as a pair:
    // with one removed, the image would describe only half of it.
    img.Class<PromotionBadge>("Game", "PromotionBadge")
        .Base<MonoBehaviour>()
        .Field("MainSlot", &PromotionBadge::MainSlot)
        .Field("SecondSlot", &PromotionBadge::SecondSlot)
        .Method("OnEnable", &PromotionBadge::OnEnable)
        .Method("OnDisable", &PromotionBadge::OnDisable);
    img.Class<PromotionInfoRow>("Game", "PromotionInfoRow").Base<MonoBehaviour>().Field("Icon", &PromotionInfoRow::Icon).Field("Label", &PromotionInfoRow::Label);
    img.Class<PromotionTaskCell>("Game", "PromotionTaskCell")
        .Base<MonoBehaviour>()
        .Field("NameText", &PromotionTaskCell::NameText)
        .Field("ProgressText", &PromotionTaskCell::ProgressText)
        .Field("Separator", &PromotionTaskCell::Separator);
    // There are two template and parent pairs, and their names do not follow one pattern:
    // InfoRowTemplate goes with InfoRowParent, but TaskTemplate with TaskListParent. This is also
    // the only class here that registers both Update and OnDestroy.
    img.Class<PromotionEventMenu>("Game", "PromotionEventMenu")
        .Base<MenuBase>()
        .Field("ContentRoot", &PromotionEventMenu::ContentRoot)
        .Field("TitleText", &PromotionEventMenu::TitleText)
        .Field("SubtitleText", &PromotionEventMenu::SubtitleText)
        .Field("DescriptionText", &PromotionEventMenu::DescriptionText)
        .Field("TimerRow", &PromotionEventMenu::TimerRow)
        .Field("TimeLeftText", &PromotionEventMenu::TimeLeftText)
        .Field("InfoLabel", &PromotionEventMenu::InfoLabel)
        .Field("InfoSection", &PromotionEventMenu::InfoSection)
        .Field("InfoRowParent", &PromotionEventMenu::InfoRowParent)
        .Field("InfoRowTemplate", &PromotionEventMenu::InfoRowTemplate)
        .Field("ProgressSection", &PromotionEventMenu::ProgressSection)
        .Field("ProgressLabel", &PromotionEventMenu::ProgressLabel)
        .Field("ProgressText", &PromotionEventMenu::ProgressText)
        .Field("TaskListParent", &PromotionEventMenu::TaskListParent)
        .Field("TaskTemplate", &PromotionEventMenu::TaskTemplate)
        .Field("OfferSection", &PromotionEventMenu::OfferSection)
        .Field("OfferLabel", &PromotionEventMenu::OfferLabel)
        .Field("Offer", &PromotionEventMenu::Offer)
        .Method("Update", &PromotionEventMenu::Update)
        .Method("OnDestroy", &PromotionEventMenu::OnDestroy);
    img.Class<PromotionRewardRow>("Game", "PromotionRewardRow").Base<MonoBehaviour>().Field("Label", &PromotionRewardRow::Label);
    // RewardContainer is registered once, on the base. PromotionOfferMenu and PromotionMenu name
    // this class in Base and do not repeat the field in their own chains.
    img.Class<PromotionMenuBase>("Game", "PromotionMenuBase").Base<MenuBase>().Field("RewardContainer", &PromotionMenuBase::RewardContainer);
    // Title, Subtitle, Body and Image appear here and again on PromotionMenu, each through its own
    // class. If one is moved up to PromotionMenuBase, its line belongs there too: in C++,
    // &PromotionMenu::Title would then be a pointer to a member of PromotionMenuBase, not of
    // PromotionMenu.
    img.Class<PromotionOfferMenu>("Game", "PromotionOfferMenu")
        .Base<PromotionMenuBase>()
        .Field("Title", &PromotionOfferMenu::Title)
        .Field("Subtitle", &PromotionOfferMenu::Subtitle)
        .Field("Price", &PromotionOfferMenu::Price)
        .Field("Body", &PromotionOfferMenu::Body)
        .Field("Image", &PromotionOfferMenu::Image)
        .Field("BuyButton", &PromotionOfferMenu::BuyButton)
        .Field("BuyLabel", &PromotionOfferMenu::BuyLabel);
    // Close to PromotionOfferMenu but not interchangeable with it: PriceText, ActionButton and
    // ActionLabel stand here where that menu has Price, BuyButton and BuyLabel, and SubtitleGroup,
    // PriceRow and Icon exist only here. Lines cannot be carried over by changing the class name
    // alone.
    img.Class<PromotionMenu>("Game", "PromotionMenu")
        .Base<PromotionMenuBase>()
        .Field("Title", &PromotionMenu::Title)
        .Field("SubtitleGroup", &PromotionMenu::SubtitleGroup)
        .Field("Subtitle", &PromotionMenu::Subtitle)
        .Field("Body", &PromotionMenu::Body)
        .Field("Image", &PromotionMenu::Image)
        .Field("PriceRow", &PromotionMenu::PriceRow)
        .Field("PriceText", &PromotionMenu::PriceText)
        .Field("Icon", &PromotionMenu::Icon)
        .Field("ActionButton", &PromotionMenu::ActionButton)
        .Field("ActionLabel", &PromotionMenu::ActionLabel);
}
} // namespace Game
