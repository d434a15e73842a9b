/*
 * Ties the hero screens to the script engine and to a developer console command. One function
 * describes the script classes of these screens, pairing a name string with each listed member.
 * The other registers a console word whose factory builds a fresh operation from the typed words:
 * its constructor checks the words and stores the choice, and its coroutine then carries it out
 * through the menu manager, the item operations or the log. Nothing is kept between two commands.
 * The coroutine needs the menu manager to exist, and the branches that name an item also need a
 * game, a player and an active hero.
 */
#include "Game/Heroes/HeroScriptClasses.h"
#include "Game/Heroes/CharacterSplashSettings.h"
#include "Game/Screens/Widgets/CharacterSlotCell.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Heroes/AbilityEquipPopup.h"
#include "Game/Heroes/AbilityRevealWindow.h"
#include "Game/Heroes/AbilitySlotsMenu.h"
#include "Game/Heroes/CharacterPreviewWindows.h"
#include "Game/Heroes/CharacterCounterCell.h"
#include "Game/Heroes/CharacterSelectMenu.h"
#include "Game/Heroes/CounterConfirmMenus.h"
#include "Game/Heroes/DragItem.h"
#include "Game/Heroes/EffectDescriptionCell.h"
#include "Game/Heroes/EquipmentListMenu.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Heroes/ExpandablePanel.h"
#include "Game/Heroes/FloorCharacterWindow.h"
#include "Game/Heroes/HeroDetailsMenu.h"
#include "Game/Heroes/ItemRevealMenu.h"
#include "Game/Heroes/HoldRepeatButton.h"
#include "Game/Heroes/ItemInfoMenu.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Screens/Widgets/ItemSaleConfirmContent.h"
#include "Game/Heroes/ItemTooltipMenu.h"
#include "Game/Heroes/ItemViews.h"
#include "Game/Heroes/RunestoneCell.h"
#include "Game/Heroes/RunestoneMenus.h"
#include "Game/Heroes/SkillListMenu.h"
#include "Game/Heroes/SkillMenu.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Menus/MenuManager.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// The window that hosts both the hero screen and the roster; the content id passed beside it
// decides which of the two appears.
constexpr int32_t kHeroWindow = 9;
// The window that hosts either of the two counter confirmations.
constexpr int32_t kConfirmWindow = 10;
// The text ends in "not " because the rejected words are appended to it: the word "foo" ends the
// message in "not foo", and "reveal foo" ends it in "not reveal foo". A new verb has to be added
// here as well as in the constructor and in Run.
constexpr const char* kHeroUsage =
    "Heroes: the words are open, items [T], list T [upgrade], slots, roster, salvage ITEM, confirm 52|61, item ITEM, sell ITEM, "
    "equip ABILITY, reveal item ITEM|ability ABILITY|hero, rays and pools, not ";

// One typed command. The constructor turns the words into member values and Run tests those
// values, so the words themselves are not needed after construction. A single verb is read, so the
// members describe one request at a time.
class HeroCommand final : public IGameOperation
{
public:
    // Reads the verb from the first word and its arguments from the words after it. An unknown
    // verb throws here, before anything is opened. The verb "open" is accepted but sets no member:
    // Run then finds nothing asked for and comes to the hero screen, its default.
    explicit HeroCommand(const std::vector<std::string>& words)
    {
        // The later comparisons are all made against this first word; the arguments start at index
        // 1.
        const std::string& verb = ConsoleWords::At(words, 0);
        if (verb == "items")
        {
            // Set apart from the tab, because "items" alone is a full request: without this flag
            // Run would take it for "open".
            m_Items = true;
            // The tab is optional, so its word is read only when it was typed. "items 2" has two
            // words and stores 2; "items" has one and leaves the tab unset.
            if (words.size() > 1)
                m_Tab = ConsoleWords::Int(words, 1);
        }
        else if (verb == "list")
        {
            // The item type is read without a size check because this verb needs it. Storing it in
            // an optional also marks the list as asked for, whatever the number is.
            m_List = ConsoleWords::Int(words, 1);
            // The size is tested before the third word is read. "list 2 upgrade" opens the upgrade
            // list of type 2; "list 2", or any other third word, gives the plain list.
            m_UpgradeList = words.size() > 2 && ConsoleWords::At(words, 2) == "upgrade";
        }
        else if (verb == "slots")
            m_Slots = true;
        else if (verb == "roster")
            m_Roster = true;
        else if (verb == "salvage")
            m_Salvage = ConsoleWords::At(words, 1);
        else if (verb == "confirm")
        {
            // Stored first and checked next. A throw from the constructor leaves no object behind,
            // so Run can't see a rejected number.
            m_Confirm = ConsoleWords::Int(words, 1);
            // Only these two ids may go on, since Run passes the number straight to the menu
            // manager as a content id. "confirm 53" matches neither and throws with 53 in the
            // message.
            if (m_Confirm != HeroCounterConfirmMenu::kMenuId && m_Confirm != RunStartConfirmMenu::kMenuId)
                ThrowArgument("Heroes: the counter confirmations are 52 and 61, not " + std::to_string(m_Confirm));
        }
        else if (verb == "pools")
            m_Pools = true;
        else if (verb == "rays")
            m_Rays = true;
        else if (verb == "item")
            m_ItemScreen = ConsoleWords::At(words, 1);
        else if (verb == "sell")
            m_SaleAsked = ConsoleWords::At(words, 1);
        else if (verb == "equip")
            m_EquipOffer = AbilityWord(words, 1);
        else if (verb == "reveal")
        {
            // The second word picks the kind of reveal and decides what is read next: an item id,
            // an ability number, or nothing more for the hero.
            m_Reveal = ConsoleWords::At(words, 1);
            // The item id goes to a member of its own and the ability number to the one that
            // "equip" also uses. Run therefore has to look at the kind of reveal before it looks
            // at the ability.
            if (m_Reveal == "item")
                m_RevealItem = ConsoleWords::At(words, 2);
            else if (m_Reveal == "ability")
                m_EquipOffer = AbilityWord(words, 2);
            else if (m_Reveal != "hero")
                ThrowArgument(kHeroUsage + verb + " " + m_Reveal);
        }
        else if (verb != "open")
            ThrowArgument(kHeroUsage + verb);
    }

    // Carries out the stored request through one chain of tests, where the first match wins. The
    // order matters in two places: the reveal kinds stand before the equip offer, as an ability
    // reveal fills the same member, and the hero screen and the item overview come last, as the
    // default and its one exception. The body reads the members, so the operation must stay alive
    // until the coroutine has finished.
    OrvanEngine::Enumerator Run() override
    {
        // Tested ahead of every branch, so a command typed before the menus are up ends in a clear
        // error. This holds for the branches that only write to the log too.
        const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
        if (!manager)
            ThrowInvalidOperation("Heroes: there is no menu manager yet");
        // The pools are read and logged one after another, each with its own null test, so a pool
        // that is not there costs only its own line and the rest are still reported.
        if (m_Pools)
        {
            // How many item rows the pool has made and how many wait in it.
            const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::ItemCellPool);
            // The two counts together tell how many rows are in use: "made 12, 5 free" means that
            // 7 are out on a screen. A count of made rows that grows each time a screen is
            // reopened points to rows that are not given back.
            Log(pool ? "Heroes: the item row pool made " + std::to_string(pool->CountAll()) + ", " + std::to_string(pool->CountFree()) + " free"
                     : std::string("Heroes: there is no item row pool"));
            // The same pair of counts for the runestone cells, taken from the service registry
            // under their own key.
            const std::shared_ptr<Ui::CellPool> stones = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::RunestoneCellPool);
            Log(stones ? "Heroes: the runestone cell pool made " + std::to_string(stones->CountAll()) + ", " + std::to_string(stones->CountFree()) + " free"
                       : std::string("Heroes: there is no runestone cell pool"));
            // These two pools come from ItemViewPools and not from the service registry, so they
            // share a loop that pairs each pool with the words for its log line. Another pool of
            // that kind needs just one more pair here.
            for (const auto& [what, views] : {std::pair<const char*, std::shared_ptr<Ui::CellPool>>{"compact item row", ItemViewPools::Rows()},
                                              std::pair<const char*, std::shared_ptr<Ui::CellPool>>{"item card", ItemViewPools::Cards()}})
                Log(views ? "Heroes: the " + std::string(what) + " pool made " + std::to_string(views->CountAll()) + ", " + std::to_string(views->CountFree()) + " free"
                          : "Heroes: there is no " + std::string(what) + " pool");
            // The ability cells and the ability slot cells below have separate pools, so one can
            // run short or fill up without the other.
            const std::shared_ptr<Ui::CellPool> abilities = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::AbilityCellPool);
            Log(abilities ? "Heroes: the ability cell pool made " + std::to_string(abilities->CountAll()) + ", " + std::to_string(abilities->CountFree()) + " free"
                          : std::string("Heroes: there is no ability cell pool"));
            // Named slotCells to keep it apart from the ability cells above; the log lines differ
            // by the word "slot" alone.
            const std::shared_ptr<Ui::CellPool> slotCells = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::AbilitySlotCellPool);
            Log(slotCells ? "Heroes: the ability slot cell pool made " + std::to_string(slotCells->CountAll()) + ", " + std::to_string(slotCells->CountFree()) + " free"
                          : std::string("Heroes: there is no ability slot cell pool"));
            // The last of the pools reported. A new pool in the service registry shows up in this
            // output only once a block like this one is added for it.
            const std::shared_ptr<Ui::CellPool> perks = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::PerkRowPool);
            Log(perks ? "Heroes: the perk row pool made " + std::to_string(perks->CountAll()) + ", " + std::to_string(perks->CountFree()) + " free"
                      : std::string("Heroes: there is no perk row pool"));
        }
        else if (m_Rays)
            LogRevealRays(*manager);
        else if (m_Confirm)
            manager->OpenMenu(kConfirmWindow, m_Confirm);
        else if (!m_ItemScreen.empty())
        {
            // The item screen of the hero's first stack of the item, as its row's tap opens it.
            auto parameters = OrvanEngine::New<ItemMenu::InputParameters>();
            // The stack is looked up before the menu is opened. When the hero does not hold the
            // item, FirstStackOf throws and no item screen appears.
            parameters->Stack = FirstStackOf(m_ItemScreen);
            // The window id comes first and the content id second, then the parameters that carry
            // the stack to the screen.
            manager->OpenMenu(ItemMenu::kWindow, ItemMenu::kMenuId, parameters, true);
        }
        else if (!m_SaleAsked.empty())
            // The sale's question for the hero's first stack of the item, centred (no button to stand beside).
            ItemSaleConfirmContent::OpenFor(FirstStackOf(m_SaleAsked), nullptr);
        else if (m_Reveal == "item")
            ItemRevealMenu::RevealWhenFree(FirstStackOf(m_RevealItem));
        else if (m_Reveal == "ability")
            AbilityRevealWindow::Reveal(m_EquipOffer);
        else if (m_Reveal == "hero")
        {
            // As the hero screen's preview tap does: the active hero's own record.
            const Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
            // The reveal takes the player's own reference to the character, while the active hero
            // is known here as a plain pointer, so the list is searched for the entry that points
            // to the same object. The test of held skips empty entries, which would otherwise
            // equal a missing active hero. With no active hero nothing matches and nothing is
            // revealed.
            for (const CharacterRef& held : player.characters)
                if (held && held.get() == player.get_ActiveCharacter())
                    CharacterRevealMenu::Reveal(held);
        }
        else if (m_EquipOffer)
            AbilityEquipPopup::OpenFor(m_EquipOffer, nullptr);
        else if (!m_Salvage.empty())
            SalvageFirstBagStack(m_Salvage);
        else if (m_List)
            EquipmentListMenu::OpenFor(*m_List, m_UpgradeList);
        else if (m_Slots)
            manager->OpenMenu(AbilitySlotsMenu::kMenuId);
        else if (m_Roster)
            manager->OpenMenu(kHeroWindow, CharacterSelectMenu::kMenuId);
        else if (!m_Items)
            manager->OpenMenu(kHeroWindow, HeroDetailsMenu::kMenuId);
        else
        {
            // Stays null when no tab was typed, so the menu is opened without parameters and picks
            // its tab itself.
            OrvanEngine::Ref<TabbedOverviewMenu::InputParameters> parameters;
            if (m_Tab)
            {
                // "items 0" comes through here with tab 0, because the test asks whether the
                // optional holds a value and not whether the number is other than zero.
                parameters = OrvanEngine::New<TabbedOverviewMenu::InputParameters>();
                parameters->OverrideOpenTabIndex = m_Tab;
            }
            // This menu is opened by its own window id, with 0 in the place where the other calls
            // pass a content id.
            manager->OpenMenu(TabbedOverviewMenu::kMenuId, 0, parameters);
        }
        // Makes the function a coroutine, as its Enumerator return type needs. There is no
        // co_yield anywhere above, so the whole command runs in one step and does not wait for the
        // opened menu.
        co_return;
    }

private:
    // Window 14's rays (the window is made at start): whether each turns and where it stands, at the real time.
    static void LogRevealRays(MenuManager& manager)
    {
        // The manager is asked whether the window is loaded before the menu is fetched from it.
        // The cast also gives null when the menu found there is of another class, so both cases
        // end in the same log line below.
        const auto* reveal = manager.IsMenuLoaded(CharacterRevealMenu::kMenuId)
                                 ? dynamic_cast<const CharacterRevealMenu*>(manager.GetMenu(CharacterRevealMenu::kMenuId).Get())
                                 : nullptr;
        // Without the window there are no rays to read. That is reported as a plain log line and
        // not as an error, unlike a missing item or ability.
        if (!reveal)
        {
            Log("Heroes: the reveal is not loaded");
            return;
        }
        // One buffer serves the heading and then each ray in turn, and its content is copied into
        // the line before it is written again. snprintf stops at its size, so a single piece holds
        // at most 95 characters.
        char text[96];
        // The time stands in the line so that two calls can be compared. A ray at 10 degrees at
        // 2.000 s and at 40 degrees at 3.000 s has turned 30 degrees in one second, if it made no
        // full turn in between.
        std::snprintf(text, sizeof text, "Heroes: the reveal's rays at %.3f s:", OrvanEngine::Time::get_unscaledTime());
        std::string line = text;
        // Empty entries are skipped, so the line may name fewer rays than the list has entries.
        for (const OrvanEngine::Ref<RevealSpinner>& spinner : reveal->get_Spinners())
            if (spinner)
            {
                // The object's name is converted to UTF-8 for the narrow format string. The
                // converted string is a temporary that lives to the end of this statement, which
                // is long enough for snprintf but would not be if its c_str() were kept. The angle
                // is the local one about z, so a turned parent does not change it.
                std::snprintf(text, sizeof text, " %s %s at %.3f degrees;", OrvanEngine::ToUTF8(spinner->get_gameObject()->get_name()).c_str(),
                              spinner->get_enabled() ? "turning" : "still", spinner->get_transform()->get_localEulerAngles().z);
                // Each piece brings its own leading space and trailing semicolon, so the pieces
                // can be joined without anything between them.
                line += text;
            }
        // Drops the last character, which is the semicolon after the last ray. With no ray at all
        // it is the heading's colon that goes, and the line ends in the time.
        Log(line.substr(0, line.size() - 1));
    }

    // An ability the skill table defines: the console offers or reveals no other.
    static int32_t AbilityWord(const std::vector<std::string>& words, size_t at)
    {
        // Shared by "equip ABILITY", which passes index 1, and "reveal ability ABILITY", which
        // passes index 2.
        const int32_t id = ConsoleWords::Int(words, at);
        // Checked while the words are being read, so an unknown number is refused before Run and
        // the popup or the reveal gets only ids the table has.
        if (!AbilityDefinitions::Find(id))
            ThrowArgument("Heroes: no ability " + std::to_string(id));
        return id;
    }

    // The active hero's first stack of the item: its slots first, then its bag.
    static ItemStackRef FirstStackOf(const std::string& itemId)
    {
        // Goes from the game to the player to the active hero, so a console item word means this
        // hero's items and not those of the player's other characters.
        Character& hero = Deref(Deref(Deref(ServiceRegistry::get_Game()).get_Player()).get_ActiveCharacter());
        // A slot may be missing or hold no stack, so both are tested before the item id is
        // compared. A worn stack wins over one in the bag: with the same item in both places,
        // "item" and "sell" act on the worn one.
        for (const EquipmentSlotRef& slot : hero.get_EquipmentList())
            if (slot && slot->Stack && slot->Stack->ItemId == itemId)
                return slot->Stack;
        // The bag is searched in its own order and the first match is taken, whatever its level.
        for (const ItemStackRef& stack : hero.get_SecondaryList())
            if (stack && stack->ItemId == itemId)
                return stack;
        // Nothing is returned after this, so ThrowArgument must not come back. Callers can rely on
        // getting a stack that was found, and need no null test.
        ThrowArgument("Heroes: the hero holds no " + itemId);
    }

    // The first bag stack of the item is sold, as the item screen's salvage button does.
    static void SalvageFirstBagStack(const std::string& itemId)
    {
        // The slots are left out here, unlike in FirstStackOf: an item that is only worn is not
        // sold by this verb but ends in the error below.
        Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
        Character& hero = Deref(player.get_ActiveCharacter());
        // The first match ends the search, so one command sells one stack even when the bag holds
        // several of the item.
        for (const ItemStackRef& stack : hero.get_SecondaryList())
            if (stack && stack->ItemId == itemId)
            {
                // The loop variable refers to an element of the list that was fetched, and a sale
                // may change the bag. This separate handle keeps naming the stack through the
                // call, whatever happens to that element.
                const ItemStackRef kept = stack;
                // The sale is made at once, without the question that the "sell" verb opens first.
                // The result is the sum paid, which the log line shows.
                const double paid = ItemOps::Sell(&hero, kept, nullptr);
                Log("Heroes: salvaged " + itemId + " for " + MenuHelper::FormatNumber(paid) + " coins");
                // Leaves the loop straight after the sale. Going on would step through a list that
                // the sale may have changed.
                return;
            }
        // Reached only when no bag stack matched, so the error also means that nothing was sold.
        ThrowArgument("Heroes: the bag holds no " + itemId);
    }

    // The flags, numbers, strings and optionals below all start in a state that means "not asked
    // for". If every one of them stays that way, Run opens the hero screen.
    bool m_Items = false;
    bool m_Slots = false;
    bool m_Roster = false;
    bool m_Pools = false;
    bool m_Rays = false;
    // Zero stands for no confirmation. It can't clash with a typed number, as the constructor lets
    // only the two menu ids through.
    int32_t m_Confirm = 0;
    // The ability number for both "equip" and "reveal ability", with zero for none. The text in
    // m_Reveal tells the two apart.
    int32_t m_EquipOffer = 0;
    // An item id, as are m_ItemScreen and m_SaleAsked below. Each is both the argument and the
    // sign that its verb was typed, with an empty string meaning it was not.
    std::string m_Salvage;
    std::string m_ItemScreen;
    std::string m_SaleAsked;
    // The kind of reveal: "item", "ability" or "hero", or empty for another verb. The constructor
    // refuses other kinds, so Run needs no branch for them.
    std::string m_Reveal;
    // Read only when the kind of reveal is "item".
    std::string m_RevealItem;
    // An optional because a missing tab and tab 0 are two different requests.
    std::optional<int32_t> m_Tab;
    // An optional so that any typed number, zero included, counts as a request for a list.
    std::optional<int32_t> m_List;
    // Means something only together with m_List, which decides whether a list is opened at all.
    bool m_UpgradeList = false;
};
} // namespace

// Describes each class by its name, its base, and the fields and methods to be known by name. The
// compiler checks the member pointers but not the strings beside them, so renaming a member in C++
// leaves its string as it was, and a misspelt string still compiles. Where a base is itself
// described here it stands before the classes derived from it, and each parameter class stands
// ahead of its menu.
void RegisterHeroScriptClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // A plain record: it names no base and carries the serializable flag, the only class here that
    // does.
    img.Class<CharacterSplashEntry>("Game", "CharacterSplashEntry", OrvanEngine::kScriptClassSerializable)
        .Field("Kind", &CharacterSplashEntry::Kind)
        .Field("Chance", &CharacterSplashEntry::Chance);
    // Based on ScriptableObject and not on MonoBehaviour, so this is a data asset and not a
    // component on an object in a scene.
    img.Class<CharacterSplashSettings>("Game", "CharacterSplashSettings")
        .Base<OrvanEngine::ScriptableObject>()
        .Field("Entries", &CharacterSplashSettings::Entries)
        .Field("Cooldown", &CharacterSplashSettings::Cooldown);
    // Only the references are listed. The Set methods that fill a row are left out, as they take
    // arguments and are ordinary C++ calls.
    img.Class<StatRow>("Game", "StatRow")
        .Base<MonoBehaviour>()
        .Field("SingleGroup", &StatRow::SingleGroup)
        .Field("SingleName", &StatRow::SingleName)
        .Field("SingleValue", &StatRow::SingleValue)
        .Field("PairGroup", &StatRow::PairGroup)
        .Field("PairName", &StatRow::PairName)
        .Field("OwnValue", &StatRow::OwnValue)
        .Field("TotalValue", &StatRow::TotalValue)
        .Field("Stripe", &StatRow::Stripe);
    // Has neither a base nor fields listed, like the other parameter classes below. Code that
    // opens a menu makes one with New and sets its members directly in C++, as HeroCommand does
    // for the item screen.
    img.Class<HeroDetailsMenu::InputParameters>("Game", "HeroDetailsMenuParameters");
    // The click entries are the forms without arguments, which add the number themselves: OnGearB
    // calls OnGearTapped(1), while OnListB calls OnItemListClicked(2), so gear counts from 0 and
    // the lists from 1. OnEnable and OnDisable are not virtual and so need an entry by name,
    // whereas OnAwake, OnOpened, OnRefresh and OnClosed are overrides and have none. The private
    // members, such as the rows already made, are run-time state and are not described.
    img.Class<HeroDetailsMenu>("Game", "HeroDetailsMenu")
        .Base<MenuBase>()
        .Field("NameLabel", &HeroDetailsMenu::NameLabel)
        .Field("LevelLabel", &HeroDetailsMenu::LevelLabel)
        .Field("HeadlineA", &HeroDetailsMenu::HeadlineA)
        .Field("HeadlineB", &HeroDetailsMenu::HeadlineB)
        .Field("HeadlineC", &HeroDetailsMenu::HeadlineC)
        .Field("RowContainer", &HeroDetailsMenu::RowContainer)
        .Field("SectionA", &HeroDetailsMenu::SectionA)
        .Field("SectionB", &HeroDetailsMenu::SectionB)
        .Field("SectionC", &HeroDetailsMenu::SectionC)
        .Field("SectionD", &HeroDetailsMenu::SectionD)
        .Field("SkillsButton", &HeroDetailsMenu::SkillsButton)
        .Field("UpgradesButton", &HeroDetailsMenu::UpgradesButton)
        .Field("SettingsButton", &HeroDetailsMenu::SettingsButton)
        .Field("RenameButton", &HeroDetailsMenu::RenameButton)
        .Field("StatisticsButton", &HeroDetailsMenu::StatisticsButton)
        .Field("SpawnSlotsButton", &HeroDetailsMenu::SpawnSlotsButton)
        .Field("ReadySlotsLabel", &HeroDetailsMenu::ReadySlotsLabel)
        .Field("SlotTotalLabel", &HeroDetailsMenu::SlotTotalLabel)
        .Field("ListButtonA", &HeroDetailsMenu::ListButtonA)
        .Field("ListButtonB", &HeroDetailsMenu::ListButtonB)
        .Field("ListButtonC", &HeroDetailsMenu::ListButtonC)
        .Field("PreviewImage", &HeroDetailsMenu::PreviewImage)
        .Field("PreviewArea", &HeroDetailsMenu::PreviewArea)
        .Field("GearList", &HeroDetailsMenu::GearList)
        .Method("OnEnable", &HeroDetailsMenu::OnEnable)
        .Method("OnDisable", &HeroDetailsMenu::OnDisable)
        .Method("OnSkillsClicked", &HeroDetailsMenu::OnSkillsClicked)
        .Method("OnUpgradesClicked", &HeroDetailsMenu::OnUpgradesClicked)
        .Method("OnSettingsClicked", &HeroDetailsMenu::OnSettingsClicked)
        .Method("OnRenameClicked", &HeroDetailsMenu::OnRenameClicked)
        .Method("OnStatisticsClicked", &HeroDetailsMenu::OnStatisticsClicked)
        .Method("OnGearA", &HeroDetailsMenu::OnGearA)
        .Method("OnGearB", &HeroDetailsMenu::OnGearB)
        .Method("OnGearC", &HeroDetailsMenu::OnGearC)
        .Method("OnListA", &HeroDetailsMenu::OnListA)
        .Method("OnListB", &HeroDetailsMenu::OnListB)
        .Method("OnListC", &HeroDetailsMenu::OnListC);
    img.Class<ItemRevealMenu::InputParameters>("Game", "ItemRevealMenuParameters");
    // The five stars are five separate fields, as they are for the item screen, the item row and
    // the item card below. A change to their number has to be made in all four classes and their
    // entries.
    img.Class<ItemRevealMenu>("Game", "ItemRevealMenu")
        .Base<CanvasMenuBase>()
        .Field("Backdrop", &ItemRevealMenu::Backdrop)
        .Field("PartA", &ItemRevealMenu::PartA)
        .Field("PartB", &ItemRevealMenu::PartB)
        .Field("PartC", &ItemRevealMenu::PartC)
        .Field("PartD", &ItemRevealMenu::PartD)
        .Field("PartE", &ItemRevealMenu::PartE)
        .Field("PartF", &ItemRevealMenu::PartF)
        .Field("Icon", &ItemRevealMenu::Icon)
        .Field("Star1", &ItemRevealMenu::Star1)
        .Field("Star2", &ItemRevealMenu::Star2)
        .Field("Star3", &ItemRevealMenu::Star3)
        .Field("Star4", &ItemRevealMenu::Star4)
        .Field("Star5", &ItemRevealMenu::Star5)
        .Field("NameText", &ItemRevealMenu::NameText)
        .Field("MarkerText", &ItemRevealMenu::MarkerText)
        .Field("CloseControl", &ItemRevealMenu::CloseControl)
        .Method("Close", &ItemRevealMenu::Close);
    // The component that the "rays" verb reports on: it logs whether each one is enabled and its
    // angle about z. Awake and Update are listed by name because the turning is done as the engine
    // runs the component.
    img.Class<RevealSpinner>("Game", "RevealSpinner")
        .Base<MonoBehaviour>()
        .Field("DegreesPerSecond", &RevealSpinner::DegreesPerSecond)
        .Method("Awake", &RevealSpinner::Awake)
        .Method("Update", &RevealSpinner::Update);
    img.Class<CharacterRevealMenu::InputParameters>("Game", "CharacterRevealMenuParameters");
    // The menu that LogRevealRays looks for. It casts to exactly this class, so a different class
    // in that window would be reported as not loaded.
    img.Class<CharacterRevealMenu>("Game", "CharacterRevealMenu")
        .Base<CanvasMenuBase>()
        .Field("Backdrop", &CharacterRevealMenu::Backdrop)
        .Field("FirstPart", &CharacterRevealMenu::FirstPart)
        .Field("SecondPart", &CharacterRevealMenu::SecondPart)
        .Field("ThirdPart", &CharacterRevealMenu::ThirdPart)
        .Field("FourthPart", &CharacterRevealMenu::FourthPart)
        .Field("FifthPart", &CharacterRevealMenu::FifthPart)
        .Field("Picture", &CharacterRevealMenu::Picture)
        .Field("NameText", &CharacterRevealMenu::NameText)
        .Field("CloseControl", &CharacterRevealMenu::CloseControl)
        .Method("Close", &CharacterRevealMenu::Close);
    img.Class<FloorCharacterWindow>("Game", "FloorCharacterWindow")
        .Base<CanvasMenuBase>()
        .Field("Backdrop", &FloorCharacterWindow::Backdrop)
        .Field("NameLabel", &FloorCharacterWindow::NameLabel)
        .Field("NameButton", &FloorCharacterWindow::NameButton)
        .Field("CloseControl", &FloorCharacterWindow::CloseControl)
        .Method("LogClick", &FloorCharacterWindow::LogClick)
        .Method("Close", &FloorCharacterWindow::Close);
    // A component of its own beside the window it is named after, based on MonoBehaviour and not
    // on a menu class, so it can sit on any object.
    img.Class<FloorCharacterOpener>("Game", "FloorCharacterOpener")
        .Base<MonoBehaviour>()
        .Field("Button", &FloorCharacterOpener::Button)
        .Method("Awake", &FloorCharacterOpener::Awake)
        .Method("Open", &FloorCharacterOpener::Open);
    img.Class<CharacterPreviewMenu::InputParameters>("Game", "CharacterPreviewMenuParameters");
    img.Class<CharacterPreviewMenu>("Game", "CharacterPreviewMenu")
        .Base<CanvasMenuBase>()
        .Field("Backdrop", &CharacterPreviewMenu::Backdrop)
        .Field("NameText", &CharacterPreviewMenu::NameText)
        .Field("FirstPanel", &CharacterPreviewMenu::FirstPanel)
        .Field("SecondPanel", &CharacterPreviewMenu::SecondPanel)
        .Field("PreviewImage", &CharacterPreviewMenu::PreviewImage)
        .Field("TitleText", &CharacterPreviewMenu::TitleText)
        .Field("CloseControl", &CharacterPreviewMenu::CloseControl)
        .Method("Close", &CharacterPreviewMenu::Close);
    // Two buttons with a click method each: one for the action and one to open the item. They are
    // kept as separate entries, so neither tap has to work out which button it came from.
    img.Class<InventoryItemCell>("Game", "InventoryItemCell")
        .Base<MonoBehaviour>()
        .Field("ActionButton", &InventoryItemCell::ActionButton)
        .Field("ActionLabel", &InventoryItemCell::ActionLabel)
        .Field("Background", &InventoryItemCell::Background)
        .Field("EquippedMarker", &InventoryItemCell::EquippedMarker)
        .Field("NameText", &InventoryItemCell::NameText)
        .Field("LevelText", &InventoryItemCell::LevelText)
        .Field("PowerText", &InventoryItemCell::PowerText)
        .Field("OpenButton", &InventoryItemCell::OpenButton)
        .Method("Awake", &InventoryItemCell::Awake)
        .Method("OnActionClicked", &InventoryItemCell::OnActionClicked)
        .Method("OnOpenClicked", &InventoryItemCell::OnOpenClicked);
    // Has no fields to set, only methods. OnEnable and OnDisable are listed beside Update, so the
    // component is told when it goes out of use and not only on each frame.
    img.Class<HoldRepeatButton>("Game", "HoldRepeatButton")
        .Base<MonoBehaviour>()
        .Method("Awake", &HoldRepeatButton::Awake)
        .Method("OnEnable", &HoldRepeatButton::OnEnable)
        .Method("OnDisable", &HoldRepeatButton::OnDisable)
        .Method("Update", &HoldRepeatButton::Update);
    // One row carries two entries side by side, each with its own button, name, marker and click
    // method. A field added to the first half needs its twin in the second.
    img.Class<SkillRow>("Game", "SkillRow")
        .Base<MonoBehaviour>()
        .Field("FirstButton", &SkillRow::FirstButton)
        .Field("FirstName", &SkillRow::FirstName)
        .Field("FirstMarker", &SkillRow::FirstMarker)
        .Field("SecondButton", &SkillRow::SecondButton)
        .Field("SecondName", &SkillRow::SecondName)
        .Field("SecondMarker", &SkillRow::SecondMarker)
        .Method("OnFirstClicked", &SkillRow::OnFirstClicked)
        .Method("OnSecondClicked", &SkillRow::OnSecondClicked);
    img.Class<AbilityEquipPopup>("Game", "AbilityEquipPopup").Base<MenuBase>().Field("Pointer", &AbilityEquipPopup::Pointer);
    // Described before AbilityToggleCell, which is based on it and gets these two fields from it.
    img.Class<DragItem>("Game", "DragItem")
        .Base<MonoBehaviour>()
        .Field("DragOnSurfaces", &DragItem::DragOnSurfaces)
        .Field("IconScale", &DragItem::IconScale);
    // Based on the HUD's drop highlight and not directly on MonoBehaviour; only the fields it adds
    // itself are listed.
    img.Class<AbilitySlotItem>("Game", "AbilitySlotItem")
        .Base<Hud::DropSlotHighlight>()
        .Field("NumberText", &AbilitySlotItem::NumberText)
        .Field("NameText", &AbilitySlotItem::NameText)
        .Field("CellBand", &AbilitySlotItem::CellBand)
        .Method("Awake", &AbilitySlotItem::Awake);
    img.Class<AbilitySlotCell>("Game", "AbilitySlotCell")
        .Base<MonoBehaviour>()
        .Field("Button", &AbilitySlotCell::Button)
        .Field("LevelUpBadge", &AbilitySlotCell::LevelUpBadge)
        .Field("Background", &AbilitySlotCell::Background)
        .Field("Icon", &AbilitySlotCell::Icon)
        .Field("EquippedMarker", &AbilitySlotCell::EquippedMarker)
        .Field("NameText", &AbilitySlotCell::NameText)
        .Field("LevelText", &AbilitySlotCell::LevelText)
        .Field("Group", &AbilitySlotCell::Group)
        .Field("OwnedOnly", &AbilitySlotCell::OwnedOnly)
        .Field("LevelUpEnabled", &AbilitySlotCell::LevelUpEnabled)
        .Field("Target", &AbilitySlotCell::Target)
        .Method("Awake", &AbilitySlotCell::Awake)
        .Method("OnEnable", &AbilitySlotCell::OnEnable)
        .Method("OnDisable", &AbilitySlotCell::OnDisable);
    // Names DragItem as its base, so DragOnSurfaces and IconScale belong to this cell too and are
    // not listed a second time.
    img.Class<AbilityToggleCell>("Game", "AbilityToggleCell")
        .Base<DragItem>()
        .Field("NameText", &AbilityToggleCell::NameText)
        .Field("LevelText", &AbilityToggleCell::LevelText)
        .Field("Icon", &AbilityToggleCell::Icon)
        .Field("Toggle", &AbilityToggleCell::Toggle)
        .Method("Awake", &AbilityToggleCell::Awake);
    // A canvas menu that the console opens by its own id alone, without a host window or a content
    // id.
    img.Class<AbilitySlotsMenu>("Game", "AbilitySlotsMenu")
        .Base<CanvasMenuBase>()
        .Field("HeaderA", &AbilitySlotsMenu::HeaderA)
        .Field("HeaderB", &AbilitySlotsMenu::HeaderB)
        .Field("NameText", &AbilitySlotsMenu::NameText)
        .Field("LevelText", &AbilitySlotsMenu::LevelText)
        .Field("CooldownText", &AbilitySlotsMenu::CooldownText)
        .Field("DescriptionText", &AbilitySlotsMenu::DescriptionText)
        .Field("NextLevelLabel", &AbilitySlotsMenu::NextLevelLabel)
        .Field("ExtraText", &AbilitySlotsMenu::ExtraText)
        .Field("RequirementText", &AbilitySlotsMenu::RequirementText)
        .Field("UpgradeButton", &AbilitySlotsMenu::UpgradeButton)
        .Field("CostTextA", &AbilitySlotsMenu::CostTextA)
        .Field("CostTextB", &AbilitySlotsMenu::CostTextB)
        .Field("CellContainer", &AbilitySlotsMenu::CellContainer)
        .Field("SlotContainer", &AbilitySlotsMenu::SlotContainer)
        .Field("CloseButton", &AbilitySlotsMenu::CloseButton)
        .Method("OnClosePressed", &AbilitySlotsMenu::OnClosePressed)
        .Method("OnUpgradePressed", &AbilitySlotsMenu::OnUpgradePressed);
    // Lists fields only. Unlike SkillMenu below, it has no OnEnable, OnDisable or click method
    // described by name.
    img.Class<SkillListMenu>("Game", "SkillListMenu")
        .Base<MenuBase>()
        .Field("RowContainer", &SkillListMenu::RowContainer)
        .Field("RowAnchor", &SkillListMenu::RowAnchor)
        .Field("DetailPanel", &SkillListMenu::DetailPanel)
        .Field("PanelAnimator", &SkillListMenu::PanelAnimator)
        .Field("Pointer", &SkillListMenu::Pointer)
        .Field("DetailsTitle", &SkillListMenu::DetailsTitle)
        .Field("Description", &SkillListMenu::Description)
        .Field("RunestoneList", &SkillListMenu::RunestoneList)
        .Field("MoreButton", &SkillListMenu::MoreButton)
        .Field("SlotsButton", &SkillListMenu::SlotsButton)
        .Field("MoreLabel", &SkillListMenu::MoreLabel);
    img.Class<SkillMenu::InputParameters>("Game", "SkillMenuParameters");
    img.Class<SkillMenu>("Game", "SkillMenu")
        .Base<MenuBase>()
        .Field("NameText", &SkillMenu::NameText)
        .Field("Icon", &SkillMenu::Icon)
        .Field("EquippedMarker", &SkillMenu::EquippedMarker)
        .Field("Description", &SkillMenu::Description)
        .Field("RunestoneSection", &SkillMenu::RunestoneSection)
        .Field("LabelA", &SkillMenu::LabelA)
        .Field("EquipButton", &SkillMenu::EquipButton)
        .Field("EquipButtonImage", &SkillMenu::EquipButtonImage)
        .Field("EquipButtonLabel", &SkillMenu::EquipButtonLabel)
        .Field("ScrollView", &SkillMenu::ScrollView)
        .Field("RunestoneList", &SkillMenu::RunestoneList)
        .Field("LabelB", &SkillMenu::LabelB)
        .Field("CooldownText", &SkillMenu::CooldownText)
        .Field("CooldownLabel", &SkillMenu::CooldownLabel)
        .Field("LabelC", &SkillMenu::LabelC)
        .Method("OnEnable", &SkillMenu::OnEnable)
        .Method("OnDisable", &SkillMenu::OnDisable)
        .Method("OnEquipTapped", &SkillMenu::OnEquipTapped);
    // Opening and closing have separate durations, so they can be set to different speeds.
    // OnDisable is the one method the engine has to find by name.
    img.Class<ExpandablePanel>("Game", "ExpandablePanel")
        .Base<MonoBehaviour>()
        .Field("Target", &ExpandablePanel::Target)
        .Field("OpenDuration", &ExpandablePanel::OpenDuration)
        .Field("CloseDuration", &ExpandablePanel::CloseDuration)
        .Method("OnDisable", &ExpandablePanel::OnDisable);
    img.Class<EffectDescriptionCell>("Game", "EffectDescriptionCell")
        .Base<MonoBehaviour>()
        .Field("Background", &EffectDescriptionCell::Background)
        .Field("Icon", &EffectDescriptionCell::Icon)
        .Field("DescriptionText", &EffectDescriptionCell::DescriptionText)
        .Field("ContentGroup", &EffectDescriptionCell::ContentGroup)
        .Field("IndexText", &EffectDescriptionCell::IndexText)
        .Method("Awake", &EffectDescriptionCell::Awake);
    img.Class<RunestoneCell>("Game", "RunestoneCell")
        .Base<MonoBehaviour>()
        .Field("Group", &RunestoneCell::Group)
        .Field("Icon", &RunestoneCell::Icon)
        .Field("Frame", &RunestoneCell::Frame)
        .Field("Button", &RunestoneCell::Button)
        .Field("ActiveMarker", &RunestoneCell::ActiveMarker)
        .Field("Title", &RunestoneCell::Title)
        .Field("NewBadge", &RunestoneCell::NewBadge)
        .Field("CardMarker", &RunestoneCell::CardMarker)
        .Method("Awake", &RunestoneCell::Awake)
        .Method("OnTapped", &RunestoneCell::OnTapped);
    // The two lists have a parameter class each, although the upgrade list takes its fields from
    // the plain one.
    img.Class<EquipmentListMenu::InputParameters>("Game", "EquipmentListMenuParameters");
    img.Class<EquipmentUpgradeListMenu::InputParameters>("Game", "EquipmentUpgradeListMenuParameters");
    img.Class<EquipmentListMenu>("Game", "EquipmentListMenu")
        .Base<MenuBase>()
        .Field("ListContent", &EquipmentListMenu::ListContent)
        .Field("CurrencyText", &EquipmentListMenu::CurrencyText);
    // Adds no field or method of its own to the description: ListContent and CurrencyText come
    // from EquipmentListMenu, which therefore has to keep them under these names for both lists.
    img.Class<EquipmentUpgradeListMenu>("Game", "EquipmentUpgradeListMenu").Base<EquipmentListMenu>();
    img.Class<ItemMenu::InputParameters>("Game", "ItemMenuParameters");
    // Each of the five buttons has its own click method. The console's "item" verb opens this
    // screen with a stack in its parameters, and its "salvage" verb makes the same sale as
    // OnSalvageClicked without opening it.
    img.Class<ItemMenu>("Game", "ItemMenu")
        .Base<MenuBase>()
        .Field("TypeCaption", &ItemMenu::TypeCaption)
        .Field("NameText", &ItemMenu::NameText)
        .Field("Icon", &ItemMenu::Icon)
        .Field("Star1", &ItemMenu::Star1)
        .Field("Star2", &ItemMenu::Star2)
        .Field("Star3", &ItemMenu::Star3)
        .Field("Star4", &ItemMenu::Star4)
        .Field("Star5", &ItemMenu::Star5)
        .Field("PowerText", &ItemMenu::PowerText)
        .Field("LevelText", &ItemMenu::LevelText)
        .Field("EquippedMarker", &ItemMenu::EquippedMarker)
        .Field("EquipButton", &ItemMenu::EquipButton)
        .Field("EquipLabel", &ItemMenu::EquipLabel)
        .Field("SalvageButton", &ItemMenu::SalvageButton)
        .Field("SalvageLabel", &ItemMenu::SalvageLabel)
        .Field("SalvagePrice", &ItemMenu::SalvagePrice)
        .Field("InfoButton", &ItemMenu::InfoButton)
        .Field("InfoLabel", &ItemMenu::InfoLabel)
        .Field("CatchUpOffer", &ItemMenu::CatchUpOffer)
        .Field("CatchUpText", &ItemMenu::CatchUpText)
        .Field("CatchUpButton", &ItemMenu::CatchUpButton)
        .Field("CatchUpLabel", &ItemMenu::CatchUpLabel)
        .Field("RerollButton", &ItemMenu::RerollButton)
        .Field("RerollLabel", &ItemMenu::RerollLabel)
        .Field("RerollPrice", &ItemMenu::RerollPrice)
        .Method("OnEquipClicked", &ItemMenu::OnEquipClicked)
        .Method("OnSalvageClicked", &ItemMenu::OnSalvageClicked)
        .Method("OnInfoClicked", &ItemMenu::OnInfoClicked)
        .Method("OnCatchUpClicked", &ItemMenu::OnCatchUpClicked)
        .Method("OnRerollClicked", &ItemMenu::OnRerollClicked);
    img.Class<ItemRow>("Game", "ItemRow")
        .Base<MonoBehaviour>()
        .Field("Button", &ItemRow::Button)
        .Field("Icon", &ItemRow::Icon)
        .Field("UnseenOverlay", &ItemRow::UnseenOverlay)
        .Field("NameText", &ItemRow::NameText)
        .Field("LevelText", &ItemRow::LevelText)
        .Field("TypeText", &ItemRow::TypeText)
        .Field("MarkerText", &ItemRow::MarkerText)
        .Field("EquippedMarker", &ItemRow::EquippedMarker)
        .Field("Star1", &ItemRow::Star1)
        .Field("Star2", &ItemRow::Star2)
        .Field("Star3", &ItemRow::Star3)
        .Field("Star4", &ItemRow::Star4)
        .Field("Star5", &ItemRow::Star5)
        .Method("Awake", &ItemRow::Awake);
    // The card type that the hero screen keeps for its gear slots in m_GearCards, so a field
    // changed here shows on that screen as well.
    img.Class<ItemCard>("Game", "ItemCard")
        .Base<MonoBehaviour>()
        .Field("Button", &ItemCard::Button)
        .Field("Icon", &ItemCard::Icon)
        .Field("IconFrame", &ItemCard::IconFrame)
        .Field("HiddenPart", &ItemCard::HiddenPart)
        .Field("PreviewMark", &ItemCard::PreviewMark)
        .Field("UnseenMarkA", &ItemCard::UnseenMarkA)
        .Field("UnseenMarkB", &ItemCard::UnseenMarkB)
        .Field("Star1", &ItemCard::Star1)
        .Field("Star2", &ItemCard::Star2)
        .Field("Star3", &ItemCard::Star3)
        .Field("Star4", &ItemCard::Star4)
        .Field("Star5", &ItemCard::Star5)
        .Field("ProgressText", &ItemCard::ProgressText)
        .Field("ProgressBar", &ItemCard::ProgressBar)
        .Field("ProgressIcon", &ItemCard::ProgressIcon)
        .Field("HiddenObject", &ItemCard::HiddenObject)
        .Field("NameText", &ItemCard::NameText)
        .Field("TypeText", &ItemCard::TypeText)
        .Field("Frame", &ItemCard::Frame)
        .Method("Awake", &ItemCard::Awake);
    img.Class<ItemTooltipMenu::InputParameters>("Game", "ItemTooltipMenuParameters");
    // The range of stars is given as two groups with an arrow between them, and not as the five
    // single stars of the item classes above. StopFollowRoutine is listed beside OnDisable so that
    // it can be reached by name.
    img.Class<ItemTooltipMenu>("Game", "ItemTooltipMenu")
        .Base<MenuBase>()
        .Field("Pointer", &ItemTooltipMenu::Pointer)
        .Field("MinStars", &ItemTooltipMenu::MinStars)
        .Field("RangeArrow", &ItemTooltipMenu::RangeArrow)
        .Field("RangeGroup", &ItemTooltipMenu::RangeGroup)
        .Field("MaxStars", &ItemTooltipMenu::MaxStars)
        .Field("NameText", &ItemTooltipMenu::NameText)
        .Method("OnDisable", &ItemTooltipMenu::OnDisable)
        .Method("StopFollowRoutine", &ItemTooltipMenu::StopFollowRoutine);
    img.Class<ItemInfoMenu::InputParameters>("Game", "ItemInfoMenuParameters");
    img.Class<ItemInfoMenu>("Game", "ItemInfoMenu")
        .Base<MenuBase>()
        .Field("NameText", &ItemInfoMenu::NameText)
        .Field("CopiesText", &ItemInfoMenu::CopiesText)
        .Field("PerkCaption", &ItemInfoMenu::PerkCaption)
        .Field("PerkMarker", &ItemInfoMenu::PerkMarker)
        .Field("OpenItemButton", &ItemInfoMenu::OpenItemButton)
        .Field("OpenItemLabel", &ItemInfoMenu::OpenItemLabel)
        .Field("PerkList", &ItemInfoMenu::PerkList)
        .Field("NameButton", &ItemInfoMenu::NameButton)
        .Method("OnOpenItemClicked", &ItemInfoMenu::OnOpenItemClicked)
        .Method("OnCloseClicked", &ItemInfoMenu::OnCloseClicked);
    img.Class<CharacterPerkRow>("Game", "CharacterPerkRow")
        .Base<MonoBehaviour>()
        .Field("Icon", &CharacterPerkRow::Icon)
        .Field("Description", &CharacterPerkRow::Description)
        .Field("Connector", &CharacterPerkRow::Connector);
    img.Class<CharacterSelectCell>("Game", "CharacterSelectCell")
        .Base<MonoBehaviour>()
        .Field("Button", &CharacterSelectCell::Button)
        .Field("Icon", &CharacterSelectCell::Icon)
        .Field("Frame", &CharacterSelectCell::Frame)
        .Field("NameLabel", &CharacterSelectCell::NameLabel)
        .Field("NewMarker", &CharacterSelectCell::NewMarker)
        .Field("SelectedMarker", &CharacterSelectCell::SelectedMarker)
        .Field("ProgressGroup", &CharacterSelectCell::ProgressGroup)
        .Field("ProgressFill", &CharacterSelectCell::ProgressFill)
        .Field("ProgressLabel", &CharacterSelectCell::ProgressLabel)
        .Field("LevelBadge", &CharacterSelectCell::LevelBadge)
        .Field("LevelLabel", &CharacterSelectCell::LevelLabel)
        .Field("Slot", &CharacterSelectCell::Slot)
        .Method("Awake", &CharacterSelectCell::Awake)
        .Method("OnClicked", &CharacterSelectCell::OnClicked);
    // The roster that the console opens in the same window as the hero screen. The cell grid and
    // the details panel belong to one menu, so closing the details has its own method and does not
    // close the menu.
    img.Class<CharacterSelectMenu>("Game", "CharacterSelectMenu")
        .Base<MenuBase>()
        .Field("HeaderLabel", &CharacterSelectMenu::HeaderLabel)
        .Field("ClearButton", &CharacterSelectMenu::ClearButton)
        .Field("InfoButton", &CharacterSelectMenu::InfoButton)
        .Field("ClearGraphic", &CharacterSelectMenu::ClearGraphic)
        .Field("ClearLabel", &CharacterSelectMenu::ClearLabel)
        .Field("CellParent", &CharacterSelectMenu::CellParent)
        .Field("HintLabel", &CharacterSelectMenu::HintLabel)
        .Field("DetailsPanel", &CharacterSelectMenu::DetailsPanel)
        .Field("NameLabel", &CharacterSelectMenu::NameLabel)
        .Field("SubtitleLabel", &CharacterSelectMenu::SubtitleLabel)
        .Field("LevelLabel", &CharacterSelectMenu::LevelLabel)
        .Field("StatLabel", &CharacterSelectMenu::StatLabel)
        .Field("ProgressFill", &CharacterSelectMenu::ProgressFill)
        .Field("ProgressLabel", &CharacterSelectMenu::ProgressLabel)
        .Field("NotFullMarker", &CharacterSelectMenu::NotFullMarker)
        .Field("FullMarker", &CharacterSelectMenu::FullMarker)
        .Field("CloseDetailsButton", &CharacterSelectMenu::CloseDetailsButton)
        .Field("PerkTemplate", &CharacterSelectMenu::PerkTemplate)
        .Field("PerkParent", &CharacterSelectMenu::PerkParent)
        .Field("PreviewImage", &CharacterSelectMenu::PreviewImage)
        .Field("StarRow", &CharacterSelectMenu::StarRow)
        .Method("OnEnable", &CharacterSelectMenu::OnEnable)
        .Method("OnDisable", &CharacterSelectMenu::OnDisable)
        .Method("OnClearSelectionClicked", &CharacterSelectMenu::OnClearSelectionClicked)
        .Method("OnInfoClicked", &CharacterSelectMenu::OnInfoClicked)
        .Method("OnCloseDetailsClicked", &CharacterSelectMenu::OnCloseDetailsClicked);
    img.Class<IconCell>("Game", "IconCell")
        .Base<MonoBehaviour>()
        .Field("Button", &IconCell::Button)
        .Field("Icon", &IconCell::Icon)
        .Field("Title", &IconCell::Title)
        .Field("Number", &IconCell::Number)
        .Method("Awake", &IconCell::Awake)
        .Method("OnClicked", &IconCell::OnClicked);
    img.Class<RunestoneGridRow>("Game", "RunestoneGridRow")
        .Base<MonoBehaviour>()
        .Field("Background", &RunestoneGridRow::Background)
        .Field("CellContainer", &RunestoneGridRow::CellContainer);
    // A heading with a single text, kept as a class apart from the grid rows so that the two can
    // have their own prefabs.
    img.Class<RunestoneSectionCell>("Game", "RunestoneSectionCell").Base<MonoBehaviour>().Field("Title", &RunestoneSectionCell::Title);
    img.Class<UpgradeListMenu>("Game", "UpgradeListMenu")
        .Base<MenuBase>()
        .Field("GridContent", &UpgradeListMenu::GridContent)
        .Method("OnEnable", &UpgradeListMenu::OnEnable)
        .Method("OnDisable", &UpgradeListMenu::OnDisable);
    img.Class<UpgradeMenu::InputParameters>("Game", "UpgradeMenuParameters");
    img.Class<UpgradeMenu>("Game", "UpgradeMenu")
        .Base<MenuBase>()
        .Field("TitleLabel", &UpgradeMenu::TitleLabel)
        .Field("LevelLabel", &UpgradeMenu::LevelLabel)
        .Field("ActionButton", &UpgradeMenu::ActionButton)
        .Field("ActionGraphic", &UpgradeMenu::ActionGraphic)
        .Field("ActionLabel", &UpgradeMenu::ActionLabel)
        .Field("ProgressGroup", &UpgradeMenu::ProgressGroup)
        .Field("ProgressFill", &UpgradeMenu::ProgressFill)
        .Field("ProgressLabel", &UpgradeMenu::ProgressLabel)
        .Field("EffectText", &UpgradeMenu::EffectText)
        .Method("OnEnable", &UpgradeMenu::OnEnable)
        .Method("OnDisable", &UpgradeMenu::OnDisable)
        .Method("OnActionClicked", &UpgradeMenu::OnActionClicked);
    img.Class<TabbedOverviewMenu::InputParameters>("Game", "TabbedOverviewMenuParameters");
    // There are four tabs and four "new" badges but only three upgrade badges, so TabD has no
    // upgrade badge to look for. The console's "items T" verb reaches a tab through
    // OverrideOpenTabIndex in the parameters above.
    img.Class<TabbedOverviewMenu>("Game", "TabbedOverviewMenu")
        .Base<CanvasMenuBase>()
        .Field("Content", &TabbedOverviewMenu::Content)
        .Field("Title", &TabbedOverviewMenu::Title)
        .Field("CloseButton", &TabbedOverviewMenu::CloseButton)
        .Field("TabA", &TabbedOverviewMenu::TabA)
        .Field("TabB", &TabbedOverviewMenu::TabB)
        .Field("TabC", &TabbedOverviewMenu::TabC)
        .Field("TabD", &TabbedOverviewMenu::TabD)
        .Field("Backdrop", &TabbedOverviewMenu::Backdrop)
        .Field("SortButton", &TabbedOverviewMenu::SortButton)
        .Field("UpgradeBadgeA", &TabbedOverviewMenu::UpgradeBadgeA)
        .Field("UpgradeBadgeB", &TabbedOverviewMenu::UpgradeBadgeB)
        .Field("UpgradeBadgeC", &TabbedOverviewMenu::UpgradeBadgeC)
        .Field("NewBadgeA", &TabbedOverviewMenu::NewBadgeA)
        .Field("NewBadgeB", &TabbedOverviewMenu::NewBadgeB)
        .Field("NewBadgeC", &TabbedOverviewMenu::NewBadgeC)
        .Field("NewBadgeD", &TabbedOverviewMenu::NewBadgeD)
        .Field("CounterTemplate", &TabbedOverviewMenu::CounterTemplate)
        .Method("ToggleSortMode", &TabbedOverviewMenu::ToggleSortMode)
        .Method("OnClosePressed", &TabbedOverviewMenu::OnClosePressed);
    img.Class<CharacterCounterCell>("Game", "CharacterCounterCell")
        .Base<MonoBehaviour>()
        .Field("SpendButton", &CharacterCounterCell::SpendButton)
        .Field("Background", &CharacterCounterCell::Background)
        .Field("Icon", &CharacterCounterCell::Icon)
        .Field("Title", &CharacterCounterCell::Title)
        .Field("Description", &CharacterCounterCell::Description)
        .Field("CountLabel", &CharacterCounterCell::CountLabel)
        .Method("Awake", &CharacterCounterCell::Awake)
        .Method("OnSpendClicked", &CharacterCounterCell::OnSpendClicked);
    img.Class<AbilityRevealWindow::InputParameters>("Game", "AbilityRevealWindowParameters");
    // The elements are listed out of alphabetical order, but each string stands beside the member
    // of the same name. When one is moved or added, keep the two halves of its entry together.
    img.Class<AbilityRevealWindow>("Game", "AbilityRevealWindow")
        .Base<CanvasMenuBase>()
        .Field("Backdrop", &AbilityRevealWindow::Backdrop)
        .Field("ElementA", &AbilityRevealWindow::ElementA)
        .Field("ElementF", &AbilityRevealWindow::ElementF)
        .Field("ElementD", &AbilityRevealWindow::ElementD)
        .Field("ElementE", &AbilityRevealWindow::ElementE)
        .Field("ElementB", &AbilityRevealWindow::ElementB)
        .Field("ElementC", &AbilityRevealWindow::ElementC)
        .Field("Icon", &AbilityRevealWindow::Icon)
        .Field("NameText", &AbilityRevealWindow::NameText)
        .Field("CloseControl", &AbilityRevealWindow::CloseControl)
        .Method("OnCloseTapped", &AbilityRevealWindow::OnCloseTapped);
    // The shared base of the two confirmations. It must stay ahead of them, since both name it as
    // their base.
    img.Class<CounterConfirmMenu>("Game", "CounterConfirmMenu").Base<MenuBase>();
    // This class and the next add nothing to the description. They differ from each other in C++
    // only, for instance by the kMenuId that the console's "confirm" verb checks against.
    img.Class<HeroCounterConfirmMenu>("Game", "HeroCounterConfirmMenu").Base<CounterConfirmMenu>();
    img.Class<RunStartConfirmMenu>("Game", "RunStartConfirmMenu").Base<CounterConfirmMenu>();
}

// Binds the console word to a factory and not to a finished operation, so each typed command gets
// its own HeroCommand with all members at their defaults, and an argument left over from an
// earlier command can't leak into the next.
void HeroCommands::RegisterAll()
{
    // The lambda captures nothing and so has no lifetime to care for. An exception from the
    // constructor passes out through it, and the operation is then never handed over to be run.
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "HeroCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<HeroCommand>(words); });
}
} // namespace Game
