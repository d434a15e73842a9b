/*
 * Draws one ability slot for the active hero and lets the player buy its next level. Setup stores
 * the ability, its callback and the looks that stay fixed, and Refresh then reads the hero again
 * and draws the cell as owned or locked, so Setup has to come first. A tap on the button goes
 * through OnLevelUpTapped, which applies the same CanLevelUp test that Refresh used for the price,
 * then upgrades and saves. The factory at the end creates, parks and destroys the cells, and
 * ResetForPool clears what a parked cell must not carry over.
 */
#include "Game/Heroes/AbilitySlotCell.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/KeyedGameObjectFactories.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
constexpr const char* kSlotCellIconSheet = "HudSheet";
constexpr const char* kSlotCellLevelKey = "abilities.cell.level";
constexpr const char* kSlotCellUnlocksKey = "abilities.slots.unlocks";
constexpr const char* kLevelUpLabel = "+1";

Player* CellPlayer()
{
    IGameModel* game = ServiceRegistry::get_Game();
    return game ? game->get_Player() : nullptr;
}

// Id 0 means no ability and is turned away before the table is asked. Null also covers a missing
// table and an unknown kind.
const SkillDefinition* CellDefinition(int32_t ability)
{
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    if (ability == 0 || !table || !table->ContainsKey(static_cast<SkillKind>(ability)))
        return nullptr;
    return &table->Get(static_cast<SkillKind>(ability));
}

void CellText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void Show(const OrvanEngine::Ref<OrvanEngine::Component>& part, bool shown)
{
    if (part)
        part->get_gameObject()->SetActive(shown);
}

// Puts the number where the localised text has its mark: a text "Level $level$" with 3 becomes
// "Level 3".
std::string WithLevel(const char* key, int32_t level) { return MenuHelper::Replace(LocalizedText::Get(key), "$level$", std::to_string(level)); }

// The price's currency icon: the souls' line icon, loading its sheet on first use.
OrvanEngine::Ref<OrvanEngine::Sprite> PriceCurrencySprite()
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    const RewardSpriteRef icon = RewardIcons::CurrencyIcon(AbilitySlotCell::kPriceCurrency);
    if (!cache || icon.IsEmpty())
        return nullptr;
    if (!cache->IsSheetLoaded(icon.sheet))
        cache->LoadSheet(icon.sheet);
    return cache->GetLoadedSprite(icon.sheet, icon.sprite);
}

bool Equipped(const Character& hero, int32_t ability)
{
    for (int32_t id : hero.AbilityIds)
        if (id == ability)
            return true;
    return false;
}
} // namespace

// Channels are written as bytes over 255, so the alpha of 31 is about 0.12, a faint tint; the
// highlighted one uses 39, about 0.15.
OrvanEngine::Color AbilitySlotCell::NormalBackground() { return OrvanEngine::Color(101 / 255.0f, 119 / 255.0f, 156 / 255.0f, 31 / 255.0f); }
OrvanEngine::Color AbilitySlotCell::HighlightedBackground() { return OrvanEngine::Color(71 / 255.0f, 82 / 255.0f, 105 / 255.0f, 39 / 255.0f); }

// The cost is filed under the level being bought: an ability at level 4 asks for the cost of level
// 5. The cast drops any fraction, and both the shown price and the test in CanLevelUp use this
// whole number.
int32_t AbilitySlotCell::PriceAfter(int32_t level) { return static_cast<int32_t>(BalanceConfig::GetAbilityLevelCost(level + 1)); }

// An ability may reach the hero's level but not pass it: at level 4 it can rise for a hero of
// level 5, not for one of level 4. Souls equal to the price are enough, and an infinite or
// undefined amount is refused.
bool AbilitySlotCell::CanLevelUp(int32_t level, int32_t heroLevel, int32_t maxLevel, double souls)
{
    return level < maxLevel && level < heroLevel && std::isfinite(souls) && souls >= PriceAfter(level);
}

void AbilitySlotCell::Awake()
{
    m_Rect = SoftCast<OrvanEngine::RectTransform>(get_transform());
    const OrvanEngine::Ref<AbilitySlotCell> self = OrvanEngine::RefTo(this);
    if (Button && Button->Target)
        Button->Target->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &AbilitySlotCell::OnLevelUpTapped));
    if (Target)
        Target->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &AbilitySlotCell::OnTapped));
}

void AbilitySlotCell::OnEnable() { Listen(true); }

void AbilitySlotCell::OnDisable() { Listen(false); }

// m_Listening keeps one subscription at most, whatever the mix of OnEnable, OnDisable and
// ResetForPool calls. Without the event service the flag stays as it was, so a later call can
// still do the work.
void AbilitySlotCell::Listen(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Listening)
        return;
    const auto levelled = GameEvent031Handler::Bind<&AbilitySlotCell::OnAbilityLevelled>(OrvanEngine::RefTo(this));
    if (on)
        events->add_SkillUpgraded(levelled);
    else
        events->remove_SkillUpgraded(levelled);
    m_Listening = on;
}

// Leaves texts, price and the locked look to Refresh. An ability without a definition gets its
// sprite cleared, so a reused cell does not keep the icon of its last one.
void AbilitySlotCell::Setup(int32_t ability, bool highlighted, OrvanEngine::ScriptAction<int32_t> callback)
{
    m_AbilityId = ability;
    m_Highlighted = highlighted;
    m_Refreshes = 0;
    if (Background)
    {
        Background->set_sprite(nullptr);
        Background->set_color(highlighted ? HighlightedBackground() : NormalBackground());
    }
    const SkillDefinition* definition = CellDefinition(ability);
    if (Icon)
    {
        Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
        if (cache && definition && !cache->IsSheetLoaded(kSlotCellIconSheet))
            cache->LoadSheet(kSlotCellIconSheet);
        Icon->set_sprite(cache && definition ? cache->GetLoadedSprite(kSlotCellIconSheet, definition->Text4) : nullptr);
    }
    m_Callback = std::move(callback);
}

// Three outcomes: an unknown ability returns early and leaves the widgets as they are, an ability
// the hero has is drawn in full, and otherwise the locked look follows, also when there is no
// hero. The last two set the same parts both ways, because a cell may be reused or its ability
// gained between calls.
void AbilitySlotCell::Refresh()
{
    ++m_Refreshes;
    Player* player = CellPlayer();
    Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    const SkillDefinition* definition = CellDefinition(m_AbilityId);
    if (!definition)
        return;
    const AbilityEntryRef entry = hero ? hero->GetAbilityBySlot(m_AbilityId) : nullptr;
    CellText(NameText, TextUtils::ToUpper(LocalizedText::Get(definition->Text1)));
    if (entry)
    {
        CellText(LevelText, WithLevel(kSlotCellLevelKey, entry->Level));
        if (Group)
            Group->set_alpha(1.0f);
        if (Icon)
            Icon->set_material(nullptr);
        if (EquippedMarker)
            EquippedMarker->set_enabled(Equipped(*hero, m_AbilityId));
        Show(Button, true);
        Show(LevelUpBadge, true);
        if (OwnedOnly)
            OwnedOnly->SetActive(true);
        const int32_t cost = PriceAfter(entry->Level);
        // The button takes a price only while the level can still rise, so a cell never levels past the window's limits.
        const bool affordable = CanLevelUp(entry->Level, player->level, BalanceConfig::GetMaxAbilityLevel(), player->GetCurrency(static_cast<CurrencyKind>(kPriceCurrency)));
        if (Button)
        {
            // The label tells what a tap buys: one level.
            Button->SetLabel(1, kLevelUpLabel);
            Button->SetLabel(2, kLevelUpLabel);
            // State 1 is the affordable one, 2 the other; both were labelled above since either
            // may be picked here.
            Button->SetPrice(affordable ? 1 : 2, MenuHelper::FormatNumber(cost), PriceCurrencySprite());
        }
        if (LevelUpEnabled)
        {
            LevelUpEnabled->get_gameObject()->SetActive(true);
            LevelUpEnabled->set_enabled(affordable);
        }
        return;
    }
    CellText(LevelText, TextUtils::ToUpper(WithLevel(kSlotCellUnlocksKey, definition->UnlockThreshold)));
    if (Group)
        Group->set_alpha(0.5f);
    if (Icon)
        Icon->set_material(Ui::ServiceRegistry::get_DisabledMaterial());
    if (EquippedMarker)
        EquippedMarker->set_enabled(false);
    Show(Button, false);
    Show(LevelUpBadge, false);
    if (OwnedOnly)
        OwnedOnly->SetActive(false);
    if (LevelUpEnabled)
        LevelUpEnabled->get_gameObject()->SetActive(false);
}

void AbilitySlotCell::OnLevelUpTapped()
{
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    if (menus && menus->get_IsBusy())
        return;
    Player* player = CellPlayer();
    Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    const AbilityEntryRef entry = hero ? hero->GetAbilityBySlot(m_AbilityId) : nullptr;
    if (!entry)
        return;
    const double souls = player->GetCurrency(static_cast<CurrencyKind>(kPriceCurrency));
    const std::string name = NameText ? OrvanEngine::ToUTF8(NameText->get_text()) : std::to_string(m_AbilityId);
    // A press from a stale frame, after the price went out of reach, changes nothing.
    if (!CanLevelUp(entry->Level, player->level, BalanceConfig::GetMaxAbilityLevel(), souls))
    {
        Log("Ability slot cell: " + name + " is not levelled (" + std::to_string(PriceAfter(entry->Level)) + " souls, the level closed or short)");
        return;
    }
    // Read before the upgrade, since PriceAfter goes by the entry's level: from level 3 the logged
    // price is the cost of level 4, and afterwards the same call would give the cost of level 5.
    const int32_t price = PriceAfter(entry->Level);
    AbilityOps::Upgrade(hero, entry.get());
    SaveOps::Save(player);
    Log("Ability slot cell: " + name + " to level " + std::to_string(entry->Level) + " for " + std::to_string(price) + " souls");
}

void AbilitySlotCell::OnTapped()
{
    if (m_Callback)
        m_Callback(m_AbilityId);
}

// Unsubscribes and lets go of the callback, so a parked cell neither reacts to upgrades nor
// reaches its former owner. The click listeners from Awake stay, since they belong to the object
// and not to one use.
void AbilitySlotCell::ResetForPool()
{
    Listen(false);
    m_Callback = nullptr;
    m_AbilityId = 0;
    m_Highlighted = false;
    m_Refreshes = 0;
}

OrvanEngine::Ref<OrvanEngine::GameObject> AbilitySlotCellFactory::Create()
{
    m_Factory.Parent = Core::ServiceRegistry::get_PersistentRoot();
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = Core::CreateWith<AbilitySlotCell>(m_Factory, "The ability slot cell prefab " + m_Factory.Path, "ability slot cell")->get_gameObject();
    // The cell is handed out inactive; its user switches it on.
    go->SetActive(false);
    return go;
}

// The cell is reset and switched off before it moves to the persistent root. Without a root it
// stays inactive under its present parent.
void AbilitySlotCellFactory::Park(const OrvanEngine::Ref<OrvanEngine::GameObject>& item)
{
    if (!item)
        return;
    if (const OrvanEngine::Ref<AbilitySlotCell> cell = item->GetComponent<AbilitySlotCell>())
        cell->ResetForPool();
    item->SetActive(false);
    if (const OrvanEngine::Ref<OrvanEngine::Transform> root = Core::ServiceRegistry::get_PersistentRoot())
        item->get_transform()->SetParent(root, true);
}

void AbilitySlotCellFactory::Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& item)
{
    if (item)
        OrvanEngine::Object::Destroy(item);
}
} // namespace Game
