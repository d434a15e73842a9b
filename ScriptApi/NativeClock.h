#pragma once
// The game's native time source as script code sees it (the device's plugin
// code): an offset of the device clock's changes kept between runs. Game code
// takes it from here, never from the platform's headers.
#include "Platform/NativeClock/NativeClock.h"

namespace OrvanEngine
{
using nativeclock::NativeClock;
} // namespace OrvanEngine
