#pragma once
// Content 26, a tab of window 32: the skill pairs of the settings' pair table, one
// pooled skill-pair row each, odd rows tinted. The rows are made once and kept for
// the content's life; an opening scrolls to the top and refreshes. While enabled a
// change of a hero's abilities (event 33) refreshes the rows and the window's titles.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Widgets/SkillPairCell.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Controls/ScrollRect.h"

namespace Game
{
class Character;

class SkillPairListContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 26;
    static constexpr const char* kTabSprite = "tab_skills";
    static constexpr const char* kTitleKey = "skills.pairs.title";

    OrvanEngine::Ref<OrvanEngine::Transform> RowParent;
    OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> Scroll;

    int32_t MenuId() const override { return kMenuId; }
    TabSpriteParameters TabSprite() const override;
    void OnAwake() override;
    // The parameters are not read.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnEnable();
    void OnDisable();

    // A row for each whole pair of the table (an odd last id is left out).
    void BuildRows(const std::vector<int32_t>& table);
    const std::vector<OrvanEngine::Ref<SkillPairCell>>& get_Cells() const { return m_Cells; }
    bool get_IsBuilt() const { return m_Built; }

private:
    void AddRow(int32_t skillA, int32_t skillB);
    void Subscribe(bool on);
    void OnAbilitiesChanged(Character*) { Refresh(); }

    std::vector<OrvanEngine::Ref<SkillPairCell>> m_Cells;
    bool m_Built = false;
    bool m_Subscribed = false;
    std::string m_LastLine;
};
} // namespace Game
