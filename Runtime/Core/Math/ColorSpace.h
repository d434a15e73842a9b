#pragma once
// The active colour space. It comes from the player settings; until they exist a provider
// function answers for them.
#include <cstdint>

enum ColorSpace : int32_t
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// Returns false when there are no player settings; otherwise stores the desired colour space
// (the configured one when the graphics caps report sRGB support, else gamma).
typedef bool (*DesiredColorSpaceProvider)(int32_t& outColorSpace);
void SetDesiredColorSpaceProvider(DesiredColorSpaceProvider provider);

// −1 while there are no player settings (nothing cached then).
int32_t GetActiveColorSpace();
// The value of the last GetActiveColorSpace that found player settings; −1 before that.
int32_t GetCachedColorSpace();
