/*
 * Turns the settings' flat table of skill ids into rows and keeps those rows current. OnAwake and
 * OnOpened both hand the table to BuildRows, which does its work once, taking each cell from the
 * pool or, without one, from the prefab. Every refresh goes through OnRefresh, which updates the
 * opening window and then redraws the kept cells. OnEnable and OnDisable tie the ability event to
 * that same refresh.
 */
#include "Game/Screens/Windows/SkillPairListContent.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
MenuBase::TabSpriteParameters SkillPairListContent::TabSprite() const { return {SpriteCache::IconSheetName, kTabSprite, std::nullopt}; }

void SkillPairListContent::OnAwake()
{
    // The settings may not be read yet when the directory makes the content: the first opening builds then.
    if (!TuningConfig::SkillPairs().empty())
        BuildRows(TuningConfig::SkillPairs());
}

void SkillPairListContent::BuildRows(const std::vector<int32_t>& table)
{
    // The flag goes up for an empty table too, which is why OnAwake checks for one before it
    // calls.
    if (m_Built)
        return;
    m_Built = true;
    // The test on i + 1 keeps the second read in range: five ids give i = 0 and 2, so two rows. An
    // empty table gives none, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < table.size(); i += 2)
        AddRow(table[i], table[i + 1]);
}

void SkillPairListContent::AddRow(int32_t skillA, int32_t skillB)
{
    const std::shared_ptr<SkillPairCellPool> pool = Ui::ServiceRegistry::Get<SkillPairCellPool>(Ui::UiService::SkillCellPool);
    OrvanEngine::Ref<SkillPairCell> cell = pool ? pool->Get() : nullptr;
    // A world without the bootstrap's pool (a screen's test) copies the prefab itself.
    if (!cell)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> go = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(SkillPairCell::kPrefabPath))
            cell = go->GetComponent<SkillPairCell>();
    if (!cell)
        ThrowNullReference("The skill-pair row prefab " + std::string(SkillPairCell::kPrefabPath) + " is missing");
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = RowParent ? RowParent : get_transform();
    cell->get_transform()->SetParent(parent, false);
    // The count is taken after SetParent and so includes this row: in an empty parent the first
    // row gives 1 % 2 == 1 and is odd, the second gives 0. Moving this line above SetParent would
    // swap the tint.
    cell->Setup(skillA, skillB, parent->get_childCount() % 2 == 1);
    m_Cells.push_back(cell);
    cell->get_gameObject()->SetActive(true);
}

void SkillPairListContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    BuildRows(TuningConfig::SkillPairs());
    if (Scroll)
        Scroll->set_verticalNormalizedPosition(1.0f);
    Refresh();
}

void SkillPairListContent::OnRefresh()
{
    // The cast gives null when Opener is empty or no CanvasMenuBase; the rows are then refreshed
    // without touching a title. In TabbedContentMenu, OnContentChanged redraws the tab bar.
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
    {
        window->OnContentChanged(false);
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), std::string(), std::string());
    }
    std::string line = "Skill pairs:";
    std::string odd;
    for (size_t r = 0; r < m_Cells.size(); ++r)
    {
        SkillPairCell& cell = Deref(m_Cells[r]);
        cell.Refresh(false, false);
        const int32_t a = cell.get_SkillA(), b = cell.get_SkillB();
        line += std::string(r == 0 ? " " : " | ") + SkillWidget::DisplayName(a) + (SkillWidget::IsUsed(a) ? " (used)" : "") + " " + SkillWidget::DisplayName(b) +
                (SkillWidget::IsUsed(b) ? " (used)" : "");
        // Rows count from 1 in the log, so odd cells at r = 0 and r = 2 are listed as "1 3".
        if (cell.get_IsOddRow())
            odd += " " + std::to_string(r + 1);
    }
    line += m_Cells.empty() ? " none" : "; tinted rows" + (odd.empty() ? std::string(" none") : odd);
    // Logged when it changes: every refresh redraws the rows.
    if (line != m_LastLine)
        Log(line);
    m_LastLine = line;
}

void SkillPairListContent::OnEnable() { Subscribe(true); }
void SkillPairListContent::OnDisable() { Subscribe(false); }

void SkillPairListContent::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // The flag changes only together with the handler list, so repeated calls neither add the
    // handler twice nor remove one that was not added.
    if (!events || on == m_Subscribed)
        return;
    // Bound anew on each call, so the removal relies on two bindings of the same method and object
    // comparing equal.
    const auto changed = GameEvent033Handler::Bind<&SkillPairListContent::OnAbilitiesChanged>(OrvanEngine::RefTo(this));
    if (on)
        events->add_CharacterAbilitiesChanged(changed);
    else
        events->remove_CharacterAbilitiesChanged(changed);
    m_Subscribed = on;
}
} // namespace Game
