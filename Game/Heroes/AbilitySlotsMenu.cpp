#include "Game/Heroes/AbilitySlotsMenu.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Heroes/AbilityEquipPopup.h"
#include "Game/Heroes/AbilityRevealWindow.h"
#include "Game/Heroes/SkillListMenu.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
Player& SlotsPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }

std::string SlotsAbilityName(int32_t ability)
{
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    if (ability == 0 || !table || !table->ContainsKey(static_cast<SkillKind>(ability)))
        return "-";
    return TextUtils::ToUpper(LocalizedText::Get(table->Get(static_cast<SkillKind>(ability)).Text1));
}

void SlotsText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

void AbilityDragCell::OnDragStarted(const OrvanEngine::Ref<OrvanEngine::GameObject>&)
{
    Log("Ability slots: dragging " + SlotsAbilityName(Ability));
}

void AbilityDragCell::OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    if (const OrvanEngine::Ref<AbilitySlotsMenu> menu = get_gameObject()->GetComponentInParent<AbilitySlotsMenu>())
        menu->OnCellTapped(Ability, get_gameObject());
}

void AbilitySlotCell::OnDrop(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    if (!eventData || !eventData->pointerDrag)
        return;
    const OrvanEngine::Ref<AbilityDragCell> dragged = eventData->pointerDrag->GetComponent<AbilityDragCell>();
    if (!dragged)
        return;
    if (const OrvanEngine::Ref<AbilitySlotsMenu> menu = get_gameObject()->GetComponentInParent<AbilitySlotsMenu>())
        menu->OnDropped(dragged->Ability, Slot);
}

void AbilitySlotCell::OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    if (const OrvanEngine::Ref<AbilitySlotsMenu> menu = get_gameObject()->GetComponentInParent<AbilitySlotsMenu>())
        menu->OnSlotTapped(Slot);
}

int32_t AbilitySlotsMenu::AbilityInSlot(const Character& hero, int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return 0;
    int32_t shown = 0;
    for (int32_t id : hero.AbilityIds)
        if (id != 0 && shown++ == slot)
            return id;
    return 0;
}

void AbilitySlotsMenu::OnSlotTapped(int32_t slot)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    const int32_t ability = AbilityInSlot(Deref(SlotsPlayer().get_ActiveCharacter()), slot);
    if (ability == 0)
        return;
    Log("Ability slots: slot " + std::to_string(slot) + " reveals " + SlotsAbilityName(ability));
    AbilityRevealWindow::Reveal(ability);
}

void AbilitySlotsMenu::OnCellTapped(int32_t ability, const OrvanEngine::Ref<OrvanEngine::GameObject>& cell)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy() || ability == 0)
        return;
    Log("Ability slots: " + SlotsAbilityName(ability) + " offered");
    AbilityEquipPopup::OpenFor(ability, cell);
}

int32_t AbilitySlotsMenu::PlaceInSlot(Character& hero, int32_t ability, int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount || ability == 0)
        return -1;
    std::vector<int32_t> rest = hero.AbilityIds;
    rest.erase(std::remove(rest.begin(), rest.end(), 0), rest.end());
    // The slot as shown: the one it held goes, unless it is the dropped ability itself.
    int32_t replaced = slot < static_cast<int32_t>(rest.size()) ? rest[static_cast<size_t>(slot)] : 0;
    if (replaced == ability)
        replaced = 0;
    rest.erase(std::remove_if(rest.begin(), rest.end(), [&](int32_t id) { return id == ability || (replaced != 0 && id == replaced); }), rest.end());
    hero.AbilityIds = rest;
    AbilityOps::Equip(&hero, ability);
    // The operation adds it last; it moves to its slot.
    std::vector<int32_t>& ids = hero.AbilityIds;
    const auto at = std::find(ids.begin(), ids.end(), ability);
    if (at != ids.end())
    {
        ids.erase(at);
        ids.insert(ids.begin() + std::min<std::ptrdiff_t>(slot, static_cast<std::ptrdiff_t>(ids.size())), ability);
    }
    return replaced;
}

void AbilitySlotsMenu::CellAnchors(int32_t index, float out[4])
{
    const int32_t col = index % kColumns, row = index / kColumns;
    out[0] = static_cast<float>(col) / kColumns + 0.01f;
    out[2] = static_cast<float>(col + 1) / kColumns - 0.01f;
    out[3] = 1.0f - 0.5f * static_cast<float>(row) - 0.02f;
    out[1] = 1.0f - 0.5f * static_cast<float>(row + 1) + 0.02f;
}

void AbilitySlotsMenu::OnAwake()
{
    const OrvanEngine::Ref<AbilitySlotCell>* slots[kSlotCount] = {&SlotA, &SlotB, &SlotC};
    for (int32_t s = 0; s < kSlotCount; ++s)
        if (*slots[s])
            (*slots[s])->Slot = s;
    int32_t index = 0;
    for (const auto& [first, second] : SkillListMenu::AbilityPairs())
        for (int32_t ability : {first, second})
        {
            const OrvanEngine::Ref<OrvanEngine::GameObject> copy = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kCellPrefab);
            OrvanEngine::Ref<AbilityDragCell> cell = copy ? copy->GetComponent<AbilityDragCell>() : nullptr;
            if (!cell)
                ThrowNullReference("The ability cell prefab " + std::string(kCellPrefab) + " is missing");
            cell->Ability = ability;
            cell->get_transform()->SetParent(CellContainer ? CellContainer.Get() : get_transform().Get(), false);
            if (auto rect = SoftCast<OrvanEngine::RectTransform>(cell->get_transform()))
            {
                float a[4];
                CellAnchors(index, a);
                rect->set_anchorMin(OrvanEngine::Vector2(a[0], a[1]));
                rect->set_anchorMax(OrvanEngine::Vector2(a[2], a[3]));
                rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
                rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
            }
            SlotsText(cell->Name, SlotsAbilityName(ability));
            m_Cells.push_back(cell);
            ++index;
        }
    if (CloseButton)
        CloseButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &AbilitySlotsMenu::OnClosePressed));
}

OrvanEngine::Enumerator AbilitySlotsMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    Subscribe(true);
    Redraw();
    co_return;
}

OrvanEngine::Enumerator AbilitySlotsMenu::CloseRoutine(bool)
{
    Subscribe(false);
    co_return;
}

void AbilitySlotsMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const auto changed = GameEvent033Handler::Bind<&AbilitySlotsMenu::OnAbilitiesChanged>(OrvanEngine::RefTo(this));
    if (on)
        events->add_CharacterAbilitiesChanged(changed);
    else
        events->remove_CharacterAbilitiesChanged(changed);
    m_Subscribed = on;
}

void AbilitySlotsMenu::OnUpdate(float)
{
    if (m_RedrawRequested)
        Redraw();
}

void AbilitySlotsMenu::Redraw()
{
    m_RedrawRequested = false;
    Character* hero = SlotsPlayer().get_ActiveCharacter();
    if (!hero)
        return;
    std::vector<int32_t> used;
    for (int32_t id : hero->AbilityIds)
        if (id != 0)
            used.push_back(id);
    const OrvanEngine::Ref<AbilitySlotCell>* slots[kSlotCount] = {&SlotA, &SlotB, &SlotC};
    std::string line = "Ability slots:";
    for (int32_t s = 0; s < kSlotCount; ++s)
    {
        const std::string name = SlotsAbilityName(s < static_cast<int32_t>(used.size()) ? used[static_cast<size_t>(s)] : 0);
        if (*slots[s])
            SlotsText((*slots[s])->Name, name);
        line += std::string(s == 0 ? " " : ", ") + name;
    }
    Log(line);
}

void AbilitySlotsMenu::OnDropped(int32_t ability, int32_t slot)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && manager->get_IsBusy())
        return;
    Player& player = SlotsPlayer();
    Character& hero = Deref(player.get_ActiveCharacter());
    const std::string replaced = SlotsAbilityName(PlaceInSlot(hero, ability, slot));
    Log("Ability slots: " + SlotsAbilityName(ability) + " in slot " + std::to_string(slot) + " in place of " + (replaced == "-" ? "nothing" : replaced));
    SaveOps::Save(&player);
}

void AbilitySlotsMenu::OnClosePressed()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}
} // namespace Game
