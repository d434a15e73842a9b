/*
 * Holds the fixed tables behind the menus' two id spaces and answers lookups in them. The window
 * table and the content table describe each id once, and the three lists after them refer to those
 * ids: two give load orders for contents, one pairs windows with contents. The tables have to
 * agree with one another, and the compiler checks no more than three of their sizes. The accessors
 * hand out views of the tables, and the finders walk them from the front.
 */
#include "Game/Menus/MenuIds.h"

#include <algorithm>

namespace Game
{
namespace
{
// Fields are id, stacksOnTop, hostsContents and name. Ids rise with gaps, so an id is not an
// index: id 5 is the third entry. MenuManager copies this table as its list of windows still to
// load, so the order here is also the order LoadAllMenus works through.
constexpr WindowInfo kWindows[] = {
    {1, true, false, "AbilitySlotsMenu"},
    {3, true, true, "ContentFrame3"},
    {5, true, false, "FrameWindow5"},
    {6, false, false, "FrameWindow6"},
    {7, true, false, "PrototypeInfoMenu"},
    {8, true, false, "CharacterPreviewMenu"},
    {9, true, true, "ContentFrame9"},
    {10, true, true, "ContentPopupMenu"},
    {12, true, true, "ContentFrame12"},
    {13, true, false, "CurrencyGrantMenu"},
    {14, true, false, "CharacterSplashMenu"},
    {15, true, false, "ItemRevealMenu"},
    {16, true, false, "AbilityRevealWindow"},
    {18, true, false, "RewardOpeningMenu"},
    {19, false, false, "FloorMapMenu"},
    {20, true, true, "ScrollListMenu"},
    {23, false, false, "TabbedOverviewMenu"},
    {24, true, false, "RewardPopup"},
    {25, true, false, "TabbedMenu"},
    {26, true, false, "CeremonyMenu"},
    {27, true, true, "ContentFrame27"},
    {28, true, true, "ContentFrame28"},
    {31, true, false, "LevelProgressBar"},
    {32, true, true, "TabbedContentMenu"},
    {33, false, false, "BaseScreenMenu"},
    {34, false, false, "AugmentTabMenu"},
    {35, true, true, "InfoContentMenu"},
    {36, false, false, "FrameWindow36"},
};

// The registered flag has to match kDirectory: the 49 entries marked true are the 49 ids listed
// there. Numbers are separate from window ids, so 20 is TutorialPopupContent here and
// ScrollListMenu in kWindows.
constexpr MenuContentInfo kContents[] = {
    {3, false, "LevelRewardContent"},
    {4, false, "MissingResourcesPopup"},
    {5, true, "Content5"},
    {6, false, "Content6"},
    {7, false, "Content7"},
    {8, false, "Content8"},
    {9, false, "Content9"},
    {10, false, "Content10"},
    {11, false, "PlayerLevelContent"},
    {12, false, "LevelEntryContent"},
    {13, true, "CurrencySpendContent"},
    {14, false, "Content14"},
    {15, false, "Content15"},
    {16, false, "AbilityEquipPopup"},
    {17, true, "ItemMenu"},
    {18, true, "UpgradeMenu"},
    {19, true, "RewardClaimPopup"},
    {20, true, "TutorialPopupContent"},
    {21, true, "CheatMenu"},
    {22, false, "OfferContentsMenu"},
    {23, true, "HeroDetailsMenu"},
    {24, true, "Content24"},
    {25, true, "SkillListMenu"},
    {26, false, "SkillPairListContent"},
    {27, true, "ShopEntryMenu"},
    {28, true, "PurchaseConfirmMenu"},
    {29, true, "RankingList"},
    {30, true, "BundleOfferMenu"},
    {31, true, "RewardSummaryMenu"},
    {32, false, "Content32"},
    {33, false, "BaseScreenContent"},
    {34, false, "Content34"},
    {35, true, "Content35"},
    {36, false, "EquipmentListMenu"},
    {37, false, "EquipmentUpgradeListMenu"},
    {38, false, "ItemInfoMenu"},
    {39, false, "Content39"},
    {44, false, "UpgradeListMenu"},
    {45, true, "DebugOptionMenu"},
    {46, false, "PendingRewardMenu"},
    {47, true, "SettingsMenu"},
    {48, false, "ProductBonusMenu"},
    {49, true, "Content49"},
    {50, true, "Content50"},
    {51, true, "PlayerNameMenu"},
    {52, true, "Content52"},
    {53, true, "Content53"},
    {54, true, "Content54"},
    {55, true, "Content55"},
    {56, true, "SkillMenu"},
    {57, true, "RatingMenu"},
    {58, true, "Content58"},
    {59, true, "Content59"},
    {60, false, "LinksMenu"},
    {61, true, "Content61"},
    {62, true, "PromotionMenu62"},
    {63, true, "PromotionMenu"},
    {64, true, "CharacterSelectMenu"},
    {65, true, "ModeSpawnMenu"},
    {66, true, "OfferListMenu"},
    {67, true, "Content67"},
    {68, true, "PromotionEventMenu"},
    {69, true, "ShieldMenu"},
    {70, true, "FriendsMenu"},
    {71, true, "Content71"},
    {72, true, "Content72"},
    {73, true, "BossHuntMenu"},
    {75, false, "Content75"},
    {76, true, "HeaderMenu"},
    {77, true, "PlayerInfoMenu"},
    {78, true, "Content78"},
    {79, true, "ChoiceDialog79"},
    {80, true, "ChoiceDialog80"},
    {81, true, "ChoiceMenu81"},
    {82, true, "ChoiceMenu82"},
};

// This is a load order and not sorted by id: 20 comes first and 5 ninth. Sorting it would change
// the order in which contents are loaded.
constexpr int32_t kDirectory[] = {20, 17, 19, 27, 28, 13, 31, 35, 5,  47, 18, 23, 29, 25, 45, 30, 21,
                                  49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 61, 62, 63, 64, 65, 66,
                                  24, 67, 68, 69, 70, 71, 78, 72, 76, 73, 77, 79, 80, 81, 82};

// Ids here are those with registered false in kContents, so none is also in kDirectory. Content 15
// is in neither list.
constexpr int32_t kFurther[] = {3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 16, 26, 33, 34, 36, 37, 38, 44, 46, 48, 60, 75, 39, 32, 22};

// Each window named here has hostsContents set in kWindows. A content may appear under several
// windows, as 21 does under 9 and 10. The pairs of window 28 stand in three separate runs, so a
// search for one window has to read to the end.
constexpr HostedContent kHosted[] = {
    {9, 21},  {9, 23},  {9, 56},  {9, 24},  {9, 25},  {9, 29},  {9, 30},  {9, 45},  {9, 46},  {9, 47},  {9, 64},  {9, 65},  {9, 68},
    {9, 72},  {9, 39},  {10, 19}, {10, 20}, {10, 21}, {10, 31}, {10, 66}, {10, 4},  {10, 3},  {10, 7},  {10, 38}, {10, 16}, {10, 6},  {12, 59}, {20, 35},  {20, 5},
    {20, 73}, {20, 71}, {20, 8},  {20, 9},  {20, 10}, {20, 11}, {27, 13}, {27, 17}, {27, 48}, {27, 18}, {27, 36}, {27, 37}, {27, 51}, {27, 53}, {27, 54}, {27, 58},
    {27, 62}, {27, 63}, {27, 67}, {27, 69}, {27, 76}, {27, 77}, {27, 79}, {27, 80}, {27, 81}, {27, 82}, {27, 33}, {27, 32}, {27, 70}, {27, 75}, {28, 27},
    {28, 49}, {28, 50}, {32, 36}, {32, 37}, {32, 26}, {28, 58}, {28, 59}, {35, 57}, {28, 22},
};

// Adding or dropping an entry without changing its count stops the build. Exchanging one id for
// another keeps the count and passes unnoticed.
static_assert(std::size(kWindows) == 28);
static_assert(std::size(kContents) == 75);
static_assert(std::size(kDirectory) == 49);
} // namespace

// The spans point straight at the constant tables, so they stay valid for the whole run and
// nothing is copied.
std::span<const WindowInfo> MenuIds::Windows() { return kWindows; }
std::span<const MenuContentInfo> MenuIds::Contents() { return kContents; }
std::span<const int32_t> MenuIds::DirectoryContents() { return kDirectory; }
std::span<const int32_t> MenuIds::FurtherDirectoryContents() { return kFurther; }
std::span<const HostedContent> MenuIds::HostedContents() { return kHosted; }

// Searches by id from the front and returns a pointer into the table, which the caller must not
// free. An id in a gap, such as 2, or 0 for no window, gives null.
const WindowInfo* MenuIds::FindWindow(int32_t id)
{
    const auto* it = std::find_if(std::begin(kWindows), std::end(kWindows), [id](const WindowInfo& w) { return w.id == id; });
    return it == std::end(kWindows) ? nullptr : it;
}

// Works as FindWindow does but over content ids: 73 is found, while 74 falls in a gap and gives
// null.
const MenuContentInfo* MenuIds::FindContent(int32_t id)
{
    const auto* it = std::find_if(std::begin(kContents), std::end(kContents), [id](const MenuContentInfo& c) { return c.id == id; });
    return it == std::end(kContents) ? nullptr : it;
}
} // namespace Game
