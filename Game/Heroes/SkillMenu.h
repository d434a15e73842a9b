#pragma once
// The skill menu (content 56, pushed in window 9): one ability of the active hero on
// its own screen, its name, icon, cooldown, the description of the runestone chosen
// for it (or its own), and the catalogue's runestones that serve it. Opening it uses
// the ability in place of the other one of its pair. A tap on an owned runestone
// marks it seen once and makes it the ability's own (event 84, saved); unlike the
// skill list, the ability's unlock plays no part and there is no basic cell. The
// cells are pooled; the menu redraws on events 84 and 97.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Heroes/RunestoneCell.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;
class Runestone;

class SkillMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 56;
    static constexpr int32_t kHostWindow = 9;
    static constexpr const char* kHeaderKey = "skills.menu.title";
    static constexpr const char* kLabelKeys[3] = {"skills.menu.description", "skills.menu.runestones", "skills.menu.cooldown"};
    static constexpr const char* kEquipKey = "skills.menu.equip";
    static constexpr const char* kEquippedKey = "skills.menu.equipped";
    static constexpr const char* kSecondsKey = "skills.menu.seconds";
    static constexpr const char* kCooldownLabel = "CD";
    static constexpr const char* kButtonSprite = "button";
    static constexpr int32_t kOpenSound = 35, kChosenAgainSound = 38, kOtherSound = 26, kFirstSeenSound = 19, kEquipSound = 19;
    static constexpr int32_t kOwnSocket = 1;

    // The ability shown: its id (its entry is the hero's, looked up at each opening).
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        int32_t SkillInstance = 0;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::Behaviour> EquippedMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Description;
    OrvanEngine::Ref<OrvanEngine::GameObject> RunestoneSection;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LabelA;
    OrvanEngine::Ref<OrvanEngine::UI::Button> EquipButton;
    OrvanEngine::Ref<OrvanEngine::UI::Image> EquipButtonImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EquipButtonLabel;
    OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> ScrollView;
    OrvanEngine::Ref<OrvanEngine::RectTransform> RunestoneList;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LabelB;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CooldownText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CooldownLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LabelC;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    void OnEnable();
    void OnDisable();
    void OnEquipTapped();

    // Pushes the menu for the ability into the window 9 the caller sits in.
    static void PushFor(const OrvanEngine::Ref<OrvanEngine::Component>& opener, int32_t ability);
    // The cells of the ability: every catalogue runestone that serves it, in catalogue order.
    static std::vector<RunestoneCellData> Cells(const Player& player, int32_t ability);
    // A tap on an owned runestone's cell: seen on its first tap, then (always) the
    // ability's own. The sound to play; none (0) for a runestone the player lacks.
    static int32_t TapRunestone(Player& player, const RunestoneCellData& data);
    // The description: the chosen runestone's, or the ability's own.
    static std::string DescriptionOf(const Player& player, int32_t ability);

    int32_t get_Ability() const { return m_Ability; }
    const std::vector<OrvanEngine::Ref<RunestoneCell>>& get_RunestoneCells() const { return m_Cells; }

private:
    void Subscribe(bool on);
    void OnSkillListChanged(AnyObject, AnyObject) { Refresh(); }
    void OnRunestoneChanged(Player*, Runestone*);
    void BuildRunestoneCells();
    void ReleaseRunestoneCells();
    void OnRunestoneCellTapped(RunestoneCell& cell);
    void LogState() const;

    int32_t m_Ability = 0;
    std::vector<OrvanEngine::Ref<RunestoneCell>> m_Cells;
    bool m_Subscribed = false;
};
} // namespace Game
