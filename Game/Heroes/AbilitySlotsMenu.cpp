/*
 * Drives the window in which the active hero's abilities are listed as toggle cells and dragged
 * onto equip slots. Opened subscribes to the game events and fills the window from the hero,
 * Closed undoes both, and in between OnUpdate turns the request flags into one rebuild or one
 * details refresh. Cells and slots hold only a weak link to the menu and report drags, drops and
 * taps to it; the menu's dragged cell is the state they share during a drag. Cells are borrowed
 * from two pools and must go back through ClearCells before the lists are filled again. The
 * details panel is worked out afresh from the toggled cell, the hero and the player's souls each
 * time it is refreshed.
 */
#include "Game/Heroes/AbilitySlotsMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/KeyedGameObjectFactories.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Heroes/AbilityEquipPopup.h"
#include "Game/Heroes/AbilityRevealWindow.h"
#include "Game/Heroes/RunestoneCell.h"
#include "Game/Heroes/SkillListMenu.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
constexpr const char* kSlotIconSheet = "HudSheet";
constexpr const char* kHeaderKey = "abilities.slots.header";
constexpr const char* kSeparator = " / ";
constexpr const char* kCooldownKey = "abilities.slots.cooldown";
constexpr const char* kLevelKey = "abilities.slots.level";
constexpr const char* kNextLevelKey = "abilities.slots.nextLevel";
constexpr const char* kNeedsLevelKey = "abilities.slots.needsLevel";
constexpr const char* kUnlocksKey = "abilities.slots.unlocks";
constexpr const char* kHighestKey = "abilities.slots.highest";

// Null both when there is no game and when the game has no player yet, so callers test one
// pointer.
Player* SlotsPlayerOrNone()
{
    IGameModel* game = ServiceRegistry::get_Game();
    return game ? game->get_Player() : nullptr;
}

// Id 0 means no ability and gives null without a lookup. An id the table lacks also gives null,
// because ContainsKey is asked before Get.
const SkillDefinition* SlotsDefinition(int32_t ability)
{
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    if (ability == 0 || !table || !table->ContainsKey(static_cast<SkillKind>(ability)))
        return nullptr;
    return &table->Get(static_cast<SkillKind>(ability));
}

// An ability without a definition reads "-", so log lines and name labels still show that
// something stands there.
std::string SlotsAbilityName(int32_t ability)
{
    const SkillDefinition* definition = SlotsDefinition(ability);
    return definition ? TextUtils::ToUpper(LocalizedText::Get(definition->Text1)) : std::string("-");
}

// A label the prefab leaves unassigned is skipped, so callers can write to optional labels without
// testing them.
void SlotsText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

std::string LabelText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label) { return label ? OrvanEngine::ToUTF8(label->get_text()) : std::string(); }

// Each pass works on the result of the one before. With level 3 and max 10, "$level$" becomes 3
// first and "$max$" becomes 10 in the text that leaves.
std::string WithValues(const char* key, std::initializer_list<std::pair<const char*, std::string>> values)
{
    std::string text = LocalizedText::Get(key);
    for (const auto& [name, value] : values)
        text = MenuHelper::Replace(text, name, value);
    return text;
}

// The sheet is loaded on first need and then reused. Without a sprite cache the answer is null,
// and the caller's image simply gets no sprite.
OrvanEngine::Ref<OrvanEngine::Sprite> AbilitySprite(const SkillDefinition& definition)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (!cache)
        return nullptr;
    if (!cache->IsSheetLoaded(kSlotIconSheet))
        cache->LoadSheet(kSlotIconSheet);
    return cache->GetLoadedSprite(kSlotIconSheet, definition.Text4);
}

// No menu manager counts as not moving, so taps and drops still work without one.
bool MenuMoving()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return manager && manager->get_IsBusy();
}
} // namespace

// ---- Slot item -----------------------------------------------------------------------------

void AbilitySlotItem::Awake()
{
    OnAwake();
    SlotsText(NameText, std::string());
}

// The index is zero-based and is also the ability kind the slot holds; the player sees it plus
// one, so slot 0 reads "1". The icon starts switched off because the slot has no ability until
// ShowAbility runs.
void AbilitySlotItem::Setup(const OrvanEngine::Ref<AbilitySlotsMenu>& menu, int32_t index)
{
    m_Menu = menu;
    m_Index = index;
    SlotsText(NumberText, std::to_string(index + 1));
    if (dropIcon)
    {
        dropIcon->set_overrideSprite(nullptr);
        dropIcon->set_enabled(false);
    }
    if (frameGraphic)
        frameGraphic->set_color(normalColour);
}

void AbilitySlotItem::ShowAbility(int32_t ability)
{
    const SkillDefinition* definition = SlotsDefinition(ability);
    // An id without a definition is stored as 0, so taps and PlaceSlotCells treat the slot as
    // empty.
    m_Ability = definition ? ability : 0;
    if (dropIcon)
    {
        // A picture left by ShowDropped covers the normal sprite, so the override has to go first
        // or the new ability's icon would stay hidden behind the last drop.
        dropIcon->set_overrideSprite(nullptr);
        dropIcon->set_sprite(definition ? AbilitySprite(*definition) : nullptr);
        dropIcon->set_enabled(definition != nullptr);
    }
    SlotsText(NameText, definition ? SlotsAbilityName(ability) : std::string());
}

// Accepts only the object of the cell the menu has recorded as dragged. If the menu is gone, or
// nothing is being dragged, the answer is no.
bool AbilitySlotItem::CanAccept(const OrvanEngine::Ref<OrvanEngine::GameObject>& dragged)
{
    const OrvanEngine::Ref<AbilitySlotsMenu> menu = m_Menu.Lock();
    const OrvanEngine::Ref<AbilityToggleCell> cell = menu ? menu->get_DraggedCell() : OrvanEngine::Ref<AbilityToggleCell>();
    return cell && dragged && cell->get_gameObject() == dragged;
}

OrvanEngine::Ref<OrvanEngine::Sprite> AbilitySlotItem::PictureOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& dragged)
{
    if (!CanAccept(dragged))
        return nullptr;
    // CanAccept has just shown that the menu and its dragged cell exist, so neither is tested
    // again here.
    const OrvanEngine::Ref<AbilityToggleCell> cell = m_Menu.Lock()->get_DraggedCell();
    return cell->Icon ? cell->Icon->get_sprite() : OrvanEngine::Ref<OrvanEngine::Sprite>();
}

// Shows a picture over the slot's own icon without changing the ability it holds. Null takes the
// cover away: a slot with an ability shows its own icon again, and an empty one switches its image
// off.
void AbilitySlotItem::ShowDropped(const OrvanEngine::Ref<OrvanEngine::Sprite>& picture)
{
    if (!dropIcon)
        return;
    dropIcon->set_overrideSprite(picture);
    dropIcon->set_enabled(picture || m_Ability != 0);
}

void AbilitySlotItem::OnEnterHook(const OrvanEngine::Ref<OrvanEngine::GameObject>& dragged)
{
    // The frame's colour tells whether the slot was really lit, so a refused drag leaves no log
    // line.
    if (frameGraphic && frameGraphic->get_color() == highlightColour && CanAccept(dragged))
        Log("Ability slots: slot " + std::to_string(m_Index) + " lit for " + SlotsAbilityName(m_Menu.Lock()->get_DraggedCell()->get_Ability()));
}

// The dropped object is not passed on, since the menu works from its own dragged cell. The drop
// must therefore arrive before OnDragEnded clears that cell.
void AbilitySlotItem::OnDroppedHook(const OrvanEngine::Ref<OrvanEngine::GameObject>&)
{
    if (const OrvanEngine::Ref<AbilitySlotsMenu> menu = m_Menu.Lock())
        menu->OnCellDropped(*this);
}

void AbilitySlotItem::OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    if (const OrvanEngine::Ref<AbilitySlotsMenu> menu = m_Menu.Lock())
        menu->OnSlotTapped(m_Index, m_Ability);
}

// ---- Ability cell --------------------------------------------------------------------------

OrvanEngine::Color AbilityToggleCell::LockedColour() { return OrvanEngine::Color(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 128 / 255.0f); }

// The prefab's size is kept because Populate sets the cell's size delta to zero; ResetOnDisable
// puts this one back before the cell is reused.
void AbilityToggleCell::Awake()
{
    m_Rect = SoftCast<OrvanEngine::RectTransform>(get_transform());
    if (m_Rect)
        m_SavedSize = m_Rect->get_sizeDelta();
}

void AbilityToggleCell::Setup(const OrvanEngine::Ref<AbilitySlotsMenu>& menu, int32_t heroLevel, int32_t ability, int32_t level)
{
    m_Menu = menu;
    m_Ability = ability;
    const SkillDefinition* definition = SlotsDefinition(ability);
    const int32_t unlock = definition ? definition->UnlockThreshold : 0;
    // Reaching the unlock level is enough: with an unlock level of 5, a hero of level 4 sees the
    // cell locked and one of level 5 sees it open. Without a definition the threshold is 0.
    m_Locked = heroLevel < unlock;
    if (Icon)
    {
        Icon->set_sprite(definition ? AbilitySprite(*definition) : nullptr);
        Icon->set_enabled(definition != nullptr);
    }
    SlotsText(NameText, SlotsAbilityName(ability));
    SlotsText(LevelText, m_Locked ? WithValues(kUnlocksKey, {{"$level$", std::to_string(unlock)}})
                                  : WithValues(kLevelKey, {{"$level$", std::to_string(level)}, {"$max$", std::to_string(BalanceConfig::GetMaxAbilityLevel())}}));
    if (Toggle)
    {
        // The colour block is a copy, so the new normal colour takes effect only once the whole
        // block is set back.
        OrvanEngine::UI::ColorBlock colours = Toggle->get_colors();
        colours.set_normalColor(m_Locked ? LockedColour() : OrvanEngine::Color(1, 1, 1, 1));
        Toggle->set_colors(colours);
    }
}

// One drag at a time: while the menu has a dragged cell, a second finger cannot start another.
// Locked abilities cannot be dragged at all.
bool AbilityToggleCell::CanDrag() {
    const OrvanEngine::Ref<AbilitySlotsMenu> menu = m_Menu.Lock();
    return menu && !menu->get_DraggedCell() && !m_Locked;
}

void AbilityToggleCell::OnDragStarted(const OrvanEngine::Ref<OrvanEngine::GameObject>&)
{
    if (const OrvanEngine::Ref<AbilitySlotsMenu> menu = m_Menu.Lock())
        menu->set_DraggedCell(OrvanEngine::RefTo(this));
    Log("Ability slots: dragging " + SlotsAbilityName(m_Ability));
}

void AbilityToggleCell::OnDragEnded(const OrvanEngine::Ref<OrvanEngine::GameObject>&)
{
    // Only the cell recorded as dragged may clear the record, so a late end from another cell does
    // not cancel the current drag.
    if (const OrvanEngine::Ref<AbilitySlotsMenu> menu = m_Menu.Lock(); menu && menu->get_DraggedCell().Get() == this)
        menu->set_DraggedCell(nullptr);
}

// The state is taken at the press because the tap itself may turn the toggle on before the click
// arrives. A cell that was off at the press is on by the click, but wasOn is false and nothing is
// offered; on the next tap both are true.
void AbilityToggleCell::OnPointerDown(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&) { m_OnAtPress = Toggle && Toggle->get_isOn(); }

void AbilityToggleCell::OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    // Only a tap on the cell already toggled offers it; the first tap toggles it.
    const bool wasOn = m_OnAtPress;
    // Cleared at once, so one press counts for one click at most.
    m_OnAtPress = false;
    const OrvanEngine::Ref<AbilitySlotsMenu> menu = m_Menu.Lock();
    if (wasOn && menu && Toggle && Toggle->get_isOn())
        menu->OnToggledCellTapped(*this);
}

// Brings the cell back to a neutral state before reuse. Clearing the menu link also makes a drag
// end or click that arrives afterwards do nothing.
void AbilityToggleCell::ResetOnDisable()
{
    if (Toggle)
    {
        // The group and the listeners go before the toggle is turned off, and the second false
        // suppresses the callback. In another order, returning a cell to the pool could look like
        // the player changing the selection.
        Toggle->set_group(nullptr);
        Toggle->onValueChanged->RemoveAllListeners();
        Toggle->Set(false, false);
    }
    if (m_Rect)
        m_Rect->set_sizeDelta(m_SavedSize);
    StopAllCoroutines();
    m_Menu = nullptr;
    m_Ability = 0;
    m_Locked = false;
    m_OnAtPress = false;
}

// ---- Cell factory --------------------------------------------------------------------------

OrvanEngine::Ref<OrvanEngine::GameObject> AbilityToggleCellFactory::Create()
{
    // The parent is read at each creation, so a new cell always goes under the current persistent
    // root.
    m_Factory.Parent = Core::ServiceRegistry::get_PersistentRoot();
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = Core::CreateWith<AbilityToggleCell>(m_Factory, "The ability cell prefab " + m_Factory.Path, "ability cell")->get_gameObject();
    // Cells wait inactive; Populate switches them on after it has placed and set them up.
    go->SetActive(false);
    return go;
}

// The shared way back for a used cell: reset, deactivate, then move under the persistent root so
// that it does not go down with the window. Without a root it stays under its old parent.
void AbilityToggleCellFactory::Park(const OrvanEngine::Ref<OrvanEngine::GameObject>& item)
{
    if (!item)
        return;
    if (const OrvanEngine::Ref<AbilityToggleCell> cell = item->GetComponent<AbilityToggleCell>())
        cell->ResetOnDisable();
    item->SetActive(false);
    if (const OrvanEngine::Ref<OrvanEngine::Transform> root = Core::ServiceRegistry::get_PersistentRoot())
        item->get_transform()->SetParent(root, true);
}

void AbilityToggleCellFactory::Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& item)
{
    if (item)
        OrvanEngine::Object::Destroy(item);
}

// ---- The window ----------------------------------------------------------------------------

int32_t AbilitySlotsMenu::KindOf(int32_t ability)
{
    if (ability == 0)
        return -1;
    const std::vector<std::pair<int32_t, int32_t>> pairs = SkillListMenu::AbilityPairs();
    for (size_t k = 0; k < pairs.size(); ++k)
        if (pairs[k].first == ability || pairs[k].second == ability)
            return static_cast<int32_t>(k);
    return -1;
}

// The first equipped id of the kind wins, in the order of the hero's list. Zeros in that list are
// empty places and are skipped; 0 as the answer means nothing of this kind is equipped.
int32_t AbilitySlotsMenu::EquippedOfKind(const Character& hero, int32_t kind)
{
    if (kind < 0)
        return 0;
    for (int32_t id : hero.AbilityIds)
        if (id != 0 && KindOf(id) == kind)
            return id;
    return 0;
}

// Decides the panel's texts and the upgrade offer from plain numbers, without touching the window;
// RefreshDetails and OnUpgradePressed both use it, so the offer shown and the offer paid follow
// one rule. With unlock level 3 and highest level 10, an ability at level 4 and a hero at level 6
// give an upgrade to level 5. At ability level 6 the same hero is told that level 7 is needed, and
// a hero at level 2 sees only the unlock level.
AbilityDetails AbilitySlotsMenu::DetailsFor(int32_t unlockLevel, int32_t level, int32_t heroLevel, int32_t maxLevel, double souls)
{
    AbilityDetails d;
    const std::string levelText = WithValues(kLevelKey, {{"$level$", std::to_string(level)}, {"$max$", std::to_string(maxLevel)}});
    if (heroLevel >= unlockLevel && level < maxLevel)
    {
        d.Level = levelText;
        d.NextLevel = LocalizedText::Get(kNextLevelKey);
        if (level < heroLevel)
        {
            d.ShowUpgrade = true;
            d.Price = static_cast<int32_t>(BalanceConfig::GetAbilityLevelCost(level + 1));
            // Having exactly the price is enough. An infinite balance would pass the comparison
            // alone, so a value that is not finite counts as unable to pay.
            d.Affordable = std::isfinite(souls) && souls >= d.Price;
        }
        else
            d.Requirement = WithValues(kNeedsLevelKey, {{"$level$", std::to_string(level + 1)}});
    }
    else if (level < maxLevel)
        d.Requirement = WithValues(kUnlocksKey, {{"$level$", std::to_string(unlockLevel)}});
    else
    {
        d.Level = levelText;
        d.Requirement = LocalizedText::Get(kHighestKey);
    }
    return d;
}

// Slots are numbered by kind, so the kind is the slot. With three slots, kind 2 goes to slot 2,
// while kind 3 or an ability without a kind gives -1.
int32_t AbilitySlotsMenu::SlotForDrop(int32_t ability, int32_t slotCount)
{
    const int32_t kind = KindOf(ability);
    return kind >= 0 && kind < slotCount ? kind : -1;
}

int32_t AbilitySlotsMenu::ClampedIndex(int32_t remembered, int32_t count)
{
    // The empty list has to be answered first, because clamp needs its upper bound not to lie
    // below its lower one. Otherwise the nearest row is taken: place 7 remembered with 4 cells
    // gives 3.
    if (count <= 0)
        return -1;
    return std::clamp(remembered, 0, count - 1);
}

// Fills out as min x, min y, max x, max y, counting rows from the top with a gap of 0.005 at each
// edge. If five rows were shown, row 0 would span 0.805 to 0.995 and row 1 would span 0.605 to
// 0.795. Rows past the shown count get anchors below 0 and so lie under the container's bottom
// edge.
void AbilitySlotsMenu::CellAnchors(int32_t index, float out[4])
{
    const float step = 1.0f / kRowsShown;
    out[0] = 0.0f;
    out[2] = 1.0f;
    out[3] = 1.0f - step * static_cast<float>(index) - 0.005f;
    out[1] = 1.0f - step * static_cast<float>(index + 1) + 0.005f;
}

void AbilitySlotsMenu::OnAwake()
{
    // The prefab's placeholders go: the window makes its own slots and takes its cells from the pool.
    for (const OrvanEngine::Ref<OrvanEngine::RectTransform>& container : {CellContainer, SlotContainer})
        if (container)
            for (int32_t i = container->get_childCount(); i-- > 0;)
                OrvanEngine::Object::Destroy(container->GetChild(i)->get_gameObject());
    m_ToggleGroup = CellContainer ? CellContainer->get_gameObject()->GetComponent<OrvanEngine::UI::ToggleGroup>() : nullptr;
    for (int32_t index = 0; index < kSlotCount; ++index)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> copy = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kSlotPrefab);
        const OrvanEngine::Ref<AbilitySlotItem> slot = copy ? copy->GetComponent<AbilitySlotItem>() : nullptr;
        if (!slot)
            ThrowNullReference("The ability slot prefab " + std::string(kSlotPrefab) + " is missing");
        // Without a slot container the window's own transform takes the slots.
        slot->get_transform()->SetParent(SlotContainer ? SlotContainer.Get() : get_transform().Get(), false);
        slot->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        if (auto rect = SoftCast<OrvanEngine::RectTransform>(slot->get_transform()))
        {
            // Each slot gets an equal share of the width less 0.01 on both sides. With three
            // slots, slot 1 runs from about 0.343 to 0.657. The zero size delta below makes the
            // rectangle match its anchors exactly.
            const float third = 1.0f / kSlotCount;
            rect->set_anchorMin(OrvanEngine::Vector2(third * static_cast<float>(index) + 0.01f, 0));
            rect->set_anchorMax(OrvanEngine::Vector2(third * static_cast<float>(index + 1) - 0.01f, 1));
            rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
        }
        slot->Setup(OrvanEngine::RefTo(this), index);
        // The position in this list equals the slot's index; Populate and OnCellDropped rely on
        // that when they use an ability's kind to pick a slot.
        m_SlotItems.push_back(slot);
    }
    if (CloseButton)
        CloseButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &AbilitySlotsMenu::OnClosePressed));
    if (UpgradeButton)
        UpgradeButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &AbilitySlotsMenu::OnUpgradePressed));
    ResetHeader();
    // There are no cells yet, so this blanks the panel and hides the upgrade button until the
    // window is filled.
    RefreshDetails();
}

void AbilitySlotsMenu::ResetHeader()
{
    SlotsText(HeaderA, LocalizedText::Get(kHeaderKey));
    SlotsText(HeaderB, MenuHelper::FormatNumber(0) + kSeparator + MenuHelper::FormatNumber(0));
}

// There is no opening animation to wait for: the window is subscribed and filled in a single step,
// without a yield.
OrvanEngine::Enumerator AbilitySlotsMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    Opened();
    co_return;
}

OrvanEngine::Enumerator AbilitySlotsMenu::CloseRoutine(bool)
{
    Closed();
    co_return;
}

void AbilitySlotsMenu::Opened()
{
    // Subscribing comes before filling, so a change raised during Populate is heard. An old
    // rebuild request is dropped because Populate reads the hero's present state anyway.
    Subscribe(true);
    m_Open = true;
    m_RebuildRequested = false;
    Populate();
}

void AbilitySlotsMenu::Closed()
{
    Subscribe(false);
    m_Open = false;
    // The cells go first, so that RefreshDetails finds nothing toggled and blanks the panel. The
    // toggled index is left alone here, which lets the next opening return to the same row.
    ClearCells();
    RefreshDetails();
}

// Calling it twice with the same value does nothing, so handlers are neither added twice nor
// removed twice. Without an events service the flag stays as it was, and a later call can still do
// the work.
void AbilitySlotsMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const auto self = OrvanEngine::RefTo(this);
    // The same three bindings serve adding and removing, because a removal has to name the same
    // object and method that was added.
    const auto levelled = GameEvent031Handler::Bind<&AbilitySlotsMenu::OnAbilityLevelled>(self);
    const auto changed = GameEvent033Handler::Bind<&AbilitySlotsMenu::OnAbilitiesChanged>(self);
    const auto paid = GameEvent037Handler::Bind<&AbilitySlotsMenu::OnCurrencyChanged>(self);
    if (on)
    {
        events->add_SkillUpgraded(levelled);
        events->add_CharacterAbilitiesChanged(changed);
        events->add_CurrencyChanged(paid);
    }
    else
    {
        events->remove_SkillUpgraded(levelled);
        events->remove_CharacterAbilitiesChanged(changed);
        events->remove_CurrencyChanged(paid);
    }
    m_Subscribed = on;
}

// Builds the cells and slot cells for the active hero and ends with a details refresh. It appends
// to the lists, so they must be empty on entry; Closed and Rebuild see to that. A missing hero
// only leaves the window without cells, while a missing pool is an error.
void AbilitySlotsMenu::Populate()
{
    Player* player = SlotsPlayerOrNone();
    Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    if (!hero)
    {
        LogWarning("Ability slots: there is no active hero; no cells");
        RefreshDetails();
        return;
    }
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::AbilityCellPool);
    if (!pool)
        ThrowNullReference("Ability slots: there is no ability cell pool");
    if (!m_ToggleGroup && CellContainer)
        m_ToggleGroup = CellContainer->get_gameObject()->GetComponent<OrvanEngine::UI::ToggleGroup>();
    const OrvanEngine::Ref<AbilitySlotsMenu> self = OrvanEngine::RefTo(this);
    std::string cellsLine;
    for (const AbilityEntryRef& entry : hero->Abilities)
    {
        if (!entry)
            continue;
        if (!SlotsDefinition(entry->Slot))
        {
            LogWarning("Ability slots: the hero's ability " + std::to_string(entry->Slot) + " has no definition; no cell");
            continue;
        }
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = pool->Get();
        const OrvanEngine::Ref<AbilityToggleCell> cell = go ? go->GetComponent<AbilityToggleCell>() : nullptr;
        if (!cell)
        {
            // An object without the expected component goes back to the pool before the error is
            // thrown, so it is not lost.
            if (go)
                pool->Release(go);
            ThrowNullReference("Ability slots: the cell pool gave no ability cell");
        }
        go->get_transform()->SetParent(CellContainer ? CellContainer.Get() : get_transform().Get(), false);
        // Parking keeps the world placement, which can change the local scale under another
        // parent, so the scale is set again on every use.
        go->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        if (auto rect = SoftCast<OrvanEngine::RectTransform>(go->get_transform()))
        {
            float a[4];
            // The row comes from the cells made so far, not from the entry's position, so skipped
            // entries leave no gap.
            CellAnchors(static_cast<int32_t>(m_Cells.size()), a);
            rect->set_anchorMin(OrvanEngine::Vector2(a[0], a[1]));
            rect->set_anchorMax(OrvanEngine::Vector2(a[2], a[3]));
            rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
        }
        cell->Setup(self, player->level, entry->Slot, entry->Level);
        m_Cells.push_back(cell);
        // Active first: an inactive toggle does not join its group.
        go->SetActive(true);
        if (cell->Toggle)
        {
            cell->Toggle->set_group(m_ToggleGroup);
            // Added on every use and removed by ResetOnDisable; without that removal a recycled
            // cell would report each change more than once.
            cell->Toggle->onValueChanged->AddListener(OrvanEngine::ScriptAction<bool>(self, &AbilitySlotsMenu::OnToggleChanged));
        }
        cellsLine += (cellsLine.empty() ? "" : ", ") + SlotsAbilityName(entry->Slot) + (cell->get_Locked() ? " locked" : " " + std::to_string(entry->Level));
    }
    std::string slotsLine;
    for (int32_t kind = 0; kind < kSlotCount && kind < static_cast<int32_t>(m_SlotItems.size()); ++kind)
    {
        // The loop variable is both the kind looked up and the slot it is shown in; a kind with
        // nothing equipped gives 0 and empties its slot.
        m_SlotItems[static_cast<size_t>(kind)]->ShowAbility(EquippedOfKind(*hero, kind));
        slotsLine += std::string(kind == 0 ? "" : ", ") + SlotsAbilityName(m_SlotItems[static_cast<size_t>(kind)]->get_Ability());
    }
    // Selection starts from nothing toggled, so that the remembered row turned on below is the
    // only one.
    if (m_ToggleGroup)
        m_ToggleGroup->SetAllTogglesOff();
    const int32_t index = ClampedIndex(m_ToggledIndex, static_cast<int32_t>(m_Cells.size()));
    // The highlighted ability is taken from the index, because the toggled cell itself is not
    // recorded until RefreshDetails runs. The slots must already show their abilities, since the
    // slot cells are made from them.
    PlaceSlotCells(index >= 0 ? m_Cells[static_cast<size_t>(index)]->get_Ability() : 0);
    Log("Ability slots: " + slotsLine + "; cells " + cellsLine + "; toggled " + (index >= 0 ? std::to_string(index) : std::string("none")));
    if (index >= 0)
    {
        m_ToggledIndex = index;
        if (const OrvanEngine::Ref<OrvanEngine::UI::Toggle>& toggle = m_Cells[static_cast<size_t>(index)]->Toggle)
            toggle->set_isOn(true);
    }
    // Has to follow the toggling, since it looks for the cell whose toggle is on. Calling it
    // directly fills the panel now, not at the next OnUpdate.
    RefreshDetails();
}

// Gives each filled slot one pooled cell stretched over its band. A cell is highlighted only if
// its slot holds the given ability, so toggling an ability that is not equipped highlights none.
void AbilitySlotsMenu::PlaceSlotCells(int32_t highlightedAbility)
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::AbilitySlotCellPool);
    const OrvanEngine::Ref<AbilitySlotsMenu> self = OrvanEngine::RefTo(this);
    std::string line;
    for (const OrvanEngine::Ref<AbilitySlotItem>& slot : m_SlotItems)
    {
        const int32_t ability = slot->get_Ability();
        if (ability == 0)
            continue;
        // Tested only when a slot needs a cell, so a hero with nothing equipped gets by without
        // this pool.
        if (!pool)
            ThrowNullReference("Ability slots: there is no ability slot cell pool");
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = pool->Get();
        const OrvanEngine::Ref<AbilitySlotCell> cell = go ? go->GetComponent<AbilitySlotCell>() : nullptr;
        if (!cell)
        {
            if (go)
                pool->Release(go);
            ThrowNullReference("Ability slots: the slot cell pool gave no slot cell");
        }
        // A slot without a band takes the cell on its own transform.
        const OrvanEngine::Ref<OrvanEngine::Transform> band = slot->CellBand ? OrvanEngine::Ref<OrvanEngine::Transform>(slot->CellBand) : slot->get_transform();
        go->get_transform()->SetParent(band, false);
        go->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        if (auto rect = SoftCast<OrvanEngine::RectTransform>(go->get_transform()))
        {
            rect->set_anchorMin(OrvanEngine::Vector2(0, 0));
            rect->set_anchorMax(OrvanEngine::Vector2(1, 1));
            rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
        }
        // The cell's tap reveals as its slot's does; the callback goes when the cell goes back to the pool.
        const int32_t index = slot->get_Index();
        cell->Setup(ability, ability == highlightedAbility, OrvanEngine::ScriptAction<int32_t>([self, index](int32_t id) { self->OnSlotTapped(index, id); }));
        go->SetActive(true);
        // The log line below reads the cell's texts and button state, so they are brought up to
        // date first.
        cell->Refresh();
        m_SlotCells.push_back(cell);
        const std::string price = cell->Button && cell->Button->PriceText ? OrvanEngine::ToUTF8(cell->Button->PriceText->get_text()) : std::string();
        line += (line.empty() ? "" : "; ") + LabelText(cell->NameText) + " " + LabelText(cell->LevelText) + ", level-up " + price +
                (cell->Button && cell->Button->get_State() == 1 ? " open" : " closed") + (cell->get_Highlighted() ? ", highlighted" : "");
    }
    if (!line.empty())
        Log("Ability slot cells: " + line);
}

// Gives back both kinds of cell and forgets the toggled and dragged ones, so a rebuild in mid-drag
// ends the drag. The toggled index is kept for the caller. Each cell leaves its list before it is
// released, so the list does not hold a cell that is already back in the pool.
void AbilitySlotsMenu::ClearCells()
{
    const std::shared_ptr<Ui::CellPool> slotPool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::AbilitySlotCellPool);
    while (!m_SlotCells.empty())
    {
        const OrvanEngine::Ref<AbilitySlotCell> cell = m_SlotCells.back();
        m_SlotCells.pop_back();
        if (!cell)
            continue;
        if (slotPool)
            slotPool->Release(cell->get_gameObject());
        else
        {
            // Without a pool nobody else resets the cell, so its links are dropped here before it
            // is destroyed.
            cell->ResetForPool();
            OrvanEngine::Object::Destroy(cell->get_gameObject());
        }
    }
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::AbilityCellPool);
    while (!m_Cells.empty())
    {
        const OrvanEngine::Ref<AbilityToggleCell> cell = m_Cells.back();
        m_Cells.pop_back();
        if (!cell)
            continue;
        if (pool)
            pool->Release(cell->get_gameObject());
        else
        {
            cell->ResetOnDisable();
            OrvanEngine::Object::Destroy(cell->get_gameObject());
        }
    }
    m_ToggledCell = nullptr;
    m_DraggedCell = nullptr;
}

void AbilitySlotsMenu::Rebuild()
{
    // Both flags are cleared up front: the rebuild includes a details refresh, and a request made
    // while it runs is kept for the next OnUpdate.
    m_RebuildRequested = false;
    m_RefreshRequested = false;
    // The toggled cell's place, else the one remembered: a rebuild with nothing toggled still rebuilds.
    int32_t remembered = m_ToggledIndex;
    // Must come before ClearCells, which empties the list and forgets the toggled cell.
    for (size_t i = 0; i < m_Cells.size(); ++i)
        if (m_Cells[i] == m_ToggledCell)
            remembered = static_cast<int32_t>(i);
    ClearCells();
    m_ToggledIndex = remembered;
    // When the window is closed the cells are only cleared, and the remembered place waits for the
    // next opening.
    if (m_Open)
        Populate();
}

// However many requests came in since the last call, they cost one pass. A rebuild takes
// precedence because Populate ends with the refresh.
void AbilitySlotsMenu::OnUpdate(float)
{
    if (m_RebuildRequested)
        Rebuild();
    else if (m_RefreshRequested)
    {
        m_RefreshRequested = false;
        RefreshDetails();
    }
}

// Finds the toggled cell by scanning the toggles and redraws the panel from it. This scan is where
// the toggled cell gets set, so OnUpgradePressed acts on the cell found by the last refresh.
void AbilitySlotsMenu::RefreshDetails()
{
    Player* player = SlotsPlayerOrNone();
    Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    m_ToggledCell = nullptr;
    for (size_t i = 0; i < m_Cells.size(); ++i)
        if (m_Cells[i] && m_Cells[i]->Toggle && m_Cells[i]->Toggle->get_isOn())
        {
            m_ToggledCell = m_Cells[i];
            // Written only when a toggle is on, so the last place survives a moment with nothing
            // selected.
            m_ToggledIndex = static_cast<int32_t>(i);
            break;
        }
    const SkillDefinition* definition = m_ToggledCell ? SlotsDefinition(m_ToggledCell->get_Ability()) : nullptr;
    const AbilityEntryRef entry = hero && m_ToggledCell ? hero->GetAbilityBySlot(m_ToggledCell->get_Ability()) : nullptr;
    // Without a hero, a toggled cell, its definition or the hero's entry there is nothing to
    // describe: the labels are blanked and the button is hidden.
    if (!hero || !definition || !entry)
    {
        for (const OrvanEngine::Ref<OrvanEngine::UI::Text>& label : {CooldownText, LevelText, NameText, NextLevelLabel, ExtraText, DescriptionText, RequirementText})
            SlotsText(label, std::string());
        if (UpgradeButton)
            UpgradeButton->get_gameObject()->SetActive(false);
        return;
    }
    const int32_t ability = m_ToggledCell->get_Ability();
    char cooldown[32];
    // Outside a fight the ability service may not have published the ability's cooldown rule yet: the table's then.
    const float seconds = CharacterSeams::FindAbility(ability) ? hero->GetAbilityCooldown(ability) : AbilityDefinitions::Cooldown(*definition);
    std::snprintf(cooldown, sizeof cooldown, "%.1f", static_cast<double>(seconds));
    SlotsText(CooldownText, WithValues(kCooldownKey, {{"$value$", cooldown}}));
    SlotsText(NameText, SlotsAbilityName(ability));
    RunestoneCellData basic;
    basic.AbilityId = ability;
    SlotsText(DescriptionText, SkillListMenu::DescriptionFor(basic, hero));
    const double souls = player->GetCurrency(static_cast<CurrencyKind>(kPriceCurrency));
    const AbilityDetails d = DetailsFor(definition->UnlockThreshold, entry->Level, player->level, BalanceConfig::GetMaxAbilityLevel(), souls);
    SlotsText(LevelText, d.Level);
    SlotsText(NextLevelLabel, d.NextLevel);
    SlotsText(ExtraText, std::string());
    SlotsText(RequirementText, d.Requirement);
    if (UpgradeButton)
    {
        UpgradeButton->get_gameObject()->SetActive(d.ShowUpgrade);
        // An upgrade that is open but too dear keeps its button visible and only makes it
        // unpressable.
        UpgradeButton->set_interactable(d.ShowUpgrade && d.Affordable);
    }
    SlotsText(CostTextA, d.ShowUpgrade ? MenuHelper::FormatNumber(d.Price) : std::string());
    // Rounded down so that the balance never looks sufficient when it is not: 39.6 souls against a
    // price of 40 reads 39, not 40.
    SlotsText(CostTextB, d.ShowUpgrade ? MenuHelper::FormatNumber(std::floor(souls)) : std::string());
    const std::string line = "Ability slots: details " + LabelText(NameText) + ", " + (d.Level.empty() ? "no level" : d.Level) + ", " +
                             (d.ShowUpgrade ? "upgrade " + std::to_string(d.Price) + (d.Affordable ? " affordable" : " short") : d.Requirement);
    // Refreshes often change nothing, so the line is logged only when it differs from the last
    // one.
    if (line != m_LastDetails)
    {
        m_LastDetails = line;
        Log(line);
    }
}

// Works the offer out again from the present level and souls, since both may have changed after
// the panel was drawn. Presses while a menu is moving are ignored.
void AbilitySlotsMenu::OnUpgradePressed()
{
    if (MenuMoving() || !m_ToggledCell)
        return;
    Player* player = SlotsPlayerOrNone();
    Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    const int32_t ability = m_ToggledCell->get_Ability();
    const SkillDefinition* definition = SlotsDefinition(ability);
    const AbilityEntryRef entry = hero ? hero->GetAbilityBySlot(ability) : nullptr;
    // An entry is found only through a hero, and a hero only through a player, so past this test
    // the player is known to exist.
    if (!definition || !entry)
        return;
    const double souls = player->GetCurrency(static_cast<CurrencyKind>(kPriceCurrency));
    const AbilityDetails d = DetailsFor(definition->UnlockThreshold, entry->Level, player->level, BalanceConfig::GetMaxAbilityLevel(), souls);
    // The button is dead then; a press that still comes (a stale frame) changes nothing.
    if (!d.ShowUpgrade || !d.Affordable)
    {
        Log("Ability slots: " + SlotsAbilityName(ability) + " is not upgraded (" + (d.ShowUpgrade ? "short of souls" : "next level closed") + ")");
        return;
    }
    AbilityOps::Upgrade(hero, entry.get());
    // Saved after the upgrade so that the save holds the new level. The log line below also reads
    // the level and the balance afterwards, while the price is the one worked out before.
    SaveOps::Save(player);
    Log("Ability slots: " + SlotsAbilityName(ability) + " to level " + std::to_string(entry->Level) + " for " + std::to_string(d.Price) + " souls, " +
        MenuHelper::FormatNumber(std::floor(player->GetCurrency(static_cast<CurrencyKind>(kPriceCurrency)))) + " left");
}

void AbilitySlotsMenu::OnCellDropped(AbilitySlotItem& slot)
{
    // A reference of its own keeps the cell at hand even if the menu's record is cleared before
    // this method ends.
    const OrvanEngine::Ref<AbilityToggleCell> dragged = m_DraggedCell;
    if (!dragged || MenuMoving())
        return;
    Player* player = SlotsPlayerOrNone();
    if (!player)
        return;
    // The equip chooses the slot by the ability's kind, not the slot dropped on: the name goes where the ability goes.
    const int32_t target = SlotForDrop(dragged->get_Ability(), static_cast<int32_t>(m_SlotItems.size()));
    // The name and the picture go where the ability goes; the slot dropped on shows its own again.
    const OrvanEngine::Ref<OrvanEngine::Sprite> picture = dragged->Icon ? dragged->Icon->get_sprite() : OrvanEngine::Ref<OrvanEngine::Sprite>();
    // An ability of kind 2 dropped on slot 0 is previewed in slot 2, and slot 0 drops the hovering
    // picture. When both are the same slot, this step is skipped.
    if (target != slot.get_Index())
        slot.ShowDropped(nullptr);
    if (target >= 0)
    {
        // Only a preview: the slot's stored ability stays the old one until ShowAbility sets it.
        SlotsText(m_SlotItems[static_cast<size_t>(target)]->NameText, LabelText(dragged->NameText));
        m_SlotItems[static_cast<size_t>(target)]->ShowDropped(picture);
    }
    Log("Ability slots: " + SlotsAbilityName(dragged->get_Ability()) + " dropped on slot " + std::to_string(slot.get_Index()) + ", goes to slot " +
        (target >= 0 ? std::to_string(target) : std::string("none")));
    // The equip is handed to the coroutine service with no delay and does not run inside this
    // handler. It is sent even when no slot was found for the preview.
    Deref(ServiceRegistry::get_Coroutines()).RunDelayed(AbilityEquipPopup::EquipRequest(player, dragged->get_Ability()), 0.0f);
}

// Serves both the slot's own tap and the tap of the cell placed in it. Empty slots and taps while
// a menu is moving do nothing.
void AbilitySlotsMenu::OnSlotTapped(int32_t slot, int32_t ability)
{
    if (MenuMoving() || ability == 0)
        return;
    Log("Ability slots: slot " + std::to_string(slot) + " reveals " + SlotsAbilityName(ability));
    AbilityRevealWindow::Reveal(ability);
}

void AbilitySlotsMenu::OnToggledCellTapped(AbilityToggleCell& cell)
{
    // A cell already reset for the pool has ability 0 and offers nothing.
    if (MenuMoving() || cell.get_Ability() == 0)
        return;
    Log("Ability slots: " + SlotsAbilityName(cell.get_Ability()) + " offered");
    AbilityEquipPopup::OpenFor(cell.get_Ability(), cell.get_gameObject());
}

void AbilitySlotsMenu::OnClosePressed()
{
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    // Ignored while the manager is busy, so a second press during a transition does not ask for
    // another close.
    if (menus && !menus->get_IsBusy())
        menus->CloseMenu(true);
}
} // namespace Game
