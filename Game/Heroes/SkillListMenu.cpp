/*
 * Lists the abilities in pairs, lets the player use one of each pair, and shows the tapped
 * ability's runestones in a panel under its row. The rows are built once on awake and shown or
 * hidden with the screen. A tap goes from the row to the list, which changes the hero, saves and
 * starts the panel animation; the animation's callback then fills the panel. The selected ability
 * id, with 0 for none, ties the steps together: it must be set before the panel is built and
 * survives closing the screen. Cells are pooled and go back before new ones are taken.
 */
#include "Game/Heroes/SkillListMenu.h"

#include <algorithm>
#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PerkSettings.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/PlayerRecordOps.h"
#include "Game/Gameplay/Player/Runestones.h"
#include "Game/Heroes/AbilitySlotsMenu.h"
#include "Game/Heroes/ExpandablePanel.h"
#include "Game/Heroes/SkillMenu.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "ScriptApi/Resources.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
Player& SkillListPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }

// Falls back to the bare number when the skill table is not read or has no such row, so that
// logging and labels work before the configuration is there.
std::string SkillListName(int32_t ability)
{
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    if (!table || !table->ContainsKey(static_cast<SkillKind>(ability)))
        return std::to_string(ability);
    return TextUtils::ToUpper(LocalizedText::Get(table->Get(static_cast<SkillKind>(ability)).Text1));
}

void SkillListCell(const OrvanEngine::Ref<OrvanEngine::UI::Text>& name, const OrvanEngine::Ref<OrvanEngine::Behaviour>& marker, int32_t ability, bool used)
{
    if (name)
        name->set_text(OrvanEngine::String::New(SkillListName(ability)));
    if (marker)
        marker->set_enabled(used);
}

bool SkillListUses(const Character& hero, int32_t ability)
{
    return std::find(hero.AbilityIds.begin(), hero.AbilityIds.end(), ability) != hero.AbilityIds.end();
}

// The result points into the shared skill table, so use it at once and do not keep it; null means
// no table or no row.
const SkillDefinition* SkillListDefinition(int32_t ability)
{
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    return table && table->ContainsKey(static_cast<SkillKind>(ability)) ? &table->Get(static_cast<SkillKind>(ability)) : nullptr;
}

std::string SkillListWithLevel(const char* key, int32_t level) { return MenuHelper::Replace(LocalizedText::Get(key), "$level$", std::to_string(level)); }

// The ability's basic runestone icon, none while the runestone settings are not read.
OptionalSprite SkillListBasicIcon(int32_t ability)
{
    if (!RunestoneCatalog::Settings())
        return std::nullopt;
    return RunestoneCatalog::GetSprites().GetSprite(ability).Value;
}
} // namespace

// Keeps the configured abilities that have a table row, sorts them, and joins neighbours two by
// two. Which abilities are rivals therefore depends on the sorted order, and dropping one unknown
// ability can shift the pairs after it. Without settings, order or table the result is empty.
std::vector<std::pair<int32_t, int32_t>> SkillListMenu::AbilityPairs()
{
    std::vector<SkillKind> order;
    const OrvanEngine::Ref<ConfigSkillsData>& settings = TuningConfig::Settings();
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    if (settings && settings->skillOrder && table)
        for (int32_t i = 0; i < settings->skillOrder->Count(); ++i)
        {
            const auto kind = static_cast<SkillKind>((*settings->skillOrder)[i]);
            // A configured ability without a row in the skill table is not listed.
            if (table->ContainsKey(kind))
                order.push_back(kind);
            else
                LogWarning("Skill list: the ability " + std::to_string(static_cast<int32_t>(kind)) + " has no row in the skill table");
        }
    const std::vector<SkillKind> sorted = TuningConfig::SortSkillOrder(order);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // The bound takes whole pairs only. With five abilities, i = 0 and i = 2 give pairs, and i = 4
    // ends the loop because 5 < 5 is false, so the fifth is not listed.
    for (size_t i = 0; i + 1 < sorted.size(); i += 2)
        pairs.emplace_back(static_cast<int32_t>(sorted[i]), static_cast<int32_t>(sorted[i + 1]));
    return pairs;
}

// Three kinds of answer: -1 when the hero already uses the ability and nothing has to change, the
// partner's id when it must give way, and 0 when neither is in use. For a hero using 3 and the
// pair 3 and 4, asking for 4 gives 3 and asking for 3 gives -1.
int32_t SkillListMenu::ReplacedBy(const Character& hero, int32_t ability, int32_t partner)
{
    if (SkillListUses(hero, ability))
        return -1;
    return SkillListUses(hero, partner) ? partner : 0;
}

// The partner leaves the list before the equip call, so that the two of a pair are not in use
// together. A partner that is not there is no problem: the erase then removes nothing.
void SkillListMenu::EquipInPlaceOf(Character& hero, int32_t ability, int32_t partner)
{
    std::vector<int32_t>& ids = hero.AbilityIds;
    ids.erase(std::remove(ids.begin(), ids.end(), partner), ids.end());
    AbilityOps::Equip(&hero, ability);
}

// Builds one inactive row per pair and leaves the detail panel closed. The pairs are read only
// here, so the skill configuration has to be loaded before the screen awakes; later changes to it
// do not reach the rows.
void SkillListMenu::OnAwake()
{
    const std::vector<std::pair<int32_t, int32_t>> pairs = AbilityPairs();
    using OrvanEngine::ScriptAction;
    for (size_t r = 0; r < pairs.size(); ++r)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> copy = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kRowPrefab);
        OrvanEngine::Ref<SkillRow> row = copy ? copy->GetComponent<SkillRow>() : nullptr;
        if (!row)
            ThrowNullReference("The skill list's row prefab " + std::string(kRowPrefab) + " is missing");
        // The row's click handlers and RowOf work from these two ids, so they are set before the
        // row can be tapped.
        row->First = pairs[r].first;
        row->Second = pairs[r].second;
        // With the anchor at sibling index 2, the first three rows land at 3, 4 and 5; without an
        // anchor they start at 0.
        row->get_transform()->SetParent(RowContainer ? RowContainer.Get() : get_transform().Get(), false);
        // Right after the anchor and the rows before it; the detail panel stays last.
        row->get_transform()->SetSiblingIndex((RowAnchor ? RowAnchor->GetSiblingIndex() + 1 : 0) + static_cast<int32_t>(r));
        if (auto rect = SoftCast<OrvanEngine::RectTransform>(row->get_transform()))
        {
            // Anchored to the parent's top edge and stretched over its width, hence the zero width
            // in the size delta. The pivot is at the row's top, so row r starts exactly r row
            // heights below the edge.
            rect->set_anchorMin(OrvanEngine::Vector2(0, 1));
            rect->set_anchorMax(OrvanEngine::Vector2(1, 1));
            rect->set_pivot(OrvanEngine::Vector2(0.5f, 1));
            rect->set_sizeDelta(OrvanEngine::Vector2(0, kRowHeight));
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, -kRowHeight * static_cast<float>(r)));
        }
        if (row->FirstButton)
            row->FirstButton->get_onClick()->AddListener(ScriptAction<>(row, &SkillRow::OnFirstClicked));
        if (row->SecondButton)
            row->SecondButton->get_onClick()->AddListener(ScriptAction<>(row, &SkillRow::OnSecondClicked));
        row->get_gameObject()->SetActive(false);
        m_Rows.push_back(row);
    }
    if (DetailsTitle)
        DetailsTitle->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(kDetailsTitleKey))));
    if (MoreLabel)
        MoreLabel->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(kMoreKey))));
    if (MoreButton)
        MoreButton->get_onClick()->AddListener(ScriptAction<>(OrvanEngine::RefTo(this), &SkillListMenu::OnMoreClicked));
    if (SlotsButton)
        SlotsButton->get_onClick()->AddListener(ScriptAction<>(OrvanEngine::RefTo(this), &SkillListMenu::OnSlotsClicked));
    // The open height has to be read before Close, and each later Open or Switch is given this
    // stored value. The panel's object stays active from here on; closing is the animator's work,
    // and HideDetails only takes away the pointer.
    if (PanelAnimator)
    {
        // The prefab's height is the open one.
        m_OpenHeight = PanelAnimator->get_Value();
        if (DetailPanel)
            DetailPanel->get_gameObject()->SetActive(true);
        PanelAnimator->Close([this] { HideDetails(); }, true);
    }
}

// The rows become active and the events are connected before the final refresh, which fills the
// names and markers from the active character.
void SkillListMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    MenuHelper::SetActiveCount(m_Rows, static_cast<int32_t>(m_Rows.size()));
    Subscribe(true);
    // An empty last line never equals a built one, so each opening logs the list afresh.
    m_LastLine.clear();
    // A selection kept from the last opening shows its details at once.
    if (m_Selected != 0 && RowOf(m_Selected) < 0)
        m_Selected = 0;
    if (m_Selected != 0 && PanelAnimator)
        PanelAnimator->Open([this] { BuildDetails(); }, true, m_OpenHeight);
    Refresh();
}

// The selection is kept on purpose of the next opening, which restores it; only the cells, the
// rows and the event handlers are let go.
void SkillListMenu::OnClosed()
{
    ReleaseRunestoneCells();
    // Counts down with an unsigned index: the test comes before the decrement, so three rows give
    // 2, 1, 0 and an empty list skips the body.
    for (size_t r = m_Rows.size(); r-- > 0;)
        m_Rows[r]->get_gameObject()->SetActive(false);
    Subscribe(false);
}

// Calling it twice with the same value does nothing, which keeps the handlers from being added
// twice. Without an event service the flag stays as it was, so a later call can still connect.
void SkillListMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    // Built anew on each call: removal has to name the same method and object as the adding did,
    // so both branches share these two handlers.
    const auto changed = GameEvent033Handler::Bind<&SkillListMenu::OnAbilitiesChanged>(OrvanEngine::RefTo(this));
    const auto slotted = GameEvent084Handler::Bind<&SkillListMenu::OnRunestoneSlotted>(OrvanEngine::RefTo(this));
    if (on)
    {
        events->add_CharacterAbilitiesChanged(changed);
        events->add_RunestoneSlotted(slotted);
    }
    else
    {
        events->remove_CharacterAbilitiesChanged(changed);
        events->remove_RunestoneSlotted(slotted);
    }
    m_Subscribed = on;
}

// Redraws names and used markers from the active character; the detail panel is not touched.
// Without an active character the title is still set but the rows keep what they showed.
void SkillListMenu::OnRefresh()
{
    // The title belongs to the window that opened this content; an opener of another type, or
    // none, leaves it alone.
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), std::string(), std::string());
    Character* hero = SkillListPlayer().get_ActiveCharacter();
    if (!hero)
        return;
    std::string line = "Skill list:";
    for (size_t r = 0; r < m_Rows.size(); ++r)
    {
        const SkillRow& row = *m_Rows[r];
        const bool first = SkillListUses(*hero, row.First), second = SkillListUses(*hero, row.Second);
        SkillListCell(row.FirstName, row.FirstMarker, row.First, first);
        SkillListCell(row.SecondName, row.SecondMarker, row.Second, second);
        // Reads like "Skill list: A (used) B | C D (used)", with a bar between the rows.
        line += std::string(r == 0 ? " " : " | ") + SkillListName(row.First) + (first ? " (used)" : "") + " " + SkillListName(row.Second) +
                (second ? " (used)" : "");
    }
    // Logged when it changes: a tap refreshes as its event 33 does.
    if (line != m_LastLine)
        Log(line);
    m_LastLine = line;
}

// The row holds no link to its list and looks it up among its parents at the tap; outside a list
// the tap does nothing.
void SkillRow::OnFirstClicked()
{
    if (const OrvanEngine::Ref<SkillListMenu> list = get_gameObject()->GetComponentInParent<SkillListMenu>())
        list->OnCellTapped(First);
}

void SkillRow::OnSecondClicked()
{
    if (const OrvanEngine::Ref<SkillListMenu> list = get_gameObject()->GetComponentInParent<SkillListMenu>())
        list->OnCellTapped(Second);
}

// Works as a toggle: a tap on the selected ability closes its details, yet the ability stays
// equipped. Taps are dropped while the menu manager is busy, but a missing manager does not block
// them.
void SkillListMenu::OnCellTapped(int32_t ability)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && manager->get_IsBusy())
        return;
    if (ability == m_Selected)
        Collapse();
    else
        Select(ability);
    Refresh();
}

void SkillListMenu::OnMoreClicked()
{
    if (m_Selected == 0)
        return;
    Log("Skill details: more about " + SkillListName(m_Selected));
    SkillMenu::PushFor(Opener, m_Selected);
}

// Unlike a tap on a cell, this needs the menu manager itself to open the slots, so a missing one
// ends it here.
void SkillListMenu::OnSlotsClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    Log("Skill list: the ability slots open");
    manager->OpenMenu(AbilitySlotsMenu::kMenuId);
}

int32_t SkillListMenu::RowOf(int32_t ability) const
{
    for (size_t r = 0; r < m_Rows.size(); ++r)
        if (m_Rows[r]->First == ability || m_Rows[r]->Second == ability)
            return static_cast<int32_t>(r);
    return -1;
}

// Selecting also equips: the ability takes its partner's place straight away, without a confirming
// step. The selection is stored before the animator is started because BuildDetails, run as its
// callback, reads it to find the row and the runestones.
void SkillListMenu::Select(int32_t ability)
{
    const int32_t row = RowOf(ability);
    if (row < 0)
        return;
    Player& player = SkillListPlayer();
    Character& hero = Deref(player.get_ActiveCharacter());
    m_Selected = ability;
    if (const AbilityEntryRef entry = hero.GetAbilityBySlot(ability); entry && !entry->Seen)
        AbilityOps::MarkSeen(entry.get());
    const int32_t partner = m_Rows[static_cast<size_t>(row)]->First == ability ? m_Rows[static_cast<size_t>(row)]->Second : m_Rows[static_cast<size_t>(row)]->First;
    // Both 0 and a partner's id mean the ability still has to be equipped; only -1 skips the
    // change and its save.
    if (const int32_t replaced = ReplacedBy(hero, ability, partner); replaced >= 0)
    {
        Log("Skill list: " + SkillListName(ability) + " in place of " + (replaced ? SkillListName(replaced) : std::string("nothing")));
        EquipInPlaceOf(hero, ability, partner);
        SaveOps::Save(&player);
    }
    ScreenSounds::PlayById(kSelectSound);
    // The equipping above is already complete, so a layout without the panel loses just the
    // details.
    if (!PanelAnimator || !DetailPanel)
        return;
    // The animator may run the callbacks after this method has returned, so they hold a reference
    // and test it before use.
    const OrvanEngine::Ref<SkillListMenu> self = OrvanEngine::RefTo(this);
    auto build = [self] {
        if (self)
            self->BuildDetails();
    };
    if (PanelAnimator->get_IsClosed())
    {
        PanelAnimator->Open(build, false, m_OpenHeight);
        return;
    }
    // Under the same row the content swaps at once; another row closes, moves and reopens the panel.
    const bool samePlace = DetailPanel->GetSiblingIndex() == m_Rows[static_cast<size_t>(row)]->get_transform()->GetSiblingIndex() + 1;
    // With the row at sibling index 4, a panel at 5 is in the same place and only its content
    // changes; a tap in the row at 3 compares 5 with 4 and moves the panel.
    PanelAnimator->Switch(
        [self] {
            if (self)
                self->HideDetails();
        },
        build, samePlace, m_OpenHeight);
}

// Clears the selection first, so a runestone event during the closing animation finds nothing
// selected and leaves the cells alone. The cells themselves stay until the next build or until the
// screen closes.
void SkillListMenu::Collapse()
{
    if (m_Selected == 0)
        return;
    m_Selected = 0;
    Log("Skill details: closed");
    if (PanelAnimator)
    {
        const OrvanEngine::Ref<SkillListMenu> self = OrvanEngine::RefTo(this);
        PanelAnimator->Close(
            [self] {
                if (self)
                    self->HideDetails();
            },
            false);
    }
}

void SkillListMenu::CloseDetails()
{
    if (m_Selected == 0)
        return;
    Collapse();
    Refresh();
}

void SkillListMenu::HideDetails()
{
    if (Pointer)
        Pointer->get_gameObject()->SetActive(false);
}

// Describes the cells without creating them: first the basic one, then the catalogue's runestones
// that belong to the ability, in catalogue order and including those not owned. The active marker
// tells what is in use, while the highlight tells what sits in the ability's own socket.
std::vector<RunestoneCellData> SkillListMenu::DetailCells(const Player& player, int32_t ability)
{
    std::vector<RunestoneCellData> cells;
    const RunestoneCollection& stones = player.runestones;
    const bool unlocked = player.HasUnlockId(ability);
    const bool usesBasic = stones.HasNoOwnSocket(ability);
    RunestoneCellData basic;
    basic.AbilityId = ability;
    basic.Title = unlocked ? TextUtils::ToUpper(LocalizedText::Get(kBasicTitleKey)) : LockedBasicTitle(ability);
    basic.Icon = SkillListBasicIcon(ability);
    // A locked ability without a runestone in its own socket has its basic cell highlighted and in
    // the disabled look, but not marked as in use.
    basic.ActiveMarker = unlocked && usesBasic;
    basic.Highlight = usesBasic;
    basic.DisabledLook = !unlocked;
    cells.push_back(basic);
    for (const auto& [key, stone] : RunestoneCatalog::Definitions())
    {
        if (static_cast<int32_t>(stone.Unlock) != ability)
            continue;
        const Runestone* owned = stones.FindOwned(key);
        RunestoneCellData data;
        data.RunestoneKey = key;
        data.AbilityId = ability;
        data.Title = RunestoneTitle(key);
        data.Icon = stone.Icon;
        // Socketed anywhere is enough for the marker; the highlight below asks for the own socket,
        // so a runestone can have the first without the second.
        data.ActiveMarker = stones.IsSocketed(key);
        data.Highlight = stones.IsSocketedAs(key, kOwnSocket);
        data.DisabledLook = !owned;
        data.NewMarker = owned && !owned->seen;
        cells.push_back(data);
    }
    return cells;
}

// A threshold of 12 puts "12" into the unlock text; a threshold of 0 or an unknown ability gives
// the plain locked text, as there is no level to name.
std::string SkillListMenu::LockedBasicTitle(int32_t ability)
{
    const SkillDefinition* definition = SkillListDefinition(ability);
    const int32_t level = definition ? definition->UnlockThreshold : 0;
    return level > 0 ? SkillListWithLevel(kUnlockLevelKey, level) : TextUtils::ToUpper(LocalizedText::Get(kLockedKey));
}

std::string SkillListMenu::RunestoneTitle(const std::string& key) { return TextUtils::ToUpper(LocalizedText::Get("runestone." + key + ".name")); }

// Applies the tap to the player's runestones and returns the sound to play, which the caller also
// uses to decide on saving. A basic cell empties the own socket. A runestone that is not owned,
// not in the catalogue or of a locked ability changes nothing and gives the select sound.
int32_t SkillListMenu::TapRunestone(Player& player, const RunestoneCellData& data)
{
    if (data.IsBasic())
    {
        LoadoutOps::SetEntry(&player, data.AbilityId, kOwnSocket, nullptr);
        return kBasicSound;
    }
    Runestone* owned = player.runestones.FindOwned(data.RunestoneKey);
    const RunestoneDefinition* definition = RunestoneCatalog::FindEntry(data.RunestoneKey);
    if (!owned || !definition || !player.HasUnlockId(static_cast<int32_t>(definition->Unlock)))
        return kSelectSound;
    // Read before anything changes, as it decides both the sound and whether to socket. The first
    // look at a runestone overrides the sound in either case, even when it is already socketed.
    const bool socketed = player.runestones.IsSocketed(data.RunestoneKey);
    int32_t sound = socketed ? kSelectSound : kBasicSound;
    if (!owned->seen)
    {
        UpgradeOps::MarkSeen(owned);
        sound = kFirstSeenSound;
    }
    if (!socketed)
        LoadoutOps::SetEntry(&player, static_cast<int32_t>(definition->Unlock), kOwnSocket, definition);
    return sound;
}

// Builds the text in two steps: choose the template, then fill in the hero's values. Without a
// hero or the tuning settings the template comes back unfilled. A runestone without a perk shows
// its name, and one missing from the catalogue gives an empty text.
std::string SkillListMenu::DescriptionFor(const RunestoneCellData& data, Character* hero)
{
    std::string text;
    int32_t code = 0;
    if (data.IsBasic())
    {
        const SkillDefinition* definition = SkillListDefinition(data.AbilityId);
        text = definition ? LocalizedText::Get(definition->Text2) : std::string();
    }
    else if (const RunestoneDefinition* definition = RunestoneCatalog::FindEntry(data.RunestoneKey))
    {
        text = definition->Perk ? MenuHelper::FormatEffectEntry(*definition->Perk, false, 0.0f)
                                : TextUtils::ToUpper(LocalizedText::Get("runestone." + data.RunestoneKey + ".name"));
        code = definition->Kind;
    }
    // The values come from the tuning sections; before they are read there are none to fill in.
    if (!hero || text.empty() || !TuningConfig::Settings())
        return text;
    CharacterStatFacts facts(*hero);
    return MenuHelper::FormatStatDescription(text, facts, data.AbilityId, code, false, true);
}

// Checks the index before asking for the character, so that a player without a valid choice gives
// null. With two characters, the indices -1 and 2 both end that way.
Character* SkillListMenu::HeroOf(const Player& player)
{
    const int32_t index = player.activeCharacterIndex;
    return index >= 0 && static_cast<size_t>(index) < player.characters.size() ? player.get_ActiveCharacter() : nullptr;
}

void SkillListMenu::ReleaseRunestoneCells() { RunestoneCell::GiveBack(m_Cells, get_transform()); }

// Runs when the panel opens or switches. A selection that has no row, such as 0 after a collapse,
// ends it before anything is moved.
void SkillListMenu::BuildDetails()
{
    const int32_t row = RowOf(m_Selected);
    if (row < 0 || !DetailPanel)
        return;
    // Right under the selected ability's row.
    const int32_t rowIndex = m_Rows[static_cast<size_t>(row)]->get_transform()->GetSiblingIndex();
    const int32_t panelIndex = DetailPanel->GetSiblingIndex();
    // Moving the panel down first takes it out from above the row, which shifts the row up by one.
    // With the panel at 2 and the row at 4, the row slides to 3 and the panel belongs at 4; with
    // the panel at 7, the row stays at 4 and the panel goes to 5.
    DetailPanel->SetSiblingIndex(panelIndex < rowIndex ? rowIndex : rowIndex + 1);
    ReleaseRunestoneCells();
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = RunestoneList ? OrvanEngine::Ref<OrvanEngine::Transform>(RunestoneList.Get()) : DetailPanel.As<OrvanEngine::Transform>();
    const OrvanEngine::Ref<SkillListMenu> self = OrvanEngine::RefTo(this);
    for (const RunestoneCellData& data : DetailCells(SkillListPlayer(), m_Selected))
        m_Cells.push_back(RunestoneCell::Take(parent, data, [self](RunestoneCell& tapped) {
            if (self)
                self->OnRunestoneCellTapped(tapped);
        }));
    // Adds the socket kind, which DetailCells does not fill in. It comes before UpdateDescription,
    // which picks its text by the highlighted cell.
    RefreshRunestoneCells();
    if (Pointer)
        Pointer->get_gameObject()->SetActive(true);
    PointAtSelection();
    UpdateDescription();
    LogDetails();
}

// Reads the socket state from the player again and keeps each cell's title, disabled look and new
// marker. Newly owned runestones therefore show only after BuildDetails.
void SkillListMenu::RefreshRunestoneCells()
{
    if (m_Selected == 0)
        return;
    const Player& player = SkillListPlayer();
    const RunestoneCollection& stones = player.runestones;
    const bool unlocked = player.HasUnlockId(m_Selected);
    for (const OrvanEngine::Ref<RunestoneCell>& cell : m_Cells)
    {
        const RunestoneCellData& data = cell->get_Data();
        bool active = false, highlight = false;
        int32_t kind = 0;
        if (data.IsBasic())
        {
            const bool usesBasic = stones.HasNoOwnSocket(m_Selected);
            active = usesBasic && unlocked;
            highlight = usesBasic;
        }
        else
        {
            kind = stones.GetSocketKind(data.RunestoneKey);
            active = unlocked && stones.IsSocketed(data.RunestoneKey);
            highlight = kind == kOwnSocket;
        }
        cell->Show(active, highlight, data.Interactable, data.DisabledLook, data.NewMarker, data.Title, kind);
    }
}

// The event's arguments are not needed, since both redraws read the current state from the player.
void SkillListMenu::OnRunestoneSlotted(Player*, Runestone*)
{
    RefreshRunestoneCells();
    Refresh();
}

void SkillListMenu::OnRunestoneCellTapped(RunestoneCell& tapped)
{
    Player& player = SkillListPlayer();
    // A copy, because the cell's data can be replaced by a redraw while the tap is being handled.
    const RunestoneCellData before = tapped.get_Data();
    const int32_t sound = TapRunestone(player, before);
    ScreenSounds::PlayById(sound);
    Log("Skill details: tapped " + before.Title + ", sound " + std::to_string(sound));
    // For a runestone the select sound means that nothing changed, so there is nothing to save; a
    // tap on the basic cell saves in any case.
    if (sound != kSelectSound || before.IsBasic())
        SaveOps::Save(&player);
    // The touched cell is the highlighted one; its new badge goes once it is seen.
    const Runestone* owned = before.IsBasic() ? nullptr : player.runestones.FindOwned(before.RunestoneKey);
    // The highlight follows the finger here, even onto a locked runestone, so that its description
    // can be read without socketing it. The next RefreshRunestoneCells puts the highlight back on
    // the own socket's content.
    for (const OrvanEngine::Ref<RunestoneCell>& cell : m_Cells)
    {
        const RunestoneCellData& data = cell->get_Data();
        const bool isTapped = cell.Get() == &tapped;
        const bool isNew = isTapped && owned ? !owned->seen : data.NewMarker;
        cell->Show(data.ActiveMarker, isTapped, data.Interactable, data.DisabledLook, isNew, data.Title, data.SocketKind);
    }
    UpdateDescription();
    LogDetails();
}

// Shows the text of the highlighted cell; when no cell is highlighted the earlier text stays.
void SkillListMenu::UpdateDescription()
{
    if (m_Selected == 0 || !Description)
        return;
    for (const OrvanEngine::Ref<RunestoneCell>& cell : m_Cells)
        if (cell->get_Data().Highlight)
            Description->set_text(OrvanEngine::String::New(DescriptionFor(cell->get_Data(), HeroOf(SkillListPlayer()))));
}

// Chooses the button by which half of the row holds the selected ability. Its position is read at
// the time of the call, so the row must already be in place.
void SkillListMenu::PointAtSelection()
{
    const int32_t row = RowOf(m_Selected);
    if (row < 0 || !Pointer)
        return;
    const SkillRow& r = *m_Rows[static_cast<size_t>(row)];
    const OrvanEngine::Ref<OrvanEngine::UI::Button>& button = r.First == m_Selected ? r.FirstButton : r.SecondButton;
    if (!button)
        return;
    // Sideways under the cell, at the pointer's own height.
    if (m_PointerAligner.get_Target() != Pointer)
        m_PointerAligner = PointerAligner(Pointer);
    m_PointerAligner.AlignTo(button->get_transform()->get_position());
}

// Gives a line like "Skill details: X: A (in use, chosen) | B (locked, new); text", the flags in
// the fixed order of the list below.
void SkillListMenu::LogDetails() const
{
    std::string line = "Skill details: " + SkillListName(m_Selected) + ":";
    for (size_t i = 0; i < m_Cells.size(); ++i)
    {
        const RunestoneCellData& data = m_Cells[i]->get_Data();
        std::string flags;
        for (const auto& [on, word] : {std::pair<bool, const char*>{data.ActiveMarker, "in use"}, {data.Highlight, "chosen"}, {data.DisabledLook, "locked"}, {data.NewMarker, "new"}})
            if (on)
                flags += std::string(flags.empty() ? "" : ", ") + word;
        line += std::string(i == 0 ? " " : " | ") + data.Title + (flags.empty() ? "" : " (" + flags + ")");
    }
    if (Description)
        line += "; " + OrvanEngine::ToUTF8(Description->get_text());
    Log(line);
}
} // namespace Game
