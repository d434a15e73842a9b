#pragma once
// Two small gameplay routines beside the event hub: the perk a character is
// entitled to, and the behaviour of status-effect kind 28 (a movement that
// triggers its effect once, 0.225 s of fixed steps into the move).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
struct IdValuePair
{
    int32_t id = 0;
    float value = 0;
    // The countdown of a pulse perk while a fight runs: state of this entry, so a
    // copy starts its own at 0 and a comparison ignores it.
    mutable float timer = 0;

    IdValuePair() = default;
    IdValuePair(int32_t entryId, float entryValue) : id(entryId), value(entryValue) {}
    IdValuePair(const IdValuePair& other) : id(other.id), value(other.value) {}
    IdValuePair& operator=(const IdValuePair& other)
    {
        id = other.id;
        value = other.value;
        return *this;
    }
    bool operator==(const IdValuePair& other) const { return id == other.id && value == other.value; }

    // The two float parameters of the entry's modifier definition (its duration
    // and its growth period); 0 for another id, asked before any lookup. An id
    // without a definition is the null-reference error.
    float GetParameter1(int32_t askedId) const;
    float GetParameter2(int32_t askedId) const;
};

struct CharacterPerks
{
    // None when not enabled; else the entitled perk with its setting (empty
    // when there is none).
    static std::optional<std::vector<IdValuePair>> BuildList(bool enabled, Player* player, const std::string& prototypeKey);
};

class MovementEffectBehaviour
{
public:
    static constexpr int32_t kEffectKind = 28;
    static constexpr float kEffectMoment = 0.225f;   // seconds of fixed steps

    // Runs the character's movement and, once, raises the effect and plays it.
    // The level is not used.
    static OrvanEngine::Enumerator Run(Character* character, int32_t level, AnyObject source);
};
} // namespace Game
