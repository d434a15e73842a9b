#pragma once
// What a hero's body does in a fight, on the model's legacy clips: idle or run by its movement
// (run faster as it accelerates), and timed one-shots when a game event concerns its character:
// swings that alternate between the even and the odd clips, point attacks, actions, abilities,
// its death and the cheer when the last enemy falls; the three scripted cue poses on any hero.
// A menu view holds the idle loop and hears no game event.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Presentation/Animation/AnimationPlayer.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game::Hud
{
class LocomotionClipEntry : public OrvanEngine::ScriptObject
{
public:
    int32_t kind = 0;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::String>>> clips;
    float speed = 1.0f;
};

class OneShotClipEntry : public OrvanEngine::ScriptObject
{
public:
    int32_t kind = 0;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::String>>> clips;
    float blendTime = 0.1f;
    // Share of the duration after which the body goes back to its loop.
    float releaseFraction = 0.8f;
};

class HeroCombatAnimator : public AnimationPlayer
{
public:
    static constexpr float kLocomotionBlend = 0.2f;
    static constexpr float kStartDelayBound = 0.0f;
    static constexpr int32_t kMenuIdleKind = 1, kIdle = 1, kRun = 3;
    // One-shot kinds of the table.
    static constexpr int32_t kSwing = 1, kPointAttack = 2, kDeath = 4, kCharge = 5, kAction11 = 6, kWhirlwind = 7, kChainStrike = 8, kShout = 10,
                             kCheer = 14, kMenuPose = 15, kAction2 = 17, kAction2Bonus = 18, kCueA = 19, kCueB = 20, kCueC = 21;

    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<LocomotionClipEntry>>> locomotion;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OneShotClipEntry>>> oneShots;
    // The character's attack interval; the character's own unless a test sets another.
    std::function<float(Character&)> attackInterval;

    int32_t get_NextSwingClip() const { return m_NextSwing; }
    bool get_IsSubscribed() const { return m_Subscribed || m_UiSubscribed; }
    // The one-shot last started (kind, clip index asked, duration, start time), for the views' lines and the tests.
    struct Played
    {
        int32_t kind = 0, clip = 0;
        float duration = 0, startTime = -1;
    };
    const std::vector<Played>& get_Played() const { return m_Played; }
    void ClearPlayed() { m_Played.clear(); }

    // Only 8, and only on a menu view: the menu pose.
    void OnMenuSignal(int32_t value);
    // The loop for a character's movement: none (held as it is) while it acts or counters 7 or 2 hold
    // it; idle at the idle entry's speed without a target or destination; idle at speed 1 standing
    // still; else the run at RunSpeed of its move speed and its eased acceleration.
    struct LocomotionChoice
    {
        bool change = true;
        int32_t kind = kIdle;
        float speed = 1.0f;
    };
    static LocomotionChoice ChooseLocomotion(bool acting, bool held, bool hasGoal, OrvanEngine::Vector3 velocity, float moveSpeed, float acceleration,
                                             float idleSpeed);
    // The run's playback speed for a move speed and the eased acceleration share.
    static float RunSpeed(float moveSpeed, float eased) { return std::max(0.1f, moveSpeed * 0.05f * eased + 1.15f); }
    // The swing clip after the one just used: the other parity, 0/2 or 1/3 by the draw (0 or 1).
    static int32_t NextSwing(int32_t used, int32_t draw) { return (used % 2 != 0 ? 0 : 1) + 2 * draw; }

    void OnTargetAttack(Character* attacker, Character* target);
    void OnPointAttack(Character* c, OrvanEngine::Vector3 point);
    void OnCombatAction(Character* c, SkillKind kind, AnyObject record);
    void OnAbilityStarted(Character* c, SkillKind kind, float value, AnyObject record);
    void OnAbilityTriggered(Character* c, SkillKind kind, AnyObject record);
    void OnCharacterKilled(Character* victim, Character* killer, bool, SkillKind);
    void OnFloorLeaving(FloorState* floor);
    // The cues name a character but pose every enabled hero animator, a menu one too.
    void OnCueA(AnyObject, float seconds) { PlayOneShot(kCueA, -1, seconds, -1.0f); }
    void OnCueB(AnyObject, float seconds) { PlayOneShot(kCueB, -1, seconds, -1.0f); }
    void OnCueC(AnyObject, float seconds) { PlayOneShot(kCueC, -1, seconds, -1.0f); }

protected:
    std::map<int32_t, LoopConfig> GetLoopConfigs() override;
    std::map<int32_t, ActionConfig> GetActionConfigs() override;
    bool SelectLoop(int32_t& key, float& speed) override;
    int32_t GetPreviewLoop(int32_t) override { return kMenuIdleKind; }
    void OnEnabledHook() override;
    void OnDisabledHook() override;
    // Every one-shot goes through here (restart on; -1 clip: a random one; -1 start: from the start over the duration).
    virtual void PlayOneShot(int32_t kind, int32_t clip, float duration, float startTime);
    // Its own draws: the hero's clips never shift the fight's random stream.
    float DrawLoopStart() override;
    int32_t DrawClipIndex(int32_t count) override;

private:
    bool IsMenuView() const;
    Character* Mine() const;
    void WarnIfNoClips(const char* table, int32_t kind, const std::vector<std::string>& names) const;
    float AttackInterval(Character& c);
    std::minstd_rand m_Random{226};
    int32_t m_NextSwing = 0;
    bool m_Subscribed = false, m_UiSubscribed = false;
    std::vector<Played> m_Played;
};

void RegisterHeroCombatAnimatorClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
