/*
 * Shows the runestone collection as a grid and one runestone in a window of its own. Rows turns
 * the catalogue into grid rows, and Rebuild fills them with pooled icon cells holding the player's
 * state; a tap on a cell opens the single window with that cell's key. There ActionFor decides
 * from the player's state what the button offers, and both drawing and clicking ask it. Both menus
 * listen to runestone events while enabled or open, and their cells and rows are reused, so each
 * fill has to overwrite or reset what the last one left.
 */
#include "Game/Heroes/RunestoneMenus.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// A label missing from the prefab is skipped, so callers need no check of their own.
void StoneSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void StoneSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool on)
{
    if (object)
        object->SetActive(on);
}

Player& StonePlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }

// Slot i of a row: four equal columns, the section cell in the first.
void StonePlace(const OrvanEngine::Ref<OrvanEngine::Transform>& transform, int32_t slot)
{
    // Anything without a rect transform keeps the placement it has.
    auto rect = SoftCast<OrvanEngine::RectTransform>(transform);
    if (!rect)
        return;
    // One column more than there are stones, for the section cell. Slot 2 of four columns spans
    // the anchors 0.5 to 0.75.
    const float w = 1.0f / static_cast<float>(UpgradeListMenu::kStonesPerRow + 1);
    rect->set_anchorMin(OrvanEngine::Vector2(w * static_cast<float>(slot), 0));
    rect->set_anchorMax(OrvanEngine::Vector2(w * static_cast<float>(slot + 1), 1));
    rect->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    // With no extra size and no offset the rect fills its column exactly, at any row width.
    rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
    rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
}

// What the runestone's perk does, its value highlighted, as one entry of the effect table. A socketed
// stone adds its perk's value unchanged by the stone's level, so no extra is shown.
std::string StonePerkText(const RunestoneDefinition& definition) { return definition.Perk ? MenuHelper::FormatEffectEntry(*definition.Perk, true, 0.0f) : std::string(); }

// Throws when the prefab or its component is missing, so callers use the result without a null
// check.
template <class T>
OrvanEngine::Ref<T> StoneCopy(const char* path)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> copy = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(path);
    OrvanEngine::Ref<T> component = copy ? copy->GetComponent<T>() : nullptr;
    if (!component)
        ThrowNullReference("The runestone prefab " + std::string(path) + " is missing");
    return component;
}
} // namespace

// ---- The icon cell -----------------------------------------------------------------------

void IconCell::Awake()
{
    if (Button)
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &IconCell::OnClicked));
}

// Also serves to blank a cell: ReleaseCells passes a default record and no callback.
void IconCell::Setup(const Data& data, Callback callback)
{
    m_Data = data;
    m_Callback = std::move(callback);
    StoneSetText(Title, data.Title);
    // Zero, as for a stone not owned, gives an empty label and not a "0".
    StoneSetText(Number, data.Number > 0 ? std::to_string(data.Number) : std::string());
    if (Button)
        Button->set_interactable(data.Tappable);
    const OrvanEngine::Ref<OrvanEngine::Material> disabled = data.LockedLook ? Ui::ServiceRegistry::get_DisabledMaterial() : nullptr;
    if (Icon)
    {
        // Material and colour are both set in either case, so a cell once drawn as locked comes
        // back to normal when reused.
        Icon->set_material(disabled);
        Icon->set_color(data.LockedLook ? UiConstants::DisabledIconColor : OrvanEngine::Color(1, 1, 1, 1));
    }
}

void IconCell::OnClicked()
{
    // A cell without a callback, such as a blanked one, ignores the click.
    if (m_Callback)
        m_Callback(*this);
}

// ---- The collection ----------------------------------------------------------------------

std::string UpgradeListMenu::StoneTitle(const std::string& key) { return TextUtils::ToUpper(LocalizedText::Get("runestone." + key + ".name")); }

std::string UpgradeListMenu::GroupTitle(int32_t group)
{
    // The group number is an UnlockId kept as an integer; its text form completes the localization
    // key.
    return TextUtils::ToUpper(LocalizedText::Get("runestones.group." + EnumText(static_cast<UnlockId>(group))));
}

std::vector<UpgradeListMenu::Row> UpgradeListMenu::Rows()
{
    // Two lists in step: stones[g] holds the keys of groups[g]. Groups come in the order the
    // catalogue first names them, and keys keep the catalogue's order within their group.
    std::vector<int32_t> groups;
    std::vector<std::vector<std::string>> stones;
    for (const auto& [key, definition] : RunestoneCatalog::Definitions())
    {
        const int32_t group = static_cast<int32_t>(definition.Unlock);
        auto it = std::find(groups.begin(), groups.end(), group);
        if (it == groups.end())
        {
            groups.push_back(group);
            stones.emplace_back();
            // Looked up afresh, because push_back may have moved the storage and left the old
            // iterator invalid.
            it = groups.end() - 1;
        }
        stones[static_cast<size_t>(it - groups.begin())].push_back(key);
    }
    std::vector<Row> rows;
    // A row holds stones of one group only. With three to a row, a group of seven gives rows of 3,
    // 3 and 1, and the next group starts a new row.
    for (size_t g = 0; g < groups.size(); ++g)
        for (size_t i = 0; i < stones[g].size(); i += kStonesPerRow)
        {
            Row row{groups[g], {}};
            for (size_t k = i; k < stones[g].size() && k < i + kStonesPerRow; ++k)
                row.Stones.push_back(stones[g][k]);
            rows.push_back(std::move(row));
        }
    return rows;
}

void UpgradeListMenu::OnAwake()
{
    // One grid row and one section cell are made for each catalogue row and kept for the menu's
    // life. m_Rows[r] and m_Sections[r] belong together, and Rebuild and ReleaseCells count on the
    // two lists being equally long.
    const size_t count = Rows().size();
    for (size_t r = 0; r < count; ++r)
    {
        OrvanEngine::Ref<RunestoneGridRow> row = StoneCopy<RunestoneGridRow>(kRowPrefab);
        row->get_transform()->SetParent(get_transform(), false);
        row->get_gameObject()->SetActive(false);
        m_Rows.push_back(row);
        OrvanEngine::Ref<RunestoneSectionCell> section = StoneCopy<RunestoneSectionCell>(kSectionPrefab);
        section->get_transform()->SetParent(get_transform(), false);
        section->get_gameObject()->SetActive(false);
        m_Sections.push_back(section);
    }
}

void UpgradeListMenu::OnEnable() { Subscribe(true); }
void UpgradeListMenu::OnDisable() { Subscribe(false); }

// May be called repeatedly with the same value: enabling and opening both ask for the
// subscription, disabling and closing both end it, and m_Subscribed lets only a real change
// through. Without an events service the flag stays as it was, so a later call can still do the
// work.
void UpgradeListMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const OrvanEngine::Ref<UpgradeListMenu> self = OrvanEngine::RefTo(this);
    // The handlers are bound anew on each call, so removal relies on two handlers for the same
    // object and method counting as equal.
    const auto acquired = GameEvent080Handler::Bind<&UpgradeListMenu::OnAcquired>(self);
    const auto piece = GameEvent082Handler::Bind<&UpgradeListMenu::OnPieceAdded>(self);
    const auto levelled = GameEvent083Handler::Bind<&UpgradeListMenu::OnLevelledUp>(self);
    if (on)
    {
        events->add_RunestoneAcquired(acquired);
        events->add_RunestonePieceAdded(piece);
        events->add_RunestoneLevelledUp(levelled);
    }
    else
    {
        events->remove_RunestoneAcquired(acquired);
        events->remove_RunestonePieceAdded(piece);
        events->remove_RunestoneLevelledUp(levelled);
    }
    m_Subscribed = on;
}

void UpgradeListMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    Subscribe(true);
    Rebuild();
}

void UpgradeListMenu::OnClosed()
{
    // Cells go back to the shared pool at closing, not just when the menu is next rebuilt.
    ReleaseCells();
    Subscribe(false);
}

void UpgradeListMenu::Rebuild()
{
    // The title belongs to the window around this content, and is set only if the opener is a
    // canvas menu.
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), std::string(), std::string());
    // A rebuild of an open menu would otherwise add a second set of cells to the rows.
    ReleaseCells();
    const RunestoneCollection& stones = StonePlayer().runestones;
    const std::vector<Row> rows = Rows();
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::UpgradeCellPool);
    std::string line = "Runestones:";
    // Rows made at wake-up; a catalogue grown since has no row for the rest.
    for (size_t r = 0; r < rows.size() && r < m_Rows.size(); ++r)
    {
        RunestoneGridRow& row = *m_Rows[r];
        if (row.Background)
        {
            // Shades every second row: row 0 is plain, row 1 shaded, row 2 plain again.
            row.Background->set_enabled(r % 2 == 1);
            row.Background->set_color(OrvanEngine::Color(kLightRow[0], kLightRow[1], kLightRow[2], kLightRow[3]));
        }
        row.get_transform()->SetParent(GridContent ? OrvanEngine::Ref<OrvanEngine::Transform>(GridContent.Get()) : get_transform(), false);
        if (auto rect = SoftCast<OrvanEngine::RectTransform>(row.get_transform()))
        {
            // Stretched across the parent's width and hung from its top edge, so the offset below
            // is simply the row's index times the height: row 2 starts two row heights down.
            rect->set_anchorMin(OrvanEngine::Vector2(0, 1));
            rect->set_anchorMax(OrvanEngine::Vector2(1, 1));
            rect->set_pivot(OrvanEngine::Vector2(0.5f, 1));
            rect->set_sizeDelta(OrvanEngine::Vector2(0, kRowHeight));
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, -kRowHeight * static_cast<float>(r)));
        }
        row.get_gameObject()->SetActive(true);
        // Section and stones share one parent, as StonePlace works in fractions of that parent's
        // width.
        const OrvanEngine::Ref<OrvanEngine::Transform> container =
            row.CellContainer ? OrvanEngine::Ref<OrvanEngine::Transform>(row.CellContainer.Get()) : row.get_transform();
        RunestoneSectionCell& section = *m_Sections[r];
        // Each row carries its group's title, so a group that runs over three rows shows it three
        // times.
        StoneSetText(section.Title, GroupTitle(rows[r].Group));
        section.get_transform()->SetParent(container, false);
        StonePlace(section.get_transform(), 0);
        section.get_gameObject()->SetActive(true);
        line += std::string(r == 0 ? " " : " | ") + GroupTitle(rows[r].Group) + ":";
        for (size_t s = 0; s < rows[r].Stones.size(); ++s)
        {
            const std::string& key = rows[r].Stones[s];
            IconCell::Data data;
            data.Key = key;
            data.Title = StoneTitle(key);
            // Two questions are asked of the collection. A stone it contains but the player does
            // not own yet is drawn without a number and without the locked look, and logged as "to
            // come"; one it does not contain is locked.
            const Runestone* owned = stones.FindOwned(key);
            data.Number = owned ? owned->level : 0;
            data.LockedLook = !stones.Contains(key);
            OrvanEngine::Ref<OrvanEngine::GameObject> go = pool ? pool->Get() : nullptr;
            // A bundle whose pool makes other cells: that cell goes back, the prefab serves.
            if (go && !go->GetComponent<IconCell>())
            {
                pool->Release(go);
                go = nullptr;
            }
            if (!go)
                go = StoneCopy<IconCell>(kCellPrefab)->get_gameObject();
            const OrvanEngine::Ref<IconCell> cell = go->GetComponent<IconCell>();
            go->get_transform()->SetParent(container, false);
            // Slot 0 is taken by the section cell, so the first stone goes to slot 1.
            StonePlace(go->get_transform(), static_cast<int32_t>(s) + 1);
            cell->Setup(data, &UpgradeListMenu::OnCellClicked);
            m_Cells.push_back(cell);
            go->SetActive(true);
            line += " " + key + (data.LockedLook ? " (locked)" : owned ? " " + std::to_string(owned->level) : std::string(" (to come)"));
        }
    }
    Log(line);
}

// Does no harm when nothing is shown: the rows are parked again and the cell loop has nothing to
// do. OnClosed and each Rebuild can therefore both call it.
void UpgradeListMenu::ReleaseCells()
{
    for (size_t r = 0; r < m_Rows.size(); ++r)
    {
        // Rebuild may have moved the rows under the grid content and the sections into the rows;
        // both come back under the menu, hidden, to be placed anew.
        m_Rows[r]->get_transform()->SetParent(get_transform(), false);
        m_Rows[r]->get_gameObject()->SetActive(false);
        m_Sections[r]->get_transform()->SetParent(get_transform(), false);
        m_Sections[r]->get_gameObject()->SetActive(false);
    }
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::UpgradeCellPool);
    while (!m_Cells.empty())
    {
        const OrvanEngine::Ref<IconCell> cell = m_Cells.back();
        m_Cells.pop_back();
        // Blanked before it leaves, so a pooled cell keeps neither the key nor the callback of
        // this menu.
        cell->Setup(IconCell::Data{}, nullptr);
        if (pool)
            pool->Release(cell->get_gameObject());
        else
            OrvanEngine::Object::Destroy(cell->get_gameObject());
    }
}

void UpgradeListMenu::OnCellClicked(IconCell& cell)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // A tap during a busy moment is dropped, not kept for later.
    if (!manager || manager->get_IsBusy())
        return;
    // The key travels to UpgradeMenu in its own parameter type, the only one its OnOpened accepts.
    auto parameters = OrvanEngine::New<UpgradeMenu::InputParameters>();
    parameters->Key = cell.get_Data().Key;
    Log("Runestones: opens " + parameters->Key);
    manager->OpenMenu(kStoneWindow, kStoneContent, parameters);
}

// ---- One runestone -------------------------------------------------------------------------

UpgradeMenu::Action UpgradeMenu::ActionFor(const Player& player, const std::string& key)
{
    // The tests run from the strongest reason to the weakest, and the first that holds decides.
    // The result depends only on the player and the catalogue, so drawing and clicking reach the
    // same answer from the same state.
    const RunestoneCollection& stones = player.runestones;
    const Runestone* owned = stones.FindOwned(key);
    // One still to come (a queued reward) is known but has nothing to act on yet.
    if (!owned || !RunestoneCatalog::Contains(key))
        return Action::Hidden;
    // Asked before the level, so a stone not yet enabled offers its unlock whatever its level or
    // copies.
    if (!owned->enabled)
        return Action::Unlock;
    if (owned->get_IsMaxLevel())
        return Action::Max;
    // Both answers show the button; only LevelUp lets it be pressed.
    return owned->get_CanLevelUp() ? Action::LevelUp : Action::LevelUpUnaffordable;
}

void UpgradeMenu::OnAwake()
{
    if (ActionButton)
        ActionButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &UpgradeMenu::OnActionClicked));
}

void UpgradeMenu::OnEnable() { Subscribe(true); }
void UpgradeMenu::OnDisable() { Subscribe(false); }

void UpgradeMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // The same guard as in the collection: a repeated call would add each handler twice.
    if (!events || on == m_Subscribed)
        return;
    const OrvanEngine::Ref<UpgradeMenu> self = OrvanEngine::RefTo(this);
    // Activation and levelling share OnChanged, while a new piece goes to OnPieceAdded, which
    // first looks at whose piece it is.
    const auto activated = GameEvent081Handler::Bind<&UpgradeMenu::OnChanged>(self);
    const auto levelled = GameEvent083Handler::Bind<&UpgradeMenu::OnChanged>(self);
    const auto piece = GameEvent082Handler::Bind<&UpgradeMenu::OnPieceAdded>(self);
    if (on)
    {
        events->add_RunestoneActivated(activated);
        events->add_RunestoneLevelledUp(levelled);
        events->add_RunestonePieceAdded(piece);
    }
    else
    {
        events->remove_RunestoneActivated(activated);
        events->remove_RunestoneLevelledUp(levelled);
        events->remove_RunestonePieceAdded(piece);
    }
    m_Subscribed = on;
}

void UpgradeMenu::OnPieceAdded(Player*, Runestone* stone)
{
    // Pieces of other runestones do not change this screen, so they cause no redraw.
    if (stone && stone->id && *stone->id == m_ShownKey)
        Refresh();
}

void UpgradeMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Opened without parameters it shows no runestone; parameters of another type are refused.
    m_ShownKey.clear();
    if (parameters)
    {
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        // Thrown with the old key already cleared and before this opening subscribes, marks or
        // redraws anything.
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        m_ShownKey = boxed->Key;
    }
    Subscribe(true);
    // Without a key there is nothing to warn about or to mark as seen.
    if (m_ShownKey.empty())
        ;
    else if (!RunestoneCatalog::Contains(m_ShownKey))
        LogWarning("Runestone screen: the runestone " + m_ShownKey + " has no definition");
    else if (Runestone* owned = StonePlayer().runestones.FindOwned(m_ShownKey))
        UpgradeOps::MarkSeen(owned);
    // Reached for an undefined key as well; ActionFor answers Hidden for it, so no button is
    // offered.
    Refresh();
}

// Draws the whole screen from the player's present state and keeps nothing between calls, so any
// event may trigger it. The action found at the top decides which parts are visible and whether
// the button can be pressed.
void UpgradeMenu::OnRefresh()
{
    const Player& player = StonePlayer();
    const RunestoneDefinition* definition = RunestoneCatalog::FindEntry(m_ShownKey);
    const Action action = ActionFor(player, m_ShownKey);
    const Runestone* owned = player.runestones.FindOwned(m_ShownKey);
    StoneSetText(TitleLabel, definition ? UpgradeListMenu::StoneTitle(m_ShownKey) : TextUtils::ToUpper(LocalizedText::Get(kUnknownKey)));
    StoneSetText(EffectText, definition ? StonePerkText(*definition) : std::string());
    const bool shown = action != Action::Hidden;
    if (LevelLabel)
        LevelLabel->set_enabled(shown);
    // A stone still to be unlocked shows its button but no progress.
    StoneSetActive(ProgressGroup, shown && action != Action::Unlock);
    if (ActionButton)
        ActionButton->get_gameObject()->SetActive(shown);
    std::string line = "Runestone screen: " + m_ShownKey;
    // ActionFor gives Hidden for a stone not owned, so shown already implies an owned one; the
    // pointer is still tested before its use.
    if (shown && owned)
    {
        const bool unlocked = action != Action::Unlock;
        StoneSetText(LevelLabel, unlocked ? MenuHelper::ReplaceInt(LocalizedText::Get(kLevelKey), "$level$", owned->level) : std::string());
        StoneSetText(ActionLabel, TextUtils::ToUpper(LocalizedText::Get(unlocked ? kLevelUpKey : kUnlockKey)));
        const std::string copies = std::to_string(owned->get_ExperienceIntoLevel()) + kSeparator + std::to_string(owned->get_ExperienceForNextLevel());
        StoneSetText(ProgressLabel, copies);
        // The bar grows by its right anchor: progress 0.4 puts the anchor at 0.4 of the parent's
        // width, and the height stays as it was.
        if (ProgressFill)
            ProgressFill->set_anchorMax(OrvanEngine::Vector2(owned->get_Progress(), ProgressFill->get_anchorMax().y));
        line += unlocked ? " level " + std::to_string(owned->level) + " " + copies : " locked";
    }
    else
        line += " unknown";
    // At the top level, or with too few copies, the button stays visible but is disabled and drawn
    // with the disabled material.
    const bool interactable = action == Action::Unlock || action == Action::LevelUp;
    if (ActionButton)
        ActionButton->set_interactable(interactable);
    if (ActionGraphic)
        ActionGraphic->set_material(interactable ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
    line += shown ? std::string(interactable ? ", button on" : ", button off") : std::string(", no button");
    Log(line);
}

void UpgradeMenu::OnActionClicked()
{
    // The state is read again at the click, so a button drawn before a change cannot start an
    // action that no longer applies.
    Player& player = StonePlayer();
    Runestone* owned = player.runestones.FindOwned(m_ShownKey);
    switch (ActionFor(player, m_ShownKey))
    {
    case Action::Unlock:
        Log("Runestone screen: unlock " + m_ShownKey);
        // The owned stone is not null here or in the next case, since ActionFor returns neither
        // action without one. No redraw is asked for: the menu listens for the activation and
        // level-up events.
        RunestoneOps::Activate(this, owned);
        break;
    case Action::LevelUp:
        Log("Runestone screen: level up " + m_ShownKey);
        RunestoneOps::LevelUp(this, owned);
        break;
    default:
        // Leaves before the save, as nothing was changed.
        return;
    }
    SaveOps::Save(&player);
}
} // namespace Game
