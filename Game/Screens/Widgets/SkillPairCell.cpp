/*
 * Fills a row from two skill numbers. The cell hands each number to its widget, which remembers it
 * and looks up the name and the in-use state again on every refresh. Setup therefore comes first;
 * later refreshes pick up a change of hero without being given the numbers again.
 */
#include "Game/Screens/Widgets/SkillPairCell.h"

#include <algorithm>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Config/UiStyle.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
std::string SkillWidget::DisplayName(int32_t skill)
{
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    // Checked before Get, so skill 12 shows as "12" when the table is absent or has no such entry.
    if (!table || !table->ContainsKey(static_cast<SkillKind>(skill)))
        return std::to_string(skill);
    return TextUtils::ToUpper(LocalizedText::Get(table->Get(static_cast<SkillKind>(skill)).Text1));
}

bool SkillWidget::IsUsed(int32_t skill)
{
    IGameModel* game = ServiceRegistry::get_Game();
    Player* player = game ? game->get_Player() : nullptr;
    const Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    return hero && std::find(hero->AbilityIds.begin(), hero->AbilityIds.end(), skill) != hero->AbilityIds.end();
}

void SkillWidget::Show(int32_t skill)
{
    m_Skill = skill;
    // Showing a skill also clears the highlight; a highlighted widget needs a Refresh(true)
    // afterwards.
    Refresh(false);
}

void SkillWidget::Refresh(bool highlighted)
{
    if (NameText)
        NameText->set_text(OrvanEngine::String::New(DisplayName(m_Skill)));
    if (UsedMarker)
        UsedMarker->set_enabled(IsUsed(m_Skill));
    if (Highlight)
        Highlight->set_enabled(highlighted);
}

void SkillPairCell::Setup(int32_t skillA, int32_t skillB, bool oddRow, OrvanEngine::Ref<OrvanEngine::ScriptObject> extraA,
                          OrvanEngine::Ref<OrvanEngine::ScriptObject> extraB)
{
    m_SkillA = skillA;
    m_SkillB = skillB;
    m_Odd = oddRow;
    // Replaced even when the caller passes none, so a reused cell does not hold on to the former
    // row's extras.
    m_ExtraA = std::move(extraA);
    m_ExtraB = std::move(extraB);
    if (First)
        First->Show(skillA);
    if (Second)
        Second->Show(skillB);
    if (Background)
    {
        Background->set_enabled(oddRow);
        // An even row leaves the old colour on the image, which is disabled and so not drawn.
        if (oddRow)
            Background->set_color(UiStyle::OddRowColor);
    }
}

void SkillPairCell::Refresh(bool highlightA, bool highlightB)
{
    if (First)
        First->Refresh(highlightA);
    if (Second)
        Second->Refresh(highlightB);
}
} // namespace Game
