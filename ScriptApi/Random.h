#pragma once
// The script API's access to the engine's one global random generator (an xorshift with 128
// bits of state). Every operation is carried out by the engine; the state can be saved and
// restored whole.
#include <cstddef>
#include <cstdint>

#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class Random
{
public:
    // The generator's four words in the order x, y, z, w.
    struct State
    {
        uint32_t s0, s1, s2, s3;
    };

    static void InitState(int32_t seed);
    static State get_state();
    static void set_state(const State& state);

    // u·min + (1 − u)·max, both ends possible.
    static float Range(float min, float max);
    // [min, max) for min < max, (max, min] for max < min, min when they are equal.
    static int32_t RangeInt(int32_t min, int32_t max);
    static float get_value();
    static Vector3 get_insideUnitSphere();
    static Vector3 get_onUnitSphere();
    static Vector2 get_insideUnitCircle();
};
static_assert(sizeof(Random::State) == 16 && offsetof(Random::State, s3) == 12);
}
