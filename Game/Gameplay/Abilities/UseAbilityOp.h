#pragma once
// One use of an ability: stops the user's other exclusive abilities, makes the
// kind's routine, announces the use (event 27), waits the cast time, announces
// the start (28), runs the kind's routine to its end, waits one fixed step and
// announces the end (30). The ability service starts it on the user's mover.
//
// The kinds' routines come from one table by kind. Kinds whose routine lives
// with another part of the fight register it there (AbilityKindTable::Set).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
class Character;

struct AbilityKindTable
{
    using Factory = std::function<OrvanEngine::Enumerator(Character& user, int32_t level, AbilityUseContext& context)>;
    // The routine factory of the kind; none for a kind without one.
    static const Factory* Find(int32_t kind);
    static void Set(int32_t kind, Factory factory);
    // The built-in table back (tests).
    static void Reset();
};

class UseAbilityOp final : public IGameOperation, public std::enable_shared_from_this<UseAbilityOp>
{
public:
    static constexpr const char* kNoRoutinePhrase = "No routine for ability kind ";

    UseAbilityOp(Character* user, int32_t kind, OrvanEngine::Ref<AbilityUseContext> context, float castTime);
    OrvanEngine::Enumerator Run() override;

    Character* get_User() const { return m_User; }
    int32_t get_Kind() const { return m_Kind; }
    float get_CastTime() const { return m_CastTime; }
    const OrvanEngine::Ref<AbilityUseContext>& get_Context() const { return m_Context; }
    // The use ran its closing bookkeeping (event 30 raised).
    bool HasEnded() const { return m_Ended; }

private:
    static OrvanEngine::Enumerator AbilityUseRoutine(std::shared_ptr<UseAbilityOp> op);

    std::vector<int32_t> m_StopList;
    Character* m_User;
    int32_t m_Kind;
    float m_CastTime;
    OrvanEngine::Ref<AbilityUseContext> m_Context;
    bool m_Ended = false;
};
} // namespace Game
