#pragma once
// The native value behind a script RectOffset (its m_Ptr).
#include <cstdint>

struct NativeRectOffset
{
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};
