#pragma once
// Effect 173 halts a character: the watcher rolls whether an attacker's
// effect-173 modifiers put it on a target, stops a character the moment the
// effect is added, and announces its coming and going (event 88). A character
// under it is nobody's ally. EffectOps::ApplyOrExtend puts a timed effect on a
// character or sets the time of the one it has.
#include <cstdint>
#include <memory>

#include "Game/Gameplay/Characters/Character.h"

namespace Game
{
class Buff;

class ICharacterHalter
{
public:
    virtual ~ICharacterHalter() = default;
    virtual void Halt(Character& character) = 0;
};

// Stops the character's activities and leaves it standing, facing forward.
class CharacterHalter final : public ICharacterHalter
{
public:
    void Halt(Character& character) override;
};

class StatusWatcher : public IStatusWatcher
{
public:
    static constexpr int32_t kStatusId = 173;

    StatusWatcher() : m_Halter(std::make_shared<CharacterHalter>()) {}
    explicit StatusWatcher(std::shared_ptr<ICharacterHalter> halter) : m_Halter(std::move(halter)) {}
    virtual ~StatusWatcher() = default;

    bool IsAffected(const Character& character) override { return IsAffectedNow(character); }
    static bool IsAffectedNow(const Character& character);
    // Rolls the attacker's entries in order until one applies; at most one a call.
    static bool TryApply(Character& attacker, Character& target);

    // Subscribes to events 76 and 78 (the bootstrap, after making it).
    virtual void Start();
    virtual void Dispose();
    void OnBuffAdded(Character* character, Buff* buff);
    void OnBuffRemoved(Character* character, Buff* buff);

private:
    std::shared_ptr<ICharacterHalter> m_Halter;
    bool m_Started = false;
};

struct EffectOps
{
    static void ApplyOrExtend(Character& character, int32_t effectId, float seconds);
};
} // namespace Game
