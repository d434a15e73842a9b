/*
 * Runs the screen of one ability, with m_Ability as the state the rest hangs on: 0 means opened
 * bare, and refreshes and runestone events then return at once. PushFor boxes the ability id and
 * pushes the screen onto the opener's panel host; OnOpened unboxes it, equips the ability if the
 * hero does not use it, builds the runestone cells and refreshes. OnRefresh only redraws cells
 * that exist, so they have to be built first. A tap on a cell goes through TapRunestone, and the
 * event this raises rebuilds the cells while the tap is still being handled.
 */
#include "Game/Heroes/SkillMenu.h"

#include <algorithm>
#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/PlayerRecordOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/Runestones.h"
#include "Game/Heroes/SkillListMenu.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Screens/Windows/ContentPanelHost.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
Player& SkillMenuPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }

// Null when the table is not loaded or has no row for the id. The pointer leads into the shared
// table, so use it at once and do not keep it across a change of the table.
const SkillDefinition* SkillMenuDefinition(int32_t ability)
{
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    return table && table->ContainsKey(static_cast<SkillKind>(ability)) ? &table->Get(static_cast<SkillKind>(ability)) : nullptr;
}

std::string SkillMenuName(int32_t ability)
{
    const SkillDefinition* definition = SkillMenuDefinition(ability);
    // An ability without a definition is named by its number, so a label or log line still says
    // which one it was.
    return definition ? TextUtils::ToUpper(LocalizedText::Get(definition->Text1)) : std::to_string(ability);
}

void SkillMenuText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

bool SkillMenuUses(const Character& hero, int32_t ability)
{
    return std::find(hero.AbilityIds.begin(), hero.AbilityIds.end(), ability) != hero.AbilityIds.end();
}

// The other ability of the ability's pair in the skill list (0: none).
int32_t SkillMenuPartner(int32_t ability)
{
    // The first pair that holds the ability decides. An ability left without a partner is in no
    // pair and falls through to 0, which EquipInPlaceOf then gets as its partner.
    for (const auto& [first, second] : SkillListMenu::AbilityPairs())
        if (first == ability || second == ability)
            return first == ability ? second : first;
    return 0;
}

bool SkillMenuBusy()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // Without a manager the answer is false, so a missing manager does not block taps.
    return manager && manager->get_IsBusy();
}
} // namespace

void SkillMenu::PushFor(const OrvanEngine::Ref<OrvanEngine::Component>& opener, int32_t ability)
{
    if (SkillMenuBusy())
        return;
    // A null opener casts to null as well, so it ends in the same warning as an opener that is no
    // stacked window or has no host.
    auto* window = dynamic_cast<StackedContentWindow*>(opener.Get());
    if (!window || !window->Host)
    {
        LogWarning("Skill menu: no panel host to push it into");
        return;
    }
    auto parameters = OrvanEngine::New<InputParameters>();
    parameters->SkillInstance = ability;
    window->Host->Push(kMenuId, parameters, false);
}

// Runestones the player lacks get a cell too, greyed and not interactable. The flags are a
// snapshot: a change of ownership or of the seen mark shows only once the cells are built again.
std::vector<RunestoneCellData> SkillMenu::Cells(const Player& player, int32_t ability)
{
    std::vector<RunestoneCellData> cells;
    const RunestoneCollection& stones = player.runestones;
    for (const auto& [key, stone] : RunestoneCatalog::Definitions())
    {
        if (static_cast<int32_t>(stone.Unlock) != ability)
            continue;
        const Runestone* owned = stones.FindOwned(key);
        RunestoneCellData data;
        data.RunestoneKey = key;
        data.AbilityId = ability;
        data.Title = SkillListMenu::RunestoneTitle(key);
        data.Icon = stone.Icon;
        data.ActiveMarker = data.Highlight = stones.IsSocketed(key);
        data.Interactable = owned != nullptr;
        data.DisabledLook = !owned;
        data.NewMarker = owned && !owned->seen;
        data.SocketKind = kOwnSocket;
        cells.push_back(data);
    }
    return cells;
}

int32_t SkillMenu::TapRunestone(Player& player, const RunestoneCellData& data)
{
    Runestone* owned = player.runestones.FindOwned(data.RunestoneKey);
    const RunestoneDefinition* definition = RunestoneCatalog::FindEntry(data.RunestoneKey);
    if (!owned || !definition)
        return 0;
    // Read before SetEntry below, which makes this runestone the chosen one; asked afterwards,
    // each tap would sound like a repeated one. A first tap on an unseen runestone that is not
    // chosen starts at 26 and ends at 19, as the first-seen sound overrides either choice.
    int32_t sound = player.runestones.IsSocketed(data.RunestoneKey) ? kChosenAgainSound : kOtherSound;
    if (!owned->seen)
    {
        UpgradeOps::MarkSeen(owned);
        sound = kFirstSeenSound;
    }
    // Set again even when it is the chosen one already.
    LoadoutOps::SetEntry(&player, static_cast<int32_t>(definition->Unlock), kOwnSocket, definition);
    return sound;
}

std::string SkillMenu::DescriptionOf(const Player& player, int32_t ability)
{
    // RunestoneKey stays unset unless a socket matches, and DescriptionFor then gives the
    // ability's own text. The loop does not stop at a match, so of several matching sockets the
    // last one counts.
    RunestoneCellData data;
    data.AbilityId = ability;
    // A socket whose runestone has no definition (a hostile save) describes nothing: passed over.
    for (const SocketEntryRef& socket : player.runestones.sockets)
        if (socket && socket->slotKind == kOwnSocket && socket->id)
            if (const RunestoneDefinition* definition = RunestoneCatalog::FindEntry(*socket->id);
                definition && static_cast<int32_t>(definition->Unlock) == ability)
                data.RunestoneKey = *socket->id;
    return SkillListMenu::DescriptionFor(data, SkillListMenu::HeroOf(player));
}

void SkillMenu::OnAwake()
{
    // Runs parallel to kLabelKeys: LabelA takes the first key, LabelB the second, LabelC the
    // third. A change of order here has to be made there too.
    const OrvanEngine::Ref<OrvanEngine::UI::Text>* labels[3] = {&LabelA, &LabelB, &LabelC};
    for (int32_t i = 0; i < 3; ++i)
        SkillMenuText(*labels[i], TextUtils::ToUpper(LocalizedText::Get(kLabelKeys[i])));
    if (EquipButton)
        EquipButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &SkillMenu::OnEquipTapped));
}

void SkillMenu::OnEnable() { Subscribe(true); }
void SkillMenu::OnDisable() { Subscribe(false); }

// Repeated calls with the same value do nothing, so no handler is added twice. Without an event
// hub the flag stays as it was too, and a later call can still do the work. Removal is handed
// newly bound handlers, so it relies on two binds of the same object and method comparing equal.
void SkillMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const auto listChanged = GameEvent097Handler::Bind<&SkillMenu::OnSkillListChanged>(OrvanEngine::RefTo(this));
    const auto slotted = GameEvent084Handler::Bind<&SkillMenu::OnRunestoneChanged>(OrvanEngine::RefTo(this));
    if (on)
    {
        events->add_SkillListChanged(listChanged);
        events->add_RunestoneSlotted(slotted);
    }
    else
    {
        events->remove_SkillListChanged(listChanged);
        events->remove_RunestoneSlotted(slotted);
    }
    m_Subscribed = on;
}

void SkillMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
    // Null parameters are allowed and mean a bare opening; an object of another type throws before
    // the menu has changed anything.
    if (parameters && !boxed)
        ThrowInvalidCast("Specified cast is not valid.");
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kHeaderKey)), std::string(), std::string());
    // Opened bare (the menu check does): no ability to show, nothing equipped.
    m_Ability = boxed ? boxed->SkillInstance : 0;
    // Returns before the player or hero is touched, so a bare opening needs neither. The cells are
    // released in case an earlier opening left some.
    if (m_Ability == 0)
    {
        ReleaseRunestoneCells();
        SkillMenuText(NameText, std::string());
        SkillMenuText(Description, std::string());
        if (RunestoneSection)
            RunestoneSection->SetActive(false);
        if (EquipButton)
            EquipButton->get_gameObject()->SetActive(false);
        return;
    }
    const SkillDefinition* definition = SkillMenuDefinition(m_Ability);
    SkillMenuText(NameText, SkillMenuName(m_Ability));
    if (Icon)
    {
        Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
        if (cache && definition && !cache->IsSheetLoaded(Hud::HudAbilityButton::kSheet))
            cache->LoadSheet(Hud::HudAbilityButton::kSheet);
        // Without a definition or cache the sprite is set to null, so the icon of the ability
        // shown before does not linger.
        Icon->set_sprite(cache && definition ? cache->GetLoadedSprite(Hud::HudAbilityButton::kSheet, definition->Text4) : nullptr);
    }
    Player& player = SkillMenuPlayer();
    Character& hero = Deref(player.get_ActiveCharacter());
    if (const AbilityEntryRef entry = hero.GetAbilityBySlot(m_Ability); entry && !entry->Seen)
        AbilityOps::MarkSeen(entry.get());
    // An ability already in use skips both the equip and the save, so opening the same screen
    // again writes nothing.
    if (!SkillMenuUses(hero, m_Ability))
    {
        const int32_t partner = SkillMenuPartner(m_Ability);
        // Logged before the equip, because afterwards the partner is out of the hero's abilities
        // and the line would name nothing as replaced.
        Log("Skill menu: " + SkillMenuName(m_Ability) + " in place of " + (partner && SkillMenuUses(hero, partner) ? SkillMenuName(partner) : std::string("nothing")));
        SkillListMenu::EquipInPlaceOf(hero, m_Ability, partner);
        SaveOps::Save(&player);
    }
    if (EquipButton)
        EquipButton->get_gameObject()->SetActive(false);
    if (EquipButtonImage)
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            EquipButtonImage->set_sprite(cache->GetLoadedSprite("MainSheet", kButtonSprite));
    if (EquippedMarker)
        EquippedMarker->set_enabled(SkillMenuUses(hero, m_Ability));
    // The order matters: OnRefresh walks m_Cells, so the cells of the new ability have to be there
    // first.
    BuildRunestoneCells();
    Refresh();
}

OrvanEngine::Enumerator SkillMenu::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    // The lambda captures nothing and takes the menu as a parameter. A coroutine copies its
    // parameters into its frame, while captures would die with the temporary lambda; the reference
    // thus stays valid however late the routine resumes.
    return [](OrvanEngine::Ref<SkillMenu> self) -> OrvanEngine::Enumerator {
        ScreenSounds::PlayById(kOpenSound);
        if (self->ScrollView)
            self->ScrollView->set_verticalNormalizedPosition(1.0f);
        co_return;
    }(OrvanEngine::RefTo(this));
}

void SkillMenu::OnClosed() { ReleaseRunestoneCells(); }

void SkillMenu::ReleaseRunestoneCells() { RunestoneCell::GiveBack(m_Cells, get_transform()); }

void SkillMenu::BuildRunestoneCells()
{
    // The loop below only appends, so cells from an earlier build have to be given back first or
    // they would stay in the list beside the new ones.
    ReleaseRunestoneCells();
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = RunestoneList ? OrvanEngine::Ref<OrvanEngine::Transform>(RunestoneList.Get()) : get_transform();
    const OrvanEngine::Ref<SkillMenu> self = OrvanEngine::RefTo(this);
    for (const RunestoneCellData& data : Cells(SkillMenuPlayer(), m_Ability))
        m_Cells.push_back(RunestoneCell::Take(parent, data, [self](RunestoneCell& tapped) {
            if (self)
                self->OnRunestoneCellTapped(tapped);
        }));
    // An ability no runestone serves hides the whole section, not just its empty list.
    if (RunestoneSection)
        RunestoneSection->SetActive(!m_Cells.empty());
}

void SkillMenu::OnRefresh()
{
    if (m_Ability == 0)
        return;
    Player& player = SkillMenuPlayer();
    Character& hero = Deref(player.get_ActiveCharacter());
    SkillMenuText(Description, DescriptionOf(player, m_Ability));
    SkillMenuText(CooldownLabel, kCooldownLabel);
    char seconds[32];
    // One decimal, always written: a cooldown of 6 reads 6.0, followed by the localised unit.
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(hero.GetAbilityCooldown(m_Ability)));
    SkillMenuText(CooldownText, std::string(seconds) + " " + LocalizedText::Get(kSecondsKey));
    const bool equipped = SkillMenuUses(hero, m_Ability);
    if (EquipButton)
        EquipButton->set_interactable(!equipped);
    SkillMenuText(EquipButtonLabel, TextUtils::ToUpper(LocalizedText::Get(equipped ? kEquippedKey : kEquipKey)));
    if (EquipButtonImage)
        EquipButtonImage->set_material(equipped ? Ui::ServiceRegistry::get_DisabledMaterial() : nullptr);
    if (EquippedMarker)
        EquippedMarker->set_enabled(equipped);
    const RunestoneCollection& stones = player.runestones;
    for (const OrvanEngine::Ref<RunestoneCell>& cell : m_Cells)
    {
        const RunestoneCellData& data = cell->get_Data();
        // Owning is asked as well as the socket, so a socket that names a runestone the player
        // lacks marks no cell. The other flags passed on below are those taken when the cell was
        // built.
        const bool socketed = stones.FindOwned(data.RunestoneKey) && stones.IsSocketed(data.RunestoneKey);
        cell->Show(socketed, socketed, data.Interactable, data.DisabledLook, data.NewMarker, data.Title, data.SocketKind);
    }
    LogState();
}

void SkillMenu::OnRunestoneChanged(Player*, Runestone*)
{
    if (m_Ability == 0)
        return;
    // A refresh alone would keep the old new-marks and locks, which are fixed when a cell is
    // built.
    BuildRunestoneCells();
    Refresh();
}

void SkillMenu::OnRunestoneCellTapped(RunestoneCell& tapped)
{
    Player& player = SkillMenuPlayer();
    // The tap rebuilds the cells (event 84): what is needed of this one is copied first.
    const RunestoneCellData data = tapped.get_Data();
    if (!player.runestones.FindOwned(data.RunestoneKey))
        return;
    const Runestone& owned = *player.runestones.FindOwned(data.RunestoneKey);
    // The new-mark goes now, while the tapped cell is surely still this runestone's. TapRunestone
    // below leads to a rebuild that gives the cell back to the pool, so tapped must not be used
    // after that call.
    if (!owned.seen)
        tapped.Show(data.ActiveMarker, data.ActiveMarker, data.Interactable, data.DisabledLook, false, data.Title, data.SocketKind);
    const int32_t sound = TapRunestone(player, data);
    ScreenSounds::PlayById(sound);
    Log("Skill menu: tapped " + data.Title + ", sound " + std::to_string(sound));
    SaveOps::Save(&player);
}

void SkillMenu::OnEquipTapped()
{
    if (SkillMenuBusy())
        return;
    Player& player = SkillMenuPlayer();
    Character& hero = Deref(player.get_ActiveCharacter());
    SkillListMenu::EquipInPlaceOf(hero, m_Ability, SkillMenuPartner(m_Ability));
    SaveOps::Save(&player);
    ScreenSounds::PlayById(kEquipSound);
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    auto* window = dynamic_cast<StackedContentWindow*>(Opener.Get());
    // Pops only when another panel lies beneath this one in window 9. At depth 1 a pop would leave
    // the window empty, so the menu manager closes the menu instead.
    if (window && window->MenuId() == kHostWindow && window->Host && window->Host->get_Depth() > 1)
        window->Host->Pop(false);
    else if (manager)
        manager->CloseMenu(true);
}

// Reads the marker and labels rather than the model, so the line tells what the screen shows.
// Flags are joined in brackets: a runestone both chosen and unseen reads as its title with
// (chosen, new).
void SkillMenu::LogState() const
{
    std::string line = "Skill menu: " + SkillMenuName(m_Ability);
    line += EquippedMarker && EquippedMarker->get_enabled() ? " (used)" : "";
    line += ", cooldown " + (CooldownText ? OrvanEngine::ToUTF8(CooldownText->get_text()) : std::string()) + ":";
    for (size_t i = 0; i < m_Cells.size(); ++i)
    {
        const RunestoneCellData& data = m_Cells[i]->get_Data();
        std::string flags;
        for (const auto& [on, word] : {std::pair<bool, const char*>{data.ActiveMarker, "chosen"}, {data.DisabledLook, "locked"}, {data.NewMarker, "new"}})
            if (on)
                flags += std::string(flags.empty() ? "" : ", ") + word;
        line += std::string(i == 0 ? " " : " | ") + data.Title + (flags.empty() ? "" : " (" + flags + ")");
    }
    if (m_Cells.empty())
        line += " no runestones";
    line += "; " + (Description ? OrvanEngine::ToUTF8(Description->get_text()) : std::string());
    Log(line);
}
} // namespace Game
