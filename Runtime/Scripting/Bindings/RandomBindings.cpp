// The engine side of the script random numbers: every call draws from the engine's one
// global four-word state (main thread only, no lock).
#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Random.h"

namespace
{
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

// The global state as a generator for one call, written back afterwards.
class GlobalRand
{
public:
    GlobalRand() : m_Words(GetGlobalRandomState()), m_Rand(RandState{m_Words[0], m_Words[1], m_Words[2], m_Words[3]}) {}
    // The draw advances only the copy in m_Rand. Without this write-back the next call would start
    // from the same words and repeat its result. Two instances must not be alive at once, as the
    // last one destroyed would overwrite the other's progress.
    ~GlobalRand()
    {
        const RandState& s = m_Rand.GetState();
        m_Words[0] = s.x;
        m_Words[1] = s.y;
        m_Words[2] = s.z;
        m_Words[3] = s.w;
    }
    Rand* operator->() { return &m_Rand; }

private:
    // Must stay declared before m_Rand, whose initialiser reads through it; members are
    // initialised in declaration order.
    uint32_t* m_Words;
    Rand m_Rand;
};

// The temporary lasts until the end of the statement, so the new seed is stored before returning.
// A negative seed wraps: -1 becomes 4294967295.
void Random_InitState(int32_t seed) { GlobalRand()->SetSeed(static_cast<uint32_t>(seed)); }

void Random_GetState(OrvanEngine::Random::State* out)
{
    // The state is copied as raw bytes, so the script struct must be exactly 16 bytes or the copy
    // would run past the four words.
    static_assert(sizeof(OrvanEngine::Random::State) == 4 * sizeof(uint32_t));
    std::memcpy(out, GetGlobalRandomState(), sizeof(*out));
}

// Replaces all four words as given, so restoring a saved state replays the draws that followed it.
void Random_SetState(const OrvanEngine::Random::State* state) { std::memcpy(GetGlobalRandomState(), state, sizeof(*state)); }

float Random_Range(float min, float max) { return GlobalRand()->Range(min, max); }
int32_t Random_RangeInt(int32_t min, int32_t max) { return GlobalRand()->RangeInt(min, max); }
float Random_GetValue() { return GlobalRand()->GetFloat(); }

void Random_InsideUnitSphere(Vector3* out)
{
    // The generator is gone after this statement, so the global state is already updated when the
    // result is written out.
    const Vector3f v = GlobalRand()->InsideUnitSphere();
    *out = Vector3(v.x, v.y, v.z);
}

void Random_OnUnitSphere(Vector3* out)
{
    const Vector3f v = GlobalRand()->OnUnitSphere();
    *out = Vector3(v.x, v.y, v.z);
}

void Random_UnitCircle(Vector2* out)
{
    const Vector2f v = GlobalRand()->InsideUnitCircle();
    *out = Vector2(v.x, v.y);
}
}

// The float and integer ranges are registered under different names, Range and RandomRangeInt, so
// each name leads to one function.
void RegisterRandomBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Random::InitState", &Random_InitState);
    RegisterInternalCall("OrvanEngine.Random::INTERNAL_get_state", &Random_GetState);
    RegisterInternalCall("OrvanEngine.Random::INTERNAL_set_state", &Random_SetState);
    RegisterInternalCall("OrvanEngine.Random::Range", &Random_Range);
    RegisterInternalCall("OrvanEngine.Random::RandomRangeInt", &Random_RangeInt);
    RegisterInternalCall("OrvanEngine.Random::get_value", &Random_GetValue);
    RegisterInternalCall("OrvanEngine.Random::INTERNAL_get_insideUnitSphere", &Random_InsideUnitSphere);
    RegisterInternalCall("OrvanEngine.Random::INTERNAL_get_onUnitSphere", &Random_OnUnitSphere);
    RegisterInternalCall("OrvanEngine.Random::GetRandomUnitCircle", &Random_UnitCircle);
}
