#pragma once
// The rivals (content 39, in window 9): the nine built-in rivals and the player,
// numbered 1 to 10, with the rank milestones (a threshold of medals and its icon,
// greyed until the player holds that many) between the rows they precede. A tap on
// a rival's row opens its notice (content 32, in window 27): what it takes to pass it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Game/Config/RankingTables.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Widgets/GraphicFlash.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class AvatarImage;
class Character;
class ItemStack;

// One milestone of the rivals' list: its text key, threshold and icon kind.
struct RankMilestone
{
    std::string Text;
    double Threshold = 0;
    int32_t Kind = 0;
};

// Config/RankMilestones.json, read once and checked where it enters: a list of
// milestones (at least one; finite thresholds) and the sprite of each kind.
struct RankMilestoneTable
{
    static constexpr const char* kResourcePath = "Config/RankMilestones";
    static constexpr const char* kSheet = "SocialSheet";
    std::vector<RankMilestone> Milestones;
    std::map<int32_t, std::string> KindSprites;

    // Throws the argument error naming the field.
    static RankMilestoneTable Parse(const std::string& json);
    static const RankMilestoneTable& Current();
    static void SetForTesting(RankMilestoneTable table);
    static void Clear();
};

class RivalRow : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Social/RivalRow";
    static constexpr const char* kRankSuffix = ".";
    // The player's own row, whatever its parity.
    static constexpr OrvanEngine::Color kPlayerColour{98 / 255.0f, 96 / 255.0f, 169 / 255.0f, 1.0f};

    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<GraphicFlash> Pulse;
    OrvanEngine::Ref<AvatarImage> Avatar;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ScoreLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RankLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;

    void Awake();
    void SetRank(int32_t rank, bool even);
    void Show(const RankingEntry& entry, bool isPlayer);
    // A rival's row opens its notice; the player's own does nothing.
    void OnClicked();
    void StartPulse();
    void StopPulse();
    const RankingEntry& get_Entry() const { return m_Entry; }
    bool get_Even() const { return m_Even; }
    bool get_IsPlayer() const { return m_IsPlayer; }
    int32_t get_Rank() const { return m_Rank; }
    bool get_Pulsing() const { return m_Pulsing; }

private:
    RankingEntry m_Entry;
    OrvanEngine::Ref<OrvanEngine::Font> m_NameFont;
    int32_t m_Rank = 0;
    bool m_Even = false;
    bool m_IsPlayer = false;
    bool m_Pulsing = false;
    bool m_Listening = false;
};

class RankMilestoneCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Social/RankMilestoneCell";

    OrvanEngine::Ref<OrvanEngine::UI::Text> ValueLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;

    void Show(const RankMilestone& milestone, double playerValue);
    const RankMilestone& get_Milestone() const { return m_Milestone; }
    bool get_Reached() const { return m_Reached; }

private:
    RankMilestone m_Milestone;
    bool m_Reached = false;
};

class RivalRankingContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 39;
    static constexpr int32_t kWindowId = 9;
    static constexpr const char* kTitleKey = "rivals.title";
    static constexpr const char* kPlayerNameKey = "rivals.you";
    static constexpr const char* kPlayerId = "@player";
    static constexpr const char* kLogPrefix = "Rivals: ";

    OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> ScrollView;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Viewport;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Content;

    int32_t MenuId() const override { return kMenuId; }
    TabSpriteParameters TabSprite() const override;
    void OnEnable();
    void OnDisable();
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    void OnItemLevelChanged(Character*, ItemStack*);

    // The entries in list order and, before each row, the milestones it comes after.
    void Rebuild();
    void Clear();
    // Scrolls to the player's row and pulses it when the medals changed since the last build.
    void ShowPlayerRow();
    // The order the list is built in: 'r<rank>' for a row, 'm<index>' for a milestone.
    static std::vector<std::string> Layout(const std::vector<RankMilestone>& milestones, size_t entries, double playerValue);

    const std::vector<OrvanEngine::Ref<RivalRow>>& get_Rows() const { return m_Rows; }
    const std::vector<OrvanEngine::Ref<RankMilestoneCell>>& get_Milestones() const { return m_Milestones; }
    double get_LastValue() const { return m_LastValue; }
    void set_LastValue(double value) { m_LastValue = value; }

private:
    OrvanEngine::Ref<OrvanEngine::Transform> ListParent();
    void AddRow(const RankingEntry& entry, int32_t rank);
    void AddMilestone(const RankMilestone& milestone, double playerValue);

    std::vector<OrvanEngine::Ref<RivalRow>> m_Rows;
    std::vector<OrvanEngine::Ref<RankMilestoneCell>> m_Milestones;
    double m_LastValue = -1;
    bool m_Subscribed = false;
};

class RivalNoticeContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 32;
    static constexpr int32_t kWindowId = 27;
    static constexpr const char* kTitleKey = "rivals.notice.title";
    static constexpr const char* kMessageKey = "rivals.notice.message";
    static constexpr const char* kLogPrefix = "Rival notice: ";

    struct Parameters : public OrvanEngine::ScriptObject
    {
        RankingEntry Entry;
    };

    OrvanEngine::Ref<AvatarImage> Avatar;
    OrvanEngine::Ref<OrvanEngine::UI::Text> MessageLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnCloseClicked();
    // The message for an entry: the level to reach (its score plus one) and its display name.
    static std::string Message(const RankingEntry& entry);
    // Opens the notice of the entry over the rivals, unless the manager is busy.
    static void OpenFor(const RankingEntry& entry);
    const std::string& get_Message() const { return m_Message; }

private:
    std::string m_Message;
};
} // namespace Game
