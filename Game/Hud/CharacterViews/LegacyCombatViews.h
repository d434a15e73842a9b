#pragma once
// Fight feedback for models animated by legacy clips rather than animators. The
// combat view plays its attack and hit one-shots, hides a defeated body and pushes
// its character back along a blow; the hit-reaction view only flinches. Both hear
// only events about their own character, and only while enabled.
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "Game/Events/GameEventList.h"
#include "Game/Hud/CharacterViews/CameraDive.h"
#include "Game/Presentation/Animation/AnimationPlayer.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/Vector3.h"

namespace Game::Hud
{
// One kind of the model's clips as the designer lists them.
class LegacyClipEntry : public OrvanEngine::ScriptObject
{
public:
    int32_t kind = 0;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::String>>> clips;
    // Negative: the view's default for its table.
    float crossfade = -1.0f;
    float speed = 1.0f;
};

// How far a hit of one kind pushes its target: along the blow (x), up (y), sideways (z).
class LegacyKnockbackEntry : public OrvanEngine::ScriptObject
{
public:
    int32_t kind = 0;
    OrvanEngine::Vector3 push{};
};

// What the views read of a character beyond its fields.
class ILegacyCombatFacts
{
public:
    virtual ~ILegacyCombatFacts() = default;
    // A drift the character has on top of its own movement (none in this game yet).
    virtual OrvanEngine::Vector3 DriftVelocity(Character* c) = 0;
    virtual OrvanEngine::Vector3 MoveVelocity(Character* c) = 0;
    virtual float MoveSpeed(Character* c) = 0;
    virtual float AttackInterval(Character* c) = 0;
    // Hands the push to the character's mover.
    virtual void Push(Character* target, OrvanEngine::Vector3 push) = 0;
};

std::shared_ptr<ILegacyCombatFacts> MakeGameLegacyCombatFacts();

struct LegacyLoopChoice
{
    int32_t kind = 1;
    float speed = 1.0f;
};

// The loop a character stands or moves in: standing while it drifts without a target,
// moving (at its move speed times the moving loop's speed) while it walks, else standing.
LegacyLoopChoice ChooseLegacyLoop(bool hasTarget, OrvanEngine::Vector3 drift, OrvanEngine::Vector3 move, float moveSpeed, float standSpeed, float moveLoopSpeed);

// The push of a blow from attacker to target for the knockback k (zero when k is zero).
OrvanEngine::Vector3 LegacyKnockbackPush(OrvanEngine::Vector3 attacker, OrvanEngine::Vector3 target, OrvanEngine::Vector3 k);

class LegacyCombatView : public AnimationPlayer
{
public:
    static constexpr int32_t kStandLoop = 1, kMoveLoop = 3;
    static constexpr int32_t kAttackClip = 1, kHitClip = 2, kDiveClip = 12;
    static constexpr float kLoopCrossfade = 0.2f, kOneShotCrossfade = 0.0f, kTimeFactor = 1.0f;

    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<LegacyClipEntry>>> loops;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<LegacyClipEntry>>> oneShots;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<LegacyKnockbackEntry>>> knockbacks;
    OrvanEngine::Vector3 defaultKnockback{};
    // A hero's kill of a model with the dive clip and these settings flies into the camera.
    OrvanEngine::Ref<CameraDiveSettings> dive;
    // The game's unless a test put its own.
    std::shared_ptr<ILegacyCombatFacts> facts;
    // The scene camera's unless a test put its own.
    OrvanEngine::Ref<OrvanEngine::Camera> diveCamera;

    bool CanDive(int32_t value, Character* killer, Character* victim) const;
    // The dive under way, if any; ends it as its last step would (the model put back, hidden).
    const CameraDiveSequence* get_Dive() const { return m_Dive.get(); }
    // reparentNow false while the object is being switched off: the model goes back under
    // its parent when the view is next enabled.
    void StopDive(bool reparentNow = true);
    // The push for a hit kind: its entry's, else the default (kind 0 is the default).
    OrvanEngine::Vector3 KnockbackFor(int32_t hitKind) const;
    bool get_IsSubscribed() const { return m_Subscribed; }

    void OnAttackStarted(Character* c, Character* target);
    void OnPointAction(Character* c, OrvanEngine::Vector3 point);
    void OnDamage(Character* attacker, Character* target, OrvanEngine::Vector3, double, bool, bool, bool, HitKind kind, SkillKind, HitSource);
    void OnDied(Character* victim, Character* killer, bool, SkillKind value);

protected:
    std::map<int32_t, LoopConfig> GetLoopConfigs() override;
    std::map<int32_t, ActionConfig> GetActionConfigs() override;
    bool SelectLoop(int32_t& key, float& speed) override;
    void OnEnabledHook() override;
    void OnDisabledHook() override;
    // Every one-shot of the view goes through here.
    virtual void PlayOneShot(int32_t kind, float timeValue);
    // Its own draws: a model's clips never shift the fight's random stream.
    float DrawLoopStart() override;
    int32_t DrawClipIndex(int32_t count) override;
    ILegacyCombatFacts& Facts();
    Character* Mine() const;
    std::string ViewName() const;

private:
    void StartDive();
    std::minstd_rand m_Random{98};
    bool m_Subscribed = false;
    std::unique_ptr<CameraDiveSequence> m_Dive;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_DiveRoutine;
    bool m_RestorePending = false;
    OrvanEngine::Ref<OrvanEngine::Transform> m_RestoreParent;
};

class LegacyHitReactionView : public AnimationPlayer
{
public:
    static constexpr const char* kStandClip = "Idle";
    static constexpr const char* kMoveClip = "Move";
    static constexpr const char* kHitClip = "Hit";
    static constexpr float kMoveSpeedFactor = 0.175f, kHitTimeFactor = 0.6f;

    std::shared_ptr<ILegacyCombatFacts> facts;
    bool get_IsSubscribed() const { return m_Subscribed; }
    void OnPointAction(Character* c, OrvanEngine::Vector3 point);

protected:
    std::map<int32_t, LoopConfig> GetLoopConfigs() override;
    std::map<int32_t, ActionConfig> GetActionConfigs() override;
    bool SelectLoop(int32_t& key, float& speed) override;
    void OnEnabledHook() override;
    void OnDisabledHook() override;
    virtual void PlayOneShot(int32_t kind, float timeValue);
    float DrawLoopStart() override;
    int32_t DrawClipIndex(int32_t count) override;
    ILegacyCombatFacts& Facts();

private:
    std::minstd_rand m_Random{98};
    bool m_Subscribed = false;
};

// The legacy view on a model, if it has one (the combat view first, the hero animator last).
OrvanEngine::Ref<AnimationPlayer> FindLegacyView(const OrvanEngine::Ref<OrvanEngine::GameObject>& model);
} // namespace Game::Hud
