#include "Game/Heroes/SkillListMenu.h"

#include <algorithm>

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
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
Player& SkillListPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }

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
} // namespace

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
    for (size_t i = 0; i + 1 < sorted.size(); i += 2)
        pairs.emplace_back(static_cast<int32_t>(sorted[i]), static_cast<int32_t>(sorted[i + 1]));
    return pairs;
}

int32_t SkillListMenu::ReplacedBy(const Character& hero, int32_t ability, int32_t partner)
{
    if (SkillListUses(hero, ability))
        return -1;
    return SkillListUses(hero, partner) ? partner : 0;
}

void SkillListMenu::EquipInPlaceOf(Character& hero, int32_t ability, int32_t partner)
{
    std::vector<int32_t>& ids = hero.AbilityIds;
    ids.erase(std::remove(ids.begin(), ids.end(), partner), ids.end());
    AbilityOps::Equip(&hero, ability);
}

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
        row->First = pairs[r].first;
        row->Second = pairs[r].second;
        row->get_transform()->SetParent(RowContainer ? RowContainer.Get() : get_transform().Get(), false);
        if (auto rect = SoftCast<OrvanEngine::RectTransform>(row->get_transform()))
        {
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
}

void SkillListMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    for (const OrvanEngine::Ref<SkillRow>& row : m_Rows)
        row->get_gameObject()->SetActive(true);
    Subscribe(true);
    Refresh();
}

void SkillListMenu::OnClosed()
{
    for (size_t r = m_Rows.size(); r-- > 0;)
        m_Rows[r]->get_gameObject()->SetActive(false);
    Subscribe(false);
}

void SkillListMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const auto changed = GameEvent033Handler::Bind<&SkillListMenu::OnAbilitiesChanged>(OrvanEngine::RefTo(this));
    if (on)
        events->add_CharacterAbilitiesChanged(changed);
    else
        events->remove_CharacterAbilitiesChanged(changed);
    m_Subscribed = on;
}

void SkillListMenu::OnRefresh()
{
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
        line += std::string(r == 0 ? " " : " | ") + SkillListName(row.First) + (first ? " (used)" : "") + " " + SkillListName(row.Second) +
                (second ? " (used)" : "");
    }
    Log(line);
}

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

void SkillListMenu::OnCellTapped(int32_t ability)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && manager->get_IsBusy())
        return;
    Player& player = SkillListPlayer();
    Character& hero = Deref(player.get_ActiveCharacter());
    int32_t partner = 0;
    for (const OrvanEngine::Ref<SkillRow>& row : m_Rows)
        if (row->First == ability || row->Second == ability)
            partner = row->First == ability ? row->Second : row->First;
    const int32_t replaced = ReplacedBy(hero, ability, partner);
    if (replaced < 0)
        return;
    Log("Skill list: " + SkillListName(ability) + " in place of " + (replaced ? SkillListName(replaced) : std::string("nothing")));
    EquipInPlaceOf(hero, ability, partner);
    SaveOps::Save(&player);
}
} // namespace Game
