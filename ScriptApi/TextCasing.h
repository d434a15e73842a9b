#pragma once
// Culture casing as script code sees it: the current, the invariant or one named
// culture's upper- and lower-casing, UTF-8 in and out. Game code takes it from
// here, never from the platform's headers.
#include "Platform/TextCasing/CultureCasing.h"

namespace OrvanEngine
{
using textcasing::Culture;
using textcasing::ToLower;
using textcasing::ToUpper;
} // namespace OrvanEngine
