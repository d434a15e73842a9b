#pragma once
// The mode's tier panel: the player's tier (name, icon, points, the bar to the next
// tier) over the list of every tier from the highest down, the current one lit.
// Rebuilt on event 131 while enabled. Tier names and icons come from the hunt's
// tier records (Config/BossHuntStages, checked by the data builder), thresholds
// from the balance's tier rows.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Events/GameEvents.h"
#include "Game/Config/BossHuntTables.h"
#include "Game/Hud/MainScreen/BossHuntMenu.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;

// One row of the list (the template's behaviour).
class ModeTierPanelRow : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Behaviour> Highlight;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ThresholdText;
    OrvanEngine::Ref<OrvanEngine::Behaviour> FilledA;
    OrvanEngine::Ref<OrvanEngine::Behaviour> FilledB;

    std::string get_Name() const;
    std::string get_Threshold() const;
    bool get_IsHighlighted() const;
};

class ModeTierPanel : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kLogPrefix = "Mode tiers: ";
    static constexpr const char* kSheet = "MainSheet";
    static constexpr const char* kTierLabelKey = "mode.tier.label";
    static constexpr const char* kPointsLabelKey = "mode.tier.points";
    static constexpr const char* kListLabelKey = "mode.tier.list";
    // The main screen's announcement of a tier reached: its title and its text around the tier's name.
    static constexpr const char* kNewTierTitleKey = "mode.tier.new.title";
    static constexpr const char* kNewTierTextKey = "mode.tier.new.text";
    static constexpr const char* kNewTierPlaceholder = "$tier$";

    OrvanEngine::Ref<OrvanEngine::UI::Text> CurrentName;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Image> CurrentIcon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PointsText;
    OrvanEngine::Ref<AnimatedSlider> Progress;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ThirdLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> RowTemplate;

    void Awake();
    // The labels and one row per tier record, from the template; the template is put away.
    void Build(size_t recordCount);
    void OnEnable();
    void OnDisable();
    // Shows the player's tier from the records and the balance's rows; a tier
    // without a record logs one error and leaves the panel as it was.
    void Refresh(Player* player, const std::vector<ModeTierRecord>& records, const std::vector<ModeTierRow>& rows);
    // The game's player, the build's records and the balance's rows.
    void Refresh();
    const std::vector<OrvanEngine::Ref<ModeTierPanelRow>>& get_Rows() const { return m_Rows; }
    // One line of what is shown, for the log.
    std::string Describe() const;

private:
    void OnPointsAdded(Player*, int32_t) { Refresh(); }
    std::vector<OrvanEngine::Ref<ModeTierPanelRow>> m_Rows;
};
} // namespace Game
