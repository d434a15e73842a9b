#pragma once
// The advertising mediation plugin as script code sees it (an outside package on
// the device; a stand-in here that is never ready unless a test says so). Game
// code takes it from here, never from the platform's headers.
#include "Platform/AdMediation/AdMediation.h"

namespace OrvanEngine
{
namespace admediation = ::admediation;
} // namespace OrvanEngine
