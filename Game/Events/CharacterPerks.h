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
    bool operator==(const IdValuePair&) const = default;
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
