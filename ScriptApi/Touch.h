#pragma once
// One touch as the platform's input layer records it: 68 bytes, filled by a byte copy.
#include <cstddef>
#include <cstdint>

#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

enum class TouchType : int32_t
{
    Direct = 0,
    Indirect = 1,
    Stylus = 2,
};

struct Touch
{
    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    Vector2 get_deltaPosition() const { return m_PositionDelta; }
    float get_deltaTime() const { return m_TimeDelta; }
    int32_t get_tapCount() const { return m_TapCount; }
    TouchPhase get_phase() const { return static_cast<TouchPhase>(m_Phase); }
    TouchType get_type() const { return static_cast<TouchType>(m_Type); }

    int32_t m_FingerId;
    Vector2 m_Position;
    Vector2 m_RawPosition;    // the platform's own position, not read here
    Vector2 m_PositionDelta;
    float m_TimeDelta;
    int32_t m_TapCount;
    int32_t m_Phase;
    int32_t m_Type;
    float m_PlatformValues[6];  // force, radius and stylus values of the platform record
};
static_assert(sizeof(Touch) == 68);
static_assert(offsetof(Touch, m_Position) == 4 && offsetof(Touch, m_RawPosition) == 12 && offsetof(Touch, m_PositionDelta) == 20 &&
              offsetof(Touch, m_TimeDelta) == 28 && offsetof(Touch, m_TapCount) == 32 && offsetof(Touch, m_Phase) == 36 &&
              offsetof(Touch, m_Type) == 40 && offsetof(Touch, m_PlatformValues) == 44);
}
