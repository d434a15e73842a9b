#pragma once
// The HUD's promotion badge: two tappable slots advertising what the player can
// act on now. The main slot shows the newest open event of kind 1 (or, without
// one, the first usable timed offer), the second the newest open event of kind 0;
// each shows an icon, a new-marker and the time left, rewritten once a second.
// A tap opens the event's screen (9/68) or the timed offers (9/30).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Game/Events/Missions.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
class Player;
class PlayerSlot;
class Goal;

class PromotionBadgeSlot : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kEndedKey = "promotion.badge.ended";
    static constexpr float kTextInterval = 1.0f;

    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::GameObject> NewMarker;
    OrvanEngine::Ref<OrvanEngine::GameObject> TimeRow;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TimeLeftText;

    // The label: the ended text at 0 or less, else the compact duration.
    static std::string FormatTimeLeft(int64_t remaining);

    void Awake();
    void ShowPromotionEvent(const MissionRecordRef& event);
    void ShowPlayerSlot(const PlayerSlot& slot);
    void SetContent(std::function<void()> action, bool marker, std::optional<int64_t> end);
    void OnClick();
    // Per frame: the label is rewritten when the one-second timer runs out.
    void Update();
    // The timer's tick by the given seconds (the frame's delta in Update).
    void Tick(float seconds);

    const std::optional<int64_t>& get_EndTime() const { return m_End; }
    const MissionRecordRef& get_Event() const { return m_Event; }
    bool get_HasAction() const { return static_cast<bool>(m_Action); }

private:
    std::function<void()> m_Action;
    MissionRecordRef m_Event;
    std::optional<int64_t> m_End;
    std::string m_ShownText;
    float m_Timer = kTextInterval;
    bool m_Awake = false;
};

class PromotionBadge : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<PromotionBadgeSlot> MainSlot;
    OrvanEngine::Ref<PromotionBadgeSlot> SecondSlot;

    // The open (not ended) event of the kind with a definition and the latest start; on a tie the first met.
    static MissionRecordRef FindBestEvent(const Player& player, int32_t kind);
    // The badge's kind of an event: its definition's label kind.
    static constexpr int32_t kMainKind = 1, kSecondKind = 0;

    void OnEnable();
    void OnDisable();
    void Refresh();

private:
    void Subscribe(bool on);
    void OnEventNotice(Player*, const std::string&);
    void OnGoalNotice(Player*, Goal*);
    void OnSlotNotice(PlayerSlot*);
    bool m_Subscribed = false;
};
} // namespace Game
