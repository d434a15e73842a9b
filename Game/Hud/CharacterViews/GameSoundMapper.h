#pragma once
// Where the game's events become interface sounds, music and mixer snapshots:
// 25 gameplay events and 2 menu-side ones, for the whole run. The menu-side
// set-up makes it with the audio controller and disposes it at its teardown.
// What it asks of the game (who is the active hero, bonuses, the floor's kind)
// goes through `ISoundFacts`, so its table of reactions can be checked alone.
#include <cstdint>
#include <memory>

#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Hud/CharacterViews/GameAudio.h"

namespace Game::Hud
{
class ISoundFacts
{
public:
    virtual ~ISoundFacts() = default;
    virtual bool IsActiveHero(Character* c) = 0;
    virtual float HealthFraction(Character* c) = 0;
    virtual int32_t TotalBonus(Character* c, int32_t id) = 0;
    virtual int32_t PrototypeCategory(Character* c) = 0;
    // The current floor definition's type (0 without a floor).
    virtual int32_t FloorType() = 0;
    // The gameplay state service's state query.
    virtual bool IsSuspended() = 0;
    virtual bool ModeRunActive() = 0;
    // The current floor's result: completed and its outcome.
    virtual bool FloorCompleted() = 0;
    virtual int32_t FloorOutcome() = 0;
    // An event's object: its amount and where it is.
    virtual double AmountOf(AnyObject o) = 0;
    virtual OrvanEngine::Vector3 PositionOf(AnyObject o) = 0;
    virtual float Now() = 0;
};

// The program's answers.
std::shared_ptr<ISoundFacts> MakeGameSoundFacts();

class GameSoundMapper
{
public:
    static std::shared_ptr<GameSoundMapper> Create(IGameAudio& audio, std::shared_ptr<ISoundFacts> facts);
    GameSoundMapper(IGameAudio& audio, std::shared_ptr<ISoundFacts> facts) : m_Audio(audio), m_Facts(std::move(facts)) {}
    ~GameSoundMapper();
    GameSoundMapper(const GameSoundMapper&) = delete;
    GameSoundMapper& operator=(const GameSoundMapper&) = delete;
    void Subscribe();
    void Dispose();
    bool get_MenuOpen() const { return m_MenuOpen; }

    // The handlers, in subscription order.
    void OnGameReady();
    void OnFloorEntered(FloorState* floor);
    void OnFloorExited(FloorState* floor);
    void OnPhaseChanged(FloorPhase before, FloorPhase now);
    void OnItemViewed(Character*, ItemStack*);
    void OnAttackStarted(Character* c, Character*);
    void OnAttackResolved(Character* c, OrvanEngine::Vector3, bool);
    void OnPointAction(Character* c, OrvanEngine::Vector3 at);
    void OnPointReleased(Character* c, OrvanEngine::Vector3, AnyObject);
    void OnDied(Character* victim, Character*, bool, SkillKind);
    void OnRevived(Character* c);
    void OnCollectible(Player*, const std::string&, int32_t);
    void OnEffectExpired(Character* c, SkillKind kind, AnyObject o);
    void OnEffectTriggered(Character* c, SkillKind kind, AnyObject o);
    void OnEffectEnded(Character* c, SkillKind kind, AnyObject o);
    void OnEffectStarted(Character* c, SkillKind kind, float, AnyObject);
    void OnHit(Character*, Character*, OrvanEngine::Vector3, double, bool, bool, bool, HitKind kind, SkillKind, HitSource);
    void OnBuffAdded(Character* c, Buff* buff);
    void OnBuffRemoved(Character* c, Buff* buff);
    void OnProjectileLaunched(Projectile* p);
    void OnRelocation(Character* c);
    void OnBoostStarted();
    void OnBoostEnded();
    void OnProjectileHit(Projectile* p, AnyObject hit);
    void OnAreaEffect(AreaEffect* effect);
    void OnMenuChanging(MenuId before, MenuId now);
    void OnSoundSetting();

    int32_t ModeMusic();

private:
    void LowHealthWarning(Character* c);
    bool Bonus(Character* c, int32_t id) { return m_Facts->TotalBonus(c, id) > 0; }

    IGameAudio& m_Audio;
    std::shared_ptr<ISoundFacts> m_Facts;
    bool m_MenuOpen = false;
    float m_LastWarningTime = 0;
    int32_t m_SavedSnapshot = 0;
    bool m_Subscribed = false;
};
} // namespace Game::Hud
