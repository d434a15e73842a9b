#pragma once
// Content 68 in window 9: one promotion event the player takes part in, with its
// texts, the time left, up to five info rows and a row per goal. Opened with the
// player's event record, or with a promotion whose id names the event; opening
// marks the event seen. The event's start, claim or announcement refreshes it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Promotions/Promotion.h"
#include "Game/Events/Missions.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Shop/OfferPreview.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;
struct PromotionEventInfo;

class PromotionEventInput final : public OrvanEngine::ScriptObject
{
public:
    MissionRecordRef Event;
    // Used without an event: the player's event of the promotion's id.
    App::PromotionRef SourcePromotion;
};

class PromotionInfoRow : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
};

class PromotionTaskCell : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressText;
    OrvanEngine::Ref<OrvanEngine::GameObject> Separator;
};

class PromotionEventMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 68;
    static constexpr int32_t kWindow = 9;
    static constexpr int32_t kInfoRows = 5;
    static constexpr const char* kTitleKey = "promotion.event.title";
    static constexpr const char* kInfoLabelKey = "promotion.event.info";
    static constexpr const char* kProgressLabelKey = "promotion.event.progress";
    static constexpr const char* kGoalCountKey = "promotion.event.goals";
    static constexpr const char* kTimeLeftKey = "promotion.event.timeleft";
    static constexpr const char* kOfferLabelKey = "promotion.event.offer";
    static constexpr const char* kGoalCountPlaceholder = "{0}";
    static constexpr const char* kTimeSeparator = ": ";

    OrvanEngine::Ref<OrvanEngine::GameObject> ContentRoot;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SubtitleText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> DescriptionText;
    OrvanEngine::Ref<OrvanEngine::GameObject> TimerRow;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TimeLeftText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> InfoLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> InfoSection;
    OrvanEngine::Ref<OrvanEngine::RectTransform> InfoRowParent;
    OrvanEngine::Ref<PromotionInfoRow> InfoRowTemplate;
    OrvanEngine::Ref<OrvanEngine::GameObject> ProgressSection;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressText;
    OrvanEngine::Ref<OrvanEngine::RectTransform> TaskListParent;
    OrvanEngine::Ref<PromotionTaskCell> TaskTemplate;
    // The event's promotion sold beside it, shown while the promotion is offered.
    OrvanEngine::Ref<OrvanEngine::GameObject> OfferSection;
    OrvanEngine::Ref<OrvanEngine::UI::Text> OfferLabel;
    OrvanEngine::Ref<OfferPreview> Offer;

    // "done / target" of a goal as its row shows it: whole numbers, the done part within 0..target.
    static std::string GoalProgressText(double progress, double target);
    // The time-left line: the label, the separator and the compact duration of what is left (never below 0).
    static std::string TimeLeftLine(int64_t end, int64_t now);
    static int64_t SecondsLeft(int64_t end, int64_t now);

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    void Update();
    void OnDestroy();
    void Refresh();

    const MissionRecordRef& get_Event() const { return m_Event; }
    const std::vector<OrvanEngine::Ref<PromotionInfoRow>>& get_InfoRows() const { return m_InfoRows; }
    // The cells made so far; the first as many as the event has goals are shown.
    const std::vector<OrvanEngine::Ref<PromotionTaskCell>>& get_TaskCells() const { return m_TaskCells; }
    const std::string& get_OfferShown() const { return m_OfferShown; }

private:
    void BuildInfoRows();
    void UpdateTexts();
    void UpdateTasks();
    void UpdateOffer();
    void UpdateOfferIfShown();
    void Subscribe(bool on);
    void OnEventNotice(Player*, const std::string& key);
    Player* CurrentPlayer() const;
    bool FindEvent();
    OrvanEngine::Ref<PromotionTaskCell> TaskCellAt(size_t index);

    // Looked up by key at each use: the provider may be replaced while the menu is open.
    const PromotionEventInfo* Definition() const;

    MissionRecordRef m_Event;
    // The event's key while none is held: an event started later is found by it.
    std::string m_Key;
    int64_t m_ShownLeft = -1;
    // The promotion whose offer the cell shows; empty while none is.
    std::string m_OfferShown;
    std::vector<OrvanEngine::Ref<PromotionInfoRow>> m_InfoRows;
    std::vector<OrvanEngine::Ref<PromotionTaskCell>> m_TaskCells;
    bool m_Subscribed = false;
};
} // namespace Game
