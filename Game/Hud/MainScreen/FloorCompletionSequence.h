#pragma once
// The victory end of a floor, played as one routine: the fight stopped, the
// menus closed, the HUD's buttons away, a notice the player closes, the hero's
// celebration, the camera flying up while a storm builds to a white-out, the
// loading window opened over the white screen with the sequence's message, and
// behind it the mode left, the player saved and the next floor loaded, the bar
// following the load; then the menus close and the hero's cue (15) and the
// sequence's end (132) are raised. As with the walk-off, an error on the way is
// logged and the load, the close and both events still happen.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Hud/MainScreen/EndOfFloorFlow.h"

namespace Game
{
class FloorCompletionSequence final : public IEndOfFloorFlow, public std::enable_shared_from_this<FloorCompletionSequence>
{
public:
    static constexpr const char* kLogPrefix = "Completion: ";
    static constexpr int32_t kLoadingWindow = 31;
    // The notice: the main screen's message window with its three texts.
    static constexpr int32_t kNoticeWindow = 28;
    static constexpr int32_t kNoticeContent = 59;
    static constexpr const char* kNoticeTitleKey = "completion.notice.title";
    static constexpr const char* kNoticeBodyKey = "completion.notice.body";
    static constexpr const char* kRewardViewTitleKey = "completion.rewards.title";
    static constexpr int32_t kCelebrationSound = 493;
    static constexpr int32_t kFlyOutSound = 178;
    static constexpr float kIndicatorSeconds = 1.0f;
    static constexpr float kSettleSeconds = 0.4f;
    static constexpr float kHideSeconds = 0.5f;
    static constexpr float kFlyOutSeconds = 1.8f;
    static constexpr float kFlyOutHeight = 25.0f;
    static constexpr int32_t kFlyOutEase = 4;
    static constexpr float kBackdropSeconds = 0.6f;
    static constexpr float kStormStartSeconds = 0.4f;
    static constexpr float kStormSeconds = 2.5f;
    static constexpr float kWhiteFadeFrom = 0.75f;
    static constexpr float kWhiteFadeSeconds = 1.0f;

    // One frame of the storm: what the particles get and whether the white fade starts now.
    struct StormFrame
    {
        float gravity = 0.0f;
        float rate = 0.0f;
        bool startsFade = false;
    };
    // The storm at a progress of 0..1; the fade starts once, when none is running.
    static StormFrame Storm(float progress, bool fading);

    static std::shared_ptr<FloorCompletionSequence> Create(std::string message);
    // "floorend victory|mode|leave [TEXT...]": the runner plays the victory
    // sequence, the walk-off into the mode or the main floors' walk-off.
    static constexpr const char* kWord = "floorend";
    static void RegisterConsoleWord();
    OrvanEngine::Enumerator Run() override;
    bool get_Failed() const { return *m_Failed; }
    const std::string& get_Message() const { return m_Message; }
    // The storm as it was last applied, and the frames it ran and when the white fade began (-1: never).
    const StormFrame& get_LastStorm() const { return m_LastStorm; }
    int32_t get_StormFrames() const { return m_StormFrames; }
    int32_t get_FadeStartFrame() const { return m_FadeStartFrame; }

private:
    explicit FloorCompletionSequence(std::string message) : m_Message(std::move(message)) {}
    static OrvanEngine::Enumerator RunRoutine(std::shared_ptr<FloorCompletionSequence> self);
    OrvanEngine::Enumerator CeremonyRoutine();
    // The run's rewards presented (content 77) when there are any.
    OrvanEngine::Enumerator RewardViewRoutine();
    OrvanEngine::Enumerator StormRoutine();
    OrvanEngine::Enumerator LoadRoutine();
    OrvanEngine::Enumerator FinishRoutine();

    std::string m_Message;
    std::shared_ptr<bool> m_Failed = std::make_shared<bool>(false);
    std::shared_ptr<FloorState> m_Floor;
    StormFrame m_LastStorm;
    int32_t m_StormFrames = 0;
    int32_t m_FadeStartFrame = -1;
};
} // namespace Game
