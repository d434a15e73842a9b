#pragma once
// The skill list (content 25): the configured abilities in display order, two to
// a row, the two of a row being alternatives. A tap on an ability the hero does
// not use equips it in place of the other one of its row (event 33) and saves;
// the HUD's ability bar takes the hero's abilities in their order on the next floor.
// The rows are made once and only refilled; the list redraws on event 33.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;

// One row: two ability cells, each a button with the ability's name and a marker
// shown while the hero uses it.
class SkillRow : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Button> FirstButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstName;
    OrvanEngine::Ref<OrvanEngine::Behaviour> FirstMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SecondButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondName;
    OrvanEngine::Ref<OrvanEngine::Behaviour> SecondMarker;

    int32_t First = 0, Second = 0;

    // The taps go to the list the row sits in.
    void OnFirstClicked();
    void OnSecondClicked();
};

class SkillListMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 25;
    static constexpr const char* kRowPrefab = "Menus/Heroes/SkillRow";
    // A row's height in the list, in the canvas's reference units.
    static constexpr float kRowHeight = 160.0f;

    OrvanEngine::Ref<OrvanEngine::RectTransform> RowContainer;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;

    // The configured abilities in display order taken in pairs; a last one
    // without a partner is left out.
    static std::vector<std::pair<int32_t, int32_t>> AbilityPairs();
    // What a tap on the ability equips in place of (0: nothing; -1: it is in use already).
    static int32_t ReplacedBy(const Character& hero, int32_t ability, int32_t partner);
    // The hero's abilities with the partner out of them, then the tapped one equipped.
    static void EquipInPlaceOf(Character& hero, int32_t ability, int32_t partner);
    void OnCellTapped(int32_t ability);

    const std::vector<OrvanEngine::Ref<SkillRow>>& get_Rows() const { return m_Rows; }

private:
    void Subscribe(bool on);
    void OnAbilitiesChanged(Character*) { Refresh(); }

    std::vector<OrvanEngine::Ref<SkillRow>> m_Rows;
    bool m_Subscribed = false;
};
} // namespace Game
