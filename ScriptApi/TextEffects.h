#pragma once
// The UI text-effect kit as script code sees it: the limit on a text's visible
// characters. Game code takes it from here, never from the platform's headers.
#include "Platform/TextEffects/VisibleCharacterLimit.h"

namespace OrvanEngine
{
using texteffects::VisibleCharacterLimit;
} // namespace OrvanEngine
