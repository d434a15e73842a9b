#pragma once
// A number that changes whenever the current graphics device does: what a device made
// (declarations, buffers) is kept by callers only for the generation it was made in.
#include <cstdint>

uint32_t GetGfxDeviceGeneration();
