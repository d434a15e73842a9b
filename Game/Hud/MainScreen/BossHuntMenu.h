#pragma once
// Content 73 in window 20: the next stage of the boss hunt, opened from the event page's
// mode level header: the amount the stage asks (its factor times the player's strength,
// to two significant digits) and three figures of the stage. While the window animates in,
// the anchored part follows the tapped header sideways at its own height; then it stays.
// The stages come from Config/BossHuntStages (the data builder checks them).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;

struct BossHuntStage
{
    std::string id;
    int32_t threshold = 0;
    int32_t factor = 0;
    int32_t figureA = 0;
    int32_t figureB = 0;
    int32_t figureC = 0;
    // Another stage's id (its figureB is shown), or empty.
    std::string linked;
};

// A tier's look: its name key and its icon of the main sheet.
struct ModeTierRecord
{
    int32_t tier = 0;
    std::string name;
    std::string icon;
};

struct BossHuntStages
{
    static constexpr const char* kPath = "Config/BossHuntStages";
    std::vector<BossHuntStage> stages;
    // By tier, rising from 1 without a gap (the panel looks one up by its tier).
    std::vector<ModeTierRecord> tiers;
    // Refuses what the data builder refuses, naming the field.
    static BossHuntStages Read(const std::string& text);
    // The table of the build's data (read once); empty, with one error, when it does not read.
    static const BossHuntStages& Current();
    const BossHuntStage* Find(const std::string& id) const;
    const ModeTierRecord* FindTier(int32_t tier) const;
    // The first stage whose threshold lies above the progress; none past the last.
    const BossHuntStage* NextAbove(int32_t progress) const;
};

class BossHuntMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 73;
    static constexpr int32_t kWindowId = 20;
    static constexpr const char* kTitleKey = "bosshunt.title";
    static constexpr const char* kZeroText = "0";
    static constexpr const char* kLogPrefix = "Boss hunt: ";

    class InputParameter : public OrvanEngine::ScriptObject
    {
    public:
        OrvanEngine::Ref<OrvanEngine::Component> BosshuntView;
        BossHuntStage Stage;
        // The linked stage as it was when the opener looked it up.
        std::optional<BossHuntStage> Linked;
    };

    OrvanEngine::Ref<OrvanEngine::Transform> Anchor;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> AmountRow;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FigureARow;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FigureBRow;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FigureCRow;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    // The parameters are an InputParameter (another type: the invalid-cast error) or none (an empty stage).
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    // Run by the window at the end of its show: the anchored part stops following.
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    void OnClosed() override { StopFollowing(); }
    void StopFollowing();
    void RefreshTexts();
    bool get_IsFollowing() const { return static_cast<bool>(m_Follow); }

    // The player's own progress (level) or the active hero's, the larger; 0 without a player.
    static double Strength(const Player* player);
    // 0 for a factor of 0; else strength x factor, at least 1, to two significant digits (halves to even).
    static double ScaledAmount(double strength, int32_t factor);
    // Opens the stage above the progress beside the tapped element; false when the manager is busy or no stage is left.
    static bool OpenStage(const OrvanEngine::Ref<OrvanEngine::Transform>& tapped, const OrvanEngine::Ref<OrvanEngine::Component>& view, int32_t progress);

private:
    OrvanEngine::Enumerator FollowRoutine(OrvanEngine::WeakRef<BossHuntMenu> self);
    void FollowStep();
    OrvanEngine::Ref<OrvanEngine::Component> m_View;
    BossHuntStage m_Stage;
    std::optional<BossHuntStage> m_Linked;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Follow;
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> m_FollowHost;
    OrvanEngine::Vector3 m_AnchorHome{0, 0, 0};
};
} // namespace Game
