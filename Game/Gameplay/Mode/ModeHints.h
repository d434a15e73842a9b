#pragma once
// Three listeners of a survival run: the hints (a toast when a chapter's first
// stage starts, one for the section, chapter or cycle just completed, one when
// the hero is saved, a text when the run fails), the view presets the current
// entry names (applied when the mode's floor is entered, at once, and on the
// menu side's refresh over a second), and the analytics events of completed
// sections and chapters, of a failed run and of each reward the run queues.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/Delegate.h"
#include "Game/Gameplay/Mode/ModeRun.h"

namespace Game
{
class FloorState;
class IAnalyticsSender;
class IEffectClearing;
struct PlayingEffect;
class IGameEvents;
class IModeMessages;
class IModeViewPresets;
class IUiEvents;
class ModeRewardGranter;
class Player;
struct AnalyticsCustomEvent;

class ModeHints
{
public:
    static constexpr const char* kStageStart = "mode.hint.stage", *kStageStartTitle = "mode.hint.stage.title";
    static constexpr const char* kChapter = "mode.hint.chapter", *kChapterTitle = "mode.hint.chapter.title";
    static constexpr const char* kSection = "mode.hint.section", *kSectionTitle = "mode.hint.section.title";
    static constexpr const char* kFailed = "mode.hint.failed";

    // Without an effect service that clears, a completed entry's effects stay.
    ModeHints(std::shared_ptr<ModeRun> run, IModeMessages* messages, IEffectClearing* effects = nullptr);
    ~ModeHints();
    void Dispose();
    void OnStarted();
    void OnEntryCompleted(ModeRunProgress progress);
    void OnFailed();
    void OnSaved(float value);
    // The effects a completed entry ends.
    static bool EndsWithEntry(const PlayingEffect& effect);

private:
    std::shared_ptr<ModeRun> m_Run;
    IModeMessages* m_Messages;
    IEffectClearing* m_Effects;
    bool m_Subscribed = false;
};

class ModeViewPresets
{
public:
    // The floor kind of the mode's floor.
    static constexpr int32_t kModeFloorKind = 2;
    ModeViewPresets(std::shared_ptr<ModeRun> run, IModeViewPresets* presets, IGameEvents* events, IUiEvents* uiEvents);
    ~ModeViewPresets();
    void Dispose();
    void OnUiRefresh() { Apply(1.0f); }
    void OnFloorEntered(FloorState* floor);
    void Apply(float seconds);

private:
    std::shared_ptr<ModeRun> m_Run;
    IModeViewPresets* m_Presets;
    IGameEvents* m_Events;
    IUiEvents* m_UiEvents;
    bool m_Subscribed = false;
};

class ModeAnalytics
{
public:
    static constexpr const char* kSectionCompleted = "survival_section_completed";
    static constexpr const char* kChapterCompleted = "survival_chapter_completed";
    static constexpr const char* kRunFailed = "survival_run_failed";
    static constexpr const char* kRewardQueued = "survival_reward_queued";

    // The granter may be none: then no reward is reported.
    ModeAnalytics(std::shared_ptr<ModeRun> run, ModeRewardGranter* granter, Player* player, IAnalyticsSender* sender);
    ~ModeAnalytics();
    void Dispose();
    void OnEntryCompleted(ModeRunProgress progress);
    void OnFailed();
    // Where the run is, then what the newest reward of the mode's origin pays (nothing of it without one).
    void OnRewardQueued();

private:
    void AddRunPlace(AnalyticsCustomEvent& event) const;

    std::shared_ptr<ModeRun> m_Run;
    ModeRewardGranter* m_Granter;
    Player* m_Player;
    IAnalyticsSender* m_Sender;
    bool m_Subscribed = false;
};

// The analytics sender of a program that has no analytics service: each event
// as one log line, "Analytics: NAME key=value ...".
class LoggedAnalytics final
{
public:
    static constexpr const char* kLogPrefix = "Analytics: ";
    static std::string Format(const AnalyticsCustomEvent& event);
};

} // namespace Game
