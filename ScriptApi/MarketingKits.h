#pragma once
// The outside marketing kits as script code sees them: install attribution and
// the social network's app events. Game code takes them from here, never from
// the platform's headers.
#include "Platform/Attribution/AttributionKit.h"
#include "Platform/SocialKit/SocialKit.h"

namespace OrvanEngine
{
using pal::AttributionKit;
using pal::SocialKit;
} // namespace OrvanEngine
