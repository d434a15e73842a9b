#pragma once
// The pooled pop-up that shows a reward where it was earned: the icon rises, bursts and
// flashes, then flies into the HUD (rewards of a type), or a group of small icons pops up
// and the amount goes on to the HUD's counter (coins, gems, a given amount). The scene view
// manager takes one from the menu side's indicator pool, starts one routine, and gives it
// back once the routine has ended (idle).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Utilities/CoroutineHelper.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Reward;
class TweenSequencer;

// Where a flying icon lands: the screen point (pixels) of the HUD element it flies to, asked
// when the flight starts; and what the HUD does once it has landed.
class IRewardTarget
{
public:
    virtual ~IRewardTarget() = default;
    virtual OrvanEngine::Vector2 GetScreenPoint() = 0;
    virtual void Arrive(bool currency) = 0;
    virtual std::string Describe() const = 0;
};

struct RewardIndicatorEntry
{
    OrvanEngine::Ref<OrvanEngine::Transform> transform;
    OrvanEngine::Ref<OrvanEngine::Renderer> renderer;
    OrvanEngine::Ref<TweenSequencer> sequencer;
    OrvanEngine::Vector3 restScale{1, 1, 1};
    OrvanEngine::Vector3 restPosition{};
    bool faceCamera = false;
};

// The indicator's timings, sizes and colours.
struct RewardIndicatorConstants
{
    static constexpr float kFlashHold = 0.1f;
    static constexpr float kGroupWaits[3] = {0.1f, 0.1f, 0.12f};
    static constexpr float kRiseHeight = 3.0f;
    static constexpr float kRiseSeconds = 0.2f;
    static constexpr float kShineAt = 0.75f;
    static constexpr float kBurstScale = 1.5f;
    static constexpr float kFlySeconds = 0.5f;
    static constexpr float kPopSeconds = 0.1f;
    static constexpr float kPopScale = 1.5f;
    static constexpr float kEntryStartScale = 0.1f;
    static constexpr float kEntryPauseMin = 0.03f, kEntryPauseMax = 0.05f;
    static constexpr int32_t kEntrySound = 175;
    static constexpr float kEntrySoundDelay = 0.15f;
    static constexpr float kColourFadeSeconds = 0.2f;
    static constexpr float kColourFadeAlpha = 0.6f;
    static constexpr float kFlashFadeFactor = 0.8f;
    // In front of the menu camera, where the icon flies on to the HUD.
    static constexpr float kHudDepth = 60.0f;
    // The reward colours of the flights: silver for most, blue for interval chests.
    static inline const OrvanEngine::Color kRewardColour{0.78431374f, 0.78431374f, 0.78431374f, 1.0f};
    static inline const OrvanEngine::Color kSecondRewardColour{0.32941177f, 0.60784316f, 1.0f, 1.0f};
    static inline const OrvanEngine::Color kGroupColours[3] = {{1.0f, 0.7607843f, 0.10196078f, 1.0f},
                                                               {0.70980394f, 0.23137255f, 1.0f, 1.0f},
                                                               {0.34509805f, 0.91764706f, 1.0f, 1.0f}};
};

class RewardIndicator : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kLogPrefix = "Reward indicator: ";
    static constexpr const char* kPrefabPath = "Prefabs/RewardIndicator";
    static constexpr const char* kIconSheet = "Rewards";
    static constexpr const char* kCoinIcon = "coin";

    // Set in the prefab. A group's renderers are the renderers of its node's children.
    OrvanEngine::Ref<OrvanEngine::SpriteRenderer> Icon;
    OrvanEngine::Ref<OrvanEngine::Renderer> Shine;
    OrvanEngine::Ref<OrvanEngine::ParticleSystem> Burst;
    OrvanEngine::Ref<OrvanEngine::SpriteRenderer> ColourFlash;
    OrvanEngine::Ref<OrvanEngine::SpriteRenderer> WhiteFlash;
    OrvanEngine::Ref<OrvanEngine::Transform> Group1;
    OrvanEngine::Ref<OrvanEngine::SpriteRenderer> Group1Highlight;
    OrvanEngine::Ref<OrvanEngine::ParticleSystem> Group1Particles;
    OrvanEngine::Ref<OrvanEngine::Transform> Group2;
    OrvanEngine::Ref<OrvanEngine::SpriteRenderer> Group2Highlight;
    OrvanEngine::Ref<OrvanEngine::ParticleSystem> Group2Particles;
    OrvanEngine::Ref<OrvanEngine::Transform> Group3;
    OrvanEngine::Ref<OrvanEngine::SpriteRenderer> Group3Highlight;
    OrvanEngine::Ref<OrvanEngine::ParticleSystem> Group3Particles;

    void Awake();
    // Stores the reward and hides everything, at scale one.
    void Setup(std::shared_ptr<Reward> reward);
    // Each stops the running routine first.
    void StartFlight(std::shared_ptr<IRewardTarget> target, bool currency, const OrvanEngine::Ref<OrvanEngine::Sprite>& iconOverride);
    void StartCountA();
    void StartCountB();
    void StartAmount(double amount, float delay);
    // The resting state: no routine, at the origin, everything hidden.
    void Stop();
    bool get_IsIdle() const { return !CoroutineHelper::IsRunning(m_Routine); }

    void ShowMain(bool visible);
    void ShowGroup1(bool visible) { ShowGroup(0, visible); }
    void ShowGroup2(bool visible) { ShowGroup(1, visible); }
    void ShowGroup3(bool visible) { ShowGroup(2, visible); }

    const std::shared_ptr<Reward>& get_Reward() const { return m_Reward; }
    const OrvanEngine::Ref<TweenSequencer>& get_Sequencer() const { return m_Sequencer; }
    const OrvanEngine::Ref<OrvanEngine::Transform>& get_CachedTransform() const { return m_Transform; }
    const std::vector<RewardIndicatorEntry>& GetEntries(int32_t group) const { return m_Entries[static_cast<size_t>(group)]; }
    // What the routine is at, for the log and the tests: "rise", "fade", "fly", "pop", "entries", "done"...
    const std::string& get_Stage() const { return m_Stage; }
    int32_t get_Kind() const { return m_Kind; }
    // Where the flight set off from on screen (pixels) and where it lands.
    OrvanEngine::Vector2 get_LeftAt() const { return m_LeftAt; }
    OrvanEngine::Vector2 get_LandsAt() const { return m_LandsAt; }

    // Which routine a reward gets: 1 a type (flight), 2 coins (count A), 3 gems (count B), 0 none.
    static int32_t GetIndicatorKind(const Reward& reward);
    // Rewards of the chest lists and the pending reward land in the HUD's reward panel; the others
    // at the shop button.
    static bool IsCurrencyType(int32_t type);
    // The icon a reward's type shows (a sprite of the rewards' sheet).
    static std::string IconName(const Reward& reward);

    // The entry pauses draw from a stream of their own: the fight's rolls stay as they were.
    float NextEntryPause();

private:
    void ShowGroup(int32_t group, bool visible);
    void Begin(OrvanEngine::Enumerator routine, int32_t kind);
    OrvanEngine::Enumerator FlightRoutine(std::shared_ptr<IRewardTarget> target, bool currency, OrvanEngine::Ref<OrvanEngine::Sprite> iconOverride);
    OrvanEngine::Enumerator CountRoutine(int32_t group, double amount, float delay);
    OrvanEngine::Enumerator PopEntries(int32_t group);
    OrvanEngine::Enumerator FadeInColour(OrvanEngine::Ref<OrvanEngine::SpriteRenderer> renderer, OrvanEngine::Color colour);
    void Finish(const char* what);
    OrvanEngine::Quaternion RigRotation() const;

    std::vector<RewardIndicatorEntry> m_Entries[3];
    CoroutineHelper::Handle m_Routine;
    std::shared_ptr<Reward> m_Reward;
    OrvanEngine::Ref<TweenSequencer> m_Sequencer;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
    std::string m_Stage = "idle";
    int32_t m_Kind = 0;
    OrvanEngine::Vector2 m_LeftAt{}, m_LandsAt{};
    uint32_t m_Draw = 0x2545f491u;
};

void RegisterRewardIndicatorClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
