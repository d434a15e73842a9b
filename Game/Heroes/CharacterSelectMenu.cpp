/*
 * Lists the characters a player holds or may recruit as a row of cells, with a details panel for
 * the one named by m_ShownKey. RebuildList borrows cells from a pool and fills them for
 * ListedKeys, while OnRefresh only restyles the cells that are there from the player's cards. A
 * tap runs from the cell's callback to OnCellClicked, where PlanTap decides what changes. The
 * shown key belongs to this screen and the selection to the player's cards, so the two can differ.
 * OnClosed gives back the cells, the preview and the event handlers.
 */
#include "Game/Heroes/CharacterSelectMenu.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/PlayerRecordOps.h"
#include "Game/Gameplay/Operations/ProgressionOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/CharacterPreviewCamera.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/PreviewSubject.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Screens/Social/FriendsPreviewContent.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Screens/Widgets/CharacterSlotCell.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
void RosterSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void RosterSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool on)
{
    if (object)
        object->SetActive(on);
}

OrvanEngine::Color RosterColour(const float (&c)[4]) { return OrvanEngine::Color(c[0], c[1], c[2], c[3]); }

// A fill bar: its right edge at the progress.
void RosterSetFill(const OrvanEngine::Ref<OrvanEngine::RectTransform>& fill, float progress)
{
    if (!fill)
        return;
    const OrvanEngine::Vector2 max = fill->get_anchorMax();
    // Only x moves and the anchor keeps its y. A progress of 0.4 puts the edge at 40 percent of
    // the parent's width; 1.4 is held at 1, so the bar cannot run out of its frame.
    fill->set_anchorMax(OrvanEngine::Vector2(std::clamp(progress, 0.0f, 1.0f), max.y));
}

// Looked up afresh on each call; callers use the reference within one method and do not store it.
Player& RosterPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }

const CharacterPrototype* RosterPrototype(const std::string& key)
{
    // The pointer belongs to the registry. It is null without a registry or for an unknown key,
    // and callers have to allow for that.
    const CharacterPrototypeRegistry* registry = ServiceRegistry::get_CharacterPrototypes();
    const CharacterPrototypeRef* found = registry ? registry->Items().TryGet(key) : nullptr;
    return found ? found->get() : nullptr;
}

std::string RosterName(const std::string& key)
{
    const CharacterPrototype* prototype = RosterPrototype(key);
    // A key without a prototype is shown as the key itself, so the cell still has a name.
    return TextUtils::ToUpper(prototype ? LocalizedText::Get(prototype->DisplayName) : key);
}

// What the perk does, as one entry of the effect table; plain, since the row's colour tells whether
// the level reached it. A level perk keeps its value at every level, so no extra is shown.
std::string RosterPerkText(const IdValuePair& perk) { return MenuHelper::FormatEffectEntry(perk, false, 0.0f); }
} // namespace

// ---- The cell ------------------------------------------------------------------------

void CharacterSelectCell::Awake()
{
    // The listener is added once for the cell's life and always goes through OnClicked. A cell
    // used again for another character only swaps m_Callback, so listeners do not pile up.
    if (Button)
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &CharacterSelectCell::OnClicked));
}

void CharacterSelectCell::Setup(const Data& data, Callback callback)
{
    // Stored first, because Show below reads LockedLook from m_Data to choose the colour.
    m_Data = data;
    m_Callback = std::move(callback);
    // The slot gives the cell its look: the portrait, the grey of a character not recruited, the button;
    // the roster words the level badge itself (below).
    if (Slot)
        Slot->Set(data.Recruited, data.PrototypeRef);
    else
    {
        if (Button)
            Button->set_interactable(data.Interactable);
        // A null material puts the graphic back to its default, which matters for a reused cell
        // that was grey before.
        const OrvanEngine::Ref<OrvanEngine::Material> disabled = data.LockedLook ? Ui::ServiceRegistry::get_DisabledMaterial() : nullptr;
        if (Icon)
            Icon->set_material(disabled);
        if (Frame)
            Frame->set_material(disabled);
    }
    RosterSetText(NameLabel, RosterName(data.Key));
    RosterSetText(LevelLabel, MenuHelper::ReplaceInt(LocalizedText::Get(CharacterSelectMenu::kLevelKey), "$level$", data.Level));
    // A cell starts without the highlight; OnRefresh sets it once it compares the key with the
    // shown one.
    Show(false, data.Selected, data.NewMarker, data.ProgressText, data.Progress);
}

// Changes only what varies while the cell stays on the same character. It also writes the values
// back to m_Data, so get_Data tells what is on screen.
void CharacterSelectCell::Show(bool highlighted, bool selected, bool newMarker, const std::string& progressText, float progress)
{
    m_Data.Highlighted = highlighted;
    m_Data.Selected = selected;
    m_Data.NewMarker = newMarker;
    m_Data.ProgressText = progressText;
    m_Data.Progress = progress;
    if (SelectedMarker)
        SelectedMarker->set_enabled(selected);
    RosterSetActive(NewMarker, newMarker);
    // The highlight wins over the locked colour, so a character not recruited yet still stands out
    // while its details are shown.
    const OrvanEngine::Color colour = RosterColour(highlighted ? kHighlighted : m_Data.LockedLook ? kLocked : kNormal);
    if (Frame)
        Frame->set_color(colour);
    if (Icon)
        Icon->set_color(colour);
    // A progress of -1 means no bar. Zero is a real value and shows an empty bar, so the test must
    // not be for above zero. The bar and the level badge take turns: exactly one is active.
    const bool bar = progress > -1;
    RosterSetActive(ProgressGroup, bar);
    RosterSetActive(LevelBadge, !bar);
    if (bar)
    {
        // The slot's slider is preferred; the plain fill serves cells without one. Both are held
        // between 0 and 1.
        if (Slot && Slot->ProgressSlider)
            Slot->ProgressSlider->SetValue(std::clamp(progress, 0.0f, 1.0f));
        else
            RosterSetFill(ProgressFill, progress);
        RosterSetText(ProgressLabel, progressText);
    }
}

void CharacterSelectCell::OnClicked()
{
    // Empty slots and released cells have no callback, so a tap on them ends here.
    if (m_Callback)
        m_Callback(*this);
}

// Undoes the placing done by TakeCell before the cell is handed on, so that the next user does not
// inherit a stretched or scaled cell.
void CharacterSelectCell::ResetLayout()
{
    if (auto rect = SoftCast<OrvanEngine::RectTransform>(get_transform()))
    {
        rect->set_anchorMin(OrvanEngine::Vector2(0, 0));
        rect->set_anchorMax(OrvanEngine::Vector2(0, 0));
        rect->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    }
    if (Button)
        Button->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    RosterSetActive(NewMarker, false);
}

// ---- The rules -------------------------------------------------------------------------

int32_t CharacterSelectMenu::ShardsNeeded(const std::string& key, int32_t level) { return Core::ServiceRegistry::get_Balance().GetTableValue(key, level); }

// A card alone does not make a character recruited: at level 0 it only gathers points. Null covers
// both no card and a card at level 0.
UpgradeCard* CharacterSelectMenu::RecruitedCard(const Player& player, const std::string& key)
{
    UpgradeCard* card = player.upgradeCards.Find(key);
    return card && card->level > 0 ? card : nullptr;
}

std::vector<std::string> CharacterSelectMenu::ListedKeys(const Player& player)
{
    std::vector<std::string> keys;
    // Fetched once, since it is the same for every entry.
    const int32_t capped = PlayerRules::GetCappedLevel(player);
    for (const BalanceNamedEntry& entry : Core::ServiceRegistry::get_Balance().NamedEntries)
    {
        if (!entry.flag)
            continue;
        const UpgradeCardSettings::Entry* opening = UpgradeCardSettings::Find(entry.name);
        // Any card lists the character, even at level 0; without one the player's capped level has
        // to reach the unlock level. At capped level 5 an entry that unlocks at 5 is listed and
        // one at 6 is not, unless the player already has its card. The list keeps the order of the
        // balance entries.
        if (player.upgradeCards.Contains(entry.name) || (opening && capped >= opening->unlockLevel))
            keys.push_back(entry.name);
    }
    return keys;
}

// What a cell in the row shows, in three cases: recruited, a card still gathering points, and no
// card at all.
CharacterSelectMenu::CellState CharacterSelectMenu::StateFor(const Player& player, const std::string& key)
{
    CellState state;
    const UpgradeCard* card = player.upgradeCards.Find(key);
    // For a recruited character only the marker is set, and the progress fields keep CellState's
    // defaults.
    if (card && card->level > 0)
        state.NewMarker = !card->seen;
    else if (card)
    {
        // Recruiting is reaching level 1, hence the 1. With 3 points and 10 needed the text is 3,
        // the separator and 10.
        state.ProgressText = std::to_string(card->points) + kSeparator + std::to_string(ShardsNeeded(key, 1));
        state.Progress = card->GetProgress();
    }
    else
    {
        state.ProgressText = MenuHelper::ReplaceInt(LocalizedText::Get(kRecruitKey), "$need$", ShardsNeeded(key, 1));
        state.Progress = 0;
    }
    return state;
}

// Unlike StateFor this gives progress for recruited characters too, counted toward their next
// level.
CharacterSelectMenu::CellState CharacterSelectMenu::DetailsProgressFor(const Player& player, const std::string& key)
{
    CellState state;
    if (const UpgradeCard* card = player.upgradeCards.Find(key))
    {
        // A maxed card has no next level to look up, so it shows the label. Otherwise a card at
        // level 3 is measured against the need for level 4, and one at level 0 against level 1, as
        // in the cell.
        state.ProgressText = card->IsMaxed(false) ? TextUtils::ToUpper(LocalizedText::Get(kMaxLevelKey))
                                                  : std::to_string(card->points) + kSeparator + std::to_string(ShardsNeeded(key, card->level + 1));
        state.Progress = card->GetProgress();
    }
    else
    {
        state.ProgressText = MenuHelper::ReplaceInt(LocalizedText::Get(kRecruitKey), "$need$", ShardsNeeded(key, 1));
        state.Progress = 0;
    }
    return state;
}

// ---- The screen ------------------------------------------------------------------------

void CharacterSelectMenu::OnInfoClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // While the manager is busy the click is dropped, not kept for later.
    if (!manager || manager->get_IsBusy())
        return;
    Log("Roster: the friends");
    manager->OpenMenu(FriendsPreviewContent::kWindowId, FriendsPreviewContent::kMenuId);
}

void CharacterSelectMenu::OnAwake()
{
    RosterSetText(HeaderLabel, TextUtils::ToUpper(LocalizedText::Get(kTitleKey)));
    RosterSetText(ClearLabel, TextUtils::ToUpper(LocalizedText::Get(kClearKey)));
    RosterSetText(HintLabel, LocalizedText::Get(kHintKey));
    using OrvanEngine::ScriptAction;
    const OrvanEngine::Ref<CharacterSelectMenu> self = OrvanEngine::RefTo(this);
    if (ClearButton)
        ClearButton->get_onClick()->AddListener(ScriptAction<>(self, &CharacterSelectMenu::OnClearSelectionClicked));
    if (CloseDetailsButton)
        CloseDetailsButton->get_onClick()->AddListener(ScriptAction<>(self, &CharacterSelectMenu::OnCloseDetailsClicked));
    if (InfoButton)
        RosterSetText(InfoButton->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true),
                      TextUtils::ToUpper(LocalizedText::Get("friends.preview.heading")));
    if (InfoButton)
        InfoButton->get_onClick()->AddListener(ScriptAction<>(self, &CharacterSelectMenu::OnInfoClicked));
    // All that follows builds the perk rows, so a screen without a template keeps its buttons and
    // labels and merely has no rows. New setup that does not need the template belongs above this
    // line.
    if (!PerkTemplate)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = PerkParent ? OrvanEngine::Ref<OrvanEngine::Transform>(PerkParent.Get()) : PerkTemplate->get_transform()->get_parent();
    const std::string name = PerkTemplate->get_name()->ToUTF8();
    for (int32_t i = 0; i < kPerkRows; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> copy = OrvanEngine::Object::Instantiate(PerkTemplate).As<OrvanEngine::GameObject>();
        copy->set_name(OrvanEngine::String::New(name + "-" + std::to_string(i)));
        copy->get_transform()->SetParent(parent, false);
        if (auto rect = SoftCast<OrvanEngine::RectTransform>(copy->get_transform()))
        {
            // Divides the parent's height evenly from the top down. With four rows, say, the step
            // is 0.25: row 0 spans 0.75 to 1 and row 3 spans 0 to 0.25. The zero size and position
            // below make each row fill its band exactly.
            const float step = 1.0f / kPerkRows;
            rect->set_anchorMin(OrvanEngine::Vector2(0, 1 - step * static_cast<float>(i + 1)));
            rect->set_anchorMax(OrvanEngine::Vector2(1, 1 - step * static_cast<float>(i)));
            rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
        }
        const OrvanEngine::Ref<CharacterPerkRow> row = copy->GetComponent<CharacterPerkRow>();
        if (!row)
            ThrowNullReference("The roster's perk row template has no perk row");
        // The row's parts are the copy's own children, not the template's.
        const OrvanEngine::Ref<OrvanEngine::Transform> t = copy->get_transform();
        if (const auto icon = t->Find("Icon"))
            row->Icon = icon->get_gameObject()->GetComponent<OrvanEngine::UI::Image>();
        if (const auto text = t->Find("Text"))
            row->Description = text->get_gameObject()->GetComponent<OrvanEngine::UI::Text>();
        if (const auto connector = t->Find("Connector"))
            row->Connector = connector->get_gameObject();
        m_PerkRows.push_back(row);
        // A copy takes over the template's active state, so it is switched on explicitly in case
        // the template was off.
        copy->SetActive(true);
    }
    // Hidden only after the copying; the template itself is never used as a row.
    PerkTemplate->SetActive(false);
}

void CharacterSelectMenu::OnEnable() { Subscribe(true); }
void CharacterSelectMenu::OnDisable() { Subscribe(false); }

void CharacterSelectMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // OnEnable and OnOpened both ask for the handlers, as OnDisable and OnClosed both drop them.
    // The flag lets only a real change through, so no event is handled twice. Without an event
    // source the flag stays as it was and a later call can try again.
    if (!events || on == m_Subscribed)
        return;
    const OrvanEngine::Ref<CharacterSelectMenu> self = OrvanEngine::RefTo(this);
    // Bound anew on every call, so removal depends on naming the same object and method here as
    // when adding. Keep one set of bindings for both branches.
    const auto shards = GameEvent104Handler::Bind<&CharacterSelectMenu::OnShardsAdded>(self);
    const auto selected = GameEvent105Handler::Bind<&CharacterSelectMenu::OnSelectionChanged>(self);
    const auto levelled = GameEvent106Handler::Bind<&CharacterSelectMenu::OnLevelledUp>(self);
    if (on)
    {
        events->add_CompanionGranted(shards);
        events->add_CompanionSelected(selected);
        events->add_CompanionLevelled(levelled);
    }
    else
    {
        events->remove_CompanionGranted(shards);
        events->remove_CompanionSelected(selected);
        events->remove_CompanionLevelled(levelled);
    }
    m_Subscribed = on;
}

void CharacterSelectMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    Subscribe(true);
    RefreshClearButton();
    const SelectionList& roster = RosterPlayer().upgradeCards;
    // The screen opens on the selected character. With none selected, a key left from an earlier
    // opening stays.
    if (const UpgradeCard* selected = roster.get_Current())
        m_ShownKey = selected->key;
    RebuildList();
}

void CharacterSelectMenu::OnClosed()
{
    // The preview is hidden before the cells go, and the handlers are dropped last.
    HidePreview();
    ReleaseCells();
    Subscribe(false);
}

void CharacterSelectMenu::RebuildList()
{
    // The old cells must go first: TakeCell places each new one by how many are in m_Cells.
    ReleaseCells();
    const Player& player = RosterPlayer();
    for (const std::string& key : ListedKeys(player))
        AddCell(key);
    // Pads a short list so the row looks full. With 3 characters and a minimum of 8, say, 5 empty
    // slots follow.
    while (m_Cells.size() < kMinSlots)
        AddEmptySlot();
    std::string slots = "Roster slots:";
    for (const OrvanEngine::Ref<CharacterSelectCell>& cell : m_Cells)
    {
        const CharacterSlotCell* slot = cell->Slot.Get();
        const CharacterSlotCell::Look look = slot ? slot->get_Look() : CharacterSlotCell::Look::Owned;
        slots += std::string(cell == m_Cells.front() ? " " : ", ") + (cell->get_Data().Key.empty() ? std::string("empty") : cell->get_Data().Key) +
                 (look == CharacterSlotCell::Look::Owned ? " owned" : look == CharacterSlotCell::Look::Prototype ? " prototype" : "");
    }
    Log(slots);
    // Covers a rebuild with nothing shown: the selected character's details come up, if there is
    // one.
    if (m_ShownKey.empty())
        if (const UpgradeCard* selected = player.upgradeCards.get_Current())
            m_ShownKey = selected->key;
    // Follows the key both ways, since RefreshDetails returns early on an empty key and would
    // leave the panel as it was.
    RosterSetActive(DetailsPanel, !m_ShownKey.empty());
    Refresh();
}

void CharacterSelectMenu::AddCell(const std::string& key)
{
    const Player& player = RosterPlayer();
    CharacterSelectCell::Data data;
    data.Prototype = RosterPrototype(key);
    data.Key = key;
    const UpgradeCard* card = player.upgradeCards.Find(key);
    data.Level = card ? card->level : 0;
    // Level 0, whether from a card or from having none, looks locked.
    data.LockedLook = data.Level <= 0;
    if (const CharacterPrototypeRegistry* registry = ServiceRegistry::get_CharacterPrototypes())
        if (const CharacterPrototypeRef* found = registry->Items().TryGet(key))
            data.PrototypeRef = *found;
    // Find gives a plain pointer, but the cell keeps a reference, so the card is looked up again
    // in the owning list. A card at level 0 is left out: the slot takes an empty Recruited as not
    // recruited.
    for (const UpgradeCardRef& owned : player.upgradeCards.cards)
        if (owned && owned->key == key && owned->level > 0)
            data.Recruited = owned;
    const OrvanEngine::Ref<CharacterSelectCell> cell = TakeCell();
    const OrvanEngine::Ref<CharacterSelectMenu> self = OrvanEngine::RefTo(this);
    // The lambda holds a reference to this screen until ReleaseCells sets the cell up with no
    // callback.
    cell->Setup(data, [self](CharacterSelectCell& tapped) { self->OnCellClicked(tapped); });
    // Added only after TakeCell, which counts the cells already there to find this one's place.
    m_Cells.push_back(cell);
    cell->get_gameObject()->SetActive(true);
}

void CharacterSelectMenu::AddEmptySlot()
{
    CharacterSelectCell::Data data;
    // The key stays empty, which is how OnRefresh and the log tell these slots from characters.
    data.LockedLook = true;
    data.Interactable = false;
    const OrvanEngine::Ref<CharacterSelectCell> cell = TakeCell();
    cell->Setup(data, nullptr);
    // Progress 0 takes the bar branch, which hides the level badge; a slot without a character has
    // no level to show.
    cell->Show(false, false, false, std::string(), 0.0f);
    m_Cells.push_back(cell);
    cell->get_gameObject()->SetActive(true);
}

// Tries the pool first and then the prefab, and throws when neither gives an object. The cell is
// placed but not yet added to m_Cells or activated; the caller does both.
OrvanEngine::Ref<CharacterSelectCell> CharacterSelectMenu::TakeCell()
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::CharacterCellPool);
    if (pool)
    {
        go = pool->Get();
        // A bundle whose pool makes other cells: that cell goes back, the prefab serves.
        if (go && !go->GetComponent<CharacterSelectCell>())
        {
            pool->Release(go);
            go = nullptr;
        }
    }
    if (!go)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(kCellPrefab))
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    if (!go)
        ThrowNullReference("The roster's cell prefab " + std::string(kCellPrefab) + " is missing");
    const OrvanEngine::Ref<CharacterSelectCell> cell = go->GetComponent<CharacterSelectCell>();
    // The false keeps the local values instead of the world position, so the anchors set below
    // count from the new parent.
    go->get_transform()->SetParent(CellParent ? OrvanEngine::Ref<OrvanEngine::Transform>(CellParent.Get()) : get_transform(), false);
    if (auto rect = SoftCast<OrvanEngine::RectTransform>(go->get_transform()))
    {
        rect->set_anchorMin(OrvanEngine::Vector2(0, 0));
        rect->set_anchorMax(OrvanEngine::Vector2(0, 1));
        rect->set_pivot(OrvanEngine::Vector2(0, 0.5f));
        rect->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        rect->set_sizeDelta(OrvanEngine::Vector2(kCellWidth, 0));
        // Cells stand side by side from the left: the first at 0, the third at twice kCellWidth.
        // The anchors span the parent's height, so the zero in the size means full height.
        rect->set_anchoredPosition(OrvanEngine::Vector2(kCellWidth * static_cast<float>(m_Cells.size()), 0));
    }
    return cell;
}

void CharacterSelectMenu::ReleaseCells()
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::CharacterCellPool);
    while (!m_Cells.empty())
    {
        // Copied out before the pop, because the list's own reference ends there.
        const OrvanEngine::Ref<CharacterSelectCell> cell = m_Cells.back();
        m_Cells.pop_back();
        // Wipes the old character and the callback before the cell goes back, so a cell waiting in
        // the pool cannot answer a tap for this screen.
        cell->Setup(CharacterSelectCell::Data{}, nullptr);
        cell->ResetLayout();
        // With no pool to take it the cell is only switched off. It has left m_Cells, so this
        // screen does not use it again.
        if (pool)
            pool->Release(cell->get_gameObject());
        else
            cell->get_gameObject()->SetActive(false);
    }
}

// Brings title, hint, cells, button and details in line with the player's cards. It neither adds
// nor removes cells; a change in who is listed needs RebuildList.
void CharacterSelectMenu::OnRefresh()
{
    const std::string title = TextUtils::ToUpper(LocalizedText::Get(kTitleKey));
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(title, std::string(), std::string());
    // The hint stands in for the details, so it shows only while no character does.
    if (HintLabel)
        HintLabel->get_gameObject()->SetActive(m_ShownKey.empty());
    const Player& player = RosterPlayer();
    const SelectionList& roster = player.upgradeCards;
    std::string line = "Roster:";
    for (const OrvanEngine::Ref<CharacterSelectCell>& cell : m_Cells)
    {
        const std::string& key = cell->get_Data().Key;
        // An empty slot keeps its look.
        if (key.empty())
            continue;
        const CellState state = StateFor(player, key);
        // Two separate marks: highlighted is the character whose details are open, selected the
        // one chosen in the player's cards. One cell may have both, one or neither.
        const bool highlighted = key == m_ShownKey, selected = roster.IsSelectedKey(key);
        cell->Show(highlighted, selected, state.NewMarker, state.ProgressText, state.Progress);
        line += " " + key + (selected ? " (selected)" : "") + (highlighted ? " (shown)" : "") + (state.NewMarker ? " (new)" : "") +
                (state.Progress > -1 ? " [" + state.ProgressText + "]" : "");
    }
    // Empty slots were skipped above, so a row made up only of them is logged as nobody.
    if (std::none_of(m_Cells.begin(), m_Cells.end(), [](const OrvanEngine::Ref<CharacterSelectCell>& c) { return !c->get_Data().Key.empty(); }))
        line += " nobody";
    Log(line);
    RefreshClearButton();
    RefreshDetails();
}

void CharacterSelectMenu::RefreshClearButton()
{
    if (!ClearButton)
        return;
    const bool on = RosterPlayer().upgradeCards.HasSelection();
    ClearButton->set_interactable(on);
    // No material means the normal look; the disabled one greys the graphic along with the button.
    if (ClearGraphic)
        ClearGraphic->set_material(on ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
}

// Works out a tap's effects without changing anything, so the rule can be read apart from the
// actions in OnCellClicked. A tap on a recruited character that is neither shown nor selected
// gives all three; on a character not recruited it can only show.
CharacterSelectMenu::TapPlan CharacterSelectMenu::PlanTap(const Player& player, const std::string& shownKey, const std::string& tappedKey)
{
    TapPlan plan;
    plan.Show = tappedKey != shownKey;
    if (RecruitedCard(player, tappedKey))
    {
        // Tapping the selected character does not clear the selection; that is left to the clear
        // button.
        plan.Select = !player.upgradeCards.IsSelectedKey(tappedKey);
        plan.MarkSeen = true;
    }
    return plan;
}

void CharacterSelectMenu::OnCellClicked(CharacterSelectCell& cell)
{
    // A copy, not a reference into the cell, since setting the cell up again overwrites its data.
    const std::string key = cell.get_Data().Key;
    Player& player = RosterPlayer();
    const TapPlan plan = PlanTap(player, m_ShownKey, key);
    if (plan.Show)
    {
        // Set before the selection changes, so a refresh set off by that change already works with
        // the new key.
        m_ShownKey = key;
        Log("Roster: shows " + key);
    }
    if (plan.Select)
        HeroOps::Select(&player, key);
    // A selection is only planned together with this flag, so the one save below comes after both
    // changes.
    if (plan.MarkSeen)
    {
        RosterOps::MarkSeen(&player, key, 0);
        SaveOps::Save(&player);
    }
    // The panel comes on before the refresh fills it. A tap on the character already shown skips
    // both.
    if (plan.Show)
    {
        RosterSetActive(DetailsPanel, true);
        Refresh();
    }
}

void CharacterSelectMenu::RefreshDetails()
{
    if (m_ShownKey.empty())
        return;
    const Player& player = RosterPlayer();
    const CharacterPrototype* prototype = RosterPrototype(m_ShownKey);
    const UpgradeCard* card = player.upgradeCards.Find(m_ShownKey);
    // Below, a card at level 0 counts as level 0 and not recruited, just like no card, but its
    // points still show as progress.
    const bool owned = card && card->level > 0;
    RosterSetText(NameLabel, RosterName(m_ShownKey));
    RosterSetText(SubtitleLabel, prototype ? LocalizedText::Get(prototype->Description) : std::string());
    RosterSetText(LevelLabel, MenuHelper::ReplaceInt(LocalizedText::Get(kLevelKey), "$level$", owned ? card->level : 0));
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>> stars;
    // Children without an image are passed over, so the row may hold other objects between its
    // stars.
    if (StarRow)
        for (int32_t i = 0; i < StarRow->get_childCount(); ++i)
            if (OrvanEngine::Ref<OrvanEngine::UI::Image> star = StarRow->GetChild(i)->get_gameObject()->GetComponent<OrvanEngine::UI::Image>())
                stars.push_back(star);
    MenuHelper::ShowIconStates(stars, owned ? card->level : 0, true);
    // The cards carry no character of their own, so there is no stat to show.
    if (StatLabel)
        StatLabel->get_gameObject()->SetActive(false);
    const CellState progress = DetailsProgressFor(player, m_ShownKey);
    RosterSetText(ProgressLabel, progress.ProgressText);
    RosterSetFill(ProgressFill, progress.Progress);
    // Read from the raw progress, not the clamped fill, so exactly 1 and anything above it count
    // as full. Exactly one of the two markers is on.
    RosterSetActive(NotFullMarker, progress.Progress < 1);
    RosterSetActive(FullMarker, progress.Progress >= 1);
    // Without a prototype there is no model to show, and one left from the character before must
    // not stay.
    if (prototype)
    {
        RefreshPerkRows(*prototype, owned, owned ? card->level : 0);
        ShowPreview(*prototype);
    }
    else
        HidePreview();
    Log("Roster details: " + RosterName(m_ShownKey) + " level " + std::to_string(owned ? card->level : 0) + " progress " + progress.ProgressText);
}

void CharacterSelectMenu::RefreshPerkRows(const CharacterPrototype& prototype, bool owned, int32_t level)
{
    const std::vector<LevelModifier>& perks = prototype.LevelModifiers.Entries;
    const OrvanEngine::Color locked = RosterColour(kLockedColour), white(1, 1, 1, 1);
    // The description's row and one per level perk; none without perks.
    const size_t shownRows = perks.empty() ? 0 : std::min(m_PerkRows.size(), perks.size() + 1);
    // Rows beyond the count are switched off, as they may still hold the perks of the character
    // shown before.
    MenuHelper::SetActiveCount(m_PerkRows, static_cast<int32_t>(shownRows));
    for (size_t i = 0; i < shownRows; ++i)
    {
        CharacterPerkRow& row = *m_PerkRows[i];
        bool reached = owned;
        if (i == 0)
            RosterSetText(row.Description, LocalizedText::Get(prototype.Description));
        else
        {
            const LevelModifier& perk = perks[i - 1];
            // Row 0 is the description, so row i shows perk i - 1. With a perk that unlocks at
            // level 4, a recruited character at 4 has it in white and one at 3 in the locked
            // colour; a character not recruited has none reached.
            reached = owned && level >= perk.UnlockLevel;
            RosterSetText(row.Description, RosterPerkText(perk.Perk));
        }
        const OrvanEngine::Color colour = reached ? white : locked;
        if (row.Icon)
            row.Icon->set_color(colour);
        if (row.Description)
            row.Description->set_color(colour);
        // Links a row to the one below. With 3 perks and enough rows, rows 0 to 2 have the
        // connector and row 3, the last, has none.
        RosterSetActive(row.Connector, i < perks.size());
    }
}

void CharacterSelectMenu::ShowPreview(const CharacterPrototype& prototype)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // Leaves before anything is touched when a piece is missing, so m_PreviewShown is not set for
    // a preview that never came up.
    if (!manager || !manager->get_CharacterPreview() || !PreviewImage)
        return;
    // The subject is given its prototype before the camera is pointed at it and switched on.
    manager->ShowPrototypePreview(prototype);
    const OrvanEngine::Ref<PreviewSubject>& subject = manager->get_PrototypePreviewSubject();
    const OrvanEngine::Ref<CharacterPreviewCamera>& camera = manager->get_CharacterPreview();
    camera->set_Subject(subject);
    CharacterView& view = Deref(Deref(subject).get_CharacterView());
    view.get_gameObject()->SetActive(true);
    view.SetVisible(true);
    Deref(camera->get_Camera()).set_enabled(true);
    PreviewImage->set_texture(camera->get_Texture());
    // The square picture keeps its shape: the strip shows its middle band.
    const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = SoftCast<OrvanEngine::RectTransform>(PreviewImage->get_transform());
    const OrvanEngine::Rect r = rect ? rect->get_rect() : OrvanEngine::Rect(0, 0, 1, 1);
    // A strip that has no size yet keeps its old uvRect, which also avoids a division by zero.
    if (r.width > 0 && r.height > 0)
    {
        const float aspect = r.width / r.height;
        // A strip 300 by 100 has aspect 3 and shows a third of the texture's height, starting at
        // (1 - 1/3) / 2, about 0.33. A tall one is cut at the sides in the same way.
        PreviewImage->set_uvRect(aspect >= 1 ? OrvanEngine::Rect(0, (1 - 1 / aspect) / 2, 1, 1 / aspect) : OrvanEngine::Rect((1 - aspect) / 2, 0, aspect, 1));
    }
    PreviewImage->set_enabled(true);
    m_PreviewShown = true;
    Log("Roster details: the preview shows " + prototype.Id + " (view kind " + std::to_string(view.get_Kind()) + ", model " + view.get_ModelKey() + ")");
}

void CharacterSelectMenu::HidePreview()
{
    // Several paths call this, some with no preview up; without the flag they would reach for the
    // shared camera for nothing.
    if (!m_PreviewShown)
        return;
    m_PreviewShown = false;
    if (PreviewImage)
        PreviewImage->set_enabled(false);
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return;
    const OrvanEngine::Ref<CharacterPreviewCamera>& camera = manager->get_CharacterPreview();
    // Only while the camera still draws this screen's subject: another screen may have taken it.
    if (camera && camera->get_Subject() == manager->get_PrototypePreviewSubject() && camera->get_Camera())
        camera->get_Camera()->set_enabled(false);
    // The view belongs to the prototype subject, so it goes off even when the camera has moved on
    // to another one.
    if (const OrvanEngine::Ref<PreviewSubject>& subject = manager->get_PrototypePreviewSubject())
        if (subject->get_CharacterView())
            subject->get_CharacterView()->get_gameObject()->SetActive(false);
}

void CharacterSelectMenu::OnClearSelectionClicked()
{
    Player& player = RosterPlayer();
    // The button may still be clicked after the selection has gone; there is then nothing to
    // change or save.
    if (!player.upgradeCards.HasSelection())
        return;
    Log("Roster: selection cleared");
    // An empty key stands for no selection.
    HeroOps::Select(&player, std::string());
    SaveOps::Save(&player);
    RefreshClearButton();
}

void CharacterSelectMenu::OnCloseDetailsClicked()
{
    if (m_ShownKey.empty())
        return;
    // Panel and preview are switched off here because RefreshDetails does nothing once the key is
    // empty.
    RosterSetActive(DetailsPanel, false);
    HidePreview();
    // Cleared before the refresh, which then drops the cell's highlight and brings the hint back.
    // The player's selection is not touched.
    m_ShownKey.clear();
    Refresh();
}
} // namespace Game
