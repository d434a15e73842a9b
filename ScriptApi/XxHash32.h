#pragma once
// The seeded 32-bit xxHash as script code sees it. Game code takes it from here,
// never from the platform's headers.
#include "Platform/Hashing/XxHash32.h"

namespace OrvanEngine
{
using hashing::XxHash32;
} // namespace OrvanEngine
